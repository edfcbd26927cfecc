#include "kit/gui/FrameDrag.h"

#include "kit/gui/CBitmap.h"
#include "kit/gui/CDropSource.h"
#include "kit/gui/CFrame.h"
#include "kit/vst2/AEffect.h"
#include "platform/Window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace {

std::mutex factoryLock;
DragTrackerFactory& trackerFactory() {
    static DragTrackerFactory factory;
    return factory;
}

// The pointer of the running drag, read by every frame's getCurrentMouse* on any thread.
struct DragPointer {
    std::atomic<bool> active{false};
    std::atomic<int> x{0};
    std::atomic<int> y{0};
    std::atomic<std::int32_t> buttons{0};
};
DragPointer& dragPointer() {
    static DragPointer pointer;
    return pointer;
}

// One drag at a time in the process: the pointer is grabbed by one window, and the pointer
// state above has room for one drag.
std::atomic<bool> dragRunning{false};

// How long a frame's view lock is tried before the drag gives up on that frame for one step.
// The lock is only ever held briefly by another thread (a value set from the audio side, an
// idle), so this never times out in practice; it bounds the wait so that a drag can never hang
// on a thread that holds a target's lock.
constexpr auto kLockPatience = std::chrono::milliseconds(100);

using FrameLock = std::unique_lock<std::recursive_timed_mutex>;

FrameLock lockFrame(CFrame* frame) {
    FrameLock lock(frame->getViewLock(), std::try_to_lock);
    const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
    while (!lock.owns_lock() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.try_lock();
    }
    return lock;
}

bool isOpenFrame(CFrame* frame) {
    const std::vector<CFrame*> frames = CFrame::openFrames();
    return std::find(frames.begin(), frames.end(), frame) != frames.end();
}

// Delivers the steps of one drag to the frames under the pointer. Runs on the GUI thread with
// the source frame's view lock held; every other frame is touched only under its own lock.
class DragSession {
public:
    // originSeen: a frame's screen position, measured by the session (the frame keeps it for
    // its pointer reports).
    DragSession(const CDropSource& items, std::function<void(CFrame*, const CPoint&)> originSeen)
        : container_(items), originSeen_(std::move(originSeen)) {}

    void move(const DragStep& step) {
        FrameLock lock;
        CFrame* frame = frameAt(step.x, step.y, lock);
        if (frame != target_) {
            leave(step);
            target_ = frame;
            if (frame) frame->onDragEnter(&container_, local(frame, step));
        } else if (frame) {
            frame->onDragMove(&container_, local(frame, step));
        }
    }

    // True when the view under the pointer took the drop.
    bool drop(const DragStep& step) {
        move(step);
        CFrame* frame = target_;
        target_ = nullptr;
        if (!frame) return false;
        FrameLock lock = lockFrame(frame);
        if (!lock.owns_lock()) return false;
        const CPoint where = local(frame, step);
        const bool taken = frame->onDrop(&container_, where);
        // The container already ended the drag over the child it dropped on; this ends it for a
        // frame class that handles drops itself.
        frame->onDragLeave(&container_, where);
        return taken;
    }

    // The frame under the pointer gets onDragLeave (Escape, a lost grab, the pointer gone).
    void leave(const DragStep& step) {
        CFrame* frame = target_;
        target_ = nullptr;
        if (!frame || !isOpenFrame(frame)) return;
        FrameLock lock = lockFrame(frame);
        if (lock.owns_lock()) frame->onDragLeave(&container_, local(frame, step));
    }

private:
    // The topmost open frame with its drop active whose window holds the screen point, with its
    // lock held; null when there is none. Which of two overlapping frames is on top is not known
    // here: the one opened last wins.
    CFrame* frameAt(int x, int y, FrameLock& lock) {
        const std::vector<CFrame*> frames = CFrame::openFrames();
        for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
            CFrame* frame = *it;
            FrameLock candidate = lockFrame(frame);
            if (!candidate.owns_lock() || !frame->isDropActive()) continue;
            const CPoint origin = screenOrigin(frame);
            const CRect& size = frame->getViewSize();
            const CRect onScreen(origin, size.width(), size.height());
            if (onScreen.pointInside(CPoint(float(x), float(y)))) {
                lock = std::move(candidate);
                return frame;
            }
        }
        return nullptr;
    }

    // Windows do not move while the pointer drags, so each is measured once per drag.
    CPoint screenOrigin(CFrame* frame) {
        auto it = origins_.find(frame);
        if (it != origins_.end()) return it->second;
        const CPoint origin = frame->getScreenPosition();
        origins_.emplace(frame, origin);
        if (originSeen_) originSeen_(frame, origin);
        return origin;
    }

    CPoint local(CFrame* frame, const DragStep& step) {
        const CPoint origin = screenOrigin(frame);
        return CPoint(float(step.x) - origin.x, float(step.y) - origin.y);
    }

    CDragContainer container_;
    std::function<void(CFrame*, const CPoint&)> originSeen_;
    CFrame* target_ = nullptr;
    std::map<CFrame*, CPoint> origins_;
};

}  // namespace

