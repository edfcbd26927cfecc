// Filling and blending a software bitmap of the rack editor's window size.
#include <benchmark/benchmark.h>

#include "editor/CDIB.h"
#include "editor/StripFont.h"

namespace {

// Times five drawing operations on bitmaps of one shared size. Each benchmark allocates and
// prepares its bitmaps before the timed loop, so only the operations inside it are measured, and
// passes the written pixels to DoNotOptimize so the compiler cannot discard the work. Items are
// whole-bitmap pixels, 1184 * 828 = 980352 per iteration, even where a polygon covers less, which
// keeps the rates comparable.
constexpr int kWidth = 1184;
constexpr int kHeight = 828;

void BM_Fill(benchmark::State& state) {
    CDIB image(kWidth, kHeight, true);
    std::uint32_t colour = 0xFF000000u;
    for (auto _ : state) {
        // The increment comes first, so the first pass writes 0xFF000001 and successive passes
        // write different values.
        image.fill(++colour);
        benchmark::DoNotOptimize(image.getPixels());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Fill);

void BM_BlendTinted(benchmark::State& state) {
    CDIB source(kWidth, kHeight, true);
    CDIB target(kWidth, kHeight, true);
    // Varies the top byte along with the colour bytes, so the blend does not meet one constant
    // pixel: (1, 0) gets 31 * 0x01010101 = 0x1F1F1F1F. Larger sums wrap in unsigned arithmetic,
    // which is well defined.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            source.setPixel(x, y, std::uint32_t(x * 31 + y * 17) * 0x01010101u);
    target.fill(0xFF202020u);
    for (auto _ : state) {
        // The target is not refilled between passes, so each blend lands on the previous result
        // and no fill is timed.
        source.blendTintedTo(&target, {0, 0, kWidth, kHeight}, {0, 0}, 0xC0E0FF);
        benchmark::DoNotOptimize(target.getPixels());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_BlendTinted);

void BM_CopyRect(benchmark::State& state) {
    CDIB source(kWidth, kHeight, true);
    CDIB target(kWidth, kHeight, true);
    for (auto _ : state) {
        source.copyRectTo(&target, {0, 0, kWidth, kHeight}, {0, 0});
        benchmark::DoNotOptimize(target.getPixels());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_CopyRect);

void BM_FillPolygon(benchmark::State& state) {
    CDIB image(kWidth, kHeight, true);
    const PolygonPoint points[] = {
        {10.3f, 5.7f}, {1170.2f, 40.1f}, {1100.8f, 820.4f}, {30.6f, 790.9f}};
    for (auto _ : state) {
        cdibFillPolygonAA(&image, points, 4, 200, 120, 40, 0.8f);
        benchmark::DoNotOptimize(image.getPixels());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_FillPolygon);

void BM_RoundMask(benchmark::State& state) {
    CDIB shape(kWidth, kHeight, true);
    CDIB target(kWidth, kHeight, true);
    const PolygonPoint points[] = {{100, 100}, {1000, 150}, {900, 700}, {150, 650}};
    cdibFillPolygonAA(&shape, points, 4, 255, 255, 255, 1.0f);
    for (auto _ : state) {
        // Restores the same white target for each mask pass; this fill is part of the measured
        // time.
        target.fill(0xFFFFFFFFu);
        shape.applyRoundMask(&target, 3, false);
        benchmark::DoNotOptimize(target.getPixels());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_RoundMask);

}  // namespace
