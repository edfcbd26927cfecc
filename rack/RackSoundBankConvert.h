#pragma once
// The rack's sound bank conversion: a sound bank file's records as the rack's dumps.

#include <cstdint>
#include <span>
#include <vector>

#include "device/SysexFileCuts.h"

namespace tobrace {

// One dump per record the model takes, in file order, through one scratch model: a record it
// takes as a drum kit gives its drum kit dump, one it takes as a sound its sound dump. A record
// it refuses (not a whole sound or drum kit, or past the 128th) gives none.
std::vector<SysexBytes> convertSoundBankRecords(std::span<const std::uint8_t> bytes);

}  // namespace tobrace
