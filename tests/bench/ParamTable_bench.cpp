// The layer table's refresh from the device model (the editor's idle runs it whenever the
// model's link state changed): 16 rows of the rack's layer table columns on a real plug-in
// object, without a frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "BenchEnvironment.h"
#include "core/QorGlobalPreferences.h"
#include "editor/TrueTypeFont.h"
#include "platform/Resources.h"
#include "rack/Plug.h"
#include "rack/RackParamIds.h"
#include "tables/TobraceTable.h"

namespace {

using benchsupport::BenchEnvironment;
using benchsupport::hostCallback;

using namespace tobrace;

// Times the table's refresh alone, on a table fed by a real plug-in object in a temporary home.
// The plug-in is created and some of its layers are linked first, then the table is built on it
// with eight columns and sixteen rows. Nothing alters the model inside the loop, so repeated
// passes read the same state.
void BM_LayerTableRefreshFromModel(benchmark::State& state) {
    BenchEnvironment environment("parambench");
    if (!environment.ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    auto plug = std::make_unique<Plug>(&hostCallback);
    // Links layers 0, 3, 6 and so on, so that linked and unlinked rows both occur. A layer's
    // parameters lie 112 ids apart: layer 3 uses kLayer1Filt1Cutoff + 336.
    for (int layer = 0; layer < kNumLayers; layer += 3)
        plug->setParamLinked(kLayer1Filt1Cutoff + 112 * layer, true);
    auto* font = const_cast<TrueTypeFont*>(getTrueTypeFont("Montserrat-Bold"));
    auto table =
        std::make_unique<TobraceTable>(CRect(0, 0, 600, 420), nullptr, kGUILayerTable, nullptr,
                                       nullptr, font, 16, 2, 112, kGUISelectedLayer, plug.get());
    const std::uint32_t grey = 0xff808080u;
    // The second and third arguments give left edge and width: column 1 covers 48 to 96, where
    // column 2 begins, and the last ends at 472 + 48 = 520, within the table's 600.
    table->addRowNumberColumn(0, 0, 40, grey, 1, false);
    table->addValueTextColumn(1, 48, 48, kLayer1LinkGrp, false, grey, grey, 1, false);
    table->addValueTextColumn(2, 96, 32, kLayer1Enable, false, grey, grey, 1, false);
    table->addValueTextColumn(3, 128, 32, kLayer1Mute, false, grey, grey, 1, false);
    table->addValueTextColumn(4, 160, 32, kLayer1Solo, false, grey, grey, 1, false);
    table->addNameTextColumn(5, 192, 160, kLayer1Name, false, grey, 0, false);
    table->addValueTextColumn(6, 352, 120, kLayer1Filt1Cutoff, false, grey, grey, 1, false);
    table->addValueTextColumn(7, 472, 48, kLayer1ParamLink, false, grey, grey, 1, false);
    table->setRowCount(16);
    table->invalidateRows(false, true);
    for (auto _ : state) table->refreshFromModel();
    // The table was given a raw pointer to the plug-in, so it must go first.
    table.reset();
    plug.reset();
}
BENCHMARK(BM_LayerTableRefreshFromModel);

}  // namespace
