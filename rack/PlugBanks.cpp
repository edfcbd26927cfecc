// The rack plug-in object in the device's bank store (DevicePlug registers it and broadcasts):
// the names of sounds in user banks and the calls of the other instances.

#include "device/Banks.h"
#include "rack/Plug.h"
#include "rack/RackBanks.h"

namespace tobrace {

std::string Plug::userBankProgramName(std::int32_t bank, std::int32_t program) const {
    if (isScratchModel()) return {};
    BankListPtr list;
    // Display texts are asked for on any thread; never wait for the store here.
    if (!Banks::instance(*rackModelProduct().banks).tryGetList(deviceId.load(), list) || !list)
        return {};
    return rackUserBankProgramName(*list, bank, program);
}

void Plug::setDumpInProgress(float value) {
    setParameterAutomated(kDumpInProgress, value);
}

void Plug::receiveSysexIntoBank(const std::uint8_t* bytes, std::size_t size, Bank& target) {
    receiveSysex(bytes, size, -1, &target, -1);
}

}  // namespace tobrace
