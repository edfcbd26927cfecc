// Windows on a real X server (the test run's Xvfb), driven with xdotool. Every test here moves
// the pointer or takes the keyboard of the display, so ctest runs them one at a time (resource
// lock xdisplay). The test looks at the server through a connection of its own (`probe`).

#include "platform/linux/X11Window.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "kit/vst2/AEffect.h"
#include "platform/Clock.h"
#include "platform/RunLoop.h"
#include "support/XTestSupport.h"

// Names for the event types that Xlib's macros hide.
namespace {
constexpr platform::WindowEventType kExpose = platform::WindowEventType::Expose;
constexpr platform::WindowEventType kFocusGained = platform::WindowEventType::FocusIn;
constexpr platform::WindowEventType kFocusLost = platform::WindowEventType::FocusOut;
}  // namespace

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/Xrandr.h>
// clang-format on

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using platform::WindowEvent;
using platform::WindowEventType;
using platform::WindowRect;

using xtest::kDeadline;
using xtest::xdotool;

class X11WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Not every test here drives the display with xdotool; those that do fail without it.
        if (const std::string why = xtest::skipReason(false); !why.empty()) GTEST_SKIP() << why;
        probe = XOpenDisplay(nullptr);
        ASSERT_NE(probe, nullptr);
        connection = platform::X11Connection::open();
        ASSERT_NE(connection, nullptr);
    }

    void TearDown() override {
        platform::setClockForTesting(nullptr);
        picture.writeIfFailed();
        window.reset();
        connection.reset();
        if (probe) XCloseDisplay(probe);
    }

    // Opens `window` at rect (top-level unless parent), recording its events into `events`,
    // shows it and waits for its first exposure.
    void open(const WindowRect& rect, unsigned long parent = 0) {
        platform::WindowOptions options;
        options.rect = rect;
        options.parent = parent;
        options.title = "test window";
        window = connection->createWindow(options);
        ASSERT_NE(window, nullptr);
        window->onEvent = [this](const WindowEvent& e) { events.push_back(e); };
        picture.watch(window->id());
        window->show();
        ASSERT_TRUE(waitFor(kExpose));
    }

    // Dispatches until `done` holds or the deadline passes.
    bool waitUntil(const std::function<bool()>& done) {
        return xtest::waitUntil(done, [this] { connection->waitAndDispatch(20); });
    }

    // Waits for an event of this type after the first `from` events; its index or -1.
    bool waitFor(WindowEventType type, std::size_t from = 0) {
        return waitUntil([&] { return find(type, from) >= 0; });
    }
    int find(WindowEventType type, std::size_t from = 0) const {
        for (std::size_t i = from; i < events.size(); ++i)
            if (events[i].type == type) return int(i);
        return -1;
    }
    const WindowEvent& next(WindowEventType type, std::size_t from) {
        static WindowEvent none;
        if (!waitFor(type, from)) {
            ADD_FAILURE() << "no event of type " << int(type);
            return none;
        }
        return events[std::size_t(find(type, from))];
    }

    // The pixel at (x, y) of window id as the server has it (0xRRGGBB).
    std::uint32_t serverPixel(unsigned long id, int x, int y) {
        XImage* image = XGetImage(probe, id, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return 0xdeadbeef;
        const auto pixel = std::uint32_t(XGetPixel(image, 0, 0) & 0xffffff);
        XDestroyImage(image);
        return pixel;
    }

    // Moves the pointer and waits until the server has it there.
    void moveTo(int x, int y) {
        ASSERT_TRUE(xdotool({"mousemove", std::to_string(x), std::to_string(y)}));
        ASSERT_TRUE(waitUntil([&] {
            ::Window root = None;
            ::Window child = None;
            int rootX = 0;
            int rootY = 0;
            int winX = 0;
            int winY = 0;
            unsigned mask = 0;
            XQueryPointer(probe, DefaultRootWindow(probe), &root, &child, &rootX, &rootY, &winX,
                          &winY, &mask);
            return rootX == x && rootY == y;
        }));
    }

    Display* probe = nullptr;
    std::unique_ptr<platform::X11Connection> connection;
    std::unique_ptr<platform::Window> window;
    std::vector<WindowEvent> events;
    // A picture of the window (the whole screen when there is none) when the test fails.
    xtest::FailurePicture picture;
};

