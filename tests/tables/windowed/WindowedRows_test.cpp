// Windowed rows: a pool of row objects that covers the table's height and is renumbered while
// the content scrolls. The table here adopts the windowed operations the way a product table
// would: its layout, vertical update and press are the windowed ones.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "../model/TableFixture.h"
#include "WidgetRig.h"
#include "editor/CDIB.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/PopupMenu.h"
#include "kit/vst2/AEffect.h"

namespace {

using namespace tabletest;

class WindowedTable : public nTable {
public:
    using nTable::nTable;
    void layoutRows(bool rebuildCells) override { layoutWindowedRows(rebuildCells); }
    void updateScrollY() override { updateScrollYWindowed(); }
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override {
        return handleMouseDownWindowed(where, buttons);
    }
    void prepareWindowedLayout(bool rebuildCells) override {
        ++prepared;
        lastRebuild = rebuildCells;
    }
    int prepared = 0;
    bool lastRebuild = false;
};

// 100 pixels high: a pool of ceil(100 / 24) + 1 = 6 rows.
const CRect kWindowRect(10, 20, 310, 120);

class WindowedRows : public ::testing::Test {
protected:
    // A fresh editor per call, so one test may walk a table of cases.
    WindowedTable* makeWindowed(std::int32_t rowCount, std::int32_t mode,
                                const CRect& rect = kWindowRect, float pitch = 24.0f,
                                bool canAddRows = false, std::int32_t maxRows = 64) {
        windowed = nullptr;
        rigHolder.reset();
        rigHolder = std::make_unique<widgettest::WidgetRig>();
        EXPECT_TRUE(rigHolder->open([&](qoredtest::TestEditor& ed, CFrame& f) {
            windowed = new WindowedTable(rect, &f, 77, &ed, &ed, tableFont(), maxRows, canAddRows,
                                         pitch, 2.0f, mode);
            windowed->setContentMargins(8, 2, 8, 2);
            // Only the vertical direction is under test.
            windowed->setHorizontalScrolling(false);
            f.addView(windowed);
        }));
        windowed->addRowNumberColumn(0, 0, 40, 0xff808080u, 0, false);
        windowed->addValueTextColumn(1, 50, 60, 300, false, 0xff8bafc6u, 0xff4ca0dfu, 1, true);
        windowed->setRowCount(rowCount);
        windowed->ensureRowPool();
        windowed->invalidateRows(false, true);
        draw();  // shows the vertical bar when the content is taller than the table
        return windowed;
    }

    widgettest::WidgetRig& rig() { return *rigHolder; }

    // The point (parent coordinates) in the unused right part of the slot of data row i,
    // unscrolled.
    CPoint rowPoint(std::int32_t i) const {
        const CRect& r = windowed->CView::getViewSize();
        return CPoint(r.left + 200.0f, r.top + 2.0f + 24.0f * float(i) + 12.0f);
    }

    void draw() { rig().picture(); }

    // Requests a scroll by `pixels` from the present position and draws it.
    void scrollBy(float pixels) {
        const float range = windowed->getContentHeight() -
                            windowed->CView::getViewSize().getHeight() - windowed->getMarginTop();
        windowed->setScrollPositionY(windowed->getScrollY() + pixels / range);
        draw();
    }

    std::vector<std::int32_t> poolNumbers() {
        std::vector<std::int32_t> out;
        for (std::int32_t k = 0; k < windowed->getRowObjectCount(); ++k)
            out.push_back(windowed->getRowObject(k)->getRowNumber());
        return out;
    }

    std::unique_ptr<widgettest::WidgetRig> rigHolder;
    WindowedTable* windowed = nullptr;
};

TEST_F(WindowedRows, PoolCoversTheHeightWhateverTheRowCount) {
    struct Case {
        float height;
        float pitch;
        std::int32_t rowCount;
        std::int32_t pool;
    };
    const Case cases[] = {
        {100, 24, 0, 6}, {100, 24, 3, 6}, {100, 24, 50, 6}, {48, 24, 50, 3},
        {50, 24, 50, 4}, {100, 0, 10, 1},  // a pitch of no height makes one row, not endless ones
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "height " << c.height << " pitch " << c.pitch << " rows " << c.rowCount);
        makeWindowed(c.rowCount, 3, CRect(10, 20, 310, 20 + c.height), c.pitch);
        windowed->ensureRowPool();
        EXPECT_EQ(windowed->getRowObjectCount(), c.pool);
        std::int32_t shown = 0;
        for (std::int32_t k = 0; k < windowed->getRowObjectCount(); ++k) {
            nTableRow* row = windowed->getRowObject(k);
            EXPECT_TRUE(windowed->isChild(row));
            EXPECT_EQ(row->getRowNumber(), k);
            if (!row->isHidden()) ++shown;
        }
        EXPECT_EQ(shown, std::min(c.rowCount, c.pool));
    }
}