// -- trackers -----------------------------------------------------------------------------------

void setDragTrackerFactory(DragTrackerFactory factory) {
    std::lock_guard guard(factoryLock);
    trackerFactory() = std::move(factory);
}

std::unique_ptr<DragTracker> makeDragTracker() {
    {
        std::lock_guard guard(factoryLock);
        if (trackerFactory()) {
            if (std::unique_ptr<DragTracker> tracker = trackerFactory()()) return tracker;
        }
    }
    return std::make_unique<WindowDragTracker>();
}

bool currentDragPointer(int& x, int& y, std::int32_t& buttons) {
    const DragPointer& p = dragPointer();
    if (!p.active.load()) return false;
    x = p.x.load();
    y = p.y.load();
    buttons = p.buttons.load();
    return true;
}

struct WindowDragTracker::State {
    CFrame* source = nullptr;
    platform::Window* window = nullptr;
    platform::WindowConnection* connection = nullptr;
    std::function<void(const platform::WindowEvent&)> frameHandler;
    platform::WindowRect origin;  // the source window on the screen
    std::unique_ptr<platform::Window> imageWindow;
    CBitmap* image = nullptr;
    int offsetX = 0;  // the image's top-left corner from the pointer
    int offsetY = 0;
    platform::WindowRect imageAt;  // where the image window is on the screen
    // Screen pixels the image left since the frame last showed them again.
    platform::WindowRect uncovered;
    std::deque<DragStep> steps;
    int lastX = 0;
    int lastY = 0;
    bool keyboardGrabbed = false;

    void showImage() {
        if (!imageWindow || !image) return;
        imageWindow->present(image->getPixels(), image->getWidth(), image->getHeight(),
                             image->getStride(), {{0, 0, image->getWidth(), image->getHeight()}});
    }

    // The image window for the pointer at (x, y), kept within reach of the screen: the window
    // system's coordinates are 16-bit.
    platform::WindowRect imageRect(int x, int y) const {
        const int width = image ? image->getWidth() : 0;
        const int height = image ? image->getHeight() : 0;
        const platform::WindowRect screen = connection->screen();
        return {std::clamp(x + offsetX, screen.x - width, screen.x + screen.width),
                std::clamp(y + offsetY, screen.y - height, screen.y + screen.height), width,
                height};
    }

    void leave(const platform::WindowRect& r) {
        if (r.width <= 0 || r.height <= 0) return;
        if (uncovered.width <= 0 || uncovered.height <= 0) {
            uncovered = r;
            return;
        }
        const int left = std::min(uncovered.x, r.x);
        const int top = std::min(uncovered.y, r.y);
        const int right = std::max(uncovered.x + uncovered.width, r.x + r.width);
        const int bottom = std::max(uncovered.y + uncovered.height, r.y + r.height);
        uncovered = {left, top, right - left, bottom - top};
    }

    // The source frame does not repaint by itself while the drag holds its view lock (an OpenGL
    // frame's render thread waits for it), so what the image left is shown again now. Asking
    // where the window is also waits until the server has moved the image away.
    void showUncovered() {
        if (uncovered.width <= 0 || uncovered.height <= 0 || !window || !source) return;
        const platform::WindowRect w = window->screenRect();
        const int left = std::max(uncovered.x, w.x);
        const int top = std::max(uncovered.y, w.y);
        const int right = std::min(uncovered.x + uncovered.width, w.x + w.width);
        const int bottom = std::min(uncovered.y + uncovered.height, w.y + w.height);
        uncovered = {};
        if (right <= left || bottom <= top) return;
        source->showAgainAfterModalWindow(
            CRect(float(left - w.x), float(top - w.y), float(right - w.x), float(bottom - w.y)));
    }

