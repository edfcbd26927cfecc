// An option menu on a real X display (the Xvfb of the test script): a frame embedded in a window
// the test makes, run by an EventLoop with a 10 ms idle timer on this thread; xdotool clicks the
// menu and types into the pop-up from outside the process. Skipped when no display answers or
// xdotool is missing. A failing run writes a PNG of the screen around the frame into the working
// folder.

#include "editor/CDIB.h"
#include "editor/PngWriter.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/PopupMenu.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(20);

// Runs xdotool with the arguments and waits for it; its exit status, or -1.
int xdotool(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = "xdotool";
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "xdotool", &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool haveXdotool() {
    return xdotool({"version"}) == 0;
}

// The mapped override-redirect windows at the top of the screen: the pop-up levels.
std::vector<Window> popupWindows(Display* display) {
    std::vector<Window> out;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XSync(display, False);
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return out;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, children[i], &a) && a.override_redirect &&
            a.map_state == IsViewable)
            out.push_back(children[i]);
    }
    if (children) XFree(children);
    return out;
}

// The screen around (x, y) as a PNG next to the test's log.
void writeScreenPng(Display* display, int x, int y, int width, int height,
                    const std::string& path) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width),
                              unsigned(height), AllPlanes, ZPixmap);
    if (!image) return;
    CDIB picture(width, height, false);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            const unsigned long p = XGetPixel(image, col, row);
            std::uint8_t* out = picture.getPixels() + row * picture.getStride() + col * 4;
            out[CDIB::kBlue] = std::uint8_t(p & image->blue_mask);
            out[CDIB::kGreen] = std::uint8_t((p & image->green_mask) >> 8);
            out[CDIB::kRed] = std::uint8_t((p & image->red_mask) >> 16);
            out[CDIB::kAlpha] = 255;
        }
    XDestroyImage(image);
    if (writePng(picture, path)) std::fprintf(stderr, "screen written to %s\n", path.c_str());
}

class Recorder : public CControlListener {
public:
    void valueChanged(CControl* control) override {
        index.store(static_cast<COptionMenu*>(control)->getCurrentIndex());
        reported.store(true);
    }
    std::atomic<bool> reported{false};
    std::atomic<int> index{-1};
};

TEST(X11OptionMenu, ClickOpensPopupAndDownDownReturnChoosesIndexTwo) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) GTEST_SKIP() << "no X display answers (DISPLAY unset or the server is down)";
    std::unique_ptr<Display, int (*)(Display*)> closeDisplay(display, XCloseDisplay);
    if (!haveXdotool()) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_TRUE(popupWindows(display).empty()) << "another pop-up is already on the display";

    // The host's window.
    const Window host = XCreateSimpleWindow(display, DefaultRootWindow(display), 100, 100, 400, 300,
                                            0, 0, 0x303030);
    XMapWindow(display, host);
    XSync(display, False);

    platform::EventLoop loop;
    platform::WindowParent parent{host, &loop};
    auto frame = std::make_unique<CFrame>(CRect(0, 0, 300, 200), &parent, nullptr);
    ASSERT_TRUE(frame->isOpen());
    Recorder listener;
    auto* menu = new COptionMenu(CRect(20, 20, 140, 40), &listener, 5);
    for (const char* t : {"Zero", "-", "Two", "Three"}) menu->addEntry(t);
    frame->addView(menu);
    // What the 10 ms instance timer does for an open editor: events, then idle.
    const auto timer = loop.addTimer(10, [&] {
        frame->getConnection()->dispatch();
        frame->idle();
    });

    // Wait until the frame's window is on the screen.
    const Window frameWindow = frame->getSystemWindow();
    auto until = [&](auto condition) {
        const auto end = Clock::now() + kDeadline;
        while (!condition()) {
            if (Clock::now() > end) return false;
            loop.runOnce(10);
        }
        return true;
    };
    ASSERT_TRUE(until([&] {
        XWindowAttributes a;
        return XGetWindowAttributes(display, frameWindow, &a) && a.map_state == IsViewable;
    }));
    int screenX = 0, screenY = 0;
    Window child = 0;
    XTranslateCoordinates(display, frameWindow, DefaultRootWindow(display), 60, 30, &screenX,
                          &screenY, &child);

    // The keys go in from another thread once the pop-up shows: this thread is inside the
    // pop-up's modal loop meanwhile. If the menu never reports, Escape unblocks the loop.
    std::atomic<bool> popupSeen{false};
    std::atomic<bool> stop{false};
    std::thread typist([&] {
        Display* own = XOpenDisplay(nullptr);
        if (!own) return;
        const auto end = Clock::now() + kDeadline;
        while (!stop.load() && Clock::now() < end) {
            if (!popupWindows(own).empty()) {
                popupSeen.store(true);
                xdotool({"key", "--delay", "50", "Down", "Down", "Return"});
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        while (!stop.load() && !listener.reported.load() && !popupWindows(own).empty()) {
            if (Clock::now() > end) xdotool({"key", "Escape"});
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        XCloseDisplay(own);
    });

    ASSERT_EQ(xdotool({"mousemove", "--sync", std::to_string(screenX), std::to_string(screenY),
                       "click", "1"}),
              0);
    const bool reported = until([&] { return listener.reported.load(); });
    stop.store(true);
    typist.join();

    EXPECT_TRUE(popupSeen.load()) << "the pop-up window never appeared";
    EXPECT_TRUE(reported);
    EXPECT_EQ(listener.index.load(), 2);
    EXPECT_EQ(menu->getCurrentIndex(), 2);
    EXPECT_FALSE(menu->isPopupOpen());
    EXPECT_TRUE(popupWindows(display).empty()) << "the pop-up window is still there";

    if (HasFailure()) writeScreenPng(display, 100, 100, 500, 400, "X11OptionMenu_failure.png");
    loop.removeTimer(timer);
    frame.reset();
    XDestroyWindow(display, host);
    XSync(display, False);
}

}  // namespace
