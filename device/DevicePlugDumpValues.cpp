// The device model as the dump code sees it: the values the dump writers read, and the sink that
// received dumps are applied to (every value through the ordinary parameter path, never echoed
// to the device).

#include "device/DevicePlug.h"

// ---- DumpValueSource -----------------------------------------------------------------------------

double DevicePlug::plainValue(std::int32_t id) const {
    return storedPlain(id);
}

double DevicePlug::normalizedValue(std::int32_t id) const {
    return storedNormalized(id);
}

std::string_view DevicePlug::nameValue(std::int32_t id) const {
    return nameOf(id);
}

DumpWaveform DevicePlug::waveformValue(std::int32_t id) const {
    if (!isLayerWaveformTag(id)) return {};
    const LayerWaveform w = getLayerWaveform(id - product_.layerWaveformTag);
    return {static_cast<std::uint16_t>(w.waveLo), static_cast<std::uint16_t>(w.waveHi)};
}

// ---- Applying received data --------------------------------------------------------------------

void DevicePlug::setParameterFromRawValue(std::int32_t id, std::int32_t value, int width) {
    const NoEcho noEcho(*this);
    PlugBaseJSON::setParameterFromRawValue(id, value, width);
}

void DevicePlug::setNormalizedValue(std::int32_t id, double normalized) {
    const NoEcho noEcho(*this);
    setParameterWithEdit(id, static_cast<float>(normalized), false);
}

void DevicePlug::setNameValue(std::int32_t id, const char* name) {
    if (!setName(id, name)) return;
    tellEditor(id, 0.0f);  // the name display reads the model
}

void DevicePlug::setWaveformValue(std::int32_t id, DumpWaveform waveform) {
    if (!isLayerWaveformTag(id)) return;
    const NoEcho noEcho(*this);
    setLayerWaveform(id - product_.layerWaveformTag, waveform.waveLo, waveform.waveHi,
                     findWaveName(waveform.waveLo, waveform.waveHi));
}

void DevicePlug::setLayerWaveform(std::int32_t layer, std::int32_t waveLo, std::int32_t waveHi,
                                  std::string name) {
    if (applyLayerWaveform(layer, LayerWaveform{waveLo, waveHi, std::move(name)})) wakeSender();
}
