#pragma once
// What the editor-view tests play the host with: a run loop that a test "UI" thread drives (or
// the test itself, by calling fireTimers/fireReadable), a plug frame that records resize
// requests and may offer that loop, an editor that records what the view asks of it, and a
// controller that records edit gestures.

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "kit/vst2/AEffEditor.h"
#include "kit/vst2/AudioEffect.h"
#include "kit/vst3/Gui.h"
#include "kit/vst3/SingleComponentEffect.h"
#include "platform/Window.h"

namespace viewtest {

using namespace Steinberg;

// Reference counting for the fakes: deleted at the last release.
template <class Base>
class Counted : public Base {
public:
    uint32 PLUGIN_API addRef() override { return ++refs; }
    uint32 PLUGIN_API release() override {
        const uint32 left = --refs;
        if (left == 0) delete this;
        return left;
    }
    std::atomic<uint32> refs{1};

protected:
    virtual ~Counted() = default;
};

// A host's run loop. It keeps one reference to every registered handler, as hosts do, and
// remembers the threads that registered and removed handlers.
class FakeRunLoop final : public Counted<Linux::IRunLoop> {
public:
    tresult PLUGIN_API queryInterface(const TUID id, void** obj) override {
        if (tuidEqual(id, FUnknown::iid) || tuidEqual(id, Linux::IRunLoop::iid)) {
            addRef();
            *obj = static_cast<Linux::IRunLoop*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler,
                                            Linux::FileDescriptor fd) override {
        std::lock_guard guard(lock);
        if (!handler || fds.count(handler)) return kInvalidArgument;
        handler->addRef();
        fds[handler] = fd;
        callThreads.push_back(std::this_thread::get_id());
        return kResultOk;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override {
        std::unique_lock guard(lock);
        auto it = fds.find(handler);
        if (it == fds.end()) return kInvalidArgument;
        fds.erase(it);
        callThreads.push_back(std::this_thread::get_id());
        guard.unlock();
        handler->release();
        return kResultOk;
    }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler,
                                     Linux::TimerInterval ms) override {
        std::lock_guard guard(lock);
        if (refuseTimers || !handler || timers.count(handler)) return kResultFalse;
        handler->addRef();
        timers[handler] = Timer{ms, std::chrono::steady_clock::now()};
        callThreads.push_back(std::this_thread::get_id());
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override {
        std::unique_lock guard(lock);
        auto it = timers.find(handler);
        if (it == timers.end()) return kInvalidArgument;
        timers.erase(it);
        callThreads.push_back(std::this_thread::get_id());
        guard.unlock();
        handler->release();
        return kResultOk;
    }

    // Calls every timer handler (all == true) or those whose interval has passed, once each.
    void fireTimers(bool all) {
        const auto now = std::chrono::steady_clock::now();
        std::vector<Linux::ITimerHandler*> due;
        {
            std::lock_guard guard(lock);
            for (auto& [handler, timer] : timers) {
                if (!all && now - timer.last < std::chrono::milliseconds(timer.ms)) continue;
                timer.last = now;
                handler->addRef();
                due.push_back(handler);
            }
        }
        for (auto* handler : due) {
            handler->onTimer();
            handler->release();
        }
    }
    // Calls the handler of every readable descriptor (waiting up to waitMs for one).
    void fireReadable(int waitMs = 0) {
        std::vector<std::pair<Linux::IEventHandler*, int>> watched;
        {
            std::lock_guard guard(lock);
            for (auto& [handler, fd] : fds) {
                handler->addRef();
                watched.emplace_back(handler, fd);
            }
        }
        std::vector<pollfd> polls;
        for (auto& [handler, fd] : watched) polls.push_back(pollfd{fd, POLLIN, 0});
        if (!polls.empty() && ::poll(polls.data(), polls.size(), waitMs) > 0) {
            for (std::size_t i = 0; i < polls.size(); ++i) {
                if (polls[i].revents & POLLIN) {
                    ++readableCalls;
                    watched[i].first->onFDIsSet(watched[i].second);
                }
            }
        }
        for (auto& [handler, fd] : watched) handler->release();
    }

    std::size_t timerCount() {
        std::lock_guard guard(lock);
        return timers.size();
    }
    std::vector<Linux::TimerInterval> intervals() {
        std::lock_guard guard(lock);
        std::vector<Linux::TimerInterval> out;
        for (auto& [handler, timer] : timers) out.push_back(timer.ms);
        return out;
    }
    std::vector<int> watchedFds() {
        std::lock_guard guard(lock);
        std::vector<int> out;
        for (auto& [handler, fd] : fds) out.push_back(fd);
        return out;
    }
    Linux::ITimerHandler* anyTimer() {
        std::lock_guard guard(lock);
        return timers.empty() ? nullptr : timers.begin()->first;
    }
    Linux::ITimerHandler* timerWithInterval(Linux::TimerInterval ms) {
        std::lock_guard guard(lock);
        for (auto& [handler, timer] : timers)
            if (timer.ms == ms) return handler;
        return nullptr;
    }
    Linux::IEventHandler* anyEventHandler() {
        std::lock_guard guard(lock);
        return fds.empty() ? nullptr : fds.begin()->first;
    }
    std::vector<std::thread::id> threads() {
        std::lock_guard guard(lock);
        return callThreads;
    }

    bool refuseTimers = false;
    std::atomic<int> readableCalls{0};  // descriptor handlers called so far

private:
    struct Timer {
        Linux::TimerInterval ms;
        std::chrono::steady_clock::time_point last;
    };
    std::mutex lock;
    std::map<Linux::ITimerHandler*, Timer> timers;
    std::map<Linux::IEventHandler*, int> fds;
    std::vector<std::thread::id> callThreads;
};

// The host's frame around the view. It offers its loop (if given) through queryInterface, as
// Linux hosts do.
class FakePlugFrame final : public Counted<IPlugFrame> {
public:
    explicit FakePlugFrame(FakeRunLoop* runLoop = nullptr) : loop(runLoop) {
        if (loop) loop->addRef();
    }
    tresult PLUGIN_API queryInterface(const TUID id, void** obj) override {
        if (tuidEqual(id, FUnknown::iid) || tuidEqual(id, IPlugFrame::iid)) {
            addRef();
            *obj = static_cast<IPlugFrame*>(this);
            return kResultOk;
        }
        if (loop && tuidEqual(id, Linux::IRunLoop::iid)) {
            loop->addRef();
            *obj = static_cast<Linux::IRunLoop*>(loop);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override {
        std::lock_guard guard(lock);
        resizedView = view;
        resizes.push_back(*newSize);
        return kResultOk;
    }
    std::vector<ViewRect> takeResizes() {
        std::lock_guard guard(lock);
        return std::exchange(resizes, {});
    }

    FakeRunLoop* loop;
    IPlugView* resizedView = nullptr;

private:
    ~FakePlugFrame() override {
        if (loop) loop->release();
    }
    std::mutex lock;
    std::vector<ViewRect> resizes;
};

// An editor that records what the view asks of it. Its answers are set by the test.
class RecordingEditor : public AEffEditor {
public:
    explicit RecordingEditor(short width = 400, short height = 300, AudioEffect* effect = nullptr)
        : AEffEditor(effect), rect{0, 0, height, width} {}

    bool getRect(ERect** r) override {
        *r = &rect;
        return true;
    }
    bool openWithPlatformFlag(void* ptr, bool flag) override {
        ++opens;
        openedWith = *static_cast<platform::WindowParent*>(ptr);
        platformFlag = flag;
        return AEffEditor::openWithPlatformFlag(ptr, flag);
    }
    void close() override {
        ++closes;
        AEffEditor::close();
    }
    bool onKeyDown(VstKeyCode& code) override {
        keys.push_back(code);
        return handleKeys;
    }
    bool onKeyUp(VstKeyCode& code) override {
        keyUps.push_back(code);
        return true;
    }
    bool onWheel(float distance) override {
        wheel = distance;
        return handleWheel;
    }
    void setZoom(float z) override { zoom = z; }
    float getZoom() override { return zoom; }
    void findParameter(int x, int y, int& tag) override {
        askedX = x;
        askedY = y;
        tag = tagUnderPoint;
    }

    ERect rect;
    int opens = 0;
    int closes = 0;
    platform::WindowParent openedWith;
    bool platformFlag = true;
    std::vector<VstKeyCode> keys, keyUps;
    bool handleKeys = true;
    float wheel = 0.0f;
    bool handleWheel = true;
    float zoom = 1.0f;
    int askedX = 0, askedY = 0;
    int tagUnderPoint = -1;
};

// The component a view belongs to: records edit gestures, owns an editor if given one (as the
// plug-in object does) and says when it is destroyed.
class RecordingEffect : public Vst::SingleComponentEffect {
public:
    explicit RecordingEffect(AEffEditor* ownedEditor = nullptr, bool* destroyed = nullptr)
        : editor(ownedEditor), destroyed(destroyed) {}
    tresult beginEdit(Vst::ParamID id) override {
        gestures.push_back({'b', id});
        return kResultOk;
    }
    tresult endEdit(Vst::ParamID id) override {
        gestures.push_back({'e', id});
        return kResultOk;
    }
    std::vector<std::pair<char, Vst::ParamID>> gestures;

private:
    ~RecordingEffect() override {
        delete editor;
        if (destroyed) *destroyed = true;
    }
    AEffEditor* editor;
    bool* destroyed;
};

// A thread playing the host's UI thread: runs what the test hands it and, between tasks, the
// loop's due timers and readable descriptors.
class UiThread {
public:
    explicit UiThread(FakeRunLoop* loop = nullptr) : loop_(loop), thread_([this] { run(); }) {}
    ~UiThread() {
        {
            std::lock_guard guard(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    UiThread(const UiThread&) = delete;
    UiThread& operator=(const UiThread&) = delete;

    // Runs fn on the UI thread and waits for it.
    template <class Fn>
    auto call(Fn fn) -> decltype(fn()) {
        std::packaged_task<decltype(fn())()> task(std::move(fn));
        auto result = task.get_future();
        {
            std::lock_guard guard(lock_);
            tasks_.emplace_back([&task] { task(); });
        }
        wake_.notify_all();
        return result.get();
    }
    // Which loops the thread fires (may change between calls).
    void setLoops(std::vector<FakeRunLoop*> loops) {
        call([this, loops] { loops_ = loops; });
    }
    std::thread::id id() const { return thread_.get_id(); }

private:
    void run() {
        if (loop_) loops_.push_back(loop_);
        std::unique_lock guard(lock_);
        while (!stop_) {
            while (!tasks_.empty()) {
                auto task = std::move(tasks_.front());
                tasks_.pop_front();
                guard.unlock();
                task();
                guard.lock();
            }
            guard.unlock();
            for (auto* loop : loops_) {
                loop->fireTimers(false);
                loop->fireReadable();
            }
            guard.lock();
            // The loop's own poll period: the host's loop wakes about this often.
            wake_.wait_for(guard, std::chrono::milliseconds(1));
        }
    }

    FakeRunLoop* loop_;
    std::vector<FakeRunLoop*> loops_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stop_ = false;
    std::thread thread_;
};

// Waits until done holds or a generous deadline passes.
inline bool waitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace viewtest
