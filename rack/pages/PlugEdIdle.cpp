// The rack editor's own parts of the idle and the edit gestures: the part table's and the
// part-edit table's focus column, the performance page sync, the bank views (bank table, sound
// and performance tables, layer-count display, the sound menus' user banks, the part names) and
// the linked parts of a gesture. The shared idle and gestures are PageEditor's.

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "kit/gui/COptionMenu.h"
#include "rack/Plug.h"
#include "rack/RackParamIds.h"
#include "rack/RackParams.h"
#include "rack/pages/PlugEd.h"
#include "rack/pages/RackMenuTitles.h"
#include "tables/BankTable.h"
#include "tables/DrumKitTable.h"
#include "tables/PatchTable.h"
#include "tables/TobraceTable.h"
#include "widgets/CJSONMenu.h"
#include "widgets/nToolTips.h"

namespace tobrace {

namespace {

// A table's focus column: the container it is headed by, its place.
struct FocusColumn {
    std::int32_t containerTag;
    std::int32_t position;
    float left;
    float width;
};

// What the rack's own idle parts know of its parameter layout.
struct RackIdleLayout {
    PageIdRun parts;
    std::int32_t partStartValues;        // where the parts' entries begin in gestureStartValues
    std::int32_t partNoFocusColumns[3];  // enable, bank, program
    std::int32_t partFocusNone;          // part-1 id of a focus that leaves the part table
    std::int32_t partNameFirstTag;
    std::int32_t partBankColumn;
    FocusColumn partFocus;
    FocusColumn partEditFocus;
    std::uint32_t focusValueColour;
    std::uint32_t partCentredValueColour;
    std::int32_t partCentredColumns[4];  // semi, fine, octave, delay offset
    std::int32_t userBankFirstCard;      // card banks first .. last; bank 1 is the RAM bank
    std::int32_t userBankLastCard;
};

constexpr RackIdleLayout kRackLayout{
    .parts = {kPart1MIDIChan, 50, 16},
    .partStartValues = 0,
    .partNoFocusColumns = {kPart1Enable - kPart1MIDIChan, kPart1Bank - kPart1MIDIChan,
                           kPart1Prog - kPart1MIDIChan},
    .partFocusNone = kPart1Enable,
    .partNameFirstTag = kPart1PatchName,
    .partBankColumn = kPart1Bank - kPart1MIDIChan,
    .partFocus = {kGUIPartTableContainer, 10, 676.0f, 128.0f},
    .partEditFocus = {kGUIPartEditTableContainer, 1, 32.0f, 128.0f},
    .focusValueColour = 0xff8bafc6u,
    .partCentredValueColour = 0xff4ca0dfu,
    .partCentredColumns = {kPart1SemiShift - kPart1MIDIChan, kPart1FineTune - kPart1MIDIChan,
                           kPart1OctShift - kPart1MIDIChan, kPart1DelayOffset - kPart1MIDIChan},
    .userBankFirstCard = 96,
    .userBankLastCard = 127,
};

// The focus column's heading of a part-1 id (25 .. 73).
constexpr const char* kPartColumnHeadings[] = {
    "MIDI CHAN",      "BANK",           "PROG",           "VOLUME",         "PAN",
    "PROG RCV",       "BANK RCV",       "DATA ENT RCV",   "PB RCV",         "MW RCV",
    "PEDAL RCV",      "VOL RCV",        "PAN RCV",        "EXPR RCV",       "SUSTAIN RCV",
    "SYS CRTL 1 RCV", "SYS CRTL 2 RCV", "SYS CRTL 3 RCV", "SYS CRTL 4 RCV", "VOL INVERT",
    "SEMI",           "FINE",           "LFO RATE",       "LFO DEPTH",      "LFO DELAY",
    "OCTAVE",         "CUTOFF",         "AMP ENV ATT",    "AMP ENV DEC",    "AMP ENV REL",
    "F ENV ATT",      "F ENV DEC",      "F ENV REL",      "VEL SENS",       "PITCH TABLE",
    "PB UP",          "PB DOWN",        "DELAY",          "LFO/NSE SYNC",   "KDB LOW",
    "KBD HIGH",       "VEL LOW",        "VEL HIGH",       "PRESS MODE",     "GLIDE MODE",
    "GLIDE TIME",     "FX BUS",         "EXPRESSION",     "VEL MODE",
};
static_assert(std::size(kPartColumnHeadings) == 49);

const char* partColumnHeading(const RackIdleLayout& layout, std::int32_t part1Id) {
    const std::int32_t column = part1Id - layout.parts.first;
    if (column < 0 || column >= static_cast<std::int32_t>(std::size(kPartColumnHeadings)))
        return nullptr;  // no heading (the enable column): the heading stays
    return kPartColumnHeadings[column];
}

// The user banks' entries of a sound menu: every top-level "RAM..." and "CRD..." entry goes, then
// one entry per user bank of the list carrying the bank's submenu: the RAM bank first, the card
// banks last, in list order.
void rebuildUserBankEntries(const RackIdleLayout& layout, COptionMenu* menu,
                            const std::vector<CJSONMenu*>& userBanks,
                            std::span<COptionMenu*> remembered,
                            const std::vector<PageEditor::BankSummary>& banks) {
    if (!menu) return;
    for (std::int32_t i = menu->getNbEntries() - 1; i >= 0; --i) {
        const CMenuItem* entry = menu->getEntry(i);
        if (!entry || !isUserBankKey(entry->getTitle())) continue;
        // A remembered submenu never outlives its entry.
        if (COptionMenu* gone = entry->getSubmenu())
            std::replace(remembered.begin(), remembered.end(), gone,
                         static_cast<COptionMenu*>(nullptr));
        menu->removeEntry(i);
    }
    for (const PageEditor::BankSummary& bank : banks) {
        if (bank.number == 1) {
            menu->addEntry(new CMenuItem("RAM001", CMenuItem::kNoFlags, userBanks[0]), 0);
        } else if (bank.number >= layout.userBankFirstCard &&
                   bank.number <= layout.userBankLastCard) {
            char title[16];
            std::snprintf(title, sizeof title, "%s%.3d", "CRD", bank.number);
            const auto index = static_cast<std::size_t>(bank.number - layout.userBankFirstCard + 1);
            if (index >= userBanks.size()) continue;
            menu->addEntry(new CMenuItem(title, CMenuItem::kNoFlags, userBanks[index]), -1);
        }
    }
}

}  // namespace

// ---- The idle ---------------------------------------------------------------------------------

void PlugEd::syncPagesBeforeIdle() {
    if (perfPageShown.load() != perfPage.load() && appliedUiMode.load() == uiMode.load() &&
        !layoutDirty.load())
        syncGuiState();
}

void PlugEd::serveProductFocus() {
    if (!focusPartChanged.testAndClear()) return;
    const RackIdleLayout& layout = kRackLayout;
    const std::int32_t p = focusPartParam;
    const std::int32_t column = p - layout.parts.first;
    const bool centred =
        std::find(std::begin(layout.partCentredColumns), std::end(layout.partCentredColumns),
                  column) != std::end(layout.partCentredColumns);
    const std::uint32_t valueColour =
        centred ? layout.partCentredValueColour : layout.focusValueColour;

    if (partTable && p >= 0 && p != layout.partFocusNone) {
        const FocusColumn& at = layout.partFocus;
        rebuildFocusColumn(*partTable, at.containerTag, at.position, at.left, at.width, p,
                           valueColour, partColumnHeading(layout, p));
        finishFocusColumn(*partTable);
    }
    if (partEditTable) {
        if (p < 0) {
            partEditTable->selectRow(selectedPart.load());
        } else {
            const FocusColumn& at = layout.partEditFocus;
            rebuildFocusColumn(*partEditTable, at.containerTag, at.position, at.left, at.width, p,
                               valueColour, partColumnHeading(layout, p));
            finishFocusColumn(*partEditTable);
        }
    }
}

void PlugEd::serveBankListsChanged() {
    if (!bankListsChanged.testAndClear()) return;
    const RackIdleLayout& layout = kRackLayout;
    const BankListPtr list = takeEditorBankList();
    if (!list) return;
    std::vector<BankSummary> banks;
    if (!summariseBanks(*list, banks)) return;
    const auto n = static_cast<std::int32_t>(banks.size());

    if (bankTable && bankTableChanged.testAndClear()) {
        bankTable->setRowCount(n);
        selectedBankIndex = n == 0 ? -1 : std::clamp(selectedBankIndex, 0, n - 1);
        bankTable->selectRow(selectedBankIndex);
        bankTable->invalidateRows(true, false);
        rebuildUserBankEntries(layout, soundMenu, userBankSoundMenus,
                               std::span<COptionMenu*>(lastSoundSubMenu), banks);
        rebuildUserBankEntries(layout, soundDrumKeyMenu, userBankDrumKeyMenus,
                               std::span<COptionMenu*>(lastSoundDrumKeySubMenu), banks);
    }

    // A table that is absent skips its part; one whose lock is busy is refreshed later.
    bool refreshed = true;
    for (PatchTable* table : {perfTable, soundTable})
        if (table && !table->refreshRows()) refreshed = false;
    if (!refreshed) bankListsChanged.testAndSet();

    if (layerCountDisplay) {
        const std::int32_t index = std::clamp(selectedBankIndex, -1, n - 1);
        layerCountDisplay->showLayerCount(index >= 0 ? banks[static_cast<std::size_t>(index)].layers
                                                     : 0);
    }

    // Names: every name control of the tag redraws from the model; the remembered submenus
    // follow the banks the parts and drum keys now use.
    for (std::int32_t part = 0; part < layout.parts.count; ++part) {
        const std::int32_t tag = layout.partNameFirstTag + part;
        if (partTable && part < partTable->getRowCount()) partTable->setCellValue(part, tag, 0.0f);
        VGEditor::setParameter(tag, 0.0f);
        if (soundMenu && soundSubMenusRestored && plug) {
            const auto bank = static_cast<std::int32_t>(
                plug->getParameterPlain(layout.parts.id(part, layout.partBankColumn)));
            lastSoundSubMenu[static_cast<std::size_t>(part)] = soundSubMenuOfBank(*soundMenu, bank);
        }
    }
    refreshDrumKeyNames();
}

bool PlugEd::refreshLinkedTables() {
    bool refreshed = true;
    for (TobraceTable* table : {partTable, partEditTable, layerTable})
        if (table && !table->refreshRows()) refreshed = false;
    return refreshed;
}

// ---- Edit gestures ----------------------------------------------------------------------------

void PlugEd::selectFocusPartParam(std::int32_t tag) {
    const RackIdleLayout& layout = kRackLayout;
    if (!layout.parts.contains(tag)) return;
    const std::int32_t column = layout.parts.column(tag);
    if (std::find(std::begin(layout.partNoFocusColumns), std::end(layout.partNoFocusColumns),
                  column) != std::end(layout.partNoFocusColumns))
        return;
    const std::int32_t id = layout.parts.first + column;
    if (id == focusPartParam) return;
    focusPartParam = id;
    focusPartChanged.testAndSet();
}

void PlugEd::selectProductFocusParam(std::int32_t tag) {
    if (perfPageShown.load() == 1) selectFocusPartParam(tag);
}

void PlugEd::bracketProductLinks(std::int32_t tag, GestureRecord& record) {
    bracketLinkedRun(kRackLayout.parts, kRackLayout.partStartValues, tag, record);
}

}  // namespace tobrace
