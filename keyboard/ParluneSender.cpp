// The keyboard's requests to its SysEx sender, the work order of a pass (parameter messages,
// names, waveforms, dumps to send, dumps to ask for), and the steps of bank transfers the shared
// transfer engine asks of it.

#include "core/Alerts.h"
#include "core/ValueCurve.h"
#include "device/DeviceEditor.h"
#include "keyboard/ParlunePlug.h"
#include "keyboard/ParluneSysex.h"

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

// ---- The work order of a pass ------------------------------------------------------------------

namespace {

// Parameter messages of the pump carry no object kind of their own: the builder gives each group
// its target bytes. The insert effects are the exception: the device takes their fields only as
// insert-effect messages to its edit buffer, the messages an effect preset holds (the rack sends
// its performance's insert effect the same way).
constexpr int kNoKind = -1;
constexpr int kInsertFXKind = 2;
// The command that empties a stored sound slot.
constexpr std::int32_t kEmptySlotCommand = 1;

bool isSoundTarget(std::int32_t id) {
    return id >= kSoundPitchTable && id <= kSFXInsertFXParam32;
}

// The kit's and the sound's insert-effect fields; the sound's program FX bus is a field of the
// sound record.
bool isInsertFXField(std::int32_t id) {
    return (id >= kKFXModSource && id <= kKFXInsertFXParam32) ||
           (id >= kSFXModSource && id <= kSFXInsertFXParam32 && id != kSFXProgFXBus);
}

}  // namespace

std::int32_t Plug::storedInt(std::int32_t id) const {
    return truncToInt32(storedPlain(id));
}

Plug::ObjectAddress Plug::drumKitTarget() const {
    const std::int32_t target = storedInt(kDrumKitDumpUseBankProg);
    if (target == kStoredKitTarget)
        return {storedInt(kDrumKitDumpBank), storedInt(kDrumKitDumpProg)};
    return {kEditKitBank, target == kRhythmEditKitTarget ? 1 : 0};
}

Plug::ObjectAddress Plug::soundTarget() const {
    return {storedInt(kSoundDumpBank), storedInt(kSoundDumpProg)};
}

int Plug::sendParameterMessage(std::int32_t id, ObjectAddress target, int flag) {
    int kind = kNoKind;
    if (isInsertFXField(id)) {
        kind = kInsertFXKind;
        target = {kEditBufferSlot, kEditBufferSlot};
    }
    SysexBytes message;
    if (!buildMessage(message, kSysexParameter, kind, target.bank, target.program, id)) return -1;
    return sendSysex(message, flag) ? 1 : 0;
}

bool Plug::sendDumpRequest(int kind, ObjectAddress target) {
    return noteDumpRequest(kind,
                           sendMessage(1, kSysexRequest, kind, target.bank, target.program, 0));
}

int Plug::runSenderSteps(SysexPass& pass) {
    const auto sendParameter = [this, &pass](std::int32_t id, ObjectAddress target, int flag) {
        recordParameterSend(pass, sendParameterMessage(id, target, flag));
    };
    const auto take = [this, &pass](SenderRequest request) {
        return pass.open() && takeSenderRequest(request);
    };
    const auto takeName = [this, &pass](std::int32_t tag) {
        return pass.open() && takeNameChanged(tag);
    };

    // The layer count changes the layout of the whole sound: it goes as a sound dump.
    if (pass.open() && takeDirtyParam(kSoundNumLayers)) {
        lastParamSent = kSoundNumLayers;
        pass.attempt(sendSoundDump());
    }
    // The insert-effect algorithms come before the scan, which passes over them.
    if (pass.open() && takeDirtyParam(kKFXInsertFXAlgo)) {
        lastParamSent = kKFXInsertFXAlgo;
        sendParameter(kKFXInsertFXAlgo, drumKitTarget(), 0);
    }
    if (pass.open() && takeDirtyParam(kSFXInsertFXAlgo)) {
        lastParamSent = kSFXInsertFXAlgo;
        sendParameter(kSFXInsertFXAlgo, soundTarget(), 0);
    }
    sendDirtyParamsInTurn(pass, [this](std::int32_t id) {
        return sendParameterMessage(id, isSoundTarget(id) ? soundTarget() : drumKitTarget(), 0);
    });
    for (std::int32_t layer = 0; layer < kNumLayers && pass.open(); ++layer)
        if (takeWaveformChanged(layer)) sendParameter(kLayer1Waveform + layer, soundTarget(), 1);
    if (takeName(kSoundName)) sendParameter(kSoundName, soundTarget(), 1);
    // The edit kits' names are not the device's to take: only a stored kit's name goes out.
    if (takeName(kDrumKitName) && storedInt(kDrumKitDumpUseBankProg) == kStoredKitTarget)
        sendParameter(kDrumKitName, drumKitTarget(), 1);
    for (std::int32_t layer = 0; layer < kNumLayers; ++layer)
        if (takeName(kLayer1Name + layer)) sendParameter(kLayer1Name + layer, soundTarget(), 1);
    if (take(SenderRequest::kSendDrumKit)) pass.attempt(sendDrumKitDump());
    if (take(SenderRequest::kSendSound)) pass.attempt(sendSoundDump());
    if (pass.lastSent()) return 2;

    bool systemSent = false;
    if (take(SenderRequest::kSendSystem)) systemSent = pass.attempt(sendSystemDump());
    if (take(SenderRequest::kRequestDrumKit))
        pass.attempt(sendDumpRequest(kObjectDrumKit, drumKitTarget()));
    if (take(SenderRequest::kRequestSound))
        pass.attempt(sendDumpRequest(kObjectSound, soundTarget()));
    if (take(SenderRequest::kRequestSystem))
        pass.attempt(sendDumpRequest(kObjectSystem, ObjectAddress{}));
    // The System dump is acknowledged; requests are answered by their dumps.
    if (systemSent) return 2;
    return pass.sentAny() ? 1 : 0;
}

// ---- Steps the engine asks for -----------------------------------------------------------------

bool Plug::senderOutputIsDevicePort() const {
    return sysexOutputIsDevicePort();
}

void Plug::senderSetDumpInProgress(float value) {
    Plug::setDumpInProgress(value);  // no virtual call from the sender thread
}

bool Plug::senderSendEmptySoundSlot(int bank, int slot) {
    return sendMessage(1, kSysexCommand, kObjectSound, bank, slot, kEmptySlotCommand);
}

bool Plug::senderRequestBankSlot(int kind, int bank, int slot) {
    return sendMessage(1, kSysexRequest, kind, bank, slot, 0);
}

}  // namespace parlune
