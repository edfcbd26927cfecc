// Option menus without a display: entries, ticks and the current entry; choices answered by the
// scripted pop-up; and the kit's own pop-up windows driven through a scripted window connection.

#include "kit/gui/COptionMenu.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/gui/CBitmap.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/PopupMenu.h"
#include "platform/Clock.h"
#include "platform/ScriptedWindow.h"
#include "support/ScriptedFrame.h"

namespace {

// What a listener saw at the moment of the call. The numbers are copied because the menu may
// change, or be deleted, before the test looks at them; control is then good only for comparing.
struct Report {
    CControl* control;
    std::int32_t tag;
    float value;
    std::int32_t current;
};

class RecordingListener : public CControlListener {
public:
    // Casts without a check, so this listener may be attached to option menus only. The report is
    // stored before then runs, because then may delete the control.
    void valueChanged(CControl* control) override {
        auto* menu = static_cast<COptionMenu*>(control);
        reports.push_back(
            {control, control->getTag(), control->getValue(), menu->getCurrentIndex()});
        if (log) log->push_back("valueChanged " + std::to_string(control->getTag()));
        if (then) then(control);
    }
    std::vector<Report> reports;
    // Optional and not owned. Several listeners can share one log, which shows the order of their
    // calls.
    std::vector<std::string>* log = nullptr;
    // Runs inside the callback, so a test can look at or change the menus while a choice is being
    // reported.
    std::function<void(CControl*)> then;
};

// A submenu that says when it is deleted.
class CountedMenu : public COptionMenu {
public:
    // The counter belongs to the test and has to outlive the menu, since the destructor writes to
    // it.
    CountedMenu(int* deletions, CControlListener* listener, std::int32_t tag)
        : COptionMenu(CRect(), listener, tag), deletions_(deletions) {}
    ~CountedMenu() override { ++*deletions_; }

private:
    int* deletions_;
};

// Top level only: a submenu appears as the title of its entry.
std::vector<std::string> titles(const COptionMenu& menu) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < menu.getNbEntries(); ++i)
        out.push_back(menu.getEntry(i)->getTitle());
    return out;
}

TEST(COptionMenu, EntriesSeparatorsFlagsAndTicks) {
    COptionMenu menu(CRect(0, 0, 80, 20), nullptr, 7);
    EXPECT_EQ(menu.getCurrentIndex(), -1);
    EXPECT_EQ(menu.getCurrent(), nullptr);
    menu.addEntry("A");
    // The title "-" alone makes a separator, without a flag being passed.
    menu.addEntry("-");
    menu.addEntry("C", -1, CMenuItem::kChecked | CMenuItem::kDisabled);
    // The list grows from A, -, C to A, -, B, C; then Z is appended and First pushes everything up
    // by one, which puts C with its two flags at index 4.
    menu.addEntry("B", 2);   // inserted before C
    menu.addEntry("Z", 99);  // past the end: appended
    menu.addEntry("First", 0);
    EXPECT_EQ(titles(menu), (std::vector<std::string>{"First", "A", "-", "B", "C", "Z"}));
    EXPECT_EQ(menu.getNbEntries(), 6);
    EXPECT_TRUE(menu.getEntry(2)->isSeparator());
    EXPECT_EQ(menu.getEntry(2)->getFlags(), CMenuItem::kSeparator);
    EXPECT_FALSE(menu.getEntry(3)->isSeparator());
    EXPECT_EQ(menu.getEntry(4)->getFlags(), CMenuItem::kChecked | CMenuItem::kDisabled);
    EXPECT_FALSE(menu.getEntry(4)->isEnabled());
    EXPECT_EQ(menu.getEntry(-1), nullptr);
    EXPECT_EQ(menu.getEntry(6), nullptr);
    // The cast picks the overload that takes a finished item; a null item adds nothing.
    EXPECT_EQ(menu.addEntry(static_cast<CMenuItem*>(nullptr)), nullptr);

    EXPECT_TRUE(menu.enableEntry(4, true));
    EXPECT_TRUE(menu.getEntry(4)->isEnabled());
    EXPECT_TRUE(menu.enableEntry(1, false));
    EXPECT_FALSE(menu.getEntry(1)->isEnabled());
    EXPECT_FALSE(menu.enableEntry(6, true));

    // checkEntry adds a tick without touching others: C at index 4 still has the one from its
    // flag.
    EXPECT_TRUE(menu.checkEntry(0, true));
    EXPECT_TRUE(menu.isCheckEntry(0));
    EXPECT_TRUE(menu.isCheckEntry(4));
    EXPECT_FALSE(menu.checkEntry(-1, true));

    // Check one: only the named entry keeps its tick; -1 clears them all; a bad index changes
    // nothing.
    EXPECT_TRUE(menu.checkEntryAlone(3));
    for (std::int32_t i = 0; i < menu.getNbEntries(); ++i)
        EXPECT_EQ(menu.isCheckEntry(i), i == 3) << i;
    EXPECT_FALSE(menu.checkEntryAlone(17));
    EXPECT_TRUE(menu.isCheckEntry(3));
    EXPECT_TRUE(menu.checkEntryAlone(-1));
    for (std::int32_t i = 0; i < menu.getNbEntries(); ++i) EXPECT_FALSE(menu.isCheckEntry(i)) << i;

    EXPECT_TRUE(menu.removeEntry(0));
    EXPECT_EQ(titles(menu), (std::vector<std::string>{"A", "-", "B", "C", "Z"}));
    // Five entries are left, so 5 is the first index past the end.
    EXPECT_FALSE(menu.removeEntry(5));
    EXPECT_FALSE(menu.removeEntry(-1));
    EXPECT_TRUE(menu.removeAllEntry());
    EXPECT_EQ(menu.getNbEntries(), 0);
}

