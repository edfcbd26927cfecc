// Writing and reading the state chunk of a product with 5000 parameters, every one of them away
// from its default (the largest document there can be), plain and in the "ZIP " envelope.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ParamNameRegistry.h"
#include "core/PlugBaseJSON.h"

namespace {

constexpr VstInt32 kParams = 5000;

// Builds rows that differ only by kind and range; the shared name "Param" tells none of them
// apart. Each benchmark declares the table ahead of its plugs, so the rows outlive the objects
// handed a pointer to them.
std::vector<ParamInfo> makeTable() {
    std::vector<ParamInfo> table(kParams);
    for (VstInt32 i = 0; i < kParams; ++i) {
        ParamInfo& row = table[static_cast<std::size_t>(i)];
        std::strncpy(row.name, "Param", sizeof row.name - 1);
        // Mostly continuous, every fourth one an integer range as in the products' tables.
        row.kind = i % 4 == 0 ? kCurveInteger : kCurveLinear;
        row.min = 0;
        // Row 4 gets the range 0 to 127 and row 5 the range 0 to 1; both keep 0 as their value,
        // which the constructor below then moves away from.
        row.max = i % 4 == 0 ? 127 : 1;
        row.value = 0;
    }
    return table;
}

class BenchPlug : public PlugBaseJSON {
public:
    explicit BenchPlug(std::vector<ParamInfo>& table)
        : PlugBaseJSON(nullptr, kParams, fourCharCode('Q', 'B', 'N', 'C'), table.data(), kParams) {
        // The static initialiser runs once per process, however many plugs are built. The list
        // reads "kBenchParam0=0,kBenchParam1,kBenchParam2" and so on: only the first entry carries
        // a number.
        static const bool named = [] {
            std::string names = "kBenchParam0=0";
            for (VstInt32 i = 1; i < kParams; ++i) names += ",kBenchParam" + std::to_string(i);
            loadParamNames(names.c_str());
            return true;
        }();
        (void)named;
        // Before quantising, the values run from 0.05 (i % 97 == 0) to about 0.94 (i % 97 == 96),
        // clear of both ends of the range.
        for (VstInt32 i = 0; i < kParams; ++i)
            setParameter(i, quantised(i, 0.05f + 0.9f * static_cast<float>(i % 97) / 97.0f));
    }
    void processBody(float**, float**, VstInt32, float) override {}
    void processDoubleBody(double**, double**, VstInt32, double) override {}
};

void BM_GetChunk(benchmark::State& state) {
    std::vector<ParamInfo> table = makeTable();
    BenchPlug plug(table);
    plug.setCompressionLevel(static_cast<VstInt32>(state.range(0)));
    VstInt32 size = 0;
    // Only getChunk is timed; the plug is filled and its level set beforehand, and each pass
    // writes the same state.
    for (auto _ : state) {
        void* data = nullptr;
        size = plug.getChunk(&data, false);
        benchmark::DoNotOptimize(data);
    }
    state.counters["chunk_bytes"] = size;
}
BENCHMARK(BM_GetChunk)->Arg(0)->Arg(9)->ArgName("level")->Unit(benchmark::kMillisecond);

void BM_SetChunk(benchmark::State& state) {
    std::vector<ParamInfo> table = makeTable();
    BenchPlug source(table);
    source.setCompressionLevel(static_cast<VstInt32>(state.range(0)));
    void* data = nullptr;
    const VstInt32 size = source.getChunk(&data, false);
    // The bytes are copied into a buffer of the benchmark's own, so the timed reads do not depend
    // on what the source does with the one it handed out.
    std::vector<std::uint8_t> chunk(static_cast<const std::uint8_t*>(data),
                                    static_cast<const std::uint8_t*>(data) + size);
    BenchPlug target(table);
    for (auto _ : state) {
        target.setChunk(chunk.data(), size, false);
        benchmark::ClobberMemory();
    }
    if (target.getParameter(kParams - 1) != source.getParameter(kParams - 1))
        state.SkipWithError("the state did not arrive");
    state.counters["chunk_bytes"] = size;
}
BENCHMARK(BM_SetChunk)->Arg(0)->Arg(9)->ArgName("level")->Unit(benchmark::kMillisecond);

}  // namespace
