#pragma once
// The waits of a render thread between its frames. Linux sleeps on the steady clock, which is as
// fine as asked. Windows waits on a high-resolution waitable timer (manual reset; a plain one
// where the system has no high-resolution timers): its sleeps round up to the timer interrupt
// (15.6 ms unless a program asks for 1 ms), so a 16 ms sleep would last two ticks. The short
// pause after a frame that took its whole period is Sleep there.
//
// One object per render thread: the timer is armed and waited on by one thread at a time.

#include <chrono>

namespace platform {

class FrameWait {
public:
    using Duration = std::chrono::steady_clock::duration;

    FrameWait();
    ~FrameWait();
    FrameWait(const FrameWait&) = delete;
    FrameWait& operator=(const FrameWait&) = delete;

    // Waits `duration` (returns at once for zero or less).
    void wait(Duration duration);
    // The short pause after a late frame: `duration` rounded up to whole milliseconds, slept.
    void pause(Duration duration);
    // Whether waits go through a high-resolution timer of the system (Windows, when it has one).
    bool highResolution() const { return highResolution_; }

private:
    void* timer_ = nullptr;  // the waitable timer (Windows)
    bool highResolution_ = false;
};

}  // namespace platform
