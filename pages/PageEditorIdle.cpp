// The shared idle (the refresh requests) and edit gestures of the product editors.
//
// The idle runs on the GUI thread under the frame's view lock; the requests it serves are
// AtomicFlags any thread raises. A request whose work cannot be done yet (no bank list for the
// device id, the bank store busy, a table lock busy) is raised again and served at a later tick.
// The product's layout comes from its PageProfile; what only one product has (the rack's parts,
// each product's bank views) is its own override.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "device/DevicePlug.h"
#include "faces/iControlWrapper.h"
#include "faces/nCanLink.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "pages/MenuTitles.h"
#include "pages/PageEditor.h"
#include "tables/DrumKitTable.h"
#include "tables/TobraceTable.h"
#include "tables/nTable.h"
#include "tables/nTableContainer.h"
#include "widgets/CJSONMenu.h"
#include "widgets/Keyboard.h"

namespace {

// The layer modulation page a layer column's gesture shows (and the envelope, on page 4).
struct ModPageColumns {
    std::int32_t fromColumn;
    std::int32_t toColumn;
    std::int32_t page;
    std::int32_t envelope;  // -1: the envelope page stays
};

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

const char* layerColumnHeading(const PageProfile& profile, std::int32_t layer1Id) {
    const std::int32_t column = layer1Id - profile.layers.first;
    if (column >= static_cast<std::int32_t>(std::size(kLayerColumnHeadings)) ||
        layer1Id >= profile.numParams)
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

}  // namespace

COptionMenu* PageEditor::soundSubMenuOfBank(const COptionMenu& menu, std::int32_t bank) {
    for (std::int32_t i = 0; i < menu.getNbEntries(); ++i) {
        const CMenuItem* entry = menu.getEntry(i);
        if (entry && entry->getSubmenu() && titleNumber(subMenuTitle(*entry)) == bank)
            return entry->getSubmenu();
    }
    return nullptr;
}

// ---- The idle ---------------------------------------------------------------------------------

void PageEditor::doIdleStuff() {
    if (!isLayoutOpen() || isClosed()) return;
    auto lock = lockViews(frame);
    if (!isLayoutOpen() || isClosed()) return;  // closed while we waited for the lock

    syncPagesBeforeIdle();

    QorEd::doIdleStuff();
    if (!isLayoutOpen() || isClosed()) return;

    serveProductFocus();
    serveFocusLayerChanged();
    serveBankListsChanged();
    if (keyboard && keyboardChanged.testAndClear()) {
        keyboard->requestFaces();
        keyboard->setDirty(true);
    }
    if (frame && linkDisplayChanged.testAndClear()) serveLinkDisplayChanged();
    if (learnDisplayChanged.testAndClear()) refreshLearnMarks();
}

void PageEditor::idle() {
    QorEd::idle();
    if (!frame || !isLayoutOpen() || isClosed()) return;
    auto lock = lockViews(frame);
    if (!isLayoutOpen() || isClosed()) return;
    followPortNames();
}

void PageEditor::rebuildFocusColumn(nTable& table, std::int32_t containerTag, std::int32_t position,
                                    float left, float width, std::int32_t tag,
                                    std::uint32_t valueColour, const char* heading) {
    learnControls.clear();
    if (heading) {
        const std::int32_t index = findNextControlIndex(containerTag, -1);
        auto* wrapper = index >= 0 ? dynamic_cast<iControlWrapper*>(getControl(index)) : nullptr;
        if (auto* container =
                wrapper ? dynamic_cast<nTableContainer*>(wrapper->getWrappedControl()) : nullptr)
            container->setHeadingText(position, heading);
    }
    table.removeColumn(position);
    table.addValueTextColumn(position, left, width, tag, false, profile.focusTextColour,
                             valueColour, 1, true);
}

void PageEditor::finishFocusColumn(nTable& table) {
    if (frame && frame->getFocusView()) frame->setFocusView(nullptr);
    table.invalidateRows(true, true);
    if (learnArmedTag >= 0) collectLearnableControls(learnArmedTag);
    learnDisplayChanged.testAndSet();
}

nTable* PageEditor::layerTableView() const {
    return layerTable;
}

nTable* PageEditor::drumKitTableView() const {
    return drumKitTable;
}

void PageEditor::serveFocusLayerChanged() {
    nTable* const table = layerTableView();
    if (!table || !focusLayerChanged.testAndClear()) return;
    const std::int32_t l = focusLayerParam;
    const std::int32_t layers =
        plug ? static_cast<std::int32_t>(plug->getParameterPlain(profile.numLayersParam)) : 0;
    const std::int32_t enable = profile.layers.first + profile.layerEnableColumn;
    if ((l < 0 || l == enable) && table->getRowCount() == layers) return;

    rebuildFocusColumn(*table, profile.layerTableContainerTag, profile.layerFocusPosition,
                       profile.layerFocusLeft, profile.layerFocusWidth, l,
                       profile.layerFocusValueColour,
                       l >= 0 ? layerColumnHeading(profile, l) : nullptr);
    table->setRowCount(layers);
    table->selectRow(selectedLayer());
    finishFocusColumn(*table);
}

BankListPtr PageEditor::takeEditorBankList() {
    if (!devicePlug) return nullptr;  // an editor without a model has no bank list
    // The list is copied under the store's section and swapped in under this editor's; no
    // thread holds both.
    BankListPtr list = devicePlug->bankStore().getList(devicePlug->getDeviceId());
    if (!list) {
        bankListsChanged.testAndSet();
        return nullptr;
    }
    std::lock_guard hold(*this);
    editorBankList = list;
    return list;
}

bool PageEditor::summariseBanks(const BankList& list, std::vector<BankSummary>& banks) {
    // The records are read only under the store's busy mark, which the bank commands and the
    // receiver hold while they change them (and a bank transfer keeps from being taken).
    Banks& store = devicePlug->bankStore();
    if (!store.tryLock()) {
        bankListsChanged.testAndSet();
        return false;
    }
    banks.clear();
    banks.reserve(list.size());
    for (const Bank& bank : list) {
        std::int32_t layers = 0;
        for (const BankSound& sound : bank.sounds) layers += sound.layers;
        banks.push_back({bank.number, layers});
    }
    store.unlock();
    return true;
}

void PageEditor::refreshDrumKeyNames() {
    const PageIdRun& keys = profile.drumKeys;
    nTable* const kit = drumKitTableView();
    for (std::int32_t key = 0; key < keys.count; ++key) {
        const std::int32_t tag = profile.drumKeyNameFirstTag + key;
        if (kit && key < kit->getRowCount()) kit->setCellValue(key, tag, 0.0f);
        VGEditor::setParameter(tag, 0.0f);
        if (soundDrumKeyMenu && drumKeySubMenusRestored && plug) {
            const auto bank = static_cast<std::int32_t>(
                plug->getParameterPlain(keys.id(key, profile.drumKeyBankColumn)));
            lastSoundDrumKeySubMenu[static_cast<std::size_t>(key)] =
                soundSubMenuOfBank(*soundDrumKeyMenu, bank);
        }
    }
}

void PageEditor::serveLinkDisplayChanged() {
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
        link->setLinked(devicePlug && devicePlug->isParamLinked(getControlTag(i)));
        control->setDirty(true);
    }
    // A table whose lock is busy shows the marks at a later tick.
    if (!refreshLinkedTables()) linkDisplayChanged.testAndSet();
}