    // Events of the source window while the drag holds its pointer.
    void onEvent(const platform::WindowEvent& event) {
        using T = platform::WindowEventType;
        const int x = origin.x + event.x;
        const int y = origin.y + event.y;
        switch (event.type) {
            case T::Motion: steps.push_back({DragStep::Kind::Move, x, y, event.buttons}); break;
            case T::ButtonUp:
                // Any release ends the drag; only the modifiers tell the target anything then.
                steps.push_back({DragStep::Kind::Drop, x, y, event.buttons & kModifierMask});
                break;
            case T::KeyDown:
                if (event.virtualKey == VKEY_ESCAPE)
                    steps.push_back({DragStep::Kind::Cancel, lastX, lastY, event.buttons});
                break;
            case T::GrabLost:
            case T::Unmap:
            case T::Close:
                steps.push_back({DragStep::Kind::Cancel, lastX, lastY, 0});
                break;
            case T::Expose:
                // The frame is in a modal round and repaints from its back buffer.
                if (frameHandler) frameHandler(event);
                break;
            default: break;
        }
    }
};

WindowDragTracker::WindowDragTracker() : state_(std::make_unique<State>()) {}

// A tracker dropped without end() (a target threw) still gives the pointer and the handler back.
WindowDragTracker::~WindowDragTracker() { end(); }

bool WindowDragTracker::begin(CFrame& source, CBitmap* image, const CPoint& offset) {
    State& s = *state_;
    if (!source.getWindow() || !source.getConnection()) return false;
    s.source = &source;
    s.window = source.getWindow();
    s.connection = source.getConnection();
    s.origin = s.window->screenRect();
    // Pointer events go to the source window from here on, so its handler is ours until end().
    s.frameHandler = s.window->onEvent;
    s.window->onEvent = [&s](const platform::WindowEvent& event) { s.onEvent(event); };
    if (!s.window->grabPointer()) {
        s.window->onEvent = std::move(s.frameHandler);
        s.window = nullptr;
        return false;
    }
    // Without the keyboard the drag still runs; only Escape does not reach it.
    s.keyboardGrabbed = s.window->grabKeyboard();

    std::int32_t buttons = 0;
    s.connection->lastPointer(s.lastX, s.lastY, buttons);
    s.image = image && image->hasPixels() && image->getWidth() > 0 && image->getHeight() > 0
                  ? image
                  : nullptr;
    // A drag view (the tables' rows, the drag button) gives the offset less the origin of its
    // own coordinates in the frame: with that origin added back, the offset is from the pointer.
    CPoint fromPointer = offset;
    if (const CView* view = source.getDragView(); view && view->getFrame() == &source) {
        CPoint origin;
        if (dynamic_cast<const CViewContainer*>(view))
            origin = CPoint(view->getViewSize().left, view->getViewSize().top);
        view->localToFrame(origin);
        fromPointer.offset(origin.x, origin.y);
    }
    // A nonsensical offset (not a number, far off any screen) puts the image at the pointer.
    auto pixels = [](float v) { return std::isfinite(v) && std::fabs(v) < 65536.0f ? int(v) : 0; };
    s.offsetX = pixels(fromPointer.x);
    s.offsetY = pixels(fromPointer.y);
    if (s.image) {
        platform::WindowOptions options;
        options.rect = s.imageRect(s.lastX, s.lastY);
        s.imageAt = options.rect;
        options.overrideRedirect = true;
        options.closeButton = false;
        s.imageWindow = s.connection->createWindow(options);
        if (s.imageWindow) {
            s.imageWindow->onEvent = [&s](const platform::WindowEvent& event) {
                if (event.type == platform::WindowEventType::Expose) s.showImage();
            };
            s.imageWindow->show();
            s.showImage();
        }
    }
    s.connection->flush();
    // The drag starts where the pointer is: the frame under it hears of the drag at once.
    s.steps.push_back({DragStep::Kind::Move, s.lastX, s.lastY, buttons & ~kDoubleClick});
    return true;
}

DragStep WindowDragTracker::next() {
    State& s = *state_;
    // Once every step so far has reached its target (none waits), the frame shows the place the
    // image left again and draws what the targets made of the steps (a drop mark, rows scrolled
    // under the pointer): the editor's idle does not run during the drag, and a burst of moves
    // repaints once.
    if (s.steps.empty()) {
        s.showUncovered();
        s.source->showChangesInModalLoop();
    }
    // Rounds are short so that the other frames keep repainting while the pointer rests.
    while (s.steps.empty()) s.source->runModalRound(50);
    const DragStep step = s.steps.front();
    s.steps.pop_front();
    s.lastX = step.x;
    s.lastY = step.y;
    if (s.imageWindow && step.kind == DragStep::Kind::Move) {
        const platform::WindowRect to = s.imageRect(step.x, step.y);
        if (to.x != s.imageAt.x || to.y != s.imageAt.y) {
            s.imageWindow->setRect(to);
            s.leave(s.imageAt);
            s.imageAt = to;
        }
        s.connection->flush();
    }
    return step;
}

