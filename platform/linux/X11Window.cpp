/*
 * Shows the kit's windows on an X server through Xlib. The connection opens the display, reads its
 * events and finds the window each one names in windows_, a map of windows that their callers own.
 * handle() turns X events into WindowEvents, keeps the press, pointer and grab records in step,
 * and calls the window's onEvent through deliver(); that callback may destroy the window, so the
 * window is looked up again before further use. Pictures go out as dirty rectangles, through
 * shared memory where possible and XPutImage otherwise. When the server is lost broken_ is set,
 * and calls such as show() or present() return at once.
 */
#include "platform/linux/X11Window.h"

#include "kit/vst2/AEffect.h"
#include "platform/Clock.h"
#include "platform/linux/X11Errors.h"

// Xlib defines FocusIn, FocusOut and Expose as macros: name our events before it does.
namespace {
constexpr auto kFocusInEvent = platform::WindowEventType::FocusIn;
constexpr auto kFocusOutEvent = platform::WindowEventType::FocusOut;
constexpr auto kExposeEvent = platform::WindowEventType::Expose;
}  // namespace

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
// clang-format on
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// ---- Translation ---------------------------------------------------------------------------

std::int32_t modifierBits(unsigned state) {
    // Mod1 and Mod4 are taken as Alt and Super, their usual meaning. Lock bits are left out, so
    // Shift with Caps Lock on gives kWindowShift alone.
    std::int32_t bits = 0;
    if (state & ShiftMask) bits |= kWindowShift;
    if (state & ControlMask) bits |= kWindowControl;
    if (state & Mod1Mask) bits |= kWindowAlt;
    if (state & Mod4Mask) bits |= kWindowSuper;
    return bits;
}

// X reports the state from just before the event: a press does not yet include its own button and
// a release still does. handle() therefore adds or removes that button's bit itself.
std::int32_t heldButtons(unsigned state) {
    std::int32_t bits = 0;
    if (state & Button1Mask) bits |= kWindowLeftButton;
    if (state & Button2Mask) bits |= kWindowMiddleButton;
    if (state & Button3Mask) bits |= kWindowRightButton;
    return bits;
}

// Gives 0 for the wheel's buttons 4 to 7 and for side buttons, which handle() takes as nothing to
// report as a button.
std::int32_t buttonBit(unsigned button) {
    switch (button) {
        case Button1:
            return kWindowLeftButton;
        case Button2:
            return kWindowMiddleButton;
        case Button3:
            return kWindowRightButton;
        default:
            return 0;
    }
}

// Gives 0 for a key without a virtual key, and handle() then looks for a character instead. The
// two ranges need the kit's codes to run in the same order as X's: XK_F3 becomes VKEY_F1 + 2.
// Keypad keys with Num Lock off arrive as symbols such as XK_KP_Home and share the code of the
// main key, and left and right modifiers are not told apart.
int virtualKeyOf(KeySym key) {
    if (key >= XK_F1 && key <= XK_F12) return VKEY_F1 + int(key - XK_F1);
    if (key >= XK_KP_0 && key <= XK_KP_9) return VKEY_NUMPAD0 + int(key - XK_KP_0);
    switch (key) {
        case XK_BackSpace:
            return VKEY_BACK;
        case XK_Tab:
        case XK_ISO_Left_Tab:
        case XK_KP_Tab:
            return VKEY_TAB;
        case XK_Clear:
            return VKEY_CLEAR;
        case XK_Return:
            return VKEY_RETURN;
        case XK_Pause:
            return VKEY_PAUSE;
        case XK_Escape:
            return VKEY_ESCAPE;
        case XK_space:
        case XK_KP_Space:
            return VKEY_SPACE;
        case XK_End:
        case XK_KP_End:
            return VKEY_END;
        case XK_Home:
        case XK_KP_Home:
            return VKEY_HOME;
        case XK_Left:
        case XK_KP_Left:
            return VKEY_LEFT;
        case XK_Up:
        case XK_KP_Up:
            return VKEY_UP;
        case XK_Right:
        case XK_KP_Right:
            return VKEY_RIGHT;
        case XK_Down:
        case XK_KP_Down:
            return VKEY_DOWN;
        case XK_Page_Up:
        case XK_KP_Page_Up:
            return VKEY_PAGEUP;
        case XK_Page_Down:
        case XK_KP_Page_Down:
            return VKEY_PAGEDOWN;
        case XK_Select:
            return VKEY_SELECT;
        case XK_Print:
            return VKEY_SNAPSHOT;  // the Print Screen key
        case XK_KP_Enter:
            return VKEY_ENTER;
        case XK_Insert:
        case XK_KP_Insert:
            return VKEY_INSERT;
        case XK_Delete:
        case XK_KP_Delete:
            return VKEY_DELETE;
        case XK_Help:
            return VKEY_HELP;
        case XK_KP_Multiply:
            return VKEY_MULTIPLY;
        case XK_KP_Add:
            return VKEY_ADD;
        case XK_KP_Separator:
            return VKEY_SEPARATOR;
        case XK_KP_Subtract:
            return VKEY_SUBTRACT;
        case XK_KP_Decimal:
            return VKEY_DECIMAL;
        case XK_KP_Divide:
            return VKEY_DIVIDE;
        case XK_Num_Lock:
            return VKEY_NUMLOCK;
        case XK_Scroll_Lock:
            return VKEY_SCROLL;
        case XK_Shift_L:
        case XK_Shift_R:
            return VKEY_SHIFT;
        case XK_Control_L:
        case XK_Control_R:
            return VKEY_CONTROL;
        case XK_Alt_L:
        case XK_Alt_R:
        case XK_Meta_L:
        case XK_Meta_R:
            return VKEY_ALT;
        case XK_KP_Equal:
            return VKEY_EQUALS;
        default:
            return 0;
    }
}

// The Unicode code point a key symbol stands for, lower case for letters; 0 for none that
// Latin-1 or the Unicode key symbols name.
std::uint32_t characterOf(KeySym key) {
    // Shift and Caps Lock do not change the answer: the symbol for "A", 0x41, is lowered to 0x61.
    KeySym lower = key;
    KeySym upper = key;
    XConvertCase(key, &lower, &upper);
    // Latin-1 symbols equal their code points; the gap from 0x7f to 0x9f holds control characters.
    if ((lower >= 0x20 && lower <= 0x7e) || (lower >= 0xa0 && lower <= 0xff))
        return std::uint32_t(lower);
    // Unicode key symbols are 0x01000000 plus the code point, so 0x010020ac gives 0x20ac, the euro
    // sign. Controls and values beyond 0x10ffff give 0.
    if ((lower & 0xff000000) == 0x01000000) {
        const std::uint32_t code = std::uint32_t(lower & 0x00ffffff);
        return code >= 0x20 && code <= 0x10ffff && (code < 0x7f || code >= 0xa0) ? code : 0;
    }
    return 0;
}

