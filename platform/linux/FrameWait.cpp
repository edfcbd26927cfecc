/*
 * Sleeps the calling thread: wait returns at once for zero or negative durations, while pause
 * rounds up to whole milliseconds.
 */
#include "platform/FrameWait.h"

#include <thread>

namespace platform {

FrameWait::FrameWait() = default;
FrameWait::~FrameWait() = default;

void FrameWait::wait(Duration duration) {
    if (duration > Duration::zero()) std::this_thread::sleep_for(duration);
}

void FrameWait::pause(Duration duration) {
    std::this_thread::sleep_for(std::chrono::ceil<std::chrono::milliseconds>(duration));
}

}  // namespace platform
