// The full refresh and the page push, for either product.
//
// The full refresh runs after every build of the layout and whenever the window layout must be
// redone (keyboard shown or hidden, setup page toggled): every value into the controls, the
// window size, the product tables' columns the first time their containers are seen, then the
// page state. The page push is the lighter half the framework runs when the main page changed.
// What differs between the products is the profile's data and the few hooks each product's
// editor overrides (its own tables, pages and requests).

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/GlobalPreferences.h"
#include "device/DevicePlug.h"
#include "device/InsertFX.h"
#include "device/MIDIMap.h"
#include "faces/iControlWrapper.h"
#include "kit/gui/CFrame.h"
#include "pages/PageEditor.h"
#include "tables/DrumKitTable.h"
#include "tables/TableDragText.h"
#include "tables/TableProduct.h"
#include "tables/TobraceTable.h"
#include "tables/nTableContainer.h"
#include "widgets/CTTText.h"
#include "widgets/LineFader.h"
#include "widgets/nOptionMenu.h"

using pagetables::ColumnSpec;
using pagetables::Kind;
using pagetables::Rows;
using pagetables::TableLayout;

namespace {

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

// Row r of a kit table is key r of the product's drum keys: B1 for the first, D7 for the last.
void setDrumKeyLabels(nTable& table, std::int32_t noteOffset) {
    for (std::int32_t row = 0; row < PageEditor::kDrumKeys; ++row)
        table.setCellText(row, -1, drumKeyNoteName(row, noteOffset).c_str());
}

// A wheel or controller fader's position for a controller value (0 .. 127; -1 before any).
float controllerPosition(std::int32_t value) {
    return MIDIMap::controllerValue(std::clamp(value, 0, 127));
}

// The heading strip of a product table: the first control of its tag (registered through a
// wrapper), or null.
nTableContainer* tableContainer(PageEditor& editor, std::int32_t tag) {
    const std::int32_t index = editor.findNextControlIndex(tag, -1);
    CControl* control = index >= 0 ? editor.getControl(index) : nullptr;
    if (auto* wrapper = dynamic_cast<iControlWrapper*>(control))
        return dynamic_cast<nTableContainer*>(wrapper->getWrappedControl());
    return nullptr;
}

}  // namespace

// ---- Pieces -------------------------------------------------------------------------------

// The model answers -10000 before any bend: shown as the centre.
float PageEditor::pitchBendPosition(std::int32_t bend) {
    if (bend < -8192) bend = 0;
    bend = std::min(bend, 8191);
    return bend < 0 ? (bend + 8192) / 16384.0f : bend * 0.5f / 8191.0f + 0.5f;
}

void PageEditor::pushNameAndWaveformTags() {
    if (devicePlug) {
        for (std::int32_t layer = 0; layer < kLayers; ++layer) {
            QorEd::setParameter(profile.layerName1 + layer, 0.0f);
            QorEd::setParameter(profile.layerWaveform1 + layer,
                                static_cast<float>(devicePlug->getLayerWaveform(layer).code()));
        }
    }
    pushNamesAndLinkSwitch();
}

void PageEditor::pushNamesAndLinkSwitch() {
    for (const std::int32_t tag : profile.objectNames)
        if (tag >= 0) QorEd::setParameter(tag, 0.0f);
    if (profile.linkInsertFXTag >= 0)
        QorEd::setParameter(profile.linkInsertFXTag,
                            devicePlug && devicePlug->isInsertFXLinked() ? 1.0f : 0.0f);
}

void PageEditor::pushPageState() {
    // The page buttons show at once: the main page's (none while the setup page is up), then
    // the setup button.
    const std::int32_t page = uiMode.load();
    for (std::size_t i = 0; i < profile.mainPageButtons.size(); ++i)
        VGEditor::setParameter(profile.mainPageButtons[i],
                               !setupShown && std::int32_t(i) == page ? 1.0f : 0.0f);
    VGEditor::setParameter(kGUISetup, setupShown ? 1.0f : 0.0f);

    // The Save buttons may save again.
    for (const std::int32_t tag : profile.saveDefaultButtons) QorEd::setParameter(tag, 0.0f);
    defaultFirstSaved = defaultSoundSaved = false;

    pushProductPageState();

    const std::array<std::int32_t, 3> layerPages = {layerLFONoisePage, layerEnvPage, layerModPage};
    for (std::size_t i = 0; i < layerPages.size(); ++i)
        QorEd::setParameter(profile.layerPageTags[i], static_cast<float>(layerPages[i]));
    VGEditor::setParameter(profile.selectedLayerTag, static_cast<float>(selectedLayer()));
}

