// The waveform of each layer: its wave code (two 16-bit halves, kept as integers everywhere,
// never as float bit patterns) and name, the waveform links between layers, undo through code
// tokens, and the per-layer flag that tells the SysEx pump to send a layer's waveform.

#include <mutex>

#include "device/Plug.h"

namespace tobrace {
namespace {

std::size_t layerIndex(std::int32_t layer) {
    return static_cast<std::size_t>(((layer % kNumLayers) + kNumLayers) % kNumLayers);
}

bool sameWaveform(const LayerWaveform& a, const LayerWaveform& b) {
    return a.waveLo == b.waveLo && a.waveHi == b.waveHi && a.name == b.name;
}

}  // namespace

LayerWaveform Plug::getLayerWaveform(std::int32_t layer) const {
    std::lock_guard guard(waveformLock);
    return layerWaveforms[layerIndex(layer)];
}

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

bool Plug::storeLayerWaveform(std::int32_t layer, const LayerWaveform& waveform) {
    std::lock_guard guard(waveformLock);
    LayerWaveform& stored = layerWaveforms[static_cast<std::size_t>(layer)];
    const bool changed = stored.code() != waveform.code();
    stored = waveform;
    return changed;
}

void Plug::setLayerWaveform(std::int32_t layer, std::int32_t waveLo, std::int32_t waveHi,
                            std::string name) {
    if (layer < 0 || layer >= kNumLayers) return;
    const std::int32_t tag = kLayer1Waveform + layer;
    const LayerWaveform next{waveLo, waveHi, std::move(name)};
    const LayerWaveform previous = getLayerWaveform(layer);
    if (!sameWaveform(previous, next)) {
        // A received dump replaces the whole sound and clears the history; its waveforms are
        // no edits of their own.
        if (!applyingDump.load()) {
            if (const auto token = waveCodeTokens.tokenFor(previous.code())) {
                pushUndoEntry(tag, *token);
                if (!undoing) clearRedoStack();
            }
        }
        storeLayerWaveform(layer, next);
    }
    setParameter(tag, 0.0f);  // the waveform links and the editor
    if (echoToDevice.load() && !restoringState.load()) {
        waveformChanged[static_cast<std::size_t>(layer)] = 1;
        wakeSender();
    }
}

void Plug::propagateWaveformLinks(std::int32_t layer) {
    if (!loadLinkFlag(layerWaveformLinks[static_cast<std::size_t>(layer)])) return;
    const LayerWaveform source = getLayerWaveform(layer);
    bool marked = false;
    for (std::int32_t other = 0; other < kNumLayers; ++other) {
        if (other == layer || !loadLinkFlag(layerWaveformLinks[static_cast<std::size_t>(other)]))
            continue;
        if (storeLayerWaveform(other, source) && echoToDevice.load()) {
            waveformChanged[static_cast<std::size_t>(other)] = 1;
            marked = true;
        }
        tellEditor(kLayer1Waveform + other, 0.0f);
    }
    if (marked) wakeSender();
}

void Plug::restoreLayerWaveform(std::int32_t layer, float token) {
    const auto code = waveCodeTokens.codeFor(token);
    if (!code || layer < 0 || layer >= kNumLayers) return;
    LayerWaveform restored;
    restored.waveLo = static_cast<std::int32_t>(*code & 0xFFFFu);
    restored.waveHi = static_cast<std::int32_t>(*code >> 16);
    restored.name = findWaveName(restored.waveLo, restored.waveHi);
    const bool changed = storeLayerWaveform(layer, restored);
    setParameter(kLayer1Waveform + layer, 0.0f);
    // The device plays what the model shows: an undone waveform is sent like an edited one.
    if (changed && echoToDevice.load() && !restoringState.load()) {
        waveformChanged[static_cast<std::size_t>(layer)] = 1;
        wakeSender();
    }
}

}  // namespace tobrace
