// The editor's idle (the refresh requests) and its edit gestures.
//
// The idle runs on the GUI thread under the frame's view lock; the requests it serves are
// AtomicFlags any thread raises. A request whose work cannot be done yet (no bank list for the
// device id, the bank store busy, a table lock busy) is raised again and served at a later tick.
//
// The mechanics here (the focus columns, the bank-list swap, the gesture brackets) read the
// product's layout only through IdleLayout below.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "device/Plug.h"
#include "device/RackParamIds.h"
#include "device/RackParams.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "pages/PlugEd.h"
#include "pages/RackMenuTitles.h"
#include "tables/BankTable.h"
#include "tables/DrumKitTable.h"
#include "tables/PatchTable.h"
#include "tables/TobraceTable.h"
#include "tables/nTableContainer.h"
#include "widgets/CJSONMenu.h"
#include "widgets/Keyboard.h"
#include "widgets/base/iControlWrapper.h"
#include "widgets/base/nCanLink.h"
#include "widgets/nToolTips.h"

namespace tobrace {

namespace {

// Objects whose parameters lie in equal strides: object n's column c is first + stride·n + c.
struct ParamRun {
    std::int32_t first;
    std::int32_t stride;
    std::int32_t count;
    std::int32_t startValues;  // where the objects' entries begin in gestureStartValues

