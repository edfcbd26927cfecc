#pragma once
// The last pointer position and button word a window connection saw, written by its thread and
// read by any: one atomic word, so that a reader never gets the x of one event with the y of
// another. Positions are X's 16-bit screen coordinates.

#include <atomic>
#include <cstdint>

namespace platform {

class PointerCache {
public:
    void store(int x, int y, std::int32_t buttons) {
        const std::uint64_t word = std::uint64_t(std::uint16_t(std::int16_t(x))) |
                                   std::uint64_t(std::uint16_t(std::int16_t(y))) << 16 |
                                   std::uint64_t(std::uint32_t(buttons)) << 32;
        word_.store(word, std::memory_order_relaxed);
    }
    void load(int& x, int& y, std::int32_t& buttons) const {
        const std::uint64_t word = word_.load(std::memory_order_relaxed);
        x = std::int16_t(std::uint16_t(word & 0xffff));
        y = std::int16_t(std::uint16_t((word >> 16) & 0xffff));
        buttons = std::int32_t(std::uint32_t(word >> 32));
    }

private:
    std::atomic<std::uint64_t> word_{0};
};

}  // namespace platform
