// The kit's standard controls driven through a frame without a window: value rules, the edit
// gestures the listener and the editor see, and the bitmap frames they draw.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/gui/CAnimKnob.h"
#include "kit/gui/CAutoAnimation.h"
#include "kit/gui/CBitmap.h"
#include "kit/gui/CControl.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CHorizontalSlider.h"
#include "kit/gui/CHorizontalSwitch.h"
#include "kit/gui/CKickButton.h"
#include "kit/gui/CKnob.h"
#include "kit/gui/CMovieBitmap.h"
#include "kit/gui/CMovieButton.h"
#include "kit/gui/COnOffButton.h"
#include "kit/gui/CRockerSwitch.h"
#include "kit/gui/CSlider.h"
#include "kit/gui/CSplashScreen.h"
#include "kit/gui/CVerticalSlider.h"
#include "kit/gui/CVerticalSwitch.h"
#include "kit/gui/CVuMeter.h"
#include "kit/gui/VSTGUIEditorInterface.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Sends presses, moves, releases and wheel steps into a windowless frame and checks three results:
// the control's value, the ordered log of edit events, and single pixels of what it draws. One
// recorder serves as both control listener and editor, so the log shows how the two kinds of
// message interleave. Most tests add a control to the fixture's frame, act in frame coordinates,
// then compare. Drawing tests render into an offscreen context and read its bitmap back. The tag
// below reappears in the log as the index the editor receives, as in "host begin 7".
constexpr std::int32_t kTag = 7;

// %g keeps six significant digits and drops trailing zeros, so 1.0f logs as "1", 2/3 as
// "0.666667", and the float error in 0.6f disappears. The expected log strings depend on this
// format.
std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}

// Everything the listener and the editor hear, in order.
class Recorder : public CControlListener, public VSTGUIEditorInterface {
public:
    // Logs the value read at the moment of the call, so two reports in one gesture can show
    // different values, as the kick button's 1 and then 0 do.
    void valueChanged(CControl* control) override {
        log.push_back("value " + number(control->getValue()));
    }
    void controlBeginEdit(CControl*) override { log.push_back("begin"); }
    void controlEndEdit(CControl*) override { log.push_back("end"); }
    // The editor's side identifies the parameter by index, while the listener's lines above carry
    // no tag. The prefix "host" keeps the two apart in the log.
    void beginEdit(std::int32_t index) override {
        log.push_back("host begin " + std::to_string(index));
    }
    void endEdit(std::int32_t index) override {
        log.push_back("host end " + std::to_string(index));
    }

    // Grows over the whole test, so tests that loop over several controls clear it before checking
    // the next one.
    std::vector<std::string> log;
};

// A picture of n frames, each w x h, filled with colours[i].
CBitmap* makeStrip(int w, int h, const std::vector<CColor>& colours) {
    // The caller holds the reference that comes with new and gives it up with forget() once the
    // controls have been built with the strip.
    auto* strip = new CBitmap(w, h * int(colours.size()));
    COffscreenContext context(strip);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        context.setFillColor(colours[i]);
        // Frame i fills the rows from i * h up to, but not including, (i + 1) * h. With h = 10 the
        // second colour covers rows 10 to 19.
        context.fillRect(CRect(0, float(i) * float(h), float(w), float(i + 1) * float(h)));
    }
    return strip;
}

// Goes through the stride rather than width * 4, so padded rows are read correctly. Nothing checks
// the range: x and y must lie inside the bitmap.
CColor pixel(const CBitmap& bitmap, int x, int y) {
    const std::uint8_t* p = bitmap.getPixels() + y * bitmap.getStride() + x * 4;
    return CColor(p[2], p[1], p[0], p[3]);  // stored blue, green, red, alpha
}

// Tests the raw bytes of all rows, alpha and any row padding included, so even an opaque black
// pixel counts as drawn. A bitmap without rows gives true.
bool allClear(const CBitmap& bitmap) {
    const std::uint8_t* p = bitmap.getPixels();
    for (int i = 0; i < bitmap.getStride() * bitmap.getHeight(); ++i)
        if (p[i] != 0) return false;
    return true;
}

constexpr CColor kRed{255, 0, 0};
constexpr CColor kGreen{0, 255, 0};
constexpr CColor kBlue{0, 0, 255};

// A frame without a window with the recorder as its editor; events go in frame coordinates.
class ControlsTest : public ::testing::Test {
protected:
    // The knob mode is global and two knob tests change it, so it is saved here and put back in
    // TearDown to keep tests independent of their order.
    void SetUp() override { savedKnobMode = getKnobModeGlobal(); }
    void TearDown() override {
        // Some wheel tests finish with their gesture still open. Forcing its end must come before
        // the frame is reset, while the control and the recorder that hear the end events still
        // exist.
        CControl::checkWheelGestureEnd(true);
        // May already be empty, since one splash screen test resets the frame itself. A second
        // reset then does nothing.
        frame.reset();
        setKnobModeGlobal(savedKnobMode);
    }

    // Adds the control to the frame as drawn (its value counts as shown).
    template <class T>
    T* add(T* control) {
        // From here on the frame looks after the control: tests take it out with removeView or
        // leave it to the frame's end, and never delete it themselves.
        frame->addView(control);
        control->setDirty(false);
        return control;
    }

    // The default is a plain left press. Modifiers are combined into the same bits, for example
    // kLButton | kShift.
    CMouseEventResult press(float x, float y, std::int32_t buttons = kLButton) {
        CPoint where(x, y);
        return frame->onMouseDown(where, buttons);
    }
    // Coordinates are absolute, not a distance from the last event, and the held button has to be
    // passed again along with any modifier.
    CMouseEventResult move(float x, float y, std::int32_t buttons = kLButton) {
        CPoint where(x, y);
        return frame->onMouseMoved(where, buttons);
    }
    // By default no button is set, as the button is already up when the release arrives.
    CMouseEventResult release(float x, float y, std::int32_t buttons = 0) {
        CPoint where(x, y);
        return frame->onMouseUp(where, buttons);
    }
    // One unit of distance is one wheel step. Positive raises the value and negative lowers it.
    bool wheel(float x, float y, float distance, std::int32_t buttons = 0) {
        return frame->onWheel(CPoint(x, y), kMouseWheelAxisY, distance, buttons);
    }

    // Declared before the frame, so it is destroyed after it. The frame and its controls hold
    // pointers to the recorder and must not outlive it.
    Recorder recorder;
    std::unique_ptr<CFrame> frame =
        std::make_unique<CFrame>(CRect(0, 0, 200, 200), nullptr, &recorder);
    std::int32_t savedKnobMode = 0;
};

// -- kick button ------------------------------------------------------------------------------

