#pragma once
// A flag one thread raises for a loop that waits on another: an eventfd on Linux, an event
// object on Windows. Raising it is cheap and never blocks; the waiting side sees its handle
// become ready and takes the flag down again.

#include <cstdint>

namespace platform {

// What a loop waits on: a file descriptor on Linux, a HANDLE on Windows.
using WaitHandle = std::intptr_t;
inline constexpr WaitHandle kNoWaitHandle = -1;

class WakeEvent {
public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    // False when the system gave no such object (out of descriptors); raise and take are then
    // harmless no-ops and handle() is kNoWaitHandle.
    bool valid() const { return handle_ != kNoWaitHandle; }
    WaitHandle handle() const { return handle_; }
    // Any thread: makes handle() ready until the next take().
    void raise();
    // The waiting thread: takes the flag down (however often it was raised).
    void take();

private:
    WaitHandle handle_ = kNoWaitHandle;
};

}  // namespace platform
