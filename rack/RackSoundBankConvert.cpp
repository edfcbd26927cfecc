// The rack's sound bank conversion (its own object file: only the rack's users pull the rack's
// scratch model in).

#include "device/SoundBankConvert.h"

#include "device/DummyPlug.h"
#include "device/RackParamIds.h"

namespace tobrace {

std::vector<SysexBytes> convertSoundBankRecords(std::span<const std::uint8_t> bytes) {
    return convertSoundBankRecordsWith<DummyPlug>(bytes, kDrumKitDumpUseBankProg, 1.0f);
}

}  // namespace tobrace
