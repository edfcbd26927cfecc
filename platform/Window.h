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

namespace platform {

class RunLoop;

// What AEffEditor::open's opaque parent points to: the host's window (0: the editor makes a
// top-level window of its own) and the loop of the GUI thread, which carries the frame's
// connection and timers.
struct WindowParent {
    unsigned long window = 0;
    RunLoop* loop = nullptr;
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
    // code point, lower case for letters; 0 for none), the UTF-8 text the input method gave.
    int virtualKey = 0;
    std::uint32_t character = 0;
    std::string text;
    // Expose and Configure.
    WindowRect rect;
};

enum class PointerShape { Default, HorizontalSize, Move, Hidden };

struct WindowOptions {
    unsigned long parent = 0;  // host window to embed into; 0: a top-level window
    WindowRect rect;           // position (relative to the parent, or on the screen) and size
    std::string title;         // top-level windows
    bool overrideRedirect = false;  // pop-ups, drag images: no window manager decoration
    unsigned long transientFor = 0;  // dialogs: stay above this window
    bool closeButton = true;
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
    // Pointer and keyboard grabs for modal jobs; false when the window system refused.
    virtual bool grabPointer() = 0;
    virtual void ungrabPointer() = 0;
    virtual bool grabKeyboard() = 0;
    virtual void ungrabKeyboard() = 0;
    // Takes the keyboard focus (inside a host's window too); giveBackFocus returns it to
    // whichever window had it before.
    virtual void takeFocus() = 0;
    virtual void giveBackFocus() = 0;
    // Called with every event of this window, on the connection's thread.
    std::function<void(const WindowEvent&)> onEvent;
};

class WindowConnection {
public:
    virtual ~WindowConnection() = default;
    // A new window, or nullptr when the window system refused (the reason on standard error).
    virtual std::unique_ptr<Window> createWindow(const WindowOptions& options) = 0;
    // The descriptor to watch for events (-1 when there is none) and the work to do when it is
    // readable: reads and delivers every pending event.
    virtual int fd() const = 0;
    virtual void dispatch() = 0;
    // Waits up to timeoutMs for an event (the modal loops), then delivers what came.
    virtual void waitAndDispatch(int timeoutMs) = 0;
    // Sends pending requests to the server.
    virtual void flush() = 0;
    // The monitor rectangle holding the point (x, y) on the screen.
    virtual WindowRect monitorAt(int x, int y) const = 0;
    // The whole screen.
    virtual WindowRect screen() const = 0;
    // The last pointer position (screen coordinates) and kit button word seen in an event; safe
    // to read from any thread.
    virtual void lastPointer(int& x, int& y, std::int32_t& buttons) const = 0;
    // Window system's double-click time in milliseconds.
    virtual int doubleClickMs() const = 0;
};

// Opens a connection to the display of $DISPLAY; nullptr with one line on standard error when
// there is none or it has no 24-bit TrueColor visual.
std::unique_ptr<WindowConnection> openX11Connection();

// What kit frames open their connection with. Tests install a factory of scripted connections;
// by default it is openX11Connection.
using ConnectionFactory = std::function<std::unique_ptr<WindowConnection>()>;
void setConnectionFactory(ConnectionFactory factory);
std::unique_ptr<WindowConnection> openWindowConnection();

}  // namespace platform
