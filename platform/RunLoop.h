#pragma once
// Periodic timers delivered on a known thread. Two kinds now: the program's own loop, which
// waits on the system's waitable objects and timers on the thread that runs it, and a private
// timer thread for a plug-in while the host offers no loop of its own.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/WakeEvent.h"

namespace platform {

class RunLoop {
public:
    using TimerId = std::uint64_t;  // 0 is never a timer
    using Callback = std::function<void()>;

    virtual ~RunLoop() = default;
    // Calls callback every periodMs (at least 1) on the loop's thread, starting one period from
    // now. Late timers fire once, not once per missed period.
    virtual TimerId addTimer(std::uint32_t periodMs, Callback callback) = 0;
    // After this returns the callback is not called again (unless removeTimer runs inside that
    // very callback, which then finishes normally).
    virtual void removeTimer(TimerId id) = 0;
    // Calls onReadable on the loop's thread whenever fd is ready: a descriptor with data on
    // Linux (a window connection, a pipe), a signalled handle on Windows. False when this loop
    // cannot watch such objects.
    virtual bool watchFd(WaitHandle fd, Callback onReadable) = 0;
    virtual void unwatchFd(WaitHandle fd) = 0;
};

// Timer bookkeeping shared by the loops: due times in tickCountMs() milliseconds.
class TimerSet {
public:
    RunLoop::TimerId add(std::uint32_t periodMs, RunLoop::Callback callback);
    bool remove(RunLoop::TimerId id);
    // Milliseconds until the next timer is due (0 when one is due), or -1 when there is none.
    std::int64_t msUntilNext() const;
    // Calls every timer that is due, once. A timer removed or added by a callback is honoured.
    // `running` (if given) is set to the id being called, under `lock`.
    void runDue(std::mutex& lock, RunLoop::TimerId* running);

private:
    struct Timer {
        std::uint32_t periodMs;
        std::uint64_t dueMs;
        RunLoop::Callback callback;
    };
    std::map<RunLoop::TimerId, Timer> timers_;
    RunLoop::TimerId nextId_ = 1;
};

// The program's own loop. Only the thread that runs it may call runOnce/run; addTimer,
// removeTimer and quit may be called from any thread.
//
// Linux: it polls its descriptors and runs its timers itself. Windows: it belongs to the thread
// that makes it (make, run and destroy it on one thread); its timers are window timers of a
// message-only window of that thread, it waits on its handles and that thread's message queue
// at once, and it dispatches every message of the thread, so the thread's other windows keep
// working. A WM_QUIT taken from the queue ends the loop as quit() does.
class EventLoop final : public RunLoop {
public:
    EventLoop();
    ~EventLoop() override;
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    TimerId addTimer(std::uint32_t periodMs, Callback callback) override;
    void removeTimer(TimerId id) override;

    bool watchFd(WaitHandle fd, Callback onReadable) override;
    void unwatchFd(WaitHandle fd) override;

    // Waits up to maxWaitMs (-1: until something happens) for a descriptor or a due timer,
    // then runs what is ready. Answers false once quit() was called.
    bool runOnce(int maxWaitMs);
    // Runs until quit().
    void run();
    void quit();

private:
    void wake();

    std::mutex lock_;
    std::map<WaitHandle, Callback> fds_;
    WakeEvent wake_;
    bool quit_ = false;
#ifdef _WIN32
    // The message-only window and its timers (see EventLoop.cpp of win32).
    struct Window;
    struct WindowTimer {
        std::uint32_t periodMs;
        Callback callback;
        bool set = false;  // SetTimer has run for it on the loop's thread
    };
    void syncWindowTimers();
    void onWindowTimer(TimerId id);
    void* window_ = nullptr;  // HWND
    std::thread::id thread_;
    std::map<TimerId, WindowTimer> windowTimers_;
    std::vector<TimerId> killedTimers_;  // removed, still to be killed on the loop's thread
    TimerId nextTimer_ = 1;
#else
    TimerSet timers_;
#endif
};

// A private thread that runs timers. removeTimer waits for a running callback of that timer.
class TimerThread final : public RunLoop {
public:
    TimerThread();
    ~TimerThread() override;
    TimerThread(const TimerThread&) = delete;
    TimerThread& operator=(const TimerThread&) = delete;

    TimerId addTimer(std::uint32_t periodMs, Callback callback) override;
    void removeTimer(TimerId id) override;
    // A timer thread runs timers only; no window lives on it.
    bool watchFd(WaitHandle, Callback) override { return false; }
    void unwatchFd(WaitHandle) override {}
    bool onTimerThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void loop();

    std::mutex lock_;
    std::condition_variable changed_;
    TimerSet timers_;
    TimerId running_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace platform
