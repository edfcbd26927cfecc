#pragma once
// The hand-over of incoming MIDI from the port's own thread to the thread that polls the port.
// Messages arrive whole or, for SysEx, possibly in pieces; pieces are joined here, and everything
// this class keeps is bounded: one SysEx message, the number of queued messages and their bytes.
// Whatever does not fit is dropped and counted, never buffered without limit.

#include <concurrentqueue.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct MidiInputLimits {
    // Longest SysEx message kept, F0 to F7 inclusive, in bytes.
    std::size_t maxMessageBytes = std::size_t{1} << 20;
    // Messages waiting to be polled, and the bytes they hold together.
    std::size_t maxQueuedMessages = 4096;
    std::size_t maxQueuedBytes = std::size_t{8} << 20;
};

class MidiInputQueue {
public:
    explicit MidiInputQueue(const MidiInputLimits& limits = {});
    ~MidiInputQueue();  // out of line: the queue's code is compiled in one place only
    MidiInputQueue(const MidiInputQueue&) = delete;
    MidiInputQueue& operator=(const MidiInputQueue&) = delete;

    // Producer side; one thread at a time (the port's input thread). One message, or one piece of
    // a SysEx message, as the backend delivered it:
    // - a piece that starts with F0 opens a SysEx message; pieces of data bytes continue it; the
    //   piece whose last byte is F7 completes it;
    // - real-time bytes (F8-FF) pass on their own without disturbing an open SysEx;
    // - any other status byte, or a new F0, abandons an open SysEx (it is dropped);
    // - data bytes outside a SysEx are dropped.
    void push(const std::uint8_t* bytes, std::size_t count) noexcept;

    // Consumer side; one thread at a time. The oldest complete message, false when none is left.
    bool pop(std::vector<std::uint8_t>& message);

    // Any thread: the producer forgets an unfinished SysEx before it handles its next piece.
    // Called when the port is opened anew, so a half message of the old connection is not joined
    // to the first piece of the new one.
    void restart() noexcept { generation_.fetch_add(1, std::memory_order_release); }

    // Messages dropped so far: too long, abandoned, stray data, or no room in the queue.
    std::uint64_t droppedMessages() const noexcept {
        return dropped_.load(std::memory_order_relaxed);
    }
    const MidiInputLimits& limits() const noexcept { return limits_; }

private:
    void appendSysex(const std::uint8_t* bytes, std::size_t count);
    void dropPartial();
    void enqueue(std::vector<std::uint8_t>&& message);

    const MidiInputLimits limits_;
    moodycamel::ConcurrentQueue<std::vector<std::uint8_t>> queue_;
    std::atomic<std::size_t> queuedMessages_{0};
    std::atomic<std::size_t> queuedBytes_{0};
    std::atomic<std::uint64_t> dropped_{0};
    std::atomic<std::uint32_t> generation_{0};

    // Producer-only state.
    std::uint32_t seenGeneration_ = 0;
    bool inSysex_ = false;
    bool overflowed_ = false;  // the open SysEx outgrew maxMessageBytes; skipped up to its F7
    std::vector<std::uint8_t> partial_;
};

}  // namespace platform