// The first code point of UTF-8 text when the text is exactly one well-formed character.
std::uint32_t singleCodePoint(const std::string& text) {
    // The first byte gives the length and the top bits, each later byte six more. For the bytes c3
    // a9 the code starts at 3, then (3 << 6) | 0x29 gives 0xe9, "é".
    if (text.empty()) return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::uint32_t code;
    std::size_t length;
    if (s[0] < 0x80) {
        code = s[0];
        length = 1;
    } else if ((s[0] & 0xe0) == 0xc0) {
        code = s[0] & 0x1f;
        length = 2;
    } else if ((s[0] & 0xf0) == 0xe0) {
        code = s[0] & 0x0f;
        length = 3;
    } else if ((s[0] & 0xf8) == 0xf0) {
        code = s[0] & 0x07;
        length = 4;
    } else {
        return 0;
    }
    // Catches both a character that is cut short and text of several characters, such as a
    // composed word from an input method.
    if (text.size() != length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((s[i] & 0xc0) != 0x80) return 0;
        code = (code << 6) | (s[i] & 0x3f);
    }
    // Lowers ASCII letters so that they agree with characterOf(); other capitals stay as they are.
    if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
    return code;
}

// Only printable text reaches the kit: Return, Tab, Backspace, Delete and Control+letter give
// control characters that an entry field must not insert.
bool printable(const std::string& text) {
    // Bytes from 0x80 up pass, as they are parts of UTF-8 characters. One control byte rejects the
    // whole text, and empty text is accepted.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

// Latin-1 bytes are code points below 256, so two UTF-8 bytes are enough: 0xe9 becomes 0xc3 0xa9.
std::string latin1ToUtf8(const char* bytes, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            text += char(c);
        } else {
            text += char(0xc0 | (c >> 6));
            text += char(0x80 | (c & 0x3f));
        }
    }
    return text;
}

// Cuts r to a picture of width by height. {-5, 2, 10, 4} in an 8 by 8 picture becomes {0, 2, 5,
// 4}. Negative sizes count as 0, and without any overlap the result is empty, which present()
// recognises by its zero width.
WindowRect clipTo(const WindowRect& r, int width, int height) {
    const int left = std::max(r.x, 0);
    const int top = std::max(r.y, 0);
    const int right = std::min(r.x + std::max(r.width, 0), width);
    const int bottom = std::min(r.y + std::max(r.height, 0), height);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

// StructureNotifyMask brings ConfigureNotify and UnmapNotify, which handle() needs to follow size
// changes and ended grabs. The window constructor starts from this same set, because
// XSelectInput() replaces the mask rather than adding to it.
constexpr long kWindowEvents = ExposureMask | StructureNotifyMask | ButtonPressMask |
                               ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                               LeaveWindowMask | KeyPressMask | KeyReleaseMask | FocusChangeMask;
constexpr int kMaxWindowSide = 32767;  // X coordinates are 16-bit

std::atomic<bool> sharedMemoryAllowed{true};

}  // namespace

// Takes effect at a window's next present(): sharedImage() reads the flag there and gives back the
// segment when sharing is off.
void setX11SharedMemoryAllowed(bool allowed) {
    sharedMemoryAllowed.store(allowed);
}

// Speaks of the latest present() only: one that returned early or used XPutImage gives false, and
// so does a window of another class.
bool presentedThroughSharedMemory(const Window& window) {
    const auto* x11 = dynamic_cast<const X11Window*>(&window);
    return x11 != nullptr && x11->lastPresentShared_;
}

// ---- Connection ----------------------------------------------------------------------------

std::unique_ptr<X11Connection> X11Connection::open() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        const char* name = XDisplayName(nullptr);
        std::fprintf(stderr, "Cannot open the X display \"%s\"\n", name ? name : "");
        return nullptr;
    }
    const int screen = DefaultScreen(display);
    // The kit's pixels are 32-bit words with red in bits 16-23, green 8-15, blue 0-7.
    Visual* visual = nullptr;
    Visual* preferred = DefaultVisual(display, screen);
    XVisualInfo wanted{};
    wanted.screen = screen;
    wanted.depth = 24;
    wanted.c_class = TrueColor;
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(
        display, VisualScreenMask | VisualDepthMask | VisualClassMask, &wanted, &count);
    for (int i = 0; i < count; ++i) {
        const XVisualInfo& v = found[i];
        if (v.red_mask != 0xff0000 || v.green_mask != 0xff00 || v.blue_mask != 0xff) continue;
        // The first fitting visual is kept unless the screen's default also fits; the default
        // saves making a colormap.
        if (visual == nullptr || v.visual == preferred) visual = v.visual;
    }
    if (found) XFree(found);
    if (visual == nullptr) {
        std::fprintf(stderr, "The X display \"%s\" has no 24-bit TrueColor visual\n",
                     DisplayString(display));
        XCloseDisplay(display);
        return nullptr;
    }

    // From here the connection's destructor closes the display, whereas the failures above had to
    // do so themselves.
    std::unique_ptr<X11Connection> c(new X11Connection);
    c->display_ = display;
    c->screen_ = screen;
    c->root_ = RootWindow(display, screen);
    c->visual_ = visual;
    if (visual == preferred && DefaultDepth(display, screen) == 24) {
        c->colormap_ = DefaultColormap(display, screen);
    } else {
        // A window's colormap must belong to its visual, so the default one will not do for
        // another visual. ownColormap_ tells the destructor to free it.
        c->colormap_ = XCreateColormap(display, c->root_, visual, AllocNone);
        c->ownColormap_ = true;
    }
    // Registered before windows exist, so that a failed window request is printed or counted
    // instead of ending the process. The exit handler keeps the connection's bare address, which
    // must stay the same for as long as the display is open.
    registerDisplay(display);
    XSetIOErrorExitHandler(display, &X11Connection::onServerGone, c.get());

    // The order is a contract: the atoms are copied by position into atoms_, so a new name needs
    // the same place in both lists and a larger count in the array and the call.
    const char* names[] = {"WM_PROTOCOLS",
                           "WM_DELETE_WINDOW",
                           "_NET_WM_NAME",
                           "UTF8_STRING",
                           "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_TYPE_DIALOG",
                           "_NET_WM_WINDOW_TYPE_NORMAL",
                           "_MOTIF_WM_HINTS"};
    Atom atoms[8];
    XInternAtoms(display, const_cast<char**>(names), 8, False, atoms);
    c->atoms_ = {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5], atoms[6], atoms[7]};

    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // XRRGetMonitors() needs RandR 1.5: version 1.4 fails this test and monitorAt() then answers
    // with the whole screen.
    c->randrMonitors_ = XRRQueryExtension(display, &eventBase, &errorBase) &&
                        XRRQueryVersion(display, &major, &minor) &&
                        (major > 1 || (major == 1 && minor >= 5));
    // The segment's bytes go to the server as they are: only where it reads our byte order.
    c->sharedMemory_ = XShmQueryExtension(display) && ImageByteOrder(display) == LSBFirst;

    // Auto-repeat gives presses only, no release in between.
    XkbSetDetectableAutoRepeat(display, True, nullptr);

    // The input method: the user's (XMODIFIERS), else Xlib's own, else none (keys then give
    // Latin-1 text only).
    if (XSupportsLocale()) {
        XSetLocaleModifiers("");
        c->im_ = XOpenIM(display, nullptr, nullptr, nullptr);
        if (c->im_ == nullptr) {
            XSetLocaleModifiers("@im=none");
            c->im_ = XOpenIM(display, nullptr, nullptr, nullptr);
        }
    }
    return c;
}

