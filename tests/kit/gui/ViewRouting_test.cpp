// How the frame and its containers route mouse, wheel, key and focus events.

#include "kit/gui/CControl.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/VSTGUIEditorInterface.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A view that logs every event it gets as "<name>:<event>@x,y" and answers as told.
class LogView : public CView {
public:
    // The view keeps a reference to the log, so the log has to outlive it. The tests declare the
    // log ahead of the frame for that reason, as locals are destroyed in reverse order.
    LogView(std::vector<std::string>& log, std::string name, const CRect& r,
            CMouseEventResult downResult = kMouseEventHandled)
        : CView(r), log_(log), name_(std::move(name)), downResult_(downResult) {}

    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override {
        add("down", where, buttons);
        return downResult_;
    }
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override {
        add("up", where, buttons);
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override {
        add("move", where, buttons);
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseEntered(CPoint& where, const std::int32_t& buttons) override {
        add("enter", where, buttons);
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseExited(CPoint& where, const std::int32_t& buttons) override {
        add("exit", where, buttons);
        return kMouseEventHandled;
    }
    // The axis is logged as its number and the distance is cut to a whole number, so a step of 0.5
    // would show as 0. The buttons are not logged.
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const std::int32_t&) override {
        log_.push_back(name_ + ":wheel" + std::to_string(int(axis)) + "," +
                       std::to_string(int(distance)) + "@" + pos(where));
        return true;
    }
    // Only the character is logged, so a key that has none, such as Tab, shows as "key0".
    std::int32_t onKeyDown(VstKeyCode& key) override {
        log_.push_back(name_ + ":key" + std::to_string(key.character));
        return keyResult;
    }
    void takeFocus() override { log_.push_back(name_ + ":takeFocus"); }
    void looseFocus() override { log_.push_back(name_ + ":looseFocus"); }

    // What onKeyDown answers: 1 means the view took the key, -1 passes it on, to the editor or to
    // the frame's own Tab handling.
    std::int32_t keyResult = 1;

private:
    static std::string pos(const CPoint& p) {
        return std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
    }
    // Of the buttons only the double-click bit leaves a trace; a left and a right press give the
    // same entry.
    void add(const char* what, const CPoint& where, std::int32_t buttons) {
        std::string entry = name_ + ":" + what + "@" + pos(where);
        if (buttons & kDoubleClick) entry += "+dbl";
        log_.push_back(entry);
    }
    std::vector<std::string>& log_;
    std::string name_;
    CMouseEventResult downResult_;
};

// Frame 200 x 100 without a window:
//   box  (50,10)-(150,90), a container holding
//     a  (0,0)-(40,40)        -> frame (50,10)-(90,50)
//     b  (30,30)-(80,70)      -> frame (80,40)-(130,80), above a where they overlap
//   c  (160,10)-(190,40) directly in the frame
struct Tree {
    // Members are initialized in this order and destroyed in reverse: the log must exist before
    // the views that refer to it, and the frame before the box that gets its address.
    std::vector<std::string> log;
    CFrame frame{CRect(0, 0, 200, 100), nullptr, nullptr};
    CViewContainer* box = new CViewContainer(CRect(50, 10, 150, 90), &frame);
    LogView* a = new LogView(log, "a", CRect(0, 0, 40, 40));
    LogView* b = new LogView(log, "b", CRect(30, 30, 80, 70));
    LogView* c = new LogView(log, "c", CRect(160, 10, 190, 40));

    // The order matters: b is added after a and so lies above it where they overlap. Tree has no
    // destructor of its own; the views are handed to their containers here.
    Tree() {
        box->addView(a);
        box->addView(b);
        frame.addView(box);
        frame.addView(c);
    }
    // The handlers take the point by non-const reference, so each helper passes a local copy and a
    // change made to it does not reach the test.
    CMouseEventResult down(float x, float y, std::int32_t buttons = kLButton) {
        CPoint p(x, y);
        return frame.onMouseDown(p, buttons);
    }
    CMouseEventResult up(float x, float y, std::int32_t buttons = 0) {
        CPoint p(x, y);
        return frame.onMouseUp(p, buttons);
    }
    CMouseEventResult move(float x, float y, std::int32_t buttons = 0) {
        CPoint p(x, y);
        return frame.onMouseMoved(p, buttons);
    }
    // Hands out the log and leaves it empty, so that a later call returns only what came since.
    std::vector<std::string> take() { return std::exchange(log, {}); }
};

using Log = std::vector<std::string>;

TEST(ViewRouting, PressGoesToTopmostHitChildWhichKeepsMovesAndRelease) {
    Tree t;
    // (85,45) is inside a and b; b was added later and is on top. Points arrive in the child's
    // parent coordinates (the box's).
    EXPECT_EQ(t.down(85, 45), kMouseEventHandled);
    t.move(140, 95, kLButton);  // outside everything: the press holder still gets it
    EXPECT_EQ(t.up(140, 95), kMouseEventHandled);
    // The box starts at (50,10), so (85,45) arrives as (35,35) and (140,95) as (90,85). The
    // pointer has left b by the time of the move, yet the exit comes only after the release,
    // because b holds the press until then.
    const Log expected{"b:enter@35,35", "b:down@35,35", "b:move@90,85", "b:up@90,85",
                       "b:exit@90,85"};
    EXPECT_EQ(t.take(), expected);
}

TEST(ViewRouting, ResultThreeEndsThePressAndEmptyAreaAnswersTwo) {
    std::vector<std::string> log;
    CFrame frame(CRect(0, 0, 100, 100), nullptr, nullptr);
    auto* once = new LogView(log, "once", CRect(0, 0, 50, 50),
                             kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    frame.addView(once);
    CPoint p(10, 10);
    EXPECT_EQ(frame.onMouseDown(p, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    // Still inside the view, so a missing move or release is due to the result of the press and
    // not to the position. Enter and exit entries are allowed, which is why the loop looks only
    // for the two that must not occur.
    CPoint m(20, 20);
    frame.onMouseMoved(m, kLButton);
    frame.onMouseUp(m, 0);
    for (const auto& entry : log) {
        EXPECT_EQ(entry.find("once:move"), std::string::npos) << entry;
        EXPECT_EQ(entry.find("once:up"), std::string::npos) << entry;
    }
    CPoint empty(80, 80);
    EXPECT_EQ(frame.onMouseDown(empty, kLButton), kMouseEventNotHandled);
}

TEST(ViewRouting, InvisibleAndMouseDisabledChildrenAreSkipped) {
    struct Case {
        const char* name;
        bool hideB;
        bool disableB;
        const char* expectedDown;
    };
    const Case cases[] = {
        {"both take presses: b is on top", false, false, "b:down@35,35"},
        {"b hidden: a gets it", true, false, "a:down@35,35"},
        {"b mouse-disabled: a gets it", false, true, "a:down@35,35"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case, so neither the flags nor a held press carry over to the next
        // one.
        Tree t;
        t.b->setVisible(!c.hideB);
        t.b->setMouseEnabled(!c.disableB);
        t.down(85, 45);
        const Log log = t.take();
        // Searches for the one entry instead of comparing the whole log, since the press also logs
        // an enter.
        EXPECT_NE(std::find(log.begin(), log.end(), c.expectedDown), log.end());
        t.up(85, 45);
    }
}

TEST(ViewRouting, ModalViewTakesAllPressesAndWheelSteps) {
    Tree t;
    t.frame.setModalView(t.c);
    EXPECT_EQ(t.down(85, 45), kMouseEventNotHandled);  // on b, but c is modal
    EXPECT_TRUE(t.frame.onWheel(CPoint(85, 45), kMouseWheelAxisY, 1.0f, 0));
    EXPECT_EQ(t.down(170, 20), kMouseEventHandled);
    t.up(170, 20);
    // The refused press leaves no entry, not even for b under the point. The wheel step reaches c
    // although (85,45) lies outside it, and the coordinates are the frame's because c sits
    // directly in the frame.
    const Log expected{"c:wheel1,1@85,45", "c:enter@170,20", "c:down@170,20", "c:up@170,20"};
    EXPECT_EQ(t.take(), expected);
}

TEST(ViewRouting, WheelGoesToTheChildUnderThePointInItsParentsCoordinates) {
    Tree t;
    EXPECT_TRUE(t.frame.onWheel(CPoint(60, 20), kMouseWheelAxisX, -1.0f, 0));
    EXPECT_FALSE(t.frame.onWheel(CPoint(5, 95), kMouseWheelAxisY, 1.0f, 0));  // nothing there
    // (60,20) less the box's origin (50,10) is (10,10), which only a covers, as b starts at
    // (30,30).
    const Log expected{"a:wheel0,-1@10,10"};
    EXPECT_EQ(t.take(), expected);
}

TEST(ViewRouting, EnterAndExitFollowThePointer) {
    Tree t;
    t.move(60, 20);   // a
    t.move(85, 45);   // b (on top of a)
    t.move(5, 95);    // nothing
    t.move(170, 20);  // c
    t.frame.onMouseLeftWindow();
    // An exit carries the new pointer position in the coordinates of the view being left, and
    // comes before the next enter: (5,95) gives b (5-50, 95-10) = (-45,85). Leaving the window
    // brings no point, so c gets the last known one.
    const Log expected{"a:enter@10,10", "a:exit@35,35", "b:enter@35,35", "b:exit@-45,85",
                       "c:enter@170,20", "c:exit@170,20"};
    EXPECT_EQ(t.take(), expected);
}

TEST(ViewRouting, PressLostWithoutReleaseGetsExactlyOneReleaseAtTheLastPosition) {
    struct Case {
        const char* name;
        platform::WindowEventType lost;
    };
    // The window events that end a press without its release.
    const Case cases[] = {{"grab lost", platform::WindowEventType::GrabLost},
                          {"focus lost", platform::WindowEventType::FocusOut},
                          {"unmapped", platform::WindowEventType::Unmap},
                          {"closed", platform::WindowEventType::Close}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t;
        t.down(60, 20);
        t.move(70, 30, kLButton);
        // Only the type is filled in: the release position has to come from what the frame
        // remembers of the last move, (70,30), which is (20,20) for a.
        platform::WindowEvent event;
        event.type = c.lost;
        t.frame.handleWindowEvent(event);
        t.frame.handleWindowEvent(event);  // a second loss sends nothing more
        t.up(70, 30);                      // nor does a late release
        const Log log = t.take();
        // The first count checks the position; the second covers the releases of all views, so an
        // extra one at another position or to another view fails too.
        EXPECT_EQ(std::count(log.begin(), log.end(), "a:up@20,20"), 1);
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [](const std::string& s) { return s.find(":up") != s.npos; }),
                  1);
    }
}

TEST(ViewRouting, SecondPressWhileOneIsHeldFirstReleasesTheFirst) {
    Tree t;
    t.down(60, 20);
    t.down(170, 20, kRButton);
    t.up(170, 20);
    const Log log = t.take();
    // a is released at its own last position, (10,10), and not where the second press lands. Its
    // exit does carry the new point: (170,20) less (50,10) is (120,10). Only then does c get its
    // enter and press.
    const Log expected{"a:enter@10,10", "a:down@10,10", "a:up@10,10", "a:exit@120,10",
                       "c:enter@170,20", "c:down@170,20", "c:up@170,20"};
    EXPECT_EQ(log, expected);
}

TEST(ViewRouting, ARemovedPressHolderGetsNoRelease) {
    Tree t;
    t.down(60, 20);
    t.box->removeView(t.a);  // deleted
    t.up(60, 20);
    // The view is gone by now, so t.a must not be used; its entries are still in the log, which
    // belongs to the tree.
    for (const auto& entry : t.take()) EXPECT_EQ(entry.find("a:up"), std::string::npos);
}

// -- focus ------------------------------------------------------------------------------------

class FocusView : public LogView {
public:
    using LogView::LogView;
    // Only this constructor asks for focus. A call with a fourth argument, the press result, would
    // pick the inherited LogView constructor and make a view that the frame refuses to focus.
    FocusView(std::vector<std::string>& log, std::string name, const CRect& r)
        : LogView(log, std::move(name), r) {
        setWantsFocus(true);
    }
};

TEST(ViewRouting, FocusMovesWithTabAndShiftTabAndLooseFocusClearsIt) {
    std::vector<std::string> log;
    CFrame frame(CRect(0, 0, 100, 100), nullptr, nullptr);
    auto* inner = new CViewContainer(CRect(0, 50, 100, 100), &frame);
    auto* f1 = new FocusView(log, "f1", CRect(0, 0, 10, 10));
    auto* plain = new LogView(log, "plain", CRect(20, 0, 30, 10));
    auto* f2 = new FocusView(log, "f2", CRect(0, 0, 10, 10));
    auto* f3 = new FocusView(log, "f3", CRect(40, 0, 50, 10));
    frame.addView(f1);
    frame.addView(plain);
    frame.addView(inner);
    inner->addView(f2);
    frame.addView(f3);
    // The focus view is offered each key first. With the default answer of 1 it would keep the
    // Tab, and the focus would not move.
    f1->keyResult = -1;
    f2->keyResult = -1;
    f3->keyResult = -1;

    frame.setFocusView(plain);  // does not want focus: ignored
    EXPECT_EQ(frame.getFocusView(), nullptr);
    frame.setFocusView(f1);
    VstKeyCode tab{0, VKEY_TAB, 0};
    frame.onKeyDown(tab);
    EXPECT_EQ(frame.getFocusView(), f2);  // depth first into the container
    frame.onKeyDown(tab);
    EXPECT_EQ(frame.getFocusView(), f3);
    VstKeyCode backTab{0, VKEY_TAB, MODIFIER_SHIFT};
    frame.onKeyDown(backTab);
    EXPECT_EQ(frame.getFocusView(), f2);
    frame.notify(nullptr, kMsgLooseFocus);
    EXPECT_EQ(frame.getFocusView(), nullptr);
    // Each Tab shows as a key0 to the view that has the focus, then its looseFocus, then takeFocus
    // of the next. The plain view never appears, though it sits between f1 and the container. The
    // last entry comes from kMsgLooseFocus, which gives the focus to no one else.
    const Log expected{"f1:takeFocus", "f1:key0",       "f1:looseFocus", "f2:takeFocus",
                       "f2:key0",      "f2:looseFocus", "f3:takeFocus",  "f3:key0",
                       "f3:looseFocus", "f2:takeFocus", "f2:looseFocus"};
    EXPECT_EQ(log, expected);
}

TEST(ViewRouting, KeysGoToTheFocusViewThenTheEditor) {
    // All three key presses below answer 1, whoever takes them, so the counter is what tells the
    // editor's answers from the view's: it sees the first and the third.
    struct Editor : VSTGUIEditorInterface {
        int keys = 0;
        std::int32_t onFrameKeyDown(VstKeyCode&) override {
            ++keys;
            return 1;
        }
    } editor;
    std::vector<std::string> log;
    CFrame frame(CRect(0, 0, 100, 100), nullptr, &editor);
    auto* f = new FocusView(log, "f", CRect(0, 0, 10, 10));
    frame.addView(f);
    VstKeyCode key{'x', 0, 0};
    EXPECT_EQ(frame.onKeyDown(key), 1);  // no focus view: the editor
    frame.setFocusView(f);
    EXPECT_EQ(frame.onKeyDown(key), 1);  // the focus view took it
    f->keyResult = -1;
    EXPECT_EQ(frame.onKeyDown(key), 1);  // the focus view passed: the editor
    EXPECT_EQ(editor.keys, 2);
}

TEST(ViewRouting, ARemovedFocusViewIsForgotten) {
    std::vector<std::string> log;
    CFrame frame(CRect(0, 0, 100, 100), nullptr, nullptr);
    auto* f = new FocusView(log, "f", CRect(0, 0, 10, 10));
    frame.addView(f);
    frame.setFocusView(f);
    // The same view is made modal as well, since the frame keeps a separate pointer for each role.
    // Removal deletes the view, so either pointer would dangle if it were not cleared.
    frame.setModalView(f);
    frame.removeView(f);
    EXPECT_EQ(frame.getFocusView(), nullptr);
    EXPECT_EQ(frame.getModalView(), nullptr);
}

TEST(ViewRouting, DoubleClickBitReachesTheView) {
    Tree t;
    t.down(60, 20);
    // Ends the first press; otherwise the next one would first release it and add entries of its
    // own.
    t.up(60, 20);
    t.down(60, 20, kLButton | kDoubleClick);
    const Log log = t.take();
    EXPECT_EQ(log.back(), "a:down@10,10+dbl");
}

TEST(ViewRouting, FrameToLocalAndBackAreInverse) {
    Tree t;
    CPoint p(85, 45);
    t.b->frameToLocal(p);
    // Local here means the coordinates of b's parent, as with the events: only the box's origin is
    // subtracted. Measured from b's own corner at (30,30) the point would be (5,5).
    EXPECT_EQ(p, CPoint(35, 35));
    t.b->localToFrame(p);
    EXPECT_EQ(p, CPoint(85, 45));
    // With true the search goes down into containers and finds b; with false it stops at the
    // frame's direct child, the box.
    EXPECT_EQ(t.frame.getViewAt(CPoint(85, 45), true), t.b);
    EXPECT_EQ(t.frame.getViewAt(CPoint(85, 45), false), t.box);
    EXPECT_EQ(t.frame.notify(nullptr, kMsgCheckIfViewContainer), kMessageNotified);
}

}  // namespace
