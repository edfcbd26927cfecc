// The rack editor's value display over every tag of its value cache after a performance dump
// arrived (parts, drum keys, insert effect and links all changed), on an open editor offscreen:
// what one idle after a dump costs at most.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchEnvironment.h"
#include "device/SysexCodec.h"
#include "framework/QorEd.h"
#include "platform/Clock.h"
#include "rack/Plug.h"
#include "rack/RackParamIds.h"
#include "rack/pages/PlugEd.h"

namespace {

// The body of a performance dump of a model whose parts differ from the defaults.
std::vector<std::uint8_t> performanceBody() {
    tobrace::Plug source(&benchsupport::hostCallback);
    for (std::int32_t part = 0; part < tobrace::PlugEd::kParts; ++part) {
        const std::int32_t base = tobrace::kPart1MIDIChan + 50 * part;
        source.setParameter(base + (tobrace::kPart1Vol - tobrace::kPart1MIDIChan), 0.3f);
        source.setParameter(base + (tobrace::kPart1Pan - tobrace::kPart1MIDIChan), 0.7f);
        source.setParameter(base + (tobrace::kPart1Enable - tobrace::kPart1MIDIChan), 0.75f);
    }
    source.setParameterPlain(tobrace::kFXInsertFXAlgo, 5.0f, true);
    SysexBytes dump;
    source.buildPerformanceDump(dump);
    DumpMessage message;
    if (parseDumpMessage(dump.data(), dump.size(), message) != DumpMessageError::None) return {};
    return message.body;
}

void BM_RackEditorShowEveryValueAfterAPerformanceDump(benchmark::State& state) {
    benchsupport::BenchEnvironment environment("rackeditorshow");
    platform::TestClock clock(1000000);
    platform::setClockForTesting(&clock);
    {
        const std::vector<std::uint8_t> body = performanceBody();
        tobrace::Plug plug(&benchsupport::hostCallback);
        auto* editor = dynamic_cast<tobrace::PlugEd*>(plug.getPlugEd());
        editor->open(nullptr);
        clock.advance(34);
        editor->idle();
        if (body.empty() || !plug.parsePerformanceDump(body.data(), body.size()))
            state.SkipWithError("the performance dump was not taken");
        // Each tag's value as the model and the cache hold it now.
        std::vector<float> values(kValueCacheSize);
        for (std::int32_t tag = 0; tag < kValueCacheSize; ++tag)
            values[static_cast<std::size_t>(tag)] =
                tag < tobrace::kNumParams ? plug.getParameter(tag) : 0.0f;
        for (auto _ : state) {
            for (std::int32_t tag = 0; tag < kValueCacheSize; ++tag)
                editor->showParameterValue(tag, values[static_cast<std::size_t>(tag)]);
        }
        state.SetItemsProcessed(state.iterations() * kValueCacheSize);
        editor->close();
    }
    platform::setClockForTesting(nullptr);
}
BENCHMARK(BM_RackEditorShowEveryValueAfterAPerformanceDump)->Unit(benchmark::kMillisecond);

}  // namespace
