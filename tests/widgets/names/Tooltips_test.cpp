// The two tooltip boxes: where the mouseover box places itself for its text and the mouse, and
// the slider box's rectangle that waits for the next draw; both drawn and probed by pixel.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "WidgetRig.h"
#include "editor/CDIB.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "platform/ScriptedWindow.h"
#include "platform/Window.h"
#include "support/ScriptedFrame.h"
#include "widgets/MouseoverTooltip.h"
#include "widgets/SliderTooltip.h"

namespace {

constexpr float kFrameWidth = 1184.0f;
constexpr float kFrameHeight = 300.0f;
constexpr std::uint32_t kGrey = 0xFF404040u;

// A frame of the rack editor's width on a scripted window system (the mouse is set by the
// test), with the rack's fonts.
class TooltipTest : public testsupport::ScriptedFrameTest {
protected:
    TooltipTest() : ScriptedFrameTest(CRect(0, 0, kFrameWidth, kFrameHeight)) {}
    void SetUp() override {
        ScriptedFrameTest::SetUp();
        font = getTrueTypeFont("OpenSans-Regular");
        ASSERT_NE(font, nullptr);
    }
    void mouseAt(float x, float y) {
        connection->setPointer(int(x), int(y), 0);
        CPoint where;
        frame->getCurrentMouseLocation(where);
        ASSERT_EQ(where, CPoint(x, y));
    }
    std::unique_ptr<CDIB> draw(CView& view) {
        auto picture = std::make_unique<CDIB>(int(kFrameWidth), int(kFrameHeight), false);
        picture->fill(kGrey);
        COffscreenContext context(picture.get());
        view.draw(&context);
        return picture;
    }
    float widthOf(const std::string& text, float size) const {
        float w = 0.0f;
        measureText(font, size, text.c_str(), &w, nullptr);
        return w;
    }

    widgettest::WidgetRig rig;  // the rack's fonts
    TrueTypeFont* font = nullptr;
};

// What the editor's idle does to show the box for a text at the mouse.
void showAt(MouseoverTooltip& tip, const std::string& text, float mouseY) {
    tip.setTag(7);
    tip.setViewSize(CRect(0, 0, kFrameWidth, mouseY));
    tip.setVisible(true);
    tip.setText(text);
    tip.setValue(0.0f);
}

TEST_F(TooltipTest, MouseoverBoxFitsItsTextBesideTheMouseInsideTheFrame) {
    auto* tip = new MouseoverTooltip(CRect(0, 0, 0, 0), nullptr, nullptr, font);
    frame->addView(tip);
    const float size = float(tip->getTextSize());
    const std::string shortText = "Oscillator Wave";
    const float w = widthOf(shortText, size);
    std::string longText;
    while (widthOf(longText, size) < 1.5f * kFrameWidth) longText += "Resonance ";

    const struct {
        const char* name;
        std::string text;
        CPoint mouse;
        CRect box;
    } cases[] = {
        {"one line: text + 8 from the mouse", shortText, CPoint(100, 200),
         CRect(100, 200 - 8 - size, 108 + w, 200)},
        {"past the right edge: moved back", shortText, CPoint(1150, 200),
         CRect(kFrameWidth - 8 - w, 200 - 8 - size, kFrameWidth, 200)},
        {"above the top: moved down", shortText, CPoint(100, 10), CRect(100, 0, 108 + w, 8 + size)},
        {"two lines: the frame's width", longText, CPoint(300, 200),
         CRect(0, 200 - 8 - 2 * size, kFrameWidth, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mouseAt(c.mouse.x, c.mouse.y);
        showAt(*tip, c.text, c.mouse.y);
        auto picture = draw(*tip);
        const CRect box = tip->getViewSize();
        EXPECT_NEAR(box.left, c.box.left, 0.01);
        EXPECT_NEAR(box.top, c.box.top, 0.01);
        EXPECT_NEAR(box.right, c.box.right, 0.01);
        EXPECT_NEAR(box.bottom, c.box.bottom, 0.01);
        // A black box with a white outline over the grey frame.
        const int midY = int((box.top + box.bottom) / 2);
        EXPECT_EQ(picture->getPixel(int(box.left), midY), 0xFFFFFFFFu);
        int lastDrawn = int(box.left);
        while (lastDrawn + 1 < int(kFrameWidth) && picture->getPixel(lastDrawn + 1, midY) != kGrey)
            ++lastDrawn;
        EXPECT_NEAR(lastDrawn + 1, box.right, 1.0);
        EXPECT_EQ(picture->getPixel(lastDrawn, midY), 0xFFFFFFFFu);
        EXPECT_EQ(picture->getPixel(lastDrawn - 1, int(box.bottom) - 2), 0xFF000000u);
        if (box.left >= 1) {
            EXPECT_EQ(picture->getPixel(int(box.left) - 1, midY), kGrey);
        }
    }
    EXPECT_EQ(tip->getLines().size(), 2u);
}

TEST_F(TooltipTest, MouseoverBoxIsNoControlOfItsTagAndShowsNothingForNoText) {
    auto* tip = new MouseoverTooltip(CRect(0, 0, 0, 0), nullptr, nullptr, font);
    frame->addView(tip);
    mouseAt(50, 100);
    showAt(*tip, "", 100);
    auto picture = draw(*tip);
    for (int x = 0; x < 200; ++x) ASSERT_EQ(picture->getPixel(x, 95), kGrey) << x;
    EXPECT_EQ(tip->getTag(), -1);
    EXPECT_EQ(tip->getShownTag(), 7);
    EXPECT_FALSE(tip->hasMouseoverTooltip());
    EXPECT_EQ(tip->getTooltipTag(), -1);
}

// The tag the idle sets decides the text the box asks the editor for.
TEST(MouseoverTooltipText, ShowsTheDisplayTextOfTheTagItWasGiven) {
    widgettest::WidgetRig rig;
    MouseoverTooltip* tip = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor& ed, CFrame& frame) {
        tip =
            new MouseoverTooltip(CRect(0, 0, 0, 0), &ed, &ed, getTrueTypeFont("OpenSans-Regular"));
        frame.addView(tip);
    }));
    char expected[256] = {};
    rig.editor().getParameterDisplayText(qoredtest::kSwitch, expected, sizeof expected, 0, -1);
    tip->setTag(qoredtest::kSwitch);
    tip->setValue(1.0f);
    EXPECT_STREQ(tip->getText(), expected);
    EXPECT_EQ(tip->getTag(), -1);
}