// Walks a copy of windows_ because release() ends in forget(), which erases from the map itself.
// The sync must come before unregisterDisplay(), since after that our handler no longer answers
// for this display, and closing comes last because every step before it uses the display.
X11Connection::~X11Connection() {
    // Windows should be gone first; any left become inert.
    for (auto& [id, window] : std::map(windows_)) window->release();
    for (unsigned long c : cursors_)
        if (c) XFreeCursor(display_, c);
    if (ownColormap_) XFreeColormap(display_, colormap_);
    if (im_) XCloseIM(im_);
    if (!broken_) {
        // Errors of what was asked so far (a window the host destroyed with its own) still
        // reach our handler, not the process-ending one.
        XSync(display_, False);
    }
    unregisterDisplay(display_);
    XCloseDisplay(display_);
}

void X11Connection::onServerGone(Display*, void* self) {
    // Called instead of ending the process; Xlib calls on this display return at once now.
    auto* c = static_cast<X11Connection*>(self);
    // The message is printed once even if the handler is called again.
    if (!c->broken_) std::fprintf(stderr, "The X server closed the connection\n");
    c->broken_ = true;
}

// Once the server is gone the answer is -1, a descriptor that poll() ignores.
WaitHandle X11Connection::fd() const {
    return broken_ ? -1 : ConnectionNumber(display_);
}

void X11Connection::flush() {
    if (!broken_) XFlush(display_);
}

void X11Connection::dispatch() {
    // broken_ is tested on every pass because XPending() or a callback can be what discovers the
    // lost connection. The loop reads members after each callback, so the connection itself must
    // not be destroyed from one.
    while (!broken_ && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (XFilterEvent(&event, None)) continue;  // the input method took it
        handle(event);
    }
}

// A caller that waits on fd() needs this: events already read into Xlib's queue do not make the
// descriptor readable.
bool X11Connection::hasQueuedEvents() const {
    // What Xlib holds already; no request, no reading.
    return !broken_ && XEventsQueued(display_, QueuedAlready) > 0;
}

void X11Connection::waitAndDispatch(int timeoutMs) {
    if (broken_) return;
    // XPending() sends buffered requests and counts queued events; polling without it could sleep
    // while an event is already waiting in memory.
    if (XPending(display_) == 0) {
        pollfd p{ConnectionNumber(display_), POLLIN, 0};
        // A signal restarts the wait with the full timeout, so the whole can last longer than
        // timeoutMs. A negative timeout waits without limit.
        while (::poll(&p, 1, timeoutMs) < 0 && errno == EINTR) {
        }
    }
    dispatch();
}

// Read from Xlib's own record of the screen without a request, so it also works after the
// connection is lost.
WindowRect X11Connection::screen() const {
    return {0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};
}

WindowRect X11Connection::monitorAt(int x, int y) const {
    if (broken_ || !randrMonitors_) return screen();
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display_, root_, True, &count);
    if (monitors == nullptr || count <= 0) {
        if (monitors) XRRFreeMonitors(monitors);
        return screen();
    }
    // The monitor holding the point, else the nearest one (a point between monitors of
    // different heights).
    WindowRect best;
    long bestDistance = -1;
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = monitors[i];
        // How far the point lies outside the monitor on each axis, 0 when within it. For a monitor
        // from 0 with width 1920, the last column is 1919, so x = 1919 gives 0 and x = 2000 gives
        // 81.
        const long dx = x < m.x ? m.x - x : x >= m.x + m.width ? x - (m.x + m.width - 1) : 0;
        const long dy = y < m.y ? m.y - y : y >= m.y + m.height ? y - (m.y + m.height - 1) : 0;
        const long distance = dx * dx + dy * dy;
        // A strict comparison keeps the first of equally near monitors, for instance of two that
        // show the same area.
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = {m.x, m.y, m.width, m.height};
        }
    }
    XRRFreeMonitors(monitors);
    return best;
}

void X11Connection::lastPointer(int& x, int& y, std::int32_t& buttons) const {
    pointer_.load(x, y, buttons);
}

// handle() feeds this with root coordinates from button, motion, crossing and key events, so
// lastPointer() answers without a round trip and is as old as the last such event.
void X11Connection::rememberPointer(int rootX, int rootY, std::int32_t buttons) {
    pointer_.store(rootX, rootY, buttons);
}

// Each shape is made on first use, kept in cursors_ and freed by the connection's destructor;
// callers must not free it.
unsigned long X11Connection::cursor(PointerShape shape) {
    const auto index = static_cast<std::size_t>(shape);
    // A shape added to the enum needs this bound raised along with its case below. None makes a
    // window use its parent's cursor.
    if (index >= 4) return None;
    if (cursors_[index]) return cursors_[index];
    Cursor made = None;
    switch (shape) {
        case PointerShape::Default:
            made = XCreateFontCursor(display_, XC_left_ptr);
            break;
        case PointerShape::HorizontalSize:
            made = XCreateFontCursor(display_, XC_sb_h_double_arrow);
            break;
        case PointerShape::Move:
            made = XCreateFontCursor(display_, XC_fleur);
            break;
        case PointerShape::Hidden: {
            // A cursor with an all-clear mask.
            const char bits[1] = {0};
            // The same blank bitmap serves as picture and mask: a clear mask bit draws nothing, so
            // the colour does not matter. The pixmap can be freed at once, as the cursor does not
            // depend on it afterwards.
            Pixmap blank = XCreateBitmapFromData(display_, root_, bits, 1, 1);
            XColor black{};
            made = XCreatePixmapCursor(display_, blank, blank, &black, &black, 0, 0);
            XFreePixmap(display_, blank);
            break;
        }
    }
    cursors_[index] = made;
    return made;
}

