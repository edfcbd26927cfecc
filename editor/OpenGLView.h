#pragma once
// A control that owns an OpenGL window (a child of its frame's window, at the view's rectangle,
// taking no input), a GL context on a display connection of its own, and a render thread that
// draws about every 16 ms. The view draws nothing itself: render() is the subclass's.
//
// The lock is the frame's view lock (the view's own lock while it belongs to no frame): the
// render thread holds it for a whole frame (the editor's idle, the drawing, the swap), and every
// event entering the frame's tree takes it, so views are never touched by two threads at once.
// The GL context is current on a thread only while that thread holds the lock. stopRendering may
// run on a thread that holds the lock: the render thread only ever tries the lock in short timed
// attempts and checks stopRequested between them.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "kit/gui/CControl.h"

class OpenGLView : public CControl {
public:
    OpenGLView(const CRect& size, std::int32_t sampleCount);
    // Stops rendering (the thread is joined, the context and window go).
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

    std::recursive_timed_mutex& lock();
    bool hasRenderThread() const { return renderThread_.joinable(); }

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
    std::thread renderThread_;
    std::recursive_timed_mutex ownLock_;  // while the view belongs to no frame
};