    bool contains(std::int32_t id) const { return id >= first && id < first + stride * count; }
    std::int32_t column(std::int32_t id) const { return (id - first) % stride; }
    std::int32_t object(std::int32_t id) const { return (id - first) / stride; }
};

// A table's focus column: the container it is headed by, its place and its tag's colours.
struct FocusColumn {
    std::int32_t containerTag;
    std::int32_t position;
    float left;
    float width;
};

// The layer modulation page a layer column's gesture shows (and the envelope, on page 4).
struct ModPageColumns {
    std::int32_t fromColumn;
    std::int32_t toColumn;
    std::int32_t page;
    std::int32_t envelope;  // -1: the envelope page stays
};

// What the idle and the gestures know of the product's parameter layout.
struct IdleLayout {
    ParamRun parts;
    ParamRun layers;
    ParamRun drumKeys;
    std::int32_t partNoFocusColumns[3];  // enable, bank, program
    std::int32_t partFocusNone;          // part-1 id of a focus that leaves the part table
    std::int32_t layerFirstFocusColumn;  // columns below it (use-layer, enable) never focus
    std::int32_t layerEnable;            // layer-1 id of the enable switch
    std::int32_t waveformFirst;
    std::int32_t waveformCount;
    std::int32_t numLayersParam;
    std::int32_t modPageTag;
    std::int32_t envPageTag;
    std::int32_t insertAlgoTags[2];
    std::int32_t pitchBendTag;
    std::int32_t drumKeySelectColumns;  // columns below it (bank, program) only select the key
    std::int32_t drumKeyNoStartColumn;  // the FX bus moves absolutely: no start value
    std::int32_t partNameFirstTag;
    std::int32_t partBankColumn;
    std::int32_t drumKeyNameFirstTag;
    std::int32_t drumKeyBankColumn;
    FocusColumn partFocus;
    FocusColumn partEditFocus;
    FocusColumn layerFocus;
    std::uint32_t focusTextColour;
    std::uint32_t focusValueColour;
    std::uint32_t partCentredValueColour;
    std::int32_t partCentredColumns[4];  // semi, fine, octave, delay offset
    std::int32_t userBankFirstCard;      // card banks first .. last; bank 1 is the RAM bank
    std::int32_t userBankLastCard;
};

constexpr IdleLayout kRackLayout{
    .parts = {kPart1MIDIChan, 50, 16, 0},
    .layers = {kLayer1UseLayer, 112, 16, 16},
    .drumKeys = {kDrumKey1Bank, 6, 64, 32},
    .partNoFocusColumns = {kPart1Enable - kPart1MIDIChan, kPart1Bank - kPart1MIDIChan,
                           kPart1Prog - kPart1MIDIChan},
    .partFocusNone = kPart1Enable,
    .layerFirstFocusColumn = 2,
    .layerEnable = kLayer1Enable,
    .waveformFirst = kLayer1Waveform,
    .waveformCount = 16,
    .numLayersParam = kSoundNumLayers,
    .modPageTag = kLayerModPage,
    .envPageTag = kLayerEnvPage,
    .insertAlgoTags = {kFXInsertFXAlgo, kSFXInsertFXAlgo},
    .pitchBendTag = kPitchBend,
    .drumKeySelectColumns = 2,
    .drumKeyNoStartColumn = 5,
    .partNameFirstTag = kPart1PatchName,
    .partBankColumn = kPart1Bank - kPart1MIDIChan,
    .drumKeyNameFirstTag = kDrumKey1PatchName,
    .drumKeyBankColumn = 0,
    .partFocus = {kGUIPartTableContainer, 10, 676.0f, 128.0f},
    .partEditFocus = {kGUIPartEditTableContainer, 1, 32.0f, 128.0f},
    .layerFocus = {kGUILayerTableContainer, 6, 245.0f, 112.0f},
    .focusTextColour = 0xff8bafc6u,
    .focusValueColour = 0xff8bafc6u,
    .partCentredValueColour = 0xff4ca0dfu,
    .partCentredColumns = {kPart1SemiShift - kPart1MIDIChan, kPart1FineTune - kPart1MIDIChan,
                           kPart1OctShift - kPart1MIDIChan, kPart1DelayOffset - kPart1MIDIChan},
    .userBankFirstCard = 96,
    .userBankLastCard = 127,
};

// The layer value colour of the focus column (the part table's is chosen per column).
constexpr std::uint32_t kLayerFocusValueColour = 0xff4ca0dfu;

// By layer column (the same in both products): the modulation page that shows it.
constexpr ModPageColumns kModPageColumns[] = {
    {39, 42, 0, -1},                                        // waveform direction .. start
    {13, 14, 1, -1}, {16, 17, 1, -1},   {21, 21, 1, -1},    // semi, fine, glide, key track
    {54, 54, 1, -1},                                        // pitch-bend enable
    {25, 27, 2, -1}, {31, 33, 2, -1},   {37, 38, 2, -1},    // filter mode/link, cutoffs, tracks
    {52, 53, 3, -1}, {101, 105, 3, -1}, {110, 111, 3, -1},  // noise, LFO
    {57, 65, 4, 0},  {72, 80, 4, 1},    {87, 95, 4, 2},     // envelopes 1, 2, 3
    {10, 12, 5, -1}, {15, 15, 5, -1},   {49, 51, 5, -1},    // delay/volume/pan, voice, roll-off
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

#define QV_ENVELOPE_HEADINGS(E)                                                                \
    E " REL MOD", E " ATK TIME", E " ATK LVL", E " DEC1 TIME", E " DEC1 LVL", E " DEC2 TIME",  \
        E " DEC2 LVL", E " DEC3 TIME", E " SUSTAIN", E " RELEASE", E " LVL VEL", E " ATK VEL", \
        E " KEY SC", E " MODE", E " VEL CURVE"

// The focus column's heading of a layer column (0 .. 111).
constexpr const char* kLayerColumnHeadings[] = {
    "USE LAYER",
    "ENABLE",
    "TRIG CTRL",
    "CTRL LO THR",
    "CTRL HI THR",
    "TRIG MODE",
    "KBD LO THR",
    "KBD HI THR",
    "LO ON VEL",
    "HI ON VEL",
    "DELAY",
    "VOLUME",
    "PAN",
    "SEMI TUNE",
    "FINE TUNE",
    "VOICE MODE",
    "GLIDE MODE",
    "GLIDE TIME",
    "KEY GROUP",
    "PITCH E1 AMT",
    "PITCH LFO AMT",
    "KEY TRACK",
    "PIT MOD SRC",
    "PIT MOD AMT",
    "PIT MOD RANGE",
    "FILTER MODE",
    "FILTER LINK",
    "F1 CUTOFF",
    "F1 ENV2 AMT",
    "F1 MOD SRC",
    "F1 MOD AMT",
    "F1 KBD TRK",
    "F1 TRK KEY",
    "F2 CUTOFF",
    "F2 ENV2 AMT",
    "F2 MOD SRC",
    "F2 MOD AMT",
    "F2 KBD TRK",
    "F2 TRK KEY",
    "DIRECTION",
    "SHIFT AMT",
    "SHIFT MODE",
    "START INDEX",
    "WAV MOD SRC",
    "WAV MOD AMT",
    "AMP MOD SRC",
    "AMP MOD AMT",
    "PAN MOD SRC",
    "PAN MOD AMT",
    "ROLLOFF SLPE",
    "ROLLOFF KEY",
    "ROLLOFF MDE",
    "NOISE RATE",
    "NOISE SYNC",
    "PB ENABLE",
    "SUS ENABLE",
    QV_ENVELOPE_HEADINGS("E1"),
    QV_ENVELOPE_HEADINGS("E2"),
    QV_ENVELOPE_HEADINGS("E3"),
    "LFO WAVE",
    "LFO DEPTH",
    "LFO RATE",
    "LFO DELAY",
    "LFO PHASE",
    "DEP MOD SRC",
    "DEP MOD AMT",
    "RATE MOD SRC",
    "RATE MOD AMT",
    "LFO RETRIG",
    "LFO TIMEBASE",
};
#undef QV_ENVELOPE_HEADINGS
static_assert(std::size(kLayerColumnHeadings) == 112);

const char* partColumnHeading(const IdleLayout& layout, std::int32_t part1Id) {
    const std::int32_t column = part1Id - layout.parts.first;
    if (column < 0 || column >= static_cast<std::int32_t>(std::size(kPartColumnHeadings)))
        return nullptr;  // no heading (the enable column): the heading stays
    return kPartColumnHeadings[column];
}

const char* layerColumnHeading(const IdleLayout& layout, std::int32_t layer1Id) {
    const std::int32_t column = layer1Id - layout.layers.first;
    if (column >= static_cast<std::int32_t>(std::size(kLayerColumnHeadings)) ||
        layer1Id >= layout.waveformFirst)
        return "WAVEFORM";
    return column < 0 ? "" : kLayerColumnHeadings[column];
}

// A submenu's title: the key of its JSON node when it is bound to one, else its entry's title.
std::string subMenuTitle(const CMenuItem& entry) {
    if (auto* json = dynamic_cast<CJSONMenu*>(entry.getSubmenu())) {
        if (const cJSON* node = json->getJSONNode(); node && node->string) return node->string;
    }
    return entry.getTitle();
}

// The submenu of the first top-level entry whose submenu carries bank number `bank`, else null.
COptionMenu* subMenuForBank(const COptionMenu& menu, std::int32_t bank) {
    for (std::int32_t i = 0; i < menu.getNbEntries(); ++i) {
        const CMenuItem* entry = menu.getEntry(i);
        if (entry && entry->getSubmenu() && titleNumber(subMenuTitle(*entry)) == bank)
            return entry->getSubmenu();
    }
    return nullptr;
}

// What the idle reads of the bank records, copied while the store's busy mark was held.
struct BankSummary {
    std::int32_t number;
    std::int32_t layers;  // the layer counts of all its sounds
};

// The user banks' entries of a sound menu: every top-level "RAM..." and "CRD..." entry goes, then
// one entry per user bank of the list carrying the bank's submenu: the RAM bank first, the card
// banks last, in list order.
void rebuildUserBankEntries(const IdleLayout& layout, COptionMenu* menu,
                            const std::vector<CJSONMenu*>& userBanks,
                            std::span<COptionMenu*> remembered,
                            const std::vector<BankSummary>& banks) {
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
    for (const BankSummary& bank : banks) {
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

COptionMenu* PlugEd::soundSubMenuOfBank(const COptionMenu& menu, std::int32_t bank) {
    return subMenuForBank(menu, bank);
}

// ---- The idle ---------------------------------------------------------------------------------

void PlugEd::doIdleStuff() {
    if (!isLayoutOpen() || isClosed()) return;
    auto lock = lockViews(frame);
    if (!isLayoutOpen() || isClosed()) return;  // closed while we waited for the lock

    if (perfPageShown.load() != perfPage.load() && appliedUiMode.load() == uiMode.load() &&
        !layoutDirty.load())
        syncGuiState();

    QorEd::doIdleStuff();
    if (!isLayoutOpen() || isClosed()) return;

    serveFocusPartChanged();
    serveFocusLayerChanged();
    serveBankListsChanged();
    if (keyboard && keyboardChanged.testAndClear()) {
        keyboard->requestFaces();
        keyboard->setDirty(true);
    }
    if (frame && linkDisplayChanged.testAndClear()) serveLinkDisplayChanged();
    if (learnDisplayChanged.testAndClear()) refreshLearnMarks();
}

void PlugEd::rebuildFocusColumn(nTable& table, std::int32_t containerTag, std::int32_t position,
                                float left, float width, std::int32_t tag,
                                std::uint32_t valueColour, const char* heading) {
    const IdleLayout& layout = kRackLayout;
    learnControls.clear();
    if (heading) {
        const std::int32_t index = findNextControlIndex(containerTag, -1);
        auto* wrapper = index >= 0 ? dynamic_cast<iControlWrapper*>(getControl(index)) : nullptr;
        if (auto* container =
                wrapper ? dynamic_cast<nTableContainer*>(wrapper->getWrappedControl()) : nullptr)
            container->setHeadingText(position, heading);
    }
    table.removeColumn(position);
    table.addValueTextColumn(position, left, width, tag, false, layout.focusTextColour, valueColour,
                             1, true);
}

void PlugEd::finishFocusColumn(nTable& table) {
    if (frame && frame->getFocusView()) frame->setFocusView(nullptr);
    table.invalidateRows(true, true);
    if (learnArmedTag >= 0) collectLearnableControls(learnArmedTag);
    learnDisplayChanged.testAndSet();
}

void PlugEd::serveFocusPartChanged() {
    if (!focusPartChanged.testAndClear()) return;
    const IdleLayout& layout = kRackLayout;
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

void PlugEd::serveFocusLayerChanged() {
    if (!layerTable || !focusLayerChanged.testAndClear()) return;
    const IdleLayout& layout = kRackLayout;
    const std::int32_t l = focusLayerParam;
    const std::int32_t layers =
        plug ? static_cast<std::int32_t>(plug->getParameterPlain(layout.numLayersParam)) : 0;
    if ((l < 0 || l == layout.layerEnable) && layerTable->getRowCount() == layers) return;

    const FocusColumn& at = layout.layerFocus;
    rebuildFocusColumn(*layerTable, at.containerTag, at.position, at.left, at.width, l,
                       kLayerFocusValueColour, l >= 0 ? layerColumnHeading(layout, l) : nullptr);
    layerTable->setRowCount(layers);
    layerTable->selectRow(selectedLayer());
    finishFocusColumn(*layerTable);
}

void PlugEd::serveBankListsChanged() {
    if (!bankListsChanged.testAndClear()) return;
    if (!rackPlug) return;  // an editor without a model has no bank list
    const IdleLayout& layout = kRackLayout;
    Banks& store = rackPlug->bankStore();

    // The list is copied under the store's section and swapped in under this editor's; no
    // thread holds both.
    BankListPtr list = store.getList(rackPlug->getDeviceId());
    if (!list) {
        bankListsChanged.testAndSet();
        return;
    }
    {
        std::lock_guard hold(*this);
        editorBankList = list;
    }

    // The records are read only under the store's busy mark, which the bank commands and the
    // receiver hold while they change them (and a bank transfer keeps from being taken).
    std::vector<BankSummary> banks;
    if (!store.tryLock()) {
        bankListsChanged.testAndSet();
        return;
    }
    banks.reserve(list->size());
    for (const Bank& bank : *list) {
        std::int32_t layers = 0;
        for (const BankSound& sound : bank.sounds) layers += sound.layers;
        banks.push_back({bank.number, layers});
    }
    store.unlock();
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
            const auto bank = static_cast<std::int32_t>(plug->getParameterPlain(
                layout.parts.first + layout.partBankColumn + layout.parts.stride * part));
            lastSoundSubMenu[static_cast<std::size_t>(part)] = subMenuForBank(*soundMenu, bank);
        }
    }
    for (std::int32_t key = 0; key < layout.drumKeys.count; ++key) {
        const std::int32_t tag = layout.drumKeyNameFirstTag + key;
        if (drumKitTable && key < drumKitTable->getRowCount())
            drumKitTable->setCellValue(key, tag, 0.0f);
        VGEditor::setParameter(tag, 0.0f);
        if (soundDrumKeyMenu && drumKeySubMenusRestored && plug) {
            const auto bank = static_cast<std::int32_t>(plug->getParameterPlain(
                layout.drumKeys.first + layout.drumKeyBankColumn + layout.drumKeys.stride * key));
            lastSoundDrumKeySubMenu[static_cast<std::size_t>(key)] =
                subMenuForBank(*soundDrumKeyMenu, bank);
        }
    }
}

void PlugEd::serveLinkDisplayChanged() {
    const std::int32_t count = getControlCount();
    for (std::int32_t i = 0; i < count; ++i) {
        CControl* control = getControl(i);
        if (!control) continue;
        nCanLink* link = dynamic_cast<nCanLink*>(control);
        if (!link) {
            if (auto* wrapper = dynamic_cast<iControlWrapper*>(control))
                link = dynamic_cast<nCanLink*>(wrapper->getWrappedControl());
        }
        if (!link) continue;
        link->setLinked(rackPlug && rackPlug->isParamLinked(getControlTag(i)));
        control->setDirty(true);
    }
    // A table whose lock is busy shows the marks at a later tick.
    bool refreshed = true;
    for (TobraceTable* table : {partTable, partEditTable, layerTable})
        if (table && !table->refreshRows()) refreshed = false;
    if (!refreshed) linkDisplayChanged.testAndSet();
}

// ---- Edit gestures ----------------------------------------------------------------------------

void PlugEd::selectFocusPartParam(std::int32_t tag) {
    const IdleLayout& layout = kRackLayout;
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

void PlugEd::selectFocusLayerParam(std::int32_t tag) {
    const IdleLayout& layout = kRackLayout;
    std::int32_t id = -1;
    if (layout.layers.contains(tag)) {
        const std::int32_t column = layout.layers.column(tag);
        if (column < layout.layerFirstFocusColumn) return;
        id = layout.layers.first + column;
    } else if (tag >= layout.waveformFirst && tag < layout.waveformFirst + layout.waveformCount) {
        id = layout.waveformFirst;
    } else {
        return;
    }
    if (id == focusLayerParam) return;
    focusLayerParam = id;
    focusLayerChanged.testAndSet();
}

void PlugEd::beginEdit(std::int32_t tag) {
    const IdleLayout& layout = kRackLayout;
    // A gesture on the same tag that never ended is closed first, so its brackets balance.
    if (auto open = gestures.find(tag); open != gestures.end()) {
        const GestureRecord record = std::move(open->second);
        gestures.erase(open);
        finishGesture(record);
    }

    if (autoSelectFocusParam) {
        if (perfPageShown.load() == 1) selectFocusPartParam(tag);
        selectFocusLayerParam(tag);
    }

    if (autoSelectModPage && plug && layout.layers.contains(tag)) {
        const std::int32_t column = layout.layers.column(tag);
        for (const ModPageColumns& row : kModPageColumns) {
            if (column < row.fromColumn || column > row.toColumn) continue;
            layerModPage = row.page;
            plug->setParameterAutomated(layout.modPageTag, static_cast<float>(row.page));
            if (row.envelope >= 0) {
                layerEnvPage = row.envelope;
                plug->setParameterAutomated(layout.envPageTag, static_cast<float>(row.envelope));
            }
            break;
        }
    }

    GestureRecord record;
    const auto openGroup = [&] {
        if (record.undoGroup || !plug) return;
        plug->beginUndoGroup();
        record.undoGroup = true;
    };
    const auto bracket = [&](std::int32_t id) {
        plug->beginEdit(id);
        record.ids.push_back(id);
    };

    if (rackPlug && rackPlug->isParamLinkingUIOnly() && rackPlug->isParamLinked(tag)) {
        openGroup();
        for (const ParamRun* run : {&layout.parts, &layout.layers}) {
            if (!run->contains(tag)) continue;
            const std::int32_t base = run->first + run->column(tag);
            const bool relative = linksRelatively(base);
            for (std::int32_t n = 0; n < run->count; ++n) {
                const std::int32_t id = base + run->stride * n;
                if (!rackPlug->isParamLinked(id)) continue;
                if (relative)
                    gestureStartValues[static_cast<std::size_t>(run->startValues + n)] =
                        plug->getParameter(id);
                if (id != tag) bracket(id);
            }
        }
    }

    if (drumKitTable && plug && layout.drumKeys.contains(tag)) {
        const std::int32_t key = layout.drumKeys.object(tag);
        const std::int32_t column = layout.drumKeys.column(tag);
        if (column < layout.drumKeySelectColumns) {
            drumKitTable->selectRow(key);
        } else {
            openGroup();
            for (std::int32_t i = 0; i < layout.drumKeys.count; ++i) {
                if (!drumKitTable->isRowSelected(i)) continue;
                const std::int32_t id = layout.drumKeys.first + layout.drumKeys.stride * i + column;
                if (column != layout.drumKeyNoStartColumn)
                    gestureStartValues[static_cast<std::size_t>(layout.drumKeys.startValues + i)] =
                        plug->getParameter(id);
                if (i != key) bracket(id);
            }
        }
    }

    if (tag == layout.insertAlgoTags[0] || tag == layout.insertAlgoTags[1]) openGroup();

    if (record.undoGroup || !record.ids.empty()) gestures[tag] = std::move(record);
    QorEd::beginEdit(tag);  // the gesture mark of the mouse-over help, then the object's own
}

void PlugEd::endEdit(std::int32_t tag) {
    const IdleLayout& layout = kRackLayout;
    if (tag == layout.pitchBendTag && plug)
        plug->setParameterAutomated(tag, plug->plainToNormalized(tag, 0.0f));
    QorEd::endEdit(tag);

    // Exactly what the gesture's start bracketed, whatever the links are now.
    if (auto open = gestures.find(tag); open != gestures.end()) {
        const GestureRecord record = std::move(open->second);
        gestures.erase(open);
        finishGesture(record);
    }
}


}  // namespace tobrace