TEST_F(WindowedRows, ShrinkingTheTableDeletesSurplusPoolRowsThatHoldTheFocus) {
    makeWindowed(20, 3);
    ASSERT_EQ(windowed->getRowObjectCount(), 6);
    nTableRow* last = windowed->getRowObject(5);
    rig().frame().setFocusView(last->getCells().back());
    windowed->CView::setViewSize(CRect(10, 20, 310, 68), true);  // 48 high: 3 rows
    windowed->ensureRowPool();
    EXPECT_EQ(windowed->getRowObjectCount(), 3);
    EXPECT_EQ(rig().frame().getFocusView(), nullptr);
    draw();  // no dangling row among the children (ASan)
}

TEST_F(WindowedRows, LayoutNumbersThePoolHidesRowsBeyondTheCountAndPlacesTheMarker) {
    makeWindowed(4, 3, kWindowRect, 24.0f, true, 10);
    EXPECT_GE(windowed->prepared, 1);
    EXPECT_TRUE(windowed->lastRebuild);  // columns were added before the first layout
    EXPECT_EQ(poolNumbers(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
    for (std::int32_t k = 0; k < 6; ++k) {
        nTableRow* row = windowed->getRowObject(k);
        EXPECT_EQ(row->isHidden(), k >= 4) << k;
        EXPECT_FLOAT_EQ(row->CView::getViewSize().top, 2.0f + 24.0f * float(k)) << k;
        // The table can grow: the last data row keeps its separator.
        EXPECT_TRUE(row->getSeparatorBelow()) << k;
    }
    nTableInsert* marker = windowed->getInsertMarker();
    ASSERT_TRUE(windowed->isChild(marker));
    const CRect slot = marker->getViewSize();
    EXPECT_FLOAT_EQ(slot.top, 2.0f + 4.0f * 24.0f);
    EXPECT_FLOAT_EQ(slot.getWidth(), 40.0f);
    EXPECT_FLOAT_EQ((slot.left + slot.right) * 0.5f, (8.0f + 300.0f - 8.0f) * 0.5f);

    // Full: no marker, no separator under the last data row.
    windowed->setRowCount(10);
    windowed->invalidateRows(false, true);
    EXPECT_FALSE(windowed->isChild(marker));
    windowed->setRowCount(3);
    windowed->invalidateRows(false, true);
    EXPECT_TRUE(windowed->isChild(marker));
}

TEST_F(WindowedRows, FullTableDropsTheLastSeparator) {
    makeWindowed(4, 3, kWindowRect, 24.0f, false);
    EXPECT_TRUE(windowed->getRowObject(2)->getSeparatorBelow());
    EXPECT_FALSE(windowed->getRowObject(3)->getSeparatorBelow());
}

TEST_F(WindowedRows, ScrollingSixtyPixelsRenumbersByTwoAndMovesTwelve) {
    struct Case {
        std::int32_t rowCount;
        std::vector<bool> hidden;
    };
    const Case cases[] = {
        {20, {false, false, false, false, false, false}},
        // Rows 2..7 shown by the pool; data row 7 does not exist.
        {7, {false, false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowCount);
        makeWindowed(c.rowCount, 3);
        ASSERT_TRUE(windowed->hasVerticalBar());
        windowed->selectRow(3);
        scrollBy(60.0f);
        EXPECT_EQ(poolNumbers(), (std::vector<std::int32_t>{2, 3, 4, 5, 6, 7}));
        EXPECT_FLOAT_EQ(windowed->getLastScrollDeltaY(), -60.0f);
        for (std::int32_t k = 0; k < 6; ++k) {
            nTableRow* row = windowed->getRowObject(k);
            // 2 + 24k moved up by 12: data row 2 starts at -10, as after a plain 60-pixel scroll.
            EXPECT_FLOAT_EQ(row->CView::getViewSize().top, -10.0f + 24.0f * float(k)) << k;
            EXPECT_FLOAT_EQ(row->getMouseableArea().top, -10.0f + 24.0f * float(k)) << k;
            EXPECT_EQ(row->isHidden(), c.hidden[std::size_t(k)]) << k;
            // The selection follows the data row, not the pool row.
            EXPECT_EQ(row->isSelected(), row->getRowNumber() == 3) << k;
        }
        EXPECT_TRUE(windowed->isDataRowVisible(3));
        EXPECT_FALSE(windowed->isDataRowVisible(2));  // starts above the top
        EXPECT_FALSE(windowed->isDataRowVisible(1));  // no pool row shows it

        // And back to the top: numbers and places as laid out.
        windowed->setScrollPositionY(0.0f);
        draw();
        EXPECT_EQ(poolNumbers(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
        EXPECT_FLOAT_EQ(windowed->getRowObject(0)->CView::getViewSize().top, 2.0f);
        EXPECT_FLOAT_EQ(windowed->getScrollY(), 0.0f);
    }
}

TEST_F(WindowedRows, ScrollStopsAtTheVirtualEnds) {
    makeWindowed(20, 3);  // content 20 x 24 + 4 = 484, range 382
    // Position 1 moves by the whole range, as the plain table does: the last row ends at 100.
    windowed->setScrollPositionY(1.0f);
    draw();
    nTableRow* last = windowed->getPoolRowShowing(19);
    ASSERT_NE(last, nullptr);
    EXPECT_FLOAT_EQ(last->CView::getViewSize().bottom, 100.0f);
    // A request far past the end from the top stops with the last data row's bottom at the
    // visible height less the bottom margin; no pool row runs past the data.
    windowed->setScrollPositionY(0.0f);
    draw();
    windowed->setScrollPositionY(5.0f);
    draw();
    last = windowed->getPoolRowShowing(19);
    ASSERT_NE(last, nullptr);
    EXPECT_FLOAT_EQ(last->CView::getViewSize().bottom, 100.0f - 2.0f);
    EXPECT_FLOAT_EQ(windowed->getScrollY(), 1.0f);
    // A request past the start brings data row 0 to the top margin, not below it.
    windowed->setScrollPositionY(-3.0f);
    draw();
    ASSERT_NE(windowed->getPoolRowShowing(0), nullptr);
    EXPECT_FLOAT_EQ(windowed->getPoolRowShowing(0)->CView::getViewSize().top, 2.0f);
    EXPECT_EQ(poolNumbers(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(WindowedRows, InsertMarkerFollowsTheContent) {
    makeWindowed(10, 3, kWindowRect, 24.0f, true, 20);
    const float before = windowed->getInsertMarker()->getViewSize().top;
    scrollBy(60.0f);
    EXPECT_FLOAT_EQ(windowed->getInsertMarker()->getViewSize().top, before - 60.0f);
}

TEST_F(WindowedRows, ScrollToDataRowRequestsItsTopOrZeroWhenNothingIsHidden) {
    makeWindowed(20, 3);
    windowed->scrollToDataRow(10);
    draw();
    ASSERT_NE(windowed->getPoolRowShowing(10), nullptr);
    EXPECT_FLOAT_EQ(windowed->getPoolRowShowing(10)->CView::getViewSize().top, 2.0f);
    windowed->scrollToDataRow(20);  // beyond the count: ignored
    windowed->scrollToDataRow(-1);
    draw();
    EXPECT_FLOAT_EQ(windowed->getPoolRowShowing(10)->CView::getViewSize().top, 2.0f);

    // Two rows in a 100-pixel table: the range is below 0, the position 0, never NaN.

    makeWindowed(2, 3);
    windowed->scrollToDataRow(1);
    draw();
    EXPECT_FLOAT_EQ(windowed->getScrollY(), 0.0f);
    EXPECT_FLOAT_EQ(windowed->getRowObject(0)->CView::getViewSize().top, 2.0f);
}

TEST_F(WindowedRows, DataRowSelectionReachesRowsOutsideThePool) {
    makeWindowed(20, 3);
    windowed->setDataRowSelected(15, true);  // no pool row shows it
    EXPECT_TRUE(windowed->isRowSelected(15));
    EXPECT_EQ(windowed->getSelectionOrder(), (std::vector<std::int32_t>{15}));
    windowed->setDataRowSelected(2, true);
    EXPECT_TRUE(windowed->getRowObject(2)->isSelected());
    windowed->scrollToDataRow(14);
    draw();
    ASSERT_NE(windowed->getPoolRowShowing(15), nullptr);
    EXPECT_TRUE(windowed->getPoolRowShowing(15)->isSelected());
    EXPECT_FALSE(windowed->getPoolRowShowing(16)->isSelected());

    // A range click from the last selected row covers data rows no pool row shows.
    windowed->setScrollPositionY(0.0f);
    draw();
    windowed->selectRow(1);
    windowed->setDataRowSelected(19, true);
    CPoint where = rowPoint(3);
    windowed->onMouseDown(where, kLButton | fineModifier.load());
    for (std::int32_t i = 0; i < 20; ++i)
        EXPECT_EQ(windowed->isRowSelected(i), i == 1 || i >= 3) << i;
    EXPECT_EQ(windowed->getSelectionOrder().back(), 3);
    EXPECT_TRUE(windowed->getRowObject(4)->isSelected());
}

TEST_F(WindowedRows, AltOnTheBarScrollsToTheFirstSelectedDataRow) {
    makeWindowed(20, 3);
    windowed->setDataRowSelected(12, true);
    windowed->setDataRowSelected(10, true);
    const CRect& r = windowed->CView::getViewSize();
    CPoint onBar(r.right - 3, r.top + 50);
    windowed->onMouseDown(onBar, kLButton | kAlt);
    draw();
    // Data row 10 is shown by no pool row before the press: the position follows the data row.
    ASSERT_NE(windowed->getPoolRowShowing(10), nullptr);
    EXPECT_FLOAT_EQ(windowed->getPoolRowShowing(10)->CView::getViewSize().top, 2.0f);
}

TEST_F(WindowedRows, InsertMarkerOpensItsMenuOnlyWhenThereIsOne) {
    makeWindowed(2, 3, kWindowRect, 24.0f, true, 10);
    windowed->selectRow(1);
    const CRect slot = windowed->getInsertMarker()->getViewSize();
    CPoint where(kWindowRect.left + (slot.left + slot.right) * 0.5f,
                 kWindowRect.top + (slot.top + slot.bottom) * 0.5f);
    // No insert menu: a click outside the rows (mode 3 clears the selection).
    windowed->onMouseDown(where, kLButton);
    EXPECT_EQ(windowed->countSelectedRows(), 0);

    auto* menu = new COptionMenu(CRect(0, 0, 0, 0), nullptr, 0);
    windowed->setInsertMenu(menu);  // the table owns the reference
    windowed->selectRow(1);
    std::int32_t seenMenuRow = -2;
    ScriptedPopupMenu popups;
    popups.cancelNext();
    popups.whileOpen = [&](const PopupMenuRequest&) { seenMenuRow = windowed->getMenuRow(); };
    setPopupMenuHost(&popups);
    windowed->onMouseDown(where, kLButton);
    setPopupMenuHost(nullptr);
    EXPECT_EQ(popups.shown().size(), 1u);
    EXPECT_EQ(seenMenuRow, 2);
    EXPECT_EQ(windowed->getMenuRow(), -1);
    EXPECT_EQ(windowed->countSelectedRows(), 1);  // the menu changed no selection
}

TEST_F(WindowedRows, TagAtAFramePoint) {
    makeWindowed(20, 3);
    const CRect& r = windowed->CView::getViewSize();
    // Value column at 50..110 of the row, tag 300 per row.
    EXPECT_EQ(windowed->getTagAtPoint(CPoint(r.left + 8 + 80, r.top + 2 + 24 + 12)), 301);
    // The row-number label is no control; the vertical bar's strip answers -1.
    EXPECT_EQ(windowed->getTagAtPoint(CPoint(r.left + 8 + 20, r.top + 2 + 12)), -1);
    EXPECT_EQ(windowed->getTagAtPoint(CPoint(r.right - 3, r.top + 2 + 12)), -1);
    // After a scroll the pool row under the point shows another data row.
    scrollBy(60.0f);
    EXPECT_EQ(windowed->getTagAtPoint(CPoint(r.left + 8 + 80, r.top + 2 + 12)), 303);
}

// focusNeighbourRow runs on the GUI thread under the view-tree lock while a render thread draws;
// a call that waited for the render thread to apply its scroll would never return.
TEST_F(WindowedRows, FocusNeighbourRowReturnsWithoutWaitingForTheRenderThread) {
    makeWindowed(20, 1);
    CFrame& frame = rig().frame();
    auto& viewLock = frame.getViewLock();
    std::atomic<bool> stop{false};
    std::atomic<int> draws{0};
    std::thread render([&] {
        const CRect size = frame.getViewSize();
        auto picture = std::make_unique<CDIB>(int(size.getWidth()), int(size.getHeight()), false);
        COffscreenContext context(picture.get());
        while (!stop.load()) {
            std::lock_guard<std::recursive_timed_mutex> guard(viewLock);
            windowed->drawRect(&context, windowed->CView::getViewSize());
            ++draws;
        }
    });

    // Each call under the view-tree lock, as an event handler holds it; a hang fails the test
    // after a generous deadline instead of blocking the run.
    auto call = [&](std::int32_t dataRow, bool up) {
        std::promise<bool> done;
        std::future<bool> result = done.get_future();
        std::thread gui([&] {
            std::lock_guard<std::recursive_timed_mutex> guard(viewLock);
            nTableRow* row = windowed->getPoolRowShowing(dataRow);
            done.set_value(row ? windowed->focusNeighbourRow(row, up) : false);
        });
        if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << "focusNeighbourRow did not return";
            std::_Exit(1);
        }
        gui.join();
        return result.get();
    };

    struct Case {
        std::int32_t from;
        bool up;
        std::int32_t selected;
    };
    {
        std::lock_guard<std::recursive_timed_mutex> guard(viewLock);
        windowed->selectRow(7);
    }
    // The first row upwards: true, nothing changes.
    EXPECT_TRUE(call(0, true));
    {
        std::lock_guard<std::recursive_timed_mutex> guard(viewLock);
        EXPECT_TRUE(windowed->isRowSelected(7));
        EXPECT_EQ(poolNumbers(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
    }

    // Data row 2 to 3 stays in view; 3 to 4 (at 98..122 of 100) needs a scroll, which has been
    // applied by the time the call returns.
    const Case middle[] = {{2, false, 3}, {3, false, 4}, {4, true, 3}};
    for (const Case& c : middle) {
        SCOPED_TRACE(c.from);
        call(c.from, c.up);
        std::lock_guard<std::recursive_timed_mutex> guard(viewLock);
        EXPECT_TRUE(windowed->isRowSelected(c.selected));
        EXPECT_TRUE(windowed->isDataRowVisible(c.selected));
    }

    // The last row downwards: true, nothing moves.
    {
        std::unique_lock<std::recursive_timed_mutex> guard(viewLock);
        windowed->scrollToDataRow(19);
        guard.unlock();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int seen = draws.load();
             draws.load() < seen + 3 && std::chrono::steady_clock::now() < deadline;)
            std::this_thread::yield();
    }
    std::vector<std::int32_t> before;
    {
        std::lock_guard<std::recursive_timed_mutex> guard(viewLock);
        before = poolNumbers();
    }
    EXPECT_TRUE(call(19, false));
    {
        std::lock_guard<std::recursive_timed_mutex> guard(viewLock);
        EXPECT_EQ(poolNumbers(), before);
        EXPECT_TRUE(windowed->isRowSelected(3));
    }

    stop = true;
    render.join();
}

TEST_F(WindowedRows, FocusNeighbourRowRefusesViewsThatAreNotItsRows) {
    makeWindowed(20, 1);
    nTableRow* row = windowed->getRowObject(1);
    EXPECT_FALSE(windowed->focusNeighbourRow(nullptr, true));
    EXPECT_FALSE(windowed->focusNeighbourRow(row->getCells().front(), true));  // a grandchild
    EXPECT_FALSE(windowed->focusNeighbourRow(windowed->getInsertMarker(), true));
}

}  // namespace
