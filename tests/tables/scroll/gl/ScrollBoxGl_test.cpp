// The scroll bars' thumbs drawn by the OpenGL context, read back from Mesa's software renderer.

#include <gtest/gtest.h>

#include <memory>

#include "editor/gl/GlFixture.h"
#include "tables/nScrollBox.h"

namespace {

using ScrollBoxGl = gltest::GlFixture;

// Pixels of [left, right) x [top, bottom) within 2 of the bar colour (red 22, green 46, blue 64).
int thumbPixels(const CDIB& p, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const std::uint32_t v = gltest::rgb(p.getPixel(x, y));
            n += std::abs(int(v >> 16) - 0x16) <= 2 && std::abs(int((v >> 8) & 0xFF) - 0x2E) <= 2 &&
                 std::abs(int(v & 0xFF) - 0x40) <= 2;
        }
    return n;
}

// A box at (10, 10) of 150 x 100 over content 300 x 174: both bars. At the end of both ranges
// the horizontal thumb (M = 150 - 8 - 13 = 129, t = 137/300) and the vertical one (M = 92,
// t = 87/174 = 0.5) sit at the far ends of their tracks.
TEST_F(ScrollBoxGl, TheThumbsAreFilledInTheBarColourAtTheirPlaces) {
    auto box = std::make_unique<nScrollBox>(CRect(10, 10, 160, 110), nullptr, 1, nullptr, true);
    box->addView(new CView(CRect(0, 0, 300, 174)));
    box->drawRect(context_.get(), box->getViewSize());
    box->drawRect(context_.get(), box->getViewSize());
    ASSERT_TRUE(box->hasHorizontalBar());
    ASSERT_TRUE(box->hasVerticalBar());

    gl_->beginFrame(0xFF000000u);
    box->drawRect(context_.get(), box->getViewSize());
    const CDIB& start = picture();
    // Vertical thumb at the top: x 151..156, y 10 + 4 + 4 = 18 .. 14 + 46 - 4 = 56.
    EXPECT_EQ(thumbPixels(start, 151, 18, 156, 56), 5 * 38);
    EXPECT_EQ(thumbPixels(start, 147, 56, 160, 110), 0) << "the vertical track is not painted";
    // Horizontal thumb at the left: y 101..106, x 18 .. 14 + 129 x 137/300 - 4 = 68.9.
    EXPECT_EQ(thumbPixels(start, 18, 101, 68, 106), 50 * 5);
    EXPECT_EQ(thumbPixels(start, 70, 97, 147, 110), 0);

    box->setScrollPositionX(1.0f);
    box->setScrollPositionY(1.0f);
    gl_->beginFrame(0xFF000000u);
    box->drawRect(context_.get(), box->getViewSize());
    const CDIB& end = picture();
    // Vertical: y0 = 14 + 46 = 60: y 64 .. 102, into the bottom-right square.
    EXPECT_EQ(thumbPixels(end, 151, 64, 156, 102), 5 * 38);
    EXPECT_EQ(thumbPixels(end, 147, 10, 160, 63), 0);
    // Horizontal: x0 = 14 + 129 x (1 - 137/300) = 84.1: x 88.1 .. 139.
    EXPECT_EQ(thumbPixels(end, 89, 101, 139, 106), 50 * 5);
    EXPECT_EQ(thumbPixels(end, 10, 97, 87, 110), 0);
    EXPECT_EQ(thumbPixels(end, 140, 97, 147, 110), 0);
}

}  // namespace
