#pragma once
// The two insert-effect parameter blocks (performance and sound) and the bookkeeping between a
// block, its side's 32 generic device parameters, the selected algorithm and the other side.
//
// The model owns one InsertFXBlock per side. The functions here decide what an edit or a change
// of algorithm does to the blocks and which parameters must be set in which order; the model
// applies the answer through its own parameter-setting path (undo, host, editor, sending).
//
// Program layout: a program holds kNumParams device values, then the 801 normalised values of
// the performance block, then the 801 of the sound block (4728 values in all).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/ParamInfo.h"
#include "device/InsertFX.h"

namespace tobrace {

enum class InsertFXSide : std::int8_t { kPerformance, kSound };

inline constexpr InsertFXSide otherInsertFXSide(InsertFXSide side) {
    return side == InsertFXSide::kPerformance ? InsertFXSide::kSound : InsertFXSide::kPerformance;
}

inline constexpr std::int32_t kPerformanceIFXProgramOffset = kNumParams;                 // 3126
inline constexpr std::int32_t kSoundIFXProgramOffset = kNumParams + kInsertFXBlockSize;  // 3927
inline constexpr std::int32_t kRackProgramValues = kNumParams + 2 * kInsertFXBlockSize;  // 4728

// The device parameters and block positions of one side.
struct InsertFXSideIds {
    std::int32_t algorithm;      // kFXInsertFXAlgo / kSFXInsertFXAlgo
    std::int32_t firstGeneric;   // kFXInsertFXParam1 / kSFXInsertFXParam1
    std::int32_t firstBlockId;   // kIFXAlgo1Param1 / kSIFXAlgo1Param1
    std::int32_t programOffset;  // where the block's values start in a program
    // The six modulation parameters run from modSource to modDestMax in this order: source,
    // destination, source min, source max, destination min, destination max.
    std::int32_t modSource;
    std::int32_t modDest;
    std::int32_t modDestMin;
    std::int32_t modDestMax;
    std::int32_t inputMix;
    std::int32_t chorusMix;
    std::int32_t reverbAmount;
};
const InsertFXSideIds& insertFXSideIds(InsertFXSide side);

// One side's block: the current normalised and plain value of every parameter of every
// algorithm, in the rows of insertFXParamInfo (which it starts as a copy of).
class InsertFXBlock {
public:
    InsertFXBlock();

    static bool validRow(std::int32_t row) { return row >= 0 && row < kInsertFXBlockSize; }

    // The row's description and current value; a row outside 0..800 answers a zeroed row.
    const ParamInfo& row(std::int32_t row) const;
    float normalized(std::int32_t row) const { return this->row(row).normalized; }
    float plain(std::int32_t row) const { return this->row(row).value; }

