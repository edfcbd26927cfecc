// Requesting a whole bank of 128 sounds from the simulated synthesizer over JACK MIDI, with
// "Sysex Throttle" 1 ms and no handshake: the rack plug-in object's own device ports, its sender
// thread, and a process call every millisecond (a host with small audio blocks) that polls the
// input and stores each reply into the bank list.
//
// Reported beside the time: the time the same bytes need on a MIDI cable (31250 baud, ten bits
// a byte) at the same pacing (the throttle after every request), and the ratio of the two.
//
// Needs a running JACK server (JACK_DEFAULT_SERVER names it; scripts/services.sh starts one on
// the dummy driver). Runs in a temporary home folder, so no user settings or banks are touched.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "core/QorGlobalPreferences.h"
#include "device/DummyPlug.h"
#include "device/Plug.h"
#include "device/PlugEd.h"
#include "device/RackBanks.h"
#include "platform/Resources.h"
#include "tests/support/DumpMessageBody.h"
#include "tools/synthsim/SynthSim.h"

const platform::ResourceTable& tobraceResources();

namespace {

using namespace std::chrono_literals;
using namespace tobrace;

constexpr int kSounds = 128;
constexpr double kThrottleMs = 1.0;
constexpr double kWireMsPerByte = 10.0 * 1000.0 / 31250.0;

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

SysexBytes soundBody(int slot) {
    DummyPlug scratch;
    const std::string name = "BENCH " + std::to_string(slot);
    scratch.setNameValue(kSoundName, name.c_str());
    SysexBytes message;
    scratch.buildSoundDump(message);
    return testsupport::bodyOfDump(message);
}

// A temporary home and the product's resources for as long as the benchmark runs.
class BenchEnvironment {
public:
    BenchEnvironment() {
        char pattern[] = "/tmp/qv-bankbench-XXXXXX";
        if (mkdtemp(pattern)) home_ = pattern;
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_ + "/.config").c_str(), 1);
        setenv("QORVANE_MIDI_API", "jack", 1);
        platform::setModuleResources(&tobraceResources());
        QorGlobalPreferences::instance(QorGlobalPreferences::kTobraceKeyPath).load();
    }
    ~BenchEnvironment() {
        platform::setModuleResources(nullptr);
        std::error_code ignored;
        if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
    }
    bool ok() const { return !home_.empty(); }

private:
    std::string home_;
};

void BM_RequestBankOf128Sounds(benchmark::State& state) {
    BenchEnvironment environment;
    if (!environment.ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    synthsim::SynthSim sim("qvbench-" + std::to_string(getpid()));
    if (!sim.ok()) {
        state.SkipWithError(("no JACK server: " + sim.error()).c_str());
        return;
    }
    auto plug = std::make_unique<Plug>(&hostCallback);
    // The settings store holds values once the plug has given it the product's defaults.
    auto& prefs = QorGlobalPreferences::instance(QorGlobalPreferences::kTobraceKeyPath);
    prefs.setFloatValue("Sysex Throttle", kThrottleMs);
    prefs.setString("Use Handshake", "Off");
    plug->readPreferences();
    if (plug->sysexSender().throttleMs() != kThrottleMs) {
        state.SkipWithError("the throttle setting did not take");
        return;
    }
    plug->getPlugEd()->selectMidiPortMenu(false, sim.inPort().c_str());
    plug->getPlugEd()->selectMidiPortMenu(true, sim.outPort().c_str());
    const BankListPtr list = Banks::instance(kBankProduct).getList(0);
    if (plug->getMidiPortIndex(false) < 0 || plug->getMidiPortIndex(true) < 0 || !list ||
        list->empty()) {
        state.SkipWithError("the simulator's ports or the bank list are missing");
        return;
    }
    const auto number = static_cast<std::uint8_t>(list->front().number);
    for (int slot = 0; slot < kSounds; ++slot)
        sim.device().storeObject({kObjectSound, static_cast<std::uint8_t>(slot), number},
                                 soundBody(slot));

    // The bytes both ways, counted as the device sees them.
    std::atomic<std::size_t> wireBytes{0};
    sim.setListener(
        [&wireBytes](const SysexBytes& message, synthsim::Outcome, const auto& replies) {
            std::size_t bytes = message.size();
            for (const SysexBytes& reply : replies) bytes += reply.size();
            wireBytes += bytes;
        });
    // A connection carries from a later period on: the first request of the first round may
    // wait for it, so one round runs before the timed ones.
    const auto runOnce = [&]() {
        auto request = std::make_unique<BankUpdateRequest>();
        request->bank = number;
        for (int slot = 0; slot < kSounds; ++slot) request->sounds.push_back(slot);
        const std::size_t handled = sim.handledCount();
        plug->queueBankUpdateRequest(std::move(request));
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!(sim.handledCount() >= handled + kSounds &&
                 !plug->sysexSender().bankTransferActive())) {
            plug->processReplacing(nullptr, nullptr, 0);
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    };
    std::this_thread::sleep_for(100ms);
    if (!runOnce()) {
        state.SkipWithError("the bank request did not finish");
        return;
    }

    double wireMs = 0.0;
    double elapsedMs = 0.0;
    for (auto _ : state) {
        wireBytes = 0;
        const auto start = std::chrono::steady_clock::now();
        if (!runOnce()) {
            state.SkipWithError("the bank request did not finish");
            break;
        }
        elapsedMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        wireMs += static_cast<double>(wireBytes.load()) * kWireMsPerByte + kSounds * kThrottleMs;
    }
    sim.setListener(nullptr);
    if (list->front().sounds[kSounds - 1].name != "BENCH " + std::to_string(kSounds - 1))
        state.SkipWithError("the replies did not land in the bank");
    const double iterations = static_cast<double>(state.iterations());
    state.counters["wire_ms"] = benchmark::Counter(wireMs / iterations);
    // The measured time over the wire time: below 1, the editor keeps ahead of the cable.
    state.counters["ratio_to_wire"] = benchmark::Counter(wireMs > 0.0 ? elapsedMs / wireMs : 0.0);
    plug->close();
    plug.reset();
}
BENCHMARK(BM_RequestBankOf128Sounds)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
