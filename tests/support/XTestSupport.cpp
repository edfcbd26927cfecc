/*
 * Looks at the X display from outside the code under test, sends it input through xdotool and
 * turns what it shows into pictures and messages. The window searches, the pop-up handling and the
 * screen description share one listing of the viewable top-level windows, taken afresh on each
 * call because windows come and go. Pictures go from a screen rectangle, clipped to the screen,
 * through a CDIB into a PNG file. FailurePicture uses that path with a display connection of its
 * own, so it needs none from the failed test.
 */
#include "support/XTestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "editor/CDIB.h"
#include "editor/PngWriter.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Handed to the spawned xdotool, so that it uses the same DISPLAY as the test.
extern char** environ;

namespace xtest {
namespace {

// The test's own connections look at windows that other processes (or the code under test)
// may destroy at any moment; Xlib's default handler would end the test program for that. This
// one, installed before main, prints the error and carries on: the call that failed returns
// failure and the test reports it. An X11Connection installs its own handler on top while it
// is open and hands the errors of other displays down to this one.
int reportXError(Display* display, XErrorEvent* error) {
    char text[160];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error on a test's connection: %s (request %d, resource 0x%lx)\n", text,
                 error->request_code, error->resourceid);
    return 0;
}

// The initializer of this namespace-scope constant does the installing, as a side effect before
// main. Xlib has one error handler for the whole process, not one per display.
[[maybe_unused]] const bool gHandlerInstalled = [] {
    XSetErrorHandler(reportXError);
    return true;
}();

// Asks for the UTF-8 name first and falls back to the older WM_NAME. The length limit counts units
// of four bytes, so at most 1024 bytes of a name are read. Xlib allocates the data, so it is freed
// on both paths.
std::string windowName(Display* display, unsigned long window) {
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    for (const auto& [property, type] : {std::pair{netWmName, utf8}, {XA_WM_NAME, XA_STRING}}) {
        Atom actual = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(display, window, property, 0, 256, False, type,
                                              &actual, &format, &items, &after, &data);
        if (status == Success && data && format == 8) {
            std::string name(reinterpret_cast<char*>(data), items);
            XFree(data);
            return name;
        }
        if (data) XFree(data);
    }
    return {};
}

// The top-level windows that are viewable, bottom first.
std::vector<std::pair<unsigned long, XWindowAttributes>> viewableTopLevels(Display* display) {
    std::vector<std::pair<unsigned long, XWindowAttributes>> out;
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    // Has the server process the requests sent so far on this connection, so the list reflects
    // them.
    XSync(display, False);
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return out;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        // A window may be destroyed after the tree was read; its attributes then fail and it is
        // left out.
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            out.emplace_back(children[i], attributes);
    }
    if (children) XFree(children);
    return out;
}

// The byte of a pixel under a colour mask (24-bit TrueColor: 8 bits a channel).
std::uint32_t channel(unsigned long pixel, unsigned long mask) {
    // A mask without bits would keep the shift loop from ever ending.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    // With the mask 0xFF00 the shift is 8, so the pixel 0x112233 gives 0x22.
    return std::uint32_t((pixel & mask) >> shift) & 0xFFu;
}

}  // namespace

bool xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> copies = args;
    // posix_spawnp takes pointers to writable characters, so the arguments are copied. The argv
    // pointers lead into these strings, which must stay alive and unchanged until the spawn.
    std::string program = "xdotool";
    std::vector<char*> argv{program.data()};
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // Only standard output is discarded; xdotool's error messages still reach the test's log.
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "xdotool", &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return false;
    int status = 0;
    // A signal can interrupt the wait while the child is still running, so that case waits again.
    // Success means a normal exit with status 0, not an end by a signal.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string skipReason(bool needXdotool) {
    Display* probe = XOpenDisplay(nullptr);
    if (probe == nullptr) {
        const char* name = std::getenv("DISPLAY");
        return std::string("no X display answers (DISPLAY=") + (name ? name : "unset") + ")";
    }
    XCloseDisplay(probe);
    // Running the harmless version command shows that the program can be found and started.
    if (needXdotool && !xdotool({"version"})) return "xdotool is not installed";
    return {};
}

// Tests the condition before the deadline, so it is called at least once. Without a step the loop
// sleeps 5 ms between tests; a step given by the caller replaces that sleep.
bool waitUntil(const std::function<bool()>& done, const std::function<void()>& step,
               std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (step)
            step();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The title must match exactly. When several windows share it, the lowest in the stacking order is
// returned; 0 means none.
unsigned long findTopLevel(Display* display, const std::string& title) {
    for (const auto& [window, attributes] : viewableTopLevels(display))
        if (windowName(display, window) == title) return window;
    return 0;
}

std::string describeScreen(Display* display) {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // The top-level window that holds the focus (the focus may be one of its children).
    ::Window focusTop = focus;
    // Climbs from the focus window until the parent is the root. The loop is skipped for the
    // values that name no ordinary window: none, PointerRoot and the root itself. A window that
    // vanishes on the way ends the climb.
    while (focusTop != 0 && focusTop != PointerRoot && focusTop != DefaultRootWindow(display)) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, focusTop, &root, &parent, &children, &count)) break;
        if (children) XFree(children);
        if (parent == root) break;
        focusTop = parent;
    }
    std::string out = "windows on the screen, bottom first:";
    for (const auto& [window, attributes] : viewableTopLevels(display)) {
        out += "\n  \"" + windowName(display, window) + "\"";
        // Override-redirect windows bypass the window manager, as menus usually do; popupWindows
        // uses the same sign.
        if (attributes.override_redirect) out += " (pop-up)";
        if (window == focusTop) out += " (holds the focus)";
    }
    if (focus == PointerRoot) out += "\n  the focus follows the pointer";
    else if (focus == 0 || focus == DefaultRootWindow(display)) out += "\n  no window holds the focus";
    return out;
}

