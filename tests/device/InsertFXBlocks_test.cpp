/*
 * Checks how the insert-effect rows of two sides, performance and sound, are stored, addressed and
 * kept in step with the 32 generic parameters of each side. The plan methods return what is to be
 * done and leave the doing to the caller, so the plan tests look at returned values. The
 * InsertFXModel tests then apply those plans through a recursive set(). There a mirroring flag
 * stops a copied edit from bouncing back, and a restoring flag per side stops loaded values from
 * being written back. The program tests cover the flat value array, in which each side owns 801
 * consecutive positions.
 */
#include "device/InsertFXBlocks.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <set>
#include <vector>

#include "core/ValueCurve.h"
#include "rack/RackInsertFX.h"
#include "rack/RackParams.h"

namespace tobrace {
namespace {

constexpr InsertFXSide kPerf = InsertFXSide::kPerformance;
constexpr InsertFXSide kSound = InsertFXSide::kSound;

// Takes the curve and range from the row, so the same plain number normalises differently per
// parameter: 9 gives 10/41 in the range -1..39 but 9/40 in 0..39, the divisor being the number of
// steps.
float normalizedOf(const ParamInfo& row, float plain) {
    return valueCurveToNormalized(row.kind, row.min, row.max, plain);
}

// ---- Block storage and identifiers -----------------------------------------------------------

TEST(InsertFXBlock, StartsAtTheDefaultsAndStoresThroughTheRowCurve) {
    InsertFXBlock block;
    // ASSERT ends the test at the first wrong row, where EXPECT could report up to 801 of them.
    for (std::int32_t row = 0; row < kInsertFXBlockSize; ++row) {
        ASSERT_FLOAT_EQ(block.normalized(row), insertFXParamInfo()[row].normalized) << row;
        ASSERT_FLOAT_EQ(block.plain(row), insertFXParamInfo()[row].value) << row;
    }
    // Mid 1 Q (10..400): normalised 0.5 lands on plain floor(391 * 0.5 + 10) = 205.
    EXPECT_TRUE(block.store(4, 0.5f));
    // The block keeps the normalised value exactly as given. It is not snapped to the step of
    // plain 205, which would be 195/391; that rounding happens in loadProgram.
    EXPECT_FLOAT_EQ(block.normalized(4), 0.5f);
    EXPECT_FLOAT_EQ(block.plain(4), 205.0f);
    // Chorus Phase is two-state: only 1 reaches its second state.
    EXPECT_TRUE(block.store(162, 0.99f));
    // The plain value is floored, so even 0.99 stays in the first state.
    EXPECT_FLOAT_EQ(block.plain(162), 0.0f);
    EXPECT_TRUE(block.store(162, 1.0f));
    EXPECT_FLOAT_EQ(block.plain(162), 1.0f);

    // Valid rows run from 0 to 800. Outside them a store is refused, and reads give zero and a
    // nameless row instead of failing.
    for (const std::int32_t row : {-1, 801, INT_MIN}) {
        EXPECT_FALSE(block.store(row, 1.0f)) << row;
        EXPECT_FLOAT_EQ(block.normalized(row), 0.0f) << row;
        EXPECT_STREQ(block.row(row).name, "") << row;
    }
}

// Ids and program positions are two separate numberings of the same rows. The position is 3126 +
// row for performance and 3927 + row for sound, so performance row 652 sits at 3778.
TEST(InsertFXIds, BlockIdsRowsAndProgramPositions) {
    struct Case {
        std::int32_t id;
        InsertFXSide side;
        std::int32_t row;
        std::int32_t programIndex;
    };
    const Case cases[] = {
        {kIFXAlgo1Param1, kPerf, 0, 3126},         {kIFXAlgo40Param32, kPerf, 800, 3926},
        {kSIFXAlgo1Param1, kSound, 0, 3927},       {kSIFXAlgo40Param32, kSound, 800, 4727},
        {kIFXAlgo1Param1 + 652, kPerf, 652, 3778},
    };
    for (const Case& c : cases) {
        const auto found = rackInsertFX().blockRowOf(c.id);
        // The optional must hold a value before the lines below dereference it.
        ASSERT_TRUE(found.has_value()) << c.id;
        EXPECT_EQ(found->side, c.side) << c.id;
        EXPECT_EQ(found->row, c.row) << c.id;
        EXPECT_EQ(rackInsertFX().blockId(c.side, c.row), c.id);
        EXPECT_EQ(rackInsertFX().programIndex(c.side, c.row), c.programIndex);
    }
    // The first two ids lie directly before the performance block and directly after the sound
    // block, which catches a range check that is off by one.
    for (const std::int32_t id : {kIFXAlgo1Param1 - 1, kSIFXAlgo40Param32 + 1, 0, -1})
        EXPECT_FALSE(rackInsertFX().blockRowOf(id).has_value()) << id;
    // In the reverse direction an invalid row yields -1, which is neither an id nor a position.
    EXPECT_EQ(rackInsertFX().blockId(kPerf, 801), -1);
    EXPECT_EQ(rackInsertFX().blockId(kSound, -1), -1);
    EXPECT_EQ(rackInsertFX().programIndex(kSound, 801), -1);
    // 3927 + 801 = 4728: the program ends with the last sound row.
    EXPECT_EQ(kRackProgramValues, 4728);
}

TEST(InsertFXIds, GenericParameters) {
    const std::tuple<std::int32_t, InsertFXSide, std::int32_t> cases[] = {
        {kFXInsertFXParam1, kPerf, 0},
        {kFXInsertFXParam32, kPerf, 31},
        {kSFXInsertFXParam1, kSound, 0},
        {kSFXInsertFXParam32, kSound, 31},
    };
    for (const auto& [id, side, index] : cases) {
        const auto found = rackInsertFX().genericOf(id);
        ASSERT_TRUE(found.has_value()) << id;
        EXPECT_EQ(found->side, side);
        EXPECT_EQ(found->index, index);
    }
    // The algorithm ids and the block ids must not pass for generic parameters, because each kind
    // takes a different path when it is edited.
    for (const std::int32_t id :
         {kFXInsertFXAlgo, kFXChorusLFORate, kSFXInsertFXAlgo, kPerfDumpBank, kIFXAlgo1Param1})
        EXPECT_FALSE(rackInsertFX().genericOf(id).has_value()) << id;
}

TEST(InsertFXIds, LinkedEffectPartners) {
    const std::pair<std::int32_t, std::int32_t> pairs[] = {
        {kFXModSource, kSFXModSource},           {kFXModDest, kSFXModDest},
        {kFXModSourceMin, kSFXModSourceMin},     {kFXModSourceMax, kSFXModSourceMax},
        {kFXModDestMin, kSFXModDestMin},         {kFXModDestMax, kSFXModDestMax},
        {kFXInsertChorusMix, kSFXChorusMix},     {kFXInsertReverbAmt, kSFXReverbAmt},
        {kFXInsertInputMix, kSFXInsertInputMix},
    };
    // The relation is symmetric, so one lookup serves edits from either side.
    for (const auto& [performance, sound] : pairs) {
        EXPECT_EQ(rackInsertFX().linkedPartner(performance), sound) << performance;
        EXPECT_EQ(rackInsertFX().linkedPartner(sound), performance) << sound;
    }
    // Algorithms and generic parameters have no partner here because their own plans carry the
    // copy as mirror and mirrorId. A partner as well would make the model copy an algorithm change
    // twice.
    for (const std::int32_t id : std::initializer_list<std::int32_t>{
             kFXInsertCtrlPart, kFXInsertOut, kFXChorusInputMix, kFXInsertFXAlgo, kFXInsertFXParam1,
             kSFXProgFXBus, kSFXInsertFXAlgo, kSFXInsertFXParam1, -1})
        EXPECT_EQ(rackInsertFX().linkedPartner(id), -1) << id;
}

// ---- Plans -----------------------------------------------------------------------------------

// A block edit reaches the generic parameter only for the selected algorithm's rows.
TEST(InsertFXPlans, BlockEditsOfOtherAlgorithmsStayInTheirRows) {
    // Algorithm 1 starts at row 12, after the 12 rows of algorithm 0, so row 14 is its third
    // parameter.
    EXPECT_EQ(rackInsertFX().genericForBlockEdit(kPerf, 12 + 2, 1), kFXInsertFXParam3);
    // Algorithm 39 occupies rows 769 to 800, so its last row maps to generic parameter 32 and its
    // first to parameter 1.
    EXPECT_EQ(rackInsertFX().genericForBlockEdit(kSound, 800, 39), kSFXInsertFXParam32);
    EXPECT_EQ(rackInsertFX().genericForBlockEdit(kSound, 769, 39), kSFXInsertFXParam1);
    // Row 14 belongs to algorithm 1 while 0 is selected. The next call tests the other side of
    // that boundary: row 11 is the last of algorithm 0 while 1 is selected.
    EXPECT_EQ(rackInsertFX().genericForBlockEdit(kPerf, 12 + 2, 0), -1);
    EXPECT_EQ(rackInsertFX().genericForBlockEdit(kPerf, 11, 1), -1);
    EXPECT_EQ(rackInsertFX().genericForBlockEdit(kSound, 0, -1), -1);
    // A row outside the block has no generic parameter, even with the algorithm nearest to it
    // selected.
    EXPECT_EQ(rackInsertFX().genericForBlockEdit(kPerf, 801, 39), -1);
    EXPECT_EQ(rackInsertFX().genericForBlockEdit(kPerf, -1, 0), -1);
}

// The row of a generic edit is the algorithm's first row plus the index, for example 12 + 2 = 14.
// The three results are independent, and -1 in any of them means that step is left out.
TEST(InsertFXPlans, GenericEdits) {
    struct Case {
        InsertFXSide side;
        std::int32_t index, algorithm;
        bool linked, mirroring;
        std::int32_t row, blockId, mirrorId;
    };
    // With linked sides an index beyond the algorithm's parameters is still mirrored, although it
    // has no row: algorithm 9 has five parameters, yet index 20 reaches the partner. Setting
    // mirroring drops the mirror id and keeps the row, which ends the exchange after one copy.
    const Case cases[] = {
        {kPerf, 3, 0, false, false, 3, kIFXAlgo1Param1 + 3, -1},
        {kPerf, 11, 0, false, false, 11, kIFXAlgo1Param1 + 11, -1},
        {kPerf, 12, 0, false, false, -1, -1, -1},  // Parametric EQ has 12 parameters
        {kPerf, 2, 1, true, false, 14, kIFXAlgo1Param1 + 14, kSFXInsertFXParam3},
        {kPerf, 2, 1, true, true, 14, kIFXAlgo1Param1 + 14, -1},
        {kSound, 31, 39, true, false, 800, kSIFXAlgo40Param32, kFXInsertFXParam32},
        {kSound, 20, 9, true, false, -1, -1, kFXInsertFXParam21},
        {kSound, 0, -1, true, false, -1, -1, -1},  // no sound algorithm: nothing more at all
        {kPerf, 32, 0, true, false, -1, -1, -1},
        {kPerf, -1, 0, true, false, -1, -1, -1},
    };
    for (const Case& c : cases) {
        const InsertFXGenericEdit edit =
            rackInsertFX().planGenericEdit(c.side, c.index, c.algorithm, c.linked, c.mirroring);
        EXPECT_EQ(edit.row, c.row) << c.index << " " << c.algorithm;
        EXPECT_EQ(edit.blockId, c.blockId) << c.index << " " << c.algorithm;
        EXPECT_EQ(edit.mirrorId, c.mirrorId) << c.index << " " << c.algorithm;
    }
}

TEST(InsertFXPlans, AlgorithmChangeLoadsTheBlockAndResetsTheModulationDestination) {
    InsertFXBlock performance;
    InsertFXBlock sound;
    // Each row gets its own value, 0.01 to 0.12, so that a shifted or swapped row would show.
    for (std::int32_t i = 0; i < 12; ++i) performance.store(i, 0.01f * static_cast<float>(i + 1));
    // Differs from the 0.01 in the same performance row, so the second plan below shows which
    // block it read.
    sound.store(0, 0.9f);

    const InsertFXAlgorithmChange change =
        rackInsertFX().planAlgorithmChange(kPerf, 5, 0, false, false, performance, sound);
    // Asks the caller to hold its restoring flag while it applies the generics, so that loading
    // them is not taken for editing.
    EXPECT_TRUE(change.guardRestoring);
    ASSERT_EQ(change.generics.size(), 12u);  // parameters 13-32 keep their values
    for (std::int32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(change.generics[i].id, kFXInsertFXParam1 + i);
        EXPECT_FLOAT_EQ(change.generics[i].normalized, 0.01f * static_cast<float>(i + 1));
    }
    EXPECT_EQ(change.modDestReset, kFXModDest);
    // These two are not given new values; the plan names them so that they are sent along with the
    // reset destination.
    EXPECT_EQ(change.sendAlso, (std::array<std::int32_t, 2>{kFXModDestMin, kFXModDestMax}));
    EXPECT_FALSE(change.mirror.has_value());

    const InsertFXAlgorithmChange soundChange =
        rackInsertFX().planAlgorithmChange(kSound, 3, 0, false, false, performance, sound);
    ASSERT_EQ(soundChange.generics.size(), 12u);
    EXPECT_EQ(soundChange.generics[0].id, kSFXInsertFXParam1);
    EXPECT_FLOAT_EQ(soundChange.generics[0].normalized, 0.9f);
    EXPECT_EQ(soundChange.modDestReset, kSFXModDest);
    EXPECT_EQ(soundChange.sendAlso, (std::array<std::int32_t, 2>{kSFXModDestMin, kSFXModDestMax}));
}

// Without an algorithm there are no rows to load, so all 32 generics are cleared, not just those
// of the old algorithm. The change stays on the sound side even when linked: the performance
// algorithm runs from 0 to 39 and has no value for none.
TEST(InsertFXPlans, NoSoundAlgorithmZeroesAllGenericsAndIsNotCopied) {
    InsertFXBlock performance;
    InsertFXBlock sound;
    const InsertFXAlgorithmChange change =
        rackInsertFX().planAlgorithmChange(kSound, 7, -1, true, false, performance, sound);
    EXPECT_TRUE(change.guardRestoring);
    ASSERT_EQ(change.generics.size(), 32u);
    for (std::int32_t i = 0; i < 32; ++i) {
        EXPECT_EQ(change.generics[i].id, kSFXInsertFXParam1 + i);
        EXPECT_EQ(change.generics[i].normalized, 0.0f);
    }
    EXPECT_EQ(change.modDestReset, kSFXModDest);
    EXPECT_FALSE(change.mirror.has_value());
}

TEST(InsertFXPlans, LinkedAlgorithmChangesAreCopiedOnce) {
    InsertFXBlock performance;
    InsertFXBlock sound;
    // The same row differs between the sides, so the value in a plan tells which block it came
    // from.
    performance.store(getInsertFXAlgorithmStart(9), 0.25f);
    sound.store(getInsertFXAlgorithmStart(9), 0.75f);

    // The edited side loads its own block and copies the algorithm number over.
    const auto edited =
        rackInsertFX().planAlgorithmChange(kPerf, 5, 9, true, false, performance, sound);
    EXPECT_TRUE(edited.guardRestoring);
    EXPECT_FLOAT_EQ(edited.generics[0].normalized, 0.25f);
    ASSERT_TRUE(edited.mirror.has_value());
    EXPECT_EQ(edited.mirror->id, kSFXInsertFXAlgo);
    // The mirrored number is normalised for the receiving side. The sound's range starts at -1,
    // hence (9 + 1) / 41, while the performance side below gets 9/40.
    EXPECT_FLOAT_EQ(edited.mirror->normalized, 10.0f / 41.0f);  // 9 in -1..39

    // The copy takes the other side's values and goes no further.
    const auto copied =
        rackInsertFX().planAlgorithmChange(kSound, 5, 9, true, true, performance, sound);
    // The guard is off on purpose: the copied generics have to pass through the normal edit path
    // so that they also land in the sound's own rows.
    EXPECT_FALSE(copied.guardRestoring);
    ASSERT_EQ(copied.generics.size(), 5u);
    EXPECT_EQ(copied.generics[0].id, kSFXInsertFXParam1);
    EXPECT_FLOAT_EQ(copied.generics[0].normalized, 0.25f);
    // Here -1 stands for no parameter, so a copied change neither resets a destination nor
    // requests extra sends.
    EXPECT_EQ(copied.modDestReset, -1);
    EXPECT_EQ(copied.sendAlso, (std::array<std::int32_t, 2>{-1, -1}));
    EXPECT_FALSE(copied.mirror.has_value());

    // An unchanged algorithm loads nothing but is still copied to the other side.
    const auto same =
        rackInsertFX().planAlgorithmChange(kSound, 9, 9, true, false, performance, sound);
    EXPECT_TRUE(same.generics.empty());
    EXPECT_EQ(same.modDestReset, -1);
    ASSERT_TRUE(same.mirror.has_value());
    EXPECT_EQ(same.mirror->id, kFXInsertFXAlgo);
    EXPECT_FLOAT_EQ(same.mirror->normalized, 9.0f / 40.0f);  // 9 in 0..39

    const auto unlinked =
        rackInsertFX().planAlgorithmChange(kSound, 9, 9, false, false, performance, sound);
    EXPECT_TRUE(unlinked.generics.empty());
    EXPECT_FALSE(unlinked.mirror.has_value());
}

// ---- Programs --------------------------------------------------------------------------------

TEST(InsertFXPrograms, DefaultsGoToBothBlockPositions) {
    // -1 lies outside the normalised range, so any position still holding it was not written.
    std::vector<float> values(kRackProgramValues, -1.0f);
    rackInsertFX().writeDefaults(values);
    EXPECT_EQ(values[kNumParams - 1], -1.0f);  // device values untouched
    for (std::int32_t row = 0; row < kInsertFXBlockSize; ++row) {
        ASSERT_EQ(values[3126 + row], insertFXParamInfo()[row].normalized) << row;
        ASSERT_EQ(values[3927 + row], insertFXParamInfo()[row].normalized) << row;
    }
    // One value short of a full program. The array is refused as a whole, although position 3126
    // would fit in it.
    std::vector<float> tooShort(kRackProgramValues - 1, -1.0f);
    rackInsertFX().writeDefaults(tooShort);
    EXPECT_EQ(tooShort[3126], -1.0f);
}

// loadProgram rewrites the array in place as well as filling the blocks, so afterwards both hold
// the same step values.
TEST(InsertFXPrograms, LoadingQuantisesIntoProgramAndBlocks) {
    std::vector<float> values(kRackProgramValues, 0.0f);
    rackInsertFX().writeDefaults(values);
    // 0.123 * 125 = 15.375, floored to 15, so the stored value becomes 0.12.
    values[3126 + 0] = 0.123f;  // EQ Input 0..124: plain 15, stored as 15/125
    values[3927 + 162] = 0.7f;  // Chorus Phase (two-state) falls back to 0
    values[3927 + 800] = 2.0f;  // out of range: clamped to the last step
    InsertFXBlock performance;
    InsertFXBlock sound;
    ASSERT_TRUE(rackInsertFX().loadProgram(values, performance, sound));
    EXPECT_FLOAT_EQ(values[3126], 15.0f / 125.0f);
    EXPECT_FLOAT_EQ(performance.normalized(0), 15.0f / 125.0f);
    EXPECT_FLOAT_EQ(performance.plain(0), 15.0f);
    EXPECT_FLOAT_EQ(values[3927 + 162], 0.0f);
    EXPECT_FLOAT_EQ(sound.plain(162), 0.0f);
    // This row has 128 steps, 0 to 127, so the last step is stored as 127/128 and not as 1.
    EXPECT_FLOAT_EQ(sound.plain(800), 127.0f);
    EXPECT_FLOAT_EQ(values[3927 + 800], 127.0f / 128.0f);
    EXPECT_FLOAT_EQ(sound.normalized(1), insertFXParamInfo()[1].normalized);

    std::vector<float> tooShort(kRackProgramValues - 1, 0.5f);
    InsertFXBlock untouched;
    // One block can stand in for both sides because a refused program must leave its blocks alone.
    EXPECT_FALSE(rackInsertFX().loadProgram(tooShort, untouched, untouched));
    EXPECT_FLOAT_EQ(untouched.normalized(0), insertFXParamInfo()[0].normalized);
    EXPECT_FLOAT_EQ(tooShort[3126], 0.5f);
}

// ---- The plans applied together --------------------------------------------------------------

// The insert-effect steps of the model's parameter path, reduced to what the plans decide: a
// block id stores its row and passes the value on to the generic parameter; a generic parameter
// updates its block row and the linked side; a linked effect parameter reaches its partner; an
// algorithm change runs its plan. Values are kept normalised per id; `stores` counts how often
// each id was stored, so copies that bounce back and forth show.
class InsertFXModel {
public:
    InsertFXBlock performance;
    InsertFXBlock sound;
    // Enables copies between the sides. Setting it directly copies nothing; link() also brings the
    // target into line.
    bool ifxLinked = false;
    // True while copy() runs. The plans and the partner branch of set() then produce no further
    // copy.
    bool ifxMirroring = false;
    // True while this side's generics are loaded from its block. Edits of them then neither write
    // rows nor reach the other side.
    bool restoringPerformanceAlgo = false;
    bool restoringSoundAlgo = false;
    std::map<std::int32_t, int> stores;
    // Ids that a plan wants sent although their values did not change.
    std::set<std::int32_t> markedForSending;

