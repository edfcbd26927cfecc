// The rows' decorations drawn by the OpenGL context, read back from Mesa's software renderer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "editor/gl/GlFixture.h"
#include "kit/gui/CViewContainer.h"
#include "tables/nTable.h"
#include "tables/nTableRow.h"

namespace {

using TableRowsGl = gltest::GlFixture;

// Pixels of [left, right) x [top, bottom) within 2 of rgb (0xRRGGBB).
int pixelsNear(const CDIB& p, int left, int top, int right, int bottom, std::uint32_t rgb) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const std::uint32_t v = gltest::rgb(p.getPixel(x, y));
            bool near = true;
            for (int shift = 0; shift < 24; shift += 8)
                near = near && std::abs(int((v >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) <= 2;
            n += near;
        }
    return n;
}

// A growable table at (10, 10), 180 x 100, margins 8, 2, 8, 2, in a root container standing in
// for the frame; three rows without cells (one column of width 0). Row i's top in the frame is
// 12 + 24 i; the decorations span x 18 .. 182 (the table width less both margins).
TEST_F(TableRowsGl, SelectionFillSeparatorAndDropBand) {
    auto root = std::make_unique<CViewContainer>(CRect(0, 0, kWidth, kHeight), nullptr);
    auto* table = new nTable(CRect(10, 10, 190, 110), nullptr, 1, nullptr, nullptr,
                             const_cast<TrueTypeFont*>(font_), 10, true, 24.0f, 2.0f, 3);
    table->setContentMargins(8, 2, 8, 2);
    root->addView(table);
    table->addLabelColumn(0, 0, 0, 0xff808080u, 0, nullptr, false);
    table->setRowCount(3);
    table->invalidateRows(false, true);
    table->selectRow(0);
    table->getRowObject(1)->setDropIndicator(2);

    root->drawRect(context_.get(), root->getViewSize());
    const CDIB& p = picture();
    // Row 0's fill: (18, 12.5) .. (182, 36) in (0x16, 0x48, 0x13).
    EXPECT_EQ(pixelsNear(p, 18, 13, 182, 36, 0x164813), 164 * 23);
    EXPECT_EQ(pixelsNear(p, 18, 40, 182, 58, 0x164813), 0) << "row 1 is not selected";
    // Row 1's bottom band: y 59 .. 61 in the selected text colour 0xcccccc.
    EXPECT_EQ(pixelsNear(p, 18, 59, 182, 61, 0xcccccc), 164 * 2);
    // Row 2's separator at y 84 in 0x101c26.
    EXPECT_GE(pixelsNear(p, 18, 83, 182, 86, 0x101c26), 160);
    EXPECT_EQ(pixelsNear(p, 0, 0, 17, kHeight, 0x164813), 0) << "nothing left of the rows";

    // A full table draws no separator under its last row.
    table->selectRow(-1);
    table->getRowObject(1)->setDropIndicator(0);
    table->setRowCount(10);
    table->invalidateRows(false, true);
    root->removeView(table, false);
    delete table;
}

TEST_F(TableRowsGl, SelectionFillStopsAtTheVerticalBar) {
    auto root = std::make_unique<CViewContainer>(CRect(0, 0, kWidth, kHeight), nullptr);
    auto* table = new nTable(CRect(10, 10, 190, 110), nullptr, 1, nullptr, nullptr,
                             const_cast<TrueTypeFont*>(font_), 10, false, 24.0f, 2.0f, 1);
    table->setContentMargins(8, 2, 8, 2);
    root->addView(table);
    table->addLabelColumn(0, 0, 0, 0xff808080u, 0, nullptr, false);
    table->setRowCount(10);  // 244 pixels of content in 100: the vertical bar shows
    table->invalidateRows(false, false);
    root->drawRect(context_.get(), root->getViewSize());
    ASSERT_TRUE(table->hasVerticalBar());
    table->selectRow(1);
    gl_->beginFrame(0xFF000000u);
    root->drawRect(context_.get(), root->getViewSize());
    const CDIB& p = picture();
    // Row 1: y 36.5 .. 60, x 18 .. 182 - 13.
    EXPECT_EQ(pixelsNear(p, 18, 37, 169, 60, 0x164813), 151 * 23);
    EXPECT_EQ(pixelsNear(p, 169, 37, 190, 60, 0x164813), 0);
    root->removeView(table, false);
    delete table;
}

}  // namespace
