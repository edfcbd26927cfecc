// The rack model as the dump code sees it: the values the dump writers read, the sink that
// received dumps are applied to (every value through the ordinary parameter path, never echoed
// to the device), and the received-data scope around whole dumps.

#include "device/Plug.h"
#include "device/RackDrumKitDump.h"
#include "device/RackPerformanceDump.h"
#include "device/RackSoundDump.h"

namespace tobrace {

// ---- DumpValueSource ---------------------------------------------------------------------------

double Plug::plainValue(std::int32_t id) const {
    return storedPlain(id);
}

double Plug::normalizedValue(std::int32_t id) const {
    return storedNormalized(id);
}

char* Plug::nameBuffer(std::int32_t id) {
    switch (id) {
        case kPerformanceName:
            return perfNameBuf;
        case kSoundName:
            return soundNameBuf;
        case kDrumKitName:
            return kitNameBuf;
        default:
            break;
    }
    if (isLayerNameTag(id)) return layerNameBufs[static_cast<std::size_t>(id - kLayer1Name)].data();
    return nullptr;
}

std::string_view Plug::nameValue(std::int32_t id) const {
    const char* name = const_cast<Plug*>(this)->nameBuffer(id);
    return name ? std::string_view(name) : std::string_view();
}

// ---- Applying received data --------------------------------------------------------------------

Plug::ReceivedDataScope::ReceivedDataScope(Plug& plug, bool undoable)
    : plug_(plug), undoable_(undoable) {
    if (undoable_) plug_.openDumpUndoStep();
    echo_ = plug_.echoToDevice.exchange(false);
    applying_ = undoable_ ? plug_.applyingDump.load() : plug_.applyingDump.exchange(true);
}

Plug::ReceivedDataScope::~ReceivedDataScope() {
    if (!undoable_) plug_.applyingDump = applying_;
    plug_.echoToDevice = echo_;
    if (undoable_) plug_.closeDumpUndoStep();
}

void Plug::openDumpUndoStep() {
    beginUndoGroup();
    pushUndoEntry(UndoEntry::kDumpOpen, 0.0f);
}

void Plug::closeDumpUndoStep() {
    // A dump that changed nothing leaves no step behind.
    closeUndoBracket(UndoEntry::kDumpOpen, UndoEntry::kDumpClose);
    endUndoGroup();
}

void Plug::setParameterFromRawValue(std::int32_t id, std::int32_t value, int width) {
    const NoEcho noEcho(*this);
    PlugBaseJSON::setParameterFromRawValue(id, value, width);
}

void Plug::setNormalizedValue(std::int32_t id, double normalized) {
    const NoEcho noEcho(*this);
    setParameterWithEdit(id, static_cast<float>(normalized), false);
}

void Plug::setNameValue(std::int32_t id, const char* name) {
    char* buffer = nameBuffer(id);
    if (!buffer) return;
    vstCopyText(buffer, kNameLength + 1, name ? name : "");
    tellEditor(id, 0.0f);  // the name display reads the model
}

void Plug::setWaveformValue(std::int32_t id, DumpWaveform waveform) {
    if (id < kLayer1Waveform || id > kLayer16Waveform) return;
    const NoEcho noEcho(*this);
    setLayerWaveform(id - kLayer1Waveform, waveform.waveLo, waveform.waveHi,
                     findWaveName(waveform.waveLo, waveform.waveHi));
}

bool Plug::parseSoundDump(const std::uint8_t* body, std::size_t size) {
    const ReceivedDataScope received(*this);
    return tobrace::parseSoundDump(body, size, *this, soundFXMapping, layerLinkFlags,
                                   preservedBytes);
}

bool Plug::parsePerformanceDump(const std::uint8_t* body, std::size_t size) {
    const ReceivedDataScope received(*this);
    return tobrace::parsePerformanceDump(body, size, *this, *this, performanceFXMapping,
                                         partLinkFlags, preservedBytes);
}

bool Plug::parseDrumKitDump(const std::uint8_t* body, std::size_t size, std::size_t offset) {
    const ReceivedDataScope received(*this);
    return tobrace::parseDrumKitDump(body, size, offset, *this, *this, performanceFXMapping);
}

bool Plug::readSoundLinks(std::string_view text) {
    return tobrace::readSoundLinks(text, layerLinkFlags);
}

bool Plug::readPerformanceLinks(std::string_view text) {
    return tobrace::readPerformanceLinks(text, partLinkFlags);
}

}  // namespace tobrace
