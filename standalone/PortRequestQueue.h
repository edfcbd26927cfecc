#pragma once
// Port enable and disable requests from the MIDI Setup dialog (the main thread) to the clock
// thread: a fixed ring of 16 slots holding at most 15 requests, one producer and one consumer,
// no locks and no growth. Adding to a full queue fails and leaves it as it was.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace standalone {

struct PortRequest {
    std::int32_t index = -1;  // system port index
    std::string name;         // the port's display name as the dialog showed it
    bool enable = false;      // true: open the port; false: close it
};

class PortRequestQueue {
public:
    static constexpr std::size_t kSlots = 16;
    static constexpr std::size_t kCapacity = kSlots - 1;

    // Producer only. False when 15 requests are waiting.
    bool push(const PortRequest& request);
    // Consumer only. The oldest request; false when none is waiting.
    bool pop(PortRequest& request);
    // Consumer only. Whether a request is waiting (pop would answer true).
    bool waiting() const;

private:
    std::array<PortRequest, kSlots> slots_;
    // Next slot to read (written by the consumer) and next slot to write (by the producer).
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};

}  // namespace standalone
