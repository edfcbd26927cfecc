// One unthrottled pump pass of the rack model with every device parameter marked for sending,
// into a port that only counts the messages.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "rack/DummyPlug.h"

namespace {

void BM_FullPumpPass(benchmark::State& state) {
    tobrace::DummyPlug plug;  // a scratch model: no settings, folders or ports are touched
    std::size_t messages = 0;
    plug.setSysexPortWriter([&messages](std::span<const std::uint8_t>) {
        ++messages;
        return true;
    });
    plug.sysexSender().setThrottleMs(0);
    for (auto _ : state) {
        state.PauseTiming();
        for (std::int32_t id = 0; id < tobrace::kNumParams; ++id) plug.markParamDirty(id);
        state.ResumeTiming();
        benchmark::DoNotOptimize(plug.pumpSysexOutput());
    }
    state.counters["messages/pass"] =
        benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FullPumpPass)->Unit(benchmark::kMillisecond);

}  // namespace