TEST(COptionMenu, CurrentIndexFollowsValueAndEntryChanges) {
    COptionMenu menu(CRect(0, 0, 80, 20), nullptr, 7);
    for (const char* t : {"a", "b", "c", "d"}) menu.addEntry(t);
    // Adding entries does not choose one; the menu starts without a current entry.
    EXPECT_EQ(menu.getCurrentIndex(), -1);

    struct Case {
        const char* what;
        std::function<void()> act;
        std::int32_t current;
    };
    // The steps build on each other, so their order matters. From "setCurrent 2 again" the current
    // entry is c: the insertion at 0 moves it to 3, removing index 1 brings it back to 2, and
    // removing index 3 behind it changes nothing. Once c itself goes, no neighbour takes its
    // place.
    const std::vector<Case> cases = {
        {"setCurrent 2", [&] { EXPECT_TRUE(menu.setCurrent(2)); }, 2},
        {"setCurrent past the end is refused", [&] { EXPECT_FALSE(menu.setCurrent(4)); }, 2},
        {"value 1", [&] { menu.setValue(1.0f); }, 1},
        {"value -1 chooses none", [&] { menu.setValue(-1.0f); }, -1},
        {"value 3", [&] { menu.setValue(3.0f); }, 3},
        {"value past the end chooses none", [&] { menu.setValue(4.0f); }, -1},
        {"setCurrent 2 again", [&] { menu.setCurrent(2); }, 2},
        {"insert before the current entry", [&] { menu.addEntry("new", 0); }, 3},
        {"insert after it", [&] { menu.addEntry("end"); }, 3},
        {"remove one before it", [&] { menu.removeEntry(1); }, 2},
        {"remove one after it", [&] { menu.removeEntry(3); }, 2},
        {"remove the current entry", [&] { menu.removeEntry(2); }, -1},
        {"setCurrent -1",
         [&] {
             menu.setCurrent(1);
             menu.setCurrent(-1);
         },
         -1},
        {"remove all",
         [&] {
             menu.setCurrent(0);
             menu.removeAllEntry();
         },
         -1},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(menu.getCurrentIndex(), c.current) << c.what;
        if (c.current >= 0) {
            // The control's value has to move with the index when entries are inserted or removed,
            // not only when a choice is made.
            EXPECT_EQ(menu.getValue(), float(c.current)) << c.what;
            EXPECT_EQ(menu.getCurrent(), menu.getEntry(c.current)) << c.what;
        } else {
            EXPECT_EQ(menu.getCurrent(), nullptr) << c.what;
        }
    }
}

TEST(COptionMenu, SubmenusAreCountedAndReleasedWithTheirEntry) {
    int deletions = 0;
    COptionMenu menu(CRect(0, 0, 80, 20), nullptr, 1);
    // A new menu starts with one reference, held by its creator, and addEntry takes another for
    // the entry.
    auto* kept = new CountedMenu(&deletions, nullptr, 2);
    auto* handedOver = new CountedMenu(&deletions, nullptr, 3);
    menu.addEntry("plain");
    menu.addEntry(kept, "kept");
    menu.addEntry(handedOver, "handed over");
    handedOver->forget();  // the entry holds the only reference now
    EXPECT_EQ(menu.getNbSubMenus(), 2);
    EXPECT_EQ(menu.getEntry(1)->getSubmenu(), kept);
    // One reference for the creator and one for the entry.
    EXPECT_EQ(kept->getNbReference(), 2);

    // Removing the entry drops the last reference to handedOver and so deletes it at once.
    EXPECT_TRUE(menu.removeEntry(2));
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(menu.getNbSubMenus(), 1);
    menu.removeAllEntry();
    EXPECT_EQ(deletions, 1);  // the creator still holds kept
    EXPECT_EQ(kept->getNbReference(), 1);
    kept->forget();
    EXPECT_EQ(deletions, 2);
}

TEST(COptionMenu, TicksShownForFlagAndForCurrentEntryOfCheckStyle) {
    COptionMenu plain(CRect(), nullptr, 1);
    // Differs from the plain menu in the check style, which is what makes the current entry show a
    // tick.
    COptionMenu checkStyle(CRect(), nullptr, 2, nullptr, nullptr, COptionMenu::kCheckStyle | 1);
    for (COptionMenu* m : {&plain, &checkStyle}) {
        m->addEntry("a");
        m->addEntry("b", -1, CMenuItem::kChecked);
        m->addEntry("c");
        m->setCurrent(2);
    }
    // Reads the ticks from the list made for display, not from the items: the current entry's tick
    // is added there and is not a flag of the item.
    auto ticks = [](const COptionMenu& m) {
        std::vector<bool> out;
        for (const PopupEntry& e : popupEntries(m)) out.push_back(e.checked);
        return out;
    };
    EXPECT_EQ(ticks(plain), (std::vector<bool>{false, true, false}));
    // Entry b keeps the tick from its flag, and c gets one for being current at index 2.
    EXPECT_EQ(ticks(checkStyle), (std::vector<bool>{false, true, true}));
}

// A frame without a window holding a container with the menu; the scripted pop-up answers.
class ScriptedMenuTest : public ::testing::Test {
protected:
    // Entries are 0 Zero, 1 Sub with S0 to S2, 2 separator, 3 Disabled and 4 Four, with Zero
    // current. The menu sits at (10, 20) in a box at (40, 30), so in the frame it covers (50, 50)
    // to (150, 70).
    void SetUp() override {
        setPopupMenuHost(&host);
        frame = std::make_unique<CFrame>(CRect(0, 0, 300, 200), nullptr, nullptr);
        auto* box = new CViewContainer(CRect(40, 30, 240, 180), frame.get());
        frame->addView(box);
        menu = new COptionMenu(CRect(10, 20, 110, 40), &rootListener, 100);
        box->addView(menu);
        menu->addEntry("Zero");
        sub = new COptionMenu(CRect(), &subListener, 200);
        for (const char* t : {"S0", "S1", "S2"}) sub->addEntry(t);
        menu->addEntry(sub, "Sub");
        // Gives up the creator's reference, so the submenu now lives only as long as its entry.
        sub->forget();
        menu->addEntry("-");
        menu->addEntry("Disabled", -1, CMenuItem::kDisabled);
        menu->addEntry("Four");
        menu->setCurrent(0);
    }
    // The frame goes first, and its views with it, while the pop-up host and the listeners are
    // still there.
    void TearDown() override {
        frame.reset();
        setPopupMenuHost(nullptr);
        setPopupPositionHook(nullptr);
    }
    // Sends the press through the frame, so finding the menu inside the nested box is covered as
    // well.
    CMouseEventResult click(std::int32_t buttons = kLButton) {
        CPoint where(60, 60);  // frame coordinates inside the menu
        return frame->onMouseDown(where, buttons);
    }

