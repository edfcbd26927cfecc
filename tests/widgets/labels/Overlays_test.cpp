// The veils that follow their tag, the section labels, the lines, the tooltip bar and the
// resize grips, on a bare frame with synthetic presses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LabelFixture.h"
#include "WidgetRig.h"
#include "kit/gui/CFrame.h"
#include "widgets/nDarken.h"
#include "widgets/nResizeBox.h"
#include "widgets/nSectionLabel.h"
#include "widgets/nSeparator.h"
#include "widgets/nToolTips.h"

namespace {

using labeltest::dominantIn;
using labeltest::inkColumns;
using labeltest::inkIn;
using labeltest::LabelFixture;
using labeltest::rgb;
using widgettest::RecordingListener;

// Counts the presses that reach it.
class Beneath : public CControl {
public:
    explicit Beneath(const CRect& r) : CControl(r) {}
    // Position and buttons are ignored, so each delivered press counts once. The result tells the
    // frame that no moves or release need to follow.
    CMouseEventResult onMouseDown(CPoint&, const std::int32_t&) override {
        ++presses;
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // Nothing is painted, but the dirty flag must still be cleared or the view would go on asking
    // to be redrawn.
    void draw(CDrawContext*) override { setDirty(false); }
    int presses = 0;
};

// A frame with a control under an overlay of the same area.
struct Stack {
    CFrame frame{CRect(0, 0, 200, 100), nullptr, nullptr};
    Beneath* beneath = new Beneath(CRect(0, 0, 200, 100));

