// The full refresh and the page push.
//
// The full refresh runs after every build of the layout and whenever the window layout must be
// redone (keyboard shown or hidden, setup page toggled): every value into the controls, the
// window size, the product tables' columns the first time their containers are seen, then the
// page state. The page push is the lighter half the framework runs when the main page changed.

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>

#include "core/GlobalPreferences.h"
#include "device/MIDIMap.h"
#include "device/Plug.h"
#include "device/RackParamIds.h"
#include "kit/gui/CFrame.h"
#include "pages/PlugEd.h"
#include "tables/BankTable.h"
#include "tables/DrumKitTable.h"
#include "tables/PatchTable.h"
#include "tables/TobraceTable.h"
#include "tables/nTableContainer.h"
#include "widgets/CJSONMenu.h"
#include "widgets/CTTText.h"
#include "widgets/LineFader.h"
#include "widgets/base/iControlWrapper.h"
#include "widgets/nOptionMenu.h"

namespace tobrace {

namespace {

// ---- The product tables' columns ------------------------------------------------------------

constexpr std::uint32_t kGrey = 0xff808080u;
constexpr std::uint32_t kCellText = 0xff8bafc6u;
constexpr std::uint32_t kCellValue = 0xff4ca0dfu;

enum class Kind { RowFrom1, RowFrom0, Label, ValueText, NameText, KickButton };

// One column and its heading. readOnly cells are always disabled and drawn in their own
// colour; a heading with a menu tag opens that menu.
struct ColumnSpec {
    Kind kind;
    const char* heading;
    std::int32_t position;
    float x;
    float width;
    std::int32_t tag = -1;
    bool readOnly = false;
    std::int32_t headingMenu = -1;  // -1: a plain heading
    std::uint32_t colour = kCellText;
    std::uint32_t secondColour = kCellValue;
    std::int32_t alignment = 1;
    bool tagPerRow = true;
    const char* caption = nullptr;  // a kick button's glyph
};

// A heading drawn elsewhere than over its column (a narrow column with a long title).
struct HeadingPlace {
    std::int32_t index = -1;
    float x = 0.0f;
    float width = 0.0f;
};

struct TableLayout {
    std::int32_t containerTag;
    std::span<const ColumnSpec> columns;
    HeadingPlace placedHeading;
    std::int32_t markedHeading = -1;  // the heading with the drop-down marker
};

ColumnSpec rowNumbers(Kind kind, const char* heading, float width) {
    return {kind, heading, 0, 0.0f, width, -1, false, -1, kGrey, 0, 1, false, nullptr};
}
ColumnSpec values(const char* heading, std::int32_t position, float x, float width,
                  std::int32_t tag) {
    return {Kind::ValueText, heading,    position, x,    width,  tag, false, -1,
            kCellText,       kCellValue, 1,        true, nullptr};
}
ColumnSpec focusValues(const char* heading, std::int32_t position, float x, float width,
                       std::int32_t menuTag) {
    return {Kind::ValueText, heading,   position,   x, width, -1,     false,
            menuTag,         kCellText, kCellValue, 1, true,  nullptr};
}
// The bank manager's columns: grey, read-only, one tag for every row.
ColumnSpec bankNames(const char* heading, std::int32_t position, float x, float width,
                     std::int32_t tag, std::int32_t alignment) {
    return {Kind::NameText, heading, position,  x,     width,  tag, true, -1,
            kGrey,          kGrey,   alignment, false, nullptr};
}
ColumnSpec bankButton(std::int32_t position, float x, std::int32_t tag, const char* glyph) {
    return {
        Kind::KickButton, "", position, x, 32.0f, tag, false, -1, kGrey, kGrey, 1, false, glyph};
}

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

const std::array<ColumnSpec, 3> kPartEditColumns = {
    rowNumbers(Kind::RowFrom1, "PART", 32.0f),
    focusValues("PARAM", 1, 32, 128, kGUIFocusPartParamMenu),
    values("LINK", 2, 160, 32, kPart1ParamLink),
};

// "TUNING" goes in before "PAN" (both at position 6); the x positions place the cells.
const std::array<ColumnSpec, 8> kPerfEditKitColumns = {
    ColumnSpec{Kind::Label, "KEY", 0, 0, 32, -1, false, -1, kGrey, 0, 1, true, nullptr},
    values("SOUND", 1, 32, 196, kDrumKey1PatchName),
    values("BANK", 2, 228, 64, kDrumKey1Bank),
    values("PROG", 3, 292, 64, kDrumKey1Prog),
    values("FX BUS", 4, 356, 64, kDrumKey1FXBus),
    values("VOL", 5, 420, 128, kDrumKey1Vol),
    values("PAN", 6, 548, 128, kDrumKey1Pan),
    values("TUNING", 6, 676, 128, kDrumKey1TuningShift),
};

const std::array<ColumnSpec, 8> kLayerColumns = {
    rowNumbers(Kind::RowFrom1, "", 24.0f),
    values("LNK GRP", 1, 28, 20, kLayer1LinkGrp),
    values("", 2, 48, 24, kLayer1Enable),
    values("", 3, 72, 24, kLayer1Mute),
    values("", 4, 96, 24, kLayer1Solo),
    ColumnSpec{Kind::NameText, "NAME", 5, 120, 112, kLayer1Name, false, -1, kCellText, kCellText, 1,
               true, nullptr},
    focusValues("PARAM", 6, 232, 128, kGUIFocusLayerParamMenu),
    values("LINK", 7, 360, 28, kLayer1ParamLink),
};

// Request, send, load, save: the icon font's glyphs U+F0CB, U+F0CC, U+F114, U+F0C7.
const std::array<ColumnSpec, 5> kBankColumns = {
    bankNames("BANK", 0, 16, 240, kBankMgrBankName, 0),
    bankButton(2, 256, kGUIRequestBank, "\xEF\x83\x8B"),
    bankButton(3, 288, kGUISendBank, "\xEF\x83\x8C"),
    bankButton(4, 320, kGUILoadBank, "\xEF\x84\x94"),
    bankButton(5, 352, kGUISaveBank, "\xEF\x83\x87"),
};

const std::array<ColumnSpec, 2> kPerfColumns = {
    rowNumbers(Kind::RowFrom0, "#", 48.0f),
    bankNames("NAME", 1, 64, 256, kBankMgrPerfName, 0),
};

const std::array<ColumnSpec, 6> kSoundColumns = {
    rowNumbers(Kind::RowFrom0, "#", 48.0f),
    bankNames("NAME", 1, 64, 192, kBankMgrSoundName, 0),
    bankNames("CAT", 2, 192, 64, kBankMgrSoundCat, 1),
    ColumnSpec{Kind::ValueText, "LAYERS", 3, 256, 64, kBankMgrSoundLayers, true, -1, kGrey, kGrey,
               1, false, nullptr},
    bankNames("KIT", 4, 320, 32, kBankMgrSoundIsDrumKit, 1),
    bankNames("FX", 5, 352, 32, kBankMgrSoundHasFX, 1),
};

constexpr HeadingPlace kNoPlace{-1, 0.0f, 0.0f};
const TableLayout kPartLayout{kGUIPartTableContainer, kPartColumns, {1, 16, 64}, 10};
const TableLayout kPartEditLayout{kGUIPartEditTableContainer, kPartEditColumns, kNoPlace, 1};
const TableLayout kPerfEditKitLayout{kGUIPerfEditKitTableContainer, kPerfEditKitColumns, kNoPlace,
                                     -1};
const TableLayout kLayerLayout{kGUILayerTableContainer, kLayerColumns, {1, 8, 64}, 6};
const TableLayout kBankLayout{kGUIBankTableContainer, kBankColumns, kNoPlace, -1};
const TableLayout kPerfLayout{kGUIPerfTableContainer, kPerfColumns, kNoPlace, -1};
const TableLayout kSoundLayout{kGUISoundTableContainer, kSoundColumns, kNoPlace, -1};

void addColumn(nTableContainer& container, const ColumnSpec& c) {
    const bool menu = c.headingMenu >= 0;
    switch (c.kind) {
        case Kind::RowFrom1:
        case Kind::RowFrom0:
            container.addRowNumberColumn(c.heading, c.position, c.x, c.width, menu, c.headingMenu,
                                         c.colour, c.alignment, c.kind == Kind::RowFrom0);
            break;
        case Kind::Label:
            container.addLabelColumn(c.heading, c.position, c.x, c.width, menu, c.headingMenu,
                                     c.colour, c.alignment, c.caption, c.tagPerRow);
            break;
        case Kind::ValueText:
            container.addValueTextColumn(c.heading, c.position, c.x, c.width, c.tag, c.readOnly,
                                         menu, c.headingMenu, c.colour, c.secondColour, c.alignment,
                                         c.tagPerRow);
            break;
        case Kind::NameText:
            container.addNameTextColumn(c.heading, c.position, c.x, c.width, c.tag, c.readOnly,
                                        menu, c.headingMenu, c.colour, c.alignment, c.tagPerRow);
            break;
        case Kind::KickButton:
            container.addKickButtonColumn(c.heading, c.position, c.x, c.width, c.tag, c.caption,
                                          menu, c.headingMenu, c.colour, c.alignment, c.tagPerRow);
            break;
    }
}

// Row r of the kit table is key r + 47 counted from C-2: B1 for the first, D7 for the last.
void setDrumKeyLabels(nTable& table) {
    static constexpr const char* kNoteNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                                   "F#", "G",  "G#", "A",  "A#", "B"};
    for (std::int32_t row = 0; row < PlugEd::kDrumKeys; ++row) {
        const std::int32_t key = row + 47;
        char label[8];
        std::snprintf(label, sizeof label, "%s%d", kNoteNames[key % 12], key / 12 - 2);
        table.setCellText(row, -1, label);
    }
}

// A wheel or controller fader's position for a controller value (0 .. 127; -1 before any).
float controllerPosition(std::int32_t value) {
    return MIDIMap::controllerValue(std::clamp(value, 0, 127));
}

// The heading strip of a product table: the first control of its tag (registered through a
// wrapper), or null.
nTableContainer* tableContainer(PlugEd& editor, std::int32_t tag) {
    const std::int32_t index = editor.findNextControlIndex(tag, -1);
    CControl* control = index >= 0 ? editor.getControl(index) : nullptr;
    if (auto* wrapper = dynamic_cast<iControlWrapper*>(control))
        return dynamic_cast<nTableContainer*>(wrapper->getWrappedControl());
    return nullptr;
}

}  // namespace