// Gives null after printing the reason. The caller owns the window, and the connection keeps a
// plain pointer to it until forget().
std::unique_ptr<Window> X11Connection::createWindow(const WindowOptions& options) {
    if (broken_) {
        std::fprintf(stderr, "No window: the X server is gone\n");
        return nullptr;
    }
    // The protocol refuses a zero size and carries positions in 16 bits, so values out of range
    // are turned down here rather than cut on the way.
    const WindowRect& r = options.rect;
    if (r.width <= 0 || r.height <= 0 || r.width > kMaxWindowSide || r.height > kMaxWindowSide ||
        r.x < -kMaxWindowSide || r.x > kMaxWindowSide || r.y < -kMaxWindowSide ||
        r.y > kMaxWindowSide) {
        std::fprintf(stderr, "No window of %d x %d at (%d, %d)\n", r.width, r.height, r.x, r.y);
        return nullptr;
    }
    const ::Window parent = options.parent ? options.parent : root_;
    if (options.parent) {
        // A host's window id comes from outside: check that it names a window.
        XWindowAttributes attributes;
        ErrorTrap trap(display_);
        // Xlib returns 0 when the request fails, and the trap keeps the server's error from being
        // printed as well.
        if (!XGetWindowAttributes(display_, parent, &attributes) || trap.failed()) {
            std::fprintf(stderr, "No window: the parent window 0x%lx does not exist\n",
                         options.parent);
            return nullptr;
        }
    }

    XSetWindowAttributes a{};
    a.background_pixmap = None;  // exposures are painted from the caller's picture
    // Has to be set: the default border is copied from the parent, which the server refuses when
    // the parent has another depth.
    a.border_pixel = 0;
    a.colormap = colormap_;
    a.event_mask = kWindowEvents;
    // Override-redirect windows are left alone by the window manager; save_under lets the server
    // keep what they cover.
    a.override_redirect = options.overrideRedirect ? True : False;
    a.save_under = options.overrideRedirect ? True : False;
    const unsigned long mask =
        CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask | CWOverrideRedirect | CWSaveUnder;
    const ::Window id =
        XCreateWindow(display_, parent, r.x, r.y, unsigned(r.width), unsigned(r.height), 0, 24,
                      InputOutput, static_cast<Visual*>(visual_), mask, &a);
    if (id == None) {
        std::fprintf(stderr, "No window: the X server refused one\n");
        return nullptr;
    }
    std::unique_ptr<X11Window> window(new X11Window(*this, id, options));
    // handle() finds windows through this entry, so events for an id that is not in the map are
    // dropped.
    windows_[id] = window.get();
    return window;
}

// Called from release(). Clears the records that name this window, so that a later ungrab or leave
// event is not taken for the loss of a grab or press it held.
void X11Connection::forget(X11Window& window) {
    windows_.erase(window.id_);
    if (pointerGrab_.window == window.id_) pointerGrab_.window = 0;
    if (keyboardGrab_.window == window.id_) keyboardGrab_.window = 0;
    if (pressWindow_ == window.id_) {
        pressWindow_ = 0;
        pressed_ = 0;
    }
}

void X11Connection::deliver(X11Window& window, const WindowEvent& event) {
    // A copy: the callback may destroy the window and with it the original.
    auto callback = window.onEvent;
    if (callback) callback(event);
}

void X11Connection::reportGrabLost(Grab& grab) {
    // Our grab ended though we did not release it: the window that held it hears so.
    const unsigned long holder = grab.window;
    // Cleared before the callback, which may take a new grab: clearing afterwards would wipe out
    // the new record.
    grab.window = 0;
    auto grabbing = windows_.find(holder);
    if (grabbing == windows_.end()) return;
    WindowEvent lost;
    lost.type = WindowEventType::GrabLost;
    // The X event may concern another window, so the holder's own last known position is reported.
    lost.x = grabbing->second->lastX_;
    lost.y = grabbing->second->lastY_;
    deliver(*grabbing->second, lost);
}

