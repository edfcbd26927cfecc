// The rack's layer waveform names for the value texts.

#include <mutex>

#include "rack/Plug.h"

namespace tobrace {

std::string Plug::layerWaveName(std::int32_t layer) const {
    if (layer < 0 || layer >= kNumLayers) return {};
    std::lock_guard guard(waveformLock);
    return layerWaveforms[static_cast<std::size_t>(layer)].name;
}

}  // namespace tobrace
