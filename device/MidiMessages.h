#pragma once
// Status kinds (the high half of a channel message's status byte) and controller numbers of the
// MIDI messages the device models read and write.

#include <cstdint>

namespace midi {

inline constexpr std::uint8_t kNoteOff = 0x80;
inline constexpr std::uint8_t kNoteOn = 0x90;
inline constexpr std::uint8_t kPolyPressure = 0xA0;
inline constexpr std::uint8_t kControlChange = 0xB0;
inline constexpr std::uint8_t kProgramChange = 0xC0;
inline constexpr std::uint8_t kChannelPressure = 0xD0;
inline constexpr std::uint8_t kPitchBendChange = 0xE0;

// Controllers.
inline constexpr std::uint8_t kBankSelect = 0;
inline constexpr std::uint8_t kModWheelController = 1;
inline constexpr std::uint8_t kDataEntry = 6;
inline constexpr std::uint8_t kNrpnLsb = 98;
inline constexpr std::uint8_t kNrpnMsb = 99;
inline constexpr std::uint8_t kRpnLsb = 100;
inline constexpr std::uint8_t kRpnMsb = 101;
// The RPN number 127/127 that deselects.
inline constexpr std::int32_t kNullRpn = 16383;

}  // namespace midi