TEST_F(X11WindowTest, ATopLevelWindowMapsWithItsTitleAndClosesOnTheWindowManagersAsking) {
    open({40, 50, 160, 90});
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(probe, window->id(), &attributes));
    EXPECT_EQ(attributes.map_state, IsViewable);
    EXPECT_EQ(attributes.width, 160);
    EXPECT_EQ(attributes.depth, 24);

    window->setTitle("Pad \xc3\xbc\xe2\x80\x93 7");  // UTF-8: a u with umlaut, an en dash
    const Atom netWmName = XInternAtom(probe, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(probe, "UTF8_STRING", False);
    ASSERT_TRUE(waitUntil([&] {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(probe, window->id(), netWmName, 0, 64, False, utf8, &type, &format,
                           &count, &after, &data);
        const bool same = data && std::string(reinterpret_cast<char*>(data), count) ==
                                      "Pad \xc3\xbc\xe2\x80\x93 7";
        if (data) XFree(data);
        return same;
    }));

    // What a window manager sends when the user clicks the close button.
    Atom* protocols = nullptr;
    int count = 0;
    const Atom deleteWindow = XInternAtom(probe, "WM_DELETE_WINDOW", False);
    ASSERT_TRUE(XGetWMProtocols(probe, window->id(), &protocols, &count));
    EXPECT_EQ(std::count(protocols, protocols + count, deleteWindow), 1);
    XFree(protocols);
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window->id();
    close.xclient.message_type = XInternAtom(probe, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(deleteWindow);
    XSendEvent(probe, window->id(), False, NoEventMask, &close);
    XFlush(probe);
    EXPECT_TRUE(waitFor(WindowEventType::Close));

    window->hide();
    EXPECT_TRUE(waitFor(WindowEventType::Unmap));
}

TEST_F(X11WindowTest, DialogsAndPopUpsCarryWhatTheWindowManagerReads) {
    open({0, 0, 200, 150});
    const Atom typeAtom = XInternAtom(probe, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialog = XInternAtom(probe, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    const Atom normal = XInternAtom(probe, "_NET_WM_WINDOW_TYPE_NORMAL", False);
    const Atom motif = XInternAtom(probe, "_MOTIF_WM_HINTS", False);
    auto windowType = [&](unsigned long id) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        Atom value = None;
        if (XGetWindowProperty(probe, id, typeAtom, 0, 1, False, XA_ATOM, &type, &format, &count,
                               &after, &data) == Success &&
            data && count == 1)
            value = *reinterpret_cast<Atom*>(data);
        if (data) XFree(data);
        return value;
    };
    auto hasProperty = [&](unsigned long id, Atom name) {
        int count = 0;
        Atom* names = XListProperties(probe, id, &count);
        const bool has = names && std::count(names, names + count, name) > 0;
        if (names) XFree(names);
        return has;
    };
    struct Case {
        const char* what;
        unsigned long transientFor;
        bool overrideRedirect;
        bool closeButton;
        Atom type;
        bool motifHints;
    };
    const Case cases[] = {
        {"a top-level window", 0, false, true, normal, false},
        {"a message box", window->id(), false, false, dialog, true},
        {"a pop-up menu", window->id(), true, true, None, false},
    };
    for (const Case& c : cases) {
        platform::WindowOptions options;
        options.rect = {10, 10, 50, 40};
        options.transientFor = c.transientFor;
        options.overrideRedirect = c.overrideRedirect;
        options.closeButton = c.closeButton;
        auto made = connection->createWindow(options);
        ASSERT_NE(made, nullptr) << c.what;
        made->screenRect();  // a round trip: the server has the window and its properties
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(probe, made->id(), &attributes));
        EXPECT_EQ(bool(attributes.override_redirect), c.overrideRedirect) << c.what;
        ::Window owner = None;
        XGetTransientForHint(probe, made->id(), &owner);
        EXPECT_EQ(owner, c.transientFor) << c.what;
        EXPECT_EQ(windowType(made->id()), c.type) << c.what;
        EXPECT_EQ(hasProperty(made->id(), motif), c.motifHints) << c.what;
    }
}

TEST_F(X11WindowTest, AChildWindowLivesInsideTheHostsWindow) {
    const ::Window host =
        XCreateSimpleWindow(probe, DefaultRootWindow(probe), 300, 200, 400, 300, 0, 0, 0xffffff);
    XMapWindow(probe, host);
    XSync(probe, False);
    open({20, 30, 50, 40}, host);

    ::Window root = None;
    ::Window parent = None;
    ::Window* children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(probe, window->id(), &root, &parent, &children, &count));
    if (children) XFree(children);
    EXPECT_EQ(parent, host);
    const WindowRect onScreen = window->screenRect();
    EXPECT_EQ(onScreen.x, 320);
    EXPECT_EQ(onScreen.y, 230);
    EXPECT_EQ(onScreen.width, 50);
    EXPECT_EQ(onScreen.height, 40);

    // The host moving us gives a Configure with the new place.
    const std::size_t before = events.size();
    window->setRect({60, 70, 80, 50});
    const WindowEvent& configure = next(WindowEventType::Configure, before);
    EXPECT_EQ(configure.rect.x, 60);
    EXPECT_EQ(configure.rect.width, 80);
    // An entry field inside the host's window takes the keyboard and gives it back.
    ::Window focusBefore = None;
    int revert = 0;
    XGetInputFocus(probe, &focusBefore, &revert);
    window->takeFocus();
    ASSERT_TRUE(waitFor(kFocusGained));
    const std::size_t typing = events.size();
    ASSERT_TRUE(xdotool({"key", "x"}));
    EXPECT_EQ(next(WindowEventType::KeyDown, typing).text, "x");
    window->giveBackFocus();
    ASSERT_TRUE(waitFor(kFocusLost, typing));
    ::Window focusAfter = None;
    XGetInputFocus(probe, &focusAfter, &revert);
    EXPECT_EQ(focusAfter, focusBefore);

    // Hosts destroy their window, and ours with it, before they close the editor: destroying
    // ours then is an error that must not end the process.
    XDestroyWindow(probe, host);
    XSync(probe, False);
    window.reset();
    open({0, 0, 20, 20});
}

