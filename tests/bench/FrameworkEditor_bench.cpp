// The framework editor's idle cycle over the test product: a cycle with nothing to show, and a
// full refresh (every control's default, every device value through the cache, the flush).
#include <benchmark/benchmark.h>

#include "TestProduct.h"
#include "kit/gui/CControl.h"
#include "kit/gui/CFrame.h"

namespace {

using qoredtest::TestEditor;
using qoredtest::TestProduct;

// Opens the product's editor with `count` plain controls spread over the device parameters.
void openWithControls(TestProduct& product, int count) {
    product.editor->recordShows = false;
    product.openWith([count](TestEditor& editor, CFrame& frame) {
        for (int i = 0; i < count; ++i) {
            const float x = float(i % 40) * 29.0f;
            const float y = float(i / 40) * 29.0f;
            frame.addView(
                new CControl(CRect(x, y, x + 24, y + 24), &editor, i % qoredtest::kNumTestParams));
        }
    });
    product.idleCycle();  // lays the window out and shows everything
    product.idleCycle();  // applies the size
}

void BM_IdleCycleNothingDirty(benchmark::State& state) {
    TestProduct product;
    openWithControls(product, int(state.range(0)));
    for (auto _ : state) product.idleCycle();
}
BENCHMARK(BM_IdleCycleNothingDirty)->Arg(0)->Arg(500);

void BM_FullRefresh(benchmark::State& state) {
    TestProduct product;
    openWithControls(product, int(state.range(0)));
    for (auto _ : state) {
        product.editor->refreshAllControls();
        product.editor->flushValueCache();
    }
}
BENCHMARK(BM_FullRefresh)->Arg(0)->Arg(500);

}  // namespace
