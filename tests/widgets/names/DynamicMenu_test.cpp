// The dynamic menu's requests to its listener (press, wheel), its refusals, and its glyph.

#include "widgets/DynamicMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WidgetRig.h"
#include "editor/CDIB.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"

using widgettest::RecordingListener;
using widgettest::WidgetRig;

namespace {

// Drives a dynamic menu with presses and wheel turns and reads what reaches its listener and the
// host, then draws it into a picture and looks for its ink. The menu opens nothing itself: it
// sends a change to the listener, and the tag says what is wanted. A press carries the menu tag,
// and a wheel step carries the control's own tag with an up or down value. Wheel steps also open
// an edit gesture at the host, which stays open until the wheel gesture check closes it, so tests
// that go on afterwards must close and clear it first.
constexpr std::int32_t kMenuTag = 3009;
// What a press must return: it is handled, and the frame need not send the moves or the release
// that follow.
constexpr auto kNoMoves = kMouseDownEventHandledButDontNeedMovedOrUpEvents;

class DynamicMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The menu is made inside the callback because it needs the editor and the frame. Once
        // added to the frame it is only borrowed here, and the fixture never deletes it.
        ASSERT_TRUE(rig.open([&](qoredtest::TestEditor& ed, CFrame& frame) {
            menu = new DynamicMenu(CRect(10, 10, 160, 30), &listener, qoredtest::kSwitch, kMenuTag,
                                   &ed, getTrueTypeFont("Montserrat-Bold"), 0, 14, 0xFF8BAFC6u);
            frame.addView(menu);
        }));
        // Drops what opening the editor recorded, so the gesture lists below hold only what the
        // test itself caused.
        rig.clearHost();
    }
    WidgetRig rig;
    RecordingListener listener;
    DynamicMenu* menu = nullptr;
};

TEST_F(DynamicMenuTest, EveryPressAsksForTheMenuAndNothingElse) {
    const std::int32_t presses[] = {kLButton, kRButton, kLButton | kDoubleClick,
                                    kLButton | kShift | kControl, kLButton | kApple};
    for (std::int32_t buttons : presses) {
        SCOPED_TRACE(buttons);
        // Emptied for each press, so that the size of 1 below counts this press alone.
        listener.changes.clear();
        CPoint at(40, 20);
        EXPECT_EQ(menu->onMouseDown(at, buttons), kNoMoves);
        ASSERT_EQ(listener.changes.size(), 1u);
        EXPECT_EQ(listener.changes[0].tag, kMenuTag);
        EXPECT_EQ(listener.changes[0].value, 0.0f);
        EXPECT_FALSE(menu->isEntryFieldOpen());
        EXPECT_FALSE(menu->isCursorHidden());
    }
    // A press is a request and not an edit, so the host sees no gesture from any of them.
    EXPECT_TRUE(rig.gestures().empty());
}

TEST_F(DynamicMenuTest, WheelStepsOnlyOnceTheOwnerTurnsItOn) {
    const CPoint at(40, 20);
    // The wheel is off after construction: the event is refused and the listener hears nothing.
    EXPECT_FALSE(menu->onWheel(at, 1.0f, 0));
    EXPECT_TRUE(listener.changes.empty());

    menu->setWheelOff(false);
    EXPECT_TRUE(menu->onWheel(at, 1.0f, 0));
    EXPECT_TRUE(menu->onWheel(at, -1.0f, 0));
    EXPECT_TRUE(menu->onWheel(at, 0.0f, 0));  // taken, nothing to say
    // Three turns were taken but only two are reported, because the one with distance 0 sends no
    // change.
    ASSERT_EQ(listener.changes.size(), 2u);
    EXPECT_EQ(listener.changes[0].tag, qoredtest::kSwitch);
    EXPECT_EQ(listener.changes[0].value, DynamicMenu::kWheelUp);
    EXPECT_EQ(listener.changes[1].tag, qoredtest::kSwitch);
    EXPECT_EQ(listener.changes[1].value, DynamicMenu::kWheelDown);
    // One gesture around the burst, on the control's tag.
    const std::string tag = std::to_string(qoredtest::kSwitch);
    // All the turns share one beginEdit, and endEdit is still absent until the check below is
    // called.
    EXPECT_EQ(rig.gestures(), (std::vector<std::string>{"beginEdit " + tag}));
    CControl::checkWheelGestureEnd(true);
    EXPECT_EQ(rig.gestures(), (std::vector<std::string>{"beginEdit " + tag, "endEdit " + tag}));
}