    // Block rows live in the two blocks and everything else in values_. An id that was never set
    // falls back to its table default, so a new model needs no setup.
    float value(std::int32_t id) const {
        if (const auto b = rackInsertFX().blockRowOf(id)) return block(b->side).normalized(b->row);
        const auto it = values_.find(id);
        return it != values_.end() ? it->second : rackNormalizedDefault(rackParamTable()[id]);
    }
    float plain(std::int32_t id) const {
        const ParamInfo& row = rackParamTable()[id];
        return valueCurveToPlain(row.kind, row.min, row.max, value(id));
    }
    // Reads the current value each time, so the result changes as soon as set() stores a new
    // algorithm; -1 means the sound has none.
    std::int32_t algorithm(InsertFXSide side) const {
        return static_cast<std::int32_t>(plain(rackInsertFX().sideIds(side).algorithm));
    }
    void setPlain(std::int32_t id, float plain) {
        set(id, normalizedOf(rackParamTable()[id], plain));
    }

    // Calls itself for the follow-up edits. A block id stores its row and hands the value to the
    // matching generic, which writes that row directly and not through set(), so the two cannot
    // call each other endlessly.
    void set(std::int32_t id, float normalized) {
        if (const auto b = rackInsertFX().blockRowOf(id)) {
            block(b->side).store(b->row, normalized);
            // Counts edits by id. Rows written on behalf of a generic parameter do not pass here
            // and are not counted.
            ++stores[id];
            const std::int32_t generic =
                rackInsertFX().genericForBlockEdit(b->side, b->row, algorithm(b->side));
            if (generic >= 0) set(generic, normalized);
            return;
        }
        if (const auto g = rackInsertFX().genericOf(id)) {
            // Skips both the row and the mirror, since the value being set has just come from the
            // block.
            if (!restoring(g->side)) {
                const InsertFXGenericEdit edit = rackInsertFX().planGenericEdit(
                    g->side, g->index, algorithm(g->side), ifxLinked, ifxMirroring);
                if (edit.row >= 0) block(g->side).store(edit.row, normalized);
                if (edit.mirrorId >= 0) copy(edit.mirrorId, normalized);
            }
        } else if (const std::int32_t partner = rackInsertFX().linkedPartner(id); partner >= 0) {
            // The flag to test is that of the side being edited, which is worked out from the id.
            const InsertFXSide side = id < kNumParams && id >= kSFXModSource ? kSound : kPerf;
            // A destination reset made while its side is restoring therefore stays on that side.
            if (ifxLinked && !ifxMirroring && !restoring(side)) copy(partner, normalized);
        }
        const InsertFXSide side = id == kSFXInsertFXAlgo ? kSound : kPerf;
        const bool isAlgorithm = id == kFXInsertFXAlgo || id == kSFXInsertFXAlgo;
        // Has to be read before the value is overwritten, or the plan would see no change and load
        // nothing.
        const std::int32_t oldAlgorithm = isAlgorithm ? algorithm(side) : 0;
        values_[id] = normalized;
        ++stores[id];
        // Runs after the new number is stored, because nested edits look up the algorithm again.
        // With the old number still in place, copied generics would land in the old algorithm's
        // rows.
        if (isAlgorithm) changeAlgorithm(side, oldAlgorithm, algorithm(side));
    }

