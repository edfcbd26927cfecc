// The table model: row count and columns, layouts (reuse, keep-state, the insert marker, the
// never-empty modes), the table lock against drawing and refreshing, and what a layout does to a
// child that holds the mouse or the keyboard focus.

#include <gtest/gtest.h>

#include <vector>

#include "TableFixture.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "widgets/CTTText.h"

namespace {

using namespace tabletest;

using TableModel = TableTest;

TEST_F(TableModel, RowCountIsClampedAndTakesEffectAtTheNextLayout) {
    make(33, true, 2);
    table->addRowNumberColumn(0, 0, 40, 0xff808080u, 0, false);
    table->setRowCount(50);
    EXPECT_EQ(table->getRowCount(), 33);
    EXPECT_EQ(table->getRowObjectCount(), 0);
    table->setRowCount(-4);
    EXPECT_EQ(table->getRowCount(), 0);
    table->setRowCount(50);
    table->invalidateRows(false, true);
    EXPECT_EQ(table->getRowObjectCount(), 33);
}

TEST_F(TableModel, ColumnPositionsAppendInsertOrAreIgnored) {
    make(4, false, 0);
    table->addLabelColumn(0, 0, 10, 0, 0, "a", false);
    table->addLabelColumn(1, 10, 10, 0, 0, "b", false);
    table->addLabelColumn(3, 20, 10, 0, 0, "c", false);   // count + 1: appended
    table->addLabelColumn(5, 30, 10, 0, 0, "x", false);   // count + 2: ignored
    table->addLabelColumn(-1, 30, 10, 0, 0, "x", false);  // negative: ignored
    table->addLabelColumn(0, 40, 10, 0, 0, "d", false);   // before the first
    table->removeColumn(4);                               // count: ignored
    table->removeColumn(-1);
    std::string order;
    for (const nTableColumn& c : table->getColumns()) order += c.text;
    EXPECT_EQ(order, "dabc");
    EXPECT_EQ(table->getColumnWidth(3), 10.0f);
    EXPECT_EQ(table->getColumnWidth(4), 0.0f);
    table->removeColumn(0);
    EXPECT_EQ(table->getColumnCount(), 3);
}

TEST_F(TableModel, NeverEmptyModeSelectsRowZeroAndAnEmptyTableNothing) {
    makeRows(5, 2);
    EXPECT_EQ(selectedBits(), std::vector<std::int32_t>{0});
    EXPECT_EQ(table->getSelectionOrder(), std::vector<std::int32_t>{0});
    EXPECT_TRUE(table->getRowObject(0)->isSelected());
    table->setRowCount(0);
    table->invalidateRows(false, true);
    EXPECT_EQ(table->countSelectedRows(), 0);
    EXPECT_TRUE(table->getSelectionOrder().empty());
}

TEST_F(TableModel, InsertMarkerSitsCentredInTheNextSlotUntilTheTableIsFull) {
    make(4, true, 2);
    ASSERT_NE(table->getInsertMarker(), nullptr);
    table->addRowNumberColumn(0, 0, 40, 0xff808080u, 0, false);
    table->setRowCount(3);
    table->invalidateRows(false, true);
    nTableInsert* marker = table->getInsertMarker();
    EXPECT_TRUE(table->isChild(marker));
    // Slot 4: top 2 + 3 x 24; centred between 8 and 300 - 8.
    const CRect& r = marker->getViewSize();
    EXPECT_FLOAT_EQ(r.getWidth(), 40.0f);
    EXPECT_FLOAT_EQ(r.top, 74.0f);
    EXPECT_FLOAT_EQ(r.bottom, 98.0f);
    EXPECT_FLOAT_EQ((r.left + r.right) / 2.0f, (8.0f + 292.0f) / 2.0f);
    EXPECT_EQ(marker->getText(), "+");
    EXPECT_EQ(marker->getFontSize(), 21);  // the large control size + 6
    EXPECT_EQ(marker->getAlignment(), 1);
    EXPECT_EQ(marker->getVerticalOffset(), -2.0f);
    EXPECT_EQ(marker->getColour(), 0xff8bafc6u);
    table->computeContentHeight();
    EXPECT_FLOAT_EQ(table->getContentHeight(), 100.0f);  // 4 slots x 24 + 2 + 2
    EXPECT_TRUE(table->getRowObject(2)->getSeparatorBelow());

    table->setRowCount(4);
    table->invalidateRows(false, true);
    EXPECT_FALSE(table->isChild(marker));
    EXPECT_TRUE(marker->getViewSize().isEmpty());
    EXPECT_FALSE(table->getRowObject(3)->getSeparatorBelow());
    EXPECT_TRUE(table->getRowObject(2)->getSeparatorBelow());
    table->computeContentHeight();
    EXPECT_FLOAT_EQ(table->getContentHeight(), 100.0f);  // 4 rows, no marker slot
}

TEST_F(TableModel, TableWithoutGrowthHasNoMarkerAndNoLastSeparator) {
    makeRows(3, 0);
    EXPECT_EQ(table->getInsertMarker(), nullptr);
    EXPECT_FALSE(table->getRowObject(2)->getSeparatorBelow());
    // Rows that were the last before the table grew show their line again; the new last none.
    for (std::int32_t rows : {1, 3, 4}) {
        table->setRowCount(rows);
        table->invalidateRows(false, true);
        for (std::int32_t r = 0; r < rows; ++r)
            EXPECT_EQ(table->getRowObject(r)->getSeparatorBelow(), r != rows - 1) << rows << r;
    }
}

TEST_F(TableModel, DrawWhileAnotherThreadHoldsTheLockLaysOutLater) {
    make(8, false, 0);
    table->addRowNumberColumn(0, 0, 40, 0xff808080u, 0, false);
    table->setRowCount(3);
    table->invalidateRows(false, false);
    {
        LockHolder holder(*table);
        rig.picture();
        EXPECT_FALSE(table->wasLaidOutThisDraw());
        EXPECT_EQ(table->getRowObjectCount(), 0);
        EXPECT_TRUE(table->isLayoutRequested());
    }
    rig.picture();
    EXPECT_TRUE(table->wasLaidOutThisDraw());
    EXPECT_EQ(table->getRowObjectCount(), 3);
    rig.picture();
    EXPECT_FALSE(table->wasLaidOutThisDraw());  // one request, one layout
}

TEST_F(TableModel, RefreshRowsAnswersFalseWhileTheLockIsBusy) {
    makeRows(3, 0);
    {
        LockHolder holder(*table);
        EXPECT_FALSE(table->refreshRows());
    }
    EXPECT_TRUE(table->refreshRows());
}

TEST_F(TableModel, KeepStateKeepsSelectionAndAnchorOtherwiseBothGo) {
    makeRows(6, 3);
    table->selectRow(2);
    table->setRowSelected(4, true);
    table->invalidateRows(true, true);
    EXPECT_EQ(selectedBits(), (std::vector<std::int32_t>{2, 4}));
    EXPECT_EQ(table->getAnchorRow(), 4);
    EXPECT_TRUE(table->getRowObject(4)->isSelected());
    table->invalidateRows(false, true);
    EXPECT_TRUE(selectedBits().empty());
    EXPECT_TRUE(table->getSelectionOrder().empty());
    EXPECT_EQ(table->getAnchorRow(), -1);
}

TEST_F(TableModel, RowsAreReusedAndCellsRebuiltOnlyAfterAColumnChange) {
    make(8, false, 0);
    table->addRowNumberColumn(0, 0, 40, 0xff808080u, 0, false);
    table->addValueTextColumn(1, 50, 60, 300, false, 0xff8bafc6u, 0xff4ca0dfu, 1, true);
    table->setRowCount(4);
    table->invalidateRows(false, true);
    nTableRow* row1 = table->getRowObject(1);
    ASSERT_EQ(row1->getCells().size(), 2u);
    // A value only the old cell holds tells a kept cell from a rebuilt one (a new cell may take
    // the old one's address).
    table->setCellValue(1, 301, 0.75f);
    auto valueOfCell = [&] { return dynamic_cast<CControl*>(row1->getCells()[1])->getValue(); };

    table->invalidateRows(false, true);
    EXPECT_EQ(table->getRowObject(1), row1);
    EXPECT_EQ(valueOfCell(), 0.75f);

    table->addLabelColumn(2, 120, 30, 0xff808080u, 0, "L", false);
    table->invalidateRows(false, true);
    EXPECT_EQ(table->getRowObject(1), row1);
    ASSERT_EQ(row1->getCells().size(), 3u);
    EXPECT_EQ(valueOfCell(), 0.0f);

    table->setRowCount(2);
    table->invalidateRows(false, true);
    EXPECT_EQ(table->getRowObjectCount(), 2);
    EXPECT_EQ(table->getNbViews(), 2);
}

// A product table's release handler, as a layout calls it for a child holding the mouse: the
// base press and release answer 3 and 2 while the layout runs.
class ReleaseProbeTable : public nTable {
public:
    using nTable::nTable;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override {
        if (layoutInProgress.isSet()) {
            ++calls;
            seenButtons = buttons;
            CPoint p = where;
            pressResult = nTable::onMouseDown(p, buttons);
            releaseResult = nTable::onMouseUp(p, buttons);
            return releaseResult;
        }
        return nTable::onMouseUp(where, buttons);
    }
    int calls = 0;
    std::int32_t seenButtons = 0;
    CMouseEventResult pressResult = kMouseEventNotImplemented;
    CMouseEventResult releaseResult = kMouseEventNotImplemented;
};

TEST_F(TableModel, PressAndReleaseDuringALayoutAreAnsweredWithoutEffect) {
    ReleaseProbeTable* probe = nullptr;
    make(8, false, 1, [&](VGEditor* ed, CFrame* f) {
        probe = new ReleaseProbeTable(kTableRect, f, 77, &rig.editor(), ed, tableFont(), 8, false,
                                      24.0f, 2.0f, 1);
        return probe;
    });
    table->addValueTextColumn(0, 0, 100, 300, false, 0xff8bafc6u, 0xff4ca0dfu, 1, true);
    table->setRowCount(3);
    table->invalidateRows(false, true);
    // A press on row 1's value text: the text keeps the mouse for its drag.
    CPoint where(kTableRect.left + 8 + 50, kTableRect.top + 2 + 24 + 12);
    ASSERT_EQ(table->onMouseDown(where, kLButton), kMouseEventHandled);
    ASSERT_NE(table->getMouseDownView(), nullptr);
    EXPECT_EQ(selectedBits(), std::vector<std::int32_t>{1});

    table->invalidateRows(true, true);
    EXPECT_EQ(probe->calls, 1);
    EXPECT_EQ(probe->seenButtons, kLButton);
    EXPECT_EQ(probe->pressResult, kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(probe->releaseResult, kMouseEventNotHandled);
    EXPECT_EQ(table->getMouseDownView(), nullptr);
    EXPECT_EQ(selectedBits(), std::vector<std::int32_t>{1});  // the inner press changed nothing
}

TEST_F(TableModel, RowsEndAtTheVerticalBarAfterTheLayoutThatShowsIt) {
    makeRows(20, 0);  // 20 x 24 rows in 200 pixels
    table->invalidateRows(false, false);
    rig.picture();
    ASSERT_TRUE(table->wasLaidOutThisDraw());
    ASSERT_TRUE(table->hasVerticalBar());
    EXPECT_FLOAT_EQ(table->getRowObject(0)->CView::getViewSize().getWidth(), 300 - 16 - 13);
    rig.picture();  // no layout, no further narrowing
    EXPECT_FLOAT_EQ(table->getRowObject(0)->CView::getViewSize().getWidth(), 300 - 16 - 13);
}

TEST_F(TableModel, ALayoutDeletingTheCellWithAnOpenEntryFieldClosesItFirst) {
    make(8, false, 0);
    table->addValueTextColumn(0, 0, 100, 300, false, 0xff8bafc6u, 0xff4ca0dfu, 1, true);
    table->setRowCount(3);
    table->invalidateRows(false, true);
    auto* cell = dynamic_cast<CTTText*>(table->getRowObject(2)->getCells()[0]);
    ASSERT_NE(cell, nullptr);
    CFrame& frame = rig.frame();
    cell->setWantsFocus(true);
    frame.setFocusView(cell);
    ASSERT_EQ(frame.getFocusView(), cell);
    ASSERT_TRUE(cell->isEntryFieldOpen());

    table->setRowCount(1);
    table->invalidateRows(false, true);  // deletes row 2 and its cell (ASan watches)
    EXPECT_EQ(frame.getFocusView(), nullptr);
    // The field closed through the focus: the gesture it opened is closed too.
    const std::vector<std::string> gestures = rig.gestures();
    EXPECT_EQ(gestures, (std::vector<std::string>{"beginEdit 302", "endEdit 302"}));
    rig.picture();

    // Rebuilding cells after a column change: the same for a focused cell of a kept row.
    auto* kept = dynamic_cast<CTTText*>(table->getRowObject(0)->getCells()[0]);
    kept->setWantsFocus(true);
    frame.setFocusView(kept);
    table->addLabelColumn(1, 120, 20, 0, 0, "x", false);
    table->invalidateRows(false, true);
    EXPECT_EQ(frame.getFocusView(), nullptr);
    rig.picture();
}

TEST_F(TableModel, DestructorReleasesTheMenusItOwns) {
    make(4, true, 2);
    auto* rowMenu = new COptionMenu(CRect(0, 0, 1, 1), nullptr, -1);
    auto* insertMenu = new COptionMenu(CRect(0, 0, 1, 1), nullptr, -1);
    rowMenu->remember();  // the test's own reference keeps it readable after the table goes
    insertMenu->remember();
    table->setRowMenu(rowMenu);
    table->setInsertMenu(insertMenu);
    EXPECT_EQ(rowMenu->getNbReference(), 2);
    rig.frame().removeView(table, true);
    table = nullptr;
    EXPECT_EQ(rowMenu->getNbReference(), 1);
    EXPECT_EQ(insertMenu->getNbReference(), 1);
    rowMenu->forget();
    insertMenu->forget();
}

}  // namespace
