// An option menu on a real X display (the Xvfb of the test script): a frame embedded in a window
// the test makes, run by an EventLoop with a 10 ms idle timer on this thread; xdotool clicks the
// menu and types into the pop-up from outside the process. Skipped when no display answers or
// xdotool is missing. A failing run writes a PNG of the screen around the frame into the working
// folder.

#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/PopupMenu.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"
#include "support/XTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;
using xtest::kDeadline;
using xtest::popupWindows;

// Runs xdotool; its exit status (0 when it did what it was asked), or -1.
int xdotool(const std::vector<std::string>& args) {
    return xtest::xdotool(args) ? 0 : -1;
}

class Recorder : public CControlListener {
public:
    void valueChanged(CControl* control) override {
        index.store(static_cast<COptionMenu*>(control)->getCurrentIndex());
        tag.store(control->getTag());
        reported.store(true);
    }
    std::atomic<bool> reported{false};
    std::atomic<int> index{-1};
    std::atomic<int> tag{0};
};

// Waits (polling the display) until there are at least count pop-up windows; the top ones.
std::vector<Window> waitForPopups(Display* display, std::size_t count) {
    std::vector<Window> found;
    xtest::waitUntil(
        [&] {
            found = popupWindows(display);
            return found.size() >= count;
        },
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    return found;
}

XWindowAttributes attributesOf(Display* display, Window window) {
    XWindowAttributes a{};
    XGetWindowAttributes(display, window, &a);
    return a;
}

// A frame of 300 x 200 embedded at (100, 100) in a window of the test's own, on a loop this
// thread runs, with an option menu at (20, 20, 140, 40).
class OptionMenuX11 : public ::testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        if (const std::string why = xtest::skipReason(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(popupWindows(display).empty()) << "another pop-up is already on the display";
        host = XCreateSimpleWindow(display, DefaultRootWindow(display), 100, 100, 400, 300, 0, 0,
                                   0x303030);
        XMapWindow(display, host);
        XSync(display, False);
        // The screen around the frame, so that pop-ups are in the picture too.
        picture.watchArea({100, 100, 500, 400});

        parent = platform::WindowParent{host, &loop};
        frame = std::make_unique<CFrame>(CRect(0, 0, 300, 200), &parent, nullptr);
        ASSERT_TRUE(frame->isOpen());
        menu = new COptionMenu(CRect(20, 20, 140, 40), &listener, 5);
        frame->addView(menu);
        // What the 10 ms instance timer does for an open editor: events, then idle.
        timer = loop.addTimer(10, [this] {
            frame->getConnection()->dispatch();
            frame->idle();
        });
        const Window frameWindow = frame->getSystemWindow();
        ASSERT_TRUE(
            pumpUntil([&] { return attributesOf(display, frameWindow).map_state == IsViewable; }));
    }
    void TearDown() override {
        if (!display) return;
        picture.writeIfFailed();
        if (timer) loop.removeTimer(timer);
        frame.reset();
        if (host) XDestroyWindow(display, host);
        XCloseDisplay(display);
    }
    bool pumpUntil(const std::function<bool()>& condition) {
        return xtest::waitUntil(condition, [this] { loop.runOnce(10); });
    }
    // Clicks the menu at (x, y) of the frame, and once the pop-up shows runs drive (on another
    // thread, with a display connection of its own: this thread is inside the pop-up's modal
    // loop meanwhile). Pumps the loop until the recorder heard a choice; a pop-up still open at
    // the deadline gets Escape so that the loop ends. False when nothing was reported.
    bool clickAndDrive(int x, int y, const std::function<void(Display*)>& drive,
                       const Recorder& recorder) {
        int screenX = 0, screenY = 0;
        Window child = 0;
        XTranslateCoordinates(display, frame->getSystemWindow(), DefaultRootWindow(display), x, y,
                              &screenX, &screenY, &child);
        std::atomic<bool> stop{false};
        std::thread driver([&] {
            Display* own = XOpenDisplay(nullptr);
            if (!own) return;
            if (!waitForPopups(own, 1).empty()) {
                popupSeen = true;
                drive(own);
            }
            const auto end = Clock::now() + kDeadline;
            while (!stop.load() && !popupWindows(own).empty()) {
                if (Clock::now() > end) xdotool({"key", "Escape"});
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            XCloseDisplay(own);
        });
        // The server takes the motion before the click; --sync would wait some 15 s when the
        // pointer is there already (as it is after the test before).
        const int clicked = xdotool(
            {"mousemove", std::to_string(screenX), std::to_string(screenY), "click", "1"});
        const bool reported = clicked == 0 && pumpUntil([&] { return recorder.reported.load(); });
        stop.store(true);
        driver.join();
        EXPECT_EQ(clicked, 0) << "xdotool could not click";
        return reported;
    }

    Display* display = nullptr;
    Window host = 0;
    xtest::FailurePicture picture;
    platform::EventLoop loop;
    platform::WindowParent parent;
    std::unique_ptr<CFrame> frame;
    COptionMenu* menu = nullptr;
    Recorder listener;
    platform::RunLoop::TimerId timer = 0;
    std::atomic<bool> popupSeen{false};
};

TEST_F(OptionMenuX11, ClickOpensPopupAndDownDownReturnChoosesIndexTwo) {
    for (const char* t : {"Zero", "-", "Two", "Three"}) menu->addEntry(t);
    const bool reported = clickAndDrive(
        60, 30,
        [](Display*) {
            xdotool({"key", "--delay", "50", "Down", "Down", "Return"});
        },
        listener);
    EXPECT_TRUE(popupSeen.load()) << "the pop-up window never appeared";
    EXPECT_TRUE(reported);
    EXPECT_EQ(listener.index.load(), 2);
    EXPECT_EQ(menu->getCurrentIndex(), 2);
    EXPECT_FALSE(menu->isPopupOpen());
    EXPECT_TRUE(popupWindows(display).empty()) << "the pop-up window is still there";
}

TEST_F(OptionMenuX11, HoverOpensSubmenuAndClickThereReachesItsListener) {
    Recorder subListener;
    auto* sub = new COptionMenu(CRect(), &subListener, 6);
    for (const char* t : {"S0", "S1", "S2"}) sub->addEntry(t);
    menu->addEntry("Zero");
    menu->addEntry(sub, "Sub");
    sub->forget();
    menu->addEntry("Two");
    // Entries are 20 pixels high below a 1-pixel border: "Sub" is rows 21 to 40, S2 rows 41 to 60.
    bool submenuOpened = false;
    const bool reported = clickAndDrive(
        60, 30,
        [&](Display* own) {
            const XWindowAttributes top = attributesOf(own, waitForPopups(own, 1).front());
            xdotool(
                {"mousemove", "--sync", std::to_string(top.x + 30), std::to_string(top.y + 30)});
            const std::vector<Window> levels = waitForPopups(own, 2);
            if (levels.size() < 2) return;
            submenuOpened = true;
            Window second = levels.back();
            for (Window w : levels)
                if (attributesOf(own, w).x != top.x) second = w;
            const XWindowAttributes a = attributesOf(own, second);
            xdotool({"mousemove", "--sync", std::to_string(a.x + 20), std::to_string(a.y + 50),
                     "click", "1"});
        },
        subListener);
    EXPECT_TRUE(submenuOpened) << "hovering over the submenu entry opened no second window";
    EXPECT_TRUE(reported);
    EXPECT_TRUE(subListener.reported.load());
    EXPECT_EQ(subListener.index.load(), 2);
    EXPECT_FALSE(listener.reported.load());
    EXPECT_TRUE(popupWindows(display).empty()) << "a pop-up window is still there";
}

}  // namespace
