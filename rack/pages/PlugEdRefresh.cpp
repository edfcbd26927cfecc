// The rack's part of the full refresh and the page push (PageEditorRefresh.cpp runs them): its
// product tables' layouts, its own tables, the part controller-channel setting, the performance
// page and the part selection, the sound menu's remembered submenus and the part focus request.

#include <array>
#include <span>

#include "rack/Plug.h"
#include "rack/RackParamIds.h"
#include "rack/pages/PlugEd.h"
#include "tables/BankTable.h"
#include "tables/PatchTable.h"
#include "tables/TobraceTable.h"

namespace tobrace {

namespace {

using namespace pagetables;

// Each column starts where the one before it ends, except SOUND, which leaves 4 after the solo
// column (128 + 32 = 160, start 164). Moving one column therefore means moving those to its right.
// PARAM's position 10, left 676 and width 128 are repeated in partFocus of PlugEdIdle.cpp, where
// the idle rebuilds that column, so the two must change together.
const std::array<ColumnSpec, 12> kPartColumns = {
    rowNumbers(Kind::RowFrom1, "", 32.0f),
    values("LINK GRP", 1, 32, 32, kPart1LinkGrp),
    values("", 2, 64, 32, kPart1Enable),
    values("", 3, 96, 32, kPart1Mute),
    values("", 4, 128, 32, kPart1Solo),
    ColumnSpec{Kind::ValueText, "SOUND", 5, 164, 160, kPart1PatchName, true, -1, kCellText,
               kCellValue, 1, true, nullptr},
    values("CHAN", 6, 324, 48, kPart1MIDIChan),
    values("FX BUS", 7, 372, 48, kPart1FXBus),
    values("VOLUME", 8, 420, 128, kPart1Vol),
    values("PAN", 9, 548, 128, kPart1Pan),
    focusValues("PARAM", 10, 676, 128, kGUIFocusPartParamMenu),
    values("LINK", 11, 804, 32, kPart1ParamLink),
};

// PARAM's position 1, left 32 and width 128 must agree with partEditFocus in PlugEdIdle.cpp.
const std::array<ColumnSpec, 3> kPartEditColumns = {
    rowNumbers(Kind::RowFrom1, "PART", 32.0f),
    focusValues("PARAM", 1, 32, 128, kGUIFocusPartParamMenu),
    values("LINK", 2, 160, 32, kPart1ParamLink),
};

constexpr auto kPerfEditKitColumns = drumKitColumns(kDrumKey1PatchName, kDrumKey1Bank);

constexpr auto kLayerColumns =
    layerColumns({kLayer1LinkGrp, kLayer1Enable, kLayer1Mute, kLayer1Solo, kLayer1Name,
                  kGUIFocusLayerParamMenu, kLayer1ParamLink});

// Request, send, load, save: the icon font's glyphs U+F0CB, U+F0CC, U+F114, U+F0C7.
const std::array<ColumnSpec, 5> kBankColumns = {
    bankNames("BANK", 0, 16, 240, kBankMgrBankName, 0),
    bankButton(2, 256, kGUIRequestBank, "\xEF\x83\x8B"),
    bankButton(3, 288, kGUISendBank, "\xEF\x83\x8C"),
    bankButton(4, 320, kGUILoadBank, "\xEF\x84\x94"),
    bankButton(5, 352, kGUISaveBank, "\xEF\x83\x87"),
};

// Numbering starts at 0 here, so the 32 rows run from 0 to 31, while the part tables count from 1.
const std::array<ColumnSpec, 2> kPerfColumns = {
    rowNumbers(Kind::RowFrom0, "#", 48.0f),
    bankNames("NAME", 1, 64, 256, kBankMgrPerfName, 0),
};

constexpr auto kSoundColumns =
    soundColumns({kBankMgrSoundName, kBankMgrSoundCat, kBankMgrSoundLayers, kBankMgrSoundIsDrumKit,
                  kBankMgrSoundHasFX});

// The number after the header list is the focus column's position, 10 and 1 for the part tables,
// and -1 where a table has none. The 32 fixed performance rows match kPerformanceSlots in
// PlugEdElements.cpp.
const std::array<TableLayout, 7> kTableLayouts = {{
    {kGUIPartTableContainer, kPartColumns, {1, 16, 64}, 10, Rows::Edited, PlugEd::kParts, true},
    {kGUIPartEditTableContainer, kPartEditColumns, {}, 1, Rows::Edited, PlugEd::kParts, false},
    drumKitLayout(kGUIPerfEditKitTableContainer, kPerfEditKitColumns),
    layerLayout(kGUILayerTableContainer, kLayerColumns),
    {kGUIBankTableContainer, kBankColumns, {}, -1, Rows::BankList},
    {kGUIPerfTableContainer, kPerfColumns, {}, -1, Rows::Fixed, 32},
    soundLayout(kGUISoundTableContainer, kSoundColumns),
}};

}  // namespace

std::span<const TableLayout> PlugEd::productTableLayouts() {
    return kTableLayouts;
}

// The pairs are built anew on each call, so they hold the current table pointers, including null
// for a table the layout has not created. The kit and layer containers have layouts above but no
// pair here.
nTable* PlugEd::productTable(std::int32_t containerTag) {
    const std::pair<std::int32_t, nTable*> tables[] = {
        {kGUIPartTableContainer, partTable},   {kGUIPartEditTableContainer, partEditTable},
        {kGUIBankTableContainer, bankTable},   {kGUIPerfTableContainer, perfTable},
        {kGUISoundTableContainer, soundTable},
    };
    return pagetables::tableOf(tables, containerTag);
}

// The fallback 0 is the mode that productColumnLearn treats as not addressing parts by channel.
std::int32_t PlugEd::partCCChannelMode() const {
    return rackPlug ? rackPlug->getPartParamCCChannelMode() : 0;
}

void PlugEd::pushProductPageState() {
    // The page is copied first and the copy is pushed, so the recorded page is the one shown even
    // if perfPage changes meanwhile. syncPagesBeforeIdle compares the two values and asks for
    // another sync when they differ.
    perfPageShown.store(perfPage.load());
    VGEditor::setParameter(kGUIPerfPage, static_cast<float>(perfPageShown.load()));
    QorEd::setParameter(kGUIFXParamsPage, static_cast<float>(fxParamsPage));
    QorEd::setParameter(kPartEnvPage, static_cast<float>(partEnvPage));

    VGEditor::setParameter(kGUISelectedPart, static_cast<float>(selectedPart.load()));
    // The row is selected directly as well, since the part-edit table marks the selected part by
    // its row.
    if (partEditTable) partEditTable->selectRow(selectedPart.load());
}

void PlugEd::raiseProductRefreshRequests() {
    // Only the request is raised; serveProductFocus later clears it and rebuilds the focus
    // columns, even when focusPartParam has not changed.
    focusPartChanged.testAndSet();
}

void PlugEd::restoreProductSubMenusOnce() {
    // If the sound menu does not exist yet, the flag stays clear and a later call tries again.
    if (soundMenu && !soundSubMenusRestored) {
        restoreSoundSubMenus(uiState.get());
        // Set after the restore because showPartValue and serveBankListsChanged leave
        // lastSoundSubMenu alone until this flag is true; from then on it follows the parts'
        // banks.
        soundSubMenusRestored = true;
    }
}

}  // namespace tobrace