TEST_F(X11WindowTest, WindowsThatCannotBeAreRefused) {
    struct Case {
        const char* what;
        unsigned long parent;
        WindowRect rect;
    };
    const ::Window gone =
        XCreateSimpleWindow(probe, DefaultRootWindow(probe), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(probe, gone);
    XSync(probe, False);
    const Case cases[] = {
        {"no width", 0, {0, 0, 0, 10}},
        {"negative height", 0, {0, 0, 10, -5}},
        {"wider than X can say", 0, {0, 0, 70000, 10}},
        {"a parent that does not exist", gone, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        platform::WindowOptions options;
        options.parent = c.parent;
        options.rect = c.rect;
        EXPECT_EQ(connection->createWindow(options), nullptr) << c.what;
    }
    // The connection still works.
    open({0, 0, 20, 20});
}

TEST_F(X11WindowTest, PresentPutsTheDirtyRectanglesOfTheCallersPicture) {
    open({10, 10, 64, 48});
    const int width = 64;
    const int height = 48;
    const int stride = width * 4 + 12;  // rows with padding after them
    std::vector<std::uint8_t> picture(std::size_t(stride) * height, 0xee);
    auto fill = [&](std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = &picture[std::size_t(y * stride + x * 4)];
                p[0] = b;
                p[1] = g;
                p[2] = r;
                p[3] = 0xff;
            }
    };
    fill(0x10, 0x20, 0xc0);
    window->present(picture.data(), width, height, stride, {{0, 0, width, height}});
    ASSERT_TRUE(waitUntil([&] { return serverPixel(window->id(), 63, 47) == 0xc02010; }));

    fill(0x30, 0xb0, 0x05);
    // One rectangle inside, one reaching past the picture's corner (clipped), one outside.
    window->present(picture.data(), width, height, stride,
                    {{8, 6, 5, 4}, {60, 44, 100, 100}, {-30, 10, 20, 5}});
    ASSERT_TRUE(waitUntil([&] { return serverPixel(window->id(), 63, 47) == 0x05b030; }));
    struct Probe {
        int x, y;
        std::uint32_t rgb;
    };
    const Probe probes[] = {
        {8, 6, 0x05b030},   {12, 9, 0x05b030}, {13, 9, 0xc02010},
        {12, 10, 0xc02010}, {7, 6, 0xc02010},  {60, 44, 0x05b030},
        {59, 44, 0xc02010}, {0, 10, 0xc02010}, {30, 30, 0xc02010},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(serverPixel(window->id(), p.x, p.y), p.rgb) << p.x << ", " << p.y;

    // Nonsense pictures are ignored.
    window->present(nullptr, width, height, stride, {{0, 0, width, height}});
    window->present(picture.data(), width, height, width * 2, {{0, 0, width, height}});
    window->present(picture.data(), 0, height, stride, {{0, 0, width, height}});
    EXPECT_EQ(serverPixel(window->id(), 30, 30), 0xc02010u);
}

// Shared-memory segments this process made that the system still has, each with whether it is
// already marked for removal (it then goes when the last side detaches).
std::vector<bool> ownSharedSegments() {
    std::vector<bool> marked;
    FILE* list = std::fopen("/proc/sysvipc/shm", "r");
    if (list == nullptr) return marked;
    char line[512];
    std::fgets(line, sizeof line, list);  // the header
    while (std::fgets(line, sizeof line, list)) {
        long key = 0, id = 0, size = 0, creator = 0;
        unsigned perms = 0;
        if (std::sscanf(line, "%ld %ld %o %ld %ld", &key, &id, &perms, &size, &creator) == 5 &&
            creator == long(getpid()))
            marked.push_back((perms & 01000u) != 0);  // SHM_DEST
    }
    std::fclose(list);
    return marked;
}

// The same pictures through the shared segment and through XPutImage: the same pixels on the
// server, for whole pictures, dirty rectangles of a changed one and a picture of another size.
// The segment is marked for removal while in use and gone with the window.
TEST_F(X11WindowTest, PresentsThroughSharedMemoryShowWhatXPutImageShows) {
    constexpr int kWidth = 96;
    constexpr int kHeight = 40;
    auto pattern = [](int width, int height, int stride, std::uint32_t seed) {
        std::vector<std::uint8_t> p(std::size_t(stride) * std::size_t(height), 0x55);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* q = &p[std::size_t(y * stride + x * 4)];
                q[0] = std::uint8_t(x * 5 + seed);
                q[1] = std::uint8_t(y * 7 + seed * 3);
                q[2] = std::uint8_t((x ^ y) + seed);
                q[3] = 0xff;
            }
        return p;
    };
    // The window's pixels as the server has them, row by row (0xRRGGBB).
    auto serverPicture = [&](int width, int height) {
        std::vector<std::uint32_t> pixels;
        XImage* image = XGetImage(probe, window->id(), 0, 0, unsigned(width), unsigned(height),
                                  AllPlanes, ZPixmap);
        if (image == nullptr) return pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(std::uint32_t(XGetPixel(image, x, y) & 0xffffff));
        XDestroyImage(image);
        return pixels;
    };
    int sharedEvent = 0, sharedError = 0;
    const bool serverShares =
        XQueryExtension(probe, "MIT-SHM", &sharedEvent, &sharedEvent, &sharedError) == True;
    std::vector<std::uint32_t> pictures[2];
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared memory" : "XPutImage");
        platform::setX11SharedMemoryAllowed(shared);
        open({10, 10, kWidth, kHeight});
        const int stride = kWidth * 4 + 8;
        const auto first = pattern(kWidth, kHeight, stride, 1);
        window->present(first.data(), kWidth, kHeight, stride, {{0, 0, kWidth, kHeight}});
        EXPECT_EQ(platform::presentedThroughSharedMemory(*window), shared && serverShares);
        if (shared && serverShares) {
            const std::vector<bool> segments = ownSharedSegments();
            EXPECT_EQ(segments, std::vector<bool>{true});
        }
        // A changed picture, two of its rectangles shown (one reaching past its edge).
        const auto second = pattern(kWidth, kHeight, stride, 90);
        window->present(second.data(), kWidth, kHeight, stride, {{5, 4, 20, 10}, {80, 30, 40, 40}});
        XSync(probe, False);
        ASSERT_TRUE(waitUntil([&] {
            const auto p = serverPicture(kWidth, kHeight);
            return !p.empty() &&
                   p[std::size_t(39 * kWidth + 95)] ==
                       (std::uint32_t(second[std::size_t(39 * stride + 95 * 4 + 2)]) << 16 |
                        std::uint32_t(second[std::size_t(39 * stride + 95 * 4 + 1)]) << 8 |
                        second[std::size_t(39 * stride + 95 * 4)]);
        }));
        pictures[shared ? 0 : 1] = serverPicture(kWidth, kHeight);
        // A smaller picture: a segment of its size (or XPutImage) shows it.
        const auto small = pattern(30, 20, 30 * 4, 7);
        window->present(small.data(), 30, 20, 30 * 4, {{0, 0, 30, 20}});
        EXPECT_EQ(platform::presentedThroughSharedMemory(*window), shared && serverShares);
        ASSERT_TRUE(waitUntil([&] {
            const auto p = serverPicture(30, 20);
            return !p.empty() && p[0] == (std::uint32_t(small[2]) << 16 |
                                          std::uint32_t(small[1]) << 8 | small[0]);
        }));
        window.reset();
        events.clear();
    }
    platform::setX11SharedMemoryAllowed(true);
    ASSERT_EQ(pictures[0].size(), std::size_t(kWidth * kHeight));
    EXPECT_TRUE(pictures[0] == pictures[1]) << "the two paths show different pixels";
    // Dirty rectangles only: outside them the first picture stays.
    const auto first = pattern(kWidth, kHeight, kWidth * 4 + 8, 1);
    const std::uint8_t* q = &first[std::size_t(30 * (kWidth * 4 + 8) + 40 * 4)];
    EXPECT_EQ(pictures[0][std::size_t(30 * kWidth + 40)],
              std::uint32_t(q[2]) << 16 | std::uint32_t(q[1]) << 8 | q[0]);
    // The window's segment went with it (the server detached when the window went).
    connection.reset();
    EXPECT_TRUE(
        xtest::waitUntil([] { return ownSharedSegments().empty(); },
                         [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }));
}

