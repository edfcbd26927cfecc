// The rack editor's edit gestures (linked brackets, drum-key selections, the modulation page,
// the pitch bend's spring-back, the focus parameters) and its idle's bank-list service.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "EditorGestureFixture.h"
#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "editor/CDIB.h"
#include "editor/TrueTypeFont.h"
#include "faces/iControlWrapper.h"
#include "faces/nCanLink.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "rack/RackParamIds.h"
#include "tables/BankTable.h"
#include "tables/DrumKitTable.h"
#include "tables/PatchTable.h"
#include "tables/TobraceTable.h"
#include "tables/nTableContainer.h"
#include "tables/nTableHeading.h"
#include "widgets/CJSONMenu.h"
#include "widgets/nToolTips.h"

namespace pagestest {
namespace {

using tobrace::PlugEd;
using Access = tobrace::PlugEdTestAccess;
using namespace tobrace;  // the rack's ids

// Drives the editor through beginEdit, parameter changes and endEdit, then reads the undo list,
// the recorded host calls and the editor's own fields to see what the gesture did. The later tests
// raise a request flag, run an idle cycle and expect the work done and the flag lowered, or the
// flag still raised while another holder has the needed lock. Tables and menus are placed in the
// frame and handed to the editor through its test access before the idle that is to serve them.
// Undo history and host records are shared by everything in a test, so they are cleared just
// before the part being measured.
class EditorGestureTest : public GestureTest<RackEditorTest> {
protected:
    // Sets the link state id by id, so a test can link parts 1, 3 and 5 and leave those between
    // them out.
    void link(std::initializer_list<std::int32_t> ids, bool on) {
        for (std::int32_t id : ids) plug->setParamLinked(id, on);
    }
};

TEST_F(EditorGestureTest, LinkedPartsInUiOnlyDragAsOneUndoStepAndTheHostHearsEachPart) {
    ASSERT_TRUE(plug->isParamLinkingUIOnly());  // the setting's default
    const std::int32_t ids[3] = {part(1, kPart1Vol), part(3, kPart1Vol), part(5, kPart1Vol)};
    // Three different start values are needed: with equal ones, a start value stored under the
    // wrong part would go unnoticed.
    plug->setParameter(ids[0], 0.1f);
    plug->setParameter(ids[1], 0.3f);
    plug->setParameter(ids[2], 0.5f);
    // The values are read back from the model, so the exact comparisons below hold even if storing
    // a value rounds it.
    const float start[3] = {plug->getParameter(ids[0]), plug->getParameter(ids[1]),
                            plug->getParameter(ids[2])};
    link({ids[0], ids[1], ids[2]}, true);
    // Setting the start values must not count as part of the drag, so the undo list and the host's
    // record are emptied after it.
    plug->clearUndoHistory();
    host.clear();

    // The gesture is opened and closed on part 1 only; the changes to parts 3 and 5 arrive inside
    // it, as a linked column sends them.
    drag(ids[0], {{ids[0], 0.2f}, {ids[1], 0.4f}, {ids[2], 0.6f}});

    // The column moves relatively: the handler reads each part's start value.
    EXPECT_EQ(editor->gestureStartValues[0], start[0]);
    // The slot is the part number less one: part 3 uses slot 2 and part 5 uses slot 4.
    EXPECT_EQ(editor->gestureStartValues[2], start[1]);
    EXPECT_EQ(editor->gestureStartValues[4], start[2]);
    EXPECT_EQ(editor->gestureStartValues[1], 0.0f);  // part 2 is not linked

    const std::vector<std::int32_t> undo = undoIndices();
    ASSERT_FALSE(undo.empty());
    // The group marks have to be the outermost entries. A value recorded before the opening mark
    // or after the closing one would need an undo step of its own.
    EXPECT_EQ(undo.front(), UndoEntry::kGroupOpen);
    EXPECT_EQ(undo.back(), UndoEntry::kGroupClose);
    for (std::int32_t id : ids) {
        EXPECT_EQ(countOf(undo, id), 1) << id;
        // The host must get one begin and one end for each linked part, not just for the part that
        // was grabbed.
        EXPECT_EQ(hostCalls(audioMasterBeginEdit, id), 1) << id;
        EXPECT_EQ(hostCalls(audioMasterEndEdit, id), 1) << id;
    }
    EXPECT_EQ(Access::openGestures(*editor), 0u);

    // One undo step takes all three back.
    plug->undo();
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(plug->getParameter(ids[i]), start[i]) << i;
}

// The set of ids opened by beginEdit has to be the set closed by endEdit, even when the links
// differ by then. Both directions are tried, because each could leave a different mark without its
// partner.
TEST_F(EditorGestureTest, ALinkChangeDuringADragLeavesTheUndoListBalanced) {
    struct Case {
        const char* name;
        bool linkedAtStart;
        bool linkedAtEnd;
    };
    const Case cases[] = {{"unlinked mid-drag", true, false}, {"linked mid-drag", false, true}};
    const std::int32_t ids[3] = {part(1, kPart1Pan), part(3, kPart1Pan), part(5, kPart1Pan)};
    float value = 0.2f;  // each case moves every value somewhere new
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case moves to 0.5 and the second to 0.8, so neither repeats the value the
        // other left behind.
        value += 0.3f;
        link({ids[0], ids[1], ids[2]}, c.linkedAtStart);
        plug->clearUndoHistory();
        host.clear();

        editor->beginEdit(ids[0]);
        // The links change after beginEdit has acted on them and before endEdit runs, which is the
        // moment this test is about.
        link({ids[0], ids[1], ids[2]}, c.linkedAtEnd);
        plug->setParameterAutomated(ids[0], value);
        plug->setParameterAutomated(ids[1], value);
        editor->endEdit(ids[0]);
        // A later plain edit lands outside any group.
        drag(part(2, kPart1Vol), {{part(2, kPart1Vol), value}});

        const std::vector<std::int32_t> undo = undoIndices();
        EXPECT_EQ(countOf(undo, UndoEntry::kGroupOpen), countOf(undo, UndoEntry::kGroupClose));
        ASSERT_FALSE(undo.empty());
        // If a group were still open, or were closed late, the last entry would be a group mark
        // instead of this plain edit.
        EXPECT_EQ(undo.back(), part(2, kPart1Vol));
        for (std::int32_t id : ids)
            EXPECT_EQ(hostCalls(audioMasterBeginEdit, id), hostCalls(audioMasterEndEdit, id)) << id;
        // Part 3 is ended only if it was linked at the start. When it becomes linked during the
        // drag it had no begin, so an end would be unmatched.
        EXPECT_EQ(hostCalls(audioMasterEndEdit, ids[1]), c.linkedAtStart ? 1 : 0);
        EXPECT_EQ(Access::openGestures(*editor), 0u);
    }
}

TEST_F(EditorGestureTest, LinkedLayersBracketEveryLinkedLayerOfTheColumn) {
    // The second argument is the column as layer 1 numbers it; the helper moves it to the given
    // layer, counted from 1.
    const std::int32_t cutoff2 = layer(2, 1308);
    const std::int32_t cutoff7 = layer(7, 1308);
    plug->setParameter(cutoff7, 0.25f);
    const float start7 = plug->getParameter(cutoff7);
    link({cutoff2, cutoff7}, true);
    plug->clearUndoHistory();
    host.clear();

    drag(cutoff2, {{cutoff2, 0.7f}, {cutoff7, 0.7f}});

    // Layers follow the 16 parts in the start values, so layer 7 is found at 16 + 6 = 22.
    EXPECT_EQ(editor->gestureStartValues[16 + 6], start7);
    EXPECT_EQ(hostCalls(audioMasterBeginEdit, cutoff7), 1);
    EXPECT_EQ(hostCalls(audioMasterEndEdit, cutoff7), 1);
    const std::vector<std::int32_t> undo = undoIndices();
    EXPECT_EQ(undo.front(), UndoEntry::kGroupOpen);
    EXPECT_EQ(undo.back(), UndoEntry::kGroupClose);
}

// Nothing is linked here, yet the edit must still sit between group marks: for these two tags the
// tag alone calls for a group.
TEST_F(EditorGestureTest, TheInsertAlgorithmsGestureIsOneUndoGroup) {
    for (std::int32_t tag : {kFXInsertFXAlgo, kSFXInsertFXAlgo}) {
        SCOPED_TRACE(tag);
        plug->clearUndoHistory();
        drag(tag, {{tag, 0.5f}});
        const std::vector<std::int32_t> undo = undoIndices();
        ASSERT_FALSE(undo.empty());
        EXPECT_EQ(undo.front(), UndoEntry::kGroupOpen);
        EXPECT_EQ(undo.back(), UndoEntry::kGroupClose);
        EXPECT_EQ(Access::openGestures(*editor), 0u);
    }
}

TEST_F(EditorGestureTest, PitchBendSpringsBackToItsCentreWhenReleased) {
    // One value between centre and end and both ends of the range are released, since the return
    // to zero must not depend on where the wheel was let go.
    for (float released : {5000.0f, -8192.0f, 8191.0f}) {
        SCOPED_TRACE(released);
        host.clear();
        drag(kPitchBend, {{kPitchBend, released}});
        EXPECT_EQ(plug->liveControllerValue(kPitchBend), 0);
        const auto calls = host.calls();
        // The drag itself may send automation too, so the search runs backwards: the last value
        // sent is the one the host is left with.
        const auto last = std::find_if(calls.rbegin(), calls.rend(), [](const auto& c) {
            return c.opcode == audioMasterAutomate && c.index == kPitchBend;
        });
        ASSERT_NE(last, calls.rend());
        // Zero in plain units is not zero when normalized, so the expected value goes through the
        // same conversion as the model's.
        EXPECT_EQ(last->opt, plug->plainToNormalized(kPitchBend, 0.0f));
    }
}

TEST_F(EditorGestureTest, ALayerColumnShowsItsModulationPageWhenTheOptionIsOn) {
    struct Case {
        std::int32_t tag;
        std::int32_t page;      // -1: unchanged
        std::int32_t envelope;  // -1: unchanged
    };
    // The envelope cases repeat every 15 columns: 1338 and 1346, 1353 and 1361, 1368 and 1376 give
    // page 4 with envelopes 0, 1 and 2. Columns 1347 and 1377, just past the first and third pair,
    // change nothing. The layer number varies to show that only the column decides.
    const Case cases[] = {
        {layer(2, 1320), 0, -1},
        {layer(1, 1323), 0, -1},
        {layer(16, 1294), 1, -1},
        {layer(3, 1335), 1, -1},
        {layer(1, 1302), 1, -1},
        {layer(4, 1306), 2, -1},
        {layer(1, 1319), 2, -1},
        {layer(5, 1333), 3, -1},
        {layer(1, 1386), 3, -1},
        {layer(1, 1392), 3, -1},
        {layer(6, 1338), 4, 0},
        {layer(1, 1346), 4, 0},
        {layer(1, 1353), 4, 1},
        {layer(1, 1361), 4, 1},
        {layer(8, 1368), 4, 2},
        {layer(1, 1376), 4, 2},
        {layer(1, 1291), 5, -1},
        {layer(9, 1296), 5, -1},
        {layer(1, 1332), 5, -1},
        // Columns of no page, and no layer parameter at all.
        {layer(1, 1281), -1, -1},
        {layer(2, 1299), -1, -1},
        {layer(1, 1347), -1, -1},
        {layer(1, 1377), -1, -1},
        {part(1, kPart1Vol), -1, -1},
        {kLayer1Waveform, -1, -1},
    };
    editor->autoSelectModPage = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // No case expects 99, so finding it afterwards proves that the field was not written,
        // whereas a page number could have been left by an earlier case.
        editor->layerModPage = 99;
        editor->layerEnvPage = 99;
        host.clear();
        editor->beginEdit(c.tag);
        editor->endEdit(c.tag);
        EXPECT_EQ(editor->layerModPage, c.page < 0 ? 99 : c.page);
        EXPECT_EQ(editor->layerEnvPage, c.envelope < 0 ? 99 : c.envelope);
        // A page change is announced to the host exactly once, and a column without a page must
        // not send any automation for it.
        EXPECT_EQ(hostCalls(audioMasterAutomate, kLayerModPage), c.page < 0 ? 0 : 1);
        EXPECT_EQ(hostCalls(audioMasterAutomate, kLayerEnvPage), c.envelope < 0 ? 0 : 1);
    }
    // Off: no column changes the page.
    editor->autoSelectModPage = false;
    // Column 1320 would select page 0 with the option on, so 99 surviving shows that the option is
    // respected.
    editor->layerModPage = 99;
    editor->beginEdit(layer(1, 1320));
    editor->endEdit(layer(1, 1320));
    EXPECT_EQ(editor->layerModPage, 99);
}

