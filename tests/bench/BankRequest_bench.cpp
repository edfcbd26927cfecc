// Requesting a whole bank of 128 sounds from the simulated synthesizer over JACK MIDI, with
// "Sysex Throttle" 1 ms and no handshake: the rack plug-in object's own device ports, its sender
// thread, and a process call every millisecond (a host with small audio blocks) that polls the
// input and stores each reply into the bank list.
//
// Reported beside the time: the time the same bytes need on a MIDI cable (31250 baud, ten bits
// a byte) at the same pacing (the throttle after every request), and the ratio of the two.
//
// Needs a running JACK server (JACK_DEFAULT_SERVER names it; scripts/services.sh starts one on
// the dummy driver). Each request waits for its reply, a round trip of about two of the server's
// periods, so the time follows the period: the test server's 1024 frames take about four times
// as long as 256. Runs in a temporary home folder, so no user settings or banks are touched.
//
// A run ends as soon as the transfer does. One that the sender abandoned (no reply within its
// 5000 ms time-out, with the product's alert) is an error naming the slot it waited for, unless
// the server reported an xrun during it: a cycle that overran may have dropped the message, so
// such a run, like any run an xrun slowed, is repeated (at most kRepeats times in all), said on
// the error output and counted in "repeats".
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "BenchEnvironment.h"
#include "core/Alerts.h"
#include "core/QorGlobalPreferences.h"
#include "device/DeviceEditor.h"
#include "platform/Resources.h"
#include "rack/DummyPlug.h"
#include "rack/Plug.h"
#include "rack/RackBanks.h"
#include "tests/support/DumpMessageBody.h"
#include "tools/synthsim/JackGuards.h"
#include "tools/synthsim/SynthSim.h"

namespace {

using benchsupport::BenchEnvironment;
using benchsupport::hostCallback;

using namespace std::chrono_literals;
using namespace tobrace;

constexpr int kSounds = 128;
constexpr double kThrottleMs = 1.0;
constexpr double kWireMsPerByte = 10.0 * 1000.0 / 31250.0;
constexpr int kRepeats = 5;  // repeats of spoiled runs, over the whole benchmark

SysexBytes soundBody(int slot) {
    DummyPlug scratch;
    const std::string name = "BENCH " + std::to_string(slot);
    scratch.setNameValue(kSoundName, name.c_str());
    SysexBytes message;
    scratch.buildSoundDump(message);
    return testsupport::bodyOfDump(message);
}

void BM_RequestBankOf128Sounds(benchmark::State& state) {
    BenchEnvironment environment("bankbench", "jack");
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
    synthsim::JackXrunCounter xruns("qvbench-xruns-" + std::to_string(getpid()));
    if (!xruns.ok()) {
        state.SkipWithError(("no xrun counter: " + xruns.error()).c_str());
        return;
    }

    // One bank request, until the transfer ends.
    struct Run {
        bool ended = false;      // false: the sender never started or never ended it
        bool abandoned = false;  // ended by the reply time-out
        std::size_t slot = 0;    // the last slot the transfer was at
        std::size_t answered = 0;
        std::uint64_t xruns = 0;
        std::string what() const {
            if (!ended) return "the bank transfer did not end within 60 s";
            return "the bank transfer was abandoned after its " +
                   std::to_string(SysexSender::kDumpReplyTimeoutMs) + " ms time-out at slot " +
                   std::to_string(slot) + " (" + std::to_string(answered) + " of " +
                   std::to_string(kSounds) + " requests reached the device)";
        }
    };
    const auto runOnce = [&]() {
        Run run;
        auto request = std::make_unique<BankUpdateRequest>();
        request->bank = number;
        for (int slot = 0; slot < kSounds; ++slot) request->sounds.push_back(slot);
        wireBytes = 0;
        const std::size_t handled = sim.handledCount();
        const std::uint64_t xrunsBefore = xruns.count();
        Alerts::instance().clear();
        plug->queueBankUpdateRequest(std::move(request));
        // Only a last resort: a transfer moves on with every reply or ends after the time-out.
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        bool started = false;
        while (std::chrono::steady_clock::now() < deadline) {
            plug->processReplacing(nullptr, nullptr, 0);
            SysexBankTransfer transfer;
            if (plug->sysexSender().bankTransferSnapshot(transfer)) {
                started = true;
                run.slot =
                    transfer.soundPosition < transfer.request->sounds.size()
                        ? static_cast<std::size_t>(transfer.request->sounds[transfer.soundPosition])
                        : transfer.soundPosition;
            } else if (plug->sysexSender().bankTransferActive()) {
                started = true;
            } else if (started) {
                run.ended = true;
                break;
            }
            std::this_thread::sleep_for(1ms);
        }
        run.answered = sim.handledCount() - handled;
        run.abandoned = run.ended && (Alerts::instance().pendingCount() > 0 ||
                                      run.answered < static_cast<std::size_t>(kSounds));
        Alerts::instance().clear();
        run.xruns = xruns.count() - xrunsBefore;
        return run;
    };
    int repeats = 0;
    // Runs until a run neither failed nor was slowed by an xrun, or the repeats are used up;
    // the last run.
    const auto runUnspoiled = [&](const std::string& which, double& ms) {
        for (;;) {
            const auto start = std::chrono::steady_clock::now();
            const Run run = runOnce();
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
            if (run.xruns == 0 || repeats >= kRepeats) return run;
            ++repeats;
            std::fprintf(stderr, "repeated the %s after %llu xrun%s during it%s%s\n", which.c_str(),
                         static_cast<unsigned long long>(run.xruns), run.xruns == 1 ? "" : "s",
                         run.ended && !run.abandoned ? "" : ": ",
                         run.ended && !run.abandoned ? "" : run.what().c_str());
        }
    };

    // A connection carries from a later period on: the first request of the first round may
    // wait for it, so one round runs before the timed ones.
    std::this_thread::sleep_for(100ms);
    double ms = 0.0;
    Run run = runUnspoiled("warm-up run", ms);
    if (!run.ended || run.abandoned) {
        state.SkipWithError(run.what().c_str());
        return;
    }

    double wireMs = 0.0;
    double elapsedMs = 0.0;
    int timed = 0;
    for (auto _ : state) {
        run = runUnspoiled("timed run " + std::to_string(++timed), ms);
        if (!run.ended || run.abandoned) {
            state.SkipWithError(run.what().c_str());
            break;
        }
        elapsedMs += ms;
        state.SetIterationTime(ms / 1000.0);  // the run that counts, not the repeated ones
        wireMs += static_cast<double>(wireBytes.load()) * kWireMsPerByte + kSounds * kThrottleMs;
    }
    sim.setListener(nullptr);
    if (list->front().sounds[kSounds - 1].name != "BENCH " + std::to_string(kSounds - 1))
        state.SkipWithError("the replies did not land in the bank");
    const double iterations = static_cast<double>(state.iterations());
    state.counters["wire_ms"] = benchmark::Counter(wireMs / iterations);
    // The measured time over the wire time: below 1, the editor keeps ahead of the cable.
    state.counters["ratio_to_wire"] = benchmark::Counter(wireMs > 0.0 ? elapsedMs / wireMs : 0.0);
    state.counters["repeats"] = benchmark::Counter(repeats);
    plug->close();
    plug.reset();
}
BENCHMARK(BM_RequestBankOf128Sounds)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