// ---- Pieces -------------------------------------------------------------------------------

// The model answers -10000 before any bend: shown as the centre.
float PlugEd::pitchBendPosition(std::int32_t bend) {
    if (bend < -8192) bend = 0;
    bend = std::min(bend, 8191);
    return bend < 0 ? (bend + 8192) / 16384.0f : bend * 0.5f / 8191.0f + 0.5f;
}

void PlugEd::pushNameAndWaveformTags() {
    if (rackPlug) {
        for (std::int32_t layer = 0; layer < kLayers; ++layer) {
            QorEd::setParameter(kLayer1Name + layer, 0.0f);
            QorEd::setParameter(kLayer1Waveform + layer,
                                static_cast<float>(rackPlug->getLayerWaveform(layer).code()));
        }
    }
    pushNamesAndLinkSwitch();
}

void PlugEd::pushNamesAndLinkSwitch() {
    for (const std::int32_t tag : {kPerformanceName, kSoundName, kDrumKitName})
        QorEd::setParameter(tag, 0.0f);
    QorEd::setParameter(kGUILinkIFX, rackPlug && rackPlug->isInsertFXLinked() ? 1.0f : 0.0f);
}

void PlugEd::pushPageState() {
    // The page buttons show at once: the main page's (none while the setup page is up), then
    // the setup button.
    const std::int32_t page = uiMode.load();
    const std::array<std::int32_t, 3> mainPageButtons = {kGUIPerformance, kGUISound, kGUISystem};
    for (std::int32_t i = 0; i < 3; ++i)
        VGEditor::setParameter(mainPageButtons[static_cast<std::size_t>(i)],
                               !setupShown && i == page ? 1.0f : 0.0f);
    VGEditor::setParameter(kGUISetup, setupShown ? 1.0f : 0.0f);

    QorEd::setParameter(kGUISaveDefaultPerf, 0.0f);
    QorEd::setParameter(kGUISaveDefaultSound, 0.0f);
    defaultPerfSaved = false;
    defaultSoundSaved = false;

    perfPageShown.store(perfPage.load());
    VGEditor::setParameter(kGUIPerfPage, static_cast<float>(perfPageShown.load()));

    QorEd::setParameter(kGUIFXParamsPage, static_cast<float>(fxParamsPage));
    QorEd::setParameter(kPartEnvPage, static_cast<float>(partEnvPage));
    QorEd::setParameter(kLayerLFONoisePage, static_cast<float>(layerLFONoisePage));
    QorEd::setParameter(kLayerEnvPage, static_cast<float>(layerEnvPage));
    QorEd::setParameter(kLayerModPage, static_cast<float>(layerModPage));

    VGEditor::setParameter(kGUISelectedPart, static_cast<float>(selectedPart.load()));
    if (partEditTable) partEditTable->selectRow(selectedPart.load());
    VGEditor::setParameter(kGUISelectedLayer, static_cast<float>(selectedLayer()));
}