TEST_F(EditorGestureTest, ATouchedParameterBecomesTheFocusOfItsColumn) {
    struct Case {
        const char* name;
        bool autoSelect;
        std::int32_t perfPageShown;
        std::int32_t tag;
        std::int32_t partFocus;   // expected, from -1
        std::int32_t layerFocus;  // expected, from -1
    };
    // A part column becomes the focus only while perfPageShown is 1: the same pan gives kPart1Pan
    // there and nothing at 0. Layer columns are taken at 0 and at 2 alike. Bank, program, enable,
    // use and the drum keys leave both focuses at -1.
    const Case cases[] = {
        {"part 7 bank", true, 1, part(7, kPart1Bank), -1, -1},
        {"part 7 program", true, 1, part(7, kPart1Prog), -1, -1},
        {"part 7 enable", true, 1, part(7, kPart1Enable), -1, -1},
        {"part 7 pan", true, 1, part(7, kPart1Pan), kPart1Pan, -1},
        {"part 16 velocity mode", true, 1, part(16, 73), 73, -1},
        {"part pan off the part edit page", true, 0, part(7, kPart1Pan), -1, -1},
        {"layer 3 enable", true, 0, layer(3, kLayer1Enable), -1, -1},
        {"layer 3 use", true, 0, layer(3, kLayer1UseLayer), -1, -1},
        {"layer 2 cutoff", true, 0, layer(2, 1308), -1, 1308},
        {"layer 16 timebase", true, 2, layer(16, 1392), -1, 1392},
        {"layer 3 waveform", true, 0, kLayer1Waveform + 2, -1, kLayer1Waveform},
        {"option off", false, 1, part(7, kPart1Pan), -1, -1},
        {"drum key", true, 1, kDrumKey1Bank + 6, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor->autoSelectFocusParam = c.autoSelect;
        editor->perfPageShown = c.perfPageShown;
        editor->focusPartParam = -1;
        editor->focusLayerParam = -1;
        editor->focusPartChanged.testAndClear();
        editor->focusLayerChanged.testAndClear();
        editor->beginEdit(c.tag);
        editor->endEdit(c.tag);
        EXPECT_EQ(editor->focusPartParam, c.partFocus);
        EXPECT_EQ(editor->focusLayerParam, c.layerFocus);
        // isSet only looks and does not lower the flag, which is why each case clears both flags
        // before its gesture.
        EXPECT_EQ(editor->focusPartChanged.isSet(), c.partFocus >= 0);
        EXPECT_EQ(editor->focusLayerChanged.isSet(), c.layerFocus >= 0);
    }
    // The same column again raises nothing.
    editor->autoSelectFocusParam = true;
    editor->focusLayerChanged.testAndClear();
    editor->selectFocusLayerParam(layer(9, 1308));
    editor->selectFocusLayerParam(kLayer1Waveform + 15);
    // The focus is put on the cutoff column by hand and the flag is lowered, so the next call is
    // the only one that could raise it. Layer 5 folds to the same 1308, which is no change.
    editor->focusLayerParam = 1308;
    editor->focusLayerChanged.testAndClear();
    editor->selectFocusLayerParam(layer(5, 1308));
    EXPECT_FALSE(editor->focusLayerChanged.isSet());
}

// Opening marks that were never closed would swallow every later edit into the same undo group, so
// close must end the gesture itself, linked parts included.
TEST_F(EditorGestureTest, ClosingTheWindowDuringALinkedDragEndsWhatTheDragOpened) {
    const std::int32_t ids[2] = {part(2, kPart1Vol), part(4, kPart1Vol)};
    link({ids[0], ids[1]}, true);
    ASSERT_TRUE(open());
    plug->clearUndoHistory();
    host.clear();
    editor->beginEdit(ids[0]);
    plug->setParameterAutomated(ids[1], 0.77f);
    editor->close();  // the control that was dragged is gone: no endEdit comes
    // An unrelated drag after closing shows whether the undo list is back to normal, because its
    // entry must come last and outside any group.
    drag(part(9, kPart1Vol), {{part(9, kPart1Vol), 0.66f}});

    const std::vector<std::int32_t> undo = undoIndices();
    EXPECT_EQ(countOf(undo, UndoEntry::kGroupOpen), countOf(undo, UndoEntry::kGroupClose));
    ASSERT_FALSE(undo.empty());
    EXPECT_EQ(undo.back(), part(9, kPart1Vol));
    // Part 4 was only opened through its link, so its end has to come from what the editor
    // remembers of the gesture.
    EXPECT_EQ(hostCalls(audioMasterEndEdit, ids[1]), 1);
    EXPECT_EQ(Access::openGestures(*editor), 0u);
}

// ---- With the window open ---------------------------------------------------------------------

using OpenEditorIdleTest = OpenIdleTest<EditorGestureTest>;

TEST_F(OpenEditorIdleTest, ADrumKeyDragBracketsEverySelectedKeyAndBankOrProgramOnlySelects) {
    auto* table = place(new DrumKitTable(CRect(0, 0, 400, 300), frame, kGUIPerfEditKitTable, editor,
                                         editor, tableFont(), 0, 0, plug.get()));
    // The editor takes the selected rows from the table it holds, so the table has to be
    // registered before the drag.
    Access::drumKitTableRef(*editor) = table;
    table->setRowCount(64);
    const std::int32_t rows[3] = {1, 4, 8};  // keys 2, 5 and 9
    for (std::int32_t row : rows) table->setRowSelected(row, true);
    // Each key has six consecutive ids with the volume third. Row 4, which is key 5, gives 24 + 2
    // = 26 past kDrumKey1Bank.
    const auto volume = [](std::int32_t key) { return kDrumKey1Bank + 6 * key + 2; };
    for (std::int32_t row : rows) plug->setParameter(volume(row), 0.1f * static_cast<float>(row));
    plug->clearUndoHistory();
    host.clear();

    // Key 5 is the one grabbed; keys 2 and 9 are in the gesture only because their rows are
    // selected.
    drag(volume(4), {{volume(1), 0.9f}, {volume(4), 0.9f}, {volume(8), 0.9f}});

    const std::vector<std::int32_t> undo = undoIndices();
    ASSERT_FALSE(undo.empty());
    EXPECT_EQ(undo.front(), UndoEntry::kGroupOpen);
    EXPECT_EQ(undo.back(), UndoEntry::kGroupClose);
    for (std::int32_t row : rows) {
        EXPECT_EQ(countOf(undo, volume(row)), 1) << row;
        EXPECT_EQ(hostCalls(audioMasterBeginEdit, volume(row)), 1) << row;
        EXPECT_EQ(hostCalls(audioMasterEndEdit, volume(row)), 1) << row;
    }
    // Drum keys start at slot 32 and use the row as offset, so key 2 is at 33 with 0.1 and key 9
    // at 40 with 0.8. The tolerance allows for rounding in the model.
    EXPECT_NEAR(editor->gestureStartValues[32 + 1], 0.1f, 0.01f);
    EXPECT_NEAR(editor->gestureStartValues[32 + 8], 0.8f, 0.01f);

    // The bank or program of key 5: the key's row alone is selected, no group opens.
    plug->clearUndoHistory();
    for (std::int32_t row : rows) table->setRowSelected(row, true);
    const std::int32_t bank5 = kDrumKey1Bank + 6 * 4;
    // One past the bank is the program of the same key. Its edit replaces the three-row selection
    // made above with row 4 alone.
    editor->beginEdit(bank5 + 1);
    editor->endEdit(bank5 + 1);
    EXPECT_TRUE(table->isRowSelected(4));
    EXPECT_FALSE(table->isRowSelected(1));
    EXPECT_FALSE(table->isRowSelected(8));
    EXPECT_EQ(countOf(undoIndices(), UndoEntry::kGroupOpen), 0);
}

// The bank lists of the device id: tests set them under the store's busy mark, as the bank
// commands do.
class BankListIdleTest : public LayerBanksTest<OpenEditorIdleTest> {
protected:
    // withTable: the bank table (and the sound menus' user banks) too.
    void serveBanks(bool withTable = true) {
        // The flags are raised before the idle because the idle only serves what was requested.
        // Without withTable the sound menus keep the entries a test has put in them.
        editor->bankListsChanged.testAndSet();
        if (withTable) editor->bankTableChanged.testAndSet();
        idleCycle();
    }
    // Copies the titles in menu order, so one comparison checks content, order and count together.
    static std::vector<std::string> titles(const COptionMenu& menu) {
        std::vector<std::string> out;
        for (std::int32_t i = 0; i < menu.getNbEntries(); ++i)
            out.push_back(menu.getEntry(i)->getTitle());
        return out;
    }
};

TEST_F(BankListIdleTest, TheUserBanksOfTheListReplaceEveryRamAndCardEntryInBothSoundMenus) {
    Access::bankTableRef(*editor) = place(
        new BankTable(CRect(0, 0, 400, 184), frame, kGUIBankTable, editor, editor, tableFont()));
    CJSONMenu* menus[2] = {place(new CJSONMenu(CRect(), editor, kSoundMenu, nullptr)),
                           place(new CJSONMenu(CRect(), editor, kSoundDrumKeyMenu, nullptr))};
    Access::soundMenuRef(*editor) = menus[0];
    Access::soundDrumKeyMenuRef(*editor) = menus[1];
    std::vector<CJSONMenu*>* userBanks[2] = {&Access::userBankSoundMenus(*editor),
                                             &Access::userBankDrumKeyMenus(*editor)};
    // Empty slots are filled so that every bank has a submenu to attach; without them, the
    // comparisons below could match null with null.
    for (auto* banks : userBanks)
        for (std::size_t i = 0; i < banks->size(); ++i)
            if (!(*banks)[i]) (*banks)[i] = new CJSONMenu(CRect(), editor, kSoundMenu, nullptr);
    for (CJSONMenu* menu : menus) {
        // These titles separate the rule for removal from mere resemblance: RAM777, CRD100, CRDX
        // and the bare RAM must go although none of them names a listed bank, while ROM004 and
        // Other must stay.
        for (const char* title : {"ROM004", "RAM777", "CRD100", "CRDX", "Other", "RAM"})
            menu->addEntry(title);
    }
    // The list is unsorted and holds 5 and 200, which get no menu entry but still count as rows of
    // the bank table.
    setBanks({5, 96, 1, 127, 200});

    serveBanks();

    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        const COptionMenu& menu = *menus[m];
        // RAM001 goes in front, the kept entries hold their order, and the cards follow in
        // ascending order although the list names them otherwise.
        EXPECT_EQ(titles(menu),
                  (std::vector<std::string>{"RAM001", "ROM004", "Other", "CRD096", "CRD127"}));
        // RAM001 uses submenu slot 0 and the cards follow from 96 on, so bank 127 is at 127 - 95 =
        // 32.
        EXPECT_EQ(menu.getEntry(0)->getSubmenu(), (*userBanks[m])[0]);
        EXPECT_EQ(menu.getEntry(3)->getSubmenu(), (*userBanks[m])[1]);
        EXPECT_EQ(menu.getEntry(4)->getSubmenu(), (*userBanks[m])[32]);
    }
    EXPECT_EQ(Access::bankTableRef(*editor)->getRowCount(), 5);
    EXPECT_EQ(editor->selectedBankIndex, 0);  // -1 with banks: the first
    EXPECT_FALSE(editor->bankListsChanged.isSet());
    {
        // The editor's copy of the list is guarded by the editor's own lock, so it is held for the
        // comparison.
        std::lock_guard hold(*editor);
        EXPECT_EQ(editor->editorBankList, list);
    }

    // A second service puts each entry in once.
    serveBanks();
    EXPECT_EQ(titles(*menus[0]).size(), 5u);
}