TEST_F(ControlsTest, KickButtonIsOneWhileHeldInsideAndReportsOnlyAtRelease) {
    auto* kick = add(new CKickButton(CRect(10, 10, 40, 30), &recorder, kTag, nullptr));

    EXPECT_EQ(press(20, 20), kMouseEventHandled);
    EXPECT_EQ(kick->getValue(), 1.0f);
    // The value is already 1, but no "value 1" is logged yet: the press opens the gesture and
    // leaves the report to the release.
    EXPECT_THAT(recorder.log, ElementsAre("begin", "host begin 7"));

    move(100, 100);
    EXPECT_EQ(kick->getValue(), 0.0f);
    // The view spans 10 to 40 and 10 to 30 with the far edges excluded, so (39, 29) is the last
    // pixel inside and turns the button on again.
    move(39, 29);
    EXPECT_EQ(kick->getValue(), 1.0f);
    EXPECT_EQ(recorder.log.size(), 2u) << "moves tell the listener nothing";

    release(39, 29);
    EXPECT_EQ(kick->getValue(), 0.0f);
    // Released inside, the button reports 1 and then 0, so a listener sees the whole pulse
    // although it heard nothing while the button was held. The ends nest inside out: the listener
    // begins first and ends last.
    EXPECT_THAT(recorder.log,
                ElementsAre("begin", "host begin 7", "value 1", "value 0", "host end 7", "end"));
}

TEST_F(ControlsTest, KickButtonReleasedOutsideReportsOnlyZero) {
    auto* kick = add(new CKickButton(CRect(10, 10, 40, 30), &recorder, kTag, nullptr));
    press(20, 20);
    move(40, 20);  // the right edge is outside
    release(40, 20);
    EXPECT_EQ(kick->getValue(), 0.0f);
    // Leaving the view had already set the value to 0, so the release has no pulse to report and
    // only the closing 0 appears.
    EXPECT_THAT(recorder.log, ElementsAre("begin", "host begin 7", "value 0", "host end 7", "end"));
}

TEST_F(ControlsTest, KickButtonIgnoresOtherButtons) {
    auto* kick = add(new CKickButton(CRect(10, 10, 40, 30), &recorder, kTag, nullptr));
    EXPECT_EQ(press(20, 20, kRButton), kMouseEventNotHandled);
    // The press was refused and opened no gesture, so this release must neither report a value nor
    // close anything.
    release(20, 20);
    EXPECT_EQ(kick->getValue(), 0.0f);
    EXPECT_THAT(recorder.log, IsEmpty());
}

// -- buttons that toggle ----------------------------------------------------------------------

