// The rack editor's open over the product's layout (every element, the menus made after the
// build) followed by its first idle cycle (the full refresh: every value through the cache,
// the tables laid out, the page state), offscreen.
#include <benchmark/benchmark.h>

#include "BenchEnvironment.h"
#include "platform/Clock.h"
#include "rack/Plug.h"
#include "rack/pages/PlugEd.h"

namespace {

void BM_RackEditorOpenAndFirstRefresh(benchmark::State& state) {
    benchsupport::BenchEnvironment environment("rackeditor");
    platform::TestClock clock(1000000);
    platform::setClockForTesting(&clock);
    {
        tobrace::Plug plug(&benchsupport::hostCallback);
        auto* editor = dynamic_cast<tobrace::PlugEd*>(plug.getPlugEd());
        for (auto _ : state) {
            editor->open(nullptr);
            clock.advance(34);
            editor->idle();
            state.PauseTiming();
            editor->close();
            state.ResumeTiming();
        }
    }
    platform::setClockForTesting(nullptr);
}
BENCHMARK(BM_RackEditorOpenAndFirstRefresh)->Unit(benchmark::kMillisecond);

}  // namespace