TEST_F(X11WindowTest, ButtonsCarryTheKitsBitsAndDoubleClicksGoByTimeAndDistance) {
    platform::TestClock clock(5000);
    platform::setClockForTesting(&clock);
    open({200, 200, 200, 100});
    moveTo(250, 230);

    struct Step {
        const char* what;
        int x, y;  // screen
        std::uint64_t advanceMs;
        std::vector<std::string> click;
        std::int32_t down;  // the ButtonDown's buttons
    };
    const Step steps[] = {
        {"first press", 250, 230, 0, {"click", "1"}, 2},
        {"second press 6 px away", 256, 230, 100, {"click", "1"}, 2},
        {"third press 3 px from the second, in time", 259, 233, 100, {"click", "1"}, 2 | 0x400},
        {"after a double click, a single one", 259, 233, 100, {"click", "1"}, 2},
        {"later than the double-click time", 259, 233, 401, {"click", "1"}, 2},
        {"another button", 259, 233, 50, {"click", "3"}, 8},
        {"the middle one, twice", 259, 233, 50, {"click", "2"}, 4},
        {"", 259, 233, 400, {"click", "2"}, 4 | 0x400},
        {"with Shift and Control",
         259,
         233,
         1000,
         {"keydown", "shift", "keydown", "ctrl", "click", "1", "keyup", "ctrl", "keyup", "shift"},
         2 | 16 | 32},
    };
    for (const Step& s : steps) {
        moveTo(s.x, s.y);
        clock.advance(s.advanceMs);
        const std::size_t before = events.size();
        ASSERT_TRUE(xdotool(s.click)) << s.what;
        const WindowEvent& down = next(WindowEventType::ButtonDown, before);
        EXPECT_EQ(down.buttons, s.down) << s.what;
        EXPECT_EQ(down.x, s.x - 200) << s.what;
        EXPECT_EQ(down.y, s.y - 200) << s.what;
        const WindowEvent& up = next(WindowEventType::ButtonUp, before);
        EXPECT_EQ(up.buttons, s.down & ~0x400) << s.what;
    }
    // Motion with the left button held.
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    const std::size_t before = events.size();
    moveTo(280, 250);
    ASSERT_TRUE(waitUntil([&] {
        return !events.empty() && events.back().type == WindowEventType::Motion &&
               events.back().x == 80;
    }));
    EXPECT_EQ(events.back().buttons, 2);
    EXPECT_EQ(events.back().y, 50);
    EXPECT_GE(find(WindowEventType::Motion, before), 0);
    int x = 0;
    int y = 0;
    std::int32_t buttons = 0;
    connection->lastPointer(x, y, buttons);
    EXPECT_EQ(x, 280);
    EXPECT_EQ(y, 250);
    EXPECT_EQ(buttons, 2);
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(waitFor(WindowEventType::ButtonUp, before));
    connection->lastPointer(x, y, buttons);
    EXPECT_EQ(buttons, 0);
}

