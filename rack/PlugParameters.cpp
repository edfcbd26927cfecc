// Setting the rack model's parameters: the steps of setParameter in their order and the marking
// for the device (the value queries, programs, edit gestures and undo entries are DevicePlug's).

#include <algorithm>
#include <atomic>

#include "core/ValueCurve.h"
#include "device/DeviceEditor.h"
#include "device/InsertFX.h"
#include "rack/Plug.h"
#include "rack/RackInsertFX.h"

namespace tobrace {
namespace {

// Ids above this are never marked for sending (the dump selectors and the keyboard channel
// follow; every control tag lies beyond).
constexpr std::int32_t kLastSentParam = kSFXInsertFXParam32;  // 3115

}  // namespace

float Plug::getParameterPlain(VstInt32 index) {
    return Plug::plainValueOf(index);
}

// ---- setParameter ------------------------------------------------------------------------------

void Plug::setParameter(VstInt32 id, float value) {
    const bool restoring = restoringState.load();

    // Link groups, then the model's own propagation of part and layer links, then the waveform
    // links (which follow whatever the "Param Linking" setting says).
    if (id >= kPart1LinkGrp && id <= kPart16LinkGrp) {
        storeLinkFlag(partLinkGroup[static_cast<std::size_t>(id - kPart1LinkGrp)], value != 0.0f);
    } else if (id >= kLayer1LinkGrp && id <= kLayer16LinkGrp) {
        storeLinkFlag(layerLinkGroup[static_cast<std::size_t>(id - kLayer1LinkGrp)], value != 0.0f);
    } else if ((kPartParams.contains(id) || kLayerParams.contains(id)) && !restoring &&
               !linkingUiOnly.load() && isParamLinked(id)) {
        propagateParamLinks(id, value);
    }
    if (routeSharedParameter(id, value, restoring)) return;

    if (!restoring && plugEd) {
        const std::int32_t part = plugEd->keyboardChannelPart();
        if (part >= 0 && id == kPartParams.idOf(part, 0))
            setParameterAutomated(kKeyboardChan, value);
    }

    const bool isAlgorithm = id == kFXInsertFXAlgo || id == kSFXInsertFXAlgo;
    const float before = storedPlain(id);
    PlugBaseJSON::setParameter(id, value);
    if (id >= 0 && id <= kLastSentParam && !restoring && echoToDevice.load() &&
        storedPlain(id) != before)
        markChangedForDevice(id);

    if (restoring) return;
    followInsertFXDestination(id);
    if (isAlgorithm)
        changeInsertFXAlgorithm(
            id == kFXInsertFXAlgo ? InsertFXSide::kPerformance : InsertFXSide::kSound,
            truncToInt32(before));
}

void Plug::markChangedForDevice(std::int32_t id) {
    if (vexaMidiMapping.load() && isPartMidiParam(id)) {
        sendPartParamMidi(id, getParameter(id));
        return;
    }
    markParamDirty(id);
    // The destination range is stored relative to the destination parameter's range.
    if (id == kFXModDest) {
        markParamDirty(kFXModDestMin);
        markParamDirty(kFXModDestMax);
    }
    // A System parameter moved inside a gesture goes out once, when the gesture ends.
    if (!isSystemEditOpen(id)) wakeSender();
}

void Plug::propagateParamLinks(std::int32_t id, float value) {
    const ParamBlock& block = kPartParams.contains(id) ? kPartParams : kLayerParams;
    // A part parameter that goes out as a MIDI controller gets no dirty bit.
    propagateBlockLinks(block, id, value, [this](std::int32_t other) {
        return vexaMidiMapping.load() && isPartMidiParam(other);
    });
}

}  // namespace tobrace
