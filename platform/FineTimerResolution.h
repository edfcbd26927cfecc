#pragma once
// Asks the system for millisecond timer resolution while the object lives, so that a thread
// waking every millisecond wakes on time. Linux timers are that fine already; Windows rounds
// waits to its timer interrupt (15.6 ms unless a program asks for 1 ms, as its multimedia timer
// API lets it).

namespace platform {

class FineTimerResolution {
public:
    FineTimerResolution();
    ~FineTimerResolution();
    FineTimerResolution(const FineTimerResolution&) = delete;
    FineTimerResolution& operator=(const FineTimerResolution&) = delete;

private:
    bool granted_ = false;
};

}  // namespace platform
