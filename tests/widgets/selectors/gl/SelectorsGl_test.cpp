// The button strip's bar along the lit button, drawn by the OpenGL context and read back from
// Mesa's software renderer.

#include <gtest/gtest.h>

#include <memory>

#include "editor/gl/GlFixture.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CViewContainer.h"
#include "widgets/QorSelectorButtonStrip.h"

namespace {

using gltest::rgb;

using SelectorsGl = gltest::GlFixture;

// The bar's colour read back: red 0x16, green 0x48, blue 0x13.
constexpr std::uint32_t kBar = 0x164813u;

int barPixels(const CDIB& p, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += rgb(p.getPixel(x, y)) == kBar;
    return n;
}

// A black three-button strip with no labels, the middle button lit: buttons are 60 wide, the
// lit one's face covers 62..119 (x) and 20..60 (y).
std::unique_ptr<QorSelectorButtonStrip> blackStrip(const CRect& r, std::int32_t highlight) {
    auto strip = std::make_unique<QorSelectorButtonStrip>(r, nullptr, 1, 3, nullptr, nullptr,
                                                          0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u,
                                                          highlight, 14, 0.0f, 0xFF000000u);
    strip->setValue(1);
    return strip;
}

TEST_F(SelectorsGl, TheLitButtonHasATwoPixelBarAtTheTopTheBottomOrNone) {
    struct Case {
        std::int32_t mode;
        int topRows, bottomRows;  // bar pixels in the lit button's two top and two bottom rows
    };
    // 58 pixels across the face (62..119), two rows each.
    for (const Case c : {Case{1, 116, 0}, Case{0, 0, 116}, Case{2, 0, 116}, Case{-1, 0, 0}}) {
        SCOPED_TRACE(c.mode);
        gl_->beginFrame(0xFF000000u);
        auto strip = blackStrip(CRect(1, 20, 181, 60), c.mode);
        strip->draw(context_.get());
        const CDIB& p = picture();
        EXPECT_EQ(barPixels(p, 61, 20, 120, 22), c.topRows);
        EXPECT_EQ(barPixels(p, 61, 58, 120, 60), c.bottomRows);
        // Nowhere else: not in the middle rows, not over the unlit buttons.
        EXPECT_EQ(barPixels(p, 0, 0, kWidth, kHeight), c.topRows + c.bottomRows);
    }
}

// The bar is drawn in frame coordinates: a strip inside a container, drawn by the frame, has
// it over its own lit button.
TEST_F(SelectorsGl, TheBarFollowsTheContainersPlace) {
    CFrame frame(CRect(0, 0, kWidth, kHeight), nullptr, nullptr);
    auto* box = new CViewContainer(CRect(10, 30, 190, 110), &frame);
    frame.addView(box);
    auto strip = blackStrip(CRect(0, 0, 180, 40), 1);
    QorSelectorButtonStrip* inBox = strip.release();
    box->addView(inBox);
    frame.drawRect(context_.get(), CRect(0, 0, kWidth, kHeight));
    const CDIB& p = picture();
    // The lit face's top edge in the frame: x 10 + 61 .. 10 + 118, y 30 .. 31.
    EXPECT_EQ(barPixels(p, 71, 30, 130, 32), 116);
    EXPECT_EQ(barPixels(p, 0, 0, kWidth, kHeight), 116);
}

}  // namespace