std::vector<unsigned long> popupWindows(Display* display) {
    std::vector<unsigned long> out;
    for (const auto& [window, attributes] : viewableTopLevels(display))
        if (attributes.override_redirect) out.push_back(window);
    return out;
}

// The condition does the work: each round looks for pop-ups first and presses Escape only while
// one is still shown, so nested menus can close one after the other and no key is sent when there
// is none.
bool dismissPopups(Display* display) {
    return waitUntil([&] {
        if (popupWindows(display).empty()) return true;
        xdotool({"key", "Escape"});
        return false;
    });
}

ScreenRect screenRectOf(Display* display, unsigned long window) {
    XWindowAttributes attributes{};
    if (window == 0 || !XGetWindowAttributes(display, window, &attributes) ||
        attributes.map_state != IsViewable)
        return {};
    int x = 0;
    int y = 0;
    ::Window child = 0;
    // A window's own x and y are relative to its parent, which may be a window manager's frame, so
    // its corner is translated to the root window instead. A window that is 0, gone or not
    // viewable gives an empty rectangle.
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return {};
    return {x, y, attributes.width, attributes.height};
}

// Counts the top left part of the window as painted when it holds at least two colours; a plain
// background gives false. The top byte of each pixel is ignored, since it may hold no colour. The
// search stops at the first different pixel.
bool bandPainted(Display* display, unsigned long window, int width, int height) {
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long first = XGetPixel(image, 0, 0) & 0xFFFFFF;
    bool several = false;
    for (int y = 0; y < height && !several; ++y)
        for (int x = 0; x < width && !several; ++x)
            several = (XGetPixel(image, x, y) & 0xFFFFFF) != first;
    XDestroyImage(image);
    return several;
}

std::unique_ptr<CDIB> screenPicture(Display* display, const ScreenRect& area) {
    // The root window's image must lie inside the screen.
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    // Both edges are clamped and the size is taken from the results: x = -40 with width 100 gives
    // left 0 and width 60. An area wholly off the screen ends up with no size and gives no
    // picture.
    const int left = std::clamp(area.x, 0, screenWidth);
    const int top = std::clamp(area.y, 0, screenHeight);
    const int width = std::clamp(area.x + area.width, 0, screenWidth) - left;
    const int height = std::clamp(area.y + area.height, 0, screenHeight) - top;
    if (width <= 0 || height <= 0) return nullptr;
    XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, unsigned(width),
                              unsigned(height), AllPlanes, ZPixmap);
    if (!image) return nullptr;
    auto picture = std::make_unique<CDIB>(width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // The masks tell where the server keeps each colour, so the byte order of the display
            // does not matter; alpha is set to opaque.
            picture->setPixel(x, y,
                              0xFF000000u | channel(p, image->red_mask) << 16 |
                                  channel(p, image->green_mask) << 8 |
                                  channel(p, image->blue_mask));
        }
    XDestroyImage(image);
    return picture;
}

bool writeScreenPng(Display* display, const ScreenRect& area, const std::string& path) {
    const std::unique_ptr<CDIB> picture = screenPicture(display, area);
    return picture && writePng(*picture, path);
}

// Uses the whole content of each file as a map key, so a repeated picture is found whichever
// earlier one it equals, including the empty window. The first path stays with the key and is
// named in the message. A file that is empty or unreadable ends the check at once.
void expectDistinctPictures(const std::string& emptyPath, const std::vector<std::string>& written) {
    const auto readFile = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    std::map<std::string, std::string> seen{{readFile(emptyPath), "the empty window"}};
    for (const std::string& path : written) {
        const std::string bytes = readFile(path);
        ASSERT_FALSE(bytes.empty()) << path;
        const auto [at, fresh] = seen.emplace(bytes, path);
        EXPECT_TRUE(fresh) << path << " shows the same as " << at->second;
    }
}

std::string failurePngName(const std::string& what) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "XTest";
    if (!what.empty()) name += "." + what;
    // Names of parameterized tests contain slashes, which would be taken for folders: suite
    // Sizes/Menu with test Opens/2 gives Sizes_Menu.Opens_2.png.
    std::replace(name.begin(), name.end(), '/', '_');
    return name + ".png";
}

std::string FailurePicture::writeIfFailed() {
    // Once a picture was attempted, later calls do nothing, so the first one is kept.
    if (written_ || !::testing::Test::HasFailure()) return {};
    return write();
}

std::string FailurePicture::write() {
    // Set before anything can fail, so writeIfFailed does not try again after an unsuccessful
    // attempt.
    written_ = true;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {};
    constexpr int kMargin = 40;
    // The window is preferred while it is viewable, with a margin that shows its surroundings: 300
    // x 200 becomes 380 x 280. Otherwise the area given beforehand is used, and without one the
    // whole screen. A margin that reaches past the screen's edge is cut off by screenPicture.
    ScreenRect area = screenRectOf(display, window_);
    if (area.width > 0) {
        area = {area.x - kMargin, area.y - kMargin, area.width + 2 * kMargin,
                area.height + 2 * kMargin};
    } else if (area_.width > 0) {
        area = area_;
    } else {
        area = {0, 0, DisplayWidth(display, DefaultScreen(display)),
                DisplayHeight(display, DefaultScreen(display))};
    }
    // The name has no folder, so the file lands in the working directory of the test program.
    const std::string path = failurePngName(what_);
    const bool ok = writeScreenPng(display, area, path);
    XCloseDisplay(display);
    if (!ok) return {};
    std::fprintf(stderr, "the screen around the test's window is in %s\n", path.c_str());
    return path;
}

}  // namespace xtest
