// Setting the rack model's parameters: the steps of setParameter in their order, the value
// queries over the device table, the insert-effect blocks and the tags, the edit gestures and
// undo entries of the rack's own ids, and the dirty set that the SysEx pump consumes.

#include <algorithm>
#include <atomic>

#include "core/ValueCurve.h"
#include "device/DeviceEditor.h"
#include "device/InsertFX.h"
#include "device/Plug.h"
#include "device/RackInsertFX.h"

namespace tobrace {
namespace {

// Ids above this are never marked for sending (the dump selectors and the keyboard channel
// follow; every control tag lies beyond).
constexpr std::int32_t kLastSentParam = kSFXInsertFXParam32;  // 3115

bool isEditorEntry(std::int32_t id) {
    return id == UndoEntry::kEditorPresetState || id == UndoEntry::kEditorBankState;
}

// The description of a block id's row (the same on both sides), or null for any other id.
const ParamInfo* blockRowInfo(std::int32_t id) {
    const auto blockRow = rackInsertFX().blockRowOf(id);
    if (!blockRow) return nullptr;
    return &insertFXParamInfo()[static_cast<std::size_t>(blockRow->row)];
}

}  // namespace

// ---- Values ------------------------------------------------------------------------------------

float Plug::getParameter(VstInt32 index) {
    if (const auto blockRow = insertFX().blockRowOf(index))
        return blockOf(blockRow->side).normalized(blockRow->row);
    return storedNormalized(index);
}

float Plug::getParameterPlain(VstInt32 index) {
    return Plug::plainValueOf(index);
}

float Plug::getParameterDefault(VstInt32 index) {
    if (const ParamInfo* row = blockRowInfo(index)) return row->normalized;
    return PlugBaseJSON::getParameterDefault(index);
}

float Plug::plainToNormalized(VstInt32 index, float plain) {
    if (const ParamInfo* row = blockRowInfo(index))
        return valueCurveToNormalized(row->kind, row->min, row->max, plain);
    return PlugBaseJSON::plainToNormalized(index, plain);
}

float Plug::normalizedToPlain(VstInt32 index, float normalized) {
    if (const ParamInfo* row = blockRowInfo(index))
        return valueCurveToPlain(row->kind, row->min, row->max, normalized);
    return PlugBaseJSON::normalizedToPlain(index, normalized);
}

VstInt32 Plug::getParameterKind(VstInt32 index) {
    if (const ParamInfo* row = blockRowInfo(index)) return row->kind;
    return PlugBaseJSON::getParameterKind(index);
}

float Plug::getParameterMin(VstInt32 index) {
    if (const ParamInfo* row = blockRowInfo(index)) return row->min;
    return PlugBaseJSON::getParameterMin(index);
}

float Plug::getParameterMax(VstInt32 index) {
    if (const ParamInfo* row = blockRowInfo(index)) return row->max;
    return PlugBaseJSON::getParameterMax(index);
}

VstInt32 Plug::getParameterNumSteps(VstInt32 index) {
    if (const ParamInfo* row = blockRowInfo(index))
        return valueCurveNumSteps(row->kind, row->min, row->max);
    return PlugBaseJSON::getParameterNumSteps(index);
}

VstInt32 Plug::getParameterStepMultiple(VstInt32 index) {
    if (const ParamInfo* row = blockRowInfo(index)) return valueCurveStepMultiple(row->kind);
    return PlugBaseJSON::getParameterStepMultiple(index);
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
    } else if (isWaveformTag(id)) {
        if (!restoring && propagateWaveformLinks(id - kLayer1Waveform)) wakeSender();
        // A wave code is no float: the editor reads the layer's waveform from the model.
        value = 0.0f;
    }

    if (insertFX().blockRowOf(id)) {
        setBlockParameter(id, value);
        return;
    }
    followInsertFXParameter(id, value);

