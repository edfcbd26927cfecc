// The page button's bar under its text while on, drawn by the OpenGL context and read back from
// Mesa's software renderer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "editor/gl/GlFixture.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CViewContainer.h"
#include "widgets/DrawingServices.h"
#include "widgets/nStrokedTextValueButton.h"

namespace {

using gltest::rgb;

using ValueButtonsGl = gltest::GlFixture;

// The bar's colour read back: red 0x16, green 0x48, blue 0x13.
constexpr std::uint32_t kBar = 0x164813u;

int barPixels(const CDIB& p, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += rgb(p.getPixel(x, y)) == kBar;
    return n;
}

// A black page button with no text, so that only the bar has colour.
std::unique_ptr<nStrokedTextValueButton> blackButton(const CRect& r, std::int32_t bar,
                                                     const TrueTypeFont* font) {
    return std::make_unique<nStrokedTextValueButton>(
        r, nullptr, 1, "", nullptr, font, 0, kTextCentre, 0xFF8BAFC6u, true, false, 3, 0,
        0xFF000000u, 0xFF000000u, 0xFFCCCCCCu, bar, 15);
}

TEST_F(ValueButtonsGl, WhileOnTheButtonHasATwoPixelBarAtTheBottomTheTopOrNone) {
    struct Case {
        const char* name;
        std::int32_t bar;
        float value;
        int topRows, bottomRows;  // bar pixels in the button's two top and two bottom rows
    };
    // The button covers 20..120 (x) and 30..60 (y): 100 pixels a row.
    const Case cases[] = {
        {"bottom bar, on", 1, 1, 0, 200},
        {"top bar, on", 2, 1, 200, 0},
        {"bottom bar, off", 1, 0, 0, 0},
        {"no bar, on", 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gl_->beginFrame(0xFF000000u);
        auto b = blackButton(CRect(20, 30, 120, 60), c.bar, font_);
        b->setValue(c.value);
        b->draw(context_.get());
        const CDIB& p = picture();
        EXPECT_EQ(barPixels(p, 20, 30, 120, 32), c.topRows);
        EXPECT_EQ(barPixels(p, 20, 58, 120, 60), c.bottomRows);
        EXPECT_EQ(barPixels(p, 0, 0, kWidth, kHeight), c.topRows + c.bottomRows);
    }
}

// The bar is placed in frame coordinates: a button inside a container, drawn by the frame,
// has it along its own bottom edge, and the face and text are drawn with it.
TEST_F(ValueButtonsGl, TheBarFollowsTheContainersPlaceUnderTheText) {
    CFrame frame(CRect(0, 0, kWidth, kHeight), nullptr, nullptr);
    auto* box = new CViewContainer(CRect(10, 30, 190, 110), &frame);
    frame.addView(box);
    auto* b = new nStrokedTextValueButton(CRect(0, 0, 120, 40), nullptr, 1, "SOUND", nullptr, font_,
                                          0, kTextCentre, 0xFF8BAFC6u, true, false, 3, 0,
                                          0xFF20170Bu, 0xFF20170Bu, 0xFFCCCCCCu, 1, 15);
    b->setValue(1);
    box->addView(b);
    frame.drawRect(context_.get(), CRect(0, 0, kWidth, kHeight));
    const CDIB& p = picture();
    // The bottom two rows of the button in the frame: x 10 .. 129, y 68 .. 69.
    EXPECT_EQ(barPixels(p, 10, 68, 130, 70), 240);
    EXPECT_EQ(barPixels(p, 0, 0, kWidth, kHeight), 240);
    EXPECT_EQ(rgb(p.getPixel(14, 34)), 0x0B1720u);  // the face
    // The light grey text: pixels brighter than the face with red, green and blue alike.
    int text = 0;
    for (int y = 30; y < 68; ++y)
        for (int x = 10; x < 130; ++x) {
            const std::uint32_t v = rgb(p.getPixel(x, y));
            const int r = int(v >> 16), g = int((v >> 8) & 0xFF), bl = int(v & 0xFF);
            text += r > 0x60 && std::abs(r - g) < 12 && std::abs(g - bl) < 12;
        }
    EXPECT_GT(text, 10);
}

}  // namespace