void WindowDragTracker::end() {
    State& s = *state_;
    if (!s.window) return;
    if (s.imageWindow) {
        s.imageWindow.reset();
        s.leave(s.imageAt);
        s.showUncovered();
    }
    if (s.keyboardGrabbed) s.window->ungrabKeyboard();
    s.window->ungrabPointer();
    s.window->onEvent = std::move(s.frameHandler);
    s.connection->flush();
    s.window = nullptr;
}

DragStep ScriptedDrag::moveOver(const CFrame& frame, const CPoint& where, std::int32_t buttons) {
    const CPoint origin = frame.getScreenPosition();
    return {DragStep::Kind::Move, int(origin.x + where.x), int(origin.y + where.y), buttons};
}

DragStep ScriptedDrag::dropOver(const CFrame& frame, const CPoint& where,
                                std::int32_t modifiers) {
    const CPoint origin = frame.getScreenPosition();
    return {DragStep::Kind::Drop, int(origin.x + where.x), int(origin.y + where.y), modifiers};
}

DragStep ScriptedDrag::escape() { return {DragStep::Kind::Cancel, 0, 0, 0}; }

bool ScriptedDragTracker::begin(CFrame& source, CBitmap* image, const CPoint& offset) {
    ++script_->begins;
    script_->source = &source;
    script_->image = image;
    script_->offset = offset;
    return !script_->refuse;
}

DragStep ScriptedDragTracker::next() {
    ScriptedDrag& s = *script_;
    if (s.played >= s.steps.size()) return ScriptedDrag::escape();
    const DragStep step = s.steps[s.played++];
    if (s.beforeStep) s.beforeStep(step);
    return step;
}

void ScriptedDragTracker::end() { ++script_->ends; }

// -- the frame's drag -----------------------------------------------------------------------------

CDragResult CFrame::doDrag(CDropSource* source, const CPoint& offset, CBitmap* dragBitmap) {
    std::lock_guard guard(viewLock_);
    struct ClearDragView {
        CFrame* frame;
        ~ClearDragView() { frame->setDragView(nullptr); }
    } clearDragView{this};
    if (!source) return kDragError;
    if (dragRunning.exchange(true)) return kDragError;
    struct EndRun {
        ~EndRun() {
            dragPointer().active.store(false);
            dragRunning.store(false);
        }
    } endRun;

    // An image the frame's drag view made for this drag is the drag's to release.
    CBitmap* ownImage = dragBitmap ? nullptr : getDragImage();
    struct ReleaseImage {
        CBitmap* image;
        ~ReleaseImage() {
            if (image) image->forget();
        }
    } releaseImage{ownImage};
    CBitmap* image = dragBitmap ? dragBitmap : ownImage;

    std::unique_ptr<DragTracker> tracker = makeDragTracker();
    if (!tracker->begin(*this, image, offset)) return kDragRefused;

    DragSession session(*source, [](CFrame* frame, const CPoint& origin) {
        frame->originX_.store(int(origin.x));
        frame->originY_.store(int(origin.y));
    });
    DragPointer& pointer = dragPointer();
    CDragResult result = kDragRefused;
    int lastX = 0, lastY = 0;
    getScreenMouseLocation(lastX, lastY);
    for (bool running = true; running;) {
        DragStep step = tracker->next();
        if (step.kind == DragStep::Kind::Cancel) {
            // A cancel happens where the pointer last was.
            step.x = lastX;
            step.y = lastY;
        }
        lastX = step.x;
        lastY = step.y;
        pointer.x.store(step.x);
        pointer.y.store(step.y);
        pointer.buttons.store(step.buttons);
        pointer.active.store(true);
        switch (step.kind) {
            case DragStep::Kind::Move: session.move(step); break;
            case DragStep::Kind::Drop:
                if (session.drop(step)) result = (step.buttons & kAlt) ? kDragCopied : kDragMoved;
                running = false;
                break;
            case DragStep::Kind::Cancel:
                session.leave(step);
                running = false;
                break;
        }
    }
    tracker->end();
    return result;
}