    ScriptedPopupMenu host;
    RecordingListener rootListener;
    RecordingListener subListener;
    std::unique_ptr<CFrame> frame;
    COptionMenu* menu = nullptr;
    COptionMenu* sub = nullptr;
};

TEST_F(ScriptedMenuTest, ChoiceInSubmenuReachesThatSubmenusListenerBeforeMouseDownReturns) {
    std::vector<std::string> log;
    subListener.log = &log;
    rootListener.log = &log;
    // By the time a choice is reported the pop-up already counts as closed, so a listener may open
    // it again or rebuild the menu.
    subListener.then = [&](CControl*) { EXPECT_FALSE(menu->isPopupOpen()); };
    // An answer is a path of indices, one for each level: entry 1 of the menu is Sub, and entry 2
    // in it is S2.
    host.answer({1, 2});
    const CMouseEventResult result = click();
    log.push_back("onMouseDown returned");

    EXPECT_EQ(result, kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    // The report arrives during the press, not from a later idle call.
    EXPECT_EQ(log, (std::vector<std::string>{"valueChanged 200", "onMouseDown returned"}));
    ASSERT_EQ(subListener.reports.size(), 1u);
    EXPECT_EQ(subListener.reports[0].control, sub);
    EXPECT_EQ(subListener.reports[0].value, 2.0f);
    EXPECT_EQ(subListener.reports[0].current, 2);
    EXPECT_TRUE(rootListener.reports.empty());
    EXPECT_EQ(menu->getCurrentIndex(), 0);  // the parent keeps its own choice
    EXPECT_EQ(menu->getValue(), 0.0f);
    std::int32_t index = -1;
    // The menu that was opened remembers which menu the choice came from, and index receives the
    // position in that one.
    EXPECT_EQ(menu->getLastItemMenu(index), sub);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(menu->getLastResult(), 2);

    // What was shown, and where: the control's top-left in frame coordinates (no window, so
    // the screen point is the same).
    ASSERT_EQ(host.shown().size(), 1u);
    const ScriptedPopupMenu::Shown& shown = host.shown()[0];
    EXPECT_EQ(shown.menu, menu);
    EXPECT_EQ(shown.frame, frame.get());
    // The box's corner (40, 30) plus the menu's (10, 20).
    EXPECT_EQ(shown.framePoint, CPoint(50, 50));
    EXPECT_EQ(shown.screenPoint, CPoint(50, 50));
    ASSERT_EQ(shown.entries.size(), 5u);
    EXPECT_TRUE(shown.entries[1].hasSubmenu);
    EXPECT_EQ(shown.entries[1].submenu.size(), 3u);
    EXPECT_TRUE(shown.entries[2].separator);
    EXPECT_FALSE(shown.entries[3].enabled);
}

TEST_F(ScriptedMenuTest, ChoiceInTopMenuSetsValueAndCurrent) {
    host.answer({4});
    EXPECT_EQ(click(), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    ASSERT_EQ(rootListener.reports.size(), 1u);
    // A path with one index belongs to the opened menu itself, so this time its own value and
    // current entry change.
    EXPECT_EQ(rootListener.reports[0].value, 4.0f);
    EXPECT_EQ(rootListener.reports[0].current, 4);
    EXPECT_EQ(menu->getCurrentIndex(), 4);
    std::int32_t index = -1;
    EXPECT_EQ(menu->getLastItemMenu(index), menu);
    EXPECT_EQ(index, 4);
}

TEST_F(ScriptedMenuTest, AnswersThatNameNoChoosableEntryReportNothing) {
    // Each path breaks a different rule: the last step must be an enabled entry that is neither a
    // separator nor a submenu, and every step before it must lead into a submenu. {1, 0, 0} fails
    // because S0 has nothing below it.
    const std::vector<std::pair<const char*, PopupPath>> cases = {
        {"cancel", {}},
        {"separator", {2}},
        {"disabled entry", {3}},
        {"the submenu's own entry", {1}},
        {"past the end", {5}},
        {"negative", {-1}},
        {"through a plain entry", {0, 1}},
        {"past the submenu's end", {1, 3}},
        {"too deep", {1, 0, 0}},
    };
    for (const auto& [what, path] : cases) {
        host.answer(path);
        EXPECT_EQ(click(), kMouseDownEventHandledButDontNeedMovedOrUpEvents) << what;
        EXPECT_EQ(menu->getLastResult(), -1) << what;
        // Starts at 0 because -1 is a usual mark for "none"; only the returned menu is checked.
        std::int32_t index = 0;
        EXPECT_EQ(menu->getLastItemMenu(index), nullptr) << what;
    }
    EXPECT_TRUE(rootListener.reports.empty());
    EXPECT_TRUE(subListener.reports.empty());
    // Zero is still current from SetUp, so a refused answer does not clear the earlier choice
    // either.
    EXPECT_EQ(menu->getCurrentIndex(), 0);
    // The pop-up did open in every round; it is the answer that was turned down.
    EXPECT_EQ(host.shown().size(), cases.size());
}

TEST_F(ScriptedMenuTest, WhichPressesOpenThePopup) {
    // The left button opens the pop-up with or without Shift, and so do the right button and
    // kApple; the middle button does not, not even on a double click.
    const std::vector<std::pair<std::int32_t, bool>> cases = {
        {kLButton, true}, {kRButton, true},  {kLButton | kShift, true},
        {kApple, true},   {kMButton, false}, {kMButton | kDoubleClick, false},
    };
    // Counts the openings expected so far, since the host's list grows over the whole test.
    std::size_t shown = 0;
    for (const auto& [buttons, opens] : cases) {
        const CMouseEventResult result = click(buttons);
        EXPECT_EQ(result,
                  opens ? kMouseDownEventHandledButDontNeedMovedOrUpEvents : kMouseEventNotHandled)
            << buttons;
        if (opens) ++shown;
        EXPECT_EQ(host.shown().size(), shown) << buttons;
    }
}

TEST_F(ScriptedMenuTest, TakeFocusOpensAndLooseFocusClosesThePopup) {
    menu->looseFocus();  // nothing open: nothing to close
    EXPECT_EQ(host.closes(), 0);

    host.answer({4});
    // The hook runs while takeFocus is still inside the pop-up, which is the only time the open
    // state can be seen from outside.
    host.whileOpen = [&](const PopupMenuRequest& request) {
        EXPECT_EQ(request.menu, menu);
        EXPECT_TRUE(menu->isPopupOpen());
        menu->looseFocus();
    };
    menu->takeFocus();
    EXPECT_EQ(host.shown().size(), 1u);
    // Losing focus closes the pop-up once, and the prepared answer {4} is dropped with it.
    EXPECT_EQ(host.closes(), 1);
    EXPECT_TRUE(rootListener.reports.empty());  // closed before it answered
    EXPECT_FALSE(menu->isPopupOpen());

    // Focus given by the frame opens it as well.
    host.whileOpen = nullptr;
    host.answer({0});
    menu->setWantsFocus(true);
    frame->setFocusView(menu);
    EXPECT_EQ(host.shown().size(), 2u);
    ASSERT_EQ(rootListener.reports.size(), 1u);
    // Entry 0 was current already, and choosing it again is still reported.
    EXPECT_EQ(rootListener.reports[0].current, 0);
}

TEST_F(ScriptedMenuTest, PopupDoesNotOpenTwiceOrWithoutFrame) {
    // Tries to open the same menu from within its own pop-up; the inner call must fail and leave
    // no second entry in the host's list.
    host.whileOpen = [&](const PopupMenuRequest&) { EXPECT_FALSE(menu->popup()); };
    click();
    EXPECT_EQ(host.shown().size(), 1u);
    host.whileOpen = nullptr;
    // Never added to a frame, so it has no place to open and popup returns false without asking
    // the host.
    COptionMenu loose(CRect(0, 0, 10, 10), &rootListener, 1);
    loose.addEntry("x");
    host.answer({0});
    EXPECT_FALSE(loose.popup());
    EXPECT_EQ(host.shown().size(), 1u);
}

TEST_F(ScriptedMenuTest, ListenerMayRebuildTheMenusWhileReporting) {
    // The reporting submenu is deleted by its own listener (a menu that rebuilds its entries).
    subListener.then = [&](CControl*) {
        // The entry holds the only reference to the submenu, so this deletes the menu whose report
        // is still running. The code that reports must not touch it afterwards, and neither may
        // the test use sub again.
        menu->removeAllEntry();
        menu->addEntry("fresh");
    };
    host.answer({1, 0});
    EXPECT_EQ(click(), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(subListener.reports.size(), 1u);
    EXPECT_EQ(titles(*menu), (std::vector<std::string>{"fresh"}));
    std::int32_t index = -1;
    EXPECT_EQ(menu->getLastItemMenu(index), nullptr);  // that submenu is gone
}

class ShiftedMenu : public COptionMenu {
public:
    using COptionMenu::COptionMenu;
    // A fixed point instead of the control's top-left corner.
    CPoint getPopupPosition() const override { return CPoint(5, 6); }
};

TEST_F(ScriptedMenuTest, PositionHookAndOverrideMovePopup) {
    // The hook gets the point after getPopupPosition has chosen it and changes it in place: (50,
    // 50) becomes (100, 150), and the override's (5, 6) becomes (10, 18). TearDown removes the
    // hook again.
    setPopupPositionHook([](CFrame*, CPoint& p) {
        p.x *= 2;
        p.y *= 3;
    });
    click();
    auto* shifted = new ShiftedMenu(CRect(200, 150, 260, 170), nullptr, 9);
    shifted->addEntry("x");
    frame->addView(shifted);
    CPoint where(210, 160);
    frame->onMouseDown(where, kLButton);
    ASSERT_EQ(host.shown().size(), 2u);
    EXPECT_EQ(host.shown()[0].framePoint, CPoint(100, 150));
    EXPECT_EQ(host.shown()[1].framePoint, CPoint(10, 18));
}

TEST_F(ScriptedMenuTest, DrawsTheCurrentEntrysTitle) {
    // The box text renderer paints the title's characters in the font colour centred in the
    // control; with no current entry only the face and its frame remain.
    menu->setFontColor(CColor(255, 0, 0));
    // Draws the whole frame into a bitmap and counts the pure red pixels within the menu's area.
    auto titlePixels = [&] {
        CBitmap picture(300, 200);
        COffscreenContext context(&picture);
        frame->drawInto(&context);
        int count = 0;
        for (int y = 50; y < 70; ++y)
            for (int x = 50; x < 150; ++x) {
                // Four bytes for each pixel in the order blue, green, red, alpha, so red is the
                // third.
                const std::uint8_t* p = picture.getPixels() + y * picture.getStride() + x * 4;
                if (p[0] == 0 && p[1] == 0 && p[2] == 255) ++count;
            }
        return count;
    };
    // A loose lower bound: it shows that text was painted without depending on the shapes of the
    // letters.
    EXPECT_GT(titlePixels(), 20);
    menu->setCurrent(-1);
    EXPECT_EQ(titlePixels(), 0);
}

TEST_F(ScriptedMenuTest, PressedFaceShowsWhileThePopupIsOpen) {
    // Returns a new bitmap that the caller has to release with forget. The offscreen context
    // exists only inside this helper.
    auto solid = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        auto* bitmap = new CBitmap(100, 20);
        COffscreenContext context(bitmap);
        context.setFillColor(CColor(r, g, b));
        context.fillRect(CRect(0, 0, 100, 20));
        return bitmap;
    };
    CBitmap* face = solid(200, 0, 0);
    CBitmap* pressed = solid(0, 200, 0);
    auto* faced = new COptionMenu(CRect(150, 150, 250, 170), nullptr, 8, face, pressed);
    // The menu holds its own references to both faces, so the creator's can go.
    face->forget();
    pressed->forget();
    frame->addView(faced);
    // The back buffer's pixel at (x, y) as 0xAARRGGBB.
    auto shown = [&](int x, int y) {
        const CBitmap& b = *frame->getBackBuffer();
        const std::uint8_t* p = b.getPixels() + y * b.getStride() + x * 4;
        // Puts blue in the lowest byte and alpha in the highest, so a solid (200, 0, 0) reads as
        // 0xFFC80000, as 200 is 0xC8.
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
               std::uint32_t(p[3]) << 24;
    };
    // Lets the frame paint into its back buffer before the first look.
    frame->idle();
    EXPECT_EQ(shown(155, 155), 0xFFC80000u);
    std::uint32_t whileOpen = 0;
    // Sampled from within the pop-up: the pressed face must be in the back buffer by then, without
    // an idle call in between.
    host.whileOpen = [&](const PopupMenuRequest&) { whileOpen = shown(155, 155); };
    CPoint where(160, 160);
    frame->onMouseDown(where, kLButton);
    EXPECT_EQ(whileOpen, 0xFF00C800u);
    // After closing, the normal face returns with the next idle repaint.
    frame->idle();
    EXPECT_EQ(shown(155, 155), 0xFFC80000u);
}

// ---------------------------------------------------------------------------------------------
// The kit's own pop-up windows over a scripted window connection.

platform::WindowEvent keyDown(int virtualKey) {
    platform::WindowEvent e;
    e.type = platform::WindowEventType::KeyDown;
    e.virtualKey = virtualKey;
    return e;
}

// x and y are relative to the window that gets the event, not to the screen.
platform::WindowEvent pointerEvent(platform::WindowEventType type, int x, int y,
                                   std::int32_t buttons) {
    platform::WindowEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.buttons = buttons;
    return e;
}

class WindowPopupTest : public testsupport::ScriptedFrameTest {
protected:
    WindowPopupTest() : ScriptedFrameTest(CRect(0, 0, 300, 200)) {}
    void SetUp() override {
        ScriptedFrameTest::SetUp();
        // With the menu at (10, 20) in the frame, its pop-up belongs at (110, 70) on the screen;
        // the pointer tests are worked out from that point.
        frame->setPosition(100, 50);
        menu = new COptionMenu(CRect(10, 20, 110, 40), &rootListener, 100);
        frame->addView(menu);
        // 0 Zero, 1 -, 2 Two, 3 Disabled, 4 Sub (S0, S1, S2), 5 Five
        menu->addEntry("Zero");
        menu->addEntry("-");
        menu->addEntry("Two");
        menu->addEntry("Disabled", -1, CMenuItem::kDisabled);
        sub = new COptionMenu(CRect(), &subListener, 200);
        for (const char* t : {"S0", "S1", "S2"}) sub->addEntry(t);
        menu->addEntry(sub, "Sub");
        sub->forget();
        menu->addEntry("Five");
        // popup does not return until the menu closes, so the test cannot act after the call. The
        // connection calls step each time the pop-up waits for events, and the queued actions run
        // there.
        connection->whenWaiting = [this](int) { step(); };
    }
    void TearDown() override {
        ScriptedFrameTest::TearDown();
        // One test installs a clock of its own; this keeps it from reaching the next test.
        platform::setClockForTesting(nullptr);
    }

    // The pop-up windows made so far (every window after the frame's own).
    std::vector<const platform::ScriptedWindowRecord*> popups() const {
        // Closed windows stay in the list with destroyed set, so their position, pixels and grabs
        // can still be checked after the pop-up has ended.
        std::vector<const platform::ScriptedWindowRecord*> out;
        const auto& all = connection->windows();
        for (std::size_t i = 1; i < all.size(); ++i) out.push_back(all[i].get());
        return out;
    }
    // Windows are listed in the order they were made, so the last live one is the deepest open
    // submenu.
    const platform::ScriptedWindowRecord* liveTop() const {
        const platform::ScriptedWindowRecord* top = nullptr;
        for (const auto* r : popups())
            if (!r->destroyed) top = r;
        return top;
    }
    // The first live pop-up window is the root level. It holds the grabs, so input for submenus is
    // sent to it as well.
    const platform::ScriptedWindowRecord* root() const {
        for (const auto* r : popups())
            if (!r->destroyed) return r;
        return nullptr;
    }
    // Runs the next scripted action while the pop-up waits; a pop-up that outlives the script
    // is ended with Escape so that no test can hang.
    void step() {
        ++rounds;
        if (const auto* r = root()) {
            // Stays true once both grabs have been seen together, since they are gone again when
            // the test checks.
            grabbedWhileOpen = grabbedWhileOpen || (r->pointerGrabbed && r->keyboardGrabbed);
        }
        if (!script.empty()) {
            // Taken off the queue before it runs, so an action never runs twice and may add to the
            // script itself.
            auto action = std::move(script.front());
            script.pop_front();
            action();
        } else if (const auto* r = root()) {
            // One Escape leaves one level, so an open submenu needs further rounds until the root
            // closes.
            connection->post(r->id, keyDown(VKEY_ESCAPE));
        }
    }
    // Each key gets a round of its own, so the pop-up has handled one before the next arrives. The
    // window is looked up when the action runs, because none exists while the script is being
    // written.
    void keys(const std::vector<int>& virtualKeys) {
        for (int k : virtualKeys)
            script.push_back([this, k] { connection->post(root()->id, keyDown(k)); });
    }
    // A pointer event at a screen point, delivered to the grabbing window in its coordinates.
    void pointerAt(platform::WindowEventType type, int screenX, int screenY, std::int32_t buttons) {
        // For a root window at (110, 70), the screen point (130, 108) is sent as (20, 38).
        script.push_back([=, this] {
            const auto* r = root();
            connection->post(r->id,
                             pointerEvent(type, screenX - r->rect.x, screenY - r->rect.y, buttons));
        });
    }
    CMouseEventResult click() {
        // A point in the frame inside the menu, which covers (10, 20) to (110, 40).
        CPoint where(20, 25);
        return frame->onMouseDown(where, kLButton);
    }
    // Covers every window made so far in the test, so a leftover from an earlier round is caught
    // too.
    void expectAllClosed() {
        for (const auto* r : popups()) {
            EXPECT_TRUE(r->destroyed);
            EXPECT_FALSE(r->pointerGrabbed);
            EXPECT_FALSE(r->keyboardGrabbed);
        }
    }

    COptionMenu* menu = nullptr;
    COptionMenu* sub = nullptr;
    RecordingListener rootListener;
    RecordingListener subListener;
    std::deque<std::function<void()>> script;
    int rounds = 0;
    bool grabbedWhileOpen = false;
};

TEST_F(WindowPopupTest, KeysChooseSkippingSeparatorsAndDisabledEntries) {
    using K = std::vector<int>;
    struct Case {
        const char* what;
        K keys;
        PopupPath expected;  // empty: nothing reported
    };
    // The keys step through 0, 2, 4 and 5 only, since 1 is a separator and 3 is disabled. Five
    // times Down therefore lights 0, 2, 4, 5 and 0 again, and twice Up from nothing lights 5 and
    // then Sub. Opening a submenu lights its first entry; leaving it puts the light back on Sub,
    // from where Up skips to 2.
    const std::vector<Case> cases = {
        {"Down Down Return", K{VKEY_DOWN, VKEY_DOWN, VKEY_RETURN}, {2}},
        {"Enter works as Return", K{VKEY_DOWN, VKEY_ENTER}, {0}},
        {"Up from none takes the last", K{VKEY_UP, VKEY_RETURN}, {5}},
        {"Down wraps", K{VKEY_DOWN, VKEY_DOWN, VKEY_DOWN, VKEY_DOWN, VKEY_DOWN, VKEY_RETURN}, {0}},
        {"Return on a submenu opens it", K{VKEY_UP, VKEY_UP, VKEY_RETURN, VKEY_RETURN}, {4, 0}},
        {"Right opens, Down moves",
         K{VKEY_UP, VKEY_UP, VKEY_RIGHT, VKEY_DOWN, VKEY_RETURN},
         {4, 1}},
        {"Left goes back", K{VKEY_UP, VKEY_UP, VKEY_RIGHT, VKEY_LEFT, VKEY_DOWN, VKEY_RETURN}, {5}},
        {"Escape in a submenu goes back",
         K{VKEY_UP, VKEY_UP, VKEY_RIGHT, VKEY_ESCAPE, VKEY_UP, VKEY_RETURN},
         {2}},
        {"Escape cancels", K{VKEY_DOWN, VKEY_ESCAPE}, {}},
        {"Return with nothing lit does nothing", K{VKEY_RETURN, VKEY_ESCAPE}, {}},
        {"Right on a plain entry does nothing", K{VKEY_DOWN, VKEY_RIGHT, VKEY_RETURN}, {0}},
    };
    for (const Case& c : cases) {
        rootListener.reports.clear();
        subListener.reports.clear();
        grabbedWhileOpen = false;
        keys(c.keys);
        EXPECT_EQ(click(), kMouseDownEventHandledButDontNeedMovedOrUpEvents) << c.what;
        // Keys left over would mean that the pop-up closed before the sequence was finished.
        EXPECT_TRUE(script.empty()) << c.what;
        script.clear();
        EXPECT_TRUE(grabbedWhileOpen) << c.what;
        expectAllClosed();
        // The length of the path tells who must report: one index means the root menu's listener,
        // two the submenu's. The other one has to stay silent.
        if (c.expected.empty()) {
            EXPECT_TRUE(rootListener.reports.empty()) << c.what;
            EXPECT_TRUE(subListener.reports.empty()) << c.what;
        } else if (c.expected.size() == 1) {
            ASSERT_EQ(rootListener.reports.size(), 1u) << c.what;
            EXPECT_EQ(rootListener.reports[0].current, c.expected[0]) << c.what;
            EXPECT_TRUE(subListener.reports.empty()) << c.what;
        } else {
            ASSERT_EQ(subListener.reports.size(), 1u) << c.what;
            EXPECT_EQ(subListener.reports[0].current, c.expected[1]) << c.what;
            EXPECT_TRUE(rootListener.reports.empty()) << c.what;
        }
    }
}

TEST_F(WindowPopupTest, OpensAtTheControlOnTheScreenAndDrawsTheLitEntry) {
    const platform::ScriptedWindowRecord* seen = nullptr;
    keys({VKEY_DOWN});
    // Runs one round after the key, when Down has been handled. The script is empty after that,
    // and step closes the pop-up with Escape.
    script.push_back([&] { seen = root(); });
    click();
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(seen->options.overrideRedirect);
    // The control's top-left (10, 20) plus the frame's screen position (100, 50).
    EXPECT_EQ(seen->rect.x, 110);
    EXPECT_EQ(seen->rect.y, 70);
    // Entry 0 (rows 1 to 20) is lit: the highlight colour fills it; entry 2 is not.
    EXPECT_EQ(seen->pixel(3, 10), 0xFF3264BEu);
    // The rows add up as 1 for the edge, 20 for entry 0, 7 for the separator and 10 to reach the
    // middle of entry 2: row 38.
    EXPECT_EQ(seen->pixel(3, 1 + 20 + 7 + 10), 0xFFF0F0F0u);
}

TEST_F(WindowPopupTest, PointerHoverOpensSubmenuAndAClickChooses) {
    // Entry 4 ("Sub") of the root level: rows 1 + 20 + 7 + 20 + 20 = 68 to 88 inside it.
    const int rootX = 110;
    const int rootY = 70;
    // Row 75 lies within the 68 to 88 of "Sub". No button is down, so hovering alone has to open
    // the submenu.
    pointerAt(platform::WindowEventType::Motion, rootX + 20, rootY + 75, 0);
    const platform::ScriptedWindowRecord* submenu = nullptr;
    script.push_back([&] {
        // Taken here because the submenu's place is known only once the hover has opened it.
        submenu = liveTop();
        // Entry S2 of the submenu: rows 41 to 61.
        connection->post(root()->id, pointerEvent(platform::WindowEventType::ButtonDown,
                                                  submenu->rect.x + 10 - root()->rect.x,
                                                  submenu->rect.y + 50 - root()->rect.y, kLButton));
        connection->post(root()->id, pointerEvent(platform::WindowEventType::ButtonUp,
                                                  submenu->rect.x + 10 - root()->rect.x,
                                                  submenu->rect.y + 50 - root()->rect.y, kLButton));
    });
    click();
    ASSERT_NE(submenu, nullptr);
    EXPECT_NE(submenu, popups().front());
    // Beside the root level, level with the entry that opened it.
    EXPECT_EQ(submenu->rect.x, rootX + popups().front()->rect.width - 1);
    // One pixel higher than the entry, because the submenu's own first entry starts at its row 1;
    // this way the two entries line up.
    EXPECT_EQ(submenu->rect.y, rootY + 68 - 1);
    ASSERT_EQ(subListener.reports.size(), 1u);
    EXPECT_EQ(subListener.reports[0].current, 2);
    expectAllClosed();
}

TEST_F(WindowPopupTest, PointerRulesForReleasesAndOutsideClicks) {
    struct Case {
        const char* what;
        std::function<void()> script;
        std::int32_t chosen;  // -1: nothing
    };
    // All of these are screen coordinates. With the root at (110, 70), x lies 20 pixels inside it,
    // entry 2 has its middle at 70 + 38 = 108, and the disabled entry is one row height further
    // down, at 128.
    const int x = 130, entry0 = 70 + 10, entry2 = 70 + 1 + 20 + 7 + 10, disabled = entry2 + 20;
    using T = platform::WindowEventType;
    // The mouse press that opened the menu is still held at first, so its release counts only
    // after a move onto an entry; a plain release would choose whatever happens to lie under the
    // pointer. A release on a disabled entry chooses nothing, and Escape from step then ends that
    // round.
    const std::vector<Case> cases = {
        {"the opening press's release chooses nothing",
         [&] { pointerAt(T::ButtonUp, x, entry0, kLButton); }, -1},
        {"a press outside cancels", [&] { pointerAt(T::ButtonDown, 20, 20, kLButton); }, -1},
        {"press and release on an entry",
         [&] {
             pointerAt(T::ButtonDown, x, entry2, kLButton);
             pointerAt(T::ButtonUp, x, entry2, kLButton);
         },
         2},
        {"the opening press dragged onto an entry",
         [&] {
             pointerAt(T::Motion, x, entry2, kLButton);
             pointerAt(T::ButtonUp, x, entry2, kLButton);
         },
         2},
        {"release on a disabled entry",
         [&] {
             pointerAt(T::ButtonDown, x, disabled, kLButton);
             pointerAt(T::ButtonUp, x, disabled, kLButton);
         },
         -1},
        {"a lost grab ends it",
         [&] {
             script.push_back([this] {
                 platform::WindowEvent e;
                 e.type = platform::WindowEventType::GrabLost;
                 connection->post(root()->id, e);
             });
         },
         -1},
    };
    for (const Case& c : cases) {
        rootListener.reports.clear();
        // Only queues the events; they are delivered while click is inside the pop-up.
        c.script();
        click();
        script.clear();
        expectAllClosed();
        if (c.chosen < 0) {
            EXPECT_TRUE(rootListener.reports.empty()) << c.what;
        } else {
            ASSERT_EQ(rootListener.reports.size(), 1u) << c.what;
            EXPECT_EQ(rootListener.reports[0].current, c.chosen) << c.what;
        }
    }
}

TEST_F(WindowPopupTest, KeptOnTheMonitor) {
    // The second monitor begins right at x = 1000. The pop-up must not use it as spare room,
    // because its starting point (990, 790) is on the first.
    connection->setMonitors({{0, 0, 1000, 800}, {1000, 0, 1000, 800}});
    // The control's top-left lands at (990, 790) on the screen: the first monitor's corner.
    frame->setPosition(980, 770);
    const platform::ScriptedWindowRecord* level0 = nullptr;
    const platform::ScriptedWindowRecord* level1 = nullptr;
    // Twice Up reaches "Sub" and Right opens it, so both levels are on the screen for the next
    // action.
    keys({VKEY_UP, VKEY_UP, VKEY_RIGHT});
    script.push_back([&] {
        level0 = popups().front();
        level1 = liveTop();
    });
    click();
    ASSERT_NE(level0, nullptr);
    ASSERT_NE(level1, nullptr);
    ASSERT_NE(level0, level1);
    // No room on the right: the menu ends at the control's corner instead of starting there;
    // no room below: it moves up to the monitor's bottom edge.
    EXPECT_EQ(level0->rect.x + level0->rect.width, 990);
    // Moved up only as far as needed: the bottom edge lands exactly on the monitor's 800.
    EXPECT_EQ(level0->rect.y + level0->rect.height, 800);
    // The submenu opens on the left of its parent.
    EXPECT_LE(level1->rect.x + level1->rect.width, level0->rect.x + 1);
    EXPECT_EQ(level1->rect.y + level1->rect.height, 800);
}

TEST_F(WindowPopupTest, CloseFromLooseFocusAndRefusedGrabsEndIt) {
    // Closes the pop-up in the first round. The Down and Return queued after it must find nobody
    // waiting, otherwise an entry would be reported.
    script.push_back([&] { menu->looseFocus(); });
    keys({VKEY_DOWN, VKEY_RETURN});
    click();
    EXPECT_TRUE(rootListener.reports.empty());
    expectAllClosed();

    // A grab that stays refused: the pop-up gives up after its retry time.
    script.clear();
    // With a clock set by hand the retry time passes in a few waits, without real delay.
    platform::TestClock clock(1000);
    platform::setClockForTesting(&clock);
    connection->refuseGrabs = true;
    // Replaces step, so no Escape comes to help here: the click returns only if the pop-up gives
    // up by itself.
    connection->whenWaiting = [&](int) { clock.advance(100); };
    click();
    EXPECT_TRUE(rootListener.reports.empty());
    expectAllClosed();
    // One window from the first click and at least one from the second, so the pop-up did create
    // its window before it gave up on the grab.
    EXPECT_GE(popups().size(), 2u);
}

TEST_F(WindowPopupTest, NothingOpensWithoutEntriesOrWindow) {
    menu->removeAllEntry();
    click();
    EXPECT_TRUE(popups().empty());
    // It has an entry to show, so the missing window is the only reason left for popup to fail.
    // The frame owns it after addView.
    COptionMenu* headless = new COptionMenu(CRect(0, 0, 20, 20), &rootListener, 1);
    headless->addEntry("x");
    CFrame noWindow(CRect(0, 0, 50, 50), nullptr, nullptr);
    noWindow.addView(headless);
    EXPECT_FALSE(headless->popup());
    EXPECT_TRUE(popups().empty());
}

TEST_F(WindowPopupTest, EntryKeysOfAMnemonicMenuChooseTheirEntries) {
    // 0 &Open, 1 E&xit, 2 &&Plain, 3 Dis&abled (disabled), 4 &Sub (S&0, S&1)
    auto* keyed = new COptionMenu(CRect(10, 60, 110, 80), &rootListener, 101, nullptr, nullptr,
                                  COptionMenu::kMnemonicStyle);
    // Lies below the fixture's menu, and the rounds open it with popup, since click would hit the
    // other one.
    frame->addView(keyed);
    keyed->addEntry("&Open");
    keyed->addEntry("E&xit");
    keyed->addEntry("&&Plain");
    keyed->addEntry("Dis&abled", -1, CMenuItem::kDisabled);
    auto* keyedSub =
        new COptionMenu(CRect(), &subListener, 201, nullptr, nullptr, COptionMenu::kMnemonicStyle);
    keyedSub->addEntry("S&0");
    keyedSub->addEntry("S&1");
    keyed->addEntry(keyedSub, "&Sub");
    // From here on only the entry holds the submenu, as in SetUp.
    keyedSub->forget();

    const std::vector<PopupEntry> shown = popupEntries(*keyed);
    EXPECT_EQ(shown[1].title, "Exit");
    // The marker is taken out of "E&xit", and the offset counts in the title without it, so 1
    // points at the x. A doubled marker becomes one plain character and gives no key, hence -1.
    EXPECT_EQ(shown[1].mnemonicOffset, 1);
    EXPECT_EQ(shown[2].title, "&Plain");
    EXPECT_EQ(shown[2].mnemonicOffset, -1);
    // A menu without the style shows its titles as they are.
    menu->addEntry("&Raw");
    EXPECT_EQ(popupEntries(*menu).back().title, "&Raw");

    // These events carry a character and leave virtualKey at its default, so they do not count as
    // one of the navigation keys.
    const auto character = [](std::uint32_t c) {
        platform::WindowEvent e;
        e.type = platform::WindowEventType::KeyDown;
        e.character = c;
        return e;
    };
    struct Case {
        const char* what;
        std::vector<std::uint32_t> keys;
        PopupPath expected;  // empty: nothing reported
    };
    // Letter case does not matter, as 'O' finds "&Open". Neither 'p' nor 'a' closes the menu, so
    // Escape from step has to do it. After 's' has opened the submenu, '1' is looked up there and
    // not in the root menu, which gives {4, 1}.
    const std::vector<Case> cases = {
        {"x chooses Exit", {'x'}, {1}},
        {"upper case too", {'O'}, {0}},
        {"&& marks no key", {'p'}, {}},
        {"a disabled entry's key does nothing", {'a'}, {}},
        {"a submenu's key opens it, its entry's key chooses", {'s', '1'}, {4, 1}},
    };
    for (const Case& c : cases) {
        rootListener.reports.clear();
        subListener.reports.clear();
        for (std::uint32_t k : c.keys)
            script.push_back([this, k, character] { connection->post(root()->id, character(k)); });
        // Called directly instead of through a press, so no held mouse button is involved.
        keyed->popup();
        script.clear();
        expectAllClosed();
        if (c.expected.empty()) {
            EXPECT_TRUE(rootListener.reports.empty()) << c.what;
            EXPECT_TRUE(subListener.reports.empty()) << c.what;
        } else if (c.expected.size() == 1) {
            ASSERT_EQ(rootListener.reports.size(), 1u) << c.what;
            EXPECT_EQ(rootListener.reports[0].current, c.expected[0]) << c.what;
        } else {
            ASSERT_EQ(subListener.reports.size(), 1u) << c.what;
            EXPECT_EQ(subListener.reports[0].current, c.expected[1]) << c.what;
        }
    }
}

}  // namespace
