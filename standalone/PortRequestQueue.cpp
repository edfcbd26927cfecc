/*
 * Each index is stored by one side only: push publishes a filled slot through tail_, pop frees it
 * through head_.
 */
#include "standalone/PortRequestQueue.h"

#include <utility>

namespace standalone {

bool PortRequestQueue::push(const PortRequest& request) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    // Slot 15 wraps to 0.
    const std::size_t next = (tail + 1) % kSlots;
    // One slot always stays free, so head == tail means empty and never full.
    if (next == head_.load(std::memory_order_acquire)) return false;
    slots_[tail] = request;
    // Release order: a consumer that acquires this tail sees the slot fully written.
    tail_.store(next, std::memory_order_release);
    return true;
}

bool PortRequestQueue::pop(PortRequest& request) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    request = std::move(slots_[head]);
    // Only after the move, since push may then overwrite the slot.
    head_.store((head + 1) % kSlots, std::memory_order_release);
    return true;
}

bool PortRequestQueue::waiting() const {
    return head_.load(std::memory_order_relaxed) != tail_.load(std::memory_order_acquire);
}

}  // namespace standalone
