#pragma once
// Pieces of the OpenGL view's tests: a view that counts its hooks, a frame's editor whose idle
// a test can watch, a scripted frame clock, a wait on a condition with a deadline, and the
// scripted GL surfaces installed for one test.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "editor/OpenGLView.h"
#include "kit/gui/VSTGUIEditorInterface.h"
#include "platform/ScriptedGlSurface.h"

namespace testsupport {

// Polls pred until it holds or the deadline passes; answers whether it held.
inline bool eventually(const std::function<bool()>& pred,
                       std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A view whose render calls onRender (set before attaching) and then swaps.
class CountingGlView : public OpenGLView {
public:
    explicit CountingGlView(const CRect& size, std::int32_t samples = 0)
        : OpenGLView(size, samples) {}
    ~CountingGlView() override { stopRendering(); }

    void render() override {
        if (onRender) onRender();
        ++renders;
        swapBuffers();
    }
    void initGL() override { ++inits; }
    void releaseGL() override { ++releases; }

    std::function<void()> onRender;
    std::atomic<int> renders{0};
    std::atomic<int> inits{0};
    std::atomic<int> releases{0};
};

class IdleEditor : public VSTGUIEditorInterface {
public:
    void doIdleStuff() override {
        if (onIdle) onIdle();
        ++idles;
    }
    std::function<void()> onIdle;
    std::atomic<int> idles{0};
};

// Scripted surfaces for the life of the object.
class ScriptedGlScope {
public:
    explicit ScriptedGlScope(platform::ScriptedGl::Script script = platform::ScriptedGl::Script())
        : gl(platform::ScriptedGl::make(std::move(script))) {
        platform::setGlSurfaceFactory(gl->factory());
    }
    ~ScriptedGlScope() { platform::setGlSurfaceFactory(nullptr); }
    ScriptedGlScope(const ScriptedGlScope&) = delete;
    ScriptedGlScope& operator=(const ScriptedGlScope&) = delete;

    std::shared_ptr<platform::ScriptedGl> gl;
};

// A frame clock that moves only when told: advance() (a render taking time) and the sleeps,
// which it records instead of waiting.
class ScriptedPacer : public FramePacer {
public:
    struct Sleep {
        bool until = false;        // sleepUntil, else sleepFor
        Clock::duration length{};  // how long the sleep lasts from when it was asked
        Clock::time_point asked{};
    };

    Clock::time_point now() override {
        std::lock_guard guard(lock_);
        return now_;
    }
    void advance(Clock::duration by) {
        std::lock_guard guard(lock_);
        now_ += by;
    }
    void sleepFor(Clock::duration duration) override {
        std::lock_guard guard(lock_);
        sleeps_.push_back({false, duration, now_});
        now_ += duration;
    }
    void sleepUntil(Clock::time_point when) override {
        std::lock_guard guard(lock_);
        sleeps_.push_back({true, when - now_, now_});
        now_ = std::max(now_, when);
    }
    std::vector<Sleep> sleeps() const {
        std::lock_guard guard(lock_);
        return sleeps_;
    }

private:
    mutable std::mutex lock_;
    Clock::time_point now_{std::chrono::hours(1)};
    std::vector<Sleep> sleeps_;
};

}  // namespace testsupport
