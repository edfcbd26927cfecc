#pragma once
// A control that owns an OpenGL window (a child of its frame's window, at the view's rectangle,
// taking no input), a GL context on a display connection of its own, and a render thread that
// runs its frame's editor idle about every 16 ms and draws a frame only when one is wanted:
// the first, one asked for (requestFrame), one after anything changed in any view tree
// (CView::changeCount), an exposure, the window shown again, or what a subclass wants
// (frameWanted). While the window cannot be seen (it or a window above it unmapped) nothing
// is drawn and the idle runs every 10 ms, the kit's idle period. The view draws nothing
// itself: render() is the subclass's.
//
// The lock is the frame's view lock (the view's own lock while it belongs to no frame): the
// render thread holds it for a whole frame (the editor's idle, the drawing, the swap), and every
// event entering the frame's tree takes it, so views are never touched by two threads at once.
// The GL context is current on a thread only while that thread holds the lock. stopRendering may
// run on a thread that holds the lock: the render thread only ever tries the lock in short timed
// attempts and checks stopRequested between them.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "kit/gui/CControl.h"
#include "platform/FrameWait.h"

namespace platform {
class GlSurface;
}

// The render thread's clock and sleeps (the steady clock and the system's frame waits here,
// platform::FrameWait: a high-resolution waitable timer on Windows; tests script them). One
// pacer serves one render thread at a time.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~FramePacer() = default;
    virtual Clock::time_point now();
    // The short pause after a late frame.
    virtual void sleepFor(Clock::duration duration);
    virtual void sleepUntil(Clock::time_point when);

private:
    platform::FrameWait wait_;
};

class OpenGLView : public CControl {
public:
    OpenGLView(const CRect& size, std::int32_t sampleCount);
    // Stops rendering (the thread is joined, the context and window go). A subclass that draws
    // calls stopRendering in its own destructor: by the time this one runs, render() and
    // releaseGL() are this class's again.
    ~OpenGLView() override;

    void draw(CDrawContext*) override {}
    // Stores the rect; dirty when invalidate; when attached the window follows (windowX,
    // windowY and the rect's size).
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    // false when already attached; else attaches and answers contextReady := createContext().
    bool attached(CView* parent) override;
    // false when not attached; else detaches and stops rendering.
    bool removed(CView* parent) override;
    // "OpenGLView", "CControl", "CView".
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return nullptr; }

    // One frame's drawing, on the render thread with the lock held and the context current.
    virtual void render() {}
    // With the context current and the lock held, after creation and before teardown.
    virtual void initGL() {}
    virtual void releaseGL() {}
    virtual void swapBuffers();
    // Position of the GL window inside the frame's window.
    virtual void setWindowPosition(std::int32_t x, std::int32_t y);
    virtual void setVerticalOffset(float offset);
    // One frame drawn now on the calling thread (takes the lock).
    virtual void renderNow();

    // Creates the window, the context and the render thread; false (everything torn down) on any
    // failure: no display, GLX below 1.3, no config, GL below 2.0, no window or context.
    bool createContext();
    // Ends the thread (joined), releases the GL side (releaseGL with the context current) and
    // destroys the context and window. Answers true.
    bool stopRendering();
    // The first step of stopRendering: stopRequested, and the thread joined.
    void stopThread();

    // The next cycle of the render thread draws a frame (any thread).
    void requestFrame() { frameRequested_.store(true); }
    // Frames drawn (render called) and idle cycles run by the render thread.
    std::uint64_t framesDrawn() const { return framesDrawn_.load(); }
    std::uint64_t idleCycles() const { return idleCycles_.load(); }
    // Whether a frame swapped since holds every change counted up to changes (CView::changeCount)
    // and no frame is asked for: what a settled picture waits for.
    bool drawnUpTo(std::uint64_t changes) const {
        return framesDrawn_.load() > 0 && swappedChanges_.load() >= changes &&
               !frameRequested_.load();
    }
    // Whether the GL window could be seen at the render thread's last cycle.
    bool isViewable() const { return viewable_.load(); }

    // The frame's view lock while the view belongs to a frame, else the view's own.
    std::recursive_timed_mutex& lock();
    bool hasRenderThread() const { return renderThread_.joinable(); }
    // Whether a GL window and context exist (from createContext until stopRendering).
    bool hasSurface() const { return surface_ != nullptr; }

    // The pacing of the render thread: set before the thread starts; null restores the steady
    // clock.
    void setPacer(std::shared_ptr<FramePacer> pacer);
    // Frame pacing: at most one frame per kFramePeriod; a frame that took that long or longer
    // is followed by kShortSleep only.
    static constexpr std::chrono::milliseconds kFramePeriod{16};
    static constexpr std::chrono::milliseconds kShortSleep{1};
    // The idle period while the window cannot be seen.
    static constexpr std::chrono::milliseconds kHiddenIdlePeriod{10};
    // How long one attempt of the render thread to take the lock waits.
    static constexpr std::chrono::milliseconds kLockAttempt{5};

    // Called in swapBuffers with the context current, before the swap (tests read the back
    // buffer here). Process-wide; an empty function removes it.
    using SwapHook = std::function<void(OpenGLView& view)>;
    static void setBeforeSwapHook(SwapHook hook);

    bool contextReady = false;
    std::atomic<bool> stopRequested{false};
    bool swapIntervalOn = true;
    std::int32_t sampleCount = 0;
    float viewportScale = 1.0f;
    // Device pixels per layout unit (window scale x baseScale); set by the render thread at its
    // start and by the editor's zoom.
    std::atomic<float> contentScale{1.0f};
    std::atomic<float> baseScale{1.0f};
    std::int32_t windowX = 0;
    std::int32_t windowY = 0;
    float verticalOffset = 0.0f;

protected:
    void renderLoop();
    // Whether the render thread's cycle draws beyond what the base asks for (render thread,
    // lock held). The base: no.
    virtual bool frameWanted() { return false; }
    // Takes lock() in short timed attempts; false (not taken) once stopRequested is set.
    bool lockUnlessStopping();

    std::thread renderThread_;
    std::recursive_timed_mutex ownLock_;  // while the view belongs to no frame
    std::unique_ptr<platform::GlSurface> surface_;
    std::shared_ptr<FramePacer> pacer_;
    // What the render thread uses, fixed when it starts: the lock() and frame of that moment (a
    // container leaving the frame clears its children's frame without telling them).
    std::recursive_timed_mutex* renderLock_ = nullptr;
    CFrame* renderFrame_ = nullptr;
    std::atomic<bool> frameRequested_{true};
    // CView::changeCount as the last frame started (render thread).
    std::uint64_t drawnChanges_ = 0;
    std::atomic<std::uint64_t> framesDrawn_{0};
    std::atomic<std::uint64_t> swappedChanges_{0};  // drawnChanges_ once its frame is swapped
    std::atomic<std::uint64_t> idleCycles_{0};
    std::atomic<bool> viewable_{true};
};
