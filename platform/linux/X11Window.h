#pragma once
// Windows on an X display through Xlib, monitors through XRandR. One X11Connection is one
// Display connection, used by one thread only (the GUI thread: no XInitThreads); only
// lastPointer() may be read from other threads. Pictures go to the server from a 24-bit
// TrueColor visual whose pixels are the kit's 32-bit blue, green, red, alpha words: through a
// shared-memory segment of the window (the MIT-SHM extension) where the server offers it and can
// attach one, else with XPutImage over the connection.
//
// Xlib's process-wide protocol-error handler is replaced while a connection is open: errors on
// our displays print one line on standard error and are otherwise ignored (a host must not die
// of a window that vanished under us); errors on other displays go to the handler that was
// installed before. A connection whose server goes away stops dispatching instead of ending
// the process.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/DoubleClick.h"
#include "platform/PointerCache.h"
#include "platform/Window.h"

// Xlib's types, declared here so that users of this header need not see Xlib.
struct _XDisplay;
struct _XIM;
struct _XIC;
struct _XGC;
union _XEvent;

namespace platform {

class X11Window;

// Whether presents may go through shared memory (the default). Tests turn it off to take the
// XPutImage path on a server that offers the extension; it counts for segments made afterwards.
void setX11SharedMemoryAllowed(bool allowed);
// Whether the window's last present went through its shared-memory segment (tests).
bool presentedThroughSharedMemory(const Window& window);

class X11Connection final : public WindowConnection {
public:
    // nullptr with one line on standard error when the display does not open or has no 24-bit
    // TrueColor visual.
    static std::unique_ptr<X11Connection> open();
    ~X11Connection() override;
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    std::unique_ptr<Window> createWindow(const WindowOptions& options) override;
    WaitHandle fd() const override;
    void dispatch() override;
    bool hasQueuedEvents() const override;
    void waitAndDispatch(int timeoutMs) override;
    void flush() override;
    WindowRect monitorAt(int x, int y) const override;
    WindowRect screen() const override;
    void lastPointer(int& x, int& y, std::int32_t& buttons) const override;
    int doubleClickMs() const override { return doubleClick_.intervalMs(); }
    void setDoubleClickMs(int ms) override { doubleClick_.setIntervalMs(ms); }

    // The server went away; nothing more is dispatched.
    bool broken() const override { return broken_; }

private:
    friend class X11Window;
    X11Connection() = default;

    void handle(_XEvent& event);
    void deliver(X11Window& window, const WindowEvent& event);
    void rememberPointer(int rootX, int rootY, std::int32_t buttons);
    unsigned long cursor(PointerShape shape);
    void forget(X11Window& window);
    static void onServerGone(_XDisplay* display, void* self);

    _XDisplay* display_ = nullptr;
    int screen_ = 0;
    unsigned long root_ = 0;
    void* visual_ = nullptr;  // Visual*
    unsigned long colormap_ = 0;
    bool ownColormap_ = false;
    _XIM* im_ = nullptr;
    unsigned long cursors_[4] = {};
    struct Atoms {
        unsigned long protocols, deleteWindow, netWmName, utf8String, windowType, typeDialog,
            typeNormal, motifHints;
    } atoms_{};
    bool randrMonitors_ = false;  // the server answers XRRGetMonitors (RandR 1.5)
    // The server offers MIT-SHM with pixmap-less images in our byte order, and no attach has
    // failed on this connection yet (a remote server cannot see our memory).
    bool sharedMemory_ = false;
    bool broken_ = false;

    std::map<unsigned long, X11Window*> windows_;
    DoubleClickDetector doubleClick_;

    // An explicit grab: the window holding it (0: none) and the first request serial after it
    // was asked for (events older than that belong to an earlier grab).
    struct Grab {
        unsigned long window = 0;
        unsigned long serial = 0;
    };
    Grab pointerGrab_;
    Grab keyboardGrab_;
    void reportGrabLost(Grab& grab);
    // Buttons pressed in one of our windows and not yet released (the server's implicit grab).
    unsigned long pressWindow_ = 0;
    std::int32_t pressed_ = 0;

    PointerCache pointer_;
};

class X11Window final : public Window {
public:
    ~X11Window() override;
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    unsigned long id() const override { return id_; }
    void show() override;
    void hide() override;
    void setTitle(const std::string& title) override;
    void setRect(const WindowRect& rect) override;
    WindowRect screenRect() const override;
    void present(const std::uint8_t* pixels, int width, int height, int stride,
                 const std::vector<WindowRect>& dirty) override;
    void setPointerShape(PointerShape shape) override;
    void warpPointer(int x, int y) override;
    bool grabPointer() override;
    void ungrabPointer() override;
    bool grabKeyboard() override;
    void ungrabKeyboard() override;
    void takeFocus() override;
    void giveBackFocus() override;
    bool grabKey(std::uint32_t character, std::int32_t modifiers) override;

private:
    friend class X11Connection;
    X11Window(X11Connection& connection, unsigned long id, const WindowOptions& options);
    void release();  // frees the X resources; the window is inert afterwards
    void setSizeHints(const WindowRect& rect);
    // Asks the server for a grab (request returns its status) and records it in the
    // connection's member; releases a grab this window holds with the X call that ends it.
    bool takeGrab(X11Connection::Grab X11Connection::*grab,
                  const std::function<int(_XDisplay*)>& request);
    void releaseGrab(X11Connection::Grab X11Connection::*grab,
                     int (*release)(_XDisplay*, unsigned long));
    // The shared-memory image of width x height, made (again) when it has another size; false
    // when there can be none.
    bool sharedImage(int width, int height);
    void releaseSharedImage();
    friend bool presentedThroughSharedMemory(const Window& window);

    X11Connection* connection_;
    unsigned long id_;
    bool managed_;  // a top-level window the window manager decorates
    _XGC* gc_ = nullptr;
    _XIC* ic_ = nullptr;
    // The last pointer position seen in this window's events (window coordinates).
    int lastX_ = 0;
    int lastY_ = 0;
    // The focus takeFocus replaced.
    bool focusSaved_ = false;
    unsigned long previousFocus_ = 0;
    int previousRevert_ = 0;
    // The shared-memory present: the image over the segment, and whether the server may still
    // be reading it (a put since the last round trip).
    struct SharedImage;
    SharedImage* shm_ = nullptr;
    bool shmBusy_ = false;
    bool lastPresentShared_ = false;
};

}  // namespace platform
