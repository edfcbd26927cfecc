// The bank manager's sound table of 128 slots on a real plug-in object, without a frame: the
// layout that makes every row's cells again, the layout that keeps them, and the draw into a
// software context, once with the rows a page shows (the rest scrolled away) and once with every
// row in view.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "BenchEnvironment.h"
#include "core/QorGlobalPreferences.h"
#include "editor/CDIB.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CViewContainer.h"
#include "platform/Resources.h"
#include "rack/Plug.h"
#include "tables/PatchTable.h"
#include "tables/TableProduct.h"

namespace {

using benchsupport::BenchEnvironment;
using benchsupport::hostCallback;

using namespace tobrace;

constexpr std::int32_t kSlots = 128;
constexpr float kWidth = 420.0f;
// A page of the bank manager, and a table tall enough for every row (pitch 24, margins 2).
constexpr float kPageHeight = 400.0f;
constexpr float kAllRowsHeight = 2.0f + 24.0f * kSlots + 2.0f;

// The sound table with the two columns the bank manager gives it (program number from 0 and
// the slot name), in a container standing in for the frame; 128 rows laid out.
struct SoundTable {
    explicit SoundTable(float height) {
        plug = std::make_unique<Plug>(&hostCallback);
        auto* font = const_cast<TrueTypeFont*>(getTrueTypeFont("Montserrat-Bold"));
        root = std::make_unique<CViewContainer>(CRect(0, 0, kWidth, height), nullptr);
        table = new PatchTable(CRect(0, 0, kWidth, height), nullptr, tableProduct().soundTableTag,
                               nullptr, nullptr, font, kSlots, plug.get());
        root->addView(table);
        table->addRowNumberColumn(0, 0, 48, 0xff808080u, 0, true);
        table->addNameTextColumn(1, 48, 200, 100, true, 0xffccccccu, 0, false);
        table->setRowCount(kSlots);
        table->invalidateRows(false, true);
        // Three selected rows and a drop line, as while dragging them.
        table->selectRow(20);
        table->setRowSelected(21, true);
        table->setRowSelected(22, true);
        std::lock_guard<PlugBaseMutex> guard(*table);
        table->getRowObject(26)->setDropIndicator(1);
    }
    ~SoundTable() {
        root->removeView(table, false);
        delete table;
        root.reset();
        plug.reset();
    }

    std::unique_ptr<Plug> plug;
    std::unique_ptr<CViewContainer> root;
    PatchTable* table = nullptr;
};

// Argument 1: every row's cells made again (as after a change of columns); 0: the rows and
// their cells kept, only placed and numbered again.
void BM_SoundTableLayout(benchmark::State& state) {
    BenchEnvironment environment("soundbench");
    if (!environment.ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    SoundTable sound(kPageHeight);
    const bool rebuildCells = state.range(0) != 0;
    for (auto _ : state) {
        std::lock_guard<PlugBaseMutex> guard(*sound.table);
        sound.table->layoutRows(rebuildCells);
    }
}
BENCHMARK(BM_SoundTableLayout)->Arg(0)->Arg(1);

// Argument 0: a page (the rows below it scrolled away); 1: every row in view.
void BM_SoundTableDraw(benchmark::State& state) {
    BenchEnvironment environment("soundbench");
    if (!environment.ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const float height = state.range(0) ? kAllRowsHeight : kPageHeight;
    SoundTable sound(height);
    CDIB picture(int(kWidth), int(height), false);
    COffscreenContext context(&picture);
    const CRect all = sound.root->getViewSize();
    for (auto _ : state) {
        picture.fill(0xFF000000u);
        sound.root->drawRect(&context, all);
        benchmark::DoNotOptimize(picture.getPixels());
    }
}
BENCHMARK(BM_SoundTableDraw)->Arg(0)->Arg(1);

}  // namespace
