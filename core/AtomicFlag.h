#pragma once
// A 32-bit test-and-set flag: a lock-free try-lock, a one-shot request or an in-use mark.

#include <atomic>
#include <cstdint>

class AtomicFlag {
public:
    AtomicFlag() = default;
    virtual ~AtomicFlag() = default;
    AtomicFlag(const AtomicFlag&) = delete;
    AtomicFlag& operator=(const AtomicFlag&) = delete;

    // Changes 0 to 1; answers the previous value (0: this call set it).
    std::int32_t testAndSet() {
        std::int32_t expected = 0;
        value_.compare_exchange_strong(expected, 1, std::memory_order_seq_cst);
        return expected;
    }
    // Changes 1 to 0; answers the previous value (1: this call cleared it).
    std::int32_t testAndClear() {
        std::int32_t expected = 1;
        value_.compare_exchange_strong(expected, 0, std::memory_order_seq_cst);
        return expected;
    }
    bool isSet() const { return value_.load(std::memory_order_seq_cst) != 0; }

private:
    std::atomic<std::int32_t> value_{0};
};
