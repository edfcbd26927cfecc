// Selection by clicks, setters and keys over the five selection modes, the row and insert menus
// through the kit's scripted pop-up, and tab navigation.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "TableFixture.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/PopupMenu.h"
#include "kit/vst2/AEffect.h"
#include "tables/nTableRow.h"
#include "widgets/CTTText.h"

namespace {

using namespace tabletest;
using Rows = std::vector<std::int32_t>;

using TableSelection = TableTest;

// The scripted pop-up host for one test, answering with the given entry.
struct PopupAnswers {
    // Installs the host before any press, since the menu asks for its answer while the press is
    // being handled. The object must therefore outlive the press that opens the menu.
    explicit PopupAnswers(PopupPath path) {
        popups.answer(std::move(path));
        setPopupMenuHost(&popups);
    }
    // The destructor body runs before the member is destroyed, so the global host pointer is
    // cleared while popups still exists.
    ~PopupAnswers() { setPopupMenuHost(nullptr); }
    ScriptedPopupMenu popups;
};

constexpr std::int32_t kCtrl = kControl;    // defaultValueModifier: toggle
constexpr std::int32_t kShiftKey = kShift;  // fineModifier: range

// One press and release with the expected outcome. The bits and the order are listed apart because
// a range press sets bits for rows it does not enter in the order.
struct ClickCase {
    const char* name;
    std::int32_t mode;
    Rows before;           // selected with setRowSelected / selectRow, in this order
    std::int32_t row;      // clicked row (-1: below the rows)
    // Passed to the press and the release alike, so a modifier counts as held throughout.
    std::int32_t buttons;  // modifiers besides the left button
    Rows after;            // selected bits after press and release
    Rows order;            // selection order after press and release
};

class ClickCases : public TableTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickCases, PressAndReleaseLeaveTheSelection) {
    const ClickCase& c = GetParam();
    makeRows(10, c.mode);
    // Starts from an empty selection, so that the rows in before are the whole of it.
    table->selectRow(-1);
    // The sequence matters: it fills the selection order, and the last row added becomes the
    // anchor that a range press starts from.
    for (std::int32_t r : c.before) table->setRowSelected(r, true);
    // Row 12 lies below the ten rows. The point is worked out again for the release, because a
    // mouse handler may take it by reference and change it.
    CPoint where = c.row >= 0 ? rowPoint(c.row) : rowPoint(12);
    table->onMouseDown(where, kLButton | c.buttons);
    where = c.row >= 0 ? rowPoint(c.row) : rowPoint(12);
    table->onMouseUp(where, kLButton | c.buttons);
    EXPECT_EQ(selectedBits(), c.after) << c.name;
    // The order is compared for the selecting modes; in mode 0 the bits alone are checked.
    if (c.mode != 0) {
        EXPECT_EQ(table->getSelectionOrder(), c.order) << c.name;
    }
    // The selection is held twice, as the table's bits and as a flag in each row object; the two
    // must agree after a click.
    for (std::int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(table->getRowObject(i)->isSelected(), table->isRowSelected(i)) << c.name << i;
}

// Below the rows, modes 1 and 3 clear while 2 and 4 keep. A range from 2 to 5 sets bits 2, 3, 4
// and 5 but gives the order {2, 5}; upward from 7 to 4 it gives {7, 4}, the anchor first. A plain
// press on 5 within {2, 5} changes nothing until the release, which leaves 5 alone. Mode 4 differs
// from 3 in refusing to drop its last row.
INSTANTIATE_TEST_SUITE_P(
    Modes, ClickCases,
    ::testing::Values(ClickCase{"mode 0 selects nothing", 0, {}, 3, 0, {}, {}},
                      ClickCase{"mode 1 single", 1, {2}, 5, 0, {5}, {5}},
                      ClickCase{"mode 1 below rows clears", 1, {2}, -1, 0, {}, {}},
                      ClickCase{"mode 2 below rows keeps", 2, {2}, -1, 0, {2}, {2}},
                      ClickCase{"mode 3 toggle adds", 3, {2}, 5, kCtrl, {2, 5}, {2, 5}},
                      ClickCase{"mode 3 toggle removes", 3, {2, 5}, 2, kCtrl, {5}, {5}},
                      ClickCase{"mode 3 toggle removes the last", 3, {2}, 2, kCtrl, {}, {}},
                      // Forced back to selected, the row stays in the order once.
                      ClickCase{"mode 4 toggle keeps the last", 4, {2}, 2, kCtrl, {2}, {2}},
                      ClickCase{"mode 3 range appends only the clicked row",
                                3,
                                {2},
                                5,
                                kShiftKey,
                                {2, 3, 4, 5},
                                {2, 5}},
                      ClickCase{"mode 3 range upward", 3, {7}, 4, kShiftKey, {4, 5, 6, 7}, {7, 4}},
                      ClickCase{"mode 3 plain click on a selected row selects it alone at release",
                                3,
                                {2, 5},
                                5,
                                0,
                                {5},
                                {5}},
                      ClickCase{"mode 3 below rows clears", 3, {2, 5}, -1, 0, {}, {}},
                      ClickCase{"mode 4 below rows keeps", 4, {2, 5}, -1, 0, {2, 5}, {2, 5}}),
    [](const ::testing::TestParamInfo<ClickCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so the index is
        // used and the readable name goes into the failure messages.
        return "case" + std::to_string(info.index);
    });

// Starts with rows 2 and 5 selected and 5 as the anchor. The first toggle takes out row 2; the
// second takes out row 5, the anchor itself, and the anchor still reads 5.
TEST_F(TableSelection, ToggleOffKeepsTheAnchorWhereItWas) {
    makeRows(10, 3);
    table->selectRow(2);
    table->setRowSelected(5, true);
    CPoint where = rowPoint(2);
    table->onMouseDown(where, kLButton | kCtrl);
    EXPECT_EQ(table->getAnchorRow(), 5);
    where = rowPoint(5);
    table->onMouseDown(where, kLButton | kCtrl);
    EXPECT_EQ(table->getAnchorRow(), 5);  // the press leaves it; setRowSelected would clear it
}

TEST_F(TableSelection, PendingSelectionWaitsForAReleaseOffTheBarStrip) {
    makeRows(20, 3);  // taller than the table: the vertical bar shows
    // Drawn once before the bar is asked for, so that the table has been laid out at its real
    // size.
    rig.picture();
    ASSERT_TRUE(table->hasVerticalBar());
    table->selectRow(1);
    table->setRowSelected(3, true);
    CPoint where = rowPoint(3);
    // Row 3 is part of a multi-selection, so the press leaves both rows selected and only notes
    // row 3 as pending.
    table->onMouseDown(where, kLButton);
    EXPECT_EQ(selectedBits(), (Rows{1, 3}));
    EXPECT_EQ(table->getPendingSelectRow(), 3);
    // Released over the bar strip: nothing yet.
    const CRect& box = table->CView::getViewSize();
    // Two pixels inside the right edge, which falls on the bar strip.
    CPoint bar(box.right - 2, box.top + 50);
    table->onMouseUp(bar, kLButton);
    EXPECT_EQ(selectedBits(), (Rows{1, 3}));
    EXPECT_EQ(table->getPendingSelectRow(), 3);
    // A later release elsewhere applies it.
    where = rowPoint(0);
    // The release is over row 0, yet row 3 gets selected: the pending row decides, not the place
    // of the release.
    table->onMouseUp(where, kLButton);
    EXPECT_EQ(selectedBits(), (Rows{3}));
    EXPECT_EQ(table->getPendingSelectRow(), -1);

    // clearPendingSelection drops it.
    table->setRowSelected(5, true);
    where = rowPoint(5);
    table->onMouseDown(where, kLButton);
    // With nothing pending, the release that follows has no selection to apply, and rows 3 and 5
    // both stay.
    table->clearPendingSelection();
    table->onMouseUp(where, kLButton);
    EXPECT_EQ(selectedBits(), (Rows{3, 5}));
}

TEST_F(TableSelection, SelectRowOutsideItsRangeIsIgnored) {
    // Five rows are shown out of at most eight, so selectRow accepts -1 to 7; 8 and -2 fall just
    // outside on either side.
    makeRows(5, 1, 8);
    table->selectRow(2);
    table->selectRow(8);
    table->selectRow(-2);
    EXPECT_EQ(selectedBits(), (Rows{2}));
    table->selectRow(7);  // below maxRowCount but not shown: its bit only
    // The count covers shown rows, so row 7 does not add to it, and row 2 has lost its bit to the
    // new choice.
    EXPECT_EQ(table->countSelectedRows(), 0);
    // -1 clears everything, including the entry of a row that is not shown.
    table->selectRow(-1);
    EXPECT_TRUE(table->getSelectionOrder().empty());
}

// Runs the same five calls in each mode. Mode 0 ignores them. In modes 1 and 2 row 4 replaces row
// 2, and deselecting 4 does not empty the selection. Mode 3 goes {2}, {2, 4}, {4}, {}. Mode 4
// takes the same path but stops at {4}.
TEST_F(TableSelection, SetRowSelectedByMode) {
    struct Case {
        std::int32_t mode;
        Rows after;
    } cases[] = {{0, {}}, {1, {4}}, {2, {4}}, {3, {}}, {4, {4}}};
    make(6, false, 0);
    CFrame& frame = rig.frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        table = new nTable(kTableRect, &frame, 78, nullptr, &rig.editor(), tableFont(), 6, false,
                           24.0f, 2.0f, c.mode);
        frame.addView(table);
        table->addRowNumberColumn(0, 0, 40, 0xff808080u, 0, false);
        table->setRowCount(6);
        table->invalidateRows(false, true);
        // Clears whatever the layout selected by itself, so the modes start alike.
        table->selectRow(-1);
        table->setRowSelected(2, true);
        table->setRowSelected(4, true);
        table->setRowSelected(2, false);
        table->setRowSelected(4, false);  // the last one: mode 4 keeps it
        table->setRowSelected(9, true);   // beyond the rows: ignored
        EXPECT_EQ(selectedBits(), c.after);
        // Takes this mode's table out of the frame before the next one is added.
        frame.removeView(table, true);
    }
}