    // The keyboard controller tags go out when their value changed (others are refused).
    sendKeyboardController(id, value);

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
    const std::int32_t column = block.columnOf(id);
    for (std::int32_t group = 0; group < block.count; ++group) {
        const std::int32_t other = block.idOf(group, column);
        if (other == id || !isParamLinked(other)) continue;
        const float before = storedPlain(other);
        PlugBaseJSON::setParameter(other, value);
        // Sent with the edited parameter's wake; a part parameter that goes out as a MIDI
        // controller gets no dirty bit.
        if (echoToDevice.load() && storedPlain(other) != before &&
            !(vexaMidiMapping.load() && isPartMidiParam(other)))
            markParamDirty(other);
    }
}

void Plug::tellEditor(std::int32_t tag, float value) {
    if (editor) editor->setParameter(tag, value);
}

// ---- Programs ----------------------------------------------------------------------------------

void Plug::setProgram(VstInt32 program) {
    if (program >= 0 && program < numPrograms) {
        std::vector<float>& values = programs[static_cast<std::size_t>(program)].values;
        if (insertFX().loadProgram(values, performanceIFX, soundIFX))
            for (const InsertFXSide side : {InsertFXSide::kPerformance, InsertFXSide::kSound})
                for (std::int32_t row = 0; row < kInsertFXBlockSize; ++row)
                    tellEditor(
                        insertFX().blockId(side, row),
                        values[static_cast<std::size_t>(insertFX().programIndex(side, row))]);
    }
    PlugBaseJSON::setProgram(program);
}

// ---- Edit gestures and undo --------------------------------------------------------------------

bool Plug::beginEdit(VstInt32 index) {
    if (!applyingDump.load() &&
        (isEditorEntry(index) || validParam(index) || insertFX().blockRowOf(index)))
        pushUndoEntry(index, currentUndoValue(index));
    setSystemEditOpen(index, true);
    return gesturesOff ? false : AudioEffectX::beginEdit(index);
}

bool Plug::endEdit(VstInt32 index) {
    if (!applyingDump.load()) {
        if (isEditorEntry(index))
            clearRedoStack();
        else if (validParam(index) || insertFX().blockRowOf(index))
            finishUndoEntry(index, currentUndoValue(index));
    }
    onStateChanged(true);
    if (isSystemParam(index)) {
        setSystemEditOpen(index, false);
        if (isParamDirty(index)) wakeSender();
    }
    return gesturesOff ? false : AudioEffectX::endEdit(index);
}

float Plug::currentUndoValue(VstInt32 index) {
    if (const auto blockRow = insertFX().blockRowOf(index))
        return blockOf(blockRow->side).normalized(blockRow->row);
    if (isWaveformTag(index)) return waveformUndoValue(index - kLayer1Waveform);
    return PlugBaseJSON::currentUndoValue(index);
}

void Plug::applyUndoEntry(const UndoEntry& entry, bool redo) {
    // The markers around a received System dump: whichever is met first switches the echo off,
    // so the values go back without being sent one by one; the one met last switches it on and
    // sends the whole System dump once.
    if (entry.index == UndoEntry::kDumpOpen) {
        echoToDevice = !redo;
        if (!redo) queueSystemDumpSend();
        return;
    }
    if (entry.index == UndoEntry::kDumpClose) {
        echoToDevice = redo;
        if (redo) queueSystemDumpSend();
        return;
    }
    if (insertFX().blockRowOf(entry.index)) {
        setParameter(entry.index, entry.value);
        return;
    }
    if (isWaveformTag(entry.index)) {
        if (restoreLayerWaveform(entry.index - kLayer1Waveform, entry.value)) wakeSender();
        return;
    }
    PlugBaseJSON::applyUndoEntry(entry, redo);
}

// ---- Send requests beside the dirty set ------------------------------------------------------

void Plug::queueSystemDumpSend() {
    systemDumpSendQueued = true;
    wakeSender();
}

bool Plug::takeSystemDumpSend() {
    return systemDumpSendQueued.exchange(false);
}

}  // namespace tobrace
