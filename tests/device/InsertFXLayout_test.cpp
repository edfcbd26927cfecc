/*
 * Runs the block, generic and program logic on a made-up layout, to show that ids, positions and
 * lengths come from the layout passed in and not from the rack's constants. One shared
 * InsertFXBlocks instance is built from two sets of side ids, a program length, a flag that rules
 * out linking and a function supplying the parameter table. The tests follow ids to rows and
 * positions, check that plans stay on their own side, and load and refuse whole programs.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "device/InsertFXBlocks.h"

// The insert-effect mechanics over a layout other than the rack's: a product whose two sides
// sit elsewhere in the id space, whose blocks come right after 2308 device values and whose
// sides are never linked. Ids below are the fixture's own.
namespace {

constexpr std::int32_t kDeviceParams = 2308;
// 2308 + 2 * 801 = 3910, so the last valid position is 3909.
constexpr std::int32_t kProgramValues = kDeviceParams + 2 * kInsertFXBlockSize;  // 3910

// Side 1: algorithm 416, generics 417-448, modulation 449-454, mixes 455-457, block 3728.
constexpr InsertFXSideIds kKitIds{416, 417, 3728, kDeviceParams, 449, 450, 453, 454, 455, 456, 457};
// Side 2: algorithm 2258, generics 2259-2290, modulation 2291-2296, mixes 2297-2299, block 4529.
constexpr InsertFXSideIds kSoundIds{
    2258, 2259, 4529, kDeviceParams + kInsertFXBlockSize, 2291, 2292, 2295, 2296, 2297, 2298, 2299};

// The table is built on the first call and lives until the program ends, so the returned pointer
// stays valid. Its 2400 rows cover the fixture's device ids, the highest being 2299; rows other
// than the two filled in are value-initialised.
ParamInfo* fixtureTable() {
    // Only the two algorithm rows are read: integers -1..39 (the second side may select none).
    static std::array<ParamInfo, 2400> table = [] {
        std::array<ParamInfo, 2400> rows{};
        for (const std::int32_t id : {416, 2258}) {
            rows[static_cast<std::size_t>(id)].kind = 4;
            rows[static_cast<std::size_t>(id)].min = -1.0f;
            rows[static_cast<std::size_t>(id)].max = 39.0f;
        }
        return rows;
    }();
    return table.data();
}

const InsertFXBlocks& fixtureBlocks() {
    // Receives the table as a function, not as a pointer to finished data.
    static const InsertFXBlocks blocks(
        InsertFXLayout{kKitIds, kSoundIds, kProgramValues, false, &fixtureTable});
    return blocks;
}

constexpr InsertFXSide kFirst = InsertFXSide::kPerformance;
constexpr InsertFXSide kSecond = InsertFXSide::kSound;

TEST(InsertFXLayout, IdsAndProgramPositionsFollowTheProductsLayout) {
    const InsertFXBlocks& blocks = fixtureBlocks();
    struct Case {
        std::int32_t id;
        InsertFXSide side;
        std::int32_t row;
        std::int32_t programIndex;
    };
    // Both numberings are gapless between the sides: id 4528 is followed by 4529, and position
    // 3108 by 3109.
    for (const Case& c : {Case{3728, kFirst, 0, 2308}, Case{4528, kFirst, 800, 3108},
                          Case{4529, kSecond, 0, 3109}, Case{5329, kSecond, 800, 3909}}) {
        const auto at = blocks.blockRowOf(c.id);
        ASSERT_TRUE(at.has_value()) << c.id;
        EXPECT_EQ(at->side, c.side) << c.id;
        EXPECT_EQ(at->row, c.row) << c.id;
        EXPECT_EQ(blocks.blockId(c.side, c.row), c.id);
        EXPECT_EQ(blocks.programIndex(c.side, c.row), c.programIndex);
    }
    // The rack's block ids mean nothing here.
    EXPECT_FALSE(blocks.blockRowOf(3727).has_value());
    EXPECT_FALSE(blocks.blockRowOf(5330).has_value());
    // This comes to 5449, beyond this layout's last block id, 5329.
    EXPECT_FALSE(blocks.blockRowOf(3847 + 801 + 801).has_value());

    EXPECT_EQ(blocks.genericOf(417)->index, 0);
    EXPECT_EQ(blocks.genericOf(2290)->side, kSecond);
    EXPECT_EQ(blocks.genericOf(2290)->index, 31);
    // The algorithm id sits directly below the first generic, 417, and must not count as index -1
    // or 0.
    EXPECT_FALSE(blocks.genericOf(416).has_value());
}

TEST(InsertFXLayout, UnlinkableSidesNeverReachEachOther) {
    const InsertFXBlocks& blocks = fixtureBlocks();
    // Samples modulation and mix ids of both sides; the rack pairs such parameters, this layout
    // must not.
    for (const std::int32_t id : {449, 450, 454, 455, 456, 457, 2291, 2297, 2299})
        EXPECT_EQ(blocks.linkedPartner(id), -1) << id;

    InsertFXBlock kit;
    InsertFXBlock sound;
    const InsertFXAlgorithmChange change =
        blocks.planAlgorithmChange(kFirst, 0, 1, false, false, kit, sound);
    EXPECT_FALSE(change.mirror.has_value());
    EXPECT_EQ(change.modDestReset, 450);
    EXPECT_EQ(change.sendAlso, (std::array<std::int32_t, 2>{453, 454}));
    ASSERT_FALSE(change.generics.empty());
    EXPECT_EQ(change.generics.front().id, 417);
    // Algorithm 1 starts at row 12, so index 3 is row 15 and the id is 4544.
    EXPECT_EQ(blocks.planGenericEdit(kSecond, 3, 1, false, false).blockId,
              4529 + getInsertFXAlgorithmStart(1) + 3);
}

TEST(InsertFXLayout, ProgramsAreCheckedAgainstTheProductsLength) {
    const InsertFXBlocks& blocks = fixtureBlocks();
    std::vector<float> values(kProgramValues, -1.0f);
    blocks.writeDefaults(values);
    // Position 2307 is the last device value, directly before the first block, and keeps its -1.
    EXPECT_EQ(values[kDeviceParams - 1], -1.0f);
    EXPECT_EQ(values[kDeviceParams], insertFXParamInfo()[0].normalized);
    EXPECT_EQ(values[kProgramValues - 1], insertFXParamInfo()[800].normalized);

    InsertFXBlock kit;
    InsertFXBlock sound;
    values[3109 + 0] = 0.123f;  // EQ Input 0..124 on the second side: plain 15
    ASSERT_TRUE(blocks.loadProgram(values, kit, sound));
    EXPECT_FLOAT_EQ(sound.plain(0), 15.0f);
    // The edit at position 3109 belongs to the second side, so the first side must still show its
    // default.
    EXPECT_FLOAT_EQ(kit.normalized(0), insertFXParamInfo()[0].normalized);

    std::vector<float> tooShort(kProgramValues - 1, 0.5f);
    EXPECT_FALSE(blocks.loadProgram(tooShort, kit, sound));
    // Reuses the array that loadProgram has just refused, so the check below covers both methods:
    // neither may write to a program that is one value short.
    blocks.writeDefaults(tooShort);
    EXPECT_EQ(tooShort[kDeviceParams], 0.5f);
}

}  // namespace
