/*
 * Translates between ids, block rows and program positions of the two insert-effect sides, and
 * turns an edit, an algorithm change or a link into a list of settings. The planning methods
 * change nothing: they read the blocks they are handed and return ids with normalised values,
 * which the caller then sets itself. Only the block's own store and the program functions write.
 * Each step leans on the same arithmetic, a side's base id or offset plus a row or index, so the
 * layout's ids must be consecutive within each group. An answer of -1 or an empty optional means
 * there is nothing to do.
 */
#include "device/InsertFXBlocks.h"

#include "core/ValueCurve.h"

namespace {

// The range check in linkedPartner and the loop in linkSettings both count on these ids being
// consecutive and in the same order on both sides.
constexpr std::int32_t kNumModParams = 6;  // source ... destination max

// The normalised form of a plain value of a device parameter, by its table row.
float deviceNormalized(const InsertFXLayout& layout, std::int32_t id, float plain) {
    // The id is used directly as an index, so it has to be one the product's table contains; here
    // it comes from the layout.
    const ParamInfo& row = layout.deviceTable()[id];
    return valueCurveToNormalized(row.kind, row.min, row.max, plain);
}

// Returns one of its two arguments by reference, so the result lives only as long as the block the
// caller passed in.
const InsertFXBlock& blockOf(InsertFXSide side, const InsertFXBlock& performance,
                             const InsertFXBlock& sound) {
    return side == InsertFXSide::kPerformance ? performance : sound;
}

}  // namespace

// ---- InsertFXBlock ---------------------------------------------------------------------------

InsertFXBlock::InsertFXBlock() : rows_(insertFXParamInfo().begin(), insertFXParamInfo().end()) {}

// The reference points into the block's own vector, or to one shared constant row when the number
// is out of range, so callers can read the result without a test. Nothing here resizes the vector
// after construction, and a later store shows through a reference already held.
const ParamInfo& InsertFXBlock::row(std::int32_t row) const {
    static const ParamInfo kNoRow{};
    return validRow(row) ? rows_[static_cast<std::size_t>(row)] : kNoRow;
}

bool InsertFXBlock::store(std::int32_t row, float normalized) {
    if (!validRow(row)) return false;
    ParamInfo& target = rows_[static_cast<std::size_t>(row)];
    target.normalized = normalized;
    // Both forms are updated together, so normalized() and plain() of a row cannot drift apart.
    // The normalised value is kept exactly as given; rounding to a step is left to the caller, as
    // loadProgram does.
    target.value = valueCurveToPlain(target.kind, target.min, target.max, normalized);
    return true;
}

// ---- Identifiers -----------------------------------------------------------------------------

std::optional<InsertFXBlockRow> InsertFXBlocks::blockRowOf(std::int32_t id) const {
    for (const InsertFXSide side : {InsertFXSide::kPerformance, InsertFXSide::kSound}) {
        // Subtracting the base gives the row directly: firstBlockId + 5 yields row 5, while an id
        // below the base turns negative and fails the check. The performance side is tried first,
        // so the id ranges of the sides must not overlap.
        const std::int32_t row = id - sideIds(side).firstBlockId;
        if (InsertFXBlock::validRow(row)) return InsertFXBlockRow{side, row};
    }
    return std::nullopt;
}

std::int32_t InsertFXBlocks::blockId(InsertFXSide side, std::int32_t row) const {
    // Inverse of blockRowOf for a valid row.
    return InsertFXBlock::validRow(row) ? sideIds(side).firstBlockId + row : -1;
}

std::int32_t InsertFXBlocks::programIndex(InsertFXSide side, std::int32_t row) const {
    return InsertFXBlock::validRow(row) ? sideIds(side).programOffset + row : -1;
}

std::optional<InsertFXGenericParam> InsertFXBlocks::genericOf(std::int32_t id) const {
    for (const InsertFXSide side : {InsertFXSide::kPerformance, InsertFXSide::kSound}) {
        const std::int32_t index = id - sideIds(side).firstGeneric;
        // The index is accepted up to 31 whatever algorithm is selected; planGenericEdit decides
        // whether it reaches a block row.
        if (index >= 0 && index < kNumInsertFXGenericParams)
            return InsertFXGenericParam{side, index};
    }
    return std::nullopt;
}

