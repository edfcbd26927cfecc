// The rack plug-in object in the device's bank store: its registration under the SysEx device
// id, the broadcasts to the other instances of that id, and the names of sounds in user banks.

#include "core/ValueCurve.h"
#include "device/Banks.h"
#include "device/Plug.h"
#include "device/RackBanks.h"

namespace tobrace {

void Plug::joinDeviceRegistry() {
    const std::int32_t id = truncToInt32(getParameterPlain(kSysSysexID));
    Banks::instance(kBankProduct).addInstance(this, id);
    deviceId = id;
}

void Plug::leaveDeviceRegistry() { Banks::instance(kBankProduct).removeInstance(this); }

bool Plug::registerDeviceId(std::int32_t id) {
    return Banks::instance(kBankProduct).registerPlug(id, this);
}

bool Plug::broadcastTransferFinished() {
    return bankStore().broadcastParameter(this, transferFinishedId.load(), 0.0f);
}

bool Plug::broadcastBanksChanged() {
    return bankStore().broadcastBankRefresh(this, deviceId.load());
}

std::string Plug::userBankProgramName(std::int32_t bank, std::int32_t program) const {
    if (isScratchModel()) return {};
    BankListPtr list;
    // Display texts are asked for on any thread; never wait for the store here.
    if (!Banks::instance(kBankProduct).tryGetList(deviceId.load(), list) || !list) return {};
    return rackUserBankProgramName(*list, bank, program);
}

void Plug::setDumpInProgress(float value) { setParameterAutomated(kDumpInProgress, value); }

void Plug::receiveSysexIntoBank(const std::uint8_t* bytes, std::size_t size, Bank& target) {
    receiveSysex(bytes, size, -1, &target, -1);
}

}  // namespace tobrace
