// The menus filled just before they pop up (layer select, insert-effect modulation destinations)
// and the help bar's texts. The focus parameters a touched control selects are the idle's
// (PlugEdIdle.cpp).

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "core/FrameworkTags.h"
#include "core/ValueCurve.h"
#include "device/InsertFX.h"
#include "device/Plug.h"
#include "device/RackParamIds.h"
#include "kit/gui/COptionMenu.h"
#include "pages/PlugEd.h"
#include "widgets/nToolTips.h"

namespace tobrace {

namespace {

// Longest parameter name a modulation-destination entry shows (bytes).
constexpr std::size_t kModDestNameBytes = 31;

struct TooltipText {
    std::int32_t tag;
    const char* text;
};

constexpr TooltipText kTooltipTexts[] = {
    {kGUISetup, "Click to show/hide the setup options page."},
    {kGUIResize, "Click and drag to resize the UI."},
    {kGUIUndo, "Undo last action."},
    {kGUIRedo, "Redo last undone action."},
    {kGUIDisableTooltips, "Click here to hide this tooltip bar. Re-enable it from Setup page."},
    {-1, "Click to soft-bypass the plugin."},  // the bypass overlay
};

}  // namespace

void PlugEd::fillLayerSelectMenu() {
    if (!selectedLayerMenu) return;
    selectedLayerMenu->removeAllEntry();
    if (!plug) return;
    const std::int32_t layers =
        std::clamp(truncToInt32(plug->getParameterPlain(kSoundNumLayers)), 0, kLayers);
    for (std::int32_t i = 1; i <= layers; ++i) {
        const char* name = rackPlug ? rackPlug->getLayerName(i - 1) : "";
        char entry[64];
        std::snprintf(entry, sizeof entry, "%d : %s", i, name ? name : "");
        selectedLayerMenu->addEntry(entry);
    }
}

void PlugEd::fillModDestMenu(bool sound) {
    COptionMenu* menu = sound ? sfxModDestMenu : fxModDestMenu;
    if (!menu) return;
    menu->removeAllEntry();
    if (!plug) return;
    const std::int32_t algorithm =
        truncToInt32(plug->getParameterPlain(sound ? kSFXInsertFXAlgo : kFXInsertFXAlgo));
    if (algorithm < 0) return;
    // Both sides run the same algorithms: the performance block's tags name the parameters.
    const std::int32_t k = algorithm % kNumInsertFXAlgorithms;
    const std::int32_t count = kInsertFXParamCounts[static_cast<std::size_t>(k)];
    for (std::int32_t i = 0; i < count; ++i) {
        char name[kModDestNameBytes + 1] = "";
        plug->getParameterName(kIFXAlgo1Param1 + insertFXAlgorithmStart(k) + i, name, sizeof name);
        std::string entry(name);
        std::transform(entry.begin(), entry.end(), entry.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        menu->addEntry(entry);
    }
}

void PlugEd::getTooltipText(std::int32_t tag, std::int32_t /*tag2*/) {
    if (!toolTipsView || !helpBarShown) return;
    const auto* found = std::find_if(std::begin(kTooltipTexts), std::end(kTooltipTexts),
                                     [tag](const TooltipText& t) { return t.tag == tag; });
    toolTipsView->setText(found != std::end(kTooltipTexts) ? found->text : "");
}

}  // namespace tobrace