TEST_F(ControlsTest, ToggleButtonsSwitchAtEachPressInsideAnEditGesture) {
    // Factories rather than finished controls, so each round builds its own button with the
    // fixture's recorder as listener.
    const std::vector<std::function<CControl*(Recorder*)>> makers = {
        [](Recorder* r) { return new CMovieButton(CRect(10, 10, 30, 30), r, kTag, nullptr); },
        [](Recorder* r) { return new COnOffButton(CRect(10, 10, 30, 30), r, kTag, nullptr); },
    };
    for (const auto& make : makers) {
        recorder.log.clear();
        CControl* button = add(make(&recorder));
        SCOPED_TRACE(button->isTypeOf("CMovieButton") ? "CMovieButton" : "COnOffButton");

        // The result asks for no move or release events, so the whole gesture, ends included, has
        // to be finished within the press. That is why two presses can follow each other without a
        // release.
        EXPECT_EQ(press(15, 15), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        EXPECT_EQ(button->getValue(), 1.0f);
        EXPECT_EQ(press(15, 15), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        EXPECT_EQ(button->getValue(), 0.0f);
        EXPECT_THAT(recorder.log,
                    ElementsAre("begin", "host begin 7", "value 1", "host end 7", "end", "begin",
                                "host begin 7", "value 0", "host end 7", "end"));
        EXPECT_EQ(press(15, 15, kRButton), kMouseEventNotHandled);
        EXPECT_EQ(button->getValue(), 0.0f);
        // Both buttons use the same rectangle, so the first has to leave the frame before the
        // second can be tested alone.
        frame->removeView(button);
    }
}

TEST_F(ControlsTest, OldValueAndDirtyFollowTheLastDrawnValue) {
    auto* button = add(new CMovieButton(CRect(10, 10, 30, 30), &recorder, kTag, nullptr));
    EXPECT_FALSE(button->isDirty());
    EXPECT_EQ(button->getOldValue(), 0.0f);

    press(15, 15);
    EXPECT_TRUE(button->isDirty()) << "the value differs from the drawn one";
    // The old value is the one last drawn, not the one before the last change, so it stays 0 until
    // draw() runs.
    EXPECT_EQ(button->getOldValue(), 0.0f);

    COffscreenContext context(200, 200);
    // Drawing takes the current value over as the old value, which is what clears the dirty state
    // checked next.
    button->draw(&context);
    EXPECT_FALSE(button->isDirty());
    EXPECT_EQ(button->getOldValue(), 1.0f);

    // Dirty has two sources: a value that differs from the drawn one, and this explicit flag. The
    // flag must work alone, since both values are 1 here.
    button->setDirty(true);
    EXPECT_TRUE(button->isDirty()) << "flagged with an unchanged value";
}

// -- slider -----------------------------------------------------------------------------------

struct SliderCase {
    const char* name;
    std::int32_t style;
    // With free click a press centres the handle on the pointer. Without it the press leaves the
    // value alone and only the distance dragged counts.
    bool freeClick;
    std::int32_t buttons;
    float startValue;
    // In frame coordinates, so the view's offset of 10 is part of it.
    CPoint pressAt;
    float afterPress;
    // Added to pressAt to give the point of the single move event. Only the part along the
    // slider's axis may change the value.
    CPoint moveBy;
    float afterMove;
};

// A 100 x 100 view at (10, 10) whose 10 x 10 handle travels 90 pixels (range 100).
TEST_F(ControlsTest, SliderStylesFreeClickRelativeAndFineDrag) {
    // Worked example: a press at x = 60 puts the left edge of the centred handle at 60 - 10 - 5 =
    // 45, and 45 / 90 = 0.5. Moving 9 pixels adds 9 / 90 = 0.1, and the 30 pixels downwards are
    // ignored. At x = 33 the edge is at 18, giving 0.2 from the left or 0.8 from the right. With
    // Shift, 9 pixels add only 0.01.
    const SliderCase cases[] = {
        {"horizontal from the left, free click",
         kHorizontal | kLeft,
         true,
         kLButton,
         0.0f,
         {60, 50},
         0.5f,
         {9, 30},
         0.6f},
        {"horizontal alone starts at the left",
         kHorizontal,
         true,
         kLButton,
         0.0f,
         {33, 50},
         0.2f,
         {-9, 0},
         0.1f},
        {"horizontal from the right",
         kHorizontal | kRight,
         true,
         kLButton,
         0.0f,
         {33, 50},
         0.8f,
         {9, 0},
         0.7f},
        {"vertical from the bottom",
         kVertical | kBottom,
         true,
         kLButton,
         0.0f,
         {50, 33},
         0.8f,
         {30, -9},
         0.9f},
        {"vertical alone starts at the bottom",
         kVertical,
         true,
         kLButton,
         0.0f,
         {50, 33},
         0.8f,
         {0, -9},
         0.9f},
        {"vertical from the top",
         kVertical | kTop,
         true,
         kLButton,
         0.0f,
         {50, 33},
         0.2f,
         {0, 9},
         0.3f},
        {"relative drag keeps the value at the press",
         kHorizontal | kLeft,
         false,
         kLButton,
         0.3f,
         {100, 50},
         0.3f,
         {9, 0},
         0.4f},
        {"fine drag moves a tenth",
         kHorizontal | kLeft,
         false,
         kLButton | kShift,
         0.3f,
         {100, 50},
         0.3f,
         {9, 0},
         0.31f},
        {"fine press does not jump in free click",
         kVertical | kBottom,
         true,
         kLButton | kShift,
         0.3f,
         {50, 15},
         0.3f,
         {0, -18},
         0.32f},
        {"past the end stays at the maximum",
         kHorizontal | kLeft,
         true,
         kLButton,
         0.0f,
         {60, 50},
         0.5f,
         {300, 0},
         1.0f},
        {"past the start stays at the minimum",
         kVertical | kBottom,
         false,
         kLButton,
         0.5f,
         {50, 50},
         0.5f,
         {0, 300},
         0.0f},
    };
    for (const SliderCase& c : cases) {
        SCOPED_TRACE(c.name);
        CBitmap* handle = makeStrip(10, 10, {kGreen});
        auto* slider = new CSlider(CRect(10, 10, 110, 110), &recorder, kTag, CPoint(0, 0), 100,
                                   handle, nullptr, CPoint(), c.style);
        // Drops the test's own reference. The slider was built with the bitmap and goes on using
        // it.
        handle->forget();
        slider->setFreeClick(c.freeClick);
        // Set before add(), which then marks this start value as already drawn.
        slider->setValue(c.startValue);
        add(slider);

        EXPECT_EQ(press(c.pressAt.x, c.pressAt.y, c.buttons), kMouseEventHandled);
        // The values come out of float divisions by the travel, so they are compared with a
        // tolerance.
        EXPECT_NEAR(slider->getValue(), c.afterPress, 1e-5);
        move(c.pressAt.x + c.moveBy.x, c.pressAt.y + c.moveBy.y, c.buttons);
        EXPECT_NEAR(slider->getValue(), c.afterMove, 1e-5);
        release(c.pressAt.x + c.moveBy.x, c.pressAt.y + c.moveBy.y);
        // Each case reuses the same rectangle, so the old slider must go before the next one can
        // receive the events.
        frame->removeView(slider);
    }
}

TEST_F(ControlsTest, SliderDragReportsEachChangeInsideOneEditGesture) {
    // Without a handle bitmap nothing is subtracted from the range, so the full 100 pixels count:
    // x = 50 gives 0.5 and x = 60 gives 0.6.
    auto* slider = add(new CHorizontalSlider(CRect(0, 0, 100, 10), &recorder, kTag, CPoint(), 100,
                                             nullptr, nullptr));
    press(50, 5);
    move(60, 5);
    release(60, 5);
    EXPECT_THAT(recorder.log, ElementsAre("begin", "host begin 7", "value 0.5", "value 0.6",
                                          "host end 7", "end"));
    EXPECT_NEAR(slider->getValue(), 0.6f, 1e-6);
}

TEST_F(ControlsTest, SliderShiftDuringADragContinuesFinelyFromTheCurrentValue) {
    auto* slider = add(new CHorizontalSlider(CRect(0, 0, 100, 10), &recorder, kTag, CPoint(), 100,
                                             nullptr, nullptr));
    press(50, 5);
    move(60, 5);
    // Same point, only Shift is new. The drag has to take its start point and value afresh here;
    // otherwise the 10 pixels already dragged would be rescaled and the value would jump back.
    move(60, 5, kLButton | kShift);
    EXPECT_NEAR(slider->getValue(), 0.6f, 1e-6) << "pressing Shift does not move the value";
    // 10 of 100 pixels at a tenth of the speed: 0.6 + 0.01 = 0.61.
    move(70, 5, kLButton | kShift);
    EXPECT_NEAR(slider->getValue(), 0.61f, 1e-6);
    // The event that reports Shift released only sets the new starting point, so its own 10 pixels
    // from 70 to 80 are not counted.
    move(80, 5, kLButton);
    EXPECT_NEAR(slider->getValue(), 0.61f, 1e-6) << "releasing Shift does not move it either";
    // Measured from x = 80 at full speed: 0.61 + 10 / 100 = 0.71.
    move(90, 5, kLButton);
    EXPECT_NEAR(slider->getValue(), 0.71f, 1e-6) << "full speed again from where it was";
}

TEST_F(ControlsTest, SliderRangeFromMinimumAndMaximumPositions) {
    // The handle's top travels from 20 to 70: value 1 at the top (origin at the bottom).
    CBitmap* handle = makeStrip(10, 10, {kGreen});
    auto* slider =
        add(new CVerticalSlider(CRect(10, 0, 30, 100), &recorder, kTag, 20, 70, handle, nullptr));
    handle->forget();
    EXPECT_TRUE(slider->isTypeOf("CVerticalSlider"));
    // Masks out the origin bits and checks the direction alone: the class has to set vertical, as
    // its constructor is given no style here.
    EXPECT_EQ(slider->getStyle() & (kVertical | kHorizontal), kVertical);
    // The two positions are limits for the handle's edge, so the travel is 70 - 20 = 50 and the
    // handle's own 10 pixels are not taken off.
    EXPECT_FLOAT_EQ(slider->travel(), 50.0f);
    press(20, 35);  // the handle centred there has its top at 30: 10 of 50 pixels down
    EXPECT_NEAR(slider->getValue(), 0.8f, 1e-6);
    slider->setValue(0.0f);
    // The rectangle is in frame coordinates: x starts at the view's left edge, 10, and the handle
    // is 10 x 10. Value 0 lies at the larger y because the origin is at the bottom.
    EXPECT_EQ(slider->handleRect(), CRect(10, 70, 20, 80));
    slider->setValue(1.0f);
    EXPECT_EQ(slider->handleRect(), CRect(10, 20, 20, 30));
}

TEST_F(ControlsTest, SliderDrawsBackgroundAndHandleAtTheValue) {
    CBitmap* handle = makeStrip(10, 10, {kGreen});
    CBitmap* track = makeStrip(20, 100, {kRed});
    // The handle covers columns 5 to 14 because of the offset. Its travel is 100 - 10 = 90, so it
    // fills rows 90 to 99 at value 0 and rows 0 to 9 at value 1.
    auto* slider = add(new CVerticalSlider(CRect(0, 0, 20, 100), &recorder, kTag, CPoint(5, 0), 100,
                                           handle, track));
    handle->forget();
    track->forget();
    COffscreenContext context(200, 200);

    slider->setValue(0.0f);
    slider->draw(&context);
    EXPECT_EQ(pixel(*context.getBitmap(), 10, 95), kGreen);
    EXPECT_EQ(pixel(*context.getBitmap(), 10, 5), kRed);
    EXPECT_EQ(pixel(*context.getBitmap(), 2, 95), kRed) << "the handle sits at offsetHandle.x";

    slider->setValue(1.0f);
    // Drawn over the first picture in the same context: the background has to be painted again, or
    // the old handle would remain at the bottom.
    slider->draw(&context);
    EXPECT_EQ(pixel(*context.getBitmap(), 10, 95), kRed);
    EXPECT_EQ(pixel(*context.getBitmap(), 10, 5), kGreen);
}

// -- knob -------------------------------------------------------------------------------------

TEST_F(ControlsTest, KnobInLinearModeFollowsRightAndUpDrags) {
    // Set before the press, since the mode decides whether a press makes the value jump.
    setKnobModeGlobal(kLinearMode);
    auto* knob = add(new CKnob(CRect(10, 10, 60, 60), &recorder, kTag, nullptr, nullptr));
    knob->setValue(0.5f);

    EXPECT_EQ(press(30, 30), kMouseEventHandled);
    EXPECT_EQ(knob->getValue(), 0.5f) << "a linear press does not jump";
    // 50 pixels to the right add 0.25, so 200 pixels cover the whole range.
    move(80, 30);
    EXPECT_NEAR(knob->getValue(), 0.75f, 1e-6);
    move(80, 80);
    EXPECT_NEAR(knob->getValue(), 0.5f, 1e-6) << "down cancels right";
    // Both axes count together from the press: 50 right minus 30 down leaves 20 pixels, and 0.5 +
    // 20 / 200 = 0.6.
    move(80, 60);
    EXPECT_NEAR(knob->getValue(), 0.6f, 1e-6);
    // Brings in Shift without moving, so the fine drag starts from 0.6. The next 50 pixels then
    // add 50 / 2000 = 0.025.
    move(80, 60, kLButton | kShift);
    move(130, 60, kLButton | kShift);
    EXPECT_NEAR(knob->getValue(), 0.625f, 1e-6) << "Shift: ten times finer";
    move(130, 60, kLButton);
    EXPECT_NEAR(knob->getValue(), 0.625f, 1e-6) << "releasing Shift does not move it";
    // 400 pixels would add 2.0, far past the end, so the value is held at 1.
    move(530, 60, kLButton);
    EXPECT_EQ(knob->getValue(), 1.0f) << "kept inside the range";
    release(530, 60);
    // Only the two ends of the log are checked: however many moves there were, they belong to one
    // gesture.
    EXPECT_EQ(recorder.log.front(), "begin");
    EXPECT_EQ(recorder.log.back(), "end");
}

TEST_F(ControlsTest, KnobInCircularModeTakesThePointersAngle) {
    setKnobModeGlobal(kCircularMode);
    auto* knob = add(new CKnob(CRect(10, 10, 60, 60), &recorder, kTag, nullptr, nullptr));
    // Unlike the linear mode, the press itself already sets the value. The distance from the
    // centre does not matter, only the angle.
    press(35, 12);  // straight above the centre (35, 35)
    EXPECT_NEAR(knob->getValue(), 0.5f, 1e-5);
    move(20, 50);  // lower left: the start of the arc
    EXPECT_NEAR(knob->getValue(), 0.0f, 1e-5);
    move(50, 50);  // lower right: the end
    EXPECT_NEAR(knob->getValue(), 1.0f, 1e-5);
    // The arc leaves a gap at the bottom. One pixel right of the centre line is nearer the end and
    // gives 1, while one pixel left of it gives 0, so crossing the gap flips the value.
    move(36, 60);  // in the gap, nearer the end
    EXPECT_EQ(knob->getValue(), 1.0f);
    move(34, 60);  // nearer the start
    EXPECT_EQ(knob->getValue(), 0.0f);
    release(34, 60);
}

TEST_F(ControlsTest, KnobWithoutHandleBitmapDrawsALineTowardsTheValue) {
    // An odd size of 41 has a true middle pixel, 20, so the upright line runs along the column the
    // test reads.
    auto* knob = add(new CKnob(CRect(0, 0, 41, 41), &recorder, kTag, nullptr, nullptr));
    knob->setValue(0.5f);
    COffscreenContext context(200, 200);
    knob->draw(&context);
    EXPECT_EQ(pixel(*context.getBitmap(), 20, 5), kWhiteCColor) << "straight up";
    EXPECT_EQ(pixel(*context.getBitmap(), 20, 35).alpha, 0) << "nothing below the centre";
}

// -- default value ----------------------------------------------------------------------------

TEST_F(ControlsTest, ControlLeftClickSetsTheDefaultInsideAnEditGesture) {
    // Knob and slider handle the mouse in different ways but must treat a default click alike, so
    // one body checks both.
    const std::vector<std::function<CControl*(Recorder*)>> makers = {
        [](Recorder* r) { return new CKnob(CRect(10, 10, 60, 60), r, kTag, nullptr, nullptr); },
        [](Recorder* r) {
            return new CSlider(CRect(10, 10, 60, 60), r, kTag, CPoint(), 50, nullptr, nullptr);
        },
    };
    for (const auto& make : makers) {
        CControl* control = make(&recorder);
        SCOPED_TRACE(control->isTypeOf("CKnob") ? "CKnob" : "CSlider");
        control->setDefaultValue(0.25f);
        // Far from the default of 0.25, so the click has a change to report. add() then marks 0.8
        // as drawn.
        control->setValue(0.8f);
        add(control);
        // Removes what the previous round left behind, such as the log of its last drag.
        recorder.log.clear();

        EXPECT_EQ(press(20, 20, kLButton | kControl),
                  kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        EXPECT_EQ(control->getValue(), 0.25f);
        EXPECT_THAT(recorder.log,
                    ElementsAre("begin", "host begin 7", "value 0.25", "host end 7", "end"));

        // Already at the default and drawn: the click is taken, nobody is told.
        control->setDirty(false);
        recorder.log.clear();
        EXPECT_EQ(press(20, 20, kLButton | kControl),
                  kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        EXPECT_THAT(recorder.log, IsEmpty());

        // Shift + Control is no default click: an ordinary drag begins.
        EXPECT_EQ(press(20, 20, kLButton | kControl | kShift), kMouseEventHandled);
        // Ends the drag that the Shift press opened before the control is removed.
        release(20, 20);
        frame->removeView(control);
    }
}

TEST(ControlValue, BounceValueKeepsTheValueInsideTheRange) {
    CSlider slider(CRect(0, 0, 10, 100), nullptr, 0, CPoint(), 100, nullptr, nullptr);
    // A range on both sides of zero that is not 0 to 1, so a clamp to fixed limits would show up.
    slider.setMin(-2.0f);
    slider.setMax(3.0f);
    const struct {
        float in, out;
    } cases[] = {{5.0f, 3.0f}, {-7.0f, -2.0f}, {1.5f, 1.5f}, {3.0f, 3.0f}, {-2.0f, -2.0f}};
    for (const auto& c : cases) {
        // The setter and the clamp are separate calls, and the check applies after the second. The
        // limits themselves, 3 and -2, have to pass unchanged.
        slider.setValue(c.in);
        slider.bounceValue();
        EXPECT_EQ(slider.getValue(), c.out) << c.in;
    }
}

// A control whose copy passes its state on the way the widgets' copies do, and which counts the
// value setter so the copy can be seen to bypass it.
class CopiedControl : public CControl {
public:
    using CControl::CControl;
    // Counts and then passes on to the base, so the control still behaves like an ordinary one.
    void setValue(float v) override {
        ++setterCalls;
        CControl::setValue(v);
    }
    // The constructor carries over size, listener and tag, and copyControlStateTo the rest. The
    // caller owns the returned view.
    CView* newCopy() const override {
        auto* copy = new CopiedControl(size, listener, tag);
        copyControlStateTo(*copy);
        return copy;
    }
    // Starts at 0 in each object, the copy included: calls made on the original do not show up in
    // the copy's count.
    int setterCalls = 0;
};

TEST(ControlValue, ACopyTakesTheValueRangeDefaultWheelStepAndMouseState) {
    CopiedControl original(CRect(0, 0, 40, 20), nullptr, kTag);
    // The numbers all differ from one another, so a copy that mixed up two fields, such as the
    // default and the old value, would fail.
    original.setMin(-1.0f);
    original.setMax(4.0f);
    original.setValue(2.5f);
    original.setDefaultValue(1.25f);
    // Set after the value, so that old and current value differ and each can be checked
    // separately.
    original.setOldValue(0.75f);
    original.setWheelInc(0.02f);
    original.setMouseableArea(CRect(5, 5, 30, 15));
    original.setMouseEnabled(false);
    original.setTransparency(true);

    std::unique_ptr<CView> view(original.newCopy());
    // newCopy returns the base type. The cast is valid because CopiedControl's own override
    // creates the object.
    auto* copy = static_cast<CopiedControl*>(view.get());
    EXPECT_EQ(copy->getTag(), kTag);
    EXPECT_EQ(copy->getMin(), -1.0f);
    EXPECT_EQ(copy->getMax(), 4.0f);
    EXPECT_EQ(copy->getValue(), 2.5f);
    EXPECT_EQ(copy->getDefaultValue(), 1.25f);
    EXPECT_EQ(copy->getOldValue(), 0.75f);
    EXPECT_EQ(copy->getWheelInc(), 0.02f);
    EXPECT_TRUE(copy->getMouseableArea() == CRect(5, 5, 30, 15));
    EXPECT_FALSE(copy->getMouseEnabled());
    EXPECT_TRUE(copy->getTransparency());
    EXPECT_EQ(copy->setterCalls, 0);  // plain copies: no setter side effects on the copy
}

// -- wheel ------------------------------------------------------------------------------------

TEST_F(ControlsTest, WheelStepsRunInsideTheWheelGesture) {
    auto* slider = add(new CHorizontalSlider(CRect(0, 0, 100, 10), &recorder, kTag, CPoint(), 100,
                                             nullptr, nullptr));
    slider->setWheelInc(0.25f);
    slider->setValue(0.5f);
    EXPECT_TRUE(wheel(50, 5, 1.0f));
    EXPECT_TRUE(wheel(50, 5, 1.0f));
    // The third step would lead to 1.25. The value stays at 1, and as nothing changed the listener
    // hears nothing, yet the event still counts as handled.
    EXPECT_TRUE(wheel(50, 5, 1.0f));  // at the maximum already: no report
    EXPECT_EQ(slider->getValue(), 1.0f);
    // No end events yet: a wheel has no release, so the gesture stays open across steps and
    // several steps share one begin.
    EXPECT_THAT(recorder.log, ElementsAre("begin", "host begin 7", "value 0.75", "value 1"));
    // Passing true ends the gesture at once, so the test need not wait.
    CControl::checkWheelGestureEnd(true);
    EXPECT_THAT(recorder.log,
                ElementsAre("begin", "host begin 7", "value 0.75", "value 1", "host end 7", "end"));
    // 1 - 0.25 / 10 = 0.975. This opens a second gesture, which TearDown closes.
    EXPECT_TRUE(wheel(50, 5, -1.0f, kShift));
    EXPECT_NEAR(slider->getValue(), 0.975f, 1e-6) << "Shift: a tenth of the increment";
}

TEST_F(ControlsTest, SwitchesStepOnePositionPerWheelStep) {
    // Five positions have four gaps between them, so one wheel step is 1 / 4 = 0.25 without any
    // wheel increment being set.
    auto* sw = add(new CVerticalSwitch(CRect(0, 0, 20, 40), &recorder, kTag, 5, 10, 5, nullptr));
    wheel(10, 10, 1.0f);
    EXPECT_EQ(sw->getValue(), 0.25f);
    wheel(10, 10, 1.0f);
    EXPECT_EQ(sw->getValue(), 0.5f);
    wheel(10, 10, -1.0f);
    EXPECT_EQ(sw->getValue(), 0.25f);
    EXPECT_THAT(recorder.log,
                ElementsAre("begin", "host begin 7", "value 0.25", "value 0.5", "value 0.25"));
}

// -- the builder-only controls ----------------------------------------------------------------

TEST_F(ControlsTest, SwitchesSelectThePositionUnderThePointer) {
    // Four positions of 10 pixels each.
    auto* vertical =
        add(new CVerticalSwitch(CRect(0, 0, 20, 40), &recorder, kTag, 4, 10, 4, nullptr));
    auto* horizontal =
        add(new CHorizontalSwitch(CRect(50, 0, 90, 20), &recorder, kTag, 4, 10, 4, nullptr));

    // Row 25 lies in the third 10 pixel band, index 2, and the value is the index over the last
    // index: 2 / 3.
    EXPECT_EQ(press(5, 25), kMouseEventHandled);
    EXPECT_FLOAT_EQ(vertical->getValue(), 2.0f / 3.0f);
    move(5, 5);
    EXPECT_FLOAT_EQ(vertical->getValue(), 0.0f);
    // Row 99 would be index 9, so the index is held at the last one, 3, which gives 1.
    move(5, 99);
    EXPECT_FLOAT_EQ(vertical->getValue(), 1.0f) << "below the view: the last position";
    release(5, 99);
    EXPECT_THAT(recorder.log, ElementsAre("begin", "host begin 7", "value 0.666667", "value 0",
                                          "value 1", "host end 7", "end"));

    // Counted from the view's left edge: 65 - 50 = 15 falls into index 1, which gives 1 / 3.
    press(65, 5);
    EXPECT_FLOAT_EQ(horizontal->getValue(), 1.0f / 3.0f);
    release(65, 5);
    EXPECT_EQ(horizontal->getPosition(), 1);
}

TEST_F(ControlsTest, RockerTipsWhileHeldAndReturnsToTheMiddle) {
    // The switch rests at 0, in the middle between its ends at -1 and 1. No style is passed, and
    // the tests show it then splits left from right.
    auto* across = add(new CRockerSwitch(CRect(0, 0, 40, 20), &recorder, kTag, nullptr));
    EXPECT_EQ(across->getValue(), 0.0f);
    press(5, 10);
    EXPECT_EQ(across->getValue(), -1.0f) << "left half: minimum";
    move(35, 10);
    EXPECT_EQ(across->getValue(), 1.0f);
    release(35, 10);
    EXPECT_EQ(across->getValue(), 0.0f);
    // Changes are reported while the rocker is held, unlike the kick button's, and the return to 0
    // comes inside the gesture, before the ends.
    EXPECT_THAT(recorder.log, ElementsAre("begin", "host begin 7", "value -1", "value 1", "value 0",
                                          "host end 7", "end"));

    // The direction turns around with the axis: the top half gives the maximum, whereas the left
    // half gives the minimum.
    auto* upright = add(new CRockerSwitch(CRect(100, 0, 120, 40), &recorder, kTag, 20, nullptr,
                                          CPoint(), kVertical));
    press(110, 5);
    EXPECT_EQ(upright->getValue(), 1.0f) << "top half: maximum";
    release(110, 5);
    EXPECT_EQ(upright->getValue(), 0.0f);
}

TEST_F(ControlsTest, DisplaysTakeNoPresses) {
    auto* movie = add(new CMovieBitmap(CRect(0, 0, 20, 20), &recorder, kTag, nullptr));
    // The meter's constructor takes neither listener nor tag, hence the null listener and the tag
    // 0 checked below.
    auto* meter = add(new CVuMeter(CRect(30, 0, 50, 100), nullptr, nullptr, 10));
    movie->setValue(0.5f);
    meter->setValue(0.5f);
    EXPECT_EQ(press(10, 10), kMouseEventNotHandled);
    EXPECT_EQ(press(40, 50), kMouseEventNotHandled);
    EXPECT_FALSE(wheel(40, 50, 1.0f));
    EXPECT_EQ(movie->getValue(), 0.5f);
    EXPECT_EQ(meter->getValue(), 0.5f);
    // Half of the 10 LEDs given to the constructor.
    EXPECT_EQ(meter->getLitLeds(), 5);
    EXPECT_EQ(meter->getTag(), 0);
    EXPECT_EQ(meter->getListener(), nullptr);
    EXPECT_THAT(recorder.log, IsEmpty());
}

TEST_F(ControlsTest, AutoAnimationStartsAndStopsAtEachClick) {
    auto* anim = add(new CAutoAnimation(CRect(0, 0, 20, 20), &recorder, kTag, 3, 20, nullptr));
    // Moves the animation to its last frame, so that the rewind at the start can be seen.
    anim->setValue(1.0f);
    EXPECT_EQ(press(10, 10), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(anim->isWindowOpened());
    EXPECT_EQ(anim->getFrame(), 0) << "a start rewinds";
    anim->nextPixmap();
    anim->nextPixmap();
    // Two steps from frame 0 reach frame 2, the last of three, which is value 1.
    EXPECT_EQ(anim->getValue(), 1.0f);
    anim->nextPixmap();
    EXPECT_EQ(anim->getFrame(), 0) << "wraps around";
    // Backwards from frame 0 wraps to the last frame, so the value is 1 again when the second
    // click stops the animation.
    anim->previousPixmap();
    EXPECT_EQ(anim->getFrame(), 2);
    press(10, 10);
    EXPECT_FALSE(anim->isWindowOpened());
    // Stepping frames tells the listener nothing. Only the clicks report: the rewound 0 at the
    // start and the value reached, 1, at the stop.
    EXPECT_THAT(recorder.log, ElementsAre("begin", "host begin 7", "value 0", "host end 7", "end",
                                          "begin", "host begin 7", "value 1", "host end 7", "end"));
}

TEST_F(ControlsTest, SplashScreenShowsAModalPictureThatAClickHides) {
    CBitmap* picture = makeStrip(100, 50, {kBlue});
    // The first rectangle is the small area that takes the click, the last one the place where the
    // picture appears. Its swapped edges have to be put in order before they are used.
    auto* splash = add(new CSplashScreen(CRect(0, 0, 20, 20), &recorder, kTag, picture,
                                         CRect(150, 110, 50, 60)));  // given the wrong way round
    picture->forget();
    EXPECT_EQ(splash->getDisplayRect(), CRect(50, 60, 150, 110));
    // Counted before the picture opens, because the picture becomes a view of the frame in its own
    // right.
    const int views = frame->getNbViews();

    EXPECT_EQ(press(10, 10), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(splash->getValue(), 1.0f);
    ASSERT_NE(splash->getSplashView(), nullptr);
    EXPECT_EQ(frame->getModalView(), splash->getSplashView());
    EXPECT_EQ(splash->getSplashView()->getViewSize(), CRect(50, 60, 150, 110));
    EXPECT_EQ(frame->getNbViews(), views + 1);

    COffscreenContext context(200, 200);
    // Draws the whole frame, so this also shows that the picture is painted as one of the frame's
    // views and not by the control itself.
    frame->drawInto(&context);
    EXPECT_EQ(pixel(*context.getBitmap(), 100, 100), kBlue);

    EXPECT_EQ(press(10, 10), kMouseEventNotHandled) << "the control is behind the modal picture";
    // This click lands on the picture, not on the control, yet the control's value returns to 0
    // and its listener hears a full gesture.
    EXPECT_EQ(press(100, 100), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(splash->getValue(), 0.0f);
    EXPECT_EQ(splash->getSplashView(), nullptr);
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_EQ(frame->getNbViews(), views);
    EXPECT_THAT(recorder.log, ElementsAre("begin", "host begin 7", "value 1", "host end 7", "end",
                                          "begin", "host begin 7", "value 0", "host end 7", "end"));
}

TEST_F(ControlsTest, SplashPictureHidesEvenAfterTheValueWasSetMeanwhile) {
    auto* splash = add(
        new CSplashScreen(CRect(0, 0, 20, 20), &recorder, kTag, nullptr, CRect(50, 50, 90, 90)));
    press(10, 10);
    // The value now says hidden while the picture is still up. Closing must therefore go by
    // whether the picture is shown; going by the value would leave the modal view blocking the
    // frame.
    splash->setValue(0.0f);  // the editor answers with another value
    EXPECT_TRUE(splash->isSplashShown());
    press(70, 70);
    EXPECT_FALSE(splash->isSplashShown());
    EXPECT_EQ(frame->getModalView(), nullptr) << "the frame takes presses again";
    // With the modal view gone the control itself takes the press and can open the picture again.
    EXPECT_EQ(press(10, 10), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(splash->isSplashShown());
}

TEST_F(ControlsTest, SplashScreenGoneWhileShownTakesItsPictureAlong) {
    auto* splash = add(
        new CSplashScreen(CRect(0, 0, 20, 20), &recorder, kTag, nullptr, CRect(50, 50, 90, 90)));
    press(10, 10);
    ASSERT_NE(frame->getModalView(), nullptr);
    // Counted while the picture is shown, so it includes both the control and its picture.
    // Removing the control must take away two views.
    const int views = frame->getNbViews();
    frame->removeView(splash);
    EXPECT_EQ(frame->getNbViews(), views - 2);
    EXPECT_EQ(frame->getModalView(), nullptr);

    // And a frame closed while a picture is shown deletes each view once.
    auto* other = add(
        new CSplashScreen(CRect(0, 0, 20, 20), &recorder, kTag, nullptr, CRect(50, 50, 90, 90)));
    press(10, 10);
    EXPECT_TRUE(other->isSplashShown());
    // Control and picture are both still in the frame here. The pointer to the control must not be
    // used after this line.
    frame.reset();
}

// -- drawing ----------------------------------------------------------------------------------

struct FrameCase {
    const char* name;
    // Builds the control around the given strip. The caller owns the result.
    std::function<CControl*(CBitmap*)> make;
    float value;
    CColor expected;
};

// Strips of three 20 x 10 frames: red, green, blue; every control is 20 x 10 at (0, 0).
TEST_F(ControlsTest, ControlsDrawTheFrameOfTheirValue) {
    const CRect r(0, 0, 20, 10);
    // Controls with a range of 0 to 1 pick the nearest of the three frames: 0.74 * 2 = 1.48 gives
    // frame 1 and 0.76 * 2 = 1.52 gives frame 2. The rocker's -1, 0 and 1 map to frames 0, 1 and
    // 2. The two-state buttons use only the first two frames, and the offset of 10 rows makes
    // green the first frame.
    const FrameCase cases[] = {
        {"anim knob at 0", [&](CBitmap* b) { return new CAnimKnob(r, &recorder, kTag, b); }, 0.0f,
         kRed},
        {"anim knob rounds 0.74 down",
         [&](CBitmap* b) { return new CAnimKnob(r, &recorder, kTag, b); }, 0.74f, kGreen},
        {"anim knob rounds 0.76 up",
         [&](CBitmap* b) { return new CAnimKnob(r, &recorder, kTag, b); }, 0.76f, kBlue},
        {"anim knob of sub-images",
         [&](CBitmap* b) { return new CAnimKnob(r, &recorder, kTag, 3, 10, b); }, 0.5f, kGreen},
        {"vertical switch", [&](CBitmap* b) { return new CVerticalSwitch(r, &recorder, kTag, b); },
         1.0f, kBlue},
        {"horizontal switch of sub-images",
         [&](CBitmap* b) { return new CHorizontalSwitch(r, &recorder, kTag, 3, 10, 3, b); }, 0.5f,
         kGreen},
        {"movie bitmap", [&](CBitmap* b) { return new CMovieBitmap(r, &recorder, kTag, b); }, 1.0f,
         kBlue},
        {"movie bitmap from an offset",
         [&](CBitmap* b) { return new CMovieBitmap(r, &recorder, kTag, 2, 10, b, CPoint(0, 10)); },
         0.0f, kGreen},
        {"movie button off", [&](CBitmap* b) { return new CMovieButton(r, &recorder, kTag, b); },
         0.0f, kRed},
        {"movie button on", [&](CBitmap* b) { return new CMovieButton(r, &recorder, kTag, 10, b); },
         1.0f, kGreen},
        {"on/off button on", [&](CBitmap* b) { return new COnOffButton(r, &recorder, kTag, b); },
         1.0f, kGreen},
        {"kick button pressed",
         [&](CBitmap* b) { return new CKickButton(r, &recorder, kTag, 10, b); }, 1.0f, kGreen},
        {"rocker at minimum", [&](CBitmap* b) { return new CRockerSwitch(r, &recorder, kTag, b); },
         -1.0f, kRed},
        {"rocker at rest", [&](CBitmap* b) { return new CRockerSwitch(r, &recorder, kTag, b); },
         0.0f, kGreen},
        {"rocker at maximum", [&](CBitmap* b) { return new CRockerSwitch(r, &recorder, kTag, b); },
         1.0f, kBlue},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        CBitmap* strip = makeStrip(20, 10, {kRed, kGreen, kBlue});
        // These controls never enter the frame, so the test has to own them.
        std::unique_ptr<CControl> control(c.make(strip));
        strip->forget();
        control->setValue(c.value);
        // Larger than the control, so that frames of the strip spilling out below row 9 would show
        // at row 15.
        COffscreenContext context(40, 40);
        control->draw(&context);
        EXPECT_EQ(pixel(*context.getBitmap(), 10, 5), c.expected);
        EXPECT_EQ(pixel(*context.getBitmap(), 10, 15).alpha, 0) << "nothing below the view";
        EXPECT_FALSE(control->isDirty());
    }
}

TEST_F(ControlsTest, AutoAnimationDrawsOnlyWhileRunning) {
    CBitmap* strip = makeStrip(20, 10, {kRed, kGreen, kBlue});
    auto* anim = add(new CAutoAnimation(CRect(0, 0, 20, 10), &recorder, kTag, strip));
    strip->forget();
    COffscreenContext context(40, 40);
    // Not yet started, so nothing is painted even though the control has a strip and a value.
    anim->draw(&context);
    EXPECT_TRUE(allClear(*context.getBitmap()));
    anim->openWindow();
    // One step on from the first frame, so green shows that the current frame is drawn, not just
    // the first.
    anim->nextPixmap();
    anim->draw(&context);
    EXPECT_EQ(pixel(*context.getBitmap(), 10, 5), kGreen);
}

TEST_F(ControlsTest, VuMeterLightsWholeLedsFromItsOrigin) {
    // One picture pair serves both meters: at 100 x 100 it covers the tall one and the wide one.
    CBitmap* on = makeStrip(100, 100, {kGreen});
    CBitmap* off = makeStrip(100, 100, {kRed});
    auto* upright = add(new CVuMeter(CRect(0, 0, 20, 100), on, off, 10, kVertical));
    auto* across = add(new CVuMeter(CRect(0, 120, 100, 140), on, off, 10, kHorizontal));
    on->forget();
    off->forget();
    COffscreenContext context(200, 200);
    // The LED count is rounded to the nearest whole: 3.3 becomes 3 and 6.6 becomes 7.
    upright->setValue(0.33f);  // 3 of 10 LEDs: the bottom 30 pixels
    across->setValue(0.66f);   // 7 of 10: the left 70 pixels
    upright->draw(&context);
    across->draw(&context);
    const CBitmap& b = *context.getBitmap();
    EXPECT_EQ(pixel(b, 10, 99), kGreen);
    // Row 70 is the topmost lit row and row 69 the first dark one, which pins the edge of the 30
    // lit pixels exactly.
    EXPECT_EQ(pixel(b, 10, 70), kGreen);
    EXPECT_EQ(pixel(b, 10, 69), kRed);
    EXPECT_EQ(pixel(b, 10, 0), kRed);
    EXPECT_EQ(pixel(b, 69, 130), kGreen);
    EXPECT_EQ(pixel(b, 70, 130), kRed);
}

// Products ship no pictures: every bitmap is 0 x 0, or there is none.
TEST_F(ControlsTest, ControlsWithoutPicturesDrawNothingAndStillWork) {
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "0 x 0 bitmaps" : "no bitmaps");
        CBitmap* b = empty ? new CBitmap(0, 0) : nullptr;
        const CRect r(10, 10, 30, 30);
        // CKnob is not in the list because it draws a line when it has no handle. Controls with
        // several constructors appear more than once, since each takes its frame size in its own
        // way.
        std::vector<CControl*> controls = {
            new COnOffButton(r, &recorder, kTag, b),
            new CAnimKnob(r, &recorder, kTag, b),
            new CAnimKnob(r, &recorder, kTag, 3, 20, b),
            new CVerticalSwitch(r, &recorder, kTag, b),
            new CHorizontalSwitch(r, &recorder, kTag, 3, 20, 3, b),
            new CRockerSwitch(r, &recorder, kTag, 20, b),
            new CMovieBitmap(r, &recorder, kTag, 3, 20, b),
            new CMovieButton(r, &recorder, kTag, b),
            new CAutoAnimation(r, &recorder, kTag, 3, 20, b),
            new CSlider(r, &recorder, kTag, 0, 10, b, b),
            new CSlider(r, &recorder, kTag, CPoint(), 20, b, b),
            new CKickButton(r, &recorder, kTag, b),
            new CSplashScreen(r, &recorder, kTag, b, CRect(50, 50, 90, 90)),
            new CVuMeter(r, b, b, 10),
        };
        // All controls share this one bitmap. The test's reference goes only after the last of
        // them has been built.
        if (b) b->forget();
        COffscreenContext context(100, 100);
        for (CControl* control : controls) {
            // One control at a time, since they share a rectangle. The press makes the splash
            // screen put up its modal picture; removing the control takes that along, so the next
            // one gets its presses.
            frame->addView(control);
            control->setValue(1.0f);
            control->draw(&context);
            press(20, 20);
            move(25, 25);
            release(25, 25);
            frame->removeView(control);
        }
        // Checked once for the whole list: a single byte written by any of the controls would
        // show.
        EXPECT_TRUE(allClear(*context.getBitmap()));
    }
}

TEST(ControlTypes, EachControlAnswersItsClassAndItsKitParents) {
    const CRect r(0, 0, 10, 10);
    const struct {
        std::shared_ptr<CControl> control;
        // Starts with the control's own class name, followed by its parent within the kit if it
        // has one. The general bases are checked for all of them in the loop.
        std::vector<const char*> is;
    } cases[] = {
        {std::make_shared<CKnob>(r, nullptr, 0, nullptr, nullptr), {"CKnob"}},
        {std::make_shared<CAnimKnob>(r, nullptr, 0, nullptr), {"CAnimKnob", "CKnob"}},
        {std::make_shared<COnOffButton>(r, nullptr, 0, nullptr), {"COnOffButton"}},
        {std::make_shared<CVerticalSwitch>(r, nullptr, 0, nullptr), {"CVerticalSwitch"}},
        {std::make_shared<CHorizontalSwitch>(r, nullptr, 0, nullptr), {"CHorizontalSwitch"}},
        {std::make_shared<CRockerSwitch>(r, nullptr, 0, nullptr), {"CRockerSwitch"}},
        {std::make_shared<CMovieBitmap>(r, nullptr, 0, nullptr), {"CMovieBitmap"}},
        {std::make_shared<CMovieButton>(r, nullptr, 0, nullptr), {"CMovieButton"}},
        {std::make_shared<CAutoAnimation>(r, nullptr, 0, nullptr), {"CAutoAnimation"}},
        {std::make_shared<CSlider>(r, nullptr, 0, 0, 10, nullptr, nullptr), {"CSlider"}},
        {std::make_shared<CVerticalSlider>(r, nullptr, 0, 0, 10, nullptr, nullptr),
         {"CVerticalSlider", "CSlider"}},
        {std::make_shared<CHorizontalSlider>(r, nullptr, 0, 0, 10, nullptr, nullptr),
         {"CHorizontalSlider", "CSlider"}},
        {std::make_shared<CKickButton>(r, nullptr, 0, nullptr), {"CKickButton"}},
        {std::make_shared<CSplashScreen>(r, nullptr, 0, nullptr, r), {"CSplashScreen"}},
        {std::make_shared<CVuMeter>(r, nullptr, nullptr, 4), {"CVuMeter"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.is.front());
        for (const char* name : c.is) EXPECT_TRUE(c.control->isTypeOf(name)) << name;
        EXPECT_TRUE(c.control->isTypeOf("CControl"));
        EXPECT_TRUE(c.control->isTypeOf("CView"));
        EXPECT_FALSE(c.control->isTypeOf("CViewContainer"));
        // A name the control must not answer to. Both knob classes end their list with "CKnob" and
        // are asked for "CSlider"; the others are asked for "CKnob".
        EXPECT_FALSE(
            c.control->isTypeOf(std::string(c.is.back()) == "CKnob" ? "CSlider" : "CKnob"));
        EXPECT_FALSE(c.control->isTypeOf(nullptr));
        // These controls offer no copy of their own and return null, so a caller of newCopy has to
        // expect that.
        EXPECT_EQ(c.control->newCopy(), nullptr);
    }
}

}  // namespace
