#include "platform/Clock.h"

#include <chrono>

namespace platform {

namespace {

std::uint64_t steadyNowMs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Null stands for the steady clock. No clock object stands behind the default: timer threads
// that live until the process ends (the instance timer's) still read the clock while static
// objects are destroyed, and a destroyed clock object would take their call elsewhere.
std::atomic<const Clock*> gClock{nullptr};

}  // namespace

std::uint64_t SteadyClock::nowMs() const {
    return steadyNowMs();
}

std::uint64_t tickCountMs() {
    const Clock* clock = gClock.load();
    return clock != nullptr ? clock->nowMs() : steadyNowMs();
}

void setClockForTesting(const Clock* clock) {
    gClock.store(clock);
}

}  // namespace platform
