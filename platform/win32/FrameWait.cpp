#include "platform/FrameWait.h"

#include <windows.h>

namespace platform {

namespace {

// CreateWaitableTimerEx's flag for a timer of high resolution (Windows 10 1803 on; older systems
// refuse it). Not in every SDK's headers.
constexpr DWORD kHighResolutionTimer = 0x00000002;

}  // namespace

FrameWait::FrameWait() {
    timer_ = CreateWaitableTimerExW(nullptr, nullptr,
                                    CREATE_WAITABLE_TIMER_MANUAL_RESET | kHighResolutionTimer,
                                    TIMER_ALL_ACCESS);
    highResolution_ = timer_ != nullptr;
    if (!timer_)
        timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_MANUAL_RESET,
                                        TIMER_ALL_ACCESS);
}

FrameWait::~FrameWait() {
    if (timer_) CloseHandle(timer_);
}

void FrameWait::wait(Duration duration) {
    if (duration <= Duration::zero()) return;
    // Relative due times are negative, in units of 100 ns; at least one unit.
    const auto units =
        std::chrono::ceil<std::chrono::duration<long long, std::ratio<1, 10000000>>>(duration);
    LARGE_INTEGER due{};
    due.QuadPart = -(units.count() > 0 ? units.count() : 1);
    if (timer_ && SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE) &&
        WaitForSingleObject(timer_, INFINITE) == WAIT_OBJECT_0)
        return;
    // No timer: the system's sleep, however coarse.
    Sleep(DWORD(std::chrono::ceil<std::chrono::milliseconds>(duration).count()));
}

void FrameWait::pause(Duration duration) {
    Sleep(DWORD(std::chrono::ceil<std::chrono::milliseconds>(duration).count()));
}

}  // namespace platform
