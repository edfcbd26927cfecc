// The snapped value text's two ways of dragging and turning the wheel: free under the second
// tag, snapped under its own.

#include <gtest/gtest.h>

#include <memory>

#include "WidgetRig.h"
#include "editor/EditorGlobals.h"
#include "widgets/nSnappedTTText.h"

using widgettest::RecordingListener;

namespace {

// Both tags are nonzero because the drag table uses 0 to mean that no report is expected.
constexpr std::int32_t kOwnTag = 4;
constexpr std::int32_t kSecondTag = 9;

// With the default zero step size and count the snapped way has no steps to land on, so it simply
// moves the value at the fine rate.
std::unique_ptr<nSnappedTTText> snapped(RecordingListener* listener, float stepSize = 0.0f,
                                        std::int32_t stepCount = 0) {
    return std::make_unique<nSnappedTTText>(CRect(0, 0, 60, 20), listener, kOwnTag, kSecondTag,
                                            nullptr, nullptr, false, stepSize, stepCount);
}

// Press at y 100, move to y 100 + dy, release, with these buttons.
void drag(nSnappedTTText& text, float dy, std::int32_t buttons) {
    // The handlers are called directly, not through a frame, so y 100 works although the view is
    // only 20 high. Positive dy is downwards and lowers the value.
    CPoint press(30, 100);
    text.onMouseDown(press, buttons);
    CPoint to(30, 100 + dy);
    text.onMouseMoved(to, buttons);
    // Released where the move ended, so the release adds no travel of its own.
    text.onMouseUp(to, buttons);
}

TEST(SnappedText, DragFreeUnderTheSecondTagAndSnappedUnderItsOwn) {
    const std::int32_t fine = fineModifier.load();
    // 127 steps of this size span 0 to 1 exactly, giving 128 positions.
    const float step = 1.0f / 127.0f;
    // Coarse dragging takes 400 pixels for the whole range and unstepped fine dragging 4000, so 40
    // pixels move 0.1 or 0.01. The clamped case would reach 0.05 - 0.1 = -0.05 and stops at 0.
    const struct {
        const char* name;
        float start;
        float dy;
        std::int32_t buttons;
        float stepSize;
        std::int32_t stepCount;
        std::int32_t reportedTag;  // 0: no report
        float expected;
    } cases[] = {
        {"free: coarse", 0.5f, 40, kLButton, 0.0f, 0, kSecondTag, 0.4f},
        {"free: clamped", 0.05f, 40, kLButton, 0.0f, 0, kSecondTag, 0.0f},
        {"free ignores steps", 0.5f, -40, kLButton, step, 127, kSecondTag, 0.6f},
        {"snapped by modifier: fine", 0.5f, 40, kLButton | fine, 0.0f, 0, kOwnTag, 0.49f},
        {"snapped by right button: fine", 0.5f, -40, kRButton, 0.0f, 0, kOwnTag, 0.51f},
        // 40 px at the fine rate: 10 accumulated, threshold 400/127: 3 whole steps.
        {"snapped steps", 64 * step, 40, kRButton, step, 127, kOwnTag, 61 * step},
        {"snapped steps keep the offset", 64.5f * step, -40, kRButton, step, 127, kOwnTag,
         67.5f * step},
        {"snapped at the end: unchanged, no report", 1.0f, -40, kRButton, step, 127, 0, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the text, which holds a pointer to it, so that it is destroyed after the
        // text.
        RecordingListener listener;
        // A new control for each case: a later setValue does not move the free value, so a reused
        // one would start from the previous drag's position.
        auto text = snapped(&listener, c.stepSize, c.stepCount);
        text->setValue(c.start);
        text->setDirty(false);
        drag(*text, c.dy, c.buttons);
        EXPECT_NEAR(text->getValue(), c.expected, 1e-5f);
        // Snapped drags must carry the free value along too, or the next free drag would jump.
        EXPECT_NEAR(text->getFreeValue(), c.expected, 1e-5f);
        // The second tag is seen only in the report; afterwards the control answers to its own
        // again.
        EXPECT_EQ(text->getTag(), kOwnTag);
        if (c.reportedTag == 0) {
            EXPECT_TRUE(listener.changes.empty());
        } else {
            ASSERT_EQ(listener.changes.size(), 1u);
            EXPECT_EQ(listener.changes[0].tag, c.reportedTag);
            EXPECT_NEAR(listener.changes[0].value, c.expected, 1e-5f);
        }
    }
}

// The free value is the drag's own position: values that come back later do not move it.
TEST(SnappedText, FreeDragContinuesFromItsOwnPosition) {
    RecordingListener listener;
    auto text = snapped(&listener);
    text->setValue(0.3f);
    text->setValue(0.7f);  // the device's answer
    EXPECT_FLOAT_EQ(text->getFreeValue(), 0.3f);
    // Counts from 0.3, not from the 0.7 on show: 0.3 - 0.1 = 0.2.
    drag(*text, 40, kLButton);
    EXPECT_NEAR(text->getValue(), 0.2f, 1e-6f);

    text->setValue(0.7f);
    // Only this call makes the free value adopt the 0.7, so the same drag now ends at 0.6.
    text->syncFreeValue();
    drag(*text, 40, kLButton);
    EXPECT_NEAR(text->getValue(), 0.6f, 1e-6f);
}

TEST(SnappedText, WheelFreeUnderTheSecondTagAndSnappedUnderItsOwn) {
    widgettest::WidgetRig rig;  // the editor's globals
    const std::int32_t fine = fineModifier.load();
    // With an increment of 10, a distance of 1 moves 0.1 coarse and 0.01 fine. Unlike in a drag,
    // the right button snaps here without slowing to the fine rate.
    const struct {
        const char* name;
        float distance;
        std::int32_t buttons;
        std::int32_t reportedTag;
        float expected;
    } cases[] = {
        {"free", 1.0f, 0, kSecondTag, 0.6f},
        {"free clamped", 10.0f, 0, kSecondTag, 1.0f},
        {"snapped by modifier: fine", -1.0f, fine, kOwnTag, 0.49f},
        {"snapped by right button: coarse", 1.0f, kRButton, kOwnTag, 0.6f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingListener listener;
        auto text = snapped(&listener);
        text->setWheelInc(10.0f);
        text->setValue(0.5f);
        text->setDirty(false);
        EXPECT_TRUE(text->onWheel(CPoint(30, 10), c.distance, c.buttons));
        // A static call, not bound to this text: it ends the wheel gesture before the control is
        // destroyed and the next case begins.
        CControl::checkWheelGestureEnd(true);
        EXPECT_NEAR(text->getValue(), c.expected, 1e-5f);
        ASSERT_EQ(listener.changes.size(), 1u);
        EXPECT_EQ(listener.changes[0].tag, c.reportedTag);
        EXPECT_EQ(text->getTag(), kOwnTag);
    }
    // Outside the view or disabled: not taken.
    RecordingListener listener;
    auto text = snapped(&listener);
    // x 90 lies beyond the 60 wide view; onWheel checks the position itself.
    EXPECT_FALSE(text->onWheel(CPoint(90, 10), 1.0f, 0));
    text->setDisabled(true);
    EXPECT_FALSE(text->onWheel(CPoint(30, 10), 1.0f, 0));
    EXPECT_TRUE(listener.changes.empty());
}

}  // namespace
