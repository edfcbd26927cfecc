#if defined(__SANITIZE_THREAD__)
// The lock-free queue orders some of its accesses with fences, which ThreadSanitizer does not
// model; g++ warns about every one of them.
#pragma GCC diagnostic ignored "-Wtsan"
#endif
#include "platform/MidiInputQueue.h"

#include <new>
#include <utility>

namespace platform {

namespace {
constexpr std::uint8_t kSysexStart = 0xF0;
constexpr std::uint8_t kSysexEnd = 0xF7;
constexpr std::uint8_t kFirstRealTime = 0xF8;
}  // namespace

MidiInputQueue::MidiInputQueue(const MidiInputLimits& limits) : limits_(limits) {}
MidiInputQueue::~MidiInputQueue() = default;

void MidiInputQueue::push(const std::uint8_t* bytes, std::size_t count) noexcept {
    if (bytes == nullptr || count == 0) return;
    try {
        const std::uint32_t generation = generation_.load(std::memory_order_acquire);
        if (generation != seenGeneration_) {
            seenGeneration_ = generation;
            inSysex_ = false;
            overflowed_ = false;
            partial_ = {};
        }
        const std::uint8_t status = bytes[0];
        if (status >= kFirstRealTime) {
            enqueue(std::vector<std::uint8_t>(bytes, bytes + count));
        } else if (status == kSysexStart) {
            if (inSysex_) dropPartial();
            inSysex_ = true;
            overflowed_ = false;
            partial_.clear();
            appendSysex(bytes, count);
        } else if (inSysex_ && (status < 0x80 || status == kSysexEnd)) {
            appendSysex(bytes, count);
        } else if (status < 0x80 || status == kSysexEnd) {
            dropped_.fetch_add(1, std::memory_order_relaxed);  // stray data, or an F7 of nothing
        } else {
            if (inSysex_) dropPartial();
            enqueue(std::vector<std::uint8_t>(bytes, bytes + count));
        }
    } catch (const std::bad_alloc&) {
        // Out of memory on the input thread: lose this piece and whatever SysEx it belonged to.
        dropped_.fetch_add(1, std::memory_order_relaxed);
        dropPartial();
    }
}

void MidiInputQueue::appendSysex(const std::uint8_t* bytes, std::size_t count) {
    if (!overflowed_) {
        if (count > limits_.maxMessageBytes - partial_.size()) {
            overflowed_ = true;
            partial_ = {};  // give the memory back at once, not when the F7 arrives
        } else {
            partial_.insert(partial_.end(), bytes, bytes + count);
        }
    }
    if (bytes[count - 1] != kSysexEnd) return;
    inSysex_ = false;
    if (overflowed_) {
        overflowed_ = false;
        dropped_.fetch_add(1, std::memory_order_relaxed);
    } else {
        enqueue(std::move(partial_));
    }
    partial_ = {};
}

void MidiInputQueue::dropPartial() {
    if (inSysex_) dropped_.fetch_add(1, std::memory_order_relaxed);
    inSysex_ = false;
    overflowed_ = false;
    partial_ = {};
}

void MidiInputQueue::enqueue(std::vector<std::uint8_t>&& message) {
    // Only this (single) producer raises the counts, so the checks cannot be overtaken.
    const std::size_t size = message.size();
    const std::size_t queued = queuedBytes_.load(std::memory_order_acquire);
    if (queuedMessages_.load(std::memory_order_acquire) >= limits_.maxQueuedMessages ||
        size > limits_.maxQueuedBytes || queued > limits_.maxQueuedBytes - size) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    queuedMessages_.fetch_add(1, std::memory_order_relaxed);
    queuedBytes_.fetch_add(size, std::memory_order_relaxed);
    if (!queue_.enqueue(std::move(message))) {
        queuedMessages_.fetch_sub(1, std::memory_order_relaxed);
        queuedBytes_.fetch_sub(size, std::memory_order_relaxed);
        dropped_.fetch_add(1, std::memory_order_relaxed);
    }
}

bool MidiInputQueue::pop(std::vector<std::uint8_t>& message) {
    if (!queue_.try_dequeue(message)) return false;
    queuedBytes_.fetch_sub(message.size(), std::memory_order_acq_rel);
    queuedMessages_.fetch_sub(1, std::memory_order_acq_rel);
    return true;
}

}  // namespace platform
