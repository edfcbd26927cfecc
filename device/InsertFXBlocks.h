#pragma once
// The two insert-effect parameter blocks of a product and the bookkeeping between a block, its
// side's 32 generic device parameters, the selected algorithm and the other side.
//
// The model owns one InsertFXBlock per side. InsertFXBlocks, made from the product's
// InsertFXLayout, decides what an edit or a change of algorithm does to the blocks and which
// parameters must be set in which order; the model applies the answer through its own
// parameter-setting path (undo, host, editor, sending).
//
// Program layout: a program holds the product's device values, and somewhere after them the
// 801 normalised values of each side's block, at the side's program offset.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/ParamInfo.h"
#include "device/InsertFX.h"

// The first side is the one whose algorithm is never "none" (the rack's performance, the
// keyboard's drum kit); the second may select no algorithm (-1). kFirstSide and kSecondSide
// name them for either product.
enum class InsertFXSide : std::int8_t {
    kPerformance,
    kSound,
    kFirstSide = kPerformance,
    kSecondSide = kSound,
};

inline constexpr InsertFXSide otherInsertFXSide(InsertFXSide side) {
    return side == InsertFXSide::kPerformance ? InsertFXSide::kSound : InsertFXSide::kPerformance;
}

// The device parameters and block positions of one side.
struct InsertFXSideIds {
    std::int32_t algorithm;      // the side's algorithm parameter
    std::int32_t firstGeneric;   // the first of its 32 generic parameters
    std::int32_t firstBlockId;   // id of block row 0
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

// What a product tells the insert-effect code about itself.
struct InsertFXLayout {
    InsertFXSideIds performance;  // the first side
    InsertFXSideIds sound;        // the second side
    // Values a program holds; a program array shorter than this is refused.
    std::int32_t programValues;
    // Whether the two sides can be linked (the rack's performance and sound can; the keyboard's
    // kit and sound never are). Without a link no parameter has a partner on the other side.
    bool linkable;
    // The product's device-parameter table, indexed by id; the algorithm rows are read from it.
    ParamInfo* (*deviceTable)();
};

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

struct InsertFXBlockRow {
    InsertFXSide side;
    std::int32_t row;  // 0..800
};

struct InsertFXGenericParam {
    InsertFXSide side;
    std::int32_t index;  // 0..31
};

// A value for a parameter, to be set through the model's parameter path.
struct ParamSetting {
    std::int32_t id;
    float normalized;
};

// What an edit of generic parameter `index` does besides storing the generic value itself.
struct InsertFXGenericEdit {
    std::int32_t row = -1;      // block row that takes the same value, or -1
    std::int32_t blockId = -1;  // that row's id (the editor is told), or -1
    // The other side's generic parameter to copy the value to (insert effects linked and no
    // copy under way), or -1.
    std::int32_t mirrorId = -1;
};

// What a change of a side's algorithm from `oldAlgorithm` to `newAlgorithm` does, in order:
//  1. with `guardRestoring` set, the model raises the side's restoring-algorithm flag (which
//     keeps the generic and linked-parameter steps quiet) around 2 and 3;
//  2. `generics`, each set without an undo entry;
//  3. `modDestReset` (when not -1) set to plain 0, and `sendAlso` (when not -1) marked for
//     sending when edits go to the device;
//  4. `mirror` (when set): the other side's algorithm, set with the copy flag raised and host
//     begin/end-edit around it.
struct InsertFXAlgorithmChange {
    bool guardRestoring = false;
    std::vector<ParamSetting> generics;
    std::int32_t modDestReset = -1;
    std::array<std::int32_t, 2> sendAlso{-1, -1};
    std::optional<ParamSetting> mirror;
};

// The insert-effect mechanics of one product, over its layout. Holds no values, only the
// layout, so one instance serves every model of the product from any thread.
class InsertFXBlocks {
public:
    explicit constexpr InsertFXBlocks(const InsertFXLayout& layout) : layout_(layout) {}

    const InsertFXLayout& layout() const { return layout_; }
    const InsertFXSideIds& sideIds(InsertFXSide side) const {
        return side == InsertFXSide::kPerformance ? layout_.performance : layout_.sound;
    }

    // ---- Identifiers ----

