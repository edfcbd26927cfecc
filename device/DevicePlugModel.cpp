// The parameter operations both products' models share over the device table and the two
// insert-effect blocks: value queries, programs, edit gestures and their undo entries, the
// insert-effect bookkeeping, and the wake of the product's sender.

#include <atomic>
#include <optional>

#include "core/ValueCurve.h"
#include "device/DevicePlug.h"
#include "device/InsertFX.h"
#include "device/InsertFXBlockMapping.h"
#include "device/SysexSender.h"

namespace {

// The place of a side's generic parameter among the start values.
std::size_t genericStartSlot(InsertFXSide side, std::int32_t index) {
    // The performance side takes the first kInsertFXGenericParameters slots and the sound side the
    // next ones, so index 3 of the sound side is at kInsertFXGenericParameters + 3. The index must
    // already be within its side; nothing is checked here.
    return static_cast<std::size_t>(side == InsertFXSide::kPerformance ? 0 : 1) *
               kInsertFXGenericParameters +
           static_cast<std::size_t>(index);
}

// The description of a block id's row (the same on both sides), or null for any other id.
const ParamInfo* blockRowInfo(const InsertFXBlocks& blocks, std::int32_t id) {
    // A non-null result doubles as the test for a block id in the queries below, which pass other
    // ids on to the base class.
    const auto blockRow = blocks.blockRowOf(id);
    if (!blockRow) return nullptr;
    return &insertFXParamInfo()[static_cast<std::size_t>(blockRow->row)];
}

}  // namespace

// ---- Values ------------------------------------------------------------------------------------

float DevicePlug::getParameter(VstInt32 index) {
    // Block rows have no entry in the parameter table; their normalized values are read from the
    // block itself.
    if (const auto blockRow = insertFX().blockRowOf(index))
        return insertFXBlock(blockRow->side).normalized(blockRow->row);
    return storedNormalized(index);
}

float DevicePlug::getParameterDefault(VstInt32 index) {
    if (const ParamInfo* row = blockRowInfo(insertFX(), index)) return row->normalized;
    // Generic parameters report the start values worked out by initInsertFXBlocks, not their table
    // defaults, so that function has to run before these answers mean anything.
    if (const auto generic = insertFX().genericOf(index))
        return genericStartValues[genericStartSlot(generic->side, generic->index)];
    return PlugBaseJSON::getParameterDefault(index);
}

float DevicePlug::heldValue(VstInt32 index, float normalized) {
    // The base limits the value first and the selected algorithm then limits that result, so both
    // rules hold for a generic parameter or a modulation range end.
    return heldInsertFXValue(index, PlugBaseJSON::heldValue(index, normalized));
}

float DevicePlug::plainToNormalized(VstInt32 index, float plain) {
    // The conversions use the kind, minimum and maximum of the row. Both directions must take them
    // from the same description, or a value would not survive the way there and back.
    if (const ParamInfo* row = blockRowInfo(insertFX(), index))
        return valueCurveToNormalized(row->kind, row->min, row->max, plain);
    return PlugBaseJSON::plainToNormalized(index, plain);
}

float DevicePlug::normalizedToPlain(VstInt32 index, float normalized) {
    if (const ParamInfo* row = blockRowInfo(insertFX(), index))
        return valueCurveToPlain(row->kind, row->min, row->max, normalized);
    return PlugBaseJSON::normalizedToPlain(index, normalized);
}

VstInt32 DevicePlug::getParameterKind(VstInt32 index) {
    if (const ParamInfo* row = blockRowInfo(insertFX(), index)) return row->kind;
    return PlugBaseJSON::getParameterKind(index);
}

float DevicePlug::getParameterMin(VstInt32 index) {
    if (const ParamInfo* row = blockRowInfo(insertFX(), index)) return row->min;
    return PlugBaseJSON::getParameterMin(index);
}

float DevicePlug::getParameterMax(VstInt32 index) {
    if (const ParamInfo* row = blockRowInfo(insertFX(), index)) return row->max;
    return PlugBaseJSON::getParameterMax(index);
}

VstInt32 DevicePlug::getParameterNumSteps(VstInt32 index) {
    if (const ParamInfo* row = blockRowInfo(insertFX(), index))
        return valueCurveNumSteps(row->kind, row->min, row->max);
    return PlugBaseJSON::getParameterNumSteps(index);
}

VstInt32 DevicePlug::getParameterStepMultiple(VstInt32 index) {
    if (const ParamInfo* row = blockRowInfo(insertFX(), index))
        return valueCurveStepMultiple(row->kind);
    return PlugBaseJSON::getParameterStepMultiple(index);
}

void DevicePlug::tellEditor(std::int32_t tag, float value) {
    if (editor) editor->setParameter(tag, value);
}