TEST_F(X11WindowTest, WheelButtonsGiveAxisAndDistance) {
    open({100, 400, 120, 80});
    moveTo(150, 420);
    struct Case {
        const char* button;
        int axis;
        float distance;
    };
    const Case cases[] = {{"4", 1, 1.0f}, {"5", 1, -1.0f}, {"6", 0, 1.0f}, {"7", 0, -1.0f}};
    for (const Case& c : cases) {
        const std::size_t before = events.size();
        ASSERT_TRUE(xdotool({"click", c.button}));
        const WindowEvent& wheel = next(WindowEventType::Wheel, before);
        EXPECT_EQ(wheel.axis, c.axis) << c.button;
        EXPECT_EQ(wheel.distance, c.distance) << c.button;
        EXPECT_EQ(wheel.x, 50);
        EXPECT_EQ(wheel.y, 20);
        // The wheel is no button to the kit.
        EXPECT_EQ(find(WindowEventType::ButtonDown, before), -1);
    }
}

TEST_F(X11WindowTest, EnterAndLeaveFollowThePointer) {
    moveTo(5, 5);
    open({400, 400, 100, 100});
    std::size_t before = events.size();
    moveTo(450, 460);
    const WindowEvent& enter = next(WindowEventType::Enter, before);
    EXPECT_EQ(enter.x, 50);
    EXPECT_EQ(enter.y, 60);
    before = events.size();
    moveTo(600, 600);
    next(WindowEventType::Leave, before);
    int x = 0;
    int y = 0;
    std::int32_t buttons = -1;
    connection->lastPointer(x, y, buttons);
    EXPECT_EQ(x, 600);
    EXPECT_EQ(y, 600);
}

