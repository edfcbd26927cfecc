/*
 * Calls step() repeatedly on one worker thread, pausing on a condition variable so that a stop
 * request cuts the pause short.
 */
#include "core/PlugBaseThread.h"

#include <chrono>
#include <system_error>

PlugBaseThread::~PlugBaseThread() { stop(); }

bool PlugBaseThread::threadLoop() {
    while (!stopRequested.load()) {
        step();
        std::unique_lock lock(waitLock_);
        const auto ms = intervalMs.load();
        wake_.wait_for(lock, std::chrono::milliseconds(ms > 0 ? ms : 0),
                       [this] { return stopRequested.load(); });
    }
    return stopRequested.load();
}

void PlugBaseThread::setInterval(std::int32_t ms) { intervalMs.store(ms); }

bool PlugBaseThread::start() {
    if (threadHandle.joinable()) return false;
    stopRequested.store(false);
    try {
        threadHandle = std::thread([this] { threadLoop(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void PlugBaseThread::stop() {
    if (!threadHandle.joinable()) return;
    {
        // Setting the flag under the lock keeps it from falling between the waiter's check and its
        // sleep. Otherwise the notification could be missed and the join would last a full
        // interval.
        std::lock_guard lock(waitLock_);
        stopRequested.store(true);
    }
    wake_.notify_all();
    if (threadHandle.get_id() == std::this_thread::get_id()) {
        threadHandle.detach();  // stop() from step(): the loop ends after this step
        return;
    }
    threadHandle.join();
}