    // Order matters: the view added last lies on top and is offered a press first. Both views are
    // handed to the frame, which is why they are created with new and not deleted here.
    explicit Stack(CView* overlay) {
        frame.addView(beneath);
        frame.addView(overlay);
    }
    // The release completes the click, so a view that tracks the mouse after one press does not
    // affect the next.
    void press(float x, float y) {
        CPoint where(x, y);
        frame.onMouseDown(where, kLButton);
        frame.onMouseUp(where, kLButton);
    }
};

using OverlayTest = LabelFixture;

TEST_F(OverlayTest, TheDumpOverlaySwallowsEveryClickWhileShownAndTheGreyVeilNone) {
    struct Case {
        const char* name;
        bool clickThrough;
        float value;
        bool reachesBeneath;
    };
    // A press is stopped in just one of the four combinations, when the overlay is both shown and
    // not click-through.
    for (const Case& c : {Case{"dump shown", false, 1, false}, Case{"dump hidden", false, 0, true},
                          Case{"grey shown", true, 1, true}, Case{"grey hidden", true, 0, true}}) {
        SCOPED_TRACE(c.name);
        auto* overlay = new nBypassOverlay(CRect(0, 0, 200, 100), 3844, font_, 0xFF4CA0DFu,
                                           "DUMP IN PROGRESS...", c.clickThrough);
        // Declared before the stack so that it is destroyed after it: the overlay inside the frame
        // holds a pointer to this listener.
        RecordingListener listener;
        overlay->setListener(&listener);
        Stack stack(overlay);
        // The value drives visibility: nonzero shows the overlay and 0 hides it.
        overlay->setValue(c.value);
        EXPECT_EQ(overlay->isVisible(), c.value != 0);
        // Two opposite corners and the middle of the 200 x 100 frame, so the whole area is covered
        // and the count below is either 3 or 0.
        for (const CPoint p : {CPoint(0, 0), CPoint(100, 50), CPoint(199, 99)})
            stack.press(p.x, p.y);
        EXPECT_EQ(stack.beneath->presses, c.reachesBeneath ? 3 : 0);
        // The overlay keeps its state and tells nobody.
        EXPECT_EQ(overlay->getValue(), c.value);
        EXPECT_TRUE(listener.changes.empty());
    }
}

TEST_F(OverlayTest, AShownBypassOverlayIsAGreyVeilWithItsTextCentred) {
    nBypassOverlay overlay(CRect(0, 0, 300, 120), 1, font_, 0xFF0000FFu, "BYPASSED", true);
    EXPECT_EQ(inkIn(*drawn(overlay), 0, 0, kWidth, kHeight), 0);  // value 0
    overlay.setValue(1);
    const auto p = drawn(overlay);
    // Grey 128 at alpha 128 over black.
    const std::uint32_t veil = rgb(*p, 2, 2);
    // 128 * 128 / 255 is about 64; the margin of 2 allows for rounding in the blend.
    EXPECT_NEAR(int(veil & 0xFF), 64, 2);
    EXPECT_EQ(veil >> 16 & 0xFF, veil & 0xFF);
    // The 48-point text, blue, around the middle.
    EXPECT_GT(dominantIn(*p, 2, 0, 0, kWidth, kHeight), 200);
    // The veil's grey pixels do not count here, because a dominant channel must be more than twice
    // each of the others. What is left is the text, which has to stay clear of the outer 20
    // columns on both sides.
    EXPECT_EQ(dominantIn(*p, 2, 0, 0, 20, kHeight), 0);
    EXPECT_EQ(dominantIn(*p, 2, 280, 0, kWidth, kHeight), 0);
}

TEST_F(OverlayTest, AClickableDarkenClosesOnAClickAndReportsZero) {
    RecordingListener listener;
    auto* veil = new nDarken(CRect(20, 20, 120, 80), 42, &listener, 204, 0, true);
    Stack stack(veil);
    EXPECT_FALSE(veil->isVisible());
    veil->setValue(1);
    EXPECT_TRUE(veil->isVisible());
    stack.press(120, 80);  // the edges belong to it
    ASSERT_EQ(listener.changes.size(), 1u);
    // The veil sets its value to 0 before it reports, so the listener already sees the closed
    // state.
    EXPECT_EQ(listener.changes[0].tag, 42);
    EXPECT_EQ(listener.changes[0].value, 0.0f);
    EXPECT_FALSE(veil->isVisible());
    EXPECT_EQ(stack.beneath->presses, 0);
    stack.press(50, 50);  // hidden: the click goes beneath
    EXPECT_EQ(stack.beneath->presses, 1);
    EXPECT_EQ(listener.changes.size(), 1u);

    // Not clickable: shown, it still lets clicks through.
    RecordingListener other;
    auto* still = new nDarken(CRect(0, 0, 200, 100), 43, &other, 204, 0, false);
    Stack second(still);
    still->setValue(1);
    second.press(50, 50);
    EXPECT_EQ(second.beneath->presses, 1);
    EXPECT_TRUE(other.changes.empty());
    EXPECT_TRUE(still->isVisible());
}

TEST_F(OverlayTest, TheSectionLabelSetsItsValueOnALeftClickAndShowsWhenItMatches) {
    struct Case {
        std::int32_t tag;
        std::int32_t buttons;
        bool takes;
    };
    // A click is taken with a positive tag and the left button; a tag of 0 or -1, or the right
    // button, leaves the event unhandled.
    for (const Case& c : {Case{5, kLButton, true}, Case{0, kLButton, false},
                          Case{-1, kLButton, false}, Case{5, kRButton, false}}) {
        SCOPED_TRACE(testing::Message() << "tag " << c.tag << " buttons " << c.buttons);
        RecordingListener listener;
        nSectionLabel label(CRect(0, 0, 200, 30), &listener, c.tag, 3, "FILTER", font_, 0x102030);
        CPoint where(10, 10);
        const auto result = label.onMouseDown(where, c.buttons);
        EXPECT_EQ(result, c.takes ? kMouseDownEventHandledButDontNeedMovedOrUpEvents
                                  : kMouseEventNotHandled);
        // Stops the test on a wrong count, so the read of the first change below cannot run on an
        // empty list.
        ASSERT_EQ(listener.changes.size(), c.takes ? 1u : 0u);
        if (c.takes) {
            EXPECT_EQ(listener.changes[0].tag, c.tag);
            // The reported value is the label's own 3, not a toggle between 0 and 1.
            EXPECT_EQ(listener.changes[0].value, 3.0f);
        }
    }
}

TEST_F(OverlayTest, TheSectionLabelIsGreyWhileItsValueMatchesAndIndentedAtTheLeftEdge) {
    nSectionLabel label(CRect(0, 0, 200, 30), nullptr, 5, 3, "FILTER", font_, 0x000000);
    // The label stands for value 3, so 1 puts it in the inactive state.
    label.setValue(1);
    auto p = drawn(label);
    // Inactive: the blue-grey 0x8BAFC6 (blue strongest).
    int blueish = 0, grey = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x) {
            const std::uint32_t c = rgb(*p, x, y);
            const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
            // The full text colour is red 139 and blue 198, a difference of 59. Edge pixels
            // blended with black to about half or less fall under the 30 margin and are left out,
            // so the count rests on solid ink.
            if (b > 100 && b > r + 30) ++blueish;
            if (r > 100 && r == g && g == b) ++grey;
        }
    EXPECT_GT(blueish, 20);
    EXPECT_EQ(grey, 0);
    EXPECT_GE(inkColumns(*p, 0, 30).first, 8);  // moved right by 8 at the frame's left edge
    // Now equal to the label's own value, which switches the text to grey.
    label.setValue(3);
    p = drawn(label);
    blueish = grey = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x) {
            const std::uint32_t c = rgb(*p, x, y);
            const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
            if (b > 100 && b > r + 30) ++blueish;
            if (r > 100 && r == g && g == b) ++grey;
        }
    EXPECT_EQ(blueish, 0);
    EXPECT_GT(grey, 20);
    // Its background fills its whole size.
    nSectionLabel filled(CRect(0, 0, 200, 30), nullptr, 5, 3, "", font_, 0x102030);
    // The last pixel inside the 200 x 30 area; with an empty text nothing but the background can
    // colour it.
    EXPECT_EQ(rgb(*drawn(filled), 199, 29), 0x102030u);
}

