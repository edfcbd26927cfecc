// The rack's side of the SysEx transfer engine: the work order of a pass (dirty parameters,
// names, waveforms, dumps to send, dumps to ask for), the messages of bank transfers, and the
// wake operations that leave work for the sender.

#include <mutex>

#include "core/Alerts.h"
#include "core/ValueCurve.h"
#include "device/DeviceEditor.h"
#include "rack/Plug.h"
#include "rack/RackBanks.h"
#include "rack/RackSysex.h"

namespace tobrace {
namespace {

// Parameter messages of the pump carry no object kind of their own (the builder gives each
// group its target bytes).
constexpr int kNoKind = -1;
constexpr int kEditBuffer = 127;  // bank and program of the performance edit buffer

// Stored dumps carry their address at these offsets (X, then Y).
constexpr std::size_t kAddressX = 7;
constexpr std::size_t kAddressY = 8;

bool isSoundTarget(std::int32_t id) {
    return (id >= kSoundPitchTable && id <= kSFXInsertFXParam32) || isLayerNameTag(id) ||
           isWaveformTag(id) || id == kSoundName;
}

}  // namespace

// ---- Wake operations ----------------------------------------------------------------------------

void Plug::raiseRequest(std::atomic<bool>& flag) {
    flag = true;
    wakeSender();
}

void Plug::requestSystemDump() {
    raiseRequest(requestSystem);
}
void Plug::requestPerformanceDump() {
    raiseRequest(requestPerformance);
}
void Plug::requestDrumKitDump() {
    raiseRequest(requestDrumKit);
}
void Plug::requestSoundDump() {
    raiseRequest(requestSound);
}
void Plug::queuePerformanceDumpSend() {
    raiseRequest(sendPerformance);
}
void Plug::queueDrumKitDumpSend() {
    raiseRequest(sendDrumKit);
}
void Plug::queueSoundDumpSend() {
    raiseRequest(sendSound);
}

void Plug::sendBankPerformanceToEditBuffer(std::int32_t bank, std::int32_t performance) {
    storedPerformanceBank = bank;
    storedPerformanceIndex = performance;
    raiseRequest(sendStoredPerformance);
}

void Plug::queueBankUpdateRequest(std::unique_ptr<BankUpdateRequest> request) {
    sender.queueBankUpdateRequest(std::move(request));
}

// ---- The work order of a pass ------------------------------------------------------------------

// -1: the builder makes no message for the id (it names no field the device takes, or the
// layer is not in use); else whether the message went out.
int Plug::sendParameterMessage(std::int32_t id, int flag) {
    int bank = kEditBuffer, program = kEditBuffer;
    if (isSoundTarget(id)) {
        bank = truncToInt32(storedPlain(kSoundDumpBank));
        program = truncToInt32(storedPlain(kSoundDumpProg));
    }
    SysexBytes message;
    if (!buildMessage(message, kSysexParameter, kNoKind, bank, program, id)) return -1;
    return sendSysex(message, flag) ? 1 : 0;
}

bool Plug::sendDumpRequest(int kind, int bank, int program) {
    return noteDumpRequest(kind, sendMessage(1, kSysexRequest, kind, bank, program, 0));
}

int Plug::runSenderSteps(SysexPass& pass) {
    const auto takeFlag = [&pass](std::atomic<bool>& flag) {
        return pass.open() && flag.exchange(false);
    };
    // A parameter with no message sends nothing: it is no send attempt, and a throttled pass
    // goes on to the next work.
    const auto sendParameter = [this, &pass](std::int32_t id, int flag) {
        recordParameterSend(pass, sendParameterMessage(id, flag));
    };

    // The layer count changes the layout of the whole sound: it goes as a sound dump.
    if (pass.open() && takeDirtyParam(kSoundNumLayers)) {
        lastParamSent = kSoundNumLayers;
        pass.attempt(sendSoundDump());
    }
    // The algorithms go before their parameters, which the device reads through them (the
    // performance's to the edit buffer, the sound's to the sound selected for dumps).
    for (const std::int32_t algorithm : {kFXInsertFXAlgo, kSFXInsertFXAlgo}) {
        if (pass.open() && takeDirtyParam(algorithm)) {
            lastParamSent = algorithm;
            sendParameter(algorithm, 0);
        }
    }
    // The rotating scan: one sweep over the ids from the last one sent.
    sendDirtyParamsInTurn(pass, [this](std::int32_t id) { return sendParameterMessage(id, 0); });
    for (std::int32_t layer = 0; layer < kNumLayers && pass.open(); ++layer)
        if (takeWaveformChanged(layer)) sendParameter(kLayer1Waveform + layer, 1);
    const auto takeName = [this, &pass](std::int32_t tag) {
        return pass.open() && takeNameChanged(tag);
    };
    if (takeName(kPerformanceName)) sendParameter(kPerformanceName, 1);
    if (takeName(kSoundName)) sendParameter(kSoundName, 1);
    for (std::int32_t layer = 0; layer < kNumLayers; ++layer)
        if (takeName(kLayer1Name + layer)) sendParameter(kLayer1Name + layer, 1);
    if (takeFlag(sendPerformance)) pass.attempt(sendPerformanceDump());
    if (takeFlag(sendDrumKit)) pass.attempt(sendDrumKitDump());
    if (takeFlag(sendSound)) pass.attempt(sendSoundDump());
    if (pass.lastSent()) return 2;

    if (pass.open() && takeSystemDumpSend()) {
        SysexBytes dump;
        buildSystemDump(dump, sysexHeader(), *this);
        pass.attempt(sendSysex(dump, 1));
    }
    if (takeFlag(requestPerformance)) {
        const bool useBankProg = storedPlain(kPerfDumpUseBankProg) != 0.0f;
        pass.attempt(
            sendDumpRequest(kObjectPerformance,
                            useBankProg ? truncToInt32(storedPlain(kPerfDumpBank)) : kEditBuffer,
                            useBankProg ? truncToInt32(storedPlain(kPerfDumpProg)) : kEditBuffer));
    }
    if (takeFlag(sendStoredPerformance)) {
        if (const int sent = sendStoredPerformanceToEditBuffer(); sent >= 0) pass.attempt(sent > 0);
    }
    if (takeFlag(requestDrumKit)) {
        const bool useBankProg = storedPlain(kDrumKitDumpUseBankProg) != 0.0f;
        pass.attempt(sendDumpRequest(
            kObjectDrumKit, useBankProg ? truncToInt32(storedPlain(kDrumKitDumpBank)) : 10,
            useBankProg ? truncToInt32(storedPlain(kDrumKitDumpProg)) : 0));
    }
    if (takeFlag(requestSound))
        pass.attempt(sendDumpRequest(kObjectSound, truncToInt32(storedPlain(kSoundDumpBank)),
                                     truncToInt32(storedPlain(kSoundDumpProg))));
    if (takeFlag(requestSystem)) pass.attempt(sendDumpRequest(kObjectSystem, 0, 0));
    return pass.lastSent() ? 1 : 0;
}

// -1: nothing to send (no list, no such slot, an empty slot); else whether it went out.
int Plug::sendStoredPerformanceToEditBuffer() {
    Banks& store = bankStore();
    const BankListPtr list = store.getList(deviceId.load());
    if (!list) return -1;
    const std::int32_t bankIndex = storedPerformanceBank.load();
    const std::int32_t index = storedPerformanceIndex.load();
    std::vector<std::uint8_t> data;
    store.enter();
    if (bankIndex >= 0 && static_cast<std::size_t>(bankIndex) < list->size()) {
        const auto& performances = (*list)[static_cast<std::size_t>(bankIndex)].performances;
        if (index >= 0 && static_cast<std::size_t>(index) < performances.size())
            data = performances[static_cast<std::size_t>(index)].data;
    }
    store.leave();
    if (data.empty()) return -1;
    // Bytes 7 and 8 are the stored object's address; the message must hold them and its F7.
    if (data.size() <= kAddressY + 1 || data.front() != kSysexStart || data.back() != kSysexEnd) {
        senderAlert("Error: stored performance data is too short to send.");
        return -1;
    }
    data[kAddressX] = 0x7F;
    data[kAddressY] = 0x7F;
    return sendSysex(data, 1) ? 1 : 0;
}

// ---- Steps the engine asks for -----------------------------------------------------------------

bool Plug::senderOutputIsDevicePort() const {
    return sysexOutputIsDevicePort();
}

void Plug::senderSetDumpInProgress(float value) {
    Plug::setParameter(kDumpInProgress, value);  // no virtual call from the sender thread
}

bool Plug::senderSendEmptySoundSlot(int bank, int slot) {
    return sendMessage(1, kSysexCommand, kObjectSound, bank, slot, 1);
}

bool Plug::senderRequestBankSlot(int kind, int bank, int slot) {
    return sendMessage(1, kSysexRequest, kind, bank, slot, 0);
}

}  // namespace tobrace