TEST_F(X11WindowTest, KeysGiveVirtualKeysCharactersAndTextAndFocusIsGivenBack) {
    // A key that the test's keyboard map gives e-acute, so that xdotool need not change the
    // map under the test's feet.
    int minCode = 0;
    int maxCode = 0;
    XDisplayKeycodes(probe, &minCode, &maxCode);
    int spare = 0;
    for (int code = maxCode; code >= minCode && spare == 0; --code) {
        int perCode = 0;
        KeySym* syms = XGetKeyboardMapping(probe, KeyCode(code), 1, &perCode);
        bool empty = true;
        for (int i = 0; i < perCode; ++i) empty = empty && syms[i] == NoSymbol;
        XFree(syms);
        if (empty) spare = code;
    }
    ASSERT_NE(spare, 0);
    KeySym eacute[2] = {XK_eacute, XK_Eacute};
    XChangeKeyboardMapping(probe, spare, 2, eacute, 1);
    XSync(probe, False);
    struct RestoreMap {
        Display* d;
        int code;
        ~RestoreMap() {
            KeySym none[2] = {NoSymbol, NoSymbol};
            XChangeKeyboardMapping(d, code, 2, none, 1);
            XSync(d, False);
        }
    } restore{probe, spare};

    ::Window before = None;
    int revert = 0;
    XGetInputFocus(probe, &before, &revert);
    open({600, 100, 100, 60});
    moveTo(650, 130);
    window->takeFocus();
    ASSERT_TRUE(waitFor(kFocusGained));

    struct Case {
        const char* key;
        int virtualKey;
        std::uint32_t character;
        const char* text;
        std::int32_t modifiers;
        std::uint32_t released = 0;  // the release's character, when not `character`
    };
    const Case cases[] = {
        {"a", 0, 'a', "a", 0},
        {"shift+a", 0, 'a', "A", 16},
        {"ctrl+a", 0, 'a', "", 32},
        {"alt+b", 0, 'b', "b", 64},
        {"super+c", 0, 'c', "c", 128},
        {"7", 0, '7', "7", 0},
        {"shift+1", 0, '!', "!", 16, '1'},  // xdotool lets go of Shift first
        {"space", VKEY_SPACE, ' ', " ", 0},
        {"Return", VKEY_RETURN, 0, "", 0},
        {"KP_Enter", VKEY_ENTER, 0, "", 0},
        {"Tab", VKEY_TAB, 0, "", 0},
        {"shift+Tab", VKEY_TAB, 0, "", 16},
        {"Escape", VKEY_ESCAPE, 0, "", 0},
        {"BackSpace", VKEY_BACK, 0, "", 0},
        {"Delete", VKEY_DELETE, 0, "", 0},
        {"Left", VKEY_LEFT, 0, "", 0},
        {"Page_Down", VKEY_PAGEDOWN, 0, "", 0},
        {"Home", VKEY_HOME, 0, "", 0},
        {"F5", VKEY_F5, 0, "", 0},
        {"F12", VKEY_F12, 0, "", 0},
        {"eacute", 0, 0xe9, "\xc3\xa9", 0},
        {"shift+eacute", 0, 0xe9, "\xc3\x89", 16},
    };
    for (const Case& c : cases) {
        const std::size_t from = events.size();
        ASSERT_TRUE(xdotool({"key", c.key})) << c.key;
        const WindowEvent& down = next(WindowEventType::KeyDown, from);
        // Modifier keys are keys too: find the one this case is about.
        const WindowEvent* key = &down;
        ASSERT_TRUE(waitUntil([&] {
            for (std::size_t i = from; i < events.size(); ++i) {
                const WindowEvent& e = events[i];
                if (e.type == WindowEventType::KeyDown && e.virtualKey != VKEY_SHIFT &&
                    e.virtualKey != VKEY_CONTROL && e.virtualKey != VKEY_ALT &&
                    !(e.virtualKey == 0 && e.character == 0)) {
                    key = &e;
                    return true;
                }
            }
            return false;
        })) << c.key;
        EXPECT_EQ(key->virtualKey, c.virtualKey) << c.key;
        EXPECT_EQ(key->character, c.character) << c.key;
        EXPECT_EQ(key->text, c.text) << c.key;
        EXPECT_EQ(key->buttons & 0xf0, c.modifiers) << c.key;
        // And its release, with the same key and no text.
        ASSERT_TRUE(waitUntil([&] {
            for (std::size_t i = from; i < events.size(); ++i)
                if (events[i].type == WindowEventType::KeyUp &&
                    events[i].virtualKey == c.virtualKey &&
                    events[i].character == (c.released ? c.released : c.character))
                    return events[i].text.empty();
            return false;
        })) << c.key;
    }

    // Typed text arrives key by key, as the entry field collects it.
    const std::size_t from = events.size();
    ASSERT_TRUE(xdotool({"type", "Warm Pad 2!"}));
    std::string typed;
    ASSERT_TRUE(waitUntil([&] {
        typed.clear();
        for (std::size_t i = from; i < events.size(); ++i)
            if (events[i].type == WindowEventType::KeyDown) typed += events[i].text;
        return typed.size() >= 11;
    })) << typed;
    EXPECT_EQ(typed, "Warm Pad 2!");

    window->giveBackFocus();
    ::Window after = None;
    ASSERT_TRUE(waitUntil([&] {
        XGetInputFocus(probe, &after, &revert);
        return after == before;
    }));
}