TEST_F(OverlayTest, TheSeparatorIsOneLineBelowTheTopInItsColour) {
    // The rectangle starts at row 20, and the line is expected one row below, at 21. The two empty
    // regions checked further down, above row 21 and from row 22 on, show that it is a single row
    // thick.
    nSeparator line(CRect(10, 20, 110, 30), 0x4A210C);
    const auto p = drawn(line);
    EXPECT_EQ(rgb(*p, 10, 21), 0x4A210Cu);
    EXPECT_EQ(rgb(*p, 105, 21), 0x4A210Cu);
    EXPECT_EQ(inkIn(*p, 0, 0, kWidth, 21), 0);
    EXPECT_EQ(inkIn(*p, 0, 22, kWidth, kHeight), 0);
    EXPECT_EQ(line.getTag(), -1);
}

using ToolTipsTest = LabelFixture;

TEST(ToolTipsText, KeepsAtMost511BytesCutBeforeACharacterThatWouldNotFit) {
    // One character of three bytes in UTF-8.
    const std::string ellipsis = "\xE2\x80\xA6";
    struct Case {
        std::string text;
        std::size_t kept;
    };
    // The limit counts bytes, but a character is kept whole or dropped. After 509 letters the
    // ellipsis would end at 512, so 509 bytes remain; after 508 it ends at exactly 511 and stays,
    // while the "b" behind it is cut.
    const Case cases[] = {
        {std::string(600, 'a'), 511},
        {std::string(511, 'a'), 511},
        {std::string(510, 'a') + "\xC3\xA9", 510},  // the 2-byte character would end at 512
        {std::string(509, 'a') + "\xC3\xA9", 511},
        {std::string(509, 'a') + ellipsis, 509},
        {std::string(508, 'a') + ellipsis + "b", 511},
        {"", 0},
    };
    for (const Case& c : cases) {
        // No font is needed, because the bar is never drawn here.
        nToolTips bar(CRect(0, 0, 100, 30), 1, nullptr);
        bar.setText(c.text.c_str());
        EXPECT_EQ(std::string(bar.getShownText()), c.text.substr(0, c.kept)) << c.text.size();
    }
    nToolTips bar(CRect(0, 0, 100, 30), 1, nullptr);
    // Null is accepted and shown as an empty text.
    bar.setText(nullptr);
    EXPECT_STREQ(bar.getShownText(), "");
}

TEST_F(ToolTipsTest, TheLayerCountTurnsBrownFrom362On) {
    struct Case {
        int count;
        const char* text;
        std::uint32_t colour;
    };
    nToolTips bar(CRect(0, 0, 100, 30), 3822, font_);
    // 361 is the last grey count and 362 the first brown one. The same bar is used throughout, so
    // the final 12 shows that the colour also goes back to grey.
    for (const Case& c : {Case{0, "0/361", 0xFF808080u}, Case{361, "361/361", 0xFF808080u},
                          Case{362, "362/361", 0xFF78330Du}, Case{500, "500/361", 0xFF78330Du},
                          Case{12, "12/361", 0xFF808080u}}) {
        bar.showLayerCount(c.count);
        EXPECT_STREQ(bar.getShownText(), c.text);
        EXPECT_EQ(bar.getColour(), c.colour);
        EXPECT_TRUE(bar.isDirty());
    }
}

