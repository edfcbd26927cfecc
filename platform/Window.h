#pragma once
// Windows on the display: the seam between the GUI kit and the window system. One
// WindowConnection per kit frame (an X connection, used by the GUI thread only); the frame's own
// window and every window it opens for a modal job (pop-up menu, message box, dialog, drag image)
// live on it. The X11 implementation is in X11Window.cpp; tests use the scripted one
// (ScriptedWindow.h), which records what the kit does and lets a test feed events.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/WakeEvent.h"  // WaitHandle

namespace platform {

class RunLoop;

// What AEffEditor::open's opaque parent points to: the host's window (an X11 window id or an HWND;
// 0: the editor makes a top-level window of its own) and the loop of the GUI thread, which
// carries the frame's connection and timers.
struct WindowParent {
    std::uintptr_t window = 0;
    RunLoop* loop = nullptr;
    // For a top-level window of a program's own (window 0): its position on the screen, its
    // title, the class hint the window manager groups it by (empty: none), and the window it
    // stays above (0: none).
    int x = 0;
    int y = 0;
    std::string title{};
    std::string resourceName{};
    std::string resourceClass{};
    std::uintptr_t transientFor = 0;
};

struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

enum class WindowEventType {
    ButtonDown,  // button 1-3 pressed
    ButtonUp,
    Motion,
    Enter,
    Leave,
    Wheel,  // axis and distance
    KeyDown,
    KeyUp,
    FocusIn,
    FocusOut,
    Expose,     // rect needs repainting
    Configure,  // new size (and position)
    Close,      // the user asked to close a top-level window
    Unmap,
    GrabLost,  // a pointer grab ended without our asking
};

// Bits of WindowEvent::buttons (the kit's own values).
inline constexpr std::int32_t kWindowLeftButton = 2;
inline constexpr std::int32_t kWindowMiddleButton = 4;
inline constexpr std::int32_t kWindowRightButton = 8;
inline constexpr std::int32_t kWindowShift = 16;
inline constexpr std::int32_t kWindowControl = 32;
inline constexpr std::int32_t kWindowAlt = 64;
inline constexpr std::int32_t kWindowSuper = 128;
inline constexpr std::int32_t kWindowDoubleClick = 0x400;

struct WindowEvent {
    WindowEventType type = WindowEventType::Motion;
    // Pointer position in the window's coordinates.
    int x = 0;
    int y = 0;
    // The kit's button word: 2/4/8 left/middle/right held (for ButtonDown/Up the button that
    // changed), modifiers 16 Shift, 32 Control, 64 Alt, 128 Super, 0x400 a double click.
    std::int32_t buttons = 0;
    // Wheel: axis 0 horizontal, 1 vertical; distance +1 up/left, -1 down/right.
    int axis = 1;
    float distance = 0.0f;
    // Keys: a virtual key (VKEY_* of the plug-in interface, 0 for none), the character (Unicode
    // code point, lower case for letters; 0 for none and for virtual keys other than Space),
    // the printable UTF-8 text the input method gave (KeyDown only; never control characters).
    int virtualKey = 0;
    std::uint32_t character = 0;
    std::string text;
    // Expose and Configure.
    WindowRect rect;
};

enum class PointerShape { Default, HorizontalSize, Move, Hidden };

struct WindowOptions {
    unsigned long parent = 0;        // host window to embed into; 0: a top-level window
    WindowRect rect;                 // position (relative to the parent, or on the screen) and size
    std::string title;               // top-level windows
    bool overrideRedirect = false;   // pop-ups, drag images: no window manager decoration
    unsigned long transientFor = 0;  // dialogs: stay above this window
    bool closeButton = true;
    // Top-level windows: the class hint (WM_CLASS) as resource name and class; none when empty.
    std::string resourceName{};
    std::string resourceClass{};
};

class Window {
public:
    virtual ~Window() = default;
    // The window system's id (the X window id).
    virtual unsigned long id() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void setTitle(const std::string& title) = 0;
    virtual void setRect(const WindowRect& rect) = 0;
    // The window's top-left corner on the screen.
    virtual WindowRect screenRect() const = 0;
    // Shows the parts `dirty` of a 32-bit picture (bytes blue, green, red, alpha; rows top-down,
    // `stride` bytes apart) whose top-left is the window's top-left.
    virtual void present(const std::uint8_t* pixels, int width, int height, int stride,
                         const std::vector<WindowRect>& dirty) = 0;
    virtual void setPointerShape(PointerShape shape) = 0;
    // Moves the pointer to (x, y) in the window's coordinates.
    virtual void warpPointer(int x, int y) = 0;
    // Pointer and keyboard grabs for modal jobs; false when the window system refused. While
    // the pointer is grabbed every pointer event goes to this window, in its coordinates (also
    // outside it). A grab that ends without ungrabPointer/ungrabKeyboard (another program's
    // grab, the window hidden) gives GrabLost; so does another program's grab taking the
    // pointer while a button pressed in this window is held.
    virtual bool grabPointer() = 0;
    virtual void ungrabPointer() = 0;
    virtual bool grabKeyboard() = 0;
    virtual void ungrabKeyboard() = 0;
    // Takes the keyboard focus (inside a host's window too); giveBackFocus returns it to
    // whichever window had it before.
    virtual void takeFocus() = 0;
    virtual void giveBackFocus() = 0;
    // Makes a key (a Latin-1 character, typed with the kit's modifier bits; Shift added where
    // the character needs it) come to this top-level window's program while the keyboard focus
    // is anywhere inside the window, also in windows of other programs embedded there (a
    // plug-in's editor). Inside the program's own windows the key goes where it would anyway.
    // False when the window system refused or cannot type the character.
    virtual bool grabKey(std::uint32_t /*character*/, std::int32_t /*modifiers*/) { return false; }
    // Called with every event of this window, on the connection's thread. The callback may
    // destroy this window (and open others), but not the connection.
    std::function<void(const WindowEvent&)> onEvent;
};

class WindowConnection {
public:
    virtual ~WindowConnection() = default;
    // A new window, or nullptr when the window system refused (the reason on standard error).
    virtual std::unique_ptr<Window> createWindow(const WindowOptions& options) = 0;
    // The descriptor to watch for events (-1 when there is none) and the work to do when it is
    // readable: reads and delivers every pending event. The window system's library may read
    // events off the descriptor while it waits for a reply to another request, so the
    // descriptor alone does not tell that events wait: whoever watches it also calls dispatch()
    // after its own work (a frame from its idle timer); dispatch() is cheap when nothing waits.
    // When the window system goes away fd() answers -1 from then on: the watcher unwatches the
    // descriptor it had (which stays readable) and modal loops end.
    virtual WaitHandle fd() const = 0;
    virtual void dispatch() = 0;
    // True when events already read off the descriptor wait for dispatch(): a watcher that made
    // requests after its dispatch() looks here before it waits on the descriptor again.
    virtual bool hasQueuedEvents() const = 0;
    // Waits up to timeoutMs for an event (the modal loops), then delivers what came. Returns at
    // once when the connection is lost.
    virtual void waitAndDispatch(int timeoutMs) = 0;
    // Sends pending requests to the server.
    virtual void flush() = 0;
    // The monitor rectangle holding the point (x, y) on the screen.
    virtual WindowRect monitorAt(int x, int y) const = 0;
    // The whole screen.
    virtual WindowRect screen() const = 0;
    // The last pointer position (screen coordinates) and kit button word seen in an event (the
    // buttons held after it, with the modifiers); safe to read from any thread.
    virtual void lastPointer(int& x, int& y, std::int32_t& buttons) const = 0;
    // The double-click time in milliseconds (default 400): a second press of one button within
    // it and within 4 pixels of the first carries kWindowDoubleClick.
    virtual int doubleClickMs() const = 0;
    virtual void setDoubleClickMs(int ms) = 0;
    // The window system went away: nothing more will be delivered, so a modal loop waiting for
    // an event of this connection must end.
    virtual bool broken() const { return false; }
};

// Opens a connection to the display of $DISPLAY; nullptr with one line on standard error when
// there is none or it has no 24-bit TrueColor visual (Linux).
std::unique_ptr<WindowConnection> openX11Connection();

// A connection to the system's own window system: openX11Connection on Linux, the thread's
// windows of the Windows API on Windows.
std::unique_ptr<WindowConnection> openSystemConnection();

// What kit frames open their connection with. Tests install a factory of scripted connections;
// by default it is openSystemConnection.
using ConnectionFactory = std::function<std::unique_ptr<WindowConnection>()>;
void setConnectionFactory(ConnectionFactory factory);
std::unique_ptr<WindowConnection> openWindowConnection();

}  // namespace platform
