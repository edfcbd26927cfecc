// The keyboard editor's idle (the layer table's focus column, the flash and RAM bank views) and
// its edit gestures (linked layers, selected drum keys, the pitch bend's spring-back).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "EditorGestureFixture.h"
#include "KeyboardEditorFixture.h"
#include "PlugEdAccess.h"
#include "device/Banks.h"
#include "editor/CDIB.h"
#include "editor/TrueTypeFont.h"
#include "faces/iControlWrapper.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "tables/DrumKitTable.h"
#include "tables/PatchTable.h"
#include "tables/TobraceTable.h"
#include "tables/nTableContainer.h"
#include "tables/nTableHeading.h"
#include "widgets/CJSONMenu.h"
#include "widgets/nToolTips.h"

namespace pagestest {
namespace {

using Access = parlune::PlugEdTestAccess;
using namespace parlune;  // the keyboard's ids

// Checks what an edit gesture and an idle tick do to the keyboard editor. Gesture tests drag
// parameters and read the undo list and the calls the host recorded. Idle tests raise a request
// flag on the editor, run idleCycle() and look at whether the flag was taken and what the tables,
// displays or menus now hold. The later fixtures build on this one and, after the base set-up,
// point the editor's references at widgets of their own, so the tick works on those. Undo and host
// records pile up across steps, so a test that counts them calls forget() after its preparation
// and before the drag.
class KeyboardGestureTest : public GestureTest<KeyboardEditorTest> {
protected:
    void forget() {
        plug->clearUndoHistory();
        host.clear();
    }
};

// Dragging one linked volume moves its linked layers too, yet it has to count as a single edit.
// The undo list must be one group holding one entry per layer, and the host must hear one begin
// and one end for each of the three ids, or its automation would miss the layers that merely
// followed.
TEST_F(KeyboardGestureTest, LinkedLayerVolumesDragAsOneUndoStepAndTheHostHearsEachLayer) {
    ASSERT_TRUE(plug->isParamLinkingUIOnly());
    const std::int32_t ids[3] = {keyboardLayer(1, kLayer1Vol), keyboardLayer(3, kLayer1Vol),
                                 keyboardLayer(5, kLayer1Vol)};
    ASSERT_EQ(ids[1], 701);
    for (int i = 0; i < 3; ++i) plug->setParameter(ids[i], 0.1f + 0.2f * static_cast<float>(i));
    // The starts are read back from the plug-in because the undo at the end is compared with what
    // it really stored.
    const float start[3] = {plug->getParameter(ids[0]), plug->getParameter(ids[1]),
                            plug->getParameter(ids[2])};
    // Linking comes after the three different starts are set, and forget() follows both, so the
    // counts below come from the drag alone.
    for (std::int32_t id : ids) plug->setParamLinked(id, true);
    forget();

    drag(ids[0], {{ids[0], 0.3f}, {ids[1], 0.5f}, {ids[2], 0.7f}});

    // The keyboard's layers start at entry 0 (there are no parts).
    EXPECT_EQ(editor->gestureStartValues[0], start[0]);
    // An entry's index is the layer number less one, so layers 1, 3 and 5 use entries 0, 2 and 4.
    EXPECT_EQ(editor->gestureStartValues[2], start[1]);
    EXPECT_EQ(editor->gestureStartValues[4], start[2]);
    EXPECT_EQ(editor->gestureStartValues[1], 0.0f);  // layer 2 is not linked

    const std::vector<std::int32_t> undo = undoIndices();
    ASSERT_FALSE(undo.empty());
    EXPECT_EQ(undo.front(), UndoEntry::kGroupOpen);
    EXPECT_EQ(undo.back(), UndoEntry::kGroupClose);
    EXPECT_EQ(countOf(undo, UndoEntry::kGroupOpen), 1);
    for (std::int32_t id : ids) {
        EXPECT_EQ(countOf(undo, id), 1) << id;
        EXPECT_EQ(hostCalls(audioMasterBeginEdit, id), 1) << id;
        EXPECT_EQ(hostCalls(audioMasterEndEdit, id), 1) << id;
    }
    // A gesture left open here would mean a begin without its end.
    EXPECT_EQ(Access::openGestures(*editor), 0u);

    // One undo has to bring back the three volumes together, which is what the group is for.
    plug->undo();
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(plug->getParameter(ids[i]), start[i]) << i;
}

// Choosing an insert algorithm is bracketed as a group even though one tag is dragged. The id
// right after the kit algorithm and an unlinked layer volume show that the group depends on the
// tag and not on dragging as such.
TEST_F(KeyboardGestureTest, EitherInsertAlgorithmIsOneUndoStepAndOtherTagsOpenNoGroup) {
    struct Case {
        std::int32_t tag;
        bool grouped;
    };
    const Case cases[] = {{kKFXInsertFXAlgo, true},
                          {kSFXInsertFXAlgo, true},
                          {kKFXInsertFXAlgo + 1, false},
                          {keyboardLayer(2, kLayer1Vol), false}};  // not linked
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        forget();
        drag(c.tag, {{c.tag, 0.5f}});
        const std::vector<std::int32_t> undo = undoIndices();
        EXPECT_EQ(countOf(undo, UndoEntry::kGroupOpen), c.grouped ? 1 : 0);
        EXPECT_EQ(countOf(undo, UndoEntry::kGroupClose), c.grouped ? 1 : 0);
    }
}

// The spring-back happens in endEdit and aims at plain zero, not at normalized zero: letting go at
// 0.0 must also end at plain 0.
TEST_F(KeyboardGestureTest, PitchBendReturnsToPlainZeroWhereverItWasLetGo) {
    for (const float at : {0.0f, 0.3f, 1.0f}) {
        editor->beginEdit(kPitchBend);
        plug->setParameterAutomated(kPitchBend, at);
        editor->endEdit(kPitchBend);
        EXPECT_FLOAT_EQ(plug->getParameterPlain(kPitchBend), 0.0f) << at;
    }
}

// beginEdit and endEdit alone move the focus; no value has to change. With autoSelectModPage on,
// the touched column also selects a modulation page, and an envelope column an envelope page as
// well: layer 16's 538 gives focus 538, page 4 and envelope page 1.
TEST_F(KeyboardGestureTest, TheTouchedLayerColumnBecomesTheFocusAndShowsItsModulationPage) {
    editor->autoSelectModPage = true;
    struct Case {
        std::int32_t tag;
        std::int32_t focus;
        std::int32_t modPage;  // -1: unchanged
        std::int32_t envPage;  // -1: unchanged
    };
    // The order matters, since the focus is not reset between cases: the last one expects the
    // waveform focus that the case before it left.
    const Case cases[] = {
        {keyboardLayer(4, 505), 505, 0, -1},                         // waveform direction
        {keyboardLayer(2, 483), 483, 1, -1},                         // key track
        {keyboardLayer(16, 538), 538, 4, 1},                         // envelope 2
        {keyboardLayer(1, 517), 517, 5, -1},                         // roll-off mode
        {kLayer1Waveform + 9, kLayer1Waveform, -1, -1},              // a waveform
        {keyboardLayer(3, kLayer1Enable), kLayer1Waveform, -1, -1},  // enable: focus stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Both pages start at -1, so an expected page is a change and must reach the host once,
        // while a page still at -1 afterwards was not written.
        editor->layerModPage = -1;
        editor->layerEnvPage = -1;
        editor->focusLayerChanged.testAndClear();
        host.clear();
        editor->beginEdit(c.tag);
        editor->endEdit(c.tag);
        EXPECT_EQ(editor->focusLayerParam, c.focus);
        EXPECT_EQ(editor->layerModPage, c.modPage);
        EXPECT_EQ(editor->layerEnvPage, c.envPage);
        EXPECT_EQ(hostCalls(audioMasterAutomate, kLayerModPage), c.modPage < 0 ? 0 : 1);
        EXPECT_EQ(hostCalls(audioMasterAutomate, kLayerEnvPage), c.envPage < 0 ? 0 : 1);
    }
}

// ---- With the window open ---------------------------------------------------------------------

using KeyboardOpenIdleTest = OpenIdleTest<KeyboardGestureTest>;

// A drag on one selected drum key edits the same column of the other selected keys, in one undo
// group. Start values are kept for the tuning but not for the FX bus.
TEST_F(KeyboardOpenIdleTest, ADrumKeyDragBracketsTheSelectedKeysByColumn) {
    auto* table = place(new DrumKitTable(CRect(0, 0, 400, 300), frame, kGUIDrumKitTable, editor,
                                         editor, tableFont(), 0, 0, nullptr));
    Access::drumKitTableRef(*editor) = table;
    table->setRowCount(64);
    const std::int32_t rows[3] = {1, 4, 8};  // keys 2, 5 and 9
    const auto id = [](std::int32_t row, std::int32_t column) {
        // A drum key has six consecutive parameters, so row 4 (key 5) begins 24 ids after the
        // first key's bank.
        return kDrumKey1Bank + 6 * row + column;
    };
    const auto select = [&] {
        for (std::int32_t row : rows) table->setRowSelected(row, true);
    };
    struct Case {
        const char* name;
        std::int32_t column;
        bool startValues;
    };
    const Case cases[] = {{"tuning", kDrumKey1TuningShift - kDrumKey1Bank, true},
                          {"FX bus", kDrumKey1FXBus - kDrumKey1Bank, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select();
        for (std::int32_t row : rows)
            plug->setParameter(id(row, c.column), 0.1f * static_cast<float>(row));
        // -1 lies outside the normalized range, so an entry still holding it was not written by
        // the gesture. For the tuning, rows 1, 4 and 8 fill entries 17, 20 and 24.
        editor->gestureStartValues.fill(-1.0f);
        forget();

        drag(id(1, c.column),
             {{id(1, c.column), 0.9f}, {id(4, c.column), 0.9f}, {id(8, c.column), 0.9f}});

        const std::vector<std::int32_t> undo = undoIndices();
        ASSERT_FALSE(undo.empty());
        EXPECT_EQ(undo.front(), UndoEntry::kGroupOpen);
        EXPECT_EQ(undo.back(), UndoEntry::kGroupClose);
        for (std::int32_t row : rows) {
            EXPECT_EQ(countOf(undo, id(row, c.column)), 1) << row;
            EXPECT_EQ(hostCalls(audioMasterBeginEdit, id(row, c.column)), 1) << row;
            EXPECT_EQ(hostCalls(audioMasterEndEdit, id(row, c.column)), 1) << row;
            // The keys' entries follow the layers' 16.
            const float start = editor->gestureStartValues[static_cast<std::size_t>(16 + row)];
            if (c.startValues) {
                EXPECT_NEAR(start, 0.1f * static_cast<float>(row), 0.01f) << row;
            } else {
                EXPECT_EQ(start, -1.0f) << row;
            }
        }
        EXPECT_EQ(editor->gestureStartValues[16 + 2], -1.0f);  // not selected
    }

    // The bank of key 2: its row alone is selected, no group opens.
    select();
    forget();
    // Column 0 is the bank. Three rows are selected when the drag begins, and the gesture itself
    // must narrow the selection to row 1.
    drag(id(1, 0), {{id(1, 0), 0.5f}});
    EXPECT_TRUE(table->isRowSelected(1));
    EXPECT_FALSE(table->isRowSelected(4));
    EXPECT_FALSE(table->isRowSelected(8));
    EXPECT_EQ(countOf(undoIndices(), UndoEntry::kGroupOpen), 0);
}

// Puts a table with known columns into the layout's real container, so that a rebuilt focus column
// can be told from an untouched one. Column 6 is the focus column, and its heading is read from
// what the container draws.
class KeyboardFocusColumnTest : public KeyboardOpenIdleTest {
protected:
    void SetUp() override {
        KeyboardOpenIdleTest::SetUp();
        if (HasFatalFailure()) return;
        // The layout holds the table container inside a wrapper, so the control found by tag has
        // to be unwrapped first.
        auto* wrapper = dynamic_cast<iControlWrapper*>(firstControl(kGUILayerTableContainer));
        ASSERT_NE(wrapper, nullptr);
        container = dynamic_cast<nTableContainer*>(wrapper->getWrappedControl());
        ASSERT_NE(container, nullptr);
        // A fresh table under the layout's container, with columns 0-6 of its own.
        table = freshColumnsTable(*container, frame, CRect(0, 25, 400, 240), kGUILayerTable, editor,
                                  2, 112, kGUISelectedLayer, nullptr, 7, 35.0f);
        Access::layerTableRef(*editor) = table;
    }
    const nTableColumn& focusColumn() const { return table->getColumns().at(6); }
    std::string heading() const { return drawnHeading(*container, 6); }
    void setLayers(float count) {
        plug->setParameter(kSoundNumLayers, plug->plainToNormalized(kSoundNumLayers, count));
    }
    // Sets the wanted column, raises the flag and runs one tick, since the column is rebuilt by
    // the idle and not by the assignment.
    void focus(std::int32_t id) {
        editor->focusLayerParam = id;
        editor->focusLayerChanged.testAndSet();
        idleCycle();
    }
    nTableContainer* container = nullptr;
    TobraceTable* table = nullptr;
};

// Enable serves as the focus that needs no column of its own, so it is skipped while the row count
// matches the sound's layers. Other valid ids rebuild the column even when the rows match, and -1
// does nothing.
TEST_F(KeyboardFocusColumnTest, TheEnableFocusWithMatchingRowsRebuildsNothingAnyOtherIdDoes) {
    setLayers(3.0f);
    table->setRowCount(3);
    focus(kLayer1Enable);
    EXPECT_EQ(focusColumn().tag, 9006);  // untouched
    EXPECT_EQ(heading(), "OLD");
    focus(-1);
    EXPECT_EQ(focusColumn().tag, 9006);

    struct Case {
        std::int32_t focus;
        const char* heading;
    };
    const Case cases[] = {{kLayer1Vol, "VOLUME"},
                          {kLayer1UseLayer, "USE LAYER"},
                          {kLayer1Enable, "ENABLE"},  // reached once the rows differ
                          {577, "LFO TIMEBASE"},
                          {kLayer1Waveform, "WAVEFORM"}};
    float layers = 3.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        // A fourth layer makes the table's three rows out of date, which is what gets the enable
        // column built. The count stays at 4 for the cases after it.
        if (c.focus == kLayer1Enable) setLayers(layers += 1.0f);
        // Rebuilding must leave the selected layer's row marked, which is checked at the end of
        // each case.
        editor->setSelectedLayer(1);
        focus(c.focus);
        EXPECT_EQ(focusColumn().tag, c.focus);
        EXPECT_EQ(focusColumn().left, 245.0f);
        EXPECT_EQ(focusColumn().width, 112.0f);
        EXPECT_EQ(focusColumn().secondColour, 0xff4ca0dfu);
        EXPECT_EQ(heading(), c.heading);
        EXPECT_EQ(table->getRowCount(), static_cast<std::int32_t>(layers));
        EXPECT_TRUE(table->isRowSelected(1));
    }
}

// The device id's bank list, set under the store's busy mark as the bank commands do.
class KeyboardBankIdleTest : public LayerBanksTest<KeyboardOpenIdleTest> {
protected:
    void SetUp() override {
        LayerBanksTest::SetUp();
        if (HasFatalFailure()) return;
        for (std::size_t i = 0; i < 2; ++i) {
            displays[i] = place(new nToolTips(
                CRect(0, 0, 80, 20), i == 0 ? kGUIFLSLayerCount : kGUIRAMLayerCount, tableFont()));
            // The dash marks a display that the idle has not written yet.
            displays[i]->setText("-");
        }
        Access::flsLayerCountDisplayRef(*editor) = displays[0];
        Access::ramLayerCountDisplayRef(*editor) = displays[1];
    }
    void serveBanks() {
        editor->bankListsChanged.testAndSet();
        idleCycle();
    }
    std::string text(std::size_t i) const { return displays[i]->getShownText(); }
    std::uint32_t colour(std::size_t i) const { return displays[i]->getColour(); }

