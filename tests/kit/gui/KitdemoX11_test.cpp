// The kitdemo program on a real X display (the test run's Xvfb), driven from outside as a user
// would: each test starts the built program with its own top-level window, follows what it
// reports on standard output ("window <id>", "valueChanged <tag> <value>", "text <tag> <text>")
// through a pipe, and clicks and types with xdotool. The tests move the pointer and take the
// keyboard, so ctest runs them under the display lock. A failing test writes a PNG of the screen
// around kitdemo's window into the working folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/XTestSupport.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Where kitdemo puts its controls (frame coordinates, which are its window's).
constexpr int kTextX = 120;     // the text field, 20,50 - 220,76
constexpr int kMenuX = 320;     // the option menu, 240,50 - 400,76
constexpr int kMessageX = 590;  // the button that opens the message box, 540,50 - 640,76
constexpr int kRowY = 63;
constexpr const char* kMessageTitle = "Kit demo";

void sleepBriefly() {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

class KitdemoX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = xtest::skipReason(); !why.empty()) GTEST_SKIP() << why;
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        ASSERT_TRUE(xtest::popupWindows(display).empty()) << "a pop-up is already on the display";
        ASSERT_EQ(xtest::findTopLevel(display, kMessageTitle), 0u)
            << "a message box is already on the display";
        start();
        ASSERT_GT(child, 0);

        const std::string first = readLine();
        ASSERT_EQ(first.rfind("window ", 0), 0u) << "kitdemo said \"" << first << "\"";
        char* end = nullptr;
        window = std::strtoul(first.c_str() + 7, &end, 10);
        ASSERT_TRUE(window != 0 && end && *end == '\0') << first;
        picture.watch(window);
        // Input reaches a window once the server maps it; kitdemo's events wait in its queue.
        ASSERT_TRUE(xtest::waitUntil([&] { return viewable(window); }, sleepBriefly))
            << "kitdemo's window was never shown";
    }

    void TearDown() override {
        picture.writeIfFailed();
        if (child > 0) {
            ::kill(child, SIGKILL);
            int status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }
        if (output >= 0) ::close(output);
        if (display) XCloseDisplay(display);
    }

    // Starts kitdemo with a top-level window, its standard output into a pipe of ours.
    void start() {
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);  // dup2 clears close-on-exec
        std::string program = QV_KITDEMO_PATH;
        char* argv[] = {program.data(), nullptr};
        const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        output = fds[0];
        if (spawned != 0) child = 0;
        ASSERT_EQ(spawned, 0) << "cannot start " << program;
    }

    // The next line kitdemo wrote; "" when none came by the deadline or it closed its output.
    std::string readLine() {
        const auto end = Clock::now() + xtest::kDeadline;
        for (;;) {
            const std::size_t newline = pending.find('\n');
            if (newline != std::string::npos) {
                std::string line = pending.substr(0, newline);
                pending.erase(0, newline + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0) return {};
            pollfd p{output, POLLIN, 0};
            const int ready = ::poll(&p, 1, int(left));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return {};
            char buffer[256];
            const ssize_t got = ::read(output, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return {};
            pending.append(buffer, std::size_t(got));
        }
    }

    // The first line that starts with prefix, skipping others (which go to `skipped`); "" when
    // none came by the deadline.
    std::string lineStartingWith(const std::string& prefix) {
        for (;;) {
            std::string line = readLine();
            if (line.empty() || line.rfind(prefix, 0) == 0) return line;
            skipped.push_back(line);
        }
    }

    bool viewable(unsigned long id) {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display, id, &attributes) && attributes.map_state == IsViewable;
    }

    bool stillRunning() {
        int status = 0;
        return ::waitpid(child, &status, WNOHANG) == 0;
    }

    // Clicks at (x, y) of kitdemo's window. The server takes xdotool's motion before its click;
    // no --sync, which waits some 15 s when the pointer is there already.
    bool clickAt(int x, int y) {
        return xtest::xdotool({"mousemove", "--window", std::to_string(window), std::to_string(x),
                               std::to_string(y), "click", "1"});
    }

    // Moves the pointer to (x, y) of the screen and waits until the server has it there.
    bool moveTo(int x, int y) {
        if (!xtest::xdotool({"mousemove", std::to_string(x), std::to_string(y)})) return false;
        return xtest::waitUntil(
            [&] {
                ::Window root = 0;
                ::Window child = 0;
                int rootX = 0;
                int rootY = 0;
                int windowX = 0;
                int windowY = 0;
                unsigned mask = 0;
                XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY,
                              &windowX, &windowY, &mask);
                return rootX == x && rootY == y;
            },
            sleepBriefly);
    }

    Display* display = nullptr;
    pid_t child = 0;
    int output = -1;
    std::string pending;
    std::vector<std::string> skipped;
    unsigned long window = 0;
    xtest::FailurePicture picture;
};