TEST_F(TableSelection, RowsSelectedBeforeTheirLayoutShowAfterAKeepStateLayout) {
    makeRows(3, 3);
    // The count grows without a layout, so rows 3 to 5 exist for the table but have no row
    // objects.
    table->setRowCount(6);
    table->setRowSelected(5, true);  // no row object yet
    EXPECT_TRUE(table->isRowSelected(5));
    EXPECT_EQ(table->getSelectionOrder(), (Rows{5}));
    // With true as the first argument the selection survives the layout, and the new row objects
    // take their state from the table's bits.
    table->invalidateRows(true, true);
    EXPECT_TRUE(table->getRowObject(5)->isSelected());
    EXPECT_EQ(table->getAnchorRow(), 5);
}

// One key press with the selection before and after it. The fields virt and character are
// alternatives: the cases set one and leave the other 0.
struct KeyCase {
    const char* name;
    std::int32_t mode;
    Rows before;  // selected in this order (the last one is the anchor)
    // -1 leaves the anchor where the calls for before put it.
    std::int32_t anchor;
    unsigned char virt;
    VstInt32 character;
    unsigned char modifier;
    // 1 when the table used the key, -1 when it did not, which includes a move with nowhere to go.
    std::int32_t result;
    Rows after;
};

class KeyCases : public TableTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyCases, KeysMoveOrExtendTheSelection) {
    const KeyCase& c = GetParam();
    makeRows(10, c.mode);
    // Without this the table answers every key with -1, as a later test shows.
    table->setKeyNavigation(true);
    table->selectRow(-1);
    for (std::int32_t r : c.before) table->setRowSelected(r, true);
    if (c.anchor >= 0) {
        // Re-select the anchor last so it becomes the anchor.
        table->setRowSelected(c.anchor, false);
        // With {4, 5, 6} and anchor 4 the order becomes 5, 6, 4: the same bits, but row 4 is now
        // the latest.
        table->setRowSelected(c.anchor, true);
    }
    // The struct holds the character first, then the virtual key, then the modifier; the cases
    // list the virtual key before the character.
    VstKeyCode key{c.character, c.virt, c.modifier};
    EXPECT_EQ(table->onKeyDown(key), c.result) << c.name;
    EXPECT_EQ(selectedBits(), c.after) << c.name;
    // The order names each selected row once (a drag of the selection lists each row once).
    std::vector<std::int32_t> order = table->getSelectionOrder();
    // The order follows the sequence of selecting, so it is sorted to compare with the ascending
    // bits. A row listed twice would make it longer and fail.
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, c.after) << c.name;
    // Extending moves the far end and leaves the anchor in place. Mode 1 is left out because shift
    // acts there as a plain key and the anchor may move along.
    if (c.anchor >= 0 && c.modifier == MODIFIER_SHIFT && c.mode >= 3) {
        EXPECT_EQ(table->getAnchorRow(), c.anchor);
    }
}

