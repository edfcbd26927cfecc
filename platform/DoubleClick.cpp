/*
 * Judges each press against the stored previous one, then stores it in turn, whatever the answer.
 */
#include "platform/DoubleClick.h"

#include <cstdlib>

namespace platform {

bool DoubleClickDetector::press(unsigned long window, int button, int x, int y,
                                std::uint64_t nowMs) {
    const bool isDouble = armed_ && window == window_ && button == button_ && nowMs >= timeMs_ &&
                          nowMs - timeMs_ <= std::uint64_t(intervalMs_) &&
                          std::abs(x - x_) <= distanceX_ && std::abs(y - y_) <= distanceY_;
    // A completed double click disarms, so quick presses at 0, 100 and 200 ms answer false, true,
    // false.
    armed_ = !isDouble;
    window_ = window;
    button_ = button;
    x_ = x;
    y_ = y;
    timeMs_ = nowMs;
    return isDouble;
}

}  // namespace platform