// Uses the menus the editor built for itself instead of placed ones, so the factory entries
// between the RAM and card banks are unknown here and only the two ends are compared.
TEST_F(BankListIdleTest, TheBuiltSoundMenusTakeTheUserBanksOfTheList) {
    CJSONMenu* menus[2] = {Access::soundMenu(*editor), Access::soundDrumKeyMenu(*editor)};
    const std::vector<CJSONMenu*>* userBanks[2] = {&Access::userBankSoundMenus(*editor),
                                                   &Access::userBankDrumKeyMenus(*editor)};
    ASSERT_NE(Access::bankTable(*editor), nullptr);
    setBanks({1, 96, 127});
    serveBanks();
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        ASSERT_NE(menus[m], nullptr);
        const std::vector<std::string> t = titles(*menus[m]);
        // This has to be fatal, because the checks below index from the end and would run off a
        // shorter list.
        ASSERT_GE(t.size(), 3u);
        EXPECT_EQ(t.front(), "RAM001");
        EXPECT_EQ(t[t.size() - 2], "CRD096");
        EXPECT_EQ(t.back(), "CRD127");
        // Exactly three titles may start with RAM or CRD, which rules out leftovers anywhere in
        // the middle of the menu.
        EXPECT_EQ(std::count_if(t.begin(), t.end(),
                                [](const std::string& x) {
                                    return x.rfind("RAM", 0) == 0 || x.rfind("CRD", 0) == 0;
                                }),
                  3);
        const std::int32_t last = menus[m]->getNbEntries() - 1;
        EXPECT_EQ(menus[m]->getEntry(0)->getSubmenu(), (*userBanks[m])[0]);
        EXPECT_EQ(menus[m]->getEntry(last)->getSubmenu(), (*userBanks[m])[32]);
    }
    EXPECT_EQ(Access::bankTable(*editor)->getRowCount(), 3);
}