TEST_F(KitdemoX11, TheMenuPopsUpAndDownDownReturnChoosesTheSecondEntry) {
    ASSERT_TRUE(clickAt(kMenuX, kRowY));
    std::vector<unsigned long> popups;
    ASSERT_TRUE(xtest::waitUntil(
        [&] {
            popups = xtest::popupWindows(display);
            return !popups.empty();
        },
        sleepBriefly))
        << "the click opened no pop-up";

    // The pop-up opens with no entry lit; only the pointer's motion over an entry would light
    // one. The pointer goes beside the pop-up, so the keys alone pick: the first Down lights
    // entry 0, the second entry 1.
    const xtest::ScreenRect menu = xtest::screenRectOf(display, popups.back());
    ASSERT_GT(menu.width, 0);
    const int asideX = menu.x > 100 ? menu.x - 60 : menu.x + menu.width + 60;
    ASSERT_TRUE(moveTo(asideX, menu.y + 10));
    ASSERT_TRUE(xtest::xdotool({"key", "--delay", "50", "Down", "Down", "Return"}));

    EXPECT_EQ(lineStartingWith("valueChanged 2 "), "valueChanged 2 1");
    EXPECT_TRUE(
        xtest::waitUntil([&] { return xtest::popupWindows(display).empty(); }, sleepBriefly))
        << "a pop-up window is still there";
}

TEST_F(KitdemoX11, TheTextFieldTakesATypedNameOnReturn) {
    ASSERT_TRUE(clickAt(kTextX, kRowY));
    ASSERT_TRUE(xtest::xdotool({"key", "ctrl+a"}));
    ASSERT_TRUE(xtest::xdotool({"type", "--delay", "20", "Warm Pad"}));
    ASSERT_TRUE(xtest::xdotool({"key", "Return"}));
    EXPECT_EQ(lineStartingWith("text 1 "), "text 1 Warm Pad");
}

TEST_F(KitdemoX11, TheMessageBoxOpensOverTheWindowAndReturnClosesIt) {
    ASSERT_TRUE(clickAt(kMessageX, kRowY));
    EXPECT_EQ(lineStartingWith("valueChanged 18 "), "valueChanged 18 1");
    unsigned long box = 0;
    ASSERT_TRUE(xtest::waitUntil(
        [&] {
            box = xtest::findTopLevel(display, kMessageTitle);
            return box != 0;
        },
        sleepBriefly))
        << "no window titled \"" << kMessageTitle << "\" appeared";
    EXPECT_NE(box, window);
    picture.watch(box);
    // The box takes the keyboard focus as it shows; Return goes where the focus is.
    EXPECT_TRUE(xtest::waitUntil(
        [&] {
            ::Window focus = 0;
            int revert = 0;
            XGetInputFocus(display, &focus, &revert);
            return focus == box;
        },
        sleepBriefly))
        << "the message box never got the keyboard focus";

    ASSERT_TRUE(xtest::xdotool({"key", "Return"}));
    EXPECT_TRUE(xtest::waitUntil([&] { return xtest::findTopLevel(display, kMessageTitle) == 0; },
                                 sleepBriefly))
        << "Return did not close the message box";
    picture.watch(window);
    EXPECT_TRUE(stillRunning()) << "kitdemo ended with its message box";
    EXPECT_TRUE(viewable(window));
}

}  // namespace
