#pragma once
// A layer's waveform as both products keep it.

#include <cstdint>
#include <string>

// The waveform a layer plays: the two halves of its wave code and the wave's name. A new layer
// plays the grand piano (code 0x0D8C0000).
struct LayerWaveform {
    std::int32_t waveLo = 0;
    std::int32_t waveHi = 3468;
    std::string name = "GRAND PIANO";

    // The layer's waveform parameter value: waveLo | waveHi << 16.
    std::uint32_t code() const {
        return (static_cast<std::uint32_t>(waveLo) & 0xFFFFu) |
               ((static_cast<std::uint32_t>(waveHi) & 0xFFFFu) << 16);
    }
};
