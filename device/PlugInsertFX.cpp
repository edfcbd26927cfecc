// The rack model's two insert effects: the 801-row blocks that remember every algorithm's
// parameters, how the blocks and the 32 generic parameters of each side follow each other,
// algorithm changes, the linked performance and sound effects, and the algorithm parameters'
// names and value texts.

#include <cstring>

#include "core/ValueCurve.h"
#include "device/InsertFX.h"
#include "device/Plug.h"
#include "device/RackInsertFX.h"

namespace tobrace {

// The default program gets the same block defaults as the stored programs, so a program's values
// hold usable block rows before the first edit reaches them.
void Plug::initInsertFXBlocks() {
    insertFX().writeDefaults(defaultProgram.values);
    for (ProgramRecord& program : programs) insertFX().writeDefaults(program.values);
}

InsertFXBlock& Plug::blockOf(InsertFXSide side) {
    return side == InsertFXSide::kPerformance ? performanceIFX : soundIFX;
}

const InsertFXBlock& Plug::insertFXBlock(InsertFXSide side) const {
    return side == InsertFXSide::kPerformance ? performanceIFX : soundIFX;
}

// One flag per side, so reloading one effect's parameters does not stop edits on the other from
// being remembered.
std::atomic<bool>& Plug::restoringAlgorithm(InsertFXSide side) {
    return side == InsertFXSide::kPerformance ? restoringPerformanceAlgo : restoringSoundAlgo;
}

std::int32_t Plug::selectedInsertFXAlgorithm(InsertFXSide side) const {
    return truncToInt32(storedPlain(insertFX().sideIds(side).algorithm));
}

// A value travels from block to current program to editor. When the block's store returns false,
// the program and the editor are left alone.
void Plug::storeBlockValue(InsertFXSide side, std::int32_t row, float value) {
    if (!blockOf(side).store(row, value)) return;
    if (ProgramRecord* program = currentProgramRecord()) {
        const auto at = static_cast<std::size_t>(insertFX().programIndex(side, row));
        // A negative index has become a huge size_t, so this single test rejects rows below and
        // beyond the program's values alike.
        if (at < program->values.size()) program->values[at] = value;
    }
    tellEditor(insertFX().blockId(side, row), value);
}

void Plug::setBlockParameter(std::int32_t id, float value) {
    const auto blockRow = insertFX().blockRowOf(id);
    if (!blockRow) return;
    storeBlockValue(blockRow->side, blockRow->row, value);
    // Only the selected algorithm's rows drive the generic parameters (and so the device): a
    // row of another algorithm is remembered for when that algorithm is selected again.
    const std::int32_t generic = insertFX().genericForBlockEdit(
        blockRow->side, blockRow->row, selectedInsertFXAlgorithm(blockRow->side));
    if (generic >= 0) setParameterWithEdit(generic, value, true);
}

// The flag stays up while the partner is set, so a followInsertFXParameter call caused by that set
// does not mirror the value back. Without it two linked sides would keep setting each other.
void Plug::mirrorInsertFXParameter(std::int32_t id, float value) {
    ifxMirroring = true;
    setParameterWithEdit(id, value, true);
    ifxMirroring = false;
}

void Plug::followInsertFXParameter(std::int32_t id, float value) {
    if (restoringState.load()) return;
    if (const auto generic = insertFX().genericOf(id)) {
        // While this side reloads its generics from the block, their values must not be stored or
        // mirrored as if they were edits.
        if (restoringAlgorithm(generic->side).load()) return;
        const InsertFXGenericEdit edit = insertFX().planGenericEdit(
            generic->side, generic->index, selectedInsertFXAlgorithm(generic->side),
            ifxLinked.load(), ifxMirroring.load());
        // A negative row or mirrorId in the plan means that step is skipped.
        if (edit.row >= 0) storeBlockValue(generic->side, edit.row, value);
        if (edit.mirrorId >= 0) mirrorInsertFXParameter(edit.mirrorId, value);
        return;
    }
    const std::int32_t partner = insertFX().linkedPartner(id);
    if (partner < 0 || !ifxLinked.load() || ifxMirroring.load()) return;
    // The side is told by id order alone: this relies on the performance ids lying below the sound
    // side's modSource. It is the side of the edited parameter, not of the partner.
    const InsertFXSide side = id < insertFX().sideIds(InsertFXSide::kSound).modSource
                                  ? InsertFXSide::kPerformance
                                  : InsertFXSide::kSound;
    if (restoringAlgorithm(side).load()) return;
    mirrorInsertFXParameter(partner, value);
}

// The caller passes the old algorithm because the parameter already holds the new one by now.
void Plug::changeInsertFXAlgorithm(InsertFXSide side, std::int32_t oldAlgorithm) {
    const InsertFXAlgorithmChange change = insertFX().planAlgorithmChange(
        side, oldAlgorithm, selectedInsertFXAlgorithm(side), ifxLinked.load(), ifxMirroring.load(),
        performanceIFX, soundIFX);
    // Raised before the first generic is set and lowered after the last, so
    // followInsertFXParameter ignores these writes.
    if (change.guardRestoring) restoringAlgorithm(side) = true;
    for (const ParamSetting& generic : change.generics)
        setParameterWithEdit(generic.id, generic.normalized, true);
    if (change.modDestReset >= 0) setParameterPlain(change.modDestReset, 0.0f, true);
    if (echoToDevice.load() && !restoringState.load()) {
        bool marked = false;
        for (const std::int32_t id : change.sendAlso)
            if (id >= 0) {
                markParamDirty(id);
                marked = true;
            }
        // One wake after all ids are marked, and none when every id was negative.
        if (marked) wakeSender();
    }
    if (change.guardRestoring) restoringAlgorithm(side) = false;
    // Mirrored last, once this side's generics already hold the new algorithm's values.
    if (change.mirror) mirrorInsertFXParameter(change.mirror->id, change.mirror->normalized);
}

// Unlinking only clears the flag; both sides keep their values. Linking copies the source side
// over the other: with fromSound true, sound on algorithm 5 and performance on 3, performance is
// first set to 5 and then given the settings.
void Plug::setInsertFXLinked(bool linked, bool fromSound) {
    ifxLinked = linked;
    if (!linked) return;
    const InsertFXSide source = fromSound ? InsertFXSide::kSound : InsertFXSide::kPerformance;
    const InsertFXSide target = otherInsertFXSide(source);
    const std::int32_t algorithm = selectedInsertFXAlgorithm(source);
    if (!isInsertFXAlgorithm(algorithm)) return;

    // Opened only after the early returns, so every group begun here is also ended.
    beginUndoGroup();
    // Must be read before the target is set, since afterwards the two algorithms would compare
    // equal.
    const bool algorithmChanged = selectedInsertFXAlgorithm(target) != algorithm;
    if (algorithmChanged)
        setParameterPlain(insertFX().sideIds(target).algorithm, static_cast<float>(algorithm),
                          false);
    const auto settings =
        insertFX().linkSettings(source, algorithm, algorithmChanged, performanceIFX, soundIFX,
                                [this](std::int32_t id) { return getParameter(id); });
    for (const ParamSetting& setting : settings)
        setParameterWithEdit(setting.id, setting.normalized, false);
    endUndoGroup();
}

// ---- Names and value texts ---------------------------------------------------------------------

namespace {

// Row of parameter `index` of `algorithm` in the parameter table, or null when there is none.
const ParamInfo* algorithmParamRow(std::int32_t algorithm, std::int32_t index) {
    // The bound keeps an index from running into the next algorithm's rows: with a start of 40 and
    // 3 parameters, index 2 gives row 42 and index 3 gives null.
    if (index < 0 || index >= getInsertFXParamCount(algorithm)) return nullptr;
    return &insertFXParamInfo()[static_cast<std::size_t>(getInsertFXAlgorithmStart(algorithm) +
                                                         index)];
}

}  // namespace

std::string Plug::insertFXParamName(std::int32_t algorithm, std::int32_t index) const {
    const ParamInfo* row = algorithmParamRow(algorithm, index);
    return row ? fieldText(row->name) : std::string();
}

// Returns 0 when there is no such parameter, which a caller cannot tell from a real value of 0.
float Plug::insertFXParamToPlain(std::int32_t algorithm, std::int32_t index,
                                 float normalized) const {
    const ParamInfo* row = algorithmParamRow(algorithm, index);
    return row ? valueCurveToPlain(row->kind, row->min, row->max, normalized) : 0.0f;
}

void Plug::formatInsertFXParamValue(std::int32_t algorithm, std::int32_t index, float plain,
                                    char* text, std::size_t size) const {
    ::formatInsertFXParamValue(algorithm, index, plain, text, size);
}

// Block rows are read from their side's block, any other id from the stored parameters.
float Plug::plainValueOf(std::int32_t id) const {
    if (const auto blockRow = insertFX().blockRowOf(id))
        return insertFXBlock(blockRow->side).plain(blockRow->row);
    return storedPlain(id);
}

}  // namespace tobrace
