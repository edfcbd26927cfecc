#include "vst3/HostRunLoop.h"

#include <climits>
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/NeverDestroyed.h"
#include "core/PlugInstanceList.h"

namespace Steinberg::Vst {

namespace {

// One handler object per timer or descriptor: the host tells handlers apart by their pointer.
// The host may keep its own references; the adapter holds one until the timer or descriptor is
// removed. A removed handler that the host still calls (it may finish the round it was in) does
// nothing. Before its own work a handler lets the adapter make the host calls that other
// threads asked for (owner: the adapter's state, set and cleared on the UI thread).
template <class Interface>
class LoopHandler : public Interface {
public:
    LoopHandler(HostRunLoop::Impl* owner, platform::RunLoop::Callback callback)
        : owner_(owner), callback_(std::move(callback)) {}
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

    // From any thread: the callback is not called again.
    void cancel() { cancelled_.store(true, std::memory_order_release); }
    // On the UI thread, once the host has been told to forget the handler.
    void disown() { owner_ = nullptr; }

protected:
    virtual ~LoopHandler() = default;

    void fire();

private:
    std::atomic<uint32> refCount_{1};
    std::atomic<bool> cancelled_{false};
    HostRunLoop::Impl* owner_;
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

// The host's loop is not thread-safe: every call to it is made on the UI thread (the thread
// that made the adapter). A timer or descriptor added or removed on another thread (an instance
// made or deleted by a host's worker thread moves the instance timer) is booked at once, and
// the host hears of it on the UI thread: at the next call of any of the adapter's handlers
// (a removed handler stays registered until then, which guarantees that call), at the next
// change made on the UI thread, or when the adapter goes.
struct HostRunLoop::Impl {
    struct HostCall {
        bool add = false;
        Linux::ITimerHandler* timer = nullptr;  // one of the two, with a reference
        Linux::IEventHandler* event = nullptr;
        std::uint32_t periodMs = 0;
        int fd = -1;
    };

    explicit Impl(Linux::IRunLoop* l) : loop(l) {}

    bool onUiThread() const { return std::this_thread::get_id() == uiThread; }

    // Makes the call now on the UI thread (after the ones still waiting), else books it.
    // Takes over the reference the call holds.
    void hostCall(const HostCall& call) {
        if (onUiThread()) {
            flush();
            make(call);
            return;
        }
        std::lock_guard guard(lock);
        pending.push_back(call);
    }

    // On the UI thread: the host calls other threads asked for, in order.
    void flush() {
        std::vector<HostCall> calls;
        {
            std::lock_guard guard(lock);
            calls.swap(pending);
        }
        for (const HostCall& call : calls) make(call);
    }

    void make(const HostCall& call) {
        if (call.timer) {
            auto* handler = static_cast<TimerHandler*>(call.timer);
            if (call.add) {
                loop->registerTimer(handler, call.periodMs);
            } else {
                loop->unregisterTimer(handler);
                handler->disown();
            }
            handler->release();
        } else if (call.event) {
            auto* handler = static_cast<EventHandler*>(call.event);
            if (call.add) {
                loop->registerEventHandler(handler, call.fd);
            } else {
                loop->unregisterEventHandler(handler);
                handler->disown();
            }
            handler->release();
        }
    }