void PlugEd::layOutTables() {
    struct Binding {
        const TableLayout& layout;
        nTable* table;
    };
    const std::array<Binding, 7> bindings = {{
        {kPartLayout, partTable},
        {kPartEditLayout, partEditTable},
        {kPerfEditKitLayout, drumKitTable},
        {kLayerLayout, layerTable},
        {kBankLayout, bankTable},
        {kPerfLayout, perfTable},
        {kSoundLayout, soundTable},
    }};
    for (const Binding& binding : bindings) {
        nTableContainer* container = tableContainer(*this, binding.layout.containerTag);
        if (!container) continue;
        // A container keeps the table it has: it was laid out by an earlier refresh.
        const bool boundNow = container->getTable() == nullptr;
        if (boundNow) container->setTable(binding.table);
        nTable* table = container->getTable();
        if (!table) continue;
        bool added = false;
        if (container->getColumnCount() == 0) {
            for (const ColumnSpec& column : binding.layout.columns) addColumn(*container, column);
            const HeadingPlace& place = binding.layout.placedHeading;
            if (place.index >= 0) container->setHeadingGeometry(place.index, place.x, place.width);
            if (binding.layout.markedHeading >= 0)
                container->setHeadingMark(binding.layout.markedHeading, false);
            added = true;
        }
        finishTable(binding.layout.containerTag, *table, added, boundNow);
    }
}

