/*
 * Runs a poll-based loop one turn at a time: it gathers descriptors and the next timer's due time
 * under the lock, waits without it, then calls back for ready descriptors and after them runs the
 * due timers. Adding a timer or descriptor raises the wake event, so a wait under way ends and the
 * next turn sees the change.
 */
#include "platform/RunLoop.h"

#include <poll.h>

#include <cerrno>
#include <vector>

namespace platform {

EventLoop::EventLoop() = default;

EventLoop::~EventLoop() = default;

void EventLoop::wake() { wake_.raise(); }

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

bool EventLoop::watchFd(WaitHandle fd, Callback onReadable) {
    if (fd < 0) return false;
    {
        std::lock_guard guard(lock_);
        fds_[fd] = std::move(onReadable);
    }
    wake();
    return true;
}

// Does not wake the loop: a poll under way may still report fd, and runOnce then finds no entry
// and skips it.
void EventLoop::unwatchFd(WaitHandle fd) {
    std::lock_guard guard(lock_);
    fds_.erase(fd);
}

bool EventLoop::runOnce(int maxWaitMs) {
    std::vector<pollfd> polls;
    int timeout;
    {
        std::lock_guard guard(lock_);
        if (quit_) return false;
        if (wake_.valid()) polls.push_back({static_cast<int>(wake_.handle()), POLLIN, 0});
        for (const auto& [fd, cb] : fds_) polls.push_back({static_cast<int>(fd), POLLIN, 0});
        const std::int64_t next = timers_.msUntilNext();
        timeout = maxWaitMs;
        // A negative timeout waits without limit. With maxWaitMs 100 and a timer due in 30 ms the
        // wait is 30; with -1 the timer alone sets it.
        if (next >= 0 && (timeout < 0 || next < timeout)) timeout = static_cast<int>(next);
    }
    int n;
    do {
        n = ::poll(polls.data(), polls.size(), timeout);
    } while (n < 0 && errno == EINTR);

    for (const pollfd& p : polls) {
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        if (p.fd == wake_.handle()) {
            wake_.take();
            continue;
        }
        Callback cb;
        {
            std::lock_guard guard(lock_);
            auto it = fds_.find(p.fd);
            if (it == fds_.end()) continue;  // unwatched meanwhile
            cb = it->second;
        }
        // Runs a copy without the lock, so the callback can watch or unwatch descriptors, its own
        // included.
        cb();
    }
    std::unique_lock guard(lock_);
    timers_.runDue(lock_, nullptr);
    return !quit_;
}

}  // namespace platform
