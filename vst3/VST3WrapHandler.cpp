// The queue's standalone fences are invisible to ThreadSanitizer, which GCC warns about when it
// inlines them; the queue is used as its author intends, so the warning says nothing here.
#if defined(__SANITIZE_THREAD__)
#pragma GCC diagnostic ignored "-Wtsan"
#endif

#include "vst3/VST3WrapHandler.h"

#include <concurrentqueue.h>

#include "vst3/HostRunLoop.h"

namespace Steinberg::Vst {

// The header only forward-declares this struct, which keeps the queue library out of every file
// that includes it. The constructor and destructor must therefore stay in this file, because the
// unique_ptr needs the complete type.
struct HandlerQueue::Pending {
    moodycamel::ConcurrentQueue<Report> reports;
};

// The object the host's run loop calls. The host may keep its reference a little longer than
// the queue lives, so it is counted on its own and only forwards while `queue` is set.
struct HandlerQueue::Timer final : Linux::ITimerHandler {
    explicit Timer(HandlerQueue* queue) : queue(queue) {}

    tresult PLUGIN_API queryInterface(const TUID id, void** obj) override {
        if (obj == nullptr) return kInvalidArgument;
        if (tuidEqual(id, FUnknown::iid) || tuidEqual(id, Linux::ITimerHandler::iid)) {
            *obj = static_cast<Linux::ITimerHandler*>(this);
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return refs.fetch_add(1) + 1; }
    uint32 PLUGIN_API release() override {
        // fetch_sub returns the count before the subtraction, so exactly one caller sees 0 and
        // deletes. The result is kept in a local because the members are gone after the delete.
        const uint32 left = refs.fetch_sub(1) - 1;
        if (left == 0) delete this;
        return left;
    }
    void PLUGIN_API onTimer() override {
        if (queue != nullptr) queue->deliverPending();
    }

    HandlerQueue* queue;  // cleared (on the UI thread) when the queue goes
    // The initial 1 is the reference HandlerQueue holds in its timer member, given back in stop.
    std::atomic<uint32> refs{1};
};

HandlerQueue::HandlerQueue(HandlerSource source, void* owner)
    : source(source), owner(owner), pending(std::make_unique<Pending>()) {}

HandlerQueue::~HandlerQueue() {
    stop();
}

bool HandlerQueue::onUiThread() const {
    // The acquire load pairs with the release store in start: a thread that sees started as true
    // also sees the thread id, although that is read relaxed. Before start and after stop the
    // answer is false on every thread.
    return started.load(std::memory_order_acquire) &&
           uiThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void HandlerQueue::start(FUnknown* hostContext) {
    if (started.load(std::memory_order_relaxed)) return;
    uiThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    started.store(true, std::memory_order_release);
    if (hostContext != nullptr) {
        void* found = nullptr;
        // A successful queryInterface hands over a reference; contextLoop keeps it until stop
        // releases it.
        if (hostContext->queryInterface(Linux::IRunLoop::iid, &found) == kResultOk && found)
            contextLoop = static_cast<Linux::IRunLoop*>(found);
    }
    // The timer must exist before followViewLoop runs, since moveTimer registers nothing while it
    // is null.
    timer = new Timer(this);
    listenerId =
        addViewLoopListener([this](Linux::IRunLoop* viewLoop) { followViewLoop(viewLoop); });
    followViewLoop(currentViewLoop());
}

void HandlerQueue::stop() {
    if (!started.load(std::memory_order_relaxed)) return;
    // The listener captures this, so it has to go before the queue does.
    if (listenerId != 0) removeViewLoopListener(listenerId);
    listenerId = 0;
    moveTimer(nullptr);
    // moveTimer returns early when no loop was set and then delivers nothing. This pass also takes
    // a report from a thread that read timerActive as true just before it was cleared.
    deliverPending();
    if (timer != nullptr) {
        // A host that still holds a reference may call onTimer later; with the pointer cleared
        // that call does nothing.
        timer->queue = nullptr;
        timer->release();
        timer = nullptr;
    }
    if (contextLoop != nullptr) contextLoop->release();
    contextLoop = nullptr;
    started.store(false, std::memory_order_release);
}

void HandlerQueue::followViewLoop(Linux::IRunLoop* viewLoop) {
    moveTimer(viewLoop != nullptr ? viewLoop : contextLoop);
}

void HandlerQueue::moveTimer(Linux::IRunLoop* next) {
    if (next == loop) return;
    if (loop != nullptr) {
        loop->unregisterTimer(timer);
        loop->release();
        loop = nullptr;
        // Cleared before the queue is emptied, so that threads seeing the change deliver directly
        // instead of queueing for a timer that has gone.
        timerActive.store(false, std::memory_order_release);
        // Whatever the old loop did not deliver goes out now, before anything newer.
        deliverPending();
    }
    // If the registration fails, loop stays null and timerActive false, and reports go out without
    // the queue.
    if (next != nullptr && timer != nullptr &&
        next->registerTimer(timer, kDeliveryPeriodMs) == kResultOk) {
        next->addRef();
        loop = next;
        timerActive.store(true, std::memory_order_release);
    }
}

tresult HandlerQueue::beginEdit(ParamID id) {
    return submit({Report::kBegin, id, 0.0, 0});
}

tresult HandlerQueue::performEdit(ParamID id, ParamValue value) {
    return submit({Report::kPerform, id, value, 0});
}

tresult HandlerQueue::endEdit(ParamID id) {
    return submit({Report::kEnd, id, 0.0, 0});
}

tresult HandlerQueue::restartComponent(int32 flags) {
    return submit({Report::kRestart, 0, 0.0, flags});
}

tresult HandlerQueue::restartComponentLater(int32 flags) {
    const Report report{Report::kRestart, 0, 0.0, flags};
    // Unlike submit, this queues even on the UI thread, which keeps the request out of the host
    // call now running.
    if (timerActive.load(std::memory_order_acquire))
        return pending->reports.enqueue(report) ? kResultOk : kOutOfMemory;
    return submit(report);
}

tresult HandlerQueue::submit(const Report& report) {
    if (onUiThread()) {
        // Reports raised elsewhere earlier go first.
        deliverPending();
        return deliver(report);
    }
    // kResultOk here means only that the report was queued; the host's own answer comes later and
    // is dropped by deliverPending.
    if (timerActive.load(std::memory_order_acquire))
        return pending->reports.enqueue(report) ? kResultOk : kOutOfMemory;
    return deliver(report);
}

void HandlerQueue::deliverPending() {
    Report report;
    while (pending->reports.try_dequeue(report)) deliver(report);
}

tresult HandlerQueue::deliver(const Report& report) {
    IComponentHandler* handler = source(owner);
    if (handler == nullptr) return kResultFalse;
    switch (report.kind) {
        case Report::kBegin:
            return handler->beginEdit(report.id);
        case Report::kPerform:
            return handler->performEdit(report.id, report.value);
        case Report::kEnd:
            return handler->endEdit(report.id);
        case Report::kRestart:
            return handler->restartComponent(report.flags);
    }
    return kResultFalse;
}

}  // namespace Steinberg::Vst
