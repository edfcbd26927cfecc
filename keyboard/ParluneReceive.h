#pragma once
// The keyboard's side of the shared SysEx receiver: what it reads, and what a bank entry shows of
// a received sound or drum kit body.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "device/SoundDump.h"
#include "device/SysexReceiver.h"

namespace parlune {

// Dumps of sounds and drum kits (and the System), link containers of sounds; the largest body is
// a sound of 16 layers with the insert effect of the most slots. A bad checksum on a requested
// slot skips that slot; the user banks are 1 and 2.
const SysexReceiverProduct& keyboardSysexReceiverProduct();

// What a bank entry shows of a sound or drum kit body (the kit's category modulo 38); nothing
// when the body is not one.
std::optional<SoundDumpSummary> readKeyboardSoundSummary(const std::uint8_t* body,
                                                         std::size_t size);
std::optional<SoundDumpSummary> readKeyboardDrumKitSummary(const std::uint8_t* body,
                                                           std::size_t size);

}  // namespace parlune
