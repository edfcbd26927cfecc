// The MIDI enable table: a press on a row names that row's switch to the listener before the
// press reaches the switch; presses that hit no row name nothing.

#include "tables/MIDIEnableTable.h"

#include "KitFixture.h"

namespace {

using kittest::Changes;

constexpr std::int32_t kFocusPartParam = 3747;
constexpr std::int32_t kFirstSwitch = 30;

class MIDIEnableTableTest : public kittest::KitTableTest<MIDIEnableTable> {
protected:
    // Label column 0..120, switch column 130..190.
    MIDIEnableTable* openWith(const CRect& rect) {
        open([rect](tabletest::TableTestEditor& ed, CFrame& f, CControlListener* l) {
            return new MIDIEnableTable(rect, &f, 99, l, &ed, kittest::tableFont());
        });
        table->addLabelColumn(0, 0, 120, 0xff808080u, 0, "", true);
        table->addOnOffColumn(1, 130, 60, kFirstSwitch, false, 0xff8bafc6u, 0xff4ca0dfu, true);
        table->setRowCount(14);
        table->invalidateRows(false, true);
        return table;
    }
};

TEST_F(MIDIEnableTableTest, PressOnASwitchReportsItsParameterBeforeTheSwitchToggles) {
    openWith(CRect(10, 20, 310, 420));  // every row shown
    EXPECT_EQ(table->getTag(), -1);
    CPoint where = rowPoint(2, 8.0f + 160.0f);
    table->onMouseDown(where, kLButton);
    CPoint up = where;
    table->onMouseUp(up, 0);
    const Changes changes = widgettest::changesOf(listener);
    ASSERT_GE(changes.size(), 2u);
    EXPECT_EQ(changes[0], (std::pair<std::int32_t, float>{kFocusPartParam, 32.0f}));
    // The switch of row 2 changed after the report, and nothing else did.
    for (std::size_t i = 1; i < changes.size(); ++i) EXPECT_EQ(changes[i].first, 32);
    EXPECT_FLOAT_EQ(changes.back().second, 1.0f);
    EXPECT_TRUE(table->getSelectionOrder().empty());  // the table selects nothing
}

// A press at (x, y) from the table's top-left corner reports nothing.
void expectNoReport(MIDIEnableTable& table, widgettest::RecordingListener& listener, float x,
                    float y) {
    const CRect& r = table.CView::getViewSize();
    CPoint where(r.left + x, r.top + y);
    table.onMouseDown(where, kLButton);
    EXPECT_TRUE(listener.changes.empty());
}

TEST_F(MIDIEnableTableTest, PressBelowTheLastRowReportsNothing) {
    openWith(CRect(10, 20, 310, 420));  // 14 rows end at 2 + 14 x 24 = 338
    rig.picture();
    EXPECT_FALSE(table->hasVerticalBar());
    expectNoReport(*table, listener, 60.0f, 380.0f);
}

TEST_F(MIDIEnableTableTest, PressOnTheVerticalBarReportsNothing) {
    openWith(CRect(10, 20, 310, 220));  // 14 rows do not fit: the vertical bar is shown
    rig.picture();                      // a draw shows the bars the layout asks for
    ASSERT_TRUE(table->hasVerticalBar());
    // Row 2 lies under the point, left of the bar strip it would be reported.
    expectNoReport(*table, listener, 295.0f, 2.0f + 24.0f * 2 + 12.0f);
    CPoint onRow = rowPoint(2, 100.0f);
    table->onMouseDown(onRow, kLButton);
    EXPECT_EQ(widgettest::changesOf(listener), (Changes{{kFocusPartParam, 32.0f}}));
}

}  // namespace
