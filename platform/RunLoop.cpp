#include "platform/RunLoop.h"

#include "platform/Clock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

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
        t.dueMs = std::max(t.dueMs + t.periodMs, now + 1);
        RunLoop::Callback callback = t.callback;
        if (running) *running = id;
        lock.unlock();
        callback();
        lock.lock();
        if (running) *running = 0;
    }
}

// ---------------------------------------------------------------------------------------------

EventLoop::EventLoop() { wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

EventLoop::~EventLoop() {
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void EventLoop::wake() {
    if (wakeFd_ < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

RunLoop::TimerId EventLoop::addTimer(std::uint32_t periodMs, Callback callback) {
    TimerId id;
    {
        std::lock_guard guard(lock_);
        id = timers_.add(periodMs, std::move(callback));
    }
    wake();
    return id;
}

void EventLoop::removeTimer(TimerId id) {
    std::lock_guard guard(lock_);
    timers_.remove(id);
}

bool EventLoop::watchFd(int fd, Callback onReadable) {
    if (fd < 0) return false;
    {
        std::lock_guard guard(lock_);
        fds_[fd] = std::move(onReadable);
    }
    wake();
    return true;
}

void EventLoop::unwatchFd(int fd) {
    std::lock_guard guard(lock_);
    fds_.erase(fd);
}

bool EventLoop::runOnce(int maxWaitMs) {
    std::vector<pollfd> polls;
    int timeout;
    {
        std::lock_guard guard(lock_);
        if (quit_) return false;
        if (wakeFd_ >= 0) polls.push_back({wakeFd_, POLLIN, 0});
        for (const auto& [fd, cb] : fds_) polls.push_back({fd, POLLIN, 0});
        const std::int64_t next = timers_.msUntilNext();
        timeout = maxWaitMs;
        if (next >= 0 && (timeout < 0 || next < timeout)) timeout = static_cast<int>(next);
    }
    int n;
    do {
        n = ::poll(polls.data(), polls.size(), timeout);
    } while (n < 0 && errno == EINTR);

    for (const pollfd& p : polls) {
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        if (p.fd == wakeFd_) {
            std::uint64_t value;
            [[maybe_unused]] const ssize_t r = ::read(wakeFd_, &value, sizeof value);
            continue;
        }
        Callback cb;
        {
            std::lock_guard guard(lock_);
            auto it = fds_.find(p.fd);
            if (it == fds_.end()) continue;  // unwatched meanwhile
            cb = it->second;
        }
        cb();
    }
    std::unique_lock guard(lock_);
    timers_.runDue(lock_, nullptr);
    return !quit_;
}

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

// ---------------------------------------------------------------------------------------------

TimerThread::TimerThread() : thread_([this] { loop(); }) {}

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