void PageEditor::layOutTables() {
    // The containers are found before any table is laid out: a layout adds views to the tree,
    // and a lookup after that indexes the whole tree again, once per table.
    std::vector<nTableContainer*> containers;
    containers.reserve(profile.tableLayouts.size());
    for (const TableLayout& layout : profile.tableLayouts)
        containers.push_back(tableContainer(*this, layout.containerTag));
    for (std::size_t i = 0; i < profile.tableLayouts.size(); ++i) {
        const TableLayout& layout = profile.tableLayouts[i];
        nTableContainer* container = containers[i];
        if (!container) continue;
        // A container keeps the table it has: it was laid out by an earlier refresh.
        const bool boundNow = container->getTable() == nullptr;
        if (boundNow) {
            nTable* own = layout.rows == Rows::DrumKeys ? drumKitTable
                          : layout.rows == Rows::Layers ? layerTable
                                                        : productTable(layout.containerTag);
            container->setTable(own);
        }
        nTable* table = container->getTable();
        if (!table) continue;
        bool added = false;
        if (container->getColumnCount() == 0) {
            for (const ColumnSpec& column : layout.columns) addColumn(*container, column);
            const pagetables::HeadingPlace& place = layout.placedHeading;
            if (place.index >= 0) container->setHeadingGeometry(place.index, place.x, place.width);
            if (layout.markedHeading >= 0) container->setHeadingMark(layout.markedHeading, false);
            added = true;
        }
        finishTable(layout, *table, added, boundNow);
    }
}

void PageEditor::finishTable(const TableLayout& layout, nTable& table, bool columnsAdded,
                             bool boundNow) {
    switch (layout.rows) {
        case Rows::Fixed:
            if (columnsAdded) table.setRowCount(layout.rowCount);
            return;
        case Rows::Edited:
            if (!columnsAdded) return;
            table.setRowCount(layout.rowCount);
            table.invalidateRows(true, layout.rebuildNow);
            learnDisplayChanged.testAndSet();
            return;
        case Rows::DrumKeys: {
            // The row labels live in the row objects: they are set again whenever the table
            // was bound to a new layout, also when it kept its columns.
            if (!columnsAdded && !boundNow) return;
            table.setRowCount(kDrumKeys);
            const bool keepState = uiState != nullptr;
            if (keepState) table.readStateJSON(uiState.get());
            table.invalidateRows(keepState, true);
            learnDisplayChanged.testAndSet();
            setDrumKeyLabels(table, profile.tables->drumKeyNoteOffset);
            return;
        }
        case Rows::Layers: {
            if (!columnsAdded) return;
            const float layers =
                devicePlug
                    ? devicePlug->getParameterPlain(devicePlug->modelProduct().numLayersParam)
                    : 0.0f;
            table.setRowCount(static_cast<std::int32_t>(layers));
            table.selectRow(selectedLayer());
            if (uiState) {
                table.readStateJSON(uiState.get());
                table.invalidateRows(true, true);
                learnDisplayChanged.testAndSet();
            }
            return;
        }
        case Rows::BankList:
            // Its rows come from the bank list at the next idle.
            if (columnsAdded) bankTableChanged.testAndSet();
            return;
    }
}

void PageEditor::refreshControllerFaders() {
    const auto firstFader = [this](std::int32_t tag) -> SLineFader* {
        for (std::int32_t i = findNextControlIndex(tag, -1); i >= 0;
             i = findNextControlIndex(tag, i)) {
            if (auto* fader = dynamic_cast<SLineFader*>(getControl(i))) return fader;
        }
        return nullptr;
    };
    const auto last = [this](std::int32_t tag) {
        return devicePlug ? devicePlug->lastControllerValue(tag) : -1;
    };
    const std::int32_t bendTag = profile.pitchBendTag;
    if (SLineFader* bend = firstFader(bendTag)) {
        // Centred, and reset to the centre: the defaults pass gave it the bottom.
        bend->setBipolar();
        bend->setDefaultValue(0.5f);
        bend->setValue(pitchBendPosition(devicePlug ? last(bendTag) : 0));
    }
    // The modulation wheel and controls 1-4.
    for (std::int32_t tag = bendTag + 1; tag <= bendTag + 5; ++tag) {
        if (SLineFader* fader = firstFader(tag)) {
            fader->setDefaultValue(0.0f);
            fader->setValue(controllerPosition(last(tag)));
        }
    }
}

