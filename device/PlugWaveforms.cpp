// The rack's layer waveforms over the waveform mechanics of DevicePlug: the editor's waveform
// choice, the layer names of the waves list, and the sender's wake for a marked layer.

#include <mutex>

#include "device/Plug.h"

namespace tobrace {

std::string Plug::layerWaveName(std::int32_t layer) const {
    if (layer < 0 || layer >= kNumLayers) return {};
    std::lock_guard guard(waveformLock);
    return layerWaveforms[static_cast<std::size_t>(layer)].name;
}

DumpWaveform Plug::waveformValue(std::int32_t id) const {
    if (!isWaveformTag(id)) return {};
    const LayerWaveform w = getLayerWaveform(id - kLayer1Waveform);
    return {static_cast<std::uint16_t>(w.waveLo), static_cast<std::uint16_t>(w.waveHi)};
}

void Plug::setLayerWaveform(std::int32_t layer, std::int32_t waveLo, std::int32_t waveHi,
                            std::string name) {
    if (applyLayerWaveform(layer, LayerWaveform{waveLo, waveHi, std::move(name)})) wakeSender();
}

}  // namespace tobrace
