// The parameter rows' selection fill drawn by the OpenGL context, read back from Mesa's
// software renderer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "editor/gl/GlFixture.h"
#include "kit/gui/CViewContainer.h"
#include "tables/TobraceTable.h"

namespace {

using ParamRowsGl = gltest::GlFixture;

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

// A layer table at (10, 10), 180 x 100 (margins 8, 2, 8, 2), without a device model (rows stay
// empty); the first column spans 0 .. 40 of the rows, which start at frame x 18. Row 1 lies at
// y 36 .. 60.
TEST_F(ParamRowsGl, SelectionFillCoversOnlyTheFirstColumn) {
    auto root = std::make_unique<CViewContainer>(CRect(0, 0, kWidth, kHeight), nullptr);
    auto* table = new TobraceTable(CRect(10, 10, 190, 110), nullptr, 1, nullptr, nullptr,
                                   const_cast<TrueTypeFont*>(font_), 16, 2, 112, 1, nullptr);
    root->addView(table);
    table->addRowNumberColumn(0, 0, 40, 0xff808080u, 1, false);
    table->addLabelColumn(1, 48, 100, 0xff808080u, 0, nullptr, false);
    table->setRowCount(3);
    table->invalidateRows(false, true);
    table->selectRow(1);

    root->drawRect(context_.get(), root->getViewSize());
    const CDIB& p = picture();
    EXPECT_EQ(pixelsNear(p, 18, 37, 58, 60, 0x164813), 40 * 23);
    EXPECT_EQ(pixelsNear(p, 58, 0, kWidth, kHeight, 0x164813), 0) << "right of the first column";
    EXPECT_EQ(pixelsNear(p, 18, 13, 58, 36, 0x164813), 0) << "row 0 is not selected";
    root->removeView(table, false);
    delete table;
}

}  // namespace