// A plain up from {3, 6} goes to 2, counting from the lowest selected row and not from the anchor.
// With shift, the end opposite the anchor moves: down on {4, 5, 6} gives {4, 5, 6, 7} with anchor
// 4 but {5, 6} with anchor 6. Shift and home from anchor 4 adds 0 to 3 and keeps 5 and 6.
// Select-all takes either case of the letter and works in modes 3 and 4, not in 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyCases,
    ::testing::Values(
        KeyCase{"down", 1, {3}, -1, VKEY_DOWN, 0, 0, 1, {4}},
        KeyCase{"down with none", 1, {}, -1, VKEY_DOWN, 0, 0, -1, {}},
        KeyCase{"down at the last row", 1, {9}, -1, VKEY_DOWN, 0, 0, -1, {9}},
        KeyCase{"up", 3, {3, 6}, -1, VKEY_UP, 0, 0, 1, {2}},
        KeyCase{"up at row 0", 1, {0}, -1, VKEY_UP, 0, 0, -1, {0}},
        KeyCase{"end", 3, {3}, -1, VKEY_END, 0, 0, 1, {9}},
        KeyCase{"home", 3, {3}, -1, VKEY_HOME, 0, 0, 1, {0}},
        KeyCase{"shift end from anchor",
                3,
                {4, 5, 6},
                6,
                VKEY_END,
                0,
                MODIFIER_SHIFT,
                1,
                {4, 5, 6, 7, 8, 9}},
        KeyCase{"shift home from anchor",
                3,
                {4, 5, 6},
                4,
                VKEY_HOME,
                0,
                MODIFIER_SHIFT,
                1,
                {0, 1, 2, 3, 4, 5, 6}},
        KeyCase{"shift down, anchor 4: grows",
                3,
                {4, 5, 6},
                4,
                VKEY_DOWN,
                0,
                MODIFIER_SHIFT,
                1,
                {4, 5, 6, 7}},
        KeyCase{"shift down, anchor 6: shrinks from the top",
                3,
                {4, 5, 6},
                6,
                VKEY_DOWN,
                0,
                MODIFIER_SHIFT,
                1,
                {5, 6}},
        KeyCase{"shift up, anchor 6: grows",
                3,
                {4, 5, 6},
                6,
                VKEY_UP,
                0,
                MODIFIER_SHIFT,
                1,
                {3, 4, 5, 6}},
        KeyCase{"shift up, anchor 4: shrinks from the bottom",
                3,
                {4, 5, 6},
                4,
                VKEY_UP,
                0,
                MODIFIER_SHIFT,
                1,
                {4, 5}},
        KeyCase{
            "shift in single mode is a plain key", 1, {4}, 4, VKEY_DOWN, 0, MODIFIER_SHIFT, 1, {5}},
        KeyCase{"ctrl+a in mode 3",
                3,
                {4},
                -1,
                0,
                'a',
                MODIFIER_CONTROL,
                1,
                {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        KeyCase{"ctrl+A in mode 4",
                4,
                {4},
                -1,
                0,
                'A',
                MODIFIER_CONTROL,
                1,
                {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        KeyCase{"ctrl+a in mode 1 is not handled", 1, {4}, -1, 0, 'a', MODIFIER_CONTROL, -1, {4}},
        KeyCase{"other key", 3, {4}, -1, VKEY_SPACE, 0, 0, -1, {4}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) {
        return "case" + std::to_string(info.index);
    });

TEST_F(TableSelection, KeysScrollTheTargetIntoView) {
    makeRows(20, 1);
    table->setKeyNavigation(true);
    // The first picture lays the table out before the key; the second lets the scrolling take
    // effect before visibility is checked.
    rig.picture();
    VstKeyCode end{0, VKEY_END, 0};
    ASSERT_EQ(table->onKeyDown(end), 1);
    rig.picture();
    EXPECT_TRUE(table->isRowVisible(19));
    EXPECT_FALSE(table->isRowVisible(0));
    // The scroll position is a fraction of the way down, so the last row in view puts it near 1.
    EXPECT_GT(table->getScrollY(), 0.99f);
}

TEST_F(TableSelection, WithoutKeyNavigationKeysAndClicksLeaveTheFocus) {
    makeRows(5, 3);
    VstKeyCode down{0, VKEY_DOWN, 0};
    table->selectRow(1);
    EXPECT_EQ(table->onKeyDown(down), -1);
    EXPECT_EQ(selectedBits(), (Rows{1}));
    CPoint where = rowPoint(2);
    table->onMouseDown(where, kLButton);
    // With key navigation off, a click selects but does not take the keyboard focus from other
    // views.
    EXPECT_NE(rig.frame().getFocusView(), table);
    table->setKeyNavigation(true);
    where = rowPoint(3);
    table->onMouseDown(where, kLButton);
    EXPECT_EQ(rig.frame().getFocusView(), table);
}

TEST_F(TableSelection, AltOnTheBarScrollsToTheFirstSelectedRowWithoutADrag) {
    makeRows(20, 3);
    rig.picture();
    ASSERT_TRUE(table->hasVerticalBar());
    // Row 8 is picked before row 5, so scrolling to 5 shows that the lowest row number counts and
    // not the first one picked.
    table->setRowSelected(8, true);
    table->setRowSelected(5, true);
    const CRect& box = table->CView::getViewSize();
    CPoint bar(box.right - 2, box.top + 20);
    // The result tells the frame to send no moves or release for this press, which is why no drag
    // may have started.
    EXPECT_EQ(table->onMouseDown(bar, kLButton | kAlt),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FALSE(table->isDraggingVerticalBar());
    rig.picture();
    // The lowest selected row's top at the top margin.
    EXPECT_NEAR(table->getRowObject(5)->CView::getViewSize().top, 2.0f, 0.5f);
    // Without alt the bar drags.
    bar = CPoint(box.right - 2, box.top + 20);
    table->onMouseDown(bar, kLButton);
    EXPECT_TRUE(table->isDraggingVerticalBar());
    table->onMouseUp(bar, kLButton);
}

TEST_F(TableSelection, RightClickSelectsFirstAndAnEmptyMenuOpensNothing) {
    makeRows(6, 3);
    // The menu is left without entries on purpose: the right click still selects its row and
    // counts as handled, but no menu row remains set.
    auto* menu = new COptionMenu(CRect(0, 0, 1, 1), nullptr, -1);
    table->setRowMenu(menu);
    table->selectRow(1);
    CPoint where = rowPoint(4);
    EXPECT_EQ(table->onMouseDown(where, kRButton),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(selectedBits(), (Rows{4}));
    EXPECT_EQ(table->getMenuRow(), -1);
}

// Reads the table's menu row while the menu reports its choice.
class MenuRowListener : public CControlListener {
public:
    explicit MenuRowListener(nTable*& t) : table(t) {}
    void valueChanged(CControl* control) override {
        // Read inside the callback, because the table sets its menu row back to -1 once the menu
        // is done.
        menuRow = table->getMenuRow();
        value = control->getValue();
        // Passes the change on, so the table still handles the choice as it would without this
        // listener in between.
        table->valueChanged(control);
    }
    nTable*& table;
    // Neither a row nor the -1 for no row, so a callback that never came cannot be mistaken for a
    // result.
    std::int32_t menuRow = -99;
    float value = -1.0f;
};

TEST_F(TableSelection, RowMenuKnowsItsRowAndKeepsAMultiSelection) {
    makeRows(6, 3);
    MenuRowListener listener(table);
    auto* menu = new COptionMenu(CRect(0, 0, 1, 1), &listener, 900);
    menu->addEntry("Copy");
    menu->addEntry("Paste");
    table->setRowMenu(menu);
    table->selectRow(2);
    table->setRowSelected(4, true);
    // Must be in place before the press, for the menu opens and gets its answer within
    // onMouseDown.
    PopupAnswers popup({1});  // the second entry
    CPoint where = rowPoint(4);
    // No release follows: by the time this returns the choice has been reported, the menu row
    // reset and the menu taken out of the table.
    table->onMouseDown(where, kRButton);
    EXPECT_EQ(listener.menuRow, 4);
    EXPECT_FLOAT_EQ(listener.value, 1.0f);
    EXPECT_EQ(selectedBits(), (Rows{2, 4}));  // already selected: the selection stays
    EXPECT_EQ(table->getMenuRow(), -1);
    EXPECT_FALSE(table->isChild(menu));
}

TEST_F(TableSelection, InsertMenuOpensOnTheMarkerWithTheRowCountAsMenuRow) {
    // The second argument gives the table its insert marker. Two of five possible rows are used,
    // which leaves room for another.
    make(5, true, 2);
    table->addRowNumberColumn(0, 0, 40, 0xff808080u, 0, false);
    table->setRowCount(2);
    table->invalidateRows(false, true);
    MenuRowListener listener(table);
    auto* menu = new COptionMenu(CRect(0, 0, 1, 1), &listener, 901);
    menu->addEntry("RAM001");
    table->setInsertMenu(menu);
    PopupAnswers popup({0});
    const CRect& m = table->getInsertMarker()->getViewSize();
    const CRect& box = table->CView::getViewSize();
    // The marker's rectangle is relative to the table, so the table's own corner is added to hit
    // its middle in frame coordinates.
    CPoint where(box.left + (m.left + m.right) / 2, box.top + (m.top + m.bottom) / 2);
    table->onMouseDown(where, kLButton);
    // The marker belongs to no row, so the count stands in: rows 0 and 1 exist, and 2 is the next
    // free index.
    EXPECT_EQ(listener.menuRow, 2);
    EXPECT_EQ(table->getMenuRow(), -1);
}

TEST_F(TableSelection, TabFromTheLastCellOfTheLastRowStaysInTheTable) {
    make(8, false, 1);
    table->addValueTextColumn(0, 0, 60, 300, false, 0xff8bafc6u, 0xff4ca0dfu, 1, true);
    table->addValueTextColumn(1, 70, 60, 400, false, 0xff8bafc6u, 0xff4ca0dfu, 1, true);
    table->setRowCount(3);
    table->invalidateRows(false, true);
    // Lets the text cells take the focus, so that tab navigation has places to stop.
    for (std::int32_t r = 0; r < 3; ++r)
        for (CView* cell : table->getRowObject(r)->getCells()) cell->setWantsFocus(true);
    CFrame& frame = rig.frame();
    CView* lastCell = table->getRowObject(2)->getCells()[1];
    frame.setFocusView(lastCell);
    // false asks for the forward direction. Nothing follows the last cell, yet the answer is true:
    // the table keeps the focus and selects the cell's row.
    EXPECT_TRUE(table->advanceNextFocusView(lastCell, false));
    EXPECT_EQ(frame.getFocusView(), lastCell);
    EXPECT_EQ(selectedBits(), (Rows{2}));

    // From row 0's second cell forward: row 1's first cell, which selects row 1.
    CView* from = table->getRowObject(0)->getCells()[1];
    frame.setFocusView(from);
    EXPECT_TRUE(table->advanceNextFocusView(from, false));
    EXPECT_EQ(frame.getFocusView(), table->getRowObject(1)->getCells()[0]);
    EXPECT_EQ(selectedBits(), (Rows{1}));

    // A view outside the table is not the table's business.
    EXPECT_FALSE(table->advanceNextFocusView(table, false));
    // Leaves no cell focused when the fixture is torn down.
    frame.setFocusView(nullptr);
}

// A table whose rows from 4 on claim modified presses for their cells: there the modifiers
// select nothing of their own, the press selecting as an unmodified one.
class CellClaimingTable : public nTable {
public:
    using nTable::nTable;
    // Decides by row number alone, so the test can compare claimed and unclaimed rows within one
    // table.
    bool modifiedPressReachesCell(nTableRow& row, const CPoint& /*where*/) override {
        ++asked;
        return row.getRowNumber() >= 4;
    }
    // Counts the questions, which lets the test show that a press without modifiers asks none.
    int asked = 0;
};

TEST_F(TableSelection, AModifiedPressClaimedByACellSelectsAsAnUnmodifiedOne) {
    // Keeps the derived type, because the fixture's pointer is a plain nTable and has no asked
    // counter.
    CellClaimingTable* claiming = nullptr;
    // The callback builds the table in place of the fixture's usual one; its row limit and mode
    // repeat the arguments given to make.
    make(33, false, 3, [&](VGEditor* ed, CFrame* f) {
        claiming = new CellClaimingTable(kTableRect, f, 77, nullptr, ed, tableFont(), 33, false,
                                         24.0f, 2.0f, 3);
        return claiming;
    });
    table->addRowNumberColumn(0, 0, 40, 0xff808080u, 0, false);
    table->setRowCount(10);
    table->invalidateRows(false, true);
    struct Case {
        std::int32_t row;
        std::int32_t modifier;
        Rows after;
    };
    // All cases start from row 1. A toggle on row 5 would give {1, 5} and a range to row 6 would
    // give {1, 2, 3, 4, 5, 6}; claimed, they leave just the pressed row. Rows 2 and 3 lie below
    // the claiming limit and follow the usual rules.
    const Case cases[] = {
        {2, kCtrl, {1, 2}},         // the toggle rule
        {5, kCtrl, {5}},            // claimed: an unmodified press on an unselected row
        {6, kShiftKey, {6}},        // claimed range press
        {3, kShiftKey, {1, 2, 3}},  // the range rule
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Resets both the selection and the anchor, so that a case does not build on the one
        // before.
        table->selectRow(1);
        CPoint where = rowPoint(c.row);
        table->onMouseDown(where, kLButton | c.modifier);
        where = rowPoint(c.row);
        table->onMouseUp(where, kLButton | c.modifier);
        EXPECT_EQ(selectedBits(), c.after);
    }
    // Unmodified presses never ask.
    const int asked = claiming->asked;
    CPoint where = rowPoint(5);
    table->onMouseDown(where, kLButton);
    table->onMouseUp(where, kLButton);
    EXPECT_EQ(claiming->asked, asked);
}

}  // namespace
