#pragma once
// The host's run loop (Linux::IRunLoop, offered by the plug frame or the host context) as one of
// our own platform::RunLoop: one ITimerHandler per timer and one IEventHandler per watched
// descriptor, registered and removed on the host's UI thread.
//
// The views attached to a host window register their frame's loop here. While at least one is
// registered the instance timer runs on one of them (model tick and editor idle on the host's UI
// thread); when the last goes it returns to the private timer thread (model ticks only). Other
// UI-thread work (the component handler's queue) asks for the current loop and hears of changes.

#include <cstdint>
#include <functional>

#include "kit/vst3/Gui.h"
#include "platform/RunLoop.h"

namespace Steinberg::Vst {

class HostRunLoop final : public platform::RunLoop {
public:
    // Holds one reference to the host's loop. Make and delete the adapter on the host's UI
    // thread: the host's loop is called from that thread only. Timers and descriptors may be
    // added and removed from any thread; the host hears of changes made elsewhere on the UI
    // thread soon after, and a removed callback is not called again once removal returns
    // (unless it is running on the UI thread at that moment).
    explicit HostRunLoop(Linux::IRunLoop* loop);
    // Unregisters and releases every timer and descriptor still registered.
    ~HostRunLoop() override;
    HostRunLoop(const HostRunLoop&) = delete;
    HostRunLoop& operator=(const HostRunLoop&) = delete;

    // 0 when the host refused the timer (known only when added on the UI thread).
    TimerId addTimer(std::uint32_t periodMs, Callback callback) override;
    void removeTimer(TimerId id) override;
    bool watchFd(platform::WaitHandle fd, Callback onReadable) override;
    void unwatchFd(platform::WaitHandle fd) override;

    Linux::IRunLoop* hostLoop() const { return loop_; }

    struct Impl;

private:
    Linux::IRunLoop* loop_;
    Impl* impl_;
};

// Called on the UI thread by a view when it is attached to / removed from a host window, with the
// UI thread's loop (a HostRunLoop on Linux, window timers on Windows). The first registered loop
// carries the instance timer; when it is removed the timer moves to another registered loop, or
// back to the private thread when none is left.
void attachViewLoop(platform::RunLoop* loop);
void detachViewLoop(platform::RunLoop* loop);
// The host loop that carries the instance timer now, or null while no view is attached (or the
// carrier is no host's loop).
Linux::IRunLoop* currentViewLoop();

// Listeners hear (on the UI thread) whenever currentViewLoop() changes. The id removes it again.
using ViewLoopListener = std::function<void(Linux::IRunLoop* loop)>;
std::uint64_t addViewLoopListener(ViewLoopListener listener);
void removeViewLoopListener(std::uint64_t id);

}  // namespace Steinberg::Vst