TEST_F(BankListIdleTest, TheLayerCountShowsTheSelectedBanksLayersAgainstTheLimit) {
    auto* display = place(new nToolTips(CRect(0, 0, 80, 20), kGUILayerCount, tableFont()));
    Access::layerCountDisplayRef(*editor) = display;
    Access::bankTableRef(*editor) = place(
        new BankTable(CRect(0, 0, 400, 184), frame, kGUIBankTable, editor, editor, tableFont()));
    // The second list gives the layers of each bank, here one above the limit of 361 and one
    // exactly on it.
    setBanks({1, 96}, {362, 361});
    struct Case {
        std::int32_t selected;
        const char* text;
        std::uint32_t colour;
    };
    // The colour changes only above the limit: 362 gets the warning colour, while 361 keeps the
    // grey.
    const Case cases[] = {{0, "362/361", 0xff78330du}, {1, "361/361", 0xff808080u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        editor->selectedBankIndex = c.selected;
        serveBanks();
        EXPECT_STREQ(display->getShownText(), c.text);
        EXPECT_EQ(display->getColour(), c.colour);
    }

    // Every bank removed: no bank is selected and nothing is counted.
    setBanks({});
    serveBanks();
    EXPECT_EQ(editor->selectedBankIndex, -1);
    EXPECT_EQ(Access::bankTableRef(*editor)->getRowCount(), 0);
    EXPECT_STREQ(display->getShownText(), "0/361");
    EXPECT_EQ(display->getColour(), 0xff808080u);
}

TEST_F(BankListIdleTest, ABusyBankStoreKeepsTheRequestRaisedUntilItIsFree) {
    auto* display = place(new nToolTips(CRect(0, 0, 80, 20), kGUILayerCount, tableFont()));
    Access::layerCountDisplayRef(*editor) = display;
    setBanks({1}, {12});
    editor->selectedBankIndex = 0;
    // The text is emptied so that any write made while the store is busy would show.
    display->setText("");

    // The test's own thread holds the mark, and the idle must still find the store busy. It may
    // neither wait, which would hang here, nor drop the request.
    ASSERT_TRUE(store->tryLock());  // a bank command or the receiver changes records
    editor->bankListsChanged.testAndSet();
    idleCycle();
    idleCycle();
    EXPECT_TRUE(editor->bankListsChanged.isSet());
    EXPECT_STREQ(display->getShownText(), "");
    store->unlock();

    // The flag is not raised again, so this idle can only be serving the request that was kept.
    idleCycle();
    EXPECT_FALSE(editor->bankListsChanged.isSet());
    EXPECT_STREQ(display->getShownText(), "12/361");
}

// The three tables with focus columns, in the layout's containers, with the columns the full
// refresh lays out before them (placeholders here: tag 9000 + position).
class FocusColumnTest : public OpenEditorIdleTest {
protected:
    // The stride is the distance between the ids of neighbouring rows, 50 for parts and 112 for
    // layers. The count includes the focus column, which comes last: position 10 of 11, 1 of 2 and
    // 6 of 7.
    struct Table {
        std::int32_t containerTag;
        std::int32_t tableTag;
        std::int32_t stride;
        std::int32_t columns;
        TobraceTable* table = nullptr;
        nTableContainer* container = nullptr;
    };
    void SetUp() override {
        OpenEditorIdleTest::SetUp();
        // An ASSERT that fails in the base SetUp only returns from that function, so it has to be
        // asked for here before the window is used.
        if (HasFatalFailure()) return;
        for (Table* t : {&partT, &partEditT, &layerT}) {
            CControl* control = firstControl(t->containerTag);
            auto* wrapper = dynamic_cast<iControlWrapper*>(control);
            ASSERT_NE(wrapper, nullptr) << t->containerTag;
            // The layout holds the container inside a wrapper control, so it takes two casts to
            // reach it, and each is checked before the pointer is used.
            t->container = dynamic_cast<nTableContainer*>(wrapper->getWrappedControl());
            ASSERT_NE(t->container, nullptr) << t->containerTag;
            t->table =
                freshColumnsTable(*t->container, frame, CRect(0, 25, 800, 400), t->tableTag, editor,
                                  3, t->stride, kGUISelectedPart, plug.get(), t->columns, 40.0f);
            // The layer table starts with one row on purpose, so that a later test can see it grow
            // to the sound's layer count.
            t->table->setRowCount(t->tableTag == kGUILayerTable ? 1 : 16);
        }
        // From here on the idle works on these tables, whose known columns make a replaced column
        // easy to tell from one left alone.
        Access::partTableRef(*editor) = partT.table;
        Access::partEditTableRef(*editor) = partEditT.table;
        Access::layerTableRef(*editor) = layerT.table;
    }
    static const nTableColumn& column(const Table& t, std::int32_t position) {
        return t.table->getColumns().at(static_cast<std::size_t>(position));
    }
    // The heading's title as the next drawing shows it.
    static std::string heading(const Table& t, std::size_t position) {
        return drawnHeading(*t.container, position);
    }
    Table partT{kGUIPartTableContainer, kGUIPartTable, 50, 11};
    Table partEditT{kGUIPartEditTableContainer, kGUIPartEditTable, 50, 2};
    Table layerT{kGUILayerTableContainer, kGUILayerTable, 112, 7};
};

TEST_F(FocusColumnTest, APartFocusRebuildsBothPartTablesFocusColumnsWithHeadingAndColours) {
    struct Case {
        std::int32_t focus;
        const char* heading;
        std::uint32_t valueColour;
    };
    // The four pitch shifts and the delay get a value colour of their own; the other columns
    // repeat the column colour for the value.
    const Case cases[] = {{kPart1Pan, "PAN", 0xff8bafc6u},
                          {kPart1SemiShift, "SEMI", 0xff4ca0dfu},
                          {kPart1FineTune, "FINE", 0xff4ca0dfu},
                          {kPart1OctShift, "OCTAVE", 0xff4ca0dfu},
                          {kPart1DelayOffset, "DELAY", 0xff4ca0dfu},
                          {kPart1MIDIChan, "MIDI CHAN", 0xff8bafc6u},
                          {73, "VEL MODE", 0xff8bafc6u},
                          {59, "PITCH TABLE", 0xff8bafc6u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        editor->focusPartParam = c.focus;
        editor->focusPartChanged.testAndSet();
        // The learn display has its own request. It is lowered so that this idle is about the
        // focus alone.
        editor->learnDisplayChanged.testAndClear();
        idleCycle();
        EXPECT_FALSE(editor->focusPartChanged.isSet());
        for (const auto& [t, position, left] :
             {std::tuple{&partT, 10, 676.0f}, std::tuple{&partEditT, 1, 32.0f}}) {
            // An unchanged count means the focus column was replaced and not added a second time.
            // It also has to hold before a position is looked up.
            ASSERT_EQ(t->table->getColumnCount(), t->columns);
            const nTableColumn& col = column(*t, position);
            // The column stores part 1's id, and tagPerRow marks that each row has its own id
            // derived from it.
            EXPECT_EQ(col.tag, c.focus);
            EXPECT_EQ(col.left, left);
            EXPECT_EQ(col.width, 128.0f);
            EXPECT_EQ(col.colour, 0xff8bafc6u);
            EXPECT_EQ(col.secondColour, c.valueColour);
            EXPECT_TRUE(col.tagPerRow);
            EXPECT_EQ(heading(*t, static_cast<std::size_t>(position)), c.heading);
            // The neighbour still has its placeholder tag, 9009 or 9000, so the rebuild did not
            // reach past the last column.
            EXPECT_EQ(column(*t, position - 1).tag, 9000 + position - 1);  // others stay
        }
    }
}

TEST_F(FocusColumnTest, NoPartFocusOrTheEnableColumnLeavesThePartTableAlone) {
    editor->selectedPart = 6;
    for (std::int32_t focus : {-1, static_cast<std::int32_t>(kPart1Enable)}) {
        SCOPED_TRACE(focus);
        editor->focusPartParam = focus;
        editor->focusPartChanged.testAndSet();
        idleCycle();
        // The placeholder is 9000 + 10, so the column has not been touched since SetUp, and
        // neither has its heading.
        EXPECT_EQ(column(partT, 10).tag, 9010);
        EXPECT_EQ(heading(partT, 10), "OLD");
    }
    // -1: the part-edit table only selects the selected part; the enable column is its focus.
    EXPECT_EQ(column(partEditT, 1).tag, kPart1Enable);
    editor->focusPartParam = -1;
    editor->focusPartChanged.testAndSet();
    idleCycle();
    // With no focus, the tag from the previous round stays; only the row selection follows
    // selectedPart.
    EXPECT_EQ(column(partEditT, 1).tag, kPart1Enable);
    EXPECT_TRUE(partEditT.table->isRowSelected(6));
}

TEST_F(FocusColumnTest, TheLayerFocusColumnFollowsTheFocusAndTheSoundsLayerCount) {
    plug->setParameter(kSoundNumLayers, plug->plainToNormalized(kSoundNumLayers, 3.0f));
    // The count goes in normalized, so the conversion is confirmed before row counts are judged by
    // it.
    ASSERT_EQ(static_cast<int>(plug->getParameterPlain(kSoundNumLayers)), 3);
    // Layers are counted from 0 here, so 2 is the third and last of the three layers and its row
    // can be selected once the table has three rows.
    editor->setSelectedLayer(2);

    editor->focusLayerParam = 1308;
    editor->focusLayerChanged.testAndSet();
    idleCycle();
    EXPECT_EQ(column(layerT, 6).tag, 1308);
    EXPECT_EQ(column(layerT, 6).left, 245.0f);
    EXPECT_EQ(column(layerT, 6).width, 112.0f);
    EXPECT_EQ(column(layerT, 6).secondColour, 0xff4ca0dfu);
    EXPECT_EQ(heading(layerT, 6), "F1 CUTOFF");
    EXPECT_EQ(layerT.table->getRowCount(), 3);
    EXPECT_TRUE(layerT.table->isRowSelected(2));

    struct Case {
        std::int32_t focus;
        const char* heading;
    };
    // The second envelope's heading is taken at 1352 + 14 = 1366, away from the start of its
    // block. The waveform comes last because the checks after the loop expect that column to be
    // still in place.
    const Case headings[] = {{kLayer1UseLayer, "USE LAYER"},
                             {1338, "E1 ATK TIME"},
                             {1352 + 14, "E2 VEL CURVE"},
                             {1392, "LFO TIMEBASE"},
                             {kLayer1Waveform, "WAVEFORM"}};
    for (const Case& c : headings) {
        editor->focusLayerParam = c.focus;
        editor->focusLayerChanged.testAndSet();
        idleCycle();
        EXPECT_EQ(heading(layerT, 6), c.heading) << c.focus;
    }

    // No focus, or the enable switch, with the rows matching the layers: nothing is rebuilt.
    for (std::int32_t focus : {-1, static_cast<std::int32_t>(kLayer1Enable)}) {
        editor->focusLayerParam = focus;
        editor->focusLayerChanged.testAndSet();
        idleCycle();
        // The tag left by the last heading case is still there, so neither value caused a rebuild.
        EXPECT_EQ(column(layerT, 6).tag, kLayer1Waveform) << focus;
    }
    // ... but a layer count that changed is followed.
    plug->setParameter(kSoundNumLayers, plug->plainToNormalized(kSoundNumLayers, 5.0f));
    editor->focusLayerParam = -1;
    editor->focusLayerChanged.testAndSet();
    idleCycle();
    EXPECT_EQ(layerT.table->getRowCount(), 5);
    EXPECT_EQ(heading(layerT, 6), "WAVEFORM");  // no focus: the heading stays
}

TEST_F(FocusColumnTest, LinkMarksFollowTheModelsLinks) {
    plug->setParamLinked(part(3, kPart1Vol), true);
    editor->linkDisplayChanged.testAndSet();
    idleCycle();
    EXPECT_FALSE(editor->linkDisplayChanged.isSet());
    std::int32_t linked = 0;
    std::int32_t unlinked = 0;
    // Walks all of the editor's controls and skips those without the link face, then compares each
    // mark with the model, so stale marks on unlinked parameters are caught as well.
    for (std::int32_t i = 0; i < editor->getControlCount(); ++i) {
        auto* link = dynamic_cast<nCanLink*>(editor->getControl(i));
        if (!link) continue;
        const bool expected = plug->isParamLinked(editor->getControlTag(i));
        EXPECT_EQ(link->getLinked(), expected) << editor->getControlTag(i);
        ++(expected ? linked : unlinked);
    }
    // A busy table lock: the marks are redrawn at a later tick.
    EXPECT_GT(linked + unlinked, 0);
    // (The table lock is recursive: another thread holds it.)
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        // The holder signals through held only once it owns the lock, so the idle below cannot run
        // too early, and it keeps the lock until release is set.
        std::lock_guard hold(*layerT.table);
        held = true;
        while (!release) std::this_thread::yield();
    });
    while (!held) std::this_thread::yield();
    editor->linkDisplayChanged.testAndSet();
    idleCycle();
    EXPECT_TRUE(editor->linkDisplayChanged.isSet());
    release = true;
    // Joining before the next idle guarantees that the lock is free, so that idle has no excuse to
    // put the request off.
    holder.join();
    idleCycle();
    EXPECT_FALSE(editor->linkDisplayChanged.isSet());
}

