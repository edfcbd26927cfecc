#pragma once
// A sound bank (.sbk) file's records turned into a product's dumps through a scratch model of
// that product.

#include <cstdint>
#include <span>
#include <vector>

#include "device/SysexCodec.h"
#include "device/SysexFileCuts.h"

namespace sysexfile {

// Each record is read into one scratch `Model` and written out as its sound or drum kit dump.
// Before each record the kit dump mode `kitModeId` is set to `kitModeBankProg` (the mode that
// addresses a kit at its own bank and program): a kit record is a kit of the user bank, never
// the edit kit, whose fixed name it would carry. A record the model refuses gives no dump (its
// dump would repeat the record before and overwrite a slot the file never named).
template <class Model>
std::vector<SysexBytes> convertSoundBankRecordsWith(std::span<const std::uint8_t> bytes,
                                                    std::int32_t kitModeId, float kitModeBankProg) {
    std::vector<SysexBytes> dumps;
    const auto records = soundBankRecords(bytes);
    if (records.empty()) return dumps;
    Model scratch;
    for (std::size_t i = 0; i < records.size(); ++i) {
        scratch.setParameterPlain(kitModeId, kitModeBankProg, false);
        const int kind = scratch.importSoundBankRecord(records[i].data(), records[i].size(),
                                                       static_cast<int>(i));
        if (kind != kObjectSound && kind != kObjectDrumKit) continue;
        SysexBytes dump;
        if (kind == kObjectDrumKit)
            scratch.buildDrumKitDump(dump);
        else
            scratch.buildSoundDump(dump);
        dumps.push_back(std::move(dump));
    }
    return dumps;
}

}  // namespace sysexfile

namespace tobrace {
using sysexfile::convertSoundBankRecordsWith;
}  // namespace tobrace