void X11Connection::handle(XEvent& xe) {
    // Comes before the window lookup because this event is about the keyboard, not one of our
    // windows. The refresh drops the key table that Xlib has cached.
    if (xe.type == MappingNotify) {
        XRefreshKeyboardMapping(&xe.xmapping);
        return;
    }
    // Events still under way for a window that has been released find no entry and end here.
    auto it = windows_.find(xe.xany.window);
    if (it == windows_.end()) return;
    X11Window& window = *it->second;
    WindowEvent e;
    // Also remembers the position for a GrabLost that is sent later without coordinates of its
    // own.
    auto at = [&](int x, int y) {
        e.x = x;
        e.y = y;
        window.lastX_ = x;
        window.lastY_ = y;
    };

    switch (xe.type) {
        case ButtonPress: {
            const XButtonEvent& b = xe.xbutton;
            at(b.x, b.y);
            // The wheel arrives as presses of buttons 4 to 7, one per notch. Button 5 gives axis 1
            // and distance -1, button 6 gives axis 0 and distance 1. It never enters pressed_,
            // since it is not held.
            if (b.button >= 4 && b.button <= 7) {
                e.type = WindowEventType::Wheel;
                e.axis = b.button <= 5 ? 1 : 0;
                e.distance = (b.button == 4 || b.button == 6) ? 1.0f : -1.0f;
                e.buttons = heldButtons(b.state) | modifierBits(b.state);
                rememberPointer(b.x_root, b.y_root, e.buttons);
                break;
            }
            const std::int32_t bit = buttonBit(b.button);
            if (bit == 0) return;  // buttons 8 and up: nothing the kit knows
            e.type = WindowEventType::ButtonDown;
            e.buttons = bit | modifierBits(b.state);
            if (doubleClick_.press(window.id_, int(b.button), b.x_root, b.y_root, tickCountMs()))
                e.buttons |= kWindowDoubleClick;
            // Records which window is owed a release, so that the LeaveNotify case can tell when
            // another program's grab takes that release away.
            pressWindow_ = window.id_;
            pressed_ |= bit;
            rememberPointer(b.x_root, b.y_root, heldButtons(b.state) | bit | modifierBits(b.state));
            break;
        }
        case ButtonRelease: {
            const XButtonEvent& b = xe.xbutton;
            const std::int32_t bit = buttonBit(b.button);
            if (bit == 0) return;  // the wheel's releases
            at(b.x, b.y);
            e.type = WindowEventType::ButtonUp;
            e.buttons = bit | modifierBits(b.state);
            pressed_ &= ~bit;
            // The event names the button that went up, but the remembered state must not hold it:
            // releasing the left button alone reports the left bit and remembers no buttons.
            rememberPointer(b.x_root, b.y_root,
                            (heldButtons(b.state) & ~bit) | modifierBits(b.state));
            break;
        }
        case MotionNotify: {
            const XMotionEvent& m = xe.xmotion;
            at(m.x, m.y);
            e.type = WindowEventType::Motion;
            e.buttons = heldButtons(m.state) | modifierBits(m.state);
            rememberPointer(m.x_root, m.y_root, e.buttons);
            break;
        }
        case EnterNotify:
        case LeaveNotify: {
            const XCrossingEvent& c = xe.xcrossing;
            at(c.x, c.y);
            e.buttons = heldButtons(c.state) | modifierBits(c.state);
            rememberPointer(c.x_root, c.y_root, e.buttons);
            // An event's serial is that of the last request the server had handled. With our grab
            // sent as request 120, a crossing event of serial 118 was caused by something earlier
            // and says nothing about this grab.
            const bool ourGrab = pointerGrab_.window != 0 && c.serial >= pointerGrab_.serial;
            if (c.mode == NotifyUngrab && ourGrab) {
                // Our grab ended though we did not release it.
                reportGrabLost(pointerGrab_);
                // The callback may have destroyed this window, and window would then dangle. The
                // check uses the id in the event, which stays valid.
                if (windows_.find(c.window) == windows_.end()) return;
            } else if (c.mode == NotifyGrab && xe.type == LeaveNotify && !ourGrab &&
                       pressed_ != 0 && pressWindow_ == window.id_) {
                // Another program's grab took the pointer from under a held button: its
                // release will never reach us.
                pressed_ = 0;
                // Cleared before the callback, so that a press begun or a window destroyed there
                // finds the records settled.
                pressWindow_ = 0;
                WindowEvent lost;
                lost.type = WindowEventType::GrabLost;
                lost.x = c.x;
                lost.y = c.y;
                deliver(window, lost);
                if (windows_.find(c.window) == windows_.end()) return;
            }
            // The pointer went to or came from a child window. The grab checks above had to run
            // first, as a grab can end with this detail too.
            if (c.detail == NotifyInferior) return;  // still inside this window
            e.type = xe.type == EnterNotify ? WindowEventType::Enter : WindowEventType::Leave;
            break;
        }
        case KeyPress:
        case KeyRelease: {
            XKeyEvent& k = xe.xkey;
            KeySym key = NoSymbol;
            char buffer[64];
            // Input methods may be asked about presses only, so releases take the plain lookup and
            // carry no text.
            if (xe.type == KeyPress && window.ic_) {
                Status status = 0;
                std::vector<char> big;
                char* out = buffer;
                int n = Xutf8LookupString(window.ic_, &k, buffer, sizeof buffer, &key, &status);
                // On overflow n is the size needed, so the second call with a buffer of exactly
                // that size has room for all of the text.
                if (status == XBufferOverflow) {
                    big.resize(std::size_t(n));
                    out = big.data();
                    n = Xutf8LookupString(window.ic_, &k, out, n, &key, &status);
                }
                if (status == XLookupChars || status == XLookupBoth)
                    e.text.assign(out, std::size_t(std::max(n, 0)));
                // The lookup fills in key only for these two statuses; for any other its value
                // means nothing.
                if (status != XLookupKeySym && status != XLookupBoth) key = NoSymbol;
            } else {
                const int n = XLookupString(&k, buffer, sizeof buffer, &key, nullptr);
                if (xe.type == KeyPress) e.text = latin1ToUtf8(buffer, n);
            }
            if (!printable(e.text)) e.text.clear();
            e.type = xe.type == KeyPress ? WindowEventType::KeyDown : WindowEventType::KeyUp;
            at(k.x, k.y);
            e.buttons = heldButtons(k.state) | modifierBits(k.state);
            rememberPointer(k.x_root, k.y_root, e.buttons);
            e.virtualKey = virtualKeyOf(key);
            // Space is the one key reported both as a virtual key and as a character.
            if (e.virtualKey == VKEY_SPACE) {
                e.character = ' ';
            } else if (e.virtualKey == 0) {
                // The key symbol comes first, so Shift+A gives the character "a" while the text
                // says "A". The typed text helps out for symbols that characterOf() does not know,
                // such as the older Cyrillic ones.
                e.character = characterOf(key);
                if (e.character == 0) e.character = singleCodePoint(e.text);
            }
            // Drops keys with nothing to tell, such as AltGr, which has no virtual key here and
            // types nothing.
            if (e.virtualKey == 0 && e.character == 0 && e.text.empty()) return;
            break;
        }
        case FocusIn:
        case FocusOut: {
            const XFocusChangeEvent& f = xe.xfocus;
            // As with the pointer, the serial sets our grab apart from an earlier one. A grab's
            // end is no real focus change, so no focus event follows.
            if (f.mode == NotifyUngrab && keyboardGrab_.window != 0 &&
                f.serial >= keyboardGrab_.serial) {
                reportGrabLost(keyboardGrab_);
                return;
            }
            // Keyboard grabs (ours and others') move the focus for their time only; the
            // pointer's focus and inferiors' focus are not this window's.
            if (f.mode != NotifyNormal && f.mode != NotifyWhileGrabbed) return;
            if (f.detail == NotifyPointer || f.detail == NotifyInferior) return;
            e.type = xe.type == FocusIn ? kFocusInEvent : kFocusOutEvent;
            // The input context has to follow the window's focus, or the input method would go on
            // composing for a window that no longer has it.
            if (window.ic_) {
                if (xe.type == FocusIn)
                    XSetICFocus(window.ic_);
                else
                    XUnsetICFocus(window.ic_);
            }
            break;
        }
        case Expose: {
            const XExposeEvent& x = xe.xexpose;
            e.type = kExposeEvent;
            // Each exposed rectangle is passed on by itself; they are not gathered into one.
            e.rect = {x.x, x.y, x.width, x.height};
            break;
        }
        case ConfigureNotify: {
            const XConfigureEvent& c = xe.xconfigure;
            // The lookup went by the window the event was reported to, while c.window is the one
            // that changed.
            if (c.window != window.id_) return;
            e.type = WindowEventType::Configure;
            // The position can be relative to a window manager's frame rather than to the screen;
            // screenRect() asks for the screen position.
            e.rect = {c.x, c.y, c.width, c.height};
            break;
        }
        case UnmapNotify: {
            if (xe.xunmap.window != window.id_) return;
            e.type = WindowEventType::Unmap;
            // The server ends the grabs of a window that is no longer viewable.
            const bool heldGrab =
                pointerGrab_.window == window.id_ || keyboardGrab_.window == window.id_;
            if (pointerGrab_.window == window.id_) pointerGrab_.window = 0;
            if (keyboardGrab_.window == window.id_) keyboardGrab_.window = 0;
            if (pressWindow_ == window.id_) {
                pressWindow_ = 0;
                pressed_ = 0;
            }
            deliver(window, e);
            // Unmap goes out first and its callback may destroy the window, so the map is asked
            // again before window is touched.
            if (heldGrab && windows_.count(xe.xany.window)) {
                WindowEvent lost;
                lost.type = WindowEventType::GrabLost;
                lost.x = window.lastX_;
                lost.y = window.lastY_;
                deliver(window, lost);
            }
            return;
        }
        case ClientMessage: {
            const XClientMessageEvent& m = xe.xclient;
            // Format 32 means that the data are longs, the first of which names the protocol.
            if (m.message_type != atoms_.protocols || m.format != 32 ||
                Atom(m.data.l[0]) != atoms_.deleteWindow)
                return;
            // Only reports the wish to close: the window stays until its owner hides or destroys
            // it.
            e.type = WindowEventType::Close;
            break;
        }
        default:
            return;
    }
    deliver(window, e);
}