void PageEditor::rereadPreferences() {
    if (!devicePlug) return;
    // A learn armed under one reading of the controller channels is void under another.
    const std::int32_t partMode = partCCChannelMode();
    const bool layerMode = devicePlug->isLayerParamCCChannelLayerNum();
    devicePlug->readPreferences();
    if (partMode != partCCChannelMode() ||
        layerMode != devicePlug->isLayerParamCCChannelLayerNum()) {
        if (MIDIMap* map = midiMap()) map->setLearnTarget(-1);
    }
}

void PageEditor::raiseRefreshRequests() {
    raiseProductRefreshRequests();
    focusLayerChanged.testAndSet();
    bankListsChanged.testAndSet();
}

// ---- The full refresh -----------------------------------------------------------------------

bool PageEditor::keyboardFromSettings() const {
    // The keyboard strip below the pages; shown unless the setting says "Off" (or another
    // value than "On").
    const GlobalPreferences* prefs = preferences();
    const auto showKeyboard = prefs ? prefs->getString("Show Keyboard") : std::nullopt;
    return !showKeyboard || strcasecmp(showKeyboard->c_str(), "On") == 0;
}

float PageEditor::layoutHeightFromSettings() const {
    return static_cast<float>(static_cast<std::int32_t>(
        designHeight + (keyboardFromSettings() ? kKeyboardHeight : 0.0f)));
}

void PageEditor::refreshAllControls() {
    auto lock = lockViews(frame);
    if (!frame) return;

    // Every parameter of every insert-effect algorithm of both sides, then the name and
    // waveform tags.
    if (devicePlug) {
        const InsertFXLayout& sides = devicePlug->insertFX().layout();
        for (std::int32_t i = 0; i < kInsertFXBlockSize; ++i) {
            for (const std::int32_t first :
                 {sides.performance.firstBlockId, sides.sound.firstBlockId})
                QorEd::setParameter(first + i, devicePlug->getParameter(first + i));
        }
    }
    pushNameAndWaveformTags();

    frame->setBackgroundColor(CColor(3, 3, 3, 255));
    appliedUiMode = uiMode.load();
    layoutDirty.store(false);

    keyboardShown = keyboardFromSettings();
    VGEditor::setParameter(profile.showKeyboardTag, keyboardShown ? 1.0f : 0.0f);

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

    rereadPreferences();
    if (profile.learnMarksBeforeTables) refreshLearnMarks();

    // The modulation ranges are typed through their own menus, not as text.
    for (const std::int32_t tag : profile.modRangeTags) {
        const std::int32_t index = findNextControlIndex(tag, -1);
        if (auto* text = dynamic_cast<CTTText*>(index >= 0 ? getControl(index) : nullptr))
            text->setTextEntryDisabled(true);
    }
    for (const std::int32_t tag : profile.entryTitleMenus) {
        const std::int32_t index = findNextControlIndex(tag, -1);
        if (auto* menu = dynamic_cast<nOptionMenu*>(index >= 0 ? getControl(index) : nullptr))
            menu->showCurrentEntryTitle();
    }
    refreshControllerFaders();

    layOutTables();

    pushPageState();
    linkDisplayChanged.testAndSet();
    if (!profile.learnMarksBeforeTables) refreshLearnMarks();

    // The remembered submenus, once per layout.
    if (waveformMenu && !waveSubMenusRestored) {
        restoreWaveSubMenus(uiState.get());
        waveSubMenusRestored = true;
    }
    restoreProductSubMenusOnce();
    if (soundDrumKeyMenu && !drumKeySubMenusRestored) {
        restoreDrumKeySoundSubMenus(uiState.get());
        drumKeySubMenusRestored = true;
    }

    raiseRefreshRequests();
}

// ---- The page push --------------------------------------------------------------------------

void PageEditor::refreshAndRedraw() {
    syncGuiState();
}

void PageEditor::syncGuiState() {
    auto lock = lockViews(frame);
    if (!frame) return;
    appliedUiMode = uiMode.load();
    pushNamesAndLinkSwitch();
    QorEd::setParameter(kGUIMode, static_cast<float>(appliedUiMode.load()));
    updateUndoButtons();
    refreshLearnMarks();
    pushPageState();
    linkDisplayChanged.testAndSet();
    raiseRefreshRequests();
    // The OpenGL frame redraws continuously.
    if (!openGLMode) frame->invalid();
}
