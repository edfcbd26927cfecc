// The framework frame's rules: an owner may take presses on controls, focus loss reaches it,
// every other press clears the focus view, wheel steps go to the modal view or the direct child.

#include "editor/CGFrame.h"
#include "kit/gui/CControl.h"
#include "kit/vst2/iVSTFrameCallbackInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Plays the frame's owner. It logs calls in the order they arrive, so a test can check both what
// the frame asked and what it left unasked. The answer is fixed beforehand: 0 declines a press, 1
// takes it.
struct Owner : iVSTFrameCallbackInterface {
    std::vector<std::string> log;
    int tagAtPoint = -1;
    int answer = 0;
    void findParameter(int x, int y, int& tag) override {
        log.push_back("find " + std::to_string(x) + "," + std::to_string(y));
        // With tagAtPoint at -1 the caller's tag stays as the frame set it, which is how the tests
        // express that no control lies at the point.
        if (tagAtPoint != -1) tag = tagAtPoint;
    }
    int onFrameEvent(int kind, int value) override {
        log.push_back("event " + std::to_string(kind) + "," + std::to_string(value));
        return answer;
    }
};

// A focusable control that writes what reaches it into the test's log. It holds the log by
// reference, so the vector must outlive the probe; the tests declare it before the frame for that
// reason.
class Probe : public CControl {
public:
    Probe(std::vector<std::string>& log, const char* name, const CRect& r, std::int32_t tag)
        : CControl(r, nullptr, tag), log_(log), name_(name) {
        setWantsFocus(true);
    }
    CMouseEventResult onMouseDown(CPoint&, const std::int32_t&) override {
        log_.push_back(name_ + " down");
        return kMouseEventHandled;
    }
    // Returns true so that the frame's own result shows whether a step reached a probe. The logged
    // x reveals whether the point was shifted on the way.
    bool onWheel(const CPoint& where, const CMouseWheelAxis&, const float&,
                 const std::int32_t&) override {
        log_.push_back(name_ + " wheel " + std::to_string(int(where.x)));
        return true;
    }
    void looseFocus() override { log_.push_back(name_ + " looseFocus"); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// The owner finds tag 42 and answers 1, so the press ends with the owner. The probe lies under the
// point and holds the focus, yet its log must stay empty: neither a press nor a focus loss may
// reach it.
TEST(CGFrame, PressTakenByTheOwnerAnswersThreeAndTouchesNothingElse) {
    Owner owner;
    owner.tagAtPoint = 42;
    owner.answer = 1;
    std::vector<std::string> log;
    CGFrame frame(CRect(0, 0, 100, 100), nullptr, nullptr, false, &owner);
    auto* p = new Probe(log, "p", CRect(0, 0, 50, 50), 42);
    frame.addView(p);
    frame.setFocusView(p);
    // Fractions show how the point becomes the owner's integers: 10.7 and 20.2 must arrive as 10
    // and 20. Rounding would give 11 for x.
    CPoint where(10.7f, 20.2f);
    EXPECT_EQ(frame.onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    // The tag filled in by findParameter comes back as the value of event kind 0.
    const std::vector<std::string> ownerLog{"find 10,20", "event 0,42"};
    EXPECT_EQ(owner.log, ownerLog);
    EXPECT_TRUE(log.empty());  // no press, no focus change
    EXPECT_EQ(frame.getFocusView(), p);
}

// Runs three ways for a press to stay untaken and expects the same outcome from them: the old
// focus view is told first, then the control under the point gets the press.
TEST(CGFrame, PressNotTakenClearsAnyFocusViewAndGoesToTheTree) {
    struct Case {
        const char* name;
        bool withOwner;
        int tagAtPoint;
        int answer;
        std::vector<std::string> ownerLog;
    };
    // In the second case the owner would answer 1, but without a tag it is not asked, so its log
    // ends after the find. In the third it is asked about tag 42 and declines with 0.
    const Case cases[] = {
        {"no owner", false, -1, 0, {}},
        {"no control at the point", true, -1, 1, {"find 10,10"}},
        {"owner declines", true, 42, 0, {"find 10,10", "event 0,42"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owner owner;
        owner.tagAtPoint = c.tagAtPoint;
        owner.answer = c.answer;
        std::vector<std::string> log;
        CGFrame frame(CRect(0, 0, 100, 100), nullptr, nullptr, false,
                      c.withOwner ? &owner : nullptr);
        auto* p = new Probe(log, "p", CRect(0, 0, 50, 50), 42);
        auto* other = new Probe(log, "other", CRect(50, 50, 100, 100), 1);
        frame.addView(p);
        frame.addView(other);
        frame.setFocusView(other);  // not a text edit: the kit frame would keep it
        CPoint where(10, 10);
        EXPECT_EQ(frame.onMouseDown(where, kLButton), kMouseEventHandled);
        EXPECT_EQ(owner.log, c.ownerLog);
        // The order matters: the focus view lets go before the press is delivered. The point (10,
        // 10) lies in p, while the focus was on the other probe.
        const std::vector<std::string> expected{"other looseFocus", "p down"};
        EXPECT_EQ(log, expected);
        // Although p wants focus and handled the press, it does not become the focus view.
        EXPECT_EQ(frame.getFocusView(), nullptr);
        // Pairs the handled press with its release before the frame goes out of scope at the end
        // of the pass.
        CPoint up(10, 10);
        frame.onMouseUp(up, 0);
    }
}

// Passing a focus loss to the owner does not count as handling it: the frame still answers
// kMessageUnknown.
TEST(CGFrame, LooseFocusTellsTheOwnerAndOnlyTheContainerQuestionIsAnswered) {
    Owner owner;
    CGFrame frame(CRect(0, 0, 100, 100), nullptr, nullptr, false, &owner);
    EXPECT_EQ(frame.notify(nullptr, kMsgLooseFocus), kMessageUnknown);
    EXPECT_EQ(frame.notify(nullptr, kMsgCheckIfViewContainer), kMessageNotified);
    EXPECT_EQ(frame.notify(nullptr, "SomethingElse"), kMessageUnknown);
    // A single entry, kind 3 with value 0, shows that the container question and the unknown
    // message were not passed on.
    const std::vector<std::string> expected{"event 3,0"};
    EXPECT_EQ(owner.log, expected);
    // Without an owner the focus message must be survived and answered the same way.
    CGFrame ownerless(CRect(0, 0, 10, 10), nullptr, nullptr, false, nullptr);
    EXPECT_EQ(ownerless.notify(nullptr, kMsgLooseFocus), kMessageUnknown);
}

// The three steps are told apart by their points: (30, 30) lies in the box, (65, 10) in no child,
// and the modal view covers 70 to 90 on both axes.
TEST(CGFrame, WheelGoesToTheModalViewElseTheDirectChildElseNowhere) {
    std::vector<std::string> log;
    CGFrame frame(CRect(0, 0, 100, 100), nullptr, nullptr, false, nullptr);
    auto* box = new CViewContainer(CRect(0, 0, 60, 60), &frame);
    auto* inner = new Probe(log, "inner", CRect(0, 0, 60, 60), 1);
    box->addView(inner);
    frame.addView(box);
    auto* modal = new Probe(log, "modal", CRect(70, 70, 90, 90), 2);
    frame.addView(modal);

    // The direct child is the box, which passes the step on to what lies under the point.
    EXPECT_TRUE(frame.onWheel(CPoint(30, 30), kMouseWheelAxisY, 1.0f, 0));
    // Right of the box, which ends at 60, and above the modal probe, which starts at 70. No view
    // takes the step, so the result is false and the log gains nothing.
    EXPECT_FALSE(frame.onWheel(CPoint(65, 10), kMouseWheelAxisY, 1.0f, 0));
    // From here the same point (30, 30) goes to the modal probe, though it lies outside that
    // probe's rectangle and over the inner one. Its x arrives as 30, unshifted.
    frame.setModalView(modal);
    EXPECT_TRUE(frame.onWheel(CPoint(30, 30), kMouseWheelAxisY, 1.0f, 0));
    const std::vector<std::string> expected{"inner wheel 30", "modal wheel 30"};
    EXPECT_EQ(log, expected);
}

// The children are reached as a linked list: one added view gives one node, whose pNext is null.
// The ASSERT stops the test before a null first node would be dereferenced.
TEST(CGFrame, WalksItsChildrenThroughTheContainerInterface) {
    CGFrame frame(CRect(0, 0, 100, 100), nullptr, nullptr, false, nullptr);
    auto* v = new CView(CRect(0, 0, 10, 10));
    frame.addView(v);
    iCGinterface& walk = frame;
    ASSERT_NE(walk.getFirstView(), nullptr);
    EXPECT_EQ(walk.getFirstView()->pView, v);
    EXPECT_EQ(walk.getFirstView()->pNext, nullptr);
}

}  // namespace
