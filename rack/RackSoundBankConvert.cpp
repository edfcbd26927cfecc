// The rack's sound bank conversion (its own object file: only the rack's users pull the rack's
// scratch model in).

#include "rack/RackSoundBankConvert.h"

#include "device/SoundBankConvert.h"
#include "rack/DummyPlug.h"
#include "rack/RackParamIds.h"

namespace tobrace {

std::vector<SysexBytes> convertSoundBankRecords(std::span<const std::uint8_t> bytes) {
    return convertSoundBankRecordsWith<DummyPlug>(bytes, kDrumKitDumpUseBankProg, 1.0f);
}

}  // namespace tobrace