bool PageEditor::refreshLinkedTables() {
    nTable* const table = layerTableView();
    return !table || table->refreshRows();
}

// ---- Edit gestures ----------------------------------------------------------------------------

void PageEditor::selectFocusLayerParam(std::int32_t tag) {
    const PageIdRun& layers = profile.layers;
    std::int32_t id = -1;
    if (layers.contains(tag)) {
        const std::int32_t column = layers.column(tag);
        if (column < profile.layerFirstFocusColumn) return;
        id = layers.first + column;
    } else if (tag >= profile.layerWaveform1 && tag < profile.layerWaveform1 + layers.count) {
        id = profile.layerWaveform1;
    } else {
        return;
    }
    if (id == focusLayerParam) return;
    focusLayerParam = id;
    focusLayerChanged.testAndSet();
}

void PageEditor::openGestureGroup(GestureRecord& record) {
    if (record.undoGroup || !plug) return;
    plug->beginUndoGroup();
    record.undoGroup = true;
}

void PageEditor::bracketLinkedRun(const PageIdRun& run, std::int32_t startBase, std::int32_t tag,
                                  GestureRecord& record) {
    if (!devicePlug || !run.contains(tag)) return;
    const std::int32_t base = run.first + run.column(tag);
    const bool relative = profile.linksRelatively && profile.linksRelatively(*devicePlug, base);
    for (std::int32_t n = 0; n < run.count; ++n) {
        const std::int32_t id = run.id(n, run.column(tag));
        if (!devicePlug->isParamLinked(id)) continue;
        const auto entry = static_cast<std::size_t>(startBase + n);
        if (relative && entry < gestureStartValues.size())
            gestureStartValues[entry] = plug->getParameter(id);
        if (id != tag) {
            plug->beginEdit(id);
            record.ids.push_back(id);
        }
    }
}

