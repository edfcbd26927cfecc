#pragma once
// Helpers both products use to build their device-parameter tables.

#include <cstdint>
#include <string>

#include "core/ParamInfo.h"

// Number of drum keys of a drum kit; key 1 sounds B of octave 1.
inline constexpr std::int32_t kDrumKeyCount = 64;

// The normalised default of a row: (default - min) / d for continuous and two-state rows,
// (default - min) / (d + 1) for integer rows (d = max - min), clamped to 0..1. The product
// tables only have these three kinds; any other kind answers 0.
float tableNormalizedDefault(const ParamInfo& row);

// Note name of drum key 1-64: key 1 is "B1", each further key a semitone higher ("C2", "C#2",
// ... key 64 "D7"). "" outside 1..64.
std::string drumKeyNoteName(std::int32_t key);