    nToolTips* displays[2] = {};
};

// Bank 1 feeds the flash display and bank 2 the RAM display; a bank absent from the list counts as
// 0 layers. The warning colour starts above the limit: 362 of 361 gets it, 361 of 361 does not. As
// the case over the limit runs first, the next one also shows that the normal colour comes back.
TEST_F(KeyboardBankIdleTest, EachDisplayCountsItsOwnBanksLayersAgainstTheLimit) {
    struct Case {
        const char* name;
        std::vector<int> numbers;
        std::vector<int> layers;
        const char* fls;
        std::uint32_t flsColour;
        const char* ram;
        std::uint32_t ramColour;
    };
    const Case cases[] = {
        {"flash over the limit", {1, 2}, {362, 40}, "362/361", 0xff78330du, "40/361", 0xff808080u},
        {"both at the limit", {1, 2}, {361, 361}, "361/361", 0xff808080u, "361/361", 0xff808080u},
        {"no RAM bank in the list", {1}, {12}, "12/361", 0xff808080u, "0/361", 0xff808080u},
        {"an empty list", {}, {}, "0/361", 0xff808080u, "0/361", 0xff808080u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setBanks(c.numbers, c.layers);
        serveBanks();
        EXPECT_FALSE(editor->bankListsChanged.isSet());
        EXPECT_EQ(text(0), c.fls);
        EXPECT_EQ(colour(0), c.flsColour);
        EXPECT_EQ(text(1), c.ram);
        EXPECT_EQ(colour(1), c.ramColour);
    }
}

// Having no list differs from having an empty one: an empty list is served and shows 0/361, while
// a missing list leaves the displays alone and keeps the request raised.
TEST_F(KeyboardBankIdleTest, NoBankListForTheDeviceIdYetIsRetriedAtTheNextTick) {
    setBanks({1, 2}, {30, 5});
    Banks empty(*plug->modelProduct().banks);
    plug->setBankStoreForTesting(&empty);
    ASSERT_EQ(empty.getList(plug->getDeviceId()), nullptr);
    serveBanks();
    EXPECT_TRUE(editor->bankListsChanged.isSet());
    EXPECT_EQ(text(0), "-");
    EXPECT_EQ(text(1), "-");

    // Puts the plug-in's usual store back. It also has to happen before the local store goes out
    // of scope, as the plug-in was given its address.
    plug->setBankStoreForTesting(nullptr);
    idleCycle();  // nobody raised it again: the kept request is served
    EXPECT_FALSE(editor->bankListsChanged.isSet());
    EXPECT_EQ(text(0), "30/361");
    EXPECT_EQ(text(1), "5/361");
}

// The idle must not wait for a lock. If the store or either sound table is held, it leaves the
// request raised and a later tick serves it.
TEST_F(KeyboardBankIdleTest, ABusyStoreOrSoundTableKeepsTheRequestAndTheBankTableRequestStays) {
    PatchTable* tables[2] = {place(new PatchTable(CRect(0, 0, 400, 300), frame, kGUIFLSSoundTable,
                                                  editor, editor, tableFont(), 128, plug.get())),
                             place(new PatchTable(CRect(0, 0, 400, 300), frame, kGUIRAMSoundTable,
                                                  editor, editor, tableFont(), 128, plug.get()))};
    Access::flsSoundTableRef(*editor) = tables[0];
    Access::ramSoundTableRef(*editor) = tables[1];
    setBanks({1, 2}, {3, 4});
    editor->bankTableChanged.testAndSet();

    // The store busy (a bank command holds it): nothing is read, the request stays.
    ASSERT_TRUE(store->tryLock());
    serveBanks();
    EXPECT_TRUE(editor->bankListsChanged.isSet());
    EXPECT_EQ(text(0), "-");
    store->unlock();
    idleCycle();
    EXPECT_FALSE(editor->bankListsChanged.isSet());
    EXPECT_EQ(text(0), "3/361");

    // Either table's lock held elsewhere: the request is served again later.
    for (PatchTable* busy : tables) {
        std::atomic<bool> held{false};
        std::atomic<bool> release{false};
        // The lock is taken on a second thread because the idle runs on this one. The tick starts
        // once held is true, so the table is certain to be locked during it.
        std::thread holder([&] {
            std::lock_guard hold(*busy);
            held = true;
            while (!release) std::this_thread::yield();
        });
        while (!held) std::this_thread::yield();
        serveBanks();
        // This must stay a non-fatal check: returning here would destroy a thread that has not
        // been joined, which ends the program.
        EXPECT_TRUE(editor->bankListsChanged.isSet()) << busy->getTag();
        // The holder spins until it sees this, so joining before setting it would hang.
        release = true;
        holder.join();
        idleCycle();
        EXPECT_FALSE(editor->bankListsChanged.isSet()) << busy->getTag();
    }
    // There is no bank table: its request is never taken.
    EXPECT_TRUE(editor->bankTableChanged.isSet());
}

// Each drum key remembers the bank submenu its sound was picked from. When the bank lists change,
// the idle sets that memory again from the key's bank parameter: bank 1 gives the flash submenu,
// bank 2 the RAM one and bank 0 none.
TEST_F(KeyboardBankIdleTest, TheDrumKeysRememberedSubmenusFollowTheBanksTheyUse) {
    auto* menu = place(new CJSONMenu(CRect(), editor, kSoundDrumKeyMenu, nullptr));
    Access::soundDrumKeyMenuRef(*editor) = menu;
    auto* flash = new CJSONMenu(CRect(), editor, kSoundDrumKeyMenu, nullptr);
    auto* ram = new CJSONMenu(CRect(), editor, kSoundDrumKeyMenu, nullptr);
    menu->addEntry(flash, "FLS001");
    menu->addEntry(ram, "RAM002");
    flash->forget();  // the entries hold them
    ram->forget();
    struct Case {
        std::int32_t key;  // 1-64
        float bank;
        COptionMenu* remembered;
    };
    const Case cases[] = {{1, 1.0f, flash}, {3, 2.0f, ram}, {64, 2.0f, ram}, {10, 0.0f, nullptr}};
    for (const Case& c : cases) {
        // Keys count from 1 and their ids from the first key's bank, so key 64 lands 378 ids
        // further on.
        const std::int32_t id = kDrumKey1Bank + 6 * (c.key - 1);
        plug->setParameter(id, plug->plainToNormalized(id, c.bank));
        ASSERT_EQ(static_cast<int>(plug->getParameterPlain(id)), static_cast<int>(c.bank));
    }
    setBanks({1, 2}, {1, 1});
    auto& remembered = Access::lastSoundDrumKeySubMenu(*editor);
    // Starting from flash everywhere makes wrong entries visible: keys 3 and 64 have to change to
    // RAM and key 10 has to become null.
    remembered.fill(flash);

    // Before the remembered submenus were restored, the idle leaves them.
    Access::drumKeySubMenusRestored(*editor) = false;
    serveBanks();
    // Index 9 is key 10, whose bank 0 would have cleared the entry if the idle had updated it.
    EXPECT_EQ(remembered[9], flash);

    Access::drumKeySubMenusRestored(*editor) = true;
    serveBanks();
    for (const Case& c : cases)
        EXPECT_EQ(remembered[static_cast<std::size_t>(c.key - 1)], c.remembered) << c.key;
}

}  // namespace
}  // namespace pagestest