TEST_F(OpenEditorIdleTest, RequestsRaisedFromOtherThreadsDuringIdlesAreAllServed) {
    // Threads raise every request while the GUI thread idles; once they stop, one idle more
    // serves what is left and nothing stays raised.
    std::atomic<bool> stop{false};
    std::vector<std::thread> raisers;
    for (int n = 0; n < 2; ++n) {
        // The raisers also change the layer count, so the idle meets a model that changes under it
        // as well as flags that come back while they are being served.
        raisers.emplace_back([&] {
            while (!stop.load()) {
                editor->bankListsChanged.testAndSet();
                editor->bankTableChanged.testAndSet();
                editor->linkDisplayChanged.testAndSet();
                editor->focusPartChanged.testAndSet();
                editor->focusLayerChanged.testAndSet();
                editor->keyboardChanged.testAndSet();
                editor->learnDisplayChanged.testAndSet();
                plug->setParameter(kSoundNumLayers, 0.5f);
                std::this_thread::yield();
            }
        });
    }
    for (int i = 0; i < 40; ++i) idleCycle();
    stop = true;
    // Both threads have to be gone before the last idles; a raise after them would leave a flag
    // set for no fault of the idle.
    for (std::thread& t : raisers) t.join();
    idleCycle();
    idleCycle();
    EXPECT_FALSE(editor->bankListsChanged.isSet());
    EXPECT_FALSE(editor->linkDisplayChanged.isSet());
    EXPECT_FALSE(editor->focusPartChanged.isSet());
    EXPECT_FALSE(editor->learnDisplayChanged.isSet());
}