TEST_F(TooltipTest, SliderBoxTakesItsRectangleAtTheNextDraw) {
    auto* tip = new SliderTooltip(CRect(0, 0, 0, 0), nullptr, nullptr, font);
    frame->addView(tip);
    CView& asView = *tip;
    const CRect far(900, 250, 950, 280);
    EXPECT_FALSE(tip->checkUpdate(far));

    const CRect box(100, 73, 300, 95);
    tip->setViewSize(box);
    tip->setText("-12.5 dB");
    tip->setVisible(true);
    // Waiting: the view keeps its size; the class answers the waiting one and wants drawing.
    EXPECT_EQ(asView.getViewSize(), CRect(0, 0, 0, 0));
    EXPECT_EQ(tip->getViewSize(), box);
    EXPECT_TRUE(tip->isResizePending());
    EXPECT_TRUE(tip->checkUpdate(far));

    auto picture = draw(*tip);
    EXPECT_EQ(asView.getViewSize(), box);
    EXPECT_FALSE(tip->isResizePending());
    EXPECT_FALSE(tip->checkUpdate(far));
    EXPECT_TRUE(tip->checkUpdate(CRect(150, 80, 160, 90)));

    EXPECT_EQ(picture->getPixel(100, 84), 0xFFFFFFFFu);  // outline
    EXPECT_EQ(picture->getPixel(299, 84), 0xFFFFFFFFu);
    EXPECT_EQ(picture->getPixel(105, 93), 0xFF000000u);  // inside, below the text band
    EXPECT_EQ(picture->getPixel(99, 84), kGrey);
    // White text, centred in the band from the top to top + 4 + text size.
    int inkLeft = 1 << 30, inkRight = -1, inkBottom = -1;
    for (int y = 74; y < 94; ++y)
        for (int x = 102; x < 298; ++x)
            if ((picture->getPixel(x, y) & 0xFF) > 0x80) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
                inkBottom = std::max(inkBottom, y);
            }
    ASSERT_GE(inkRight, 0);
    const float centre = (104.0f + 300.0f) / 2.0f;
    EXPECT_NEAR((inkLeft + inkRight) / 2.0f, centre, 3.0f);
    EXPECT_LE(inkBottom, 73 + 4 + tip->getTextSize());

    // A new rectangle: the old box's image is not reused for the new size.
    tip->setViewSize(CRect(100, 73, 200, 95));
    picture = draw(*tip);
    EXPECT_EQ(picture->getPixel(199, 84), 0xFFFFFFFFu);
    EXPECT_EQ(picture->getPixel(250, 84), kGrey);
}

// On the kit's own redraw (only what is invalid is drawn), a box given a rectangle appears in
// the frame's picture within a few redraws, and leaves its old place when moved.
TEST_F(TooltipTest, SliderBoxAppearsAndMovesThroughTheFramesRedraw) {
    auto* tip = new SliderTooltip(CRect(0, 0, 0, 0), nullptr, nullptr, font);
    frame->addView(tip);
    frame->idle();
    const CBitmap* buffer = frame->getBackBuffer();
    ASSERT_NE(buffer, nullptr);
    auto white = [&](int x, int y) {
        const std::uint8_t* p = buffer->getPixels() + std::size_t(y) * buffer->getStride() + x * 4;
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    };
    // What the editor's idle does for a dragged fader, then the frame's redraws.
    auto showAt = [&](const CRect& box) {
        tip->setViewSize(box);
        tip->setText("0.50");
        tip->setVisible(true);
        for (int i = 0; i < 3; ++i) frame->idle();
    };
    showAt(CRect(100, 73, 300, 95));
    EXPECT_TRUE(white(100, 84));
    EXPECT_TRUE(white(299, 84));
    showAt(CRect(400, 173, 600, 195));
    EXPECT_TRUE(white(400, 184));
    EXPECT_FALSE(white(100, 84));
}

TEST_F(TooltipTest, MouseoverBoxAppearsThroughTheFramesRedraw) {
    auto* tip = new MouseoverTooltip(CRect(0, 0, 0, 0), nullptr, nullptr, font);
    frame->addView(tip);
    frame->idle();
    mouseAt(200, 150);
    showAt(*tip, "Oscillator Wave", 150);
    for (int i = 0; i < 3; ++i) frame->idle();
    const CBitmap* buffer = frame->getBackBuffer();
    ASSERT_NE(buffer, nullptr);
    const std::uint8_t* p = buffer->getPixels() + std::size_t(140) * buffer->getStride() + 200 * 4;
    EXPECT_EQ(p[0] + p[1] + p[2], 3 * 255);  // the box's left outline
    EXPECT_NEAR(tip->getViewSize().left, 200.0f, 0.01);
}

}  // namespace
