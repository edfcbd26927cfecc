#pragma once
// Tells a double click from two single ones, for the window connections: a press is a double
// click when the previous press was of the same button in the same window, at most
// `intervalMs` earlier (platform::tickCountMs) and at most kDoubleClickDistance pixels (or the
// distance set) away on either axis. The press after a double click starts over, so a triple click
// is a double click and a single one.

#include <cstdint>

namespace platform {

class DoubleClickDetector {
public:
    static constexpr int kDoubleClickDistance = 4;  // pixels
    static constexpr int kDefaultIntervalMs = 400;

    void setIntervalMs(int ms) { intervalMs_ = ms < 0 ? 0 : ms; }
    // The distance either side of the first press a second may be (the system's, where it has
    // one); kDoubleClickDistance by default.
    void setDistance(int x, int y) {
        distanceX_ = x < 0 ? 0 : x;
        distanceY_ = y < 0 ? 0 : y;
    }
    int intervalMs() const { return intervalMs_; }

    // A press of `button` (any id) in `window` at (x, y) screen pixels, now; true when it
    // completes a double click.
    bool press(unsigned long window, int button, int x, int y, std::uint64_t nowMs);

private:
    int intervalMs_ = kDefaultIntervalMs;
    int distanceX_ = kDoubleClickDistance;
    int distanceY_ = kDoubleClickDistance;
    bool armed_ = false;  // a single press that a second one may complete
    unsigned long window_ = 0;
    int button_ = 0;
    int x_ = 0;
    int y_ = 0;
    std::uint64_t timeMs_ = 0;
};

}  // namespace platform