    Linux::IRunLoop* loop;
    const std::thread::id uiThread = std::this_thread::get_id();
    // Guards the maps and the pending calls; never held while the host is called (a host may
    // run a handler from inside a registration, and that handler may add or remove timers).
    std::mutex lock;
    std::map<TimerId, TimerHandler*> timers;
    std::map<int, EventHandler*> fds;
    std::vector<HostCall> pending;
    TimerId nextId = 1;
};

namespace {

template <class Interface>
void LoopHandler<Interface>::fire() {
    // Keeps this handler while the callback may remove its own timer.
    addRef();
    if (owner_) owner_->flush();
    if (!cancelled_.load(std::memory_order_acquire)) callback_();
    release();
}

}  // namespace

HostRunLoop::HostRunLoop(Linux::IRunLoop* loop) : loop_(loop), impl_(new Impl(loop)) {
    if (loop_) loop_->addRef();
}

HostRunLoop::~HostRunLoop() {
    if (loop_) impl_->flush();
    std::map<TimerId, TimerHandler*> timers;
    std::map<int, EventHandler*> fds;
    {
        std::lock_guard guard(impl_->lock);
        timers.swap(impl_->timers);
        fds.swap(impl_->fds);
    }
    for (auto& [id, handler] : timers) {
        handler->cancel();
        if (loop_) impl_->make({false, handler, nullptr, 0, -1});
    }
    for (auto& [fd, handler] : fds) {
        handler->cancel();
        if (loop_) impl_->make({false, nullptr, handler, 0, fd});
    }
    delete impl_;
    if (loop_) loop_->release();
}

platform::RunLoop::TimerId HostRunLoop::addTimer(std::uint32_t periodMs, Callback callback) {
    if (!loop_ || !callback) return 0;
    const std::uint32_t period = std::max<std::uint32_t>(periodMs, 1);
    auto* handler = new TimerHandler(impl_, std::move(callback));
    if (impl_->onUiThread()) {
        impl_->flush();
        if (loop_->registerTimer(handler, period) != kResultOk) {
            handler->release();
            return 0;
        }
    } else {
        handler->addRef();  // for the booked call
        impl_->hostCall({true, handler, nullptr, period, -1});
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
    impl_->hostCall({false, handler, nullptr, 0, -1});  // takes the adapter's reference
}

bool HostRunLoop::watchFd(platform::WaitHandle handle, Callback onReadable) {
    // The host's loop watches file descriptors.
    if (!loop_ || handle < 0 || handle > INT_MAX || !onReadable) return false;
    const int fd = static_cast<int>(handle);
    // A descriptor has one handler: a second watch replaces the first.
    unwatchFd(fd);
    auto* handler = new EventHandler(impl_, std::move(onReadable));
    if (impl_->onUiThread()) {
        impl_->flush();
        if (loop_->registerEventHandler(handler, fd) != kResultOk) {
            handler->release();
            return false;
        }
    } else {
        handler->addRef();  // for the booked call
        impl_->hostCall({true, nullptr, handler, 0, fd});
    }
    std::lock_guard guard(impl_->lock);
    impl_->fds.emplace(fd, handler);
    return true;
}

void HostRunLoop::unwatchFd(platform::WaitHandle handle) {
    if (handle < 0 || handle > INT_MAX) return;
    const int fd = static_cast<int>(handle);
    EventHandler* handler = nullptr;
    {
        std::lock_guard guard(impl_->lock);
        auto it = impl_->fds.find(fd);
        if (it == impl_->fds.end()) return;
        handler = it->second;
        impl_->fds.erase(it);
    }
    handler->cancel();
    impl_->hostCall({false, nullptr, handler, 0, fd});  // takes the adapter's reference
}

// ---- The attached views' loops ---------------------------------------------------------------

namespace {

struct ViewLoops {
    std::mutex lock;
    std::vector<platform::RunLoop*> loops;  // in attach order
    platform::RunLoop* carrier = nullptr;   // the one the instance timer runs on
    std::map<std::uint64_t, ViewLoopListener> listeners;
    std::uint64_t nextListener = 1;
};

ViewLoops& viewLoops() {
    static NeverDestroyed<ViewLoops> storage;
    return storage.value;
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

// The host's own loop behind a view's loop (only Linux hosts have one).
Linux::IRunLoop* hostLoopOf(platform::RunLoop* loop) {
    auto* adapter = dynamic_cast<HostRunLoop*>(loop);
    return adapter ? adapter->hostLoop() : nullptr;
}

void attachViewLoop(platform::RunLoop* loop) {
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
    tellListeners(hostLoopOf(loop));
}

void detachViewLoop(platform::RunLoop* loop) {
    ViewLoops& v = viewLoops();
    platform::RunLoop* next = nullptr;
    {
        std::lock_guard guard(v.lock);
        auto it = std::find(v.loops.begin(), v.loops.end(), loop);
        if (it == v.loops.end()) return;
        v.loops.erase(it);
        // The last view gone: give back the list's storage too (the module may be unloaded).
        if (v.loops.empty()) std::vector<platform::RunLoop*>().swap(v.loops);
        if (v.carrier != loop) return;
        next = v.loops.empty() ? nullptr : v.loops.front();
        v.carrier = next;
    }
    // The timer leaves the old loop before this returns, so the caller may delete it then.
    setInstanceTimerLoop(next, next != nullptr);
    tellListeners(hostLoopOf(next));
}

Linux::IRunLoop* currentViewLoop() {
    ViewLoops& v = viewLoops();
    std::lock_guard guard(v.lock);
    return hostLoopOf(v.carrier);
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
