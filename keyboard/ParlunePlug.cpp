// The keyboard's plug-in object: construction in its fixed order, destruction in reverse, the
// host-facing answers and the process body.

#include "keyboard/ParlunePlug.h"

namespace parlune {

const DeviceModelProduct& Plug::keyboardModelProduct() {
    static const DeviceModelProduct product{};
    return product;
}

Plug::Plug(audioMasterCallback hostCallback) : Plug(hostCallback, false) {}

Plug::Plug(audioMasterCallback hostCallback, ScratchModel) : Plug(hostCallback, true) {}

Plug::Plug(audioMasterCallback hostCallback, bool scratchModel)
    : DevicePlug(hostCallback, keyboardModelProduct(), kUniqueId, parluneParamTable(),
                 kNumProgramValues),
      scratch(scratchModel) {}

Plug::~Plug() {
    sender.close();
}

bool Plug::getVendorString(char*, std::size_t) {
    return false;
}
bool Plug::getProductString(char*, std::size_t) {
    return false;
}
VstInt32 Plug::getVendorVersion() {
    return kVendorVersion;
}
const char* Plug::getDefaultStatePath() {
    return defaultStatePath.c_str();
}
void Plug::onTimerTick() {}
void Plug::processBody(float**, float**, VstInt32, float) {}
void Plug::processDoubleBody(double**, double**, VstInt32, double) {}
std::string Plug::findWaveName(std::int32_t, std::int32_t) const {
    return {};
}
const char* Plug::getLayerName(std::int32_t) const {
    return "";
}

float Plug::getParameter(VstInt32) {
    return 0.0f;
}
float Plug::getParameterDefault(VstInt32) {
    return 0.0f;
}
float Plug::getParameterPlain(VstInt32) {
    return 0.0f;
}
float Plug::plainToNormalized(VstInt32, float) {
    return 0.0f;
}
float Plug::normalizedToPlain(VstInt32, float) {
    return 0.0f;
}
VstInt32 Plug::getParameterKind(VstInt32) {
    return -1;
}
float Plug::getParameterMin(VstInt32) {
    return 0.0f;
}
float Plug::getParameterMax(VstInt32) {
    return 1.0f;
}
VstInt32 Plug::getParameterNumSteps(VstInt32) {
    return 0;
}
VstInt32 Plug::getParameterStepMultiple(VstInt32) {
    return 1;
}
void Plug::getParameterName(VstInt32, char*, std::size_t) {}
void Plug::setParameter(VstInt32 index, float value) {
    PlugBaseJSON::setParameter(index, value);
}
void Plug::setProgram(VstInt32 program) {
    PlugBaseJSON::setProgram(program);
}
bool Plug::beginEdit(VstInt32) {
    return false;
}
bool Plug::endEdit(VstInt32) {
    return false;
}
bool Plug::isParamLinkable(std::int32_t, bool) const {
    return false;
}
void Plug::setLayerWaveform(std::int32_t, std::int32_t, std::int32_t, std::string) {}
LayerWaveform Plug::getLayerWaveform(std::int32_t) const {
    return {};
}
bool Plug::takeWaveformChanged(std::int32_t) {
    return false;
}
const InsertFXBlock& Plug::insertFXBlock(InsertFXSide side) const {
    return side == InsertFXSide::kPerformance ? kitIFX : soundIFX;
}
std::int32_t Plug::selectedInsertFXAlgorithm(InsertFXSide) const {
    return 0;
}

void Plug::requestSystemDump() {}
void Plug::requestDrumKitDump() {}
void Plug::requestSoundDump() {}
void Plug::queueSystemDumpSend() {}
void Plug::queueDrumKitDumpSend() {}
void Plug::queueSoundDumpSend() {}
void Plug::queueBankUpdateRequest(std::unique_ptr<BankUpdateRequest>) {}
bool Plug::takeSenderRequest(SenderRequest) {
    return false;
}
bool Plug::isSenderRequestRaised(SenderRequest) const {
    return false;
}
void Plug::wakeSender() {}
void Plug::startSysexSender() {}
void Plug::stopSysexSender() {}
void Plug::close() {}
int Plug::pumpSysexOutput() {
    return 0;
}
bool Plug::receiveSysex(const std::uint8_t*, std::size_t, int, Bank*) {
    return false;
}
void Plug::buildDrumKitDump(SysexBytes&) {}
void Plug::buildSoundDump(SysexBytes&) {}
void Plug::buildSoundLinksMessage(SysexBytes&) {}
void Plug::setDumpInProgress(float) {}
void Plug::requestEditorBankRefresh() {}
void Plug::receiveSysexIntoBank(const std::uint8_t*, std::size_t, Bank&) {}

float Plug::currentUndoValue(VstInt32 index) {
    return PlugBaseJSON::currentUndoValue(index);
}
void Plug::applyUndoEntry(const UndoEntry& entry, bool redo) {
    PlugBaseJSON::applyUndoEntry(entry, redo);
}
void Plug::deviceIdMoved() {}
void Plug::applySenderSettings() {}

int Plug::runSenderSteps(SysexPass&) {
    return 0;
}
bool Plug::senderOutputIsDevicePort() const {
    return false;
}
void Plug::senderAlert(const char*) {}
BankTransferStart Plug::senderBeginBankTransfer(int, BankListPtr&, BankTransferHold&) {
    return {};
}
bool Plug::senderBroadcastDumpInProgress(int, float) {
    return true;
}
bool Plug::senderSendBankData(const std::vector<std::uint8_t>&) {
    return false;
}
bool Plug::senderSendEmptySoundSlot(int, int) {
    return false;
}
bool Plug::senderRequestBankSlot(int, int, int) {
    return false;
}
void Plug::senderBankListsChanged() {}
void Plug::senderTransferFinished(int) {}
void Plug::senderTransferCut(int, bool) {}

DummyPlug::DummyPlug() : Plug(nullptr, ScratchModel{}) {}
DummyPlug::~DummyPlug() = default;

AudioEffect* createEffectInstance(audioMasterCallback hostCallback) {
    return new Plug(hostCallback);
}

}  // namespace parlune
