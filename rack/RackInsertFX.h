#pragma once
// The rack's insert-effect layout: the performance and sound sides, their parameters and where
// their blocks sit in a program.

#include <cstdint>

#include "device/InsertFXBlocks.h"
#include "rack/RackParamIds.h"

namespace tobrace {

inline constexpr std::int32_t kPerformanceIFXProgramOffset = kNumParams;                 // 3126
inline constexpr std::int32_t kSoundIFXProgramOffset = kNumParams + kInsertFXBlockSize;  // 3927
inline constexpr std::int32_t kRackProgramValues = kNumParams + 2 * kInsertFXBlockSize;  // 4728

// The rack's insert-effect mechanics (performance 1209-1272 with block 3847, sound 3073-3115
// with block 4648; the two can be linked).
const InsertFXBlocks& rackInsertFX();

}  // namespace tobrace