std::int32_t InsertFXBlocks::linkedPartner(std::int32_t id) const {
    if (!layout_.linkable) return -1;
    for (const InsertFXSide side : {InsertFXSide::kPerformance, InsertFXSide::kSound}) {
        const InsertFXSideIds& from = sideIds(side);
        const InsertFXSideIds& to = sideIds(otherInsertFXSide(side));
        // The offset within the group carries over: modSource + 2 on one side becomes modSource +
        // 2 on the other. Both directions are tried, so the partner of a partner is the original
        // id.
        if (id >= from.modSource && id < from.modSource + kNumModParams)
            return to.modSource + (id - from.modSource);
        if (id == from.inputMix) return to.inputMix;
        if (id == from.chorusMix) return to.chorusMix;
        if (id == from.reverbAmount) return to.reverbAmount;
    }
    return -1;
}

// ---- Edits -----------------------------------------------------------------------------------

std::int32_t InsertFXBlocks::genericForBlockEdit(InsertFXSide side, std::int32_t row,
                                                 std::int32_t selectedAlgorithm) const {
    if (!InsertFXBlock::validRow(row) || !isInsertFXAlgorithm(selectedAlgorithm) ||
        insertFXAlgorithmOfRow(row) != selectedAlgorithm)
        return -1;
    // The distance from the algorithm's first row is the generic index: for an algorithm starting
    // at row 100, row 103 maps to firstGeneric + 3. planGenericEdit does the opposite step.
    return sideIds(side).firstGeneric + (row - getInsertFXAlgorithmStart(selectedAlgorithm));
}

InsertFXGenericEdit InsertFXBlocks::planGenericEdit(InsertFXSide side, std::int32_t index,
                                                    std::int32_t selectedAlgorithm, bool ifxLinked,
                                                    bool ifxMirroring) const {
    InsertFXGenericEdit edit;
    if (index < 0 || index >= kNumInsertFXGenericParams) return edit;
    if (side == InsertFXSide::kSound && selectedAlgorithm < 0) return edit;
    // A generic parameter past the algorithm's last one has no block row, so row and blockId stay
    // -1. It can still be mirrored below.
    if (index < getInsertFXParamCount(selectedAlgorithm)) {
        edit.row = getInsertFXAlgorithmStart(selectedAlgorithm) + index;
        edit.blockId = blockId(side, edit.row);
    }
    // While a copy is under way the edit is itself the mirrored one; answering an id here would
    // send it back to the side it came from.
    if (ifxLinked && !ifxMirroring)
        edit.mirrorId = sideIds(otherInsertFXSide(side)).firstGeneric + index;
    return edit;
}

std::vector<ParamSetting> InsertFXBlocks::genericsForAlgorithm(InsertFXSide side,
                                                               const InsertFXBlock& source,
                                                               std::int32_t algorithm) const {
    const std::int32_t firstGeneric = sideIds(side).firstGeneric;
    std::vector<ParamSetting> settings;
    if (!isInsertFXAlgorithm(algorithm)) {
        for (std::int32_t i = 0; i < kNumInsertFXGenericParams; ++i)
            settings.push_back({firstGeneric + i, 0.0f});
        return settings;
    }
    const std::int32_t first = getInsertFXAlgorithmStart(algorithm);
    // Only the algorithm's own parameters get a setting. With 12 parameters the list holds 12
    // entries, and generics 12 to 31 keep whatever they held.
    for (std::int32_t i = 0; i < getInsertFXParamCount(algorithm); ++i)
        settings.push_back({firstGeneric + i, source.normalized(first + i)});
    return settings;
}

InsertFXAlgorithmChange InsertFXBlocks::planAlgorithmChange(
    InsertFXSide side, std::int32_t oldAlgorithm, std::int32_t newAlgorithm, bool ifxLinked,
    bool ifxMirroring, const InsertFXBlock& performance, const InsertFXBlock& sound) const {
    const InsertFXSideIds& ids = sideIds(side);
    const InsertFXSide other = otherInsertFXSide(side);
    InsertFXAlgorithmChange change;
    // Selecting the same algorithm again reloads no generics and resets no destination; only the
    // mirror step further down can still apply.
    if (newAlgorithm != oldAlgorithm) {
        if (ifxLinked && ifxMirroring) {
            // A copy of the other side's change: take over its values as well.
            change.generics =
                genericsForAlgorithm(side, blockOf(other, performance, sound), newAlgorithm);
        } else {
            change.guardRestoring = true;
            change.generics =
                genericsForAlgorithm(side, blockOf(side, performance, sound), newAlgorithm);
            change.modDestReset = ids.modDest;
            change.sendAlso = {ids.modDestMin, ids.modDestMax};
        }
    }
    // The performance algorithm is never negative; the sound's "none" is not copied over.
    if (ifxLinked && !ifxMirroring && newAlgorithm >= 0) {
        // The number is normalised with the target's own table row, because the sound's range also
        // covers -1 and the same algorithm need not have the same normalised value on both sides.
        const std::int32_t target = sideIds(other).algorithm;
        change.mirror = ParamSetting{
            target, deviceNormalized(layout_, target, static_cast<float>(newAlgorithm))};
    }
    return change;
}

