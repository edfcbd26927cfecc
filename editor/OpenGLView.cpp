#include "editor/OpenGLView.h"

#include <cstring>

#include "kit/gui/CFrame.h"
#include "kit/gui/VSTGUIEditorInterface.h"
#include "platform/GlSurface.h"

FramePacer::Clock::time_point FramePacer::now() {
    return Clock::now();
}

void FramePacer::sleepFor(Clock::duration duration) {
    wait_.pause(duration);
}

void FramePacer::sleepUntil(Clock::time_point when) {
    wait_.wait(when - Clock::now());
}

namespace {

// The before-swap hook is set by tests while render threads run: it is swapped whole under a
// lock and called through a copy.
std::mutex gSwapHookLock;
std::shared_ptr<OpenGLView::SwapHook> gSwapHook;

std::shared_ptr<OpenGLView::SwapHook> swapHook() {
    std::lock_guard guard(gSwapHookLock);
    return gSwapHook;
}

platform::WindowRect toWindowRect(float x, float y, float width, float height) {
    return {static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
            static_cast<int>(height)};
}

}  // namespace

OpenGLView::OpenGLView(const CRect& size, std::int32_t samples)
    : CControl(size), sampleCount(samples), pacer_(std::make_shared<FramePacer>()) {}

OpenGLView::~OpenGLView() {
    stopRendering();
}

void OpenGLView::setViewSize(const CRect& rect, bool invalidate) {
    // Dirty only when asked to invalidate (the kit's views always mark themselves).
    const bool wasDirty = isDirty();
    CControl::setViewSize(rect, invalidate);
    if (!invalidate) setDirty(wasDirty);
    if (!isAttached() || !surface_) return;
    // The GL window's connection belongs to whoever holds the lock (the render thread draws
    // through it).
    std::lock_guard guard(lock());
    surface_->setWindowRect(toWindowRect(static_cast<float>(windowX), static_cast<float>(windowY),
                                         rect.width(), rect.height()));
}

bool OpenGLView::attached(CView* parent) {
    if (isAttached()) return false;
    CControl::attached(parent);
    contextReady = createContext();
    return contextReady;
}

bool OpenGLView::removed(CView* parent) {
    if (!isAttached()) return false;
    // The thread ends before the view forgets its frame: a running frame holds the frame's lock
    // and calls its editor.
    stopRendering();
    CControl::removed(parent);
    return true;
}

bool OpenGLView::isTypeOf(const char* name) const {
    return std::strcmp(name, "OpenGLView") == 0 || CControl::isTypeOf(name);
}

void OpenGLView::swapBuffers() {
    if (!surface_) return;
    if (auto hook = swapHook(); hook && *hook) (*hook)(*this);
    surface_->swapBuffers();
}

void OpenGLView::setWindowPosition(std::int32_t x, std::int32_t y) {
    windowX = x;
    windowY = y;
}

void OpenGLView::setVerticalOffset(float offset) {
    verticalOffset = offset;
}

void OpenGLView::renderNow() {
    std::lock_guard guard(lock());
    if (!surface_ || !surface_->makeCurrent()) return;
    render();
    surface_->releaseCurrent();
}

bool OpenGLView::createContext() {
    if (surface_) return false;
    auto fail = [this] {
        stopRendering();
        return false;
    };
    surface_ = platform::createGlSurface();
    if (!surface_ || !surface_->open()) return fail();
    // A multisampled configuration that cannot be had is asked for once more without samples.
    bool multisample = sampleCount > 0;
    if (!surface_->chooseConfig(sampleCount)) {
        if (!multisample || !surface_->chooseConfig(0)) return fail();
        multisample = false;
    }
    CFrame* frame = getFrame();
    const unsigned long parent = frame ? frame->getSystemWindow() : 0;
    const CRect& r = getViewSize();
    if (!surface_->createWindow(parent, toWindowRect(r.left, r.top, r.width(), r.height())))
        return fail();
    if (!surface_->createContext() || !surface_->makeCurrent()) return fail();
    // GL 1.x cannot draw the frame; a software rasteriser draws it slower than the kit's
    // software frame (which the editor then makes instead).
    if (!platform::glVersionAtLeast2(surface_->glVersion().c_str()) ||
        !platform::glRendererAccepted(surface_->glRenderer().c_str())) {
        surface_->releaseCurrent();
        return fail();
    }
    if (multisample) surface_->enableMultisample();
    if (swapIntervalOn && surface_->hasSwapControl()) surface_->setSwapInterval(1);
    surface_->releaseCurrent();

    renderLock_ = &lock();
    renderFrame_ = frame;
    {
        std::lock_guard guard(*renderLock_);
        if (surface_->makeCurrent()) {
            initGL();
            surface_->releaseCurrent();
        }
    }
    stopRequested.store(false);
    frameRequested_.store(true);
    renderThread_ = std::thread([this] { renderLoop(); });
    return true;
}

