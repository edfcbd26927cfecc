// The four-state toggle pressed in two halves, and the container that adds its three views when
// it is attached.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/gui/CFrame.h"
#include "widgets/SplitToggle.h"
#include "widgets/ThreePartContainer.h"

namespace {

// Records gestures and reports as text: "begin 5", "5=2", "end 5".
struct Recorder : CControlListener {
    std::vector<std::string> calls;
    void valueChanged(CControl* control) override {
        calls.push_back(std::to_string(control->getTag()) + "=" +
                        std::to_string(int(control->getValue())));
    }
    void controlBeginEdit(CControl* control) override {
        calls.push_back("begin " + std::to_string(control->getTag()));
    }
    void controlEndEdit(CControl* control) override {
        calls.push_back("end " + std::to_string(control->getTag()));
    }
};

TEST(SplitToggle, EachHalfStepsTheValueByItsOwnTableInsideAGesture) {
    struct Case {
        float old;
        float x;  // the toggle spans 0..40
        std::int32_t buttons;
        CMouseEventResult result;
        std::vector<std::string> calls;
        float value;
    };
    const Case cases[] = {
        {0,
         10,
         kLButton,
         kMouseDownEventHandledButDontNeedMovedOrUpEvents,
         {"begin 5", "5=3", "end 5"},
         3},
        {1,
         10,
         kLButton,
         kMouseDownEventHandledButDontNeedMovedOrUpEvents,
         {"begin 5", "5=2", "end 5"},
         2},
        {3,
         19.9f,
         kLButton,
         kMouseDownEventHandledButDontNeedMovedOrUpEvents,
         {"begin 5", "5=0", "end 5"},
         0},
        {0,
         20,
         kLButton,
         kMouseDownEventHandledButDontNeedMovedOrUpEvents,
         {"begin 5", "5=2", "end 5"},
         2},
        {1,
         30,
         kLButton,
         kMouseDownEventHandledButDontNeedMovedOrUpEvents,
         {"begin 5", "5=3", "end 5"},
         3},
        {2,
         39,
         kLButton,
         kMouseDownEventHandledButDontNeedMovedOrUpEvents,
         {"begin 5", "5=0", "end 5"},
         0},
        {3,
         39,
         kLButton,
         kMouseDownEventHandledButDontNeedMovedOrUpEvents,
         {"begin 5", "5=1", "end 5"},
         1},
        // The alternatives: reported under their own tags with 0, the value left alone.
        {1, 10, kLButton | kAlt, kMouseDownEventHandledButDontNeedMovedOrUpEvents, {"61=0"}, 1},
        {4, 30, kLButton, kMouseDownEventHandledButDontNeedMovedOrUpEvents, {"62=0"}, 4},
        {4, 30, kLButton | kAlt, kMouseDownEventHandledButDontNeedMovedOrUpEvents, {"61=0"}, 4},
        // Out of the four states: the nearest one.
        {9,
         10,
         kLButton,
         kMouseDownEventHandledButDontNeedMovedOrUpEvents,
         {"begin 5", "5=0", "end 5"},
         0},
        {-2,
         10,
         kLButton,
         kMouseDownEventHandledButDontNeedMovedOrUpEvents,
         {"begin 5", "5=3", "end 5"},
         3},
        {1, 10, kRButton, kMouseEventNotHandled, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.old) + " at " + std::to_string(c.x));
        Recorder recorder;
        SplitToggle toggle(CRect(0, 0, 40, 20), &recorder, 5, 61, 62);
        toggle.setValue(c.old);
        CPoint where(c.x, 10);
        EXPECT_EQ(toggle.onMouseDown(where, c.buttons), c.result);
        EXPECT_EQ(recorder.calls, c.calls);
        EXPECT_EQ(toggle.getValue(), c.value);
    }
    // Without a listener nothing is told and nothing fails.
    SplitToggle alone(CRect(0, 0, 40, 20), nullptr, 5, 61, 62);
    CPoint where(10, 10);
    EXPECT_EQ(alone.onMouseDown(where, kLButton | kAlt),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(alone.onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(alone.getValue(), 3.0f);
}

TEST(ThreePartContainer, AddsItsViewsWhenAttachedAndOwnsThemUntilThen) {
    CFrame frame(CRect(0, 0, 200, 100), nullptr, nullptr);
    auto* a = new CView(CRect(0, 0, 10, 10));
    auto* b = new CView(CRect(10, 0, 20, 10));
    auto* c = new CView(CRect(20, 0, 30, 10));
    auto* container = new ThreePartContainer(CRect(5, 5, 105, 25), &frame, a, b, c);
    EXPECT_EQ(container->getNbViews(), 0);
    EXPECT_TRUE(frame.addView(container));
    ASSERT_EQ(container->getNbViews(), 3);
    EXPECT_EQ(container->getView(0), a);
    EXPECT_EQ(container->getView(1), b);
    EXPECT_EQ(container->getView(2), c);
    EXPECT_EQ(b->getFrame(), &frame);
    EXPECT_EQ(b->getParentView(), container);

    // Taken out and put back: still three children, no view added twice.
    frame.removeView(container, false);
    frame.addView(container);
    EXPECT_EQ(container->getNbViews(), 3);

    // Never attached: the container deletes what it holds (a leak or a double delete would
    // show under the sanitizers), null parts included.
    delete new ThreePartContainer(CRect(0, 0, 10, 10), nullptr, new CView(CRect(0, 0, 1, 1)),
                                  nullptr, new CView(CRect(0, 0, 1, 1)));
}

}  // namespace