TEST_F(ToolTipsTest, WithoutTheIconTheTextStarts4PointsInsideAndWithItAfterTheIcon) {
    nToolTips plain(CRect(10, 0, 290, 40), 1, font_);
    plain.setShowIcon(false);
    plain.setText("HELP");
    auto p = drawn(plain);
    const auto cols = inkColumns(*p, 0, kHeight);
    // The view starts at 10 and the inset is 4, which gives 14; the two columns of slack allow for
    // the blank space at the side of the first letter.
    EXPECT_GE(cols.first, 14);
    EXPECT_LE(cols.first, 16);

    nToolTips withIcon(CRect(10, 0, 290, 40), 1, font_);
    withIcon.setText("HELP");
    p = drawn(withIcon);
    // The grey dot fills the icon box (17 .. 36) with the glyph on it; the text follows 8 points
    // after it.
    EXPECT_EQ(rgb(*p, 19, 12), 0x808080u);
    EXPECT_NE(rgb(*p, 26, 12), 0x808080u);  // the dark glyph on it
    // The icon ends at 36, and 8 more points put the text at 44. The columns between are checked
    // to be empty below.
    EXPECT_GT(inkIn(*p, 44, 0, 100, 40), 20);
    EXPECT_EQ(inkIn(*p, 37, 0, 44, 40), 0);
}

TEST(ResizeGrip, ADragReportsEachMovementUnderTheResizeTag) {
    RecordingListener listener;
    nResizeBox grip(CRect(0, 0, 200, 200), &listener);
    CPoint p(100, 50);
    EXPECT_EQ(grip.onMouseDown(p, kLButton), kMouseEventHandled);
    // Each report is the distance from the previous point: 100 to 105 and 105 to 110 both give 5.
    // Measured from the press, the second would be 10.
    for (float x : {105.0f, 110.0f}) {
        CPoint m(x, 50);
        grip.onMouseMoved(m, kLButton);
    }
    CPoint idle(150, 50);
    grip.onMouseMoved(idle, 0);  // no button: no report
    ASSERT_EQ(listener.changes.size(), 2u);
    for (const auto& c : listener.changes) {
        EXPECT_EQ(c.tag, 3506);
        EXPECT_EQ(c.value, 5.0f);
    }
}

TEST_F(OverlayTest, ADisabledGripDrawsNothingAndIgnoresPresses) {
    RecordingListener listener;
    nResizeBox grip(CRect(100, 50, 118, 68), &listener);
    EXPECT_GT(inkIn(*drawn(grip), 100, 50, 119, 69), 10);
    grip.setDisabled(true);
    EXPECT_EQ(inkIn(*drawn(grip), 0, 0, kWidth, kHeight), 0);
    CPoint p(110, 60);
    // The press is still consumed, but no moves are requested, so no drag can start from it.
    EXPECT_EQ(grip.onMouseDown(p, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
}

TEST(ResizeGrip, TheTwoWayGripReportsXThenYAndKeepsItsTag) {
    RecordingListener listener;
    nResizeBoxXY grip(CRect(0, 0, 200, 200), &listener);
    std::vector<std::int32_t> tagsSeen;
    listener.onChange = [&](CControl* c) { tagsSeen.push_back(c->getTag()); };
    CPoint p(100, 100);
    grip.onMouseDown(p, kLButton);
    CPoint m(104, 98);
    grip.onMouseMoved(m, kLButton);
    // One move gives two reports: x first, 104 - 100 = 4, then y, 98 - 100 = -2.
    ASSERT_EQ(listener.changes.size(), 2u);
    EXPECT_EQ(listener.changes[0].tag, 3506);
    EXPECT_EQ(listener.changes[0].value, 4.0f);
    EXPECT_EQ(listener.changes[1].tag, 3507);
    EXPECT_EQ(listener.changes[1].value, -2.0f);
    // The second report goes out under 3507, so the grip must have its first tag back once the
    // move is done.
    EXPECT_EQ(grip.getTag(), 3506);
    // The next movement counts from the last point.
    CPoint n(105, 100);
    grip.onMouseMoved(n, kLButton);
    ASSERT_EQ(listener.changes.size(), 4u);
    // 105 - 104 = 1 and 100 - 98 = 2; counted from the press at (100, 100) they would be 5 and 0.
    EXPECT_EQ(listener.changes[2].value, 1.0f);
    EXPECT_EQ(listener.changes[3].value, 2.0f);
}

}  // namespace
