#pragma once
// A window that a modal job of the kit draws itself (the message box, the kit's file dialog).
//
// With a frame it lives on the frame's connection, transient for the frame's window, and holds the
// frame's view lock from construction to destruction; it waits with the frame's modal rounds, so
// every open frame keeps repainting its exposures while the job runs. Without a frame (or when
// the frame has no window) it opens a connection of its own and waits on that one; frames are
// not repainted then. Either way it is used by one thread: the frame's GUI thread, or the caller.
//
// A modeless one (a warning box in a host's window) lives on the frame's connection too, but takes
// no lock and has no rounds of its own: the frame's watch of its connection on the GUI thread's
// loop delivers its events, and the thread goes on meanwhile. Close it before the frame closes
// its window (the connection goes with the window).
//
// The owner draws through `draw` into the window's picture; `invalid()` asks for a redraw before
// the next round (a modeless window redraws at once). Exposures are repainted from the picture. The
// window takes the keyboard focus when it is first exposed and gives it back when it goes.

#include "kit/gui/CBitmap.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace platform {
class Window;
class WindowConnection;
struct WindowEvent;
}  // namespace platform

class CDrawContext;
class CFrame;

class KitModalWindow {
public:
    // frame: whose connection and lock to use; null (or a frame without a window): a connection
    // of its own.
    enum class Mode { Modal, Modeless };
    explicit KitModalWindow(CFrame* frame, Mode mode = Mode::Modal);
    ~KitModalWindow();
    KitModalWindow(const KitModalWindow&) = delete;
    KitModalWindow& operator=(const KitModalWindow&) = delete;

    // Creates and shows a top-level window of width x height pixels with the title, centred over
    // the frame's window (or on the monitor the pointer was last seen on) and kept on that
    // monitor. False when there is no display or the window system refused the window.
    bool open(const std::string& title, int width, int height);

    // Every event of the window but Expose (which repaints from the picture).
    std::function<void(const platform::WindowEvent&)> onEvent;
    // Paints the whole picture; the context's clip is the picture.
    std::function<void(CDrawContext&)> draw;

    // The picture is redrawn before the next round (a modeless window's at once).
    void invalid();
    // Rounds of waiting (up to a tenth of a second each) and delivering, until done() answers
    // true or platform::modalEndRequested(); both are asked before every round.
    void runUntil(const std::function<bool()>& done);

    int width() const { return picture_ ? picture_->getWidth() : 0; }
    int height() const { return picture_ ? picture_->getHeight() : 0; }
    // The window, or null before open() succeeded.
    platform::Window* window() const { return window_.get(); }
    // Whether it uses the frame's connection (false: a connection of its own).
    bool onFrameConnection() const { return frame_ != nullptr; }

private:
    void handle(const platform::WindowEvent& event);
    void redraw();

    CFrame* frame_ = nullptr;  // null when the window has a connection of its own
    std::unique_lock<std::recursive_timed_mutex> frameLock_;
    std::unique_ptr<platform::WindowConnection> ownConnection_;
    platform::WindowConnection* connection_ = nullptr;
    std::unique_ptr<platform::Window> window_;
    std::unique_ptr<CBitmap> picture_;
    bool invalid_ = true;
    bool focusTaken_ = false;
    bool modeless_ = false;
};