TEST_F(X11WindowTest, FocusOnAWindowNotShownIsRefusedQuietly) {
    platform::WindowOptions options;
    options.rect = {0, 0, 30, 30};
    window = connection->createWindow(options);
    ASSERT_NE(window, nullptr);
    ::Window before = None;
    int revert = 0;
    XGetInputFocus(probe, &before, &revert);
    window->takeFocus();
    window->giveBackFocus();
    ::Window after = None;
    XGetInputFocus(probe, &after, &revert);
    EXPECT_EQ(after, before);
}

TEST_F(X11WindowTest, AGrabEndedByTheServerGivesGrabLostOnce) {
    open({700, 500, 80, 80});
    moveTo(720, 520);
    // Our own ungrab is no loss, even when its notices arrive after the next grab.
    ASSERT_TRUE(window->grabPointer());
    window->ungrabPointer();
    ASSERT_TRUE(window->grabPointer());
    ASSERT_TRUE(window->grabKeyboard());
    // Grabs end when their window stops being viewable: one GrabLost for both.
    XUnmapWindow(probe, window->id());
    XSync(probe, False);
    ASSERT_TRUE(waitFor(WindowEventType::Unmap));
    ASSERT_TRUE(waitUntil([&] {
        int lost = 0;
        for (const WindowEvent& e : events) lost += e.type == WindowEventType::GrabLost;
        return lost > 0;
    }));
    // No more arrive: the exposure of the next map comes after anything the unmap caused.
    window->show();
    const std::size_t before = events.size();
    ASSERT_TRUE(waitFor(kExpose, before));
    int lost = 0;
    for (const WindowEvent& e : events) lost += e.type == WindowEventType::GrabLost;
    EXPECT_EQ(lost, 1);
    // While grabbed, presses outside still come to the window, in its coordinates.
    ASSERT_TRUE(window->grabPointer());
    moveTo(650, 480);
    const std::size_t from = events.size();
    ASSERT_TRUE(xdotool({"click", "1"}));
    const WindowEvent& down = next(WindowEventType::ButtonDown, from);
    EXPECT_EQ(down.x, -50);
    EXPECT_EQ(down.y, -20);
    window->ungrabPointer();
}

TEST_F(X11WindowTest, WarpMovesThePointerAndShapesAreAccepted) {
    open({300, 600, 100, 100});
    for (auto shape : {platform::PointerShape::HorizontalSize, platform::PointerShape::Move,
                       platform::PointerShape::Hidden, platform::PointerShape::Default})
        window->setPointerShape(shape);
    window->warpPointer(10, 20);
    ASSERT_TRUE(waitUntil([&] {
        ::Window root = None;
        ::Window child = None;
        int rootX = 0;
        int rootY = 0;
        int x = 0;
        int y = 0;
        unsigned mask = 0;
        XQueryPointer(probe, DefaultRootWindow(probe), &root, &child, &rootX, &rootY, &x, &y,
                      &mask);
        return rootX == 310 && rootY == 620;
    }));
}

TEST_F(X11WindowTest, MonitorsComeFromRandR) {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    const WindowRect screen = connection->screen();
    EXPECT_GT(screen.width, 0);
    if (!XRRQueryExtension(probe, &eventBase, &errorBase) ||
        !XRRQueryVersion(probe, &major, &minor) || (major == 1 && minor < 5)) {
        const WindowRect m = connection->monitorAt(10, 10);
        EXPECT_EQ(m.width, screen.width);
        GTEST_SKIP() << "the server has no RandR 1.5 monitors";
    }
    // Two monitors side by side, made for the test. The left one takes the screen's output,
    // which replaces the monitor the server made for that output.
    const ::Window root = DefaultRootWindow(probe);
    XRRScreenResources* resources = XRRGetScreenResources(probe, root);
    if (resources == nullptr || resources->noutput < 1) {
        if (resources) XRRFreeScreenResources(resources);
        GTEST_SKIP() << "the server has no RandR output";
    }
    const RROutput output = resources->outputs[0];
    XRRFreeScreenResources(resources);
    const Atom left = XInternAtom(probe, "QV-TEST-LEFT", False);
    const Atom right = XInternAtom(probe, "QV-TEST-RIGHT", False);
    auto add = [&](Atom name, int x, int width, bool withOutput) {
        XRRMonitorInfo* m = XRRAllocateMonitor(probe, withOutput ? 1 : 0);
        m->name = name;
        m->x = x;
        m->y = 0;
        m->width = width;
        m->height = 700;
        m->mwidth = width / 4;
        m->mheight = 700 / 4;
        if (withOutput) m->outputs[0] = output;
        XRRSetMonitor(probe, root, m);
        XRRFreeMonitors(m);
    };
    add(left, 0, 800, true);
    add(right, 800, 600, false);
    XSync(probe, False);
    struct Cleanup {
        Display* d;
        ::Window root;
        Atom a, b;
        ~Cleanup() {
            XRRDeleteMonitor(d, root, a);
            XRRDeleteMonitor(d, root, b);
            XSync(d, False);
        }
    } cleanup{probe, root, left, right};
    int count = 0;
    XRRMonitorInfo* now = XRRGetMonitors(probe, root, True, &count);
    if (now) XRRFreeMonitors(now);
    if (count != 2) GTEST_SKIP() << "the server keeps " << count << " monitors, not the test's 2";

    struct Case {
        int x, y;
        WindowRect monitor;
    };
    const Case cases[] = {
        {10, 10, {0, 0, 800, 700}},      {799, 699, {0, 0, 800, 700}},
        {800, 0, {800, 0, 600, 700}},    {1300, 300, {800, 0, 600, 700}},
        {1900, 100, {800, 0, 600, 700}},  // beside both: the nearest
        {100, 1100, {0, 0, 800, 700}},
    };
    for (const Case& c : cases) {
        const WindowRect m = connection->monitorAt(c.x, c.y);
        EXPECT_EQ(m.x, c.monitor.x) << c.x << ", " << c.y;
        EXPECT_EQ(m.width, c.monitor.width) << c.x << ", " << c.y;
        EXPECT_EQ(m.height, c.monitor.height) << c.x << ", " << c.y;
    }
}