void PlugEd::finishTable(std::int32_t containerTag, nTable& table, bool columnsAdded,
                         bool boundNow) {
    switch (containerTag) {
        case kGUIPartTableContainer:
            if (!columnsAdded) return;
            table.setRowCount(kParts);
            table.invalidateRows(true, true);
            learnDisplayChanged.testAndSet();
            return;
        case kGUIPartEditTableContainer:
            if (!columnsAdded) return;
            table.setRowCount(kParts);
            table.invalidateRows(true, false);
            learnDisplayChanged.testAndSet();
            return;
        case kGUIPerfEditKitTableContainer: {
            // The row labels live in the row objects: they are set again whenever the table
            // was bound to a new layout, also when it kept its columns.
            if (!columnsAdded && !boundNow) return;
            table.setRowCount(kDrumKeys);
            const bool keepState = uiState != nullptr;
            if (keepState) table.readStateJSON(uiState.get());
            table.invalidateRows(keepState, true);
            learnDisplayChanged.testAndSet();
            setDrumKeyLabels(table);
            return;
        }
        case kGUILayerTableContainer: {
            if (!columnsAdded) return;
            const float layers = rackPlug ? rackPlug->getParameterPlain(kSoundNumLayers) : 0.0f;
            table.setRowCount(static_cast<std::int32_t>(layers));
            table.selectRow(selectedLayer());
            if (uiState) {
                table.readStateJSON(uiState.get());
                table.invalidateRows(true, true);
                learnDisplayChanged.testAndSet();
            }
            return;
        }
        case kGUIBankTableContainer:
            // Its rows come from the bank list at the next idle.
            if (columnsAdded) bankTableChanged.testAndSet();
            return;
        case kGUIPerfTableContainer:
            if (columnsAdded) table.setRowCount(32);
            return;
        case kGUISoundTableContainer:
            if (columnsAdded) table.setRowCount(128);
            return;
        default:
            return;
    }
}

void PlugEd::refreshControllerFaders() {
    const auto firstFader = [this](std::int32_t tag) -> SLineFader* {
        for (std::int32_t i = findNextControlIndex(tag, -1); i >= 0;
             i = findNextControlIndex(tag, i)) {
            if (auto* fader = dynamic_cast<SLineFader*>(getControl(i))) return fader;
        }
        return nullptr;
    };
    const auto last = [this](std::int32_t tag) {
        return rackPlug ? rackPlug->lastControllerValue(tag) : -1;
    };
    if (SLineFader* bend = firstFader(kPitchBend)) {
        // Centred, and reset to the centre: the defaults pass above gave it the bottom.
        bend->setBipolar();
        bend->setDefaultValue(0.5f);
        bend->setValue(pitchBendPosition(rackPlug ? last(kPitchBend) : 0));
    }
    for (const std::int32_t tag : {kModWheel, kCtrl1, kCtrl2, kCtrl3, kCtrl4}) {
        if (SLineFader* fader = firstFader(tag)) {
            fader->setDefaultValue(0.0f);
            fader->setValue(controllerPosition(last(tag)));
        }
    }
}

// ---- The full refresh -----------------------------------------------------------------------

