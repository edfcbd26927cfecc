// The mix-ins of the own controls: pointer hiding around drags, and the tag carrier.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "faces/CTagUpdate.h"
#include "faces/nControlMouse.h"
#include "kit/gui/CFrame.h"
#include "platform/ScriptedWindow.h"
#include "platform/Window.h"
#include "support/ScriptedFrame.h"

namespace {

// Tests hiding the pointer around a drag and the small control that carries a tag and value to a
// listener. The pointer tests put a control that mixes in nControlMouse on a scripted frame, call
// setMouseVisible as a drag would, and read the recorded shape and warps. The frame keeps a show
// count shared by everyone who calls showCursor, and the pointer is hidden while that count is
// below zero. Each hide therefore has to be balanced by a show, even when the control is destroyed
// in between.
class MouseControl : public CControl, public nControlMouse {
public:
    using CControl::CControl;
};

// A frame on a scripted window system, so pointer reads, warps and shapes are recorded.
class PointerTest : public testsupport::ScriptedFrameTest {
protected:
    // The base SetUp has to run first, because addView needs the frame it prepares.
    void SetUp() override {
        ScriptedFrameTest::SetUp();
        control = new MouseControl(CRect(10, 10, 60, 30));
        frame->addView(control);
    }

    MouseControl* control = nullptr;
};

TEST_F(PointerTest, DragHidesOnceAndBringsThePointerBackWhereItStarted) {
    control->setHideMouse(true);
    connection->setPointer(300, 200, 0);
    control->setMouseVisible(false, true);
    EXPECT_TRUE(control->isCursorHidden());
    EXPECT_EQ(window().pointerShape, platform::PointerShape::Hidden);
    EXPECT_EQ(frame->showCursor(true), 0);  // one hide: the count went to -1
    // Reading the count changes it, since showCursor returns the new value. The probe above took
    // it from -1 to 0, and this call puts it back to -1.
    frame->showCursor(false);

    // A second hide while hidden neither hides again nor saves the moved pointer.
    connection->setPointer(400, 250, 0);
    control->setMouseVisible(false, true);
    EXPECT_EQ(control->getSavedPosition().x, 300);
    EXPECT_EQ(control->getSavedPosition().y, 200);
    EXPECT_EQ(frame->showCursor(true), 0);
    frame->showCursor(false);

    control->setMouseVisible(true, true);
    EXPECT_FALSE(control->isCursorHidden());
    ASSERT_EQ(window().warps.size(), 1u);
    EXPECT_EQ(window().warps.back(), std::make_pair(300, 200));
    EXPECT_NE(window().pointerShape, platform::PointerShape::Hidden);

    // Showing a shown pointer does nothing.
    control->setMouseVisible(true, true);
    EXPECT_EQ(window().warps.size(), 1u);
    // A count back at 0 goes to -1 with one more hide; a second show would have left it at 1 and
    // this would return 0.
    EXPECT_EQ(frame->showCursor(false), -1);
}

TEST_F(PointerTest, WithoutHideMouseOrKeepPositionThePointerStaysWhereItIs) {
    connection->setPointer(300, 200, 0);
    // With setHideMouse off, a request to hide is ignored altogether.
    control->setMouseVisible(false, true);
    EXPECT_FALSE(control->isCursorHidden());
    EXPECT_EQ(window().pointerShape, platform::PointerShape::Default);

    control->setHideMouse(true);
    // The second argument asks for the position to be kept. With it false the pointer is neither
    // saved nor moved back, so the saved x stays 0 although the pointer is at 300.
    control->setMouseVisible(false, false);
    control->setMouseVisible(true, false);
    EXPECT_TRUE(window().warps.empty());
    EXPECT_EQ(control->getSavedPosition().x, 0);
}

TEST_F(PointerTest, HidingGoesBelowZeroWhateverTheCountWasAndOffsetMovesTheSavedPoint) {
    frame->showCursor(true);
    frame->showCursor(true);  // count 2
    control->setHideMouse(true);
    connection->setPointer(50, 60, 0);
    // One decrement would only take the count from 2 to 1 and leave the pointer showing, so the
    // hide has to continue until the count is below zero.
    control->setMouseVisible(false, true);
    EXPECT_EQ(window().pointerShape, platform::PointerShape::Hidden);

    // 50 + 2.7 = 52.7 becomes 52 and 60 - 3.2 = 56.8 becomes 56, so the pointer returns to the
    // shifted point and not to where the drag began.
    control->offsetSavedMousePosition(2.7f, -3.2f);
    control->setMouseVisible(true, true);
    // int(x + dx): towards zero.
    EXPECT_EQ(window().warps.back(), std::make_pair(52, 56));
    EXPECT_NE(window().pointerShape, platform::PointerShape::Hidden);
}

TEST_F(PointerTest, SwitchingHideMouseOffMidDragStillBringsThePointerBack) {
    control->setHideMouse(true);
    connection->setPointer(30, 40, 0);
    control->setMouseVisible(false, true);
    control->setHideMouse(false);  // the editor's idle applies the setting during the drag
    // Showing has to depend on whether the control hid the pointer, not on the current setting;
    // otherwise the count would stay below zero with nobody left to raise it.
    control->setMouseVisible(true, true);
    EXPECT_FALSE(control->isCursorHidden());
    EXPECT_EQ(window().pointerShape, platform::PointerShape::Default);
    EXPECT_EQ(window().warps.back(), std::make_pair(30, 40));
    EXPECT_EQ(frame->showCursor(false), -1);  // the count is back at 0
}

TEST_F(PointerTest, AControlDestroyedWhileItHidThePointerShowsItAgain) {
    control->setHideMouse(true);
    control->setMouseVisible(false, true);
    ASSERT_EQ(window().pointerShape, platform::PointerShape::Hidden);
    frame->removeView(control);  // removed and forgotten mid-drag
    control = nullptr;
    EXPECT_NE(window().pointerShape, platform::PointerShape::Hidden);
    EXPECT_EQ(frame->showCursor(false), -1);  // the count is back at 0
}

TEST_F(PointerTest, AControlThatShowedThePointerAgainLeavesTheCountAlone) {
    control->setHideMouse(true);
    control->setMouseVisible(false, true);
    control->setMouseVisible(true, true);
    frame->removeView(control);
    control = nullptr;
    // Destruction must not show the pointer a second time: that would leave the count at 1, and
    // this call would return 0.
    EXPECT_EQ(frame->showCursor(false), -1);
}

TEST(PointerWithoutFrame, KeepsItsFlagsAndTouchesNoPointer) {
    // Never added to a frame, so there is no count to change and no window to warp in; only the
    // control's own flag follows the calls.
    MouseControl control(CRect(0, 0, 10, 10));
    control.setHideMouse(true);
    control.setMouseVisible(false, true);
    EXPECT_TRUE(control.isCursorHidden());
    control.setMouseVisible(true, true);
    EXPECT_FALSE(control.isCursorHidden());
}

struct Recorder : CControlListener {
    std::vector<std::string> log;
    void valueChanged(CControl* c) override {
        log.push_back(std::to_string(c->getTag()) + "=" + std::to_string(c->getValue()));
    }
};

TEST(CTagUpdate, CarriesTagAndValueToAListenerAndAnswersItsOwnTypes) {
    Recorder rec;
    {
        CTagUpdate update(3754, -2.0f);
        rec.valueChanged(&update);
        EXPECT_EQ(update.getListener(), nullptr);
        EXPECT_EQ(update.getFrame(), nullptr);
        EXPECT_TRUE(update.getViewSize().isEmpty());
        for (const char* yes : {"CTagUpdate", "CControl", "CView"})
            EXPECT_TRUE(update.isTypeOf(yes)) << yes;
        EXPECT_FALSE(update.isTypeOf("iControlWrapper"));

        // newCopy hands ownership to the caller, so the unique_ptr deletes the copy at the end of
        // the block.
        std::unique_ptr<CView> copy(update.newCopy());
        auto* c = dynamic_cast<CTagUpdate*>(copy.get());
        ASSERT_NE(c, nullptr);
        rec.valueChanged(c);
    }
    // The entries are strings made during each call, so they outlive both controls. The second
    // one, from the copy, shows that the tag and value were copied too.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"3754=-2.000000", "3754=-2.000000"}));
}

}  // namespace