// ---- Window --------------------------------------------------------------------------------

X11Window::X11Window(X11Connection& connection, unsigned long id, const WindowOptions& options)
    : connection_(&connection),
      id_(id),
      managed_(options.parent == 0 && !options.overrideRedirect) {
    Display* d = connection.display_;
    const auto& atoms = connection.atoms_;
    XGCValues values{};
    // Keeps drawing with this context from producing GraphicsExpose and NoExpose events, which
    // handle() has no use for.
    values.graphics_exposures = False;
    gc_ = XCreateGC(d, id_, GCGraphicsExposures, &values);

    long events = kWindowEvents;
    if (connection.im_) {
        // With these styles the input method shows its own composing text and the window draws
        // none. If no context can be made, handle() falls back to Latin-1 text.
        ic_ = XCreateIC(connection.im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                        XNClientWindow, id_, XNFocusWindow, id_, nullptr);
        if (ic_) {
            unsigned long filter = 0;
            // A null answer means success. The input method may need further event types, and
            // XFilterEvent() can only pass on events that were selected.
            if (XGetICValues(ic_, XNFilterEvents, &filter, nullptr) == nullptr)
                events |= long(filter);
        }
    }
    XSelectInput(d, id_, events);

    if (options.transientFor) XSetTransientForHint(d, id_, options.transientFor);
    // Managed means a top-level window that the window manager handles. The properties below are
    // addressed to that manager, so embedded and override-redirect windows do without them.
    if (managed_) {
        Atom protocols[] = {atoms.deleteWindow};
        // Without this protocol a window manager typically closes a window by cutting the
        // program's whole connection; with it, a ClientMessage arrives.
        XSetWMProtocols(d, id_, protocols, 1);
        XWMHints hints{};
        hints.flags = InputHint | StateHint;
        hints.input = True;
        hints.initial_state = NormalState;
        XSetWMHints(d, id_, &hints);
        setSizeHints(options.rect);
        if (!options.resourceName.empty() || !options.resourceClass.empty()) {
            // Copies, because XClassHint wants writable characters; they only have to last until
            // the call returns.
            std::string name = options.resourceName;
            std::string resourceClass = options.resourceClass;
            XClassHint hint{};
            hint.res_name = name.data();
            hint.res_class = resourceClass.data();
            XSetClassHint(d, id_, &hint);
        }
        const Atom type = options.transientFor ? atoms.typeDialog : atoms.typeNormal;
        // Xlib expects format 32 data as an array of longs, even where a long has 64 bits. An Atom
        // is an unsigned long and fits, and the Motif hints below are longs for the same reason.
        XChangeProperty(d, id_, atoms.windowType, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&type), 1);
        if (!options.closeButton) {
            // Motif hints: functions given (flag 1), move (4) and minimise (8), no close.
            const long motif[5] = {1, 4 | 8, 0, 0, 0};
            XChangeProperty(d, id_, atoms.motifHints, atoms.motifHints, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(motif), 5);
        }
    }
    if (!options.title.empty()) setTitle(options.title);
}

X11Window::~X11Window() {
    release();
}

void X11Window::release() {
    // A second call does nothing: the connection's destructor may release a window whose own
    // destructor runs later. Afterwards connection_ is null, which the other methods take as a
    // sign to do nothing.
    if (connection_ == nullptr) return;
    X11Connection& c = *connection_;
    Display* d = c.display_;
    // Xlib's own memory is freed also when the server is gone (requests are dropped then).
    if (ic_) XDestroyIC(ic_);
    if (gc_) XFreeGC(d, gc_);
    // Needs connection_, so it runs before that is cleared below.
    releaseSharedImage();
    if (!c.broken_) {
        if (c.pointerGrab_.window == id_) XUngrabPointer(d, CurrentTime);
        if (c.keyboardGrab_.window == id_) XUngrabKeyboard(d, CurrentTime);
        // A host may have destroyed its window, and ours with it, before closing the editor.
        ErrorTrap trap(d);
        // The trap's destructor waits for the server, so an error from this request is counted
        // there and not printed.
        XDestroyWindow(d, id_);
    }
    c.forget(*this);
    connection_ = nullptr;
    ic_ = nullptr;
    gc_ = nullptr;
}

void X11Window::setSizeHints(const WindowRect& rect) {
    // The kit's pictures have one size: the window manager offers no resizing.
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr) return;
    // With the smallest and largest size equal, no other size is left to choose.
    hints->flags = PPosition | PSize | PMinSize | PMaxSize;
    hints->x = rect.x;
    hints->y = rect.y;
    hints->width = hints->min_width = hints->max_width = rect.width;
    hints->height = hints->min_height = hints->max_height = rect.height;
    XSetWMNormalHints(connection_->display_, id_, hints);
    XFree(hints);
}

void X11Window::show() {
    if (!connection_ || connection_->broken_) return;
    Display* d = connection_->display_;
    XMapRaised(d, id_);
    // Requests wait in Xlib's buffer, and without a flush the window might not appear until the
    // next call that sends them.
    XFlush(d);
}

void X11Window::hide() {
    if (!connection_ || connection_->broken_) return;
    Display* d = connection_->display_;
    // Besides unmapping, this tells the window manager to stop managing the window, which a plain
    // unmap does not do for a minimised one.
    if (managed_)
        XWithdrawWindow(d, id_, connection_->screen_);
    else
        XUnmapWindow(d, id_);
    XFlush(d);
}

void X11Window::setTitle(const std::string& title) {
    if (!connection_ || connection_->broken_) return;
    Display* d = connection_->display_;
    const auto* bytes = reinterpret_cast<const unsigned char*>(title.data());
    // At most 4096 bytes go out, so a title of 5000 loses its last 904.
    const int length = int(std::min<std::size_t>(title.size(), 4096));
    XChangeProperty(d, id_, connection_->atoms_.netWmName, connection_->atoms_.utf8String, 8,
                    PropModeReplace, bytes, length);
    // WM_NAME for window managers that know no better; Latin-1 by the letter of the rules,
    // but they all show it raw.
    XChangeProperty(d, id_, XA_WM_NAME, XA_STRING, 8, PropModeReplace, bytes, length);
    XFlush(d);
}

void X11Window::setRect(const WindowRect& rect) {
    if (!connection_ || connection_->broken_) return;
    // Sizes out of range are ignored and the window keeps its old rectangle.
    if (rect.width <= 0 || rect.height <= 0 || rect.width > kMaxWindowSide ||
        rect.height > kMaxWindowSide)
        return;
    Display* d = connection_->display_;
    // The hints go first: they still fix the old size, and the window manager could hold the
    // window to it.
    if (managed_) setSizeHints(rect);
    XMoveResizeWindow(d, id_, rect.x, rect.y, unsigned(rect.width), unsigned(rect.height));
    XFlush(d);
}

