// The keyboard's part of the full refresh and the page push (PageEditorRefresh.cpp runs them):
// its product tables' layouts and its flash and RAM sound tables.

#include <array>
#include <span>

#include "keyboard/ParluneParamIds.h"
#include "keyboard/pages/PlugEd.h"
#include "tables/PatchTable.h"

namespace parlune {

namespace {

using namespace pagetables;

// The column sets are named constants rather than arguments built in place, so a layout that
// refers to its columns has an object of static lifetime to refer to.
constexpr auto kDrumKitColumns = drumKitColumns(kDrumKey1PatchName, kDrumKey1Bank);

constexpr auto kLayerColumns =
    layerColumns({kLayer1LinkGrp, kLayer1Enable, kLayer1Mute, kLayer1Solo, kLayer1Name,
                  kGUIFocusLayerParamMenu, kLayer1ParamLink});

constexpr auto kFlashSoundColumns =
    soundColumns({kBankMgrFLSSoundName, kBankMgrFLSSoundCat, kBankMgrFLSSoundLayers,
                  kBankMgrFLSSoundIsDrumKit, kBankMgrFLSSoundHasFX});
// Both sound tables go through soundColumns, so these tags must keep the field order of the flash
// set: name, category, layers, drum kit, effects.
constexpr auto kRamSoundColumns =
    soundColumns({kBankMgrRAMSoundName, kBankMgrRAMSoundCat, kBankMgrRAMSoundLayers,
                  kBankMgrRAMSoundIsDrumKit, kBankMgrRAMSoundHasFX});

// The count is written out: a fifth layout does not compile until it is raised.
constexpr std::array<TableLayout, 4> kTableLayouts = {{
    drumKitLayout(kGUIDrumKitTableContainer, kDrumKitColumns),
    layerLayout(kGUILayerTableContainer, kLayerColumns),
    soundLayout(kGUIFLSSoundTableContainer, kFlashSoundColumns),
    soundLayout(kGUIRAMSoundTableContainer, kRamSoundColumns),
}};

}  // namespace

// The span views a constant of static lifetime, so callers may keep it and free nothing.
std::span<const TableLayout> PlugEd::productTableLayouts() {
    return kTableLayouts;
}

// The pairs are built again at each call, so a lookup uses the table pointers the editor holds at
// that moment.
nTable* PlugEd::productTable(std::int32_t containerTag) {
    const std::pair<std::int32_t, nTable*> tables[] = {
        {kGUIFLSSoundTableContainer, flsSoundTable},
        {kGUIRAMSoundTableContainer, ramSoundTable},
    };
    return pagetables::tableOf(tables, containerTag);
}

}  // namespace parlune
