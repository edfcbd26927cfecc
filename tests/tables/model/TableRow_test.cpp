// Rows and their cells: the cell each column kind makes, tags per row, row numbers, the pairing
// of cells with their own columns, recolouring on selection, and the locked setters with the
// active-row bracket.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TableFixture.h"
#include "kit/gui/CFrame.h"
#include "widgets/CNameTTText.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/CTTText.h"
#include "widgets/CTextValueButton.h"
#include "widgets/nKickButton.h"
#include "widgets/nOptionMenu.h"
#include "widgets/nSelector.h"

namespace {

using namespace tabletest;

using TableRows = TableTest;

constexpr std::uint32_t kBlue = 0xff8bafc6u;
// Doubles as the disabled colour of unselected cells: the menu and the read-only text below are
// compared with it although their columns are given other colours.
constexpr std::uint32_t kGrey = 0xff808080u;
constexpr std::uint32_t kUnit = 0xff4ca0dfu;

// A control that records the table's active row at each setValue.
class ActiveRowProbe : public CControl {
public:
    // The probe has tag -1 and no listener, so a setter that reaches it was handed the probe
    // itself and did not find it by its tag.
    explicit ActiveRowProbe(nTable*& t) : CControl(CRect(0, 0, 1, 1), nullptr, -1), table(t) {}
    void draw(CDrawContext*) override {}
    void setValue(float v) override {
        // The value is stored first; the active row is then read in the middle of the caller's
        // setter, while its bracket is still open.
        CControl::setValue(v);
        seen.push_back(table->getActiveRow());
    }
    // Refers to the fixture's pointer instead of copying it, so the probe follows when that
    // pointer is set to another table.
    nTable*& table;
    std::vector<std::int32_t> seen;
};

// Looks at row 4 and not row 0, where a tag with the row number added would equal one without it.
TEST_F(TableRows, EachKindMakesItsCell) {
    make(8, false, 3);
    table->addRowNumberColumn(0, 0, 20, kGrey, 1, false);
    // The last argument chooses the counting base: false shows the row plus one, true the row
    // itself. Row 4 therefore reads 5 in column 0 and 4 in this one.
    table->addRowNumberColumn(1, 20, 20, kGrey, 1, true);
    table->addLabelColumn(2, 40, 20, kGrey, 0, nullptr, false);
    table->addNameTextColumn(3, 60, 40, 100, false, kBlue, 0, true);
    table->addValueTextColumn(4, 100, 40, 200, false, kBlue, kUnit, 1, true);
    table->addSelectorColumn(5, 140, 20, 300, false, kBlue, 1, false);
    table->addOnOffColumn(6, 160, 20, 400, false, kBlue, kGrey, true);
    table->addLinkColumn(7, 180, 20, 500, false, kBlue, kGrey, true);
    // The separator is a backslash followed by the letter n, two characters and not a line break.
    // The dash counts as an entry, which makes four.
    table->addMenuColumn(8, 200, 40, 600, "Off\\nOn\\n-\\nAuto", kBlue, 0, true);
    table->addKickButtonColumn(9, 240, 20, 700, "K", kGrey, 1, false);
    table->setRowCount(5);
    // The layout makes the cells, so the columns and the row count are set before it and the row
    // object is fetched after it.
    table->invalidateRows(false, true);
    nTableRow* row = table->getRowObject(4);
    const std::vector<CView*>& cells = row->getCells();
    ASSERT_EQ(cells.size(), 10u);

    auto labelText = [&](int i) { return dynamic_cast<CStaticTextLabel*>(cells[i])->getText(); };
    EXPECT_EQ(labelText(0), "5");
    EXPECT_EQ(labelText(1), "4");
    EXPECT_EQ(labelText(2), "");
    EXPECT_NE(dynamic_cast<CNameTTText*>(cells[3]), nullptr);
    EXPECT_NE(dynamic_cast<CTTText*>(cells[4]), nullptr);
    // The cast above would also accept a class derived from CTTText; this one rules out the name
    // variant.
    EXPECT_EQ(dynamic_cast<CNameTTText*>(cells[4]), nullptr);
    EXPECT_NE(dynamic_cast<nSelector*>(cells[5]), nullptr);
    EXPECT_NE(dynamic_cast<nBypassButton*>(cells[6]), nullptr);
    EXPECT_NE(dynamic_cast<nLinkIconButton*>(cells[7]), nullptr);
    auto* menu = dynamic_cast<nOptionMenu*>(cells[8]);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getNbEntries(), 4);
    EXPECT_EQ(menu->getDisabledColour(), kGrey);
    EXPECT_NE(dynamic_cast<nTTKickButton*>(cells[9]), nullptr);

