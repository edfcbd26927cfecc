#pragma once
// MIDI bytes as the MIDI test helpers pass them around, and a SysEx message to test with.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

using MidiBytes = std::vector<std::uint8_t>;

// F0, count - 2 data bytes that differ from their neighbours (starting at seed), F7; count >= 2.
inline MidiBytes testSysex(std::size_t count, std::uint8_t seed = 0) {
    MidiBytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>((seed + i) & 0x7F);
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}

}  // namespace testsupport