// ---- Linking ---------------------------------------------------------------------------------

std::vector<ParamSetting> InsertFXBlocks::linkSettings(
    InsertFXSide source, std::int32_t algorithm, bool algorithmChanged,
    const InsertFXBlock& performance, const InsertFXBlock& sound,
    const std::function<float(std::int32_t)>& currentValue) const {
    const InsertFXSide target = otherInsertFXSide(source);
    const InsertFXBlock& from = blockOf(source, performance, sound);
    const InsertFXBlock& to = blockOf(target, performance, sound);
    std::vector<ParamSetting> settings;

    // The algorithm has to be a valid one here, since its first row and parameter count select the
    // rows compared.
    const std::int32_t first = getInsertFXAlgorithmStart(algorithm);
    for (std::int32_t i = 0; i < getInsertFXParamCount(algorithm); ++i) {
        const std::int32_t row = first + i;
        // An exact float comparison is enough, as the setting carries the source's value over
        // unchanged; rows that already match add no entry.
        if (to.normalized(row) != from.normalized(row))
            settings.push_back({blockId(target, row), from.normalized(row)});
    }

    const InsertFXSideIds& src = sideIds(source);
    const InsertFXSideIds& dst = sideIds(target);
    // Values are read while the list is being built, before any of its settings is applied, so the
    // target's algorithm must already have been changed when this runs.
    const auto copy = [&](std::int32_t fromId, std::int32_t toId, bool always) {
        const float value = currentValue(fromId);
        if (always || currentValue(toId) != value) settings.push_back({toId, value});
    };
    for (std::int32_t i = 0; i < kNumModParams; ++i) {
        const std::int32_t toId = dst.modSource + i;
        const bool destination =
            toId == dst.modDest || toId == dst.modDestMin || toId == dst.modDestMax;
        copy(src.modSource + i, toId, algorithmChanged && destination);
    }
    copy(src.inputMix, dst.inputMix, false);
    copy(src.chorusMix, dst.chorusMix, false);
    copy(src.reverbAmount, dst.reverbAmount, false);
    return settings;
}

// ---- Programs --------------------------------------------------------------------------------

void InsertFXBlocks::writeDefaults(std::span<float> programValues) const {
    // The whole program length is checked before the first write, so a short array is left
    // untouched rather than half filled.
    if (std::ssize(programValues) < layout_.programValues) return;
    const auto& rows = insertFXParamInfo();
    for (const InsertFXSide side : {InsertFXSide::kPerformance, InsertFXSide::kSound})
        for (std::int32_t row = 0; row < kInsertFXBlockSize; ++row)
            programValues[static_cast<std::size_t>(programIndex(side, row))] =
                rows[static_cast<std::size_t>(row)].normalized;
}

bool InsertFXBlocks::loadProgram(std::span<float> programValues, InsertFXBlock& performance,
                                 InsertFXBlock& sound) const {
    if (std::ssize(programValues) < layout_.programValues) return false;
    for (const InsertFXSide side : {InsertFXSide::kPerformance, InsertFXSide::kSound}) {
        // Chosen directly rather than through blockOf, which hands out read-only references.
        InsertFXBlock& block = side == InsertFXSide::kPerformance ? performance : sound;
        for (std::int32_t row = 0; row < kInsertFXBlockSize; ++row) {
            const ParamInfo& info = block.row(row);
            float& value = programValues[static_cast<std::size_t>(programIndex(side, row))];
            // The reference writes the quantised value back into the program array, and store
            // below receives the same number, so the program and the block agree.
            value = valueCurveToNormalized(info.kind, info.min, info.max,
                                           valueCurveToPlain(info.kind, info.min, info.max, value));
            block.store(row, value);
        }
    }
    return true;
}