    // Tags: -1 for labels, + row number where per row.
    const std::int32_t tags[] = {-1, -1, -1, 104, 204, 300, 404, 504, 604, 700};
    // Column 4 adds the row to its base tag, 200 + 4 = 204; column 5 has that flag off and keeps
    // 300.
    for (int i = 0; i < 10; ++i) {
        auto* control = dynamic_cast<CControl*>(cells[std::size_t(i)]);
        ASSERT_NE(control, nullptr) << i;
        EXPECT_EQ(control->getTag(), tags[i]) << i;
    }
    // Cells are the row's height less the gap; buttons inset by 2.
    EXPECT_EQ(cells[4]->getViewSize(), CRect(100, 0, 140, 22));
    // Across, 160 + 2 = 162 to 180 - 2 = 178; down, 2 to 22 - 2 = 20.
    EXPECT_EQ(cells[6]->getViewSize(), CRect(162, 2, 178, 20));
    EXPECT_EQ(cells[7]->getViewSize(), CRect(182, 2, 198, 20));
}

TEST_F(TableRows, TagMinusOneStaysMinusOneWithTagPerRow) {
    make(8, false, 0);
    table->addValueTextColumn(0, 0, 40, -1, false, kBlue, kUnit, 1, true);
    table->setRowCount(4);
    table->invalidateRows(false, true);
    // Adding the row here would give -1 + 3 = 2, a number that could pass for a real tag.
    EXPECT_EQ(dynamic_cast<CControl*>(table->getRowObject(3)->getCells()[0])->getTag(), -1);
}

TEST_F(TableRows, RowNumbersFollowTheRowAtARefresh) {
    make(8, false, 0);
    table->addRowNumberColumn(0, 0, 20, kGrey, 1, false);
    table->addValueTextColumn(1, 30, 40, 200, false, kBlue, kUnit, 1, true);
    table->setRowCount(2);
    table->invalidateRows(false, true);
    nTableRow* row = table->getRowObject(1);
    row->setRowNumber(6);
    // One refresh updates both cells from the new number: the label to 6 + 1 = 7, the tag to 200 +
    // 6 = 206.
    row->refreshCells(-1);
    rig.picture();  // the label takes its new text when drawn
    EXPECT_EQ(dynamic_cast<CStaticTextLabel*>(row->getCells()[0])->getText(), "7");
    EXPECT_EQ(dynamic_cast<CControl*>(row->getCells()[1])->getTag(), 206);
}

// A column of width 0 gets no cell; each later cell keeps its own column's flags and colours.
TEST_F(TableRows, CellsPairWithTheColumnsTheyWereBuiltFrom) {
    make(8, false, 3);
    table->addValueTextColumn(0, 0, 40, 100, true, kGrey, kUnit, 1, true);
    table->addValueTextColumn(1, 40, 0, 200, true, 0xff112233u, kUnit, 1, true);  // no cell
    table->addValueTextColumn(2, 40, 40, 300, false, kBlue, kUnit, 1, true);
    table->setRowCount(3);
    table->invalidateRows(false, true);
    nTableRow* row = table->getRowObject(2);
    ASSERT_EQ(row->getCells().size(), 2u);
    auto* first = dynamic_cast<CTTText*>(row->getCells()[0]);
    // Cell 1 belongs to column 2. Paired by index it would take column 1's read-only flag, its
    // colour and a tag of 202.
    auto* second = dynamic_cast<CTTText*>(row->getCells()[1]);
    EXPECT_EQ(second->getTag(), 302);
    EXPECT_TRUE(first->isDisabled());
    EXPECT_FALSE(second->isDisabled());

    // A column added later has no cell yet: refresh, disable and select touch only the two.
    table->addValueTextColumn(0, 200, 40, 900, true, 0xff445566u, kUnit, 1, false);
    // The new column repeats index 0, so matching cells to columns by position could shift the
    // cells onto a neighbour's tag, flag and colour.
    row->refreshCells(-1);
    EXPECT_EQ(first->getTag(), 102);
    EXPECT_EQ(second->getTag(), 302);
    EXPECT_FALSE(second->isDisabled());
    // Lifting the disabled state does not override a read-only column: the first cell stays
    // disabled.
    row->setCellsDisabled(false);
    EXPECT_TRUE(first->isDisabled());
    EXPECT_FALSE(second->isDisabled());
    // Selecting replaces the colours, so deselecting has to fetch them again from the column that
    // made each cell.
    row->setSelected(true);
    row->setSelected(false);
    EXPECT_EQ(first->getNumberColour(), kGrey);
    EXPECT_EQ(second->getNumberColour(), kBlue);

    // The table's switch disables both cells; switching it back restores the column flags and does
    // not enable everything.
    table->setDisabled(true);
    EXPECT_TRUE(second->isDisabled());
    table->setDisabled(false);
    EXPECT_FALSE(second->isDisabled());
    EXPECT_TRUE(first->isDisabled());
}

