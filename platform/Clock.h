#pragma once
// Monotonic millisecond ticks (what GetTickCount gives on Windows), with a clock that
// tests set by hand.

#include <atomic>
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary fixed point; never goes backwards.
    virtual std::uint64_t nowMs() const = 0;
};

class SteadyClock final : public Clock {
public:
    std::uint64_t nowMs() const override;
};

class TestClock final : public Clock {
public:
    explicit TestClock(std::uint64_t startMs = 0) : now_(startMs) {}
    std::uint64_t nowMs() const override { return now_.load(); }
    void set(std::uint64_t ms) { now_.store(ms); }
    void advance(std::uint64_t ms) { now_.fetch_add(ms); }

private:
    std::atomic<std::uint64_t> now_;
};

// The process clock: the steady clock unless a test installed another one.
std::uint64_t tickCountMs();
// Installs a clock for the whole process (nullptr restores the steady clock). The clock must
// outlive its use; meant for tests only.
void setClockForTesting(const Clock* clock);

}  // namespace platform
