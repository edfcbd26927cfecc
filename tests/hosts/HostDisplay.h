#pragma once
// What the checks that drive a host's own windows need of the X display beyond the X tests'
// support: top-level windows found by the start of their title, the window a plug-in put inside
// a host's window, the close a window manager would send, and the process that owns a window.
// Xlib's types are only declared here, as in XTestSupport.h.

#include <memory>
#include <string>

struct _XDisplay;

namespace hosts {

struct DisplayCloser {
    void operator()(_XDisplay* display) const;
};
using DisplayPtr = std::unique_ptr<_XDisplay, DisplayCloser>;
// A connection to $DISPLAY; null when none answers.
DisplayPtr openDisplay();

// A viewable top-level window whose title (_NET_WM_NAME, else WM_NAME) starts with `prefix`,
// or 0.
unsigned long findTopLevelStartingWith(_XDisplay* display, const std::string& prefix);

// Whether the window exists and is viewable (mapped, with every ancestor mapped).
bool windowViewable(_XDisplay* display, unsigned long window);

// The outermost viewable window below `window` that another client made (its id lies outside
// the owner's id range): what a plug-in embedded in the host's window. 0 when there is none.
unsigned long foreignChild(_XDisplay* display, unsigned long window);

// Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
bool requestClose(_XDisplay* display, unsigned long window);

// The process id the window's owner put on it (_NET_WM_PID), or 0.
int windowProcessId(_XDisplay* display, unsigned long window);

// The pixel at (x, y) of the screen as 0xRRGGBB, or -1 when it cannot be read.
long screenPixel(_XDisplay* display, int x, int y);

}  // namespace hosts