WindowRect X11Window::screenRect() const {
    if (!connection_ || connection_->broken_) return {};
    Display* d = connection_->display_;
    ErrorTrap trap(d);
    XWindowAttributes attributes{};
    int x = 0;
    int y = 0;
    ::Window child = None;
    // Translating the window's own corner to the root gives its place on the screen, whatever
    // frames or host windows surround it. The trap covers a window that its host has already
    // destroyed, for which the result is empty.
    if (!XGetWindowAttributes(d, id_, &attributes) ||
        !XTranslateCoordinates(d, id_, connection_->root_, 0, 0, &x, &y, &child))
        return {};
    return {x, y, attributes.width, attributes.height};
}

// The image keeps a pointer to info, so both live together on the heap and must not be moved or
// copied apart.
struct X11Window::SharedImage {
    XShmSegmentInfo info{};
    XImage* image = nullptr;
};

namespace {

// Frees an image made over a segment: Xlib would free its data and its segment record too,
// which are not Xlib's.
void destroySharedImage(XImage* image) {
    if (image == nullptr) return;
    image->data = nullptr;
    image->obdata = nullptr;
    XDestroyImage(image);
}

}  // namespace

void X11Window::present(const std::uint8_t* pixels, int width, int height, int stride,
                        const std::vector<WindowRect>& dirty) {
    // Reset first, so that every early return counts as not shared.
    lastPresentShared_ = false;
    if (!connection_ || connection_->broken_) return;
    // stride is in bytes and a pixel takes four: a width of 100 needs at least 400 bytes a row.
    // Rows may be longer than the picture is wide.
    if (pixels == nullptr || width <= 0 || height <= 0 || width > kMaxWindowSide ||
        height > kMaxWindowSide || stride / 4 < width)
        return;
    Display* d = connection_->display_;
    if (sharedImage(width, height)) {
        // The server reads the segment when it carries out a put: one round trip after the
        // last put and it is done with it.
        if (shmBusy_) XSync(d, False);
        shmBusy_ = false;
        XImage* image = shm_->image;
        // All rectangles are copied before the first put. If the two were mixed, copying a
        // rectangle that overlaps an earlier one could change pixels while the server is reading
        // them.
        for (const WindowRect& r : dirty) {
            const WindowRect c = clipTo(r, width, height);
            if (c.width == 0) continue;
            // Row by row, since the segment and the caller's picture may have different row
            // lengths. With 400 bytes a line, x = 3 in row 2 lies at 2 * 400 + 3 * 4 = 812.
            for (int y = c.y; y < c.y + c.height; ++y)
                std::memcpy(image->data + std::size_t(y) * std::size_t(image->bytes_per_line) +
                                std::size_t(c.x) * 4,
                            pixels + std::size_t(y) * std::size_t(stride) + std::size_t(c.x) * 4,
                            std::size_t(c.width) * 4);
        }
        for (const WindowRect& r : dirty) {
            const WindowRect c = clipTo(r, width, height);
            if (c.width == 0) continue;
            // False asks for no completion event; shmBusy_ and the sync before the next copy take
            // its place.
            XShmPutImage(d, id_, gc_, image, c.x, c.y, c.x, c.y, unsigned(c.width),
                         unsigned(c.height), False);
            shmBusy_ = true;
        }
        XFlush(d);
        lastPresentShared_ = true;
        return;
    }
    // An image over the caller's pixels; XPutImage reads them and never writes.
    XImage image{};
    image.width = width;
    image.height = height;
    image.xoffset = 0;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(const_cast<std::uint8_t*>(pixels));
    image.byte_order = LSBFirst;  // blue first in memory: the word's low byte
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = 24;
    image.bytes_per_line = stride;
    image.bits_per_pixel = 32;
    image.red_mask = 0xff0000;
    image.green_mask = 0xff00;
    image.blue_mask = 0xff;
    // Fills in the image's function pointers, which XPutImage() relies on.
    if (!XInitImage(&image)) return;
    for (const WindowRect& r : dirty) {
        const WindowRect c = clipTo(r, width, height);
        if (c.width == 0) continue;
        // The pixels are copied into the request, so the caller may reuse its buffer as soon as
        // present() returns.
        XPutImage(d, id_, gc_, &image, c.x, c.y, c.x, c.y, unsigned(c.width), unsigned(c.height));
    }
    XFlush(d);
}