    // The link command, as the model runs it around the link plan (one undo group).
    void link(InsertFXSide source) {
        ifxLinked = true;
        const std::int32_t a = algorithm(source);
        if (!isInsertFXAlgorithm(a)) return;
        const InsertFXSide target = otherInsertFXSide(source);
        // Taken before the target is switched, since afterwards the two algorithms are equal.
        // linkSettings needs to know that the switch has reset the modulation destination.
        const bool changed = algorithm(target) != a;
        if (changed) setPlain(rackInsertFX().sideIds(target).algorithm, static_cast<float>(a));
        // The list is computed once, after the switch and before the first setting is applied, so
        // it compares against what the switch left behind.
        for (const ParamSetting& s :
             rackInsertFX().linkSettings(source, a, changed, performance, sound,
                                         [this](std::int32_t id) { return value(id); }))
            set(s.id, s.normalized);
    }

private:
    std::map<std::int32_t, float> values_;

    InsertFXBlock& block(InsertFXSide side) { return side == kPerf ? performance : sound; }
    const InsertFXBlock& block(InsertFXSide side) const {
        return side == kPerf ? performance : sound;
    }
    bool& restoring(InsertFXSide side) {
        return side == kPerf ? restoringPerformanceAlgo : restoringSoundAlgo;
    }
    // Copies do not nest, because no branch starts another one while the flag is up. Lowering it
    // to false, without saving the earlier state, is therefore enough.
    void copy(std::int32_t id, float normalized) {
        ifxMirroring = true;
        set(id, normalized);
        ifxMirroring = false;
    }
    // The order matters: generics and destination reset run under the guard, and the copy comes
    // last with the guard down. The copied side then runs this method itself, reads the edited
    // side's block and, having no guard, fills its own rows.
    void changeAlgorithm(InsertFXSide side, std::int32_t oldAlgorithm, std::int32_t newAlgorithm) {
        const InsertFXAlgorithmChange change = rackInsertFX().planAlgorithmChange(
            side, oldAlgorithm, newAlgorithm, ifxLinked, ifxMirroring, performance, sound);
        if (change.guardRestoring) restoring(side) = true;
        for (const ParamSetting& s : change.generics) set(s.id, s.normalized);
        if (change.modDestReset >= 0) setPlain(change.modDestReset, 0.0f);
        for (const std::int32_t id : change.sendAlso)
            if (id >= 0) markedForSending.insert(id);
        if (change.guardRestoring) restoring(side) = false;
        if (change.mirror) copy(change.mirror->id, change.mirror->normalized);
    }
};

// Here p counts from zero within the algorithm: algorithm 1 with p = 2 gives row 14.
std::int32_t blockId(InsertFXSide side, std::int32_t algorithm, std::int32_t p) {
    return rackInsertFX().blockId(side, getInsertFXAlgorithmStart(algorithm) + p);
}

TEST(InsertFXModelTest, SelectingAnAlgorithmBringsBackItsStoredValues) {
    InsertFXModel model;
    model.setPlain(kFXInsertFXAlgo, 5);
    // Sets all 32, but the block receives just those that are parameters of the selected
    // algorithm.
    for (std::int32_t i = 0; i < 32; ++i) model.set(kFXInsertFXParam1 + i, 0.5f);
    // Nonzero, so that the reset by the next algorithm change can be seen.
    model.setPlain(kFXModDest, 7);

    // Editing Parametric EQ's rows while Small Plate is selected only fills those rows.
    for (std::int32_t p = 0; p < 12; ++p)
        model.set(blockId(kPerf, 0, p), 0.05f * static_cast<float>(p + 1));
    for (std::int32_t i = 0; i < 32; ++i) ASSERT_EQ(model.value(kFXInsertFXParam1 + i), 0.5f);
    EXPECT_FLOAT_EQ(model.performance.normalized(getInsertFXAlgorithmStart(5)), 0.5f);

    model.setPlain(kFXInsertFXAlgo, 0);
    for (std::int32_t p = 0; p < 12; ++p)
        EXPECT_FLOAT_EQ(model.value(kFXInsertFXParam1 + p), 0.05f * static_cast<float>(p + 1));
    // Parametric EQ loads 12 values, so the remaining generics still hold what was set under the
    // earlier algorithm.
    for (std::int32_t i = 12; i < 32; ++i) EXPECT_EQ(model.value(kFXInsertFXParam1 + i), 0.5f);
    EXPECT_EQ(model.plain(kFXModDest), 0.0f);
    EXPECT_EQ(model.markedForSending, (std::set<std::int32_t>{kFXModDestMin, kFXModDestMax}));
    // Loading the generics did not write them back into the block.
    EXPECT_FLOAT_EQ(model.performance.normalized(0), 0.05f);
}

TEST(InsertFXModelTest, NoSoundAlgorithmZeroesTheGenerics) {
    InsertFXModel model;
    model.setPlain(kSFXInsertFXAlgo, 4);
    for (std::int32_t i = 0; i < 32; ++i) model.set(kSFXInsertFXParam1 + i, 0.5f);
    model.setPlain(kSFXModDest, 3);
    // Remembered so that the last check can tell whether the zeroes leaked into the rows of the
    // algorithm just left.
    const float storedRow = model.sound.normalized(getInsertFXAlgorithmStart(4));

    model.setPlain(kSFXInsertFXAlgo, -1);
    for (std::int32_t i = 0; i < 32; ++i) EXPECT_EQ(model.value(kSFXInsertFXParam1 + i), 0.0f);
    EXPECT_EQ(model.plain(kSFXModDest), 0.0f);
    EXPECT_FLOAT_EQ(model.sound.normalized(getInsertFXAlgorithmStart(4)), storedRow);
}

TEST(InsertFXModelTest, LinkedEditsReachTheOtherSideOnce) {
    InsertFXModel model;
    model.setPlain(kFXInsertFXAlgo, 5);
    // Both sides need the same algorithm, because each maps a generic index to a row through its
    // own selection.
    model.setPlain(kSFXInsertFXAlgo, 5);
    model.ifxLinked = true;
    // Drops the counts from the setup, so that the numbers below belong to single edits.
    model.stores.clear();

    model.set(kFXInsertFXParam3, 0.25f);
    // Compared exactly: the copy passes the same float on without converting it.
    EXPECT_EQ(model.value(kSFXInsertFXParam3), 0.25f);
    EXPECT_EQ(model.stores[kFXInsertFXParam3], 1);
    // A count of 2 on either side would mean that the copy had come back.
    EXPECT_EQ(model.stores[kSFXInsertFXParam3], 1);
    EXPECT_FLOAT_EQ(model.sound.normalized(getInsertFXAlgorithmStart(5) + 2), 0.25f);

    model.set(kSFXReverbAmt, 0.5f);
    EXPECT_EQ(model.value(kFXInsertReverbAmt), 0.5f);
    EXPECT_EQ(model.stores[kFXInsertReverbAmt], 1);
    EXPECT_EQ(model.stores[kSFXReverbAmt], 1);

    model.stores.clear();
    model.setPlain(kFXInsertFXAlgo, 9);
    EXPECT_EQ(model.algorithm(kSound), 9);
    EXPECT_EQ(model.stores[kFXInsertFXAlgo], 1);
    EXPECT_EQ(model.stores[kSFXInsertFXAlgo], 1);
    for (std::int32_t p = 0; p < getInsertFXParamCount(9); ++p)
        EXPECT_EQ(model.value(kSFXInsertFXParam1 + p), model.value(kFXInsertFXParam1 + p)) << p;

    // The sound's "none" stays on the sound side.
    model.setPlain(kSFXInsertFXAlgo, -1);
    EXPECT_EQ(model.algorithm(kPerf), 9);
}

// Linking makes the target equal to the source: algorithm, its parameters (block rows and
// generic parameters), modulation and mix settings, from either side.
TEST(InsertFXModelTest, LinkingLeavesBothSidesEqual) {
    // Runs both ways because the two sides have different algorithm ranges and ids.
    for (const InsertFXSide source : {kPerf, kSound}) {
        SCOPED_TRACE(source == kPerf ? "from performance" : "from sound");
        const InsertFXSide target = otherInsertFXSide(source);
        InsertFXModel model;
        const InsertFXSideIds& src = rackInsertFX().sideIds(source);
        const InsertFXSideIds& dst = rackInsertFX().sideIds(target);
        model.setPlain(src.algorithm, 24);
        model.setPlain(dst.algorithm, 3);
        for (std::int32_t p = 0; p < getInsertFXParamCount(24); ++p) {
            model.set(src.firstGeneric + p, 0.01f * static_cast<float>(p));
            // Algorithm 3 is still selected on the target, so these edits fill rows without
            // touching its generics. Linking has to replace them.
            model.set(blockId(target, 24, p), 0.9f);  // the target's own stored values
        }
        model.setPlain(src.modDest, 12);
        model.setPlain(dst.modDest, 12);  // equal before, reset by the algorithm change
        model.set(src.modSource, 0.5f);
        model.set(src.chorusMix, 0.75f);
        model.set(dst.inputMix, 0.2f);

        model.link(source);
        EXPECT_TRUE(model.ifxLinked);
        EXPECT_EQ(model.algorithm(target), 24);
        for (std::int32_t p = 0; p < getInsertFXParamCount(24); ++p) {
            EXPECT_EQ(model.value(blockId(target, 24, p)), model.value(blockId(source, 24, p)))
                << p;
            EXPECT_EQ(model.value(dst.firstGeneric + p), model.value(src.firstGeneric + p)) << p;
        }
        // The six modulation ids follow one another from modSource, so offsets reach them all.
        for (std::int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(model.value(dst.modSource + i), model.value(src.modSource + i)) << i;
        // Switching the algorithm set this to 0; the link settings applied afterwards bring back
        // 12.
        EXPECT_EQ(model.plain(dst.modDest), 12.0f);
        EXPECT_EQ(model.value(dst.chorusMix), 0.75f);
        EXPECT_EQ(model.value(dst.inputMix), model.value(src.inputMix));
        EXPECT_EQ(model.value(dst.reverbAmount), model.value(src.reverbAmount));
    }
}

// A sound without an algorithm has nothing to hand over, so link() returns after raising the flag.
// The differing chorus mix must survive and no store may be counted.
TEST(InsertFXModelTest, LinkingFromASoundWithoutAlgorithmOnlyLinks) {
    InsertFXModel model;
    model.setPlain(kFXInsertFXAlgo, 2);
    model.set(kFXInsertChorusMix, 0.4f);
    model.stores.clear();
    model.link(kSound);  // the sound's algorithm is -1 by default
    EXPECT_TRUE(model.ifxLinked);
    EXPECT_TRUE(model.stores.empty());
    EXPECT_EQ(model.algorithm(kPerf), 2);
}

// Without changes to make, the link settings are empty; with the algorithm changed, the
// modulation destination and its range are set even when equal.
TEST(InsertFXLinkSettings, OnlyDifferencesExceptTheResetDestination) {
    InsertFXBlock performance;
    InsertFXBlock sound;
    // Stands in for a model in which no parameter was touched, so both sides report equal
    // defaults.
    const auto current = [](std::int32_t id) {
        return rackNormalizedDefault(rackParamTable()[id]);
    };
    EXPECT_TRUE(rackInsertFX().linkSettings(kPerf, 7, false, performance, sound, current).empty());

    const auto changed = rackInsertFX().linkSettings(kPerf, 7, true, performance, sound, current);
    std::vector<std::int32_t> ids;
    for (const ParamSetting& s : changed) ids.push_back(s.id);
    // The list order counts too: the destination comes before its range.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{kSFXModDest, kSFXModDestMin, kSFXModDestMax}));

    // The sound is the source here, so the one differing row appears under the performance side's
    // id, with the sound's value.
    sound.store(getInsertFXAlgorithmStart(7) + 3, 0.0f);
    const auto rows = rackInsertFX().linkSettings(kSound, 7, false, performance, sound, current);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, blockId(kPerf, 7, 3));
    EXPECT_EQ(rows[0].normalized, 0.0f);
    // Without a source algorithm there are no rows to compare, and the three modulation settings
    // remain.
    EXPECT_EQ(rackInsertFX().linkSettings(kSound, -1, true, performance, sound, current).size(),
              3u);
}

}  // namespace
}  // namespace tobrace