TEST_F(TableRows, SelectionRecoloursCellsExceptInModeZero) {
    for (std::int32_t mode : {3, 0}) {
        SCOPED_TRACE(mode);
        // Both passes share one test body, so the second points the fixture at a table of its own,
        // and the row and cells are fetched anew.
        table = nullptr;
        if (mode == 3)
            make(8, false, mode);
        else {
            table = new nTable(kTableRect, &rig.frame(), 78, nullptr, &rig.editor(), tableFont(), 8,
                               false, 24.0f, 2.0f, 0);
            rig.frame().addView(table);
        }
        table->addRowNumberColumn(0, 0, 20, kGrey, 1, false);
        table->addValueTextColumn(1, 30, 40, 200, true, kBlue, kUnit, 1, true);
        table->addMenuColumn(2, 80, 40, 300, "A\\nB", kBlue, 0, true);
        table->addKickButtonColumn(3, 120, 40, 400, "K", kGrey, 1, true);
        table->addOnOffColumn(4, 160, 20, 500, false, kBlue, kGrey, true);
        table->setRowCount(3);
        table->invalidateRows(false, true);
        nTableRow* row = table->getRowObject(1);
        const auto& cells = row->getCells();
        auto* label = dynamic_cast<CStaticTextLabel*>(cells[0]);
        auto* text = dynamic_cast<CTTText*>(cells[1]);
        auto* menu = dynamic_cast<nOptionMenu*>(cells[2]);
        auto* kick = dynamic_cast<nTTKickButton*>(cells[3]);
        auto* onOff = dynamic_cast<nBypassButton*>(cells[4]);
        table->selectRow(1);
        const std::uint32_t sel = table->getSelectedTextColour();
        // In mode 0 the call selects nothing, so the colours must still be those of the columns.
        if (mode == 0) {
            EXPECT_FALSE(row->isSelected());
            EXPECT_EQ(label->getColour(), kGrey);
            EXPECT_EQ(text->getNumberColour(), kBlue);
            continue;
        }
        EXPECT_TRUE(row->isSelected());
        EXPECT_EQ(label->getColour(), sel);
        EXPECT_EQ(text->getNumberColour(), sel);
        // This text is read-only and therefore disabled, so the highlight has to reach its
        // disabled colour as well as its number colour.
        EXPECT_EQ(text->getDisabledColour(), sel);
        EXPECT_EQ(menu->getColour(), sel);
        EXPECT_EQ(menu->getDisabledColour(), sel);
        EXPECT_EQ(kick->getColour(), sel);
        EXPECT_EQ(kick->getOffColour(), sel);
        EXPECT_EQ(onOff->getOnColour(), sel);
        table->selectRow(-1);
        EXPECT_EQ(label->getColour(), kGrey);
        EXPECT_EQ(text->getNumberColour(), kBlue);
        // A read-only text keeps the grey disabled colour after a deselection.
        EXPECT_EQ(text->getDisabledColour(), kGrey);
        EXPECT_EQ(menu->getColour(), kBlue);
        EXPECT_EQ(kick->getColour(), kGrey);
        EXPECT_EQ(onOff->getOnColour(), kBlue);
    }
}