void PlugEd::refreshAllControls() {
    auto lock = lockViews(frame);
    if (!frame) return;

    // Every parameter of every insert-effect algorithm, then the name and waveform tags.
    if (rackPlug) {
        for (std::int32_t i = 0; i < kInsertFXBlockSize; ++i) {
            QorEd::setParameter(kIFXAlgo1Param1 + i, rackPlug->getParameter(kIFXAlgo1Param1 + i));
            QorEd::setParameter(kSIFXAlgo1Param1 + i, rackPlug->getParameter(kSIFXAlgo1Param1 + i));
        }
    }
    pushNameAndWaveformTags();

    frame->setBackgroundColor(CColor(3, 3, 3, 255));
    appliedUiMode = uiMode.load();
    layoutDirty.store(false);

    // The keyboard strip below the pages; shown unless the setting says "Off" (or another
    // value than "On").
    const GlobalPreferences* prefs = preferences();
    const auto showKeyboard = prefs ? prefs->getString("Show Keyboard") : std::nullopt;
    keyboardShown = !showKeyboard || strcasecmp(showKeyboard->c_str(), "On") == 0;
    VGEditor::setParameter(kGUIShowKeyboard, keyboardShown ? 1.0f : 0.0f);

    // The window: the design size, the keyboard strip and the help bar below it.
    const float helpBar = refreshHelpBar();
    const auto width = static_cast<float>(static_cast<std::int32_t>(designWidth));
    const auto pages = static_cast<float>(static_cast<std::int32_t>(designHeight));
    const auto height = static_cast<float>(
        static_cast<std::int32_t>(designHeight + (keyboardShown ? kKeyboardHeight : 0.0f)));
    applyWindowSize(width, height + helpBar, pages);
    refreshPresetMenu();

    pushDefaultsAndDeviceValues();
    QorEd::setParameter(kGUIMode, static_cast<float>(appliedUiMode.load()));
    updateUndoButtons();

    // A learn armed under one reading of the controller channels is void under another.
    if (rackPlug) {
        const std::int32_t partMode = rackPlug->getPartParamCCChannelMode();
        const bool layerMode = rackPlug->isLayerParamCCChannelLayerNum();
        rackPlug->readPreferences();
        if (partMode != rackPlug->getPartParamCCChannelMode() ||
            layerMode != rackPlug->isLayerParamCCChannelLayerNum()) {
            if (MIDIMap* map = midiMap()) map->setLearnTarget(-1);
        }
    }

    // The modulation ranges are typed through their own menus, not as text.
    for (const std::int32_t tag : {kFXModDestMin, kFXModDestMax, kSFXModDestMin, kSFXModDestMax}) {
        const std::int32_t index = findNextControlIndex(tag, -1);
        if (auto* text = dynamic_cast<CTTText*>(index >= 0 ? getControl(index) : nullptr))
            text->setTextEntryDisabled(true);
    }
    for (const std::int32_t tag : {kSFXModSource, kSoundGMAlias}) {
        const std::int32_t index = findNextControlIndex(tag, -1);
        if (auto* menu = dynamic_cast<nOptionMenu*>(index >= 0 ? getControl(index) : nullptr))
            menu->showCurrentEntryTitle();
    }
    refreshControllerFaders();

    layOutTables();

    pushPageState();
    linkDisplayChanged.testAndSet();
    refreshLearnMarks();

    // The remembered submenus, once per layout.
    if (waveformMenu && !waveSubMenusRestored) {
        restoreWaveSubMenus(uiState.get());
        waveSubMenusRestored = true;
    }
    if (soundMenu && !soundSubMenusRestored) {
        restoreSoundSubMenus(uiState.get());
        soundSubMenusRestored = true;
    }
    if (soundDrumKeyMenu && !drumKeySubMenusRestored) {
        restoreDrumKeySoundSubMenus(uiState.get());
        drumKeySubMenusRestored = true;
    }

    focusPartChanged.testAndSet();
    focusLayerChanged.testAndSet();
    bankListsChanged.testAndSet();
}

// ---- The page push --------------------------------------------------------------------------

void PlugEd::refreshAndRedraw() {
    syncGuiState();
}

void PlugEd::syncGuiState() {
    auto lock = lockViews(frame);
    if (!frame) return;
    appliedUiMode = uiMode.load();
    pushNamesAndLinkSwitch();
    QorEd::setParameter(kGUIMode, static_cast<float>(appliedUiMode.load()));
    updateUndoButtons();
    refreshLearnMarks();
    pushPageState();
    linkDisplayChanged.testAndSet();
    focusPartChanged.testAndSet();
    focusLayerChanged.testAndSet();
    bankListsChanged.testAndSet();
    // The OpenGL frame redraws continuously.
    if (!openGLMode) frame->invalid();
}

}  // namespace tobrace
