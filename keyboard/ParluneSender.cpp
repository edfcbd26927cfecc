// The keyboard's requests to its SysEx sender, and the steps the shared transfer engine asks of
// it. The work order of a pass (which parameter messages and dumps go out) comes with the
// keyboard's SysEx builders; until then a pass sends nothing, while bank transfers already run
// through the shared engine.

#include "core/Alerts.h"
#include "device/DeviceEditor.h"
#include "keyboard/ParlunePlug.h"

namespace parlune {

// ---- Requests ----------------------------------------------------------------------------------

namespace {

std::size_t requestIndex(Plug::SenderRequest request) {
    return static_cast<std::size_t>(request);
}

}  // namespace

void Plug::raiseSenderRequest(SenderRequest request) {
    senderRequests[requestIndex(request)] = true;
    wakeSender();
}

void Plug::requestSystemDump() {
    raiseSenderRequest(SenderRequest::kRequestSystem);
}

void Plug::requestDrumKitDump() {
    raiseSenderRequest(SenderRequest::kRequestDrumKit);
}

void Plug::requestSoundDump() {
    raiseSenderRequest(SenderRequest::kRequestSound);
}

void Plug::queueDrumKitDumpSend() {
    raiseSenderRequest(SenderRequest::kSendDrumKit);
}

void Plug::queueSoundDumpSend() {
    raiseSenderRequest(SenderRequest::kSendSound);
}

bool Plug::takeSenderRequest(SenderRequest request) {
    if (request == SenderRequest::kSendSystem) return takeSystemDumpSend();
    return senderRequests[requestIndex(request)].exchange(false);
}

void Plug::queueBankUpdateRequest(std::unique_ptr<BankUpdateRequest> request) {
    sender.queueBankUpdateRequest(std::move(request));
}

// ---- The bank store ----------------------------------------------------------------------------

void Plug::setDumpInProgress(float value) {
    Plug::setParameter(kDumpInProgress, value);  // no virtual call from the sender thread
}

void Plug::receiveSysexIntoBank(const std::uint8_t* bytes, std::size_t size, Bank& target) {
    receiveSysex(bytes, size, -1, &target);
}

// ---- Steps the engine asks for -----------------------------------------------------------------

int Plug::runSenderSteps(SysexPass&) {
    return 0;
}

bool Plug::senderOutputIsDevicePort() const {
    return getMidiPortIndex(false) >= 0;
}

void Plug::senderSetDumpInProgress(float value) {
    Plug::setDumpInProgress(value);  // no virtual call from the sender thread
}

// The keyboard's slot commands and slot requests come with its SysEx builders.
bool Plug::senderSendEmptySoundSlot(int, int) {
    return false;
}

bool Plug::senderRequestBankSlot(int, int, int) {
    return false;
}

}  // namespace parlune
