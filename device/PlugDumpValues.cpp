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

std::string_view Plug::nameValue(std::int32_t id) const {
    return nameOf(id);
}

// ---- Applying received data --------------------------------------------------------------------

void Plug::setParameterFromRawValue(std::int32_t id, std::int32_t value, int width) {
    const NoEcho noEcho(*this);
    PlugBaseJSON::setParameterFromRawValue(id, value, width);
}

void Plug::setNormalizedValue(std::int32_t id, double normalized) {
    const NoEcho noEcho(*this);
    setParameterWithEdit(id, static_cast<float>(normalized), false);
}

void Plug::setNameValue(std::int32_t id, const char* name) {
    if (!setName(id, name)) return;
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
    return tobrace::parseSoundDump(body, size, *this, soundFXMapping, layerLinks(), preservedBytes);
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
    return tobrace::readSoundLinks(text, layerLinks());
}

bool Plug::readPerformanceLinks(std::string_view text) {
    return tobrace::readPerformanceLinks(text, partLinkFlags);
}

}  // namespace tobrace
