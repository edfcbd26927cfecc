#pragma once
// Whether a lock is free for other threads right now (a recursive lock the calling thread holds
// answers false): a probe thread tries it.

#include <mutex>
#include <thread>

namespace testsupport {

inline bool freeForOtherThreads(std::recursive_timed_mutex& lock) {
    bool free = false;
    std::thread probe([&] {
        if (lock.try_lock()) {
            free = true;
            lock.unlock();
        }
    });
    probe.join();
    return free;
}

}  // namespace testsupport
