#pragma once
// A window system for tests without a display. It records what the kit does to its windows
// (options, titles, shows, presented pixels, pointer shapes, warps, grabs, focus) and lets the
// test feed events: post() queues an event that dispatch() delivers, deliver() calls the
// window's onEvent at once.
//
// Like the X11 connection it marks a second press of one button within the double-click time
// (platform::tickCountMs, so a TestClock drives it) and 4 pixels with kWindowDoubleClick, and
// it caches the last pointer position (window's screen origin plus the event's position) and
// button word from the events it delivers.
//
// What a display would say on its own is posted too: show() of a hidden window posts an Expose
// of the whole window, hide() of a shown one an Unmap, setRect() a Configure with the new rect.
//
// fd() is a wake event, ready while posted events wait: a RunLoop watching it dispatches them
// as it would an X connection's. waitAndDispatch() never waits: when nothing is queued it calls
// the test's whenWaiting hook (which may post the next event of a modal dialogue) once, then
// delivers what is queued.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/DoubleClick.h"
#include "platform/PointerCache.h"
#include "platform/Window.h"

namespace platform {

// What one scripted window saw. Outlives the window (destroyed becomes true).
struct ScriptedWindowRecord {
    unsigned long id = 0;
    WindowOptions options;
    std::string title;
    WindowRect rect;  // as created or last set
    bool shown = false;
    bool destroyed = false;
    int showCount = 0;
    // Every present's dirty rectangles, clipped to the picture, in order.
    std::vector<std::vector<WindowRect>> presents;
    // What the window shows: the picture's parts presented so far (BGRA, tightly packed rows,
    // the size of the last present's picture; parts never presented are 0).
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    PointerShape pointerShape = PointerShape::Default;
    std::vector<std::pair<int, int>> warps;
    bool pointerGrabbed = false;
    bool keyboardGrabbed = false;
    bool focused = false;  // between takeFocus and giveBackFocus
    // Every grabKey: the character and the modifier bits.
    std::vector<std::pair<std::uint32_t, std::int32_t>> keyGrabs;
    int focusTakes = 0;

    // The pixel at (x, y) as a 0xAARRGGBB word; 0 outside the picture.
    std::uint32_t pixel(int x, int y) const;
};

class ScriptedConnection;

class ScriptedWindow final : public Window {
public:
    ~ScriptedWindow() override;
    unsigned long id() const override { return record_->id; }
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
    friend class ScriptedConnection;
    ScriptedWindow(ScriptedConnection& connection, std::shared_ptr<ScriptedWindowRecord> record)
        : connection_(&connection), record_(std::move(record)) {}
    ScriptedConnection* connection_;
    std::shared_ptr<ScriptedWindowRecord> record_;
};

class ScriptedConnection final : public WindowConnection {
public:
    ScriptedConnection();
    ~ScriptedConnection() override;
    ScriptedConnection(const ScriptedConnection&) = delete;
    ScriptedConnection& operator=(const ScriptedConnection&) = delete;

    std::unique_ptr<Window> createWindow(const WindowOptions& options) override;
    WaitHandle fd() const override { return wake_.handle(); }
    void dispatch() override;
    bool hasQueuedEvents() const override { return !queue_.empty(); }
    void waitAndDispatch(int timeoutMs) override;
    void flush() override { ++flushes; }
    WindowRect monitorAt(int x, int y) const override;
    WindowRect screen() const override { return screen_; }
    void lastPointer(int& x, int& y, std::int32_t& buttons) const override;
    int doubleClickMs() const override { return doubleClick_.intervalMs(); }
    void setDoubleClickMs(int ms) override { doubleClick_.setIntervalMs(ms); }

    // ---- For the test ----
    // Queues an event for the window with this id; dispatch() delivers it (dropped if the
    // window is gone by then).
    void post(unsigned long window, const WindowEvent& event);
    // Queues an event without making the descriptor readable, as Xlib keeps the events it read
    // while it waited for a reply.
    void postUnsignalled(unsigned long window, const WindowEvent& event) {
        queue_.emplace_back(window, event);
    }
    // Delivers an event to the window at once; false when there is no such window.
    bool deliver(unsigned long window, const WindowEvent& event);
    std::size_t queued() const { return queue_.size(); }
    // Every window created, in order (the first has the lowest id).
    const std::vector<std::shared_ptr<ScriptedWindowRecord>>& windows() const { return records_; }
    // The record of a window id, or nullptr.
    const ScriptedWindowRecord* record(unsigned long window) const;
    // The live window with this id, or nullptr.
    Window* window(unsigned long id) const;
    // Monitors for monitorAt (default: one, the whole screen); the screen.
    void setMonitors(std::vector<WindowRect> monitors) { monitors_ = std::move(monitors); }
    void setScreen(const WindowRect& screen) { screen_ = screen; }
    // Sets the cached pointer as if an event had said so.
    void setPointer(int x, int y, std::int32_t buttons);
    // Refuses the next createWindow calls (nullptr) while set.
    bool refuseWindows = false;
    // Refuses grabs while set (grabs of windows not shown are always refused).
    bool refuseGrabs = false;
    // Called by waitAndDispatch when nothing is queued, with its timeout.
    std::function<void(int timeoutMs)> whenWaiting;
    int waits = 0;
    int flushes = 0;

private:
    friend class ScriptedWindow;
    void signal();
    void drain();
    void forget(unsigned long id) { live_.erase(id); }

    WakeEvent wake_;
    unsigned long nextId_ = 0x100001;
    std::vector<std::shared_ptr<ScriptedWindowRecord>> records_;
    std::map<unsigned long, ScriptedWindow*> live_;
    std::deque<std::pair<unsigned long, WindowEvent>> queue_;
    WindowRect screen_{0, 0, 1920, 1200};
    std::vector<WindowRect> monitors_;
    DoubleClickDetector doubleClick_;
    PointerCache pointer_;
};

}  // namespace platform
