// What a process call of the rack plug-in object costs while its own device ports (JACK MIDI,
// against the simulated synthesizer) are selected, and whether a host at small blocks keeps up
// with several such instances.
//
// BM_ProcessCallWithDevicePorts: one instance with both device ports selected; each call
// (64 frames, a process call every millisecond as a host with small blocks makes) is timed on
// its own. Reported: the median, the 99th percentile and the maximum of a call, in
// microseconds. The instance timer runs as in a host without an editor.
//
// BM_EightInstancesInAJackHost: eight instances, each with the synthesizer's output selected as
// its device input, processed one after the other in the process callback of one JACK client,
// as a host processes its plug-ins, for QV_XRUN_SECONDS (default 60) seconds. Reported: the
// xruns the server counted meanwhile, the server's period, and the median and maximum time of
// the callback. QV_XRUN_INSTANCES (default 8) sets the number of instances: 0 gives the xruns of
// the machine and server alone. Run it against a server at the period to be judged, e.g.
//     jackd -n qvports64 -d dummy -r 48000 -p 64 &
//     JACK_DEFAULT_SERVER=qvports64 build/bench/tests/bench/DevicePortProcess_bench
//
// Both need a running JACK server (JACK_DEFAULT_SERVER names it) and run in a temporary home
// folder, so no user settings or banks are touched.
#include <benchmark/benchmark.h>
#include <jack/jack.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchEnvironment.h"
#include "device/DeviceEditor.h"
#include "rack/Plug.h"
#include "tools/synthsim/JackGuards.h"
#include "tools/synthsim/SynthSim.h"

namespace {

using benchsupport::BenchEnvironment;
using benchsupport::hostCallback;
using namespace std::chrono_literals;

constexpr int kFrames = 64;
constexpr int kInstances = 8;

struct Buffers {
    std::array<std::vector<float>, 2> channels{std::vector<float>(8192), std::vector<float>(8192)};
    std::array<float*, 2> pointers{channels[0].data(), channels[1].data()};
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

double microseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// Selects the simulator's ports as the plug's device ports; false when one did not open.
bool selectDevicePorts(tobrace::Plug& plug, const synthsim::SynthSim& sim, bool output) {
    plug.getPlugEd()->selectMidiPortMenu(true, sim.outPort().c_str());
    if (output) plug.getPlugEd()->selectMidiPortMenu(false, sim.inPort().c_str());
    return plug.getMidiPortIndex(true) >= 0 && (!output || plug.getMidiPortIndex(false) >= 0);
}

void BM_ProcessCallWithDevicePorts(benchmark::State& state) {
    BenchEnvironment environment("portbench", "jack");
    if (!environment.ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    synthsim::SynthSim sim("qvportbench-" + std::to_string(getpid()));
    if (!sim.ok()) {
        state.SkipWithError(("no JACK server: " + sim.error()).c_str());
        return;
    }
    auto plug = std::make_unique<tobrace::Plug>(&hostCallback);
    if (!selectDevicePorts(*plug, sim, true)) {
        state.SkipWithError("the simulator's ports did not open");
        return;
    }
    Buffers buffers;
    std::vector<double> calls;
    calls.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        plug->processReplacing(buffers.pointers.data(), buffers.pointers.data(), kFrames);
        const auto took = std::chrono::steady_clock::now() - start;
        calls.push_back(microseconds(took));
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        std::this_thread::sleep_for(1ms);
    }
    state.counters["median_us"] = percentile(calls, 0.5);
    state.counters["p99_us"] = percentile(calls, 0.99);
    state.counters["max_us"] = percentile(calls, 1.0);
}
BENCHMARK(BM_ProcessCallWithDevicePorts)
    ->UseManualTime()
    ->Iterations(10000)
    ->Unit(benchmark::kMicrosecond);

// A JACK client that processes the plug-ins in its callback, timing each callback.
class JackHost {
public:
    JackHost(const std::string& name, std::vector<tobrace::Plug*> plugs, std::size_t maxCycles)
        : plugs_(std::move(plugs)), cycles_(maxCycles) {
        jack_status_t status{};
        {
            synthsim::JackCallGuard guard(synthsim::jackCallName("jack_client_open()", name));
            client_ = jack_client_open(name.c_str(), JackNoStartServer, &status);
        }
        if (!client_) return;
        jack_set_process_callback(client_, &JackHost::process, this);
        synthsim::JackCallGuard guard(synthsim::jackCallName("jack_activate()", name));
        if (jack_activate(client_) != 0) close();
    }
    ~JackHost() { close(); }
    JackHost(const JackHost&) = delete;
    JackHost& operator=(const JackHost&) = delete;