TEST_F(BankListIdleTest, ABusyPatchTableLockKeepsTheRequestRaisedUntilItIsFree) {
    PatchTable* tables[2] = {place(new PatchTable(CRect(0, 0, 400, 300), frame, kGUIPerfTable,
                                                  editor, editor, tableFont(), 32, plug.get())),
                             place(new PatchTable(CRect(0, 0, 400, 300), frame, kGUISoundTable,
                                                  editor, editor, tableFont(), 128, plug.get()))};
    // The editor gets both patch tables, and each is then locked in turn, since either one being
    // busy must be enough to put off the bank list request.
    Access::perfTableRef(*editor) = tables[0];
    Access::soundTableRef(*editor) = tables[1];
    setBanks({1});
    for (PatchTable* table : tables) {
        SCOPED_TRACE(table->getTag());
        // The lock is recursive: another thread holds it, as the drawing thread may.
        std::atomic<bool> held{false};
        std::atomic<bool> release{false};
        std::thread holder([&] {
            std::lock_guard hold(*table);
            held = true;
            while (!release) std::this_thread::yield();
        });
        while (!held) std::this_thread::yield();
        // Only the list request is raised, not the one for the bank table, so the retry seen here
        // belongs to the list service.
        editor->bankListsChanged.testAndSet();
        idleCycle();
        EXPECT_TRUE(editor->bankListsChanged.isSet());
        release = true;
        holder.join();
        // The request was raised once only, so the work done now comes from the flag that survived
        // the busy idle.
        idleCycle();
        EXPECT_FALSE(editor->bankListsChanged.isSet());
    }
}

