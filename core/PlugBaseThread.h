#pragma once
// A worker thread that calls step() every intervalMs milliseconds until it is stopped.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class PlugBaseThread {
public:
    PlugBaseThread() = default;
    // Stops the thread. A derived class must call stop() in its own destructor, before the
    // members that step() uses are gone.
    virtual ~PlugBaseThread();
    PlugBaseThread(const PlugBaseThread&) = delete;
    PlugBaseThread& operator=(const PlugBaseThread&) = delete;

    // One unit of work.
    virtual void step() = 0;
    // Runs step() and waits intervalMs until a stop is requested; answers stopRequested.
    virtual bool threadLoop();
    virtual void setInterval(std::int32_t ms);

    // Starts the thread when none runs; false when one already runs or it cannot be started.
    bool start();
    // Asks the thread to finish, waits for it and forgets it. Safe to call when none runs.
    void stop();
    bool running() const { return threadHandle.joinable(); }

protected:
    std::atomic<bool> stopRequested{false};
    std::atomic<std::int32_t> intervalMs{10};
    std::thread threadHandle;

private:
    std::mutex waitLock_;
    std::condition_variable wake_;
};