void PageEditor::beginEdit(std::int32_t tag) {
    // A gesture on the same tag that never ended is closed first, so its brackets balance.
    if (auto open = gestures.find(tag); open != gestures.end()) {
        const GestureRecord record = std::move(open->second);
        gestures.erase(open);
        finishGesture(record);
    }

    if (autoSelectFocusParam) {
        selectProductFocusParam(tag);
        selectFocusLayerParam(tag);
    }

    const PageIdRun& layers = profile.layers;
    if (autoSelectModPage && plug && layers.contains(tag)) {
        const std::int32_t column = layers.column(tag);
        for (const ModPageColumns& row : kModPageColumns) {
            if (column < row.fromColumn || column > row.toColumn) continue;
            layerModPage = row.page;
            plug->setParameterAutomated(profile.layerModPageTag, static_cast<float>(row.page));
            if (row.envelope >= 0) {
                layerEnvPage = row.envelope;
                plug->setParameterAutomated(profile.layerEnvPageTag,
                                            static_cast<float>(row.envelope));
            }
            break;
        }
    }

    GestureRecord record;
    if (devicePlug && devicePlug->isParamLinkingUIOnly() && devicePlug->isParamLinked(tag)) {
        openGestureGroup(record);
        bracketProductLinks(tag, record);
        bracketLinkedRun(layers, profile.layerGestureBase, tag, record);
    }

    const PageIdRun& keys = profile.drumKeys;
    nTable* const kit = drumKitTableView();
    if (kit && plug && keys.contains(tag)) {
        const std::int32_t key = keys.object(tag);
        const std::int32_t column = keys.column(tag);
        if (column < profile.drumKeySelectColumns) {
            kit->selectRow(key);
        } else {
            openGestureGroup(record);
            for (std::int32_t i = 0; i < keys.count; ++i) {
                if (!kit->isRowSelected(i)) continue;
                const std::int32_t id = keys.id(i, column);
                const auto entry = static_cast<std::size_t>(profile.drumKeyGestureBase + i);
                if (column != profile.drumKeyFXBusColumn && entry < gestureStartValues.size())
                    gestureStartValues[entry] = plug->getParameter(id);
                if (i != key) {
                    plug->beginEdit(id);
                    record.ids.push_back(id);
                }
            }
        }
    }

    if (tag == profile.insertAlgoTags[0] || tag == profile.insertAlgoTags[1])
        openGestureGroup(record);

    if (record.undoGroup || !record.ids.empty()) gestures[tag] = std::move(record);
    QorEd::beginEdit(tag);  // the gesture mark of the mouse-over help, then the object's own
}

void PageEditor::endEdit(std::int32_t tag) {
    if (tag == profile.pitchBendTag && plug)
        plug->setParameterAutomated(tag, plug->plainToNormalized(tag, 0.0f));
    QorEd::endEdit(tag);

    // Exactly what the gesture's start bracketed, whatever the links are now.
    if (auto open = gestures.find(tag); open != gestures.end()) {
        const GestureRecord record = std::move(open->second);
        gestures.erase(open);
        finishGesture(record);
    }
}