    // Stores a normalised value and recomputes the plain value from the row's curve. False (and
    // nothing stored) for a row outside 0..800.
    bool store(std::int32_t row, float normalized);

private:
    std::vector<ParamInfo> rows_;
};

// ---- Identifiers -----------------------------------------------------------------------------

struct InsertFXBlockRow {
    InsertFXSide side;
    std::int32_t row;  // 0..800
};
// The side and row of a block id (3847-4647 performance, 4648-5448 sound).
std::optional<InsertFXBlockRow> insertFXBlockRowOf(std::int32_t id);
// The block id of a row, or -1 outside 0..800.
std::int32_t insertFXBlockId(InsertFXSide side, std::int32_t row);
// Position of a block row in a program's value array, or -1 outside 0..800.
std::int32_t insertFXProgramIndex(InsertFXSide side, std::int32_t row);

struct InsertFXGenericParam {
    InsertFXSide side;
    std::int32_t index;  // 0..31
};
// The side and index of a generic parameter (1230-1261 performance, 3084-3115 sound).
std::optional<InsertFXGenericParam> insertFXGenericOf(std::int32_t id);

// The partner of an effect parameter that follows the other side while the insert effects are
// linked: the six modulation parameters (1210-1215 <-> 3073-3078), the input mix (1227 <->
// 3082), the chorus mix (1220 <-> 3080) and the reverb amount (1222 <-> 3081); -1 for any other
// id. Generic parameters and the algorithm have their own steps below.
std::int32_t insertFXLinkedPartner(std::int32_t id);

// ---- Edits -----------------------------------------------------------------------------------

// A value for a parameter, to be set through the model's parameter path.
struct ParamSetting {
    std::int32_t id;
    float normalized;
};

// An edit of block row `row` of a side whose selected algorithm is `selectedAlgorithm`: the
// value is always stored in that row; it is passed on to the side's generic parameter (answered
// here, -1 for none) only when the row belongs to the selected algorithm. A row of another
// algorithm never touches the selected algorithm's generic parameters.
std::int32_t insertFXGenericForBlockEdit(InsertFXSide side, std::int32_t row,
                                         std::int32_t selectedAlgorithm);

// What an edit of generic parameter `index` does besides storing the generic value itself.
struct InsertFXGenericEdit {
    std::int32_t row = -1;      // block row that takes the same value, or -1
    std::int32_t blockId = -1;  // that row's id (the editor is told), or -1
    // The other side's generic parameter to copy the value to (insert effects linked and no
    // copy under way), or -1.
    std::int32_t mirrorId = -1;
};
// `selectedAlgorithm` is the side's current algorithm. On the sound side a negative algorithm
// (none selected) leaves the blocks and the other side alone.
InsertFXGenericEdit planInsertFXGenericEdit(InsertFXSide side, std::int32_t index,
                                            std::int32_t selectedAlgorithm, bool ifxLinked,
                                            bool ifxMirroring);

// The generic parameters of a side for an algorithm, in parameter order: parameter i takes row
// first + i of `source`. An algorithm outside 0-39 (the sound's -1) sets all 32 to 0.
std::vector<ParamSetting> insertFXGenericsForAlgorithm(InsertFXSide side,
                                                       const InsertFXBlock& source,
                                                       std::int32_t algorithm);

// What a change of a side's algorithm from `oldAlgorithm` to `newAlgorithm` does, in order:
//  1. with `guardRestoring` set, the model raises the side's restoring-algorithm flag (which
//     keeps the generic and linked-parameter steps quiet) around 2 and 3;
//  2. `generics`, each set without an undo entry;
//  3. `modDestReset` (when not -1) set to plain 0, and `sendAlso` (when not -1) marked for
//     sending when edits go to the device;
//  4. `mirror` (when set): the other side's algorithm, set with the copy flag raised and host
//     begin/end-edit around it.
// A real change that is itself a copy from the other side (linked and copying) loads the
// generics from the other side's block and touches nothing else; any other real change loads
// them from the side's own block and resets the modulation destination. The copy to the other
// side runs whether or not the algorithm changed, except for a negative sound algorithm.
struct InsertFXAlgorithmChange {
    bool guardRestoring = false;
    std::vector<ParamSetting> generics;
    std::int32_t modDestReset = -1;
    std::array<std::int32_t, 2> sendAlso{-1, -1};
    std::optional<ParamSetting> mirror;
};
InsertFXAlgorithmChange planInsertFXAlgorithmChange(InsertFXSide side, std::int32_t oldAlgorithm,
                                                    std::int32_t newAlgorithm, bool ifxLinked,
                                                    bool ifxMirroring,
                                                    const InsertFXBlock& performance,
                                                    const InsertFXBlock& sound);

// ---- Linking the two insert effects ----------------------------------------------------------
//
// Linking from `source` (the sound when the editor links from the sound page) copies the
// source's settings to the other side. The model stops when the source's algorithm is outside
// 0-39; otherwise, inside one undo group, it first sets the target's algorithm to the source's
// (when they differ; the algorithm-change steps run, copy included), then applies
// insertFXLinkSettings with undo entries.

// The settings that make the target equal to the source once both run `algorithm`: every block
// row of the algorithm whose values differ (so both sides end with the same parameter values
// even when the algorithm had to change), then the six modulation parameters where they differ
// (the destination and its range always when `algorithmChanged`, since the change reset the
// target's destination), then input mix, chorus mix and reverb amount where they differ.
// `currentValue` answers a device parameter's normalised value.
std::vector<ParamSetting> insertFXLinkSettings(
    InsertFXSide source, std::int32_t algorithm, bool algorithmChanged,
    const InsertFXBlock& performance, const InsertFXBlock& sound,
    const std::function<float(std::int32_t)>& currentValue);

// ---- Programs --------------------------------------------------------------------------------

// Writes the normalised defaults of both blocks into a program's value array. Nothing is
// written unless the array holds kRackProgramValues values.
void writeInsertFXDefaults(std::span<float> programValues);

// Loads both blocks from a program: every block value is quantised by a round trip through its
// row's curve, written back into the program and stored in the block. False (nothing changed)
// unless the array holds kRackProgramValues values.
bool loadInsertFXProgram(std::span<float> programValues, InsertFXBlock& performance,
                         InsertFXBlock& sound);

}  // namespace tobrace