TEST_F(X11WindowTest, AnEventLoopCarryingTheDescriptorDispatchesWhileOtherThreadsReadThePointer) {
    open({500, 700, 100, 100});
    platform::EventLoop loop;
    ASSERT_TRUE(loop.watchFd(connection->fd(), [this] { connection->dispatch(); }));
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!stop) {
            int x = 0;
            int y = 0;
            std::int32_t buttons = 0;
            connection->lastPointer(x, y, buttons);
            ++reads;
            std::this_thread::yield();
        }
    });
    moveTo(530, 740);
    const std::size_t before = events.size();
    ASSERT_TRUE(xdotool({"click", "3"}));
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (find(WindowEventType::ButtonUp, before) < 0 && std::chrono::steady_clock::now() < end)
        loop.runOnce(50);
    stop = true;
    reader.join();
    const int up = find(WindowEventType::ButtonUp, before);
    ASSERT_GE(up, 0);
    EXPECT_EQ(events[std::size_t(up)].buttons, 8);
    EXPECT_EQ(events[std::size_t(up)].x, 30);
    EXPECT_GT(reads.load(), 0);
    loop.unwatchFd(connection->fd());
}

TEST(X11ConnectionTest, RefusesWhenNoDisplayAnswers) {
    const char* old = std::getenv("DISPLAY");
    const std::string saved = old ? old : "";
    setenv("DISPLAY", ":979", 1);
    testing::internal::CaptureStderr();
    auto connection = platform::openX11Connection();
    const std::string said = testing::internal::GetCapturedStderr();
    if (old)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    EXPECT_EQ(connection, nullptr);
    EXPECT_NE(said.find(":979"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

}  // namespace

// A server of the test's own (Xvfb picks a free display and says which) that it can stop.
TEST(X11ConnectionTest, AServerThatGoesAwayEndsTheConnectionNotTheProcess) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "libX11 unlocks its display lock twice on the way out of a lost "
                    "connection, which ThreadSanitizer reports as a fault of the caller";
#endif
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::vector<std::string> args = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                     "-nolisten", "tcp",        "-screen",
                                     "0",         "320x240x24"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t server = 0;
    if (posix_spawnp(&server, "Xvfb", nullptr, nullptr, argv.data(), environ) != 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        GTEST_SKIP() << "no Xvfb to start";
    }
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (::poll(&p, 1, 20000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb said no display number";

    const char* old = std::getenv("DISPLAY");
    const std::string saved = old ? old : "";
    setenv("DISPLAY", (":" + number).c_str(), 1);
    auto connection = platform::X11Connection::open();
    if (old)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    ASSERT_NE(connection, nullptr);
    platform::WindowOptions options;
    options.rect = {0, 0, 40, 30};
    auto window = connection->createWindow(options);
    ASSERT_NE(window, nullptr);
    window->show();

    ::kill(server, SIGTERM);
    int status = 0;
    ::waitpid(server, &status, 0);
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (!connection->broken() && std::chrono::steady_clock::now() < end)
        connection->waitAndDispatch(50);
    ASSERT_TRUE(connection->broken());
    // What the kit may still do with it is harmless.
    const std::uint8_t pixel[4] = {};
    window->present(pixel, 1, 1, 4, {{0, 0, 1, 1}});
    window->takeFocus();
    EXPECT_FALSE(window->grabPointer());
    EXPECT_EQ(connection->createWindow(options), nullptr);
    EXPECT_EQ(connection->fd(), -1);
    window.reset();
    connection.reset();
}
