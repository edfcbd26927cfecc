// Setting the keyboard model's parameters: the steps of setParameter in their order, the
// waveform tags' values, which parameters may be linked, and the layer waveforms.

#include <bit>
#include <cstdio>

#include "core/ValueCurve.h"
#include "keyboard/ParlunePlug.h"

namespace parlune {
namespace {

// Ids above this are never marked for sending: the dump targets, the drum kit finder category
// and the keyboard channel are the editor's, not the device's.
constexpr std::int32_t kLastSentParam = kSFXInsertFXParam32;  // 2300

// The layer columns that may be linked: volume, pan, glide time, the pitch, filter, waveform,
// amplitude and pan amounts, roll-off slope, noise rate, the envelope times, levels and velocity
// amounts, the LFO depth, rate, delay, phase and modulation amounts.
constexpr std::int32_t kLinkableColumns[] = {11, 12,  17,  19,  20,  23,  27, 28, 30,
                                             33, 34,  36,  40,  42,  44,  46, 48, 49,
                                             52, 102, 103, 104, 105, 107, 109};
constexpr DeviceTagRun kLinkableColumnRuns[] = {
    {56, 13}, {71, 13}, {86, 13}};  // 56-68, 71-83, 86-98

constexpr bool isLinkableColumn(std::int32_t column) {
    for (const std::int32_t linkable : kLinkableColumns)
        if (column == linkable) return true;
    for (const DeviceTagRun& run : kLinkableColumnRuns)
        if (column >= run.first && column < run.first + run.count) return true;
    return false;
}

float waveCodeBits(std::uint32_t code) {
    return std::bit_cast<float>(code);
}

}  // namespace

// ---- Values ------------------------------------------------------------------------------------

float Plug::getParameterDefault(VstInt32 index) {
    if (isWaveformTag(index)) return waveCodeBits(kDefaultWaveCode);
    return DevicePlug::getParameterDefault(index);
}

float Plug::getParameterPlain(VstInt32 index) {
    if (const auto blockRow = insertFX().blockRowOf(index))
        return insertFXBlock(blockRow->side).plain(blockRow->row);
    if (isWaveformTag(index)) return waveCodeBits(getLayerWaveform(index - kLayer1Waveform).code());
    return storedPlain(index);
}

void Plug::getParameterName(VstInt32 index, char* text, std::size_t size) {
    if (!text || size == 0) return;
    if (validParam(index)) {
        vstCopyText(text, size, params[static_cast<std::size_t>(index)].name);
    } else if (const auto blockRow = insertFX().blockRowOf(index)) {
        vstCopyText(text, size, insertFXBlock(blockRow->side).row(blockRow->row).name);
    } else if (isWaveformTag(index)) {
        std::snprintf(text, size, "Layer %d Waveform",
                      static_cast<int>(index - kLayer1Waveform + 1));
    }
}

// ---- Links -------------------------------------------------------------------------------------

bool Plug::isParamLinkable(std::int32_t id, bool stored) const {
    if (stored)
        return id >= 0 && id < kNumParams && linkableFlags[static_cast<std::size_t>(id)] != 0;
    return kLayerParams.contains(id) && isLinkableColumn(kLayerParams.columnOf(id));
}

void Plug::propagateLayerLinks(std::int32_t id, float value) {
    propagateBlockLinks(kLayerParams, id, value, [](std::int32_t) { return false; });
}

// ---- setParameter ------------------------------------------------------------------------------
//
// Any thread. Send bits are the atomic dirty set of DevicePlug: a bit set here after the value
// is stored survives a pump that takes another bit of the same word at the same moment.

void Plug::setParameter(VstInt32 id, float value) {
    const bool restoring = restoringState.load();

    // Link groups; the model's own propagation of layer links ("UI+Automate"; with "UI Only"
    // the editor applies links itself); the waveform links (whatever the setting says).
    if (id >= kLayer1LinkGrp && id <= kLayer16LinkGrp) {
        storeLinkFlag(layerLinkGroup[static_cast<std::size_t>(id - kLayer1LinkGrp)], value != 0.0f);
    } else if (kLayerParams.contains(id) && !restoring && !linkingUiOnly.load() &&
               isParamLinked(id)) {
        propagateLayerLinks(id, value);
    }
    if (routeSharedParameter(id, value, restoring)) return;

    const bool isAlgorithm = id == kKFXInsertFXAlgo || id == kSFXInsertFXAlgo;
    const float before = storedPlain(id);
    PlugBaseJSON::setParameter(id, value);
    if (id >= 0 && id <= kLastSentParam && !restoring && echoToDevice.load() &&
        storedPlain(id) != before) {
        markParamDirty(id);
        // A System parameter moved inside a gesture goes out once, when the gesture ends.
        if (!isSystemEditOpen(id)) wakeSender();
    }

    if (restoring) return;
    followInsertFXDestination(id);
    if (!isAlgorithm) return;
    // A changed algorithm resets the side's modulation destination; only the kit's destination
    // range is marked for sending with it, the sound's is not.
    const InsertFXSide side =
        id == kKFXInsertFXAlgo ? InsertFXSide::kFirstSide : InsertFXSide::kSecondSide;
    changeInsertFXAlgorithm(side, truncToInt32(before), side == InsertFXSide::kFirstSide);
}

// ---- Layer waveforms ---------------------------------------------------------------------------

}  // namespace parlune
