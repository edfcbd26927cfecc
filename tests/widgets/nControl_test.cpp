// The control with its own background and canvas images.

#include "widgets/nControl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "editor/CDIB.h"
#include "kit/gui/CDrawContext.h"

namespace {

// Paints its background once and draws a mark into the canvas over it at each draw.
class Painted : public nControl {
public:
    // The tag 7 is what the copy test reads back.
    Painted(const CRect& size) : nControl(size, nullptr, 7) {}
    void paintBackground(std::uint32_t pixel) { backgroundImage->fill(pixel); }
    void draw(CDrawContext* context) override {
        // Has to come before the mark: it puts the background back into the canvas, so a later
        // call would wipe out what was drawn.
        prepareCanvas();
        // Canvas coordinates start at the control's own corner, so this pixel lands at (4, 6) for
        // a control placed there.
        canvas->setPixel(0, 0, 0xFF0000FFu);
        showCanvas(context);
        setDirty(false);
    }
};

TEST(nControl, ImagesHaveTheWholePixelSizeAndTheBackgroundStartsTransparentBlack) {
    struct Case {
        CRect size;
        int width;
        int height;
    };
    // Fractions are dropped: 13.9 - 0.5 = 13.4 gives 13. Each axis counts by itself, so a zero
    // width keeps its height of 4, and an inverted rectangle gives 0 instead of a negative size.
    for (const Case& c :
         {Case{CRect(10, 20, 40, 30), 30, 10}, Case{CRect(0.5f, 0, 13.9f, 4.2f), 13, 4},
          Case{CRect(5, 5, 5, 9), 0, 4}, Case{CRect(9, 9, 3, 3), 0, 0}}) {
        nControl control(c.size, nullptr, 1);
        EXPECT_EQ(control.getPixelWidth(), c.width);
        EXPECT_EQ(control.getPixelHeight(), c.height);
        const CDIB* bg = control.getBackgroundImage();
        ASSERT_NE(bg, nullptr);
        if (c.width && c.height) {
            EXPECT_EQ(bg->getWidth(), c.width);
            EXPECT_EQ(control.getCanvas()->getHeight(), c.height);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) ASSERT_EQ(bg->getPixel(x, y), 0u);
        } else {
            // An empty control still has an image object, only without pixels, so callers get no
            // null pointer here.
            EXPECT_FALSE(bg->hasPixels());
            CDIB target(20, 20, true);
            COffscreenContext context(&target);
            control.draw(&context);  // an empty control draws nothing, and does not fail
        }
    }
}

TEST(nControl, EachDrawStartsFromTheBackgroundAndShowsTheCanvasAtTheControlsPlace) {
    // Covers 6 by 3 pixels. The right and bottom edges are exclusive, so (9, 8) is the last pixel
    // inside.
    Painted control(CRect(4, 6, 10, 9));
    control.paintBackground(0xFF00FF00u);
    CDIB target(16, 16, false);
    target.fill(0xFF808080u);
    COffscreenContext context(&target);
    control.draw(&context);
    EXPECT_EQ(target.getPixel(4, 6), 0xFF0000FFu);   // the mark
    EXPECT_EQ(target.getPixel(5, 6), 0xFF00FF00u);   // the background
    EXPECT_EQ(target.getPixel(9, 8), 0xFF00FF00u);   // last pixel inside
    EXPECT_EQ(target.getPixel(10, 8), 0xFF808080u);  // outside untouched
    EXPECT_EQ(target.getPixel(4, 9), 0xFF808080u);

    // A canvas pixel drawn last time does not survive into the next draw.
    control.getCanvas()->setPixel(2, 2, 0xFFFF0000u);
    control.draw(&context);
    // Canvas pixel (2, 2) plus the corner (4, 6) is target pixel (6, 8).
    EXPECT_EQ(target.getPixel(6, 8), 0xFF00FF00u);
}

TEST(nControl, ACopyOwnsItsImagesAndOutlivesTheOriginal) {
    auto original = std::make_unique<Painted>(CRect(0, 0, 3, 3));
    original->paintBackground(0xFF112233u);
    // The caller owns the copy, hence the unique_ptr.
    std::unique_ptr<nControl> copy(static_cast<nControl*>(original->newCopy()));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->getBackgroundImage(), original->getBackgroundImage());
    EXPECT_NE(copy->getCanvas(), original->getCanvas());
    EXPECT_EQ(copy->getTag(), 7);
    EXPECT_EQ(copy->getBackgroundImage()->getPixel(2, 2), 0xFF112233u);

    // Repainting the original would show through if the two shared pixels.
    original->paintBackground(0xFF445566u);
    EXPECT_EQ(copy->getBackgroundImage()->getPixel(2, 2), 0xFF112233u);
    // The original goes before the copy is drawn, so any image still borrowed from it would be
    // gone by then.
    original.reset();
    CDIB target(3, 3, false);
    COffscreenContext context(&target);
    copy->draw(&context);
    // Probes (1, 1), away from the corner where Painted puts its mark.
    EXPECT_EQ(target.getPixel(1, 1), 0xFF112233u);
}

}  // namespace
