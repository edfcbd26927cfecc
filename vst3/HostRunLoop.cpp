#include "vst3/HostRunLoop.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "core/PlugInstanceList.h"

namespace Steinberg::Vst {

namespace {

// One handler object per timer or descriptor: the host tells handlers apart by their pointer.
// The host may keep its own references; the adapter holds one until the timer or descriptor is
// removed. A removed handler that the host still calls (it may finish the round it was in) does
// nothing.
template <class Interface>
class LoopHandler : public Interface {
public:
    explicit LoopHandler(platform::RunLoop::Callback callback) : callback_(std::move(callback)) {}
    LoopHandler(const LoopHandler&) = delete;
    LoopHandler& operator=(const LoopHandler&) = delete;

    tresult PLUGIN_API queryInterface(const TUID id, void** obj) override {
        if (obj == nullptr) return kInvalidArgument;
        if (tuidEqual(id, FUnknown::iid) || tuidEqual(id, Interface::iid)) {
            addRef();
            *obj = static_cast<Interface*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override {
        return refCount_.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    uint32 PLUGIN_API release() override {
        const uint32 left = refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

    void cancel() { cancelled_.store(true, std::memory_order_release); }

protected:
    virtual ~LoopHandler() = default;

    void fire() {
        if (cancelled_.load(std::memory_order_acquire)) return;
        // The callback may remove its own timer, which drops the adapter's reference.
        addRef();
        callback_();
        release();
    }

private:
    std::atomic<uint32> refCount_{1};
    std::atomic<bool> cancelled_{false};
    platform::RunLoop::Callback callback_;
};

class TimerHandler final : public LoopHandler<Linux::ITimerHandler> {
public:
    using LoopHandler::LoopHandler;
    void PLUGIN_API onTimer() override { fire(); }
};

class EventHandler final : public LoopHandler<Linux::IEventHandler> {
public:
    using LoopHandler::LoopHandler;
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override { fire(); }
};

}  // namespace

struct HostRunLoop::Impl {
    // Guards the maps only; never held while the host is called (a host may run a handler from
    // inside a registration, and that handler may add or remove timers).
    std::mutex lock;
    std::map<TimerId, TimerHandler*> timers;
    std::map<int, EventHandler*> fds;
    TimerId nextId = 1;
};

HostRunLoop::HostRunLoop(Linux::IRunLoop* loop) : loop_(loop), impl_(new Impl) {
    if (loop_) loop_->addRef();
}

HostRunLoop::~HostRunLoop() {
    std::map<TimerId, TimerHandler*> timers;
    std::map<int, EventHandler*> fds;
    {
        std::lock_guard guard(impl_->lock);
        timers.swap(impl_->timers);
        fds.swap(impl_->fds);
    }
    for (auto& [id, handler] : timers) {
        handler->cancel();
        if (loop_) loop_->unregisterTimer(handler);
        handler->release();
    }
    for (auto& [fd, handler] : fds) {
        handler->cancel();
        if (loop_) loop_->unregisterEventHandler(handler);
        handler->release();
    }
    delete impl_;
    if (loop_) loop_->release();
}

platform::RunLoop::TimerId HostRunLoop::addTimer(std::uint32_t periodMs, Callback callback) {
    if (!loop_ || !callback) return 0;
    auto* handler = new TimerHandler(std::move(callback));
    if (loop_->registerTimer(handler, std::max<std::uint32_t>(periodMs, 1)) != kResultOk) {
        handler->release();
        return 0;
    }
    std::lock_guard guard(impl_->lock);
    const TimerId id = impl_->nextId++;
    impl_->timers.emplace(id, handler);
    return id;
}

void HostRunLoop::removeTimer(TimerId id) {
    TimerHandler* handler = nullptr;
    {
        std::lock_guard guard(impl_->lock);
        auto it = impl_->timers.find(id);
        if (it == impl_->timers.end()) return;
        handler = it->second;
        impl_->timers.erase(it);
    }
    handler->cancel();
    loop_->unregisterTimer(handler);
    handler->release();
}

bool HostRunLoop::watchFd(int fd, Callback onReadable) {
    if (!loop_ || fd < 0 || !onReadable) return false;
    // A descriptor has one handler: a second watch replaces the first.
    unwatchFd(fd);
    auto* handler = new EventHandler(std::move(onReadable));
    if (loop_->registerEventHandler(handler, fd) != kResultOk) {
        handler->release();
        return false;
    }
    std::lock_guard guard(impl_->lock);
    impl_->fds.emplace(fd, handler);
    return true;
}

void HostRunLoop::unwatchFd(int fd) {
    EventHandler* handler = nullptr;
    {
        std::lock_guard guard(impl_->lock);
        auto it = impl_->fds.find(fd);
        if (it == impl_->fds.end()) return;
        handler = it->second;
        impl_->fds.erase(it);
    }
    handler->cancel();
    loop_->unregisterEventHandler(handler);
    handler->release();
}

// ---- The attached views' loops ---------------------------------------------------------------

namespace {

struct ViewLoops {
    std::mutex lock;
    std::vector<HostRunLoop*> loops;  // in attach order
    HostRunLoop* carrier = nullptr;   // the one the instance timer runs on
    std::map<std::uint64_t, ViewLoopListener> listeners;
    std::uint64_t nextListener = 1;
};

ViewLoops& viewLoops() {
    static ViewLoops* loops = new ViewLoops;  // lives until the process exits
    return *loops;
}

void tellListeners(Linux::IRunLoop* current) {
    std::vector<ViewLoopListener> listeners;
    {
        ViewLoops& v = viewLoops();
        std::lock_guard guard(v.lock);
        for (auto& [id, listener] : v.listeners) listeners.push_back(listener);
    }
    for (auto& listener : listeners) listener(current);
}

}  // namespace

void attachViewLoop(HostRunLoop* loop) {
    if (!loop) return;
    ViewLoops& v = viewLoops();
    {
        std::lock_guard guard(v.lock);
        if (std::find(v.loops.begin(), v.loops.end(), loop) != v.loops.end()) return;
        v.loops.push_back(loop);
        if (v.carrier) return;
        v.carrier = loop;
    }
    setInstanceTimerLoop(loop, true);
    tellListeners(loop->hostLoop());
}

void detachViewLoop(HostRunLoop* loop) {
    ViewLoops& v = viewLoops();
    HostRunLoop* next = nullptr;
    {
        std::lock_guard guard(v.lock);
        auto it = std::find(v.loops.begin(), v.loops.end(), loop);
        if (it == v.loops.end()) return;
        v.loops.erase(it);
        if (v.carrier != loop) return;
        next = v.loops.empty() ? nullptr : v.loops.front();
        v.carrier = next;
    }
    // The timer leaves the old loop before this returns, so the caller may delete it then.
    setInstanceTimerLoop(next, next != nullptr);
    tellListeners(next ? next->hostLoop() : nullptr);
}

Linux::IRunLoop* currentViewLoop() {
    ViewLoops& v = viewLoops();
    std::lock_guard guard(v.lock);
    return v.carrier ? v.carrier->hostLoop() : nullptr;
}

std::uint64_t addViewLoopListener(ViewLoopListener listener) {
    if (!listener) return 0;
    ViewLoops& v = viewLoops();
    std::lock_guard guard(v.lock);
    const std::uint64_t id = v.nextListener++;
    v.listeners.emplace(id, std::move(listener));
    return id;
}

void removeViewLoopListener(std::uint64_t id) {
    ViewLoops& v = viewLoops();
    std::lock_guard guard(v.lock);
    v.listeners.erase(id);
}

}  // namespace Steinberg::Vst
