/*
 * Simulates windows in memory: window calls update a shared record and may queue events, and
 * dispatch delivers those to the windows' callbacks. The caller owns each window, while the
 * connection keeps its record for good and a plain pointer to it only while it lives. Either side
 * may be destroyed first: a window removes itself from the live map, and a connection clears the
 * back pointer of the windows left. Nothing here locks, so a connection and its windows belong on
 * one thread.
 */
#include "platform/ScriptedWindow.h"


#include <algorithm>
#include <cstring>

#include "platform/Clock.h"

namespace platform {

namespace {
WindowEvent notice(WindowEventType type, const WindowRect& rect) {
    WindowEvent e;
    e.type = type;
    e.rect = rect;
    return e;
}
}  // namespace

std::uint32_t ScriptedWindowRecord::pixel(int x, int y) const {
    // Before the first present width and height are 0, so every position ends here and the empty
    // buffer is never indexed.
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const std::uint8_t* p = &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    // Bytes 10 20 30 FF (hex) in memory give 0xFF302010, whatever the machine's byte order.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// ---- Window --------------------------------------------------------------------------------

ScriptedWindow::~ScriptedWindow() {
    record_->destroyed = true;
    record_->shown = false;
    record_->pointerGrabbed = false;
    record_->keyboardGrabbed = false;
    // Once forgotten, events still queued for this id are dropped at delivery.
    if (connection_) connection_->forget(record_->id);
}

void ScriptedWindow::show() {
    // Counts repeated calls too, while the Expose below is posted only on the change from hidden
    // to shown.
    ++record_->showCount;
    if (record_->shown) return;
    record_->shown = true;
    const WindowRect& r = record_->rect;
    if (connection_)
        connection_->post(record_->id, notice(WindowEventType::Expose, {0, 0, r.width, r.height}));
}

void ScriptedWindow::hide() {
    if (!record_->shown) return;
    record_->shown = false;
    // The window system ends grabs of a window that is no longer viewable.
    record_->pointerGrabbed = false;
    record_->keyboardGrabbed = false;
    if (connection_) connection_->post(record_->id, notice(WindowEventType::Unmap, {}));
}

void ScriptedWindow::setTitle(const std::string& title) {
    record_->title = title;
}

void ScriptedWindow::setRect(const WindowRect& rect) {
    // An empty rectangle is ignored: the old one stays and no Configure is posted.
    if (rect.width <= 0 || rect.height <= 0) return;
    record_->rect = rect;
    if (connection_) connection_->post(record_->id, notice(WindowEventType::Configure, rect));
}

WindowRect ScriptedWindow::screenRect() const {
    WindowRect r = record_->rect;
    // Inside one of this connection's windows: offset by its origin; a host's window is taken
    // to sit at the screen's origin.
    if (connection_ && record_->options.parent) {
        // A parent may itself be nested, hence the recursion: a child at (10, 20) in a window at
        // (100, 50) answers (110, 70). A host's id, or that of a destroyed window, is not found
        // and adds nothing.
        if (Window* parent = connection_->window(record_->options.parent)) {
            const WindowRect p = parent->screenRect();
            r.x += p.x;
            r.y += p.y;
        }
    }
    return r;
}

void ScriptedWindow::present(const std::uint8_t* pixels, int width, int height, int stride,
                             const std::vector<WindowRect>& dirty) {
    // The stride is in bytes and must cover a row of 4-byte pixels; a negative one fails this test
    // as well.
    if (pixels == nullptr || width <= 0 || height <= 0 || stride / 4 < width) return;
    ScriptedWindowRecord& r = *record_;
    if (r.width != width || r.height != height) {
        r.width = width;
        r.height = height;
        // A change of size drops the old picture, so areas outside the dirty rectangles read 0
        // until they are presented.
        r.pixels.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    }
    std::vector<WindowRect> clipped;
    for (const WindowRect& d : dirty) {
        const int left = std::max(d.x, 0);
        const int top = std::max(d.y, 0);
        // For a picture 10 wide, a rectangle with x -5 and width 20 gives left 0 and right 10. A
        // negative width counts as 0 and is skipped below.
        const int right = std::min(d.x + std::max(d.width, 0), width);
        const int bottom = std::min(d.y + std::max(d.height, 0), height);
        if (right <= left || bottom <= top) continue;
        clipped.push_back({left, top, right - left, bottom - top});
        // Copied row by row because source rows are stride bytes apart while the kept rows are
        // tightly packed.
        for (int y = top; y < bottom; ++y)
            std::memcpy(&r.pixels[(std::size_t(y) * std::size_t(width) + std::size_t(left)) * 4],
                        pixels + std::size_t(y) * std::size_t(stride) + std::size_t(left) * 4,
                        std::size_t(right - left) * 4);
    }
    // Added even when nothing was left after clipping, so the number of entries equals the number
    // of accepted presents.
    r.presents.push_back(std::move(clipped));
}

void ScriptedWindow::setPointerShape(PointerShape shape) {
    record_->pointerShape = shape;
}

void ScriptedWindow::warpPointer(int x, int y) {
    record_->warps.emplace_back(x, y);
    if (!connection_) return;
    int ignoredX = 0;
    int ignoredY = 0;
    std::int32_t buttons = 0;
    // Read only for the button word, so that a warp moves the cached pointer without releasing
    // buttons. No Motion event is posted.
    connection_->lastPointer(ignoredX, ignoredY, buttons);
    const WindowRect origin = screenRect();
    connection_->setPointer(origin.x + x, origin.y + y, buttons);
}

bool ScriptedWindow::grabPointer() {
    // As on a display: only a window that is shown can be grabbed.
    if (!record_->shown || (connection_ && connection_->refuseGrabs)) return false;
    record_->pointerGrabbed = true;
    return true;
}

void ScriptedWindow::ungrabPointer() {
    record_->pointerGrabbed = false;
}

bool ScriptedWindow::grabKeyboard() {
    if (!record_->shown || (connection_ && connection_->refuseGrabs)) return false;
    record_->keyboardGrabbed = true;
    return true;
}

void ScriptedWindow::ungrabKeyboard() {
    record_->keyboardGrabbed = false;
}

bool ScriptedWindow::grabKey(std::uint32_t character, std::int32_t modifiers) {
    // Unlike the pointer and keyboard grabs, this is granted to hidden windows too and ignores
    // refuseGrabs.
    record_->keyGrabs.emplace_back(character, modifiers);
    return true;
}

void ScriptedWindow::takeFocus() {
    record_->focused = true;
    ++record_->focusTakes;
}

void ScriptedWindow::giveBackFocus() {
    record_->focused = false;
}

// ---- Connection ----------------------------------------------------------------------------

ScriptedConnection::ScriptedConnection() = default;

ScriptedConnection::~ScriptedConnection() {
    // Windows still alive must not reach back into a destroyed connection; their methods test
    // connection_ for null.
    for (auto& [id, window] : live_) window->connection_ = nullptr;
}

std::unique_ptr<Window> ScriptedConnection::createWindow(const WindowOptions& options) {
    if (refuseWindows || options.rect.width <= 0 || options.rect.height <= 0) return nullptr;
    auto record = std::make_shared<ScriptedWindowRecord>();
    // Ids are never reused, so a late event for a destroyed window cannot reach a newer one.
    record->id = nextId_++;
    record->options = options;
    record->title = options.title;
    record->rect = options.rect;
    records_.push_back(record);
    std::unique_ptr<ScriptedWindow> window(new ScriptedWindow(*this, record));
    live_[record->id] = window.get();
    return window;
}

const ScriptedWindowRecord* ScriptedConnection::record(unsigned long window) const {
    // Finds destroyed windows too, unlike window(), which knows only live ones.
    for (const auto& r : records_)
        if (r->id == window) return r.get();
    return nullptr;
}

Window* ScriptedConnection::window(unsigned long id) const {
    auto it = live_.find(id);
    return it == live_.end() ? nullptr : it->second;
}

void ScriptedConnection::signal() { wake_.raise(); }

void ScriptedConnection::drain() { wake_.take(); }

void ScriptedConnection::post(unsigned long window, const WindowEvent& event) {
    // The id is not checked here; an unknown one is dropped at delivery.
    queue_.emplace_back(window, event);
    signal();
}

bool ScriptedConnection::deliver(unsigned long id, const WindowEvent& event) {
    auto it = live_.find(id);
    if (it == live_.end()) return false;
    ScriptedWindow& w = *it->second;
    // The caller's event stays as it was; only this copy may gain the double-click mark.
    WindowEvent e = event;
    const WindowRect origin = w.screenRect();
    switch (e.type) {
        case WindowEventType::ButtonDown: {
            const std::int32_t button =
                e.buttons & (kWindowLeftButton | kWindowMiddleButton | kWindowRightButton);
            // Presses are compared in screen coordinates, so a window that moves between two
            // clicks does not shift the second one.
            if (doubleClick_.press(id, button, origin.x + e.x, origin.y + e.y, tickCountMs()))
                e.buttons |= kWindowDoubleClick;
            // The cache is updated before the callback runs, so lastPointer() called from it
            // already answers with this event. The double-click mark belongs to the event and is
            // kept out of the cached button word.
            setPointer(origin.x + e.x, origin.y + e.y, e.buttons & ~kWindowDoubleClick);
            break;
        }
        case WindowEventType::ButtonUp:
            // The button that changed is up now.
            setPointer(origin.x + e.x, origin.y + e.y,
                       e.buttons & ~(kWindowLeftButton | kWindowMiddleButton | kWindowRightButton |
                                     kWindowDoubleClick));
            break;
        case WindowEventType::Motion:
        case WindowEventType::Enter:
        case WindowEventType::Leave:
        case WindowEventType::Wheel:
        case WindowEventType::KeyDown:
        case WindowEventType::KeyUp:
            setPointer(origin.x + e.x, origin.y + e.y, e.buttons);
            break;
        case WindowEventType::Unmap:
            w.record_->shown = false;
            w.record_->pointerGrabbed = false;
            w.record_->keyboardGrabbed = false;
            break;
        // Other events, such as Expose and Configure, leave the cached pointer alone.
        default:
            break;
    }
    // A copy: the callback may destroy the window.
    auto callback = w.onEvent;
    if (callback) callback(e);
    return true;
}

void ScriptedConnection::dispatch() {
    // Drained before delivery, so a signal raised by a callback's own post is not lost.
    drain();
    // Events posted by the callbacks wait for the next dispatch, as they would on a display.
    std::size_t count = queue_.size();
    // With 3 events queued and one posted by a callback, 3 are delivered and 1 stays. The second
    // test covers a callback that dispatches itself, as a modal dialogue does, and empties the
    // queue early.
    while (count-- > 0 && !queue_.empty()) {
        auto [id, event] = std::move(queue_.front());
        // Taken off the queue before delivery, since the callback may post or dispatch and so
        // change the queue.
        queue_.pop_front();
        deliver(id, event);
    }
    // Covers events queued without a signal and a wake-up already consumed by a nested dispatch.
    if (!queue_.empty()) signal();
}

void ScriptedConnection::waitAndDispatch(int timeoutMs) {
    ++waits;
    if (queue_.empty() && whenWaiting) {
        // A copy, so the hook may replace or clear whenWaiting while it runs.
        auto hook = whenWaiting;
        hook(timeoutMs);
    }
    dispatch();
}

WindowRect ScriptedConnection::monitorAt(int x, int y) const {
    if (monitors_.empty()) return screen_;
    const WindowRect* best = nullptr;
    long bestDistance = -1;
    for (const WindowRect& m : monitors_) {
        // The distance to the nearest column inside the monitor, 0 when x is within it. Right and
        // bottom edges are exclusive: for x 0 and width 1920, position 1920 is 1 away.
        const long dx = x < m.x ? m.x - x : x >= m.x + m.width ? x - (m.x + m.width - 1) : 0;
        const long dy = y < m.y ? m.y - y : y >= m.y + m.height ? y - (m.y + m.height - 1) : 0;
        const long distance = dx * dx + dy * dy;
        // Squared distances suffice for comparing. Being strict, the test lets the earlier monitor
        // win a tie, and the negative start value makes the first one always count, so best is
        // set.
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = &m;
        }
    }
    return *best;
}

void ScriptedConnection::lastPointer(int& x, int& y, std::int32_t& buttons) const {
    pointer_.load(x, y, buttons);
}

void ScriptedConnection::setPointer(int x, int y, std::int32_t buttons) {
    pointer_.store(x, y, buttons);
}

}  // namespace platform