TEST_F(DynamicMenuTest, DisabledItStillAsksWithoutListenerItTellsNobody) {
    // Disabled (as the compound row makes it): no keyboard focus, but the press and the wheel
    // still reach the listener.
    menu->setWheelOff(false);
    CPoint at(40, 20);
    menu->setDisabled(true);
    EXPECT_FALSE(menu->wantsFocus());
    EXPECT_EQ(menu->onMouseDown(at, kLButton), kNoMoves);
    EXPECT_TRUE(menu->onWheel(at, 1.0f, 0));
    ASSERT_EQ(listener.changes.size(), 2u);
    EXPECT_EQ(listener.changes[0].tag, kMenuTag);
    EXPECT_EQ(listener.changes[1].tag, qoredtest::kSwitch);
    EXPECT_EQ(listener.changes[1].value, DynamicMenu::kWheelUp);
    // Closes the gesture before the lists are cleared. Left open, its endEdit could turn up later
    // and break the empty list expected at the end.
    CControl::checkWheelGestureEnd(true);
    rig.clearHost();
    listener.changes.clear();

    // No listener: presses and the wheel are still taken, and it still draws.
    auto lone =
        std::make_unique<DynamicMenu>(CRect(0, 0, 150, 20), nullptr, 5, kMenuTag, nullptr,
                                      getTrueTypeFont("Montserrat-Bold"), 0, 14, 0xFF8BAFC6u);
    // This menu has neither a listener nor an editor, so each path that reports something must
    // cope with null.
    lone->setWheelOff(false);
    lone->setText("Layer 1");
    lone->setValue(0.0f);
    CPoint inside(20, 10);
    EXPECT_EQ(lone->onMouseDown(inside, kLButton), kNoMoves);
    EXPECT_TRUE(lone->onWheel(inside, 1.0f, 0));
    CDIB picture(150, 20, false);
    picture.fill(0xFF000000u);
    COffscreenContext context(&picture);
    lone->draw(&context);
    bool ink = false;
    // Looks along the middle row of the 20 pixel high picture and stops at the first pixel that is
    // not black.
    for (int x = 0; x < 150 && !ink; ++x) ink = (picture.getPixel(x, 10) & 0xFFFFFFu) != 0;
    EXPECT_TRUE(ink);
    // The wheel turn on the lone menu opened no gesture, and its events did not stray to the
    // fixture's listener.
    EXPECT_TRUE(rig.gestures().empty());
    EXPECT_TRUE(listener.changes.empty());
}

// The glyph follows the name, 5 pixels after its width, in the triangle colour.
TEST(DynamicMenuDraw, TriangleGlyphAfterTheName) {
    WidgetRig rig;  // the rack's fonts
    TrueTypeFont* font = getTrueTypeFont("Montserrat-Bold");
    ASSERT_NE(font, nullptr);
    DynamicMenu menu(CRect(0, 0, 150, 20), nullptr, 5, kMenuTag, nullptr, font, 0, 14, 0xFF8BAFC6u);
    menu.setText("Layer 1");
    menu.setValue(0.0f);
    EXPECT_GT(menu.getGlyphWidth(), 0.0f);
    float textWidth = 0.0f;
    // Measured at size 14, the same as the menu's, so the width matches the drawn name.
    measureText(font, 14.0f, "Layer 1", &textWidth, nullptr);

    // Red-dominant ink right of the name: none without the triangle, some with it.
    auto redInkRight = [&](bool triangle) {
        // Draws a fresh picture on each call and returns the leftmost column with red ink, or -1
        // if there is none.
        menu.setShowTriangle(triangle);
        menu.setTriangleColour(0xFFFF0000u);
        CDIB picture(150, 20, false);
        picture.fill(0xFF000000u);
        COffscreenContext context(&picture);
        menu.draw(&context);
        int first = -1;
        for (int x = 0; x < 150 && first < 0; ++x)
            for (int y = 0; y < 20; ++y) {
                const std::uint32_t p = picture.getPixel(x, y);
                // Blue separates the glyph from the name: the text colour has red 0x8B, which
                // passes the first test, but its blue of 0xC6 fails the second.
                if (((p >> 16) & 0xFF) > 0x80 && (p & 0xFF) < 0x40) {
                    first = x;
                    break;
                }
            }
        return first;
    };
    EXPECT_EQ(redInkRight(false), -1);
    const int glyphLeft = redInkRight(true);
    // The name starts at the left edge, so the glyph belongs at its width plus 5. One pixel less
    // is allowed for rounding: a width of 50.6 accepts a first column from 54 on.
    EXPECT_GE(glyphLeft, int(textWidth) + 4);
    EXPECT_LE(glyphLeft, int(textWidth) + 5 + int(menu.getGlyphWidth()));
}

}  // namespace
