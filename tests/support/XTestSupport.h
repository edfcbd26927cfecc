#pragma once
// What the tests on a real X display (the test run's Xvfb) share: the "user" (xdotool, run as a
// child process), the reason to skip when no display answers, waits on a condition with a
// deadline, the windows a test looks for from outside, and a PNG of the screen around a test's
// window when the test fails.
//
// Xlib's types are only declared here: its macros (None, Bool, Status) would break the kit's
// headers that a test includes after this one.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;
class CDIB;

namespace xtest {

// How long a test waits for anything the display or another process does. Generous, so that a
// busy machine does not fail a test; a test that works does not wait this long.
constexpr std::chrono::seconds kDeadline{20};

// Runs xdotool with the arguments and waits for it; true when it exited with 0. Its standard
// output (a version, a position) is thrown away.
bool xdotool(const std::vector<std::string>& args);

// Why an X test cannot run here, or "" when it can: no display answers $DISPLAY, or (when the
// test drives the display) xdotool is not installed.
std::string skipReason(bool needXdotool = true);

// Looks at done until it holds (true) or the deadline passes (false); between looks runs step
// (a round of the test's event loop), or sleeps 5 ms when there is none.
bool waitUntil(const std::function<bool()>& done, const std::function<void()>& step = {},
               std::chrono::milliseconds deadline = kDeadline);

// The viewable top-level window with this title (_NET_WM_NAME, else WM_NAME), or 0.
unsigned long findTopLevel(_XDisplay* display, const std::string& title);

// What is on the screen, for a failure message: each viewable top-level window (title, pop-up or
// not) and which of them holds the keyboard focus.
std::string describeScreen(_XDisplay* display);

// The viewable override-redirect top-level windows (pop-up menus, drag images), bottom first.
std::vector<unsigned long> popupWindows(_XDisplay* display);
// Presses Escape until no pop-up window is left (within waitUntil's deadline); false when one
// stays.
bool dismissPopups(_XDisplay* display);

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where the window is on the screen, or an empty rect when it is not there (or not viewable).
ScreenRect screenRectOf(_XDisplay* display, unsigned long window);

// The screen area as a picture (null when the display refused or the area lies off the screen).
std::unique_ptr<CDIB> screenPicture(_XDisplay* display, const ScreenRect& area);

// Writes the screen area as a PNG; false when the display or the file refused.
bool writeScreenPng(_XDisplay* display, const ScreenRect& area, const std::string& path);

// True once the window's top band (width x height pixels from its corner) holds more than one
// colour: something has been drawn there.
bool bandPainted(_XDisplay* display, unsigned long window, int width, int height);

// Fails the running test for every picture file among `written` whose bytes equal those of an
// earlier one or of `emptyPath` (the empty window): each picture must show something new.
void expectDistinctPictures(const std::string& emptyPath, const std::vector<std::string>& written);

// "<suite>.<test>.png" of the running test, or "<suite>.<test>.<what>.png" (parameterised names
// made safe for a file name).
std::string failurePngName(const std::string& what = {});

// A picture of the screen around the test's window, written into the working folder as
// failurePngName() when the running test has failed. Pictures what is on the screen there, so
// pop-ups and dialogs over the window are in it too. Call writeIfFailed() while the window is
// still there (a fixture's TearDown, before it closes the window); the destructor calls it too.
class FailurePicture {
public:
    FailurePicture() = default;
    // what, when given, goes into the file's name (a test with more than one picture).
    explicit FailurePicture(unsigned long window, std::string what = {})
        : window_(window), what_(std::move(what)) {}
    ~FailurePicture() { writeIfFailed(); }
    FailurePicture(const FailurePicture&) = delete;
    FailurePicture& operator=(const FailurePicture&) = delete;

    // The window to picture, with a margin around it; 0 for none.
    void watch(unsigned long window) { window_ = window; }
    // The screen area to picture when there is no window (or it is gone).
    void watchArea(const ScreenRect& area) { area_ = area; }

    // Writes the picture once, if the running test has failed; the path written or "".
    std::string writeIfFailed();
    // Writes it now; the path written or "".
    std::string write();

private:
    unsigned long window_ = 0;
    std::string what_;
    ScreenRect area_;
    bool written_ = false;
};

}  // namespace xtest