// Makes shm_ ready for a picture of this size and returns true, or returns false with no segment
// held. The segment is kept from one present() to the next and replaced only when the size
// changes.
bool X11Window::sharedImage(int width, int height) {
    X11Connection& c = *connection_;
    // sharedMemory_ belongs to the connection and, once cleared, keeps all its windows on
    // XPutImage; the other flag holds for the whole process.
    if (!c.sharedMemory_ || !sharedMemoryAllowed.load()) {
        releaseSharedImage();
        return false;
    }
    if (shm_ != nullptr && shm_->image->width == width && shm_->image->height == height)
        return true;
    releaseSharedImage();
    Display* d = c.display_;
    auto shared = std::make_unique<SharedImage>();
    XShmSegmentInfo* info = &shared->info;
    // Made without pixels first, because only the finished image tells the length of a line and
    // thus the size of the segment.
    XImage* image = XShmCreateImage(d, static_cast<Visual*>(c.visual_), 24, ZPixmap, nullptr, info,
                                    unsigned(width), unsigned(height));
    // The kit's words as they are: 32 bits a pixel, red, green, blue where they are ours.
    if (image == nullptr || image->bits_per_pixel != 32 || image->red_mask != 0xff0000 ||
        image->green_mask != 0xff00 || image->blue_mask != 0xff) {
        destroySharedImage(image);
        // The pixel layout is the same for the connection's other windows, so trying again would
        // not help.
        c.sharedMemory_ = false;
        return false;
    }
    const std::size_t bytes = std::size_t(image->bytes_per_line) * std::size_t(height);
    info->shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    void* address = info->shmid >= 0 ? shmat(info->shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
    // shmat() reports failure with -1, not null. sharedMemory_ stays set here, because a shortage
    // of segments or memory may pass and the next present() can try again.
    if (address == reinterpret_cast<void*>(-1)) {
        if (info->shmid >= 0) shmctl(info->shmid, IPC_RMID, nullptr);
        destroySharedImage(image);
        return false;
    }
    info->shmaddr = image->data = static_cast<char*>(address);
    // The server only reads the pixels.
    info->readOnly = True;
    bool attached = false;
    {
        // A server on another machine cannot attach our memory: it answers with an error.
        ErrorTrap trap(d);
        // XShmAttach() merely sends the request. failed() waits for the answer, which also makes
        // sure that the server has attached before the segment is marked for removal below.
        attached = XShmAttach(d, info) && !trap.failed();
    }
    // Attached (or refused) by now: the segment goes as soon as both sides have let go of it,
    // however the process ends.
    shmctl(info->shmid, IPC_RMID, nullptr);
    if (!attached) {
        shmdt(address);
        destroySharedImage(image);
        c.sharedMemory_ = false;
        return false;
    }
    shared->image = image;
    // Ownership passes to shm_, and releaseSharedImage() deletes it.
    shm_ = shared.release();
    shmBusy_ = false;
    return true;
}

void X11Window::releaseSharedImage() {
    if (shm_ == nullptr) return;
    // connection_ must still be set here, even if the server is gone.
    Display* d = connection_->display_;
    // The server detaches after the puts before it; our mapping is ours to drop at once.
    if (!connection_->broken_) {
        ErrorTrap trap(d);
        XShmDetach(d, &shm_->info);
    }
    // The segment was marked for removal when it was made, so it vanishes once the server has
    // detached too.
    shmdt(shm_->info.shmaddr);
    destroySharedImage(shm_->image);
    delete shm_;
    shm_ = nullptr;
    shmBusy_ = false;
}

void X11Window::setPointerShape(PointerShape shape) {
    if (!connection_ || connection_->broken_) return;
    XDefineCursor(connection_->display_, id_, connection_->cursor(shape));
    XFlush(connection_->display_);
}

void X11Window::warpPointer(int x, int y) {
    if (!connection_ || connection_->broken_) return;
    // The position is relative to this window. The server answers with ordinary motion events, as
    // if the user had moved the pointer.
    XWarpPointer(connection_->display_, None, id_, 0, 0, 0, 0, x, y);
    XFlush(connection_->display_);
}

bool X11Window::grabPointer() {
    constexpr unsigned events =
        ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
    return takeGrab(&X11Connection::pointerGrab_, [this](Display* d) {
        // The first False sends all pointer events to this window, in its own coordinates, even
        // over our other windows. The asynchronous modes keep events flowing during the grab.
        return XGrabPointer(d, id_, False, events, GrabModeAsync, GrabModeAsync, None, None,
                            CurrentTime);
    });
}

void X11Window::ungrabPointer() {
    releaseGrab(&X11Connection::pointerGrab_, XUngrabPointer);
}

bool X11Window::grabKeyboard() {
    return takeGrab(&X11Connection::keyboardGrab_, [this](Display* d) {
        return XGrabKeyboard(d, id_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    });
}

void X11Window::ungrabKeyboard() {
    releaseGrab(&X11Connection::keyboardGrab_, XUngrabKeyboard);
}

bool X11Window::takeGrab(X11Connection::Grab X11Connection::*grab,
                         const std::function<int(_XDisplay*)>& request) {
    if (!connection_ || connection_->broken_) return false;
    Display* d = connection_->display_;
    // Read before the request is made, since this is the number the grab itself will carry;
    // handle() compares event serials with it.
    const unsigned long serial = NextRequest(d);
    // Waits for the server's answer. A refusal, for instance because another program holds the
    // grab, leaves the old record as it was.
    if (request(d) != GrabSuccess) return false;
    connection_->*grab = {id_, serial};
    return true;
}

void X11Window::releaseGrab(X11Connection::Grab X11Connection::*grab,
                            int (*release)(_XDisplay*, unsigned long)) {
    // Only the window on record may end the grab. The record is cleared before the request goes
    // out, so the ungrab events that follow are not mistaken for a lost grab.
    if (!connection_ || connection_->broken_ || (connection_->*grab).window != id_) return;
    (connection_->*grab).window = 0;
    release(connection_->display_, CurrentTime);
    XFlush(connection_->display_);
}

bool X11Window::grabKey(std::uint32_t character, std::int32_t modifiers) {
    if (!connection_ || connection_->broken_) return false;
    // Latin-1 characters are their own key symbols.
    if (character < 0x20 || character > 0xFF) return false;
    Display* d = connection_->display_;
    const KeySym symbol = character;
    const KeyCode code = XKeysymToKeycode(d, symbol);
    // No key of the current layout gives this character.
    if (code == 0) return false;
    unsigned mask = 0;
    if (modifiers & kWindowShift) mask |= ShiftMask;
    if (modifiers & kWindowControl) mask |= ControlMask;
    if (modifiers & kWindowAlt) mask |= Mod1Mask;
    // A character on the shifted level of its key ("?" over "/") is typed with Shift.
    if (XkbKeycodeToKeysym(d, code, 0, 0) != symbol && XkbKeycodeToKeysym(d, code, 0, 1) == symbol)
        mask |= ShiftMask;
    // Caps Lock and Num Lock must not hide the key.
    ErrorTrap trap(d);
    // A key grab matches its modifiers exactly, so each state of the two locks needs a grab of its
    // own: for Control they are Control alone, with Lock, with Mod2 and with both. Mod2 is where
    // Num Lock usually sits.
    for (const unsigned locks :
         {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)})
        XGrabKey(d, code, mask | locks, id_, True, GrabModeAsync, GrabModeAsync);
    // Waits for the answers to all four; the server refuses a combination that another program has
    // already grabbed.
    return !trap.failed();
}

void X11Window::takeFocus() {
    if (!connection_ || connection_->broken_) return;
    Display* d = connection_->display_;
    ::Window current = None;
    int revert = RevertToParent;
    XGetInputFocus(d, &current, &revert);
    // Already focused: there is nothing to take, and saving would make the window its own
    // predecessor.
    if (current == id_) return;
    // Focusing a window that is not viewable is an error; such a window cannot type anyway.
    ErrorTrap trap(d);
    XSetInputFocus(d, id_, RevertToParent, CurrentTime);
    if (trap.failed()) return;
    // Only the first taking is remembered. If the focus came from A, moved on to B and is taken
    // again, giveBackFocus() still returns it to A.
    if (!focusSaved_) {
        focusSaved_ = true;
        previousFocus_ = current;
        previousRevert_ = revert;
    }
}

void X11Window::giveBackFocus() {
    if (!connection_ || connection_->broken_ || !focusSaved_) return;
    // Cleared before the checks below, so a saved focus is used up even when it is not given back.
    focusSaved_ = false;
    Display* d = connection_->display_;
    ::Window current = None;
    int revert = RevertToParent;
    XGetInputFocus(d, &current, &revert);
    if (current != id_) return;  // someone moved it meanwhile: leave it there
    ErrorTrap trap(d);
    XSetInputFocus(d, previousFocus_, previousRevert_, CurrentTime);
    // The window that had it is gone: the root's pointer focus is the server's own default.
    if (trap.failed()) XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
}

// ---- Factory -------------------------------------------------------------------------------

std::unique_ptr<WindowConnection> openX11Connection() {
    // The result is null when the display cannot be opened or has no fitting visual.
    return X11Connection::open();
}

std::unique_ptr<WindowConnection> openSystemConnection() {
    return openX11Connection();
}

}  // namespace platform