bool OpenGLView::lockUnlessStopping() {
    while (!stopRequested.load()) {
#if defined(__SANITIZE_THREAD__)
        // ThreadSanitizer does not see the steady clock's timed lock (pthread_mutex_clocklock)
        // and would then report the unlock; it sees the system clock's.
        if (renderLock_->try_lock_until(std::chrono::system_clock::now() + kLockAttempt))
            return true;
#else
        if (renderLock_->try_lock_for(kLockAttempt)) return true;
#endif
    }
    return false;
}

void OpenGLView::renderLoop() {
    // The window system's scales as this thread sees them (per-monitor DPI awareness is a
    // thread's on Windows; X11 has none, and its base scale is 1).
    baseScale.store(static_cast<float>(surface_->baseScale()));
    contentScale.store(static_cast<float>(surface_->windowScale()) * baseScale.load());
    FramePacer& pacer = *pacer_;
    while (!stopRequested.load()) {
        const FramePacer::Clock::time_point t0 = pacer.now();
        if (!lockUnlessStopping()) break;
        if (renderFrame_) {
            if (VSTGUIEditorInterface* editor = renderFrame_->getEditor()) editor->doIdleStuff();
        }
        ++idleCycles_;
        const platform::GlSurface::WindowState window = surface_->pollWindowState();
        if (window.exposed) frameRequested_.store(true);
        viewable_.store(window.viewable);
        // Read before the drawing: whatever changes from here on is drawn by the next frame.
        const std::uint64_t changes = CView::changeCount();
        // A frame asked for while the window cannot be seen stays owed until it can.
        const bool draw = window.viewable && (frameRequested_.exchange(false) ||
                                              changes != drawnChanges_ || frameWanted());
        if (draw) {
            drawnChanges_ = changes;
            if (surface_->makeCurrent()) {
                render();
                surface_->releaseCurrent();
                swappedChanges_.store(changes);
                ++framesDrawn_;
            }
        }
        renderLock_->unlock();
        if (!window.viewable) {
            pacer.sleepUntil(t0 + kHiddenIdlePeriod);
            continue;
        }
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(pacer.now() - t0);
        if (elapsed >= kFramePeriod)
            pacer.sleepFor(kShortSleep);
        else
            pacer.sleepUntil(t0 + kFramePeriod);
    }
}

bool OpenGLView::stopRendering() {
    stopThread();
    if (surface_) {
        if (surface_->hasContext()) {
            // The subclass frees its GL objects in their own context.
            std::lock_guard guard(renderLock_ ? *renderLock_ : lock());
            const bool current = surface_->makeCurrent();
            releaseGL();
            if (current) surface_->releaseCurrent();
        }
        surface_.reset();  // context, window and connection go
    }
    renderLock_ = nullptr;
    renderFrame_ = nullptr;
    return true;
}

void OpenGLView::stopThread() {
    stopRequested.store(true);
    if (renderThread_.joinable()) renderThread_.join();
}

std::recursive_timed_mutex& OpenGLView::lock() {
    CFrame* frame = getFrame();
    return frame ? frame->getViewLock() : ownLock_;
}

void OpenGLView::setPacer(std::shared_ptr<FramePacer> pacer) {
    pacer_ = pacer ? std::move(pacer) : std::make_shared<FramePacer>();
}

void OpenGLView::setBeforeSwapHook(SwapHook hook) {
    auto shared = hook ? std::make_shared<SwapHook>(std::move(hook)) : nullptr;
    std::lock_guard guard(gSwapHookLock);
    gSwapHook = std::move(shared);
}