    bool ok() const { return client_ != nullptr; }
    jack_nframes_t period() const { return client_ ? jack_get_buffer_size(client_) : 0; }
    void startTiming() { timing_.store(true); }
    void stopTiming() { timing_.store(false); }
    // The timed callbacks so far, in microseconds.
    std::vector<double> cycles() const {
        const std::size_t n = std::min(count_.load(), cycles_.size());
        return {cycles_.begin(), cycles_.begin() + static_cast<std::ptrdiff_t>(n)};
    }

private:
    static int process(jack_nframes_t frames, void* self) {
        auto* host = static_cast<JackHost*>(self);
        const auto start = std::chrono::steady_clock::now();
        const int blocks = static_cast<int>(frames);
        for (tobrace::Plug* plug : host->plugs_)
            plug->processReplacing(host->buffers_.pointers.data(), host->buffers_.pointers.data(),
                                   std::min(blocks, 8192));
        if (host->timing_.load(std::memory_order_relaxed)) {
            const std::size_t at = host->count_.fetch_add(1, std::memory_order_relaxed);
            if (at < host->cycles_.size())
                host->cycles_[at] = microseconds(std::chrono::steady_clock::now() - start);
        }
        return 0;
    }
    void close() {
        if (!client_) return;
        synthsim::JackCallGuard guard("jack_client_close() of the benchmark's host");
        jack_deactivate(client_);
        jack_client_close(client_);
        client_ = nullptr;
    }

    std::vector<tobrace::Plug*> plugs_;
    Buffers buffers_;
    std::vector<double> cycles_;
    std::atomic<std::size_t> count_{0};
    std::atomic<bool> timing_{false};
    jack_client_t* client_ = nullptr;
};

void BM_EightInstancesInAJackHost(benchmark::State& state) {
    const char* secondsText = std::getenv("QV_XRUN_SECONDS");
    const int seconds = secondsText ? std::max(1, std::atoi(secondsText)) : 60;
    const char* instancesText = std::getenv("QV_XRUN_INSTANCES");
    const int instances = instancesText ? std::max(0, std::atoi(instancesText)) : kInstances;
    BenchEnvironment environment("portsbench8", "jack");
    if (!environment.ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    synthsim::SynthSim sim("qvportbench8-" + std::to_string(getpid()));
    if (!sim.ok()) {
        state.SkipWithError(("no JACK server: " + sim.error()).c_str());
        return;
    }
    std::vector<std::unique_ptr<tobrace::Plug>> plugs;
    std::vector<tobrace::Plug*> processed;
    for (int i = 0; i < instances; ++i) {
        plugs.push_back(std::make_unique<tobrace::Plug>(&hostCallback));
        // An output belongs to one instance; every instance listens to the device.
        if (!selectDevicePorts(*plugs.back(), sim, i == 0)) {
            state.SkipWithError("the simulator's ports did not open");
            return;
        }
        processed.push_back(plugs.back().get());
    }
    synthsim::JackXrunCounter xruns("qvportbench8-xruns-" + std::to_string(getpid()));
    if (!xruns.ok()) {
        state.SkipWithError(("no xrun counter: " + xruns.error()).c_str());
        return;
    }
    // At most one callback every 0.5 ms, for the whole run.
    JackHost host("qvportbench8-host-" + std::to_string(getpid()), processed,
                  static_cast<std::size_t>(seconds) * 2000 + 1000);
    if (!host.ok()) {
        state.SkipWithError("the benchmark's JACK client did not open");
        return;
    }
    std::this_thread::sleep_for(500ms);  // the graph settles: new clients and connections
    for (auto _ : state) {
        const std::uint64_t before = xruns.count();
        host.startTiming();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        host.stopTiming();
        state.counters["xruns"] = static_cast<double>(xruns.count() - before);
    }
    const std::vector<double> cycles = host.cycles();
    state.counters["seconds"] = seconds;
    state.counters["instances"] = instances;
    state.counters["period_frames"] = host.period();
    state.counters["callbacks"] = static_cast<double>(cycles.size());
    state.counters["cb_median_us"] = percentile(cycles, 0.5);
    state.counters["cb_p99_us"] = percentile(cycles, 0.99);
    state.counters["cb_max_us"] = percentile(cycles, 1.0);
}
BENCHMARK(BM_EightInstancesInAJackHost)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
