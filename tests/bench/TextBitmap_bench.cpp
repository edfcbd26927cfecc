// Making a section label's bitmap: the text in Montserrat Bold at 15 pixels, coloured, as the
// editor does when a label is first drawn.
#include <benchmark/benchmark.h>

#include <memory>

#include "editor/CDIB.h"
#include "editor/EditorCaches.h"
#include "editor/TrueTypeFont.h"
#include "platform/Resources.h"

const platform::ResourceTable& tobraceResources();

namespace {

void BM_LabelBitmap(benchmark::State& state) {
    platform::setModuleResources(&tobraceResources());
    const TrueTypeFont* font = getTrueTypeFont("Montserrat-Bold");
    if (!font) {
        state.SkipWithError("no Montserrat-Bold resource");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<CDIB> label(
            createTextBitmap(font, "PART MIXER", 15.0f, 0xFFE0E0E0u, 0, 0.0f, 0.0f));
        benchmark::DoNotOptimize(label.get());
    }
    clearFontCache();
    platform::setModuleResources(nullptr);
}
BENCHMARK(BM_LabelBitmap);

}  // namespace
