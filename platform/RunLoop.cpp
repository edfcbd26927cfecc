/*
 * Keeps periodic timers in a map of due times and, on a private thread, sleeps until the earliest
 * is due, then calls it with the mutex released. Adding a timer or stopping changes the shared
 * state under that mutex and then signals the condition variable, so the thread looks again. The
 * program's own loop appears here only as repeated runOnce calls and the flag that ends them.
 */
#include "platform/RunLoop.h"

#include <algorithm>
#include <vector>

#include "platform/Clock.h"

namespace platform {

RunLoop::TimerId TimerSet::add(std::uint32_t periodMs, RunLoop::Callback callback) {
    if (periodMs == 0) periodMs = 1;
    const RunLoop::TimerId id = nextId_++;
    timers_.emplace(id, Timer{periodMs, tickCountMs() + periodMs, std::move(callback)});
    return id;
}

bool TimerSet::remove(RunLoop::TimerId id) { return timers_.erase(id) != 0; }

std::int64_t TimerSet::msUntilNext() const {
    if (timers_.empty()) return -1;
    const std::uint64_t now = tickCountMs();
    std::uint64_t next = UINT64_MAX;
    for (const auto& [id, t] : timers_) next = std::min(next, t.dueMs);
    return next <= now ? 0 : static_cast<std::int64_t>(next - now);
}

void TimerSet::runDue(std::mutex& lock, RunLoop::TimerId* running) {
    // Called with `lock` held; it is released around each callback.
    const std::uint64_t now = tickCountMs();
    std::vector<RunLoop::TimerId> due;
    for (const auto& [id, t] : timers_)
        if (t.dueMs <= now) due.push_back(id);
    for (RunLoop::TimerId id : due) {
        auto it = timers_.find(id);
        if (it == timers_.end()) continue;  // removed by an earlier callback
        Timer& t = it->second;
        // Counts from the old due time, so small delays do not add up: due 100, period 10, now 103
        // gives 110. At now 155 it gives 156, and the missed periods are dropped.
        t.dueMs = std::max(t.dueMs + t.periodMs, now + 1);
        // Copied because the callback may remove its own timer, which destroys the stored function
        // while it runs; t is not touched after the unlock for the same reason.
        RunLoop::Callback callback = t.callback;
        if (running) *running = id;
        lock.unlock();
        callback();
        lock.lock();
        if (running) *running = 0;
    }
}

// The loop's own waiting and waking are each system's (platform/linux, platform/win32).
void EventLoop::run() {
    while (runOnce(-1)) {
    }
}

void EventLoop::quit() {
    {
        std::lock_guard guard(lock_);
        quit_ = true;
    }
    wake();
}

TimerThread::TimerThread() : thread_([this] { loop(); }) {}

// Waits for the rest of the current runDue pass. Must not run on the timer thread, which cannot
// join itself.
TimerThread::~TimerThread() {
    {
        std::lock_guard guard(lock_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

RunLoop::TimerId TimerThread::addTimer(std::uint32_t periodMs, Callback callback) {
    TimerId id;
    {
        std::lock_guard guard(lock_);
        id = timers_.add(periodMs, std::move(callback));
    }
    changed_.notify_all();
    return id;
}

void TimerThread::removeTimer(TimerId id) {
    std::unique_lock guard(lock_);
    timers_.remove(id);
    // On the timer thread a callback removing its own timer would wait for itself forever.
    if (!onTimerThread()) changed_.wait(guard, [&] { return running_ != id; });
}

void TimerThread::loop() {
    std::unique_lock guard(lock_);
    while (!stop_) {
        const std::int64_t next = timers_.msUntilNext();
        if (next < 0) {
            changed_.wait(guard);
            continue;
        }
        if (next > 0) {
            changed_.wait_for(guard, std::chrono::milliseconds(next));
            continue;
        }
        timers_.runDue(lock_, &running_);
        changed_.notify_all();
    }
}

}  // namespace platform