// ---- Programs ----------------------------------------------------------------------------------

void DevicePlug::setProgram(VstInt32 program) {
    // An out-of-range number skips the blocks but still goes to the base, which decides what to do
    // with it.
    if (program >= 0 && program < numPrograms) {
        std::vector<float>& values = programs[static_cast<std::size_t>(program)].values;
        // The blocks are filled from the record of the program being entered, before the base
        // switches to it. The editor is then told every row of both sides, since block rows are
        // not table parameters.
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

bool DevicePlug::beginEdit(VstInt32 index) {
    // The entry takes the value from before the gesture, and endEdit completes it with the value
    // after. While a dump is applied neither is recorded, so its values do not become separate
    // undo steps.
    if (!applyingDump.load() &&
        (isEditorEntry(index) || validParam(index) || insertFX().blockRowOf(index)))
        pushUndoEntry(index, currentUndoValue(index));
    setSystemEditOpen(index, true);
    // Switching gestures off keeps them from the host alone; the undo entry above is made either
    // way.
    return gesturesOff ? false : AudioEffectX::beginEdit(index);
}

bool DevicePlug::endEdit(VstInt32 index) {
    if (!applyingDump.load()) {
        // An entry of the editor's own has no parameter value to read at the end, so the redo
        // stack is cleared instead of the entry being finished.
        if (isEditorEntry(index))
            clearRedoStack();
        else if (validParam(index) || insertFX().blockRowOf(index))
            finishUndoEntry(index, currentUndoValue(index));
    }
    onStateChanged(true);
    if (isSystemParam(index)) {
        // The edit is closed before the sender is woken, so the woken sender finds a system
        // parameter that is no longer being edited. The wake is needed for a change still marked
        // as unsent at this point.
        setSystemEditOpen(index, false);
        if (isParamDirty(index)) wakeSender();
    }
    return gesturesOff ? false : AudioEffectX::endEdit(index);
}

float DevicePlug::currentUndoValue(VstInt32 index) {
    if (const auto blockRow = insertFX().blockRowOf(index))
        return insertFXBlock(blockRow->side).normalized(blockRow->row);
    // The layer's waveform is packed into one float here, so applyUndoEntry must hand it to
    // restoreLayerWaveform and not treat it as a parameter value.
    if (isLayerWaveformTag(index)) return waveformUndoValue(index - product_.layerWaveformTag);
    return PlugBaseJSON::currentUndoValue(index);
}

void DevicePlug::applyUndoEntry(const UndoEntry& entry, bool redo) {
    // The markers around a received System dump: whichever is met first switches the echo off,
    // so the values go back without being sent one by one; the one met last switches it on and
    // sends the whole System dump once.
    if (entry.index == UndoEntry::kDumpOpen) {
        // Undo meets kDumpClose first: redo is false, so the echo goes off, the values go back,
        // and here it comes on again and the dump is queued. Redo meets this marker first, turns
        // the echo off and leaves the sending to kDumpClose.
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
        // Sent through setParameter instead of the base's undo, because the value belongs in a
        // block and its generic parameter may have to follow.
        setParameter(entry.index, entry.value);
        return;
    }
    if (isLayerWaveformTag(entry.index)) {
        if (restoreLayerWaveform(entry.index - product_.layerWaveformTag, entry.value))
            wakeSender();
        return;
    }
    PlugBaseJSON::applyUndoEntry(entry, redo);
}

// ---- The sender's wake -------------------------------------------------------------------------

void DevicePlug::wakeSender() {
    if (wakeTarget) wakeTarget->wake();
}

void DevicePlug::queueSystemDumpSend() {
    // The flag goes up before the wake; the other way round the sender could look, find nothing
    // and go back to waiting.
    systemDumpSendQueued = true;
    wakeSender();
}

bool DevicePlug::takeSystemDumpSend() {
    // Reading and clearing are one atomic step, so a request made at the same moment is not lost.
    // Several requests before this call result in one dump.
    return systemDumpSendQueued.exchange(false);
}

// ---- Insert effects ----------------------------------------------------------------------------

void DevicePlug::initInsertFXBlocks() {
    insertFX().writeDefaults(defaultProgram.values);
    for (ProgramRecord& program : programs) insertFX().writeDefaults(program.values);
    // The generic parameters stand for the selected algorithm's rows of its block, so they start
    // at those rows' values, as on the device. Otherwise the first program a host applies (its
    // generic values, which the block follows) would put every row of the algorithm to the
    // generic parameters' table minimum. These start values are the defaults reported for the
    // generic parameters; the table defaults, which the state chunk is written against (a value
    // equal to its table default is left out), stay as they are, so that every state reads
    // back as before. Construction only: nothing else reads the values yet.
    for (const InsertFXSide side : {InsertFXSide::kPerformance, InsertFXSide::kSound}) {
        // A side's generic ids are consecutive, so subtracting firstGeneric from an id gives its
        // index.
        const std::int32_t firstGeneric = insertFX().sideIds(side).firstGeneric;
        // All slots start at the table default, and the loop below replaces those the selected
        // algorithm uses. The base is named explicitly because this class's own
        // getParameterDefault would read the very array being filled.
        for (std::int32_t i = 0; i < kInsertFXGenericParameters; ++i)
            genericStartValues[genericStartSlot(side, i)] =
                PlugBaseJSON::getParameterDefault(firstGeneric + i);
        for (const ParamSetting& generic : insertFX().genericsForAlgorithm(
                 side, insertFXBlock(side), selectedInsertFXAlgorithm(side))) {
            // The id indexes params directly below, so one outside the table has to be skipped.
            if (!validParam(generic.id)) continue;
            genericStartValues[genericStartSlot(side, generic.id - firstGeneric)] =
                generic.normalized;
            const auto at = static_cast<std::size_t>(generic.id);
            // Written straight into the table, without the edit path and its following of blocks
            // and linked parameters. The plain value is derived at once so that the two forms
            // agree.
            params[at].normalized = generic.normalized;
            params[at].value = normalizedToPlain(generic.id, generic.normalized);
            // The same value goes into the programs and the A/B slots, so that switching to one of
            // them does not bring the table minimum back. Records too short to hold the id are
            // passed over.
            for (std::vector<ProgramRecord>* records : {&programs, &abSlots})
                for (ProgramRecord& record : *records)
                    if (at < record.values.size()) record.values[at] = generic.normalized;
        }
    }
}

InsertFXBlock& DevicePlug::blockOf(InsertFXSide side) {
    return side == InsertFXSide::kPerformance ? performanceIFX : soundIFX;
}

const InsertFXBlock& DevicePlug::insertFXBlock(InsertFXSide side) const {
    return side == InsertFXSide::kPerformance ? performanceIFX : soundIFX;
}

// One flag for each side, so refilling the generic parameters of one side does not stop edits on
// the other from being followed.
std::atomic<bool>& DevicePlug::restoringAlgorithm(InsertFXSide side) {
    return side == InsertFXSide::kPerformance ? restoringPerformanceAlgo : restoringSoundAlgo;
}

std::int32_t DevicePlug::selectedInsertFXAlgorithm(InsertFXSide side) const {
    // Read from the table at each call. Once a new algorithm is stored the former one cannot be
    // found here, which is why changeInsertFXAlgorithm is given it.
    return truncToInt32(storedPlain(insertFX().sideIds(side).algorithm));
}

void DevicePlug::storeBlockValue(InsertFXSide side, std::int32_t row, float value) {
    // When the block reports false, the program record and the editor are left alone.
    if (!blockOf(side).store(row, value)) return;
    // Keeps the current program's copy in step with the block; otherwise a later setProgram to
    // this program would load the old row value again.
    if (ProgramRecord* program = currentProgramRecord()) {
        const auto at = static_cast<std::size_t>(insertFX().programIndex(side, row));
        if (at < program->values.size()) program->values[at] = value;
    }
    tellEditor(insertFX().blockId(side, row), value);
}

void DevicePlug::setBlockParameter(std::int32_t id, float value) {
    const auto blockRow = insertFX().blockRowOf(id);
    if (!blockRow) return;
    storeBlockValue(blockRow->side, blockRow->row, value);
    const std::int32_t generic = insertFX().genericForBlockEdit(
        blockRow->side, blockRow->row, selectedInsertFXAlgorithm(blockRow->side));
    // A negative id means that no generic parameter stands for this row under the selected
    // algorithm, so the edit ends with the block.
    if (generic >= 0) setParameterWithEdit(generic, value, true);
}

void DevicePlug::mirrorInsertFXParameter(std::int32_t id, float value) {
    // While the flag is up, followInsertFXParameter does not mirror the partner's change back.
    // Without it two linked parameters would go on setting each other.
    ifxMirroring = true;
    setParameterWithEdit(id, value, true);
    ifxMirroring = false;
}

float DevicePlug::heldInsertFXValue(std::int32_t id, float value) const {
    std::optional<InsertFXSide> side;
    int parameter = -1;
    bool range = false;
    if (const auto generic = insertFX().genericOf(id)) {
        side = generic->side;
        parameter = generic->index;
    } else {
        // A range end has no index of its own: it is limited by the parameter that the side's
        // modulation destination selects. With a stored destination of 4, both ends are held to
        // the range of parameter 4.
        for (const InsertFXSide s : {InsertFXSide::kPerformance, InsertFXSide::kSound}) {
            const InsertFXSideIds& ids = insertFX().sideIds(s);
            if (id != ids.modDestMin && id != ids.modDestMax) continue;
            side = s;
            parameter = truncToInt32(storedPlain(ids.modDest));
            range = true;
        }
    }
    if (!side) return value;
    const std::int32_t algorithm = selectedInsertFXAlgorithm(*side);
    // Valid indexes run from 0 to the count minus 1. For an algorithm with 6 parameters a
    // destination of 6 has no range to apply, so the value comes back unchanged.
    if (!isInsertFXAlgorithm(algorithm) || parameter < 0 ||
        parameter >= getInsertFXParamCount(algorithm))
        return value;
    const InsertFXBlock& block = *side == InsertFXSide::kPerformance ? performanceIFX : soundIFX;
    return static_cast<float>(
        InsertFXBlockMapping(block).heldValue(algorithm, parameter, value, range));
}

// Call this once the new destination is stored, since heldInsertFXValue reads it from the table.
// Both range ends are then fitted to the newly selected parameter.
void DevicePlug::followInsertFXDestination(std::int32_t id) {
    for (const InsertFXSide side : {InsertFXSide::kPerformance, InsertFXSide::kSound}) {
        const InsertFXSideIds& ids = insertFX().sideIds(side);
        if (id != ids.modDest) continue;
        for (const std::int32_t end : {ids.modDestMin, ids.modDestMax}) {
            const float value = getParameter(end);
            const float held = heldInsertFXValue(end, value);
            // An end that already fits is not set again, which avoids needless edits.
            if (held != value) setParameterWithEdit(end, held, true);
        }
    }
}

void DevicePlug::followInsertFXParameter(std::int32_t id, float value) {
    if (restoringState.load()) return;
    if (const auto generic = insertFX().genericOf(id)) {
        // changeInsertFXAlgorithm is filling the generic parameters from the block at this moment;
        // following them would write those values back into it.
        if (restoringAlgorithm(generic->side).load()) return;
        // The plan names up to two targets, a block row and a linked parameter, and a negative
        // number means none. The row is stored first, so this side is complete before the other
        // one changes.
        const InsertFXGenericEdit edit = insertFX().planGenericEdit(
            generic->side, generic->index, selectedInsertFXAlgorithm(generic->side),
            ifxLinked.load(), ifxMirroring.load());
        if (edit.row >= 0) storeBlockValue(generic->side, edit.row, value);
        if (edit.mirrorId >= 0) mirrorInsertFXParameter(edit.mirrorId, value);
        return;
    }
    const std::int32_t partner = insertFX().linkedPartner(id);
    if (partner < 0 || !ifxLinked.load() || ifxMirroring.load()) return;
    // The side is told from the id alone, which relies on the linked performance ids lying below
    // the sound side's modSource and the linked sound ids starting there.
    const InsertFXSide side = id < insertFX().sideIds(InsertFXSide::kSound).modSource
                                  ? InsertFXSide::kPerformance
                                  : InsertFXSide::kSound;
    if (restoringAlgorithm(side).load()) return;
    mirrorInsertFXParameter(partner, value);
}

void DevicePlug::changeInsertFXAlgorithm(InsertFXSide side, std::int32_t oldAlgorithm,
                                         bool markModDestRange) {
    // The algorithm parameter must already hold the new choice, because the plan compares
    // oldAlgorithm with the stored value.
    const InsertFXAlgorithmChange change = insertFX().planAlgorithmChange(
        side, oldAlgorithm, selectedInsertFXAlgorithm(side), ifxLinked.load(), ifxMirroring.load(),
        performanceIFX, soundIFX);
    if (change.guardRestoring) restoringAlgorithm(side) = true;
    for (const ParamSetting& generic : change.generics)
        setParameterWithEdit(generic.id, generic.normalized, true);
    if (change.modDestReset >= 0) setParameterPlain(change.modDestReset, 0.0f, true);
    // Range ends are marked for sending just when edits go to the device at all; during a restore
    // or with the echo off they stay unmarked. One wake covers all the ids marked.
    if (markModDestRange && echoToDevice.load() && !restoringState.load()) {
        bool marked = false;
        for (const std::int32_t id : change.sendAlso)
            if (id >= 0) {
                markParamDirty(id);
                marked = true;
            }
        if (marked) wakeSender();
    }
    // Lowered before mirroring, once this side's generic parameters and destination are settled,
    // so that later edits on this side are followed again.
    if (change.guardRestoring) restoringAlgorithm(side) = false;
    if (change.mirror) mirrorInsertFXParameter(change.mirror->id, change.mirror->normalized);
}
