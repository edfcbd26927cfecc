// The bank table: its insert menu of bank names against the editor's bank list, the row menu
// that the RAM bank does not get, and which selections it reports.

#include "tables/BankTable.h"

#include "KitFixture.h"
#include "kit/gui/COptionMenu.h"
#include "tables/TableProduct.h"
#include "tables/nTableInsert.h"

namespace {

using kittest::Changes;
using kittest::Rows;

constexpr std::int32_t kSelectedBank = 3821;
constexpr std::int32_t kInsertMenuTag = 3820;
constexpr std::int32_t kRemoveTag = 3843;
constexpr std::int32_t kBankName = 600;  // a tag of the tests' own

class BankTableTest : public kittest::KitTableTest<BankTable> {
protected:
    BankTable* openWithRows(std::int32_t rows) {
        open([](tabletest::TableTestEditor& ed, CFrame& f, CControlListener* l) {
            return new BankTable(kittest::kTableRect, &f, 5, l, &ed, kittest::tableFont());
        });
        table->addNameTextColumn(0, 0, 200, kBankName, true, 0xff808080u, 0, true);
        table->setRowCount(rows);
        table->invalidateRows(false, true);
        return table;
    }
    // Presses the "+" marker and answers the insert menu with a cancel.
    std::vector<PopupEntry> insertMenuEntries() {
        kittest::ScriptedPopups popups;
        const CRect& m = table->getInsertMarker()->getViewSize();
        const CRect& box = table->CView::getViewSize();
        CPoint where(box.left + (m.left + m.right) / 2, box.top + (m.top + m.bottom) / 2);
        table->onMouseDown(where, kLButton);
        if (popups.host.shown().size() != 1) return {};
        return popups.host.shown().front().entries;
    }
};

TEST_F(BankTableTest, InsertMenuDisablesTheBanksTheListHolds) {
    openWithRows(2);
    rig.state().setBankList(tabletest::makeBankList({1, 100}));
    std::vector<PopupEntry> entries = insertMenuEntries();
    ASSERT_EQ(entries.size(), 33u);
    EXPECT_EQ(entries[0].title, "RAM001");
    EXPECT_EQ(entries[1].title, "CRD096");
    EXPECT_EQ(entries[5].title, "CRD100");
    EXPECT_EQ(entries[32].title, "CRD127");
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].enabled, i != 0 && i != 5) << entries[i].title;

    // Without a list every entry is enabled again (the last opening's marks do not stay).
    rig.state().setBankList(nullptr);
    entries = insertMenuEntries();
    ASSERT_EQ(entries.size(), 33u);
    for (const PopupEntry& entry : entries) EXPECT_TRUE(entry.enabled) << entry.title;
}

TEST_F(BankTableTest, InsertChoiceReachesTheListenerWithTheEntryIndex) {
    openWithRows(1);
    kittest::ScriptedPopups popups;
    popups.host.answer({4});
    const CRect& m = table->getInsertMarker()->getViewSize();
    const CRect& box = table->CView::getViewSize();
    CPoint where(box.left + (m.left + m.right) / 2, box.top + (m.top + m.bottom) / 2);
    table->onMouseDown(where, kLButton);
    EXPECT_EQ(kittest::Changes(widgettest::changesOf(listener)), (Changes{{kInsertMenuTag, 4.0f}}));
}

TEST_F(BankTableTest, RowMenuOffersRemoveOnEveryRowButTheRamBank) {
    openWithRows(3);
    kittest::ScriptedPopups popups;
    CPoint first = rowPoint(0);
    table->onMouseDown(first, kRButton);
    EXPECT_TRUE(popups.host.shown().empty());  // an empty menu does not open

    popups.host.answer({0});
    CPoint second = rowPoint(2);
    table->onMouseDown(second, kRButton);
    ASSERT_EQ(popups.host.shown().size(), 1u);
    ASSERT_EQ(popups.host.shown()[0].entries.size(), 1u);
    EXPECT_EQ(popups.host.shown()[0].entries[0].title, "Remove");
    const Changes changes = widgettest::changesOf(listener);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), (std::pair<std::int32_t, float>{kRemoveTag, 0.0f}));

    // The menu opens on row 0 again after other rows' openings: still nothing.
    CPoint again = rowPoint(0);
    table->onMouseDown(again, kRButton);
    EXPECT_EQ(popups.host.shown().size(), 1u);
}

TEST_F(BankTableTest, ReportsSelectionsButNotDeselectionsNorTheLayoutsOwnChoice) {
    openWithRows(3);
    // The layout selected row 0 by itself (single selection never left empty): not reported.
    EXPECT_EQ(selectedBits(), (Rows{0}));
    EXPECT_TRUE(listener.changes.empty());

    table->selectRow(2);
    table->setRowSelected(2, false);
    EXPECT_EQ(widgettest::changesOf(listener), (Changes{{kSelectedBank, 2.0f}}));
    EXPECT_EQ(selectedBits(), (Rows{2}));  // single selection: deselecting is ignored

    // Selecting goes through selectRow in single selection, which reports too: every report
    // names the new row.
    listener.changes.clear();
    table->setRowSelected(1, true);
    ASSERT_FALSE(listener.changes.empty());
    for (const auto& change : widgettest::changesOf(listener))
        EXPECT_EQ(change, (std::pair<std::int32_t, float>{kSelectedBank, 1.0f}));

    listener.changes.clear();
    table->selectRow(-1);
    EXPECT_EQ(widgettest::changesOf(listener), (Changes{{kSelectedBank, -1.0f}}));

    // A click on a row selects and reports it; a click below the rows keeps the selection.
    listener.changes.clear();
    CPoint onRow = rowPoint(1, 250.0f);
    table->onMouseDown(onRow, kLButton);
    CPoint below = rowPoint(6, 250.0f);
    table->onMouseDown(below, kLButton);
    EXPECT_EQ(widgettest::changesOf(listener), (Changes{{kSelectedBank, 1.0f}}));
    EXPECT_EQ(selectedBits(), (Rows{1}));
}

TEST_F(BankTableTest, KickColumnsAddedAtTheFollowingPositionsAreAllAppended) {
    openWithRows(2);
    const char* icons[] = {"\xEF\x83\x8B", "\xEF\x83\x8C", "\xEF\x84\x94", "\xEF\x83\x87"};
    for (std::int32_t i = 0; i < 4; ++i)
        table->addKickButtonColumn(i + 2, 200.0f + 20.0f * float(i), 20.0f, 700 + i, icons[i],
                                   0xff808080u, 1, true);
    ASSERT_EQ(table->getColumnCount(), 5);
    Rows tags;
    for (const nTableColumn& column : table->getColumns()) tags.push_back(column.tag);
    EXPECT_EQ(tags, (Rows{kBankName, 700, 701, 702, 703}));
}

}  // namespace
