// A container in offscreen mode: it draws through a picture of its own size that starts opaque
// black, keeps what its children drew there, and gets a fresh black picture with each new size.

#include <gtest/gtest.h>

#include "editor/CDIB.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"

namespace {

class Block : public CView {
public:
    Block(const CRect& r, CColor colour) : CView(r), colour_(colour) {}
    void draw(CDrawContext* context) override {
        context->setFillColor(colour_);
        context->fillRect(size);
        setDirty(false);
    }

private:
    CColor colour_;
};

std::uint32_t pixel(const CDIB& image, int x, int y) {
    return image.getPixel(x, y);
}

constexpr CColor kRed(255, 0, 0);
constexpr CColor kGrey(128, 128, 128);

// Frame 100 x 60, grey; a transparent container (20,10)-(60,50) holding a red block at
// (10,10)-(30,30) of the container, i.e. (30,20)-(50,40) of the frame.
struct Scene {
    CFrame frame{CRect(0, 0, 100, 60), nullptr, nullptr};
    CViewContainer* box = new CViewContainer(CRect(20, 10, 60, 50), &frame);
    Block* red = new Block(CRect(10, 10, 30, 30), kRed);
    CDIB image{100, 60, false};

    Scene() {
        frame.setBackgroundColor(kGrey);
        box->setTransparency(true);
        box->addView(red);
        frame.addView(box);
    }
    void draw() {
        COffscreenContext context(&image);
        frame.drawInto(&context);
    }
};

TEST(ContainerOffscreen, DrawsThroughAnOpaqueBlackPictureOfItsSize) {
    Scene s;
    s.box->setOffscreenDrawing(true);
    ASSERT_NE(s.box->getOffscreenContext(), nullptr);
    EXPECT_EQ(s.box->getOffscreenContext()->getWidth(), 40);
    EXPECT_EQ(s.box->getOffscreenContext()->getHeight(), 40);
    s.draw();
    // The transparent container shows its picture, not the frame behind it.
    EXPECT_EQ(pixel(s.image, 21, 11), 0xFF000000u);
    EXPECT_EQ(pixel(s.image, 59, 49), 0xFF000000u);
    EXPECT_EQ(pixel(s.image, 30, 20) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(pixel(s.image, 49, 39) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(pixel(s.image, 19, 11) & 0xFFFFFFu, 0x808080u);  // outside: the frame
    EXPECT_EQ(pixel(s.image, 60, 11) & 0xFFFFFFu, 0x808080u);

    // Switched off, the container draws straight into the frame again.
    s.box->setOffscreenDrawing(false);
    EXPECT_EQ(s.box->getOffscreenContext(), nullptr);
    s.draw();
    EXPECT_EQ(pixel(s.image, 21, 11) & 0xFFFFFFu, 0x808080u);
    EXPECT_EQ(pixel(s.image, 40, 30) & 0xFFFFFFu, 0xFF0000u);
}

TEST(ContainerOffscreen, PictureKeepsItsContentsUntilANewSizeReplacesIt) {
    Scene s;
    s.box->setOffscreenDrawing(true);
    s.draw();
    s.red->setVisible(false);
    s.draw();
    EXPECT_EQ(pixel(s.image, 40, 30) & 0xFFFFFFu, 0xFF0000u);  // kept in the picture

    s.box->setViewSize(CRect(20, 10, 70, 40));
    ASSERT_NE(s.box->getOffscreenContext(), nullptr);
    EXPECT_EQ(s.box->getOffscreenContext()->getWidth(), 50);
    EXPECT_EQ(s.box->getOffscreenContext()->getHeight(), 30);
    s.image.fill(0);
    s.draw();
    EXPECT_EQ(pixel(s.image, 40, 30), 0xFF000000u);  // a fresh black picture
    EXPECT_EQ(pixel(s.image, 69, 39), 0xFF000000u);
    EXPECT_EQ(pixel(s.image, 40, 45) & 0xFFFFFFu, 0x808080u);
}

}  // namespace