TEST_F(BankListIdleTest, NamesRedrawAndTheRememberedSubmenusFollowTheBanksInUse) {
    auto* menu = place(new CJSONMenu(CRect(), editor, kSoundMenu, nullptr));
    Access::soundMenuRef(*editor) = menu;
    auto* rom4 = new CJSONMenu(CRect(), editor, kSoundMenu, nullptr);
    auto* ram1 = new CJSONMenu(CRect(), editor, kSoundMenu, nullptr);
    auto* card96 = new CJSONMenu(CRect(), editor, kSoundMenu, nullptr);
    // The titles test how a bank number is read: ROM has none, RAM1x gives 1 in spite of the
    // letter behind it, and leading zeros do not count in ROM004 and CRD096.
    menu->addEntry("ROM", 0);  // no digit: carries no number
    menu->addEntry(rom4, "ROM004");
    menu->addEntry(ram1, "RAM1x");
    menu->addEntry(card96, "CRD096");
    for (COptionMenu* sub : {static_cast<COptionMenu*>(rom4), static_cast<COptionMenu*>(ram1),
                             static_cast<COptionMenu*>(card96)})
        sub->forget();  // the entries hold them
    struct Case {
        std::int32_t part;
        float bank;
        COptionMenu* remembered;
    };
    // Bank 50 has no entry in the menu, so part 5 must end up with no remembered submenu instead
    // of keeping an old one.
    const Case cases[] = {
        {1, 4.0f, rom4}, {3, 1.0f, ram1}, {16, 96.0f, card96}, {5, 50.0f, nullptr}};
    for (const Case& c : cases) {
        const std::int32_t id = part(c.part, kPart1Bank);
        plug->setParameter(id, plug->plainToNormalized(id, c.bank));
        // A bank that did not survive the conversion would make the lookup below fail for the
        // wrong reason, so it is checked at once.
        ASSERT_EQ(static_cast<int>(plug->getParameterPlain(id)), static_cast<int>(c.bank));
    }
    setBanks({5});
    auto& remembered = Access::lastSoundSubMenu(*editor);
    // All parts start with the same submenu, so parts 1, 3 and 5 can reach their expected values
    // only if the idle looks them up.
    remembered.fill(card96);

    // Before the remembered submenus were restored, the idle leaves them. (The user banks'
    // entries stay: the bank table's request is not raised.)
    Access::soundSubMenusRestored(*editor) = false;
    serveBanks(false);
    EXPECT_EQ(remembered[0], card96);

    // The same request that changed nothing before now updates the list, so this switch is the
    // only difference between the two services.
    Access::soundSubMenusRestored(*editor) = true;
    serveBanks(false);
    // Remembered submenus are indexed from 0 and parts from 1: part 3 on bank 1 is found at index
    // 2 with the RAM submenu.
    for (const Case& c : cases)
        EXPECT_EQ(remembered[static_cast<std::size_t>(c.part - 1)], c.remembered) << c.part;
}

}  // namespace
}  // namespace pagestest
