/*
 * Wraps Xlib calls to find windows on an X display, inspect them, ask them to close and read a
 * screen pixel. A lookup walks the window tree one level at a time through childrenOf and filters
 * by map state, title or owning client. Windows may vanish between two requests, so the queries
 * run inside a QuietErrors scope and report failure through their return value: 0, false or, for a
 * pixel, -1. The error handler that scope swaps is global to the process, not tied to one display.
 */
#include "hosts/HostDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace hosts {

namespace {

// The window's title: _NET_WM_NAME (UTF-8), else WM_NAME.
std::string titleOf(Display* display, Window window) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length counts 32-bit units, so 1024 reads at most 4096 bytes of title. A missing
    // property or one of another type leaves the title empty, which leads to the WM_NAME fallback.
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && format == 8)
        title.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    if (!title.empty()) return title;
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

std::vector<Window> childrenOf(Display* display, Window window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> list;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        list.assign(children, children + count);
        if (children) XFree(children);
    }
    return list;
}

// Errors about windows that went meanwhile are expected here: they are ignored while a lookup
// runs.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

// Scopes may nest, as when foreignChild reaches windowViewable: the inner one saves ignoreErrors
// as previous and puts it back, and the outermost restores the caller's handler.
struct QuietErrors {
    explicit QuietErrors(Display* d) : display(d) {
        // Errors arrive asynchronously, so this sync lets those of earlier requests reach the old
        // handler before the swap.
        XSync(display, False);
        previous = XSetErrorHandler(ignoreErrors);
    }
    ~QuietErrors() {
        // Without this sync, an error from a request made inside the scope could arrive after the
        // old handler is back; Xlib's default one ends the process.
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    Display* display;
    int (*previous)(Display*, XErrorEvent*) = nullptr;
};

// The id range of the client that made the window (the server's usual 21 low bits).
unsigned long clientOf(unsigned long window) {
    // For example, 0x3400007 gives 0x3400000 and 0x3600005 gives 0x3600000, so the two belong to
    // different clients.
    return window & ~0x1FFFFFul;
}

// Searches depth first and returns the first viewable window of another client, or 0. Subtrees of
// unviewable windows are skipped, since nothing below them can be viewable.
unsigned long foreignBelow(Display* display, Window window, unsigned long owner) {
    for (Window child : childrenOf(display, window)) {
        if (!windowViewable(display, child)) continue;
        if (clientOf(child) != owner) return child;
        if (const unsigned long found = foreignBelow(display, child, owner)) return found;
    }
    return 0;
}

}  // namespace

void DisplayCloser::operator()(Display* display) const {
    if (display) XCloseDisplay(display);
}

DisplayPtr openDisplay() {
    return DisplayPtr(XOpenDisplay(nullptr));
}

bool windowViewable(Display* display, unsigned long window) {
    QuietErrors quiet(display);
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

unsigned long findTopLevelStartingWith(Display* display, const std::string& prefix) {
    QuietErrors quiet(display);
    for (Window window : childrenOf(display, DefaultRootWindow(display))) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, window, &attributes) ||
            attributes.map_state != IsViewable || attributes.override_redirect)
            continue;
        // Searching backwards from position 0 can match only at the start of the title; an empty
        // prefix matches any title.
        if (titleOf(display, window).rfind(prefix, 0) == 0) return window;
    }
    return 0;
}

unsigned long foreignChild(Display* display, unsigned long window) {
    QuietErrors quiet(display);
    return foreignBelow(display, window, clientOf(window));
}

bool requestClose(Display* display, unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    QuietErrors quiet(display);
    // True means only that the event was sent, not that the window closed. The scope's closing
    // sync pushes the event out to the server before returning.
    return XSendEvent(display, window, False, NoEventMask, &event) != 0;
}

int windowProcessId(Display* display, unsigned long window) {
    QuietErrors quiet(display);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    int pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count == 1)
        pid = static_cast<int>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

long screenPixel(Display* display, int x, int y) {
    QuietErrors quiet(display);
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return -1;
    // The mask keeps the low 24 bits, so a pixel read is never negative and cannot be confused
    // with -1.
    const long pixel = static_cast<long>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return pixel;
}

}  // namespace hosts
