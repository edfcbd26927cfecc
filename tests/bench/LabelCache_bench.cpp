// Redrawing a page of 500 labels whose texts have not changed: each finds its bitmap through its
// slot in the label cache and blits it, as a frame redraw does.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "editor/CDIB.h"
#include "editor/EditorCaches.h"
#include "editor/StaticTextLabelCache.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CDrawContext.h"
#include "platform/Resources.h"
#include "widgets/DrawingServices.h"

const platform::ResourceTable& tobraceResources();

namespace {

void BM_RedrawUnchangedCachedLabels(benchmark::State& state) {
    platform::setModuleResources(&tobraceResources());
    const TrueTypeFont* font = getTrueTypeFont("Montserrat-Bold");
    if (!font) {
        state.SkipWithError("no Montserrat-Bold resource");
        return;
    }
    constexpr int kLabels = 500;
    std::vector<std::string> texts;
    for (int i = 0; i < kLabels; ++i) texts.push_back("PARAM " + std::to_string(i % 125));
    std::vector<CDIB*> slots(kLabels, nullptr);
    CDIB page(1000, 500, true);
    CDrawContext context(&page);
    auto drawAll = [&] {
        for (int i = 0; i < kLabels; ++i) {
            const float x = float((i % 10) * 100), y = float((i / 10) * 10);
            drawText(&context, CRect(x, y, x + 100, y + 10), font, texts[std::size_t(i)].c_str(),
                     14.0f, kTextLeft, true, 0xFF8BAFC6u, &slots[std::size_t(i)]);
        }
    };
    drawAll();  // the first drawing renders the bitmaps
    for (auto _ : state) {
        drawAll();
        benchmark::DoNotOptimize(page.getPixels());
    }
    state.SetItemsProcessed(state.iterations() * kLabels);
    for (CDIB* s : slots) StaticTextLabelCache::instance().releaseLocked(s);
    clearFontCache();
    platform::setModuleResources(nullptr);
}
BENCHMARK(BM_RedrawUnchangedCachedLabels);

}  // namespace