    // The side and row of a block id.
    std::optional<InsertFXBlockRow> blockRowOf(std::int32_t id) const;
    // The block id of a row, or -1 outside 0..800.
    std::int32_t blockId(InsertFXSide side, std::int32_t row) const;
    // Position of a block row in a program's value array, or -1 outside 0..800.
    std::int32_t programIndex(InsertFXSide side, std::int32_t row) const;
    // The side and index of a generic parameter.
    std::optional<InsertFXGenericParam> genericOf(std::int32_t id) const;

    // The partner of an effect parameter that follows the other side while the insert effects
    // are linked: the six modulation parameters, the input mix, the chorus mix and the reverb
    // amount; -1 for any other id and for every id of a product whose sides are not linkable.
    // Generic parameters and the algorithm have their own steps below.
    std::int32_t linkedPartner(std::int32_t id) const;

    // ---- Edits ----

    // An edit of block row `row` of a side whose selected algorithm is `selectedAlgorithm`: the
    // value is always stored in that row; it is passed on to the side's generic parameter
    // (answered here, -1 for none) only when the row belongs to the selected algorithm. A row
    // of another algorithm never touches the selected algorithm's generic parameters.
    std::int32_t genericForBlockEdit(InsertFXSide side, std::int32_t row,
                                     std::int32_t selectedAlgorithm) const;

    // `selectedAlgorithm` is the side's current algorithm. On the sound side a negative
    // algorithm (none selected) leaves the blocks and the other side alone.
    InsertFXGenericEdit planGenericEdit(InsertFXSide side, std::int32_t index,
                                        std::int32_t selectedAlgorithm, bool ifxLinked,
                                        bool ifxMirroring) const;

    // The generic parameters of a side for an algorithm, in parameter order: parameter i takes
    // row first + i of `source`. An algorithm outside 0-39 (the sound's -1) sets all 32 to 0.
    std::vector<ParamSetting> genericsForAlgorithm(InsertFXSide side, const InsertFXBlock& source,
                                                   std::int32_t algorithm) const;

    // A real change that is itself a copy from the other side (linked and copying) loads the
    // generics from the other side's block and touches nothing else; any other real change
    // loads them from the side's own block and resets the modulation destination. The copy to
    // the other side runs whether or not the algorithm changed, except for a negative sound
    // algorithm.
    InsertFXAlgorithmChange planAlgorithmChange(InsertFXSide side, std::int32_t oldAlgorithm,
                                                std::int32_t newAlgorithm, bool ifxLinked,
                                                bool ifxMirroring, const InsertFXBlock& performance,
                                                const InsertFXBlock& sound) const;

    // ---- Linking the two insert effects ----
    //
    // Linking from `source` (the sound when the editor links from the sound page) copies the
    // source's settings to the other side. The model stops when the source's algorithm is
    // outside 0-39; otherwise, inside one undo group, it first sets the target's algorithm to
    // the source's (when they differ; the algorithm-change steps run, copy included), then
    // applies linkSettings with undo entries.

    // The settings that make the target equal to the source once both run `algorithm`: every
    // block row of the algorithm whose values differ (so both sides end with the same
    // parameter values even when the algorithm had to change), then the six modulation
    // parameters where they differ (the destination and its range always when
    // `algorithmChanged`, since the change reset the target's destination), then input mix,
    // chorus mix and reverb amount where they differ. `currentValue` answers a device
    // parameter's normalised value.
    std::vector<ParamSetting> linkSettings(
        InsertFXSide source, std::int32_t algorithm, bool algorithmChanged,
        const InsertFXBlock& performance, const InsertFXBlock& sound,
        const std::function<float(std::int32_t)>& currentValue) const;

    // ---- Programs ----

    // Writes the normalised defaults of both blocks into a program's value array. Nothing is
    // written unless the array holds the layout's programValues values.
    void writeDefaults(std::span<float> programValues) const;

    // Loads both blocks from a program: every block value is quantised by a round trip through
    // its row's curve, written back into the program and stored in the block. False (nothing
    // changed) unless the array holds the layout's programValues values.
    bool loadProgram(std::span<float> programValues, InsertFXBlock& performance,
                     InsertFXBlock& sound) const;

private:
    InsertFXLayout layout_;
};