TEST_F(TableRows, SettersReachTheRowsCellsInsideTheActiveRowBracket) {
    make(8, false, 0);
    table->addRowNumberColumn(0, 0, 20, kGrey, 1, false);
    table->addOnOffColumn(1, 30, 20, 500, false, kBlue, kGrey, true);
    table->addOnOffColumn(2, 60, 20, 600, false, kBlue, kGrey, false);
    table->setRowCount(3);
    table->invalidateRows(false, true);
    nTableRow* row = table->getRowObject(2);
    auto* perRow = dynamic_cast<CControl*>(row->getCells()[1]);
    auto* shared = dynamic_cast<CControl*>(row->getCells()[2]);

    ActiveRowProbe probe(table);
    // The tag is looked up among the row's cells (500 + 2 = 502), but the value goes to the
    // control passed in. The probe sees row 2 as active during the call, and -1 is back
    // afterwards.
    row->setControlValueForTag(&probe, 502, 1.0f);
    EXPECT_EQ(probe.seen, std::vector<std::int32_t>{2});
    EXPECT_EQ(table->getActiveRow(), -1);
    row->setControlValueForTag(&probe, 999, 1.0f);  // no cell carries it
    row->setControlValueForTag(nullptr, 502, 1.0f);
    EXPECT_EQ(probe.seen.size(), 1u);

    // Only the cell with the matching tag changes; the shared one, tagged 600, keeps 0.
    table->setCellValue(2, 502, 1.0f);
    EXPECT_EQ(perRow->getValue(), 1.0f);
    EXPECT_EQ(shared->getValue(), 0.0f);
    table->setCellDefaultValue(2, 600, 0.75f);
    EXPECT_EQ(shared->getDefaultValue(), 0.75f);
    // Without a tag the value goes to the row's cells at large, so the shared one now follows.
    table->setRowValue(2, 1.0f);
    EXPECT_EQ(shared->getValue(), 1.0f);
    EXPECT_EQ(row->getRowNumber(), 2);  // the row's own value stays its number
    table->setCellValue(9, 502, 0.0f);  // no such row object: ignored
    EXPECT_EQ(table->getActiveRow(), -1);

    // The row-number label is the one cell in the row with tag -1, so that tag finds it.
    table->setCellText(1, -1, "x");
    rig.picture();
    EXPECT_EQ(dynamic_cast<CStaticTextLabel*>(table->getRowObject(1)->getCells()[0])->getText(),
              "x");

    table->setWheelIncrement(0.5f);
    EXPECT_EQ(perRow->getWheelInc(), 0.5f);
}

// The software path draws the cells only: no fill, separator or drop band.
TEST_F(TableRows, TheSoftwarePathDrawsTheRowDecorations) {
    // As on OpenGL: the selected rows' fill, the drop band and the separators (the OpenGL
    // picture is compared with this one in the pages' GL tests).
    make(8, true, 3);
    // A width of 0 makes no cell, so the coloured pixels counted below come from the rows'
    // decorations and not from cell contents.
    table->addLabelColumn(0, 0, 0, kGrey, 0, nullptr, false);  // no cells: nothing else drawn
    table->setRowCount(3);
    table->invalidateRows(false, true);
    table->selectRow(0);
    // Mode 3 allows several selected rows, so this adds row 1 to row 0.
    table->setRowSelected(1, true);
    table->getRowObject(1)->setDropIndicator(2);
    // The black background matches none of the three colours searched for, so it cannot satisfy a
    // count.
    auto picture = rig.picture(0xFF000000u);
    // The qualified call takes CView's rectangle, whatever nTable itself declares under that name.
    const CRect& box = table->CView::getViewSize();
    // Counts pixels close to a colour instead of comparing a whole picture, so small changes of
    // layout do not fail the test.
    EXPECT_GT(widgettest::pixelsNear(*picture, box, 0x164813, 2), 100);
    EXPECT_GT(widgettest::pixelsNear(*picture, box, 0xcccccc, 2), 100);
    EXPECT_GT(widgettest::pixelsNear(*picture, box, 0x101c26, 2), 100);
}

}  // namespace
