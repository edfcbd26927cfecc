/*
 * Pins the keyboard's parameter ids to descriptions, registry names, groups and insert-effect
 * rows, with literal numbers so that a shifted id fails. An id goes through paramSourceOf, which
 * picks the device table, one of two insert-effect blocks, the layer waveforms or nothing;
 * describeParam then answers from that source. The name registry is shared by all tests here and
 * must be filled before a name is looked up: the fixture does that for its suite, and the one
 * plain test that looks names up does it itself. Later tests check the same numbering as block
 * rows, program indexes and algorithm starts.
 */
#include "keyboard/ParluneParams.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "core/ParamNameRegistry.h"

// This program registers no other product's names, so the keyboard's texts are the registry's
// first entries and registry position n is device parameter n.
namespace {

using namespace parlune;

class ParluneParamsTest : public ::testing::Test {
protected:
    // Runs once, before the suite's first test. The plain tests below form a separate suite and
    // don't pass through here, so a filtered run of them starts with whatever they register
    // themselves.
    static void SetUpTestSuite() { registerParluneParamNames(); }
};

// Expected description of one id. A null name means the row is the insert-effect table's row
// `row` (the block ids) or, with kind -1, no description at all.
struct DescriptionCase {
    std::int32_t id;
    ParamSource source;
    const char* name;
    // The unit and the numeric fields below are compared for device-table rows only; in the other
    // rows they are fillers, as those cases check against the effect table or fixed values.
    const char* unit;
    float min;
    float max;
    float value;
    std::int32_t kind;
    float normalized;
    // Counts from 1, so group n is entry n - 1 of parluneGroupNames(); 0 means no group.
    std::int32_t group;
    // Several names may share an id, and this is the one nameForId must give. Id 1 answers to both
    // kSysPBUpRange and kNumPrograms, and the lookup by id gives kSysPBUpRange.
    const char* firstRegistryName;
};

constexpr auto kDevice = ParamSource::kDeviceTable;

// In the kind 4 rows the normalized value is (value - min) / (max - min + 1): a bend range of 10
// in 0 to 24 gives 10 / 25 = 0.4, and a volume of 0 in -50 to 14 gives 50 / 65. The top value
// therefore stays below 1. The kind 0 row divides by the plain span instead, so 100 in 0 to 100
// gives 1.0.
const DescriptionCase kDescriptionCases[] = {
    {0, kDevice, "System Pitch Bend Down Range", "", 0, 24, 10, 4, 0.4f, 1, "kSysPBDownRange"},
    {1, kDevice, "System Pitch Bend Up Range", "", 0, 24, 10, 4, 0.4f, 1, "kSysPBUpRange"},
    {11, kDevice, "All Notes Off Receive", "Off/On", 0, 1, 1, 6, 1.0f, 1, "kSysAllNotesOffRcv"},
    {20, kDevice, "Pressure Threshold", "", 0, 3, 1, 4, 0.25f, 1, "kSysPressThresh"},
    // The two names are swapped against the identifiers; hosts and saved states know them so.
    {28, kDevice, "Global Chorus Out", "Off/On", 0, 1, 0, 6, 0.0f, 1, "kSysReverbOut"},
    {29, kDevice, "Global Reverb Out", "Off/On", 0, 1, 0, 6, 0.0f, 1, "kSysChorusOut"},
    {32, kDevice, "Drum Key B1 Bank Number", "", 0, 127, 11, 4, 11.0f / 128, 2, "kDrumKey1Bank"},
    {410, kDevice, "Drum Key D7 Bank Number", "", 0, 127, 11, 4, 11.0f / 128, 2, "kDrumKey64Bank"},
    {411, kDevice, "Drum Key D7 Prog Number", "", 0, 127, 0, 4, 0.0f, 2, "kDrumKey64Prog"},
    {412, kDevice, "Drum Key D7 Volume", "", -50, 14, 0, 4, 50.0f / 65, 2, "kDrumKey64Vol"},
    {413, kDevice, "Drum Key D7 Pan", "", -64, 63, 0, 4, 0.5f, 2, "kDrumKey64Pan"},
    {414, kDevice, "Drum Key D7 Tuning Shift", "", -64, 63, 0, 4, 0.5f, 2, "kDrumKey64TuningShift"},
    {415, kDevice, "Drum Key D7 FX Bus", "", 0, 5, 0, 4, 0.0f, 2, "kDrumKey64FXBus"},
    {421, kDevice, "Kit Insert Mod Dest Param Max", "%", 0, 100, 100, 0, 1.0f, 3, "kKFXModDestMax"},
    {425, kDevice, "Kit Insert FX Algorithm", "", -1, 39, -1, 4, 0.0f, 3, "kKFXInsertFXAlgo"},
    {458, kDevice, "Sound Num Layers", "", 1, 16, 1, 4, 0.0f, 4, "kSoundNumLayers"},
    {1138, kDevice, "Layer 7 Use Layer", "", 1, 16, 7, 4, 0.375f, 12, "kLayer7UseLayer"},
    {2257, kDevice, "Layer 16 LFO Timebase", "", 0, 11, 0, 4, 0.0f, 21, "kLayer16LFOTimebase"},
    {2258, kDevice, "Sound Insert Mod Source", "", 0, 16, 0, 4, 0.0f, 5, "kSFXModSource"},
    {2264, kDevice, "Sound Program FX Bus", "", 0, 5, 0, 4, 0.0f, 5, "kSFXProgFXBus"},
    // The kit's finder category keeps the sound's shown name.
    {2306, kDevice, "Sound Finder Category", "", 0, 38, 38, 4, 38.0f / 39, 2, "kDrumKitFinderCat"},
    {2307, kDevice, "Keyboard Channel", "", 0, 16, 0, 4, 0.0f, 0, "kKeyboardChan"},
    {3618, ParamSource::kLayerWaveform, "Layer 1 Waveform", "", 0, 0, 0, 0, 0, 0,
     "kLayer1Waveform"},
    {3633, ParamSource::kLayerWaveform, "Layer 16 Waveform", "", 0, 0, 0, 0, 0, 0,
     "kLayer16Waveform"},
    {3728, ParamSource::kKitInsertFX, nullptr, "", 0, 0, 0, 0, 0, 0, "kKIFXAlgo1Param1"},
    {4528, ParamSource::kKitInsertFX, nullptr, "", 0, 0, 0, 0, 0, 0, "kKIFXAlgo40Param32"},
    {4529, ParamSource::kSoundInsertFX, nullptr, "", 0, 0, 0, 0, 0, 0, "kSIFXAlgo1Param1"},
    {5329, ParamSource::kSoundInsertFX, nullptr, "", 0, 0, 0, 0, 0, 0, "kSIFXAlgo40Param32"},
    {2308, ParamSource::kNone, nullptr, "", 0, 0, 0, -1, 0, 0, "kNumParams"},
    {3500, ParamSource::kNone, nullptr, "", 0, 0, 0, -1, 0, 0, "kGUISetup"},
    {5330, ParamSource::kNone, nullptr, "", 0, 0, 0, -1, 0, 0, "kGUIKey0"},
    {6000, ParamSource::kNone, nullptr, "", 0, 0, 0, -1, 0, 0, "kDrumKey1PatchName"},
};

TEST_F(ParluneParamsTest, EachIdHasItsDescriptionGroupAndRegistryName) {
    // Distinct values in the two block copies show which copy answers.
    InsertFXBlock kit;
    InsertFXBlock sound;
    // Row 0 is the first and row 800 the last of a block's 801 rows, so the two stores also prove
    // that both ends are accepted.
    ASSERT_TRUE(kit.store(0, 1.0f));
    ASSERT_TRUE(sound.store(800, 1.0f));
    const auto& fxTable = insertFXParamInfo();

    for (const DescriptionCase& c : kDescriptionCases) {
        SCOPED_TRACE(c.id);
        const ParamSourceRef ref = paramSourceOf(c.id);
        EXPECT_EQ(ref.source, c.source);
        const ParamInfo info = describeParam(c.id, kit, sound);
        EXPECT_STREQ(parluneParamNames().nameForId(c.id), c.firstRegistryName);

        // Each source fills a different part of the description, so each case checks only what its
        // source supplies. The registry name was checked above for all of them, since even ids
        // without a description have one.
        switch (c.source) {
            case ParamSource::kKitInsertFX:
            case ParamSource::kSoundInsertFX: {
                const InsertFXBlock& block = c.source == ParamSource::kKitInsertFX ? kit : sound;
                // Turns the id into a row of its own block: 4528 - 3728 and 5329 - 4529 both give
                // 800, the last row.
                const std::int32_t row =
                    c.id - (c.source == ParamSource::kKitInsertFX ? 3728 : 4529);
                EXPECT_EQ(ref.index, row);
                EXPECT_EQ(fieldText(info.name), fieldText(fxTable[row].name));
                EXPECT_EQ(info.kind, fxTable[row].kind);
                // The current values have to come from the block copy, not the table's defaults:
                // kit row 0 was set to 1.0 above, while its name and kind still come from the
                // table.
                EXPECT_EQ(info.normalized, block.normalized(row));
                EXPECT_EQ(info.value, block.plain(row));
                break;
            }
            case ParamSource::kLayerWaveform:
                EXPECT_EQ(fieldText(info.name), c.name);
                // The index is the layer counted from 0, so id 3633 gives 15 for layer 16.
                EXPECT_EQ(ref.index, c.id - 3618);
                // Compares the 32 bits themselves, which fixes the exact float without the
                // tolerance of a rounded comparison.
                EXPECT_EQ(std::bit_cast<std::uint32_t>(info.value), 227278848u);
                break;
            case ParamSource::kNone:
                EXPECT_EQ(fieldText(info.name), "");
                EXPECT_EQ(info.value, 0.0f);
                // A kind of -1 is how a caller tells an id without a description from a real one
                // whose value happens to be 0.
                EXPECT_EQ(info.kind, -1);
                break;
            case ParamSource::kDeviceTable: {
                EXPECT_EQ(ref.index, c.id);
                EXPECT_EQ(fieldText(info.name), c.name);
                EXPECT_EQ(fieldText(info.unit), c.unit);
                EXPECT_EQ(info.min, c.min);
                EXPECT_EQ(info.max, c.max);
                EXPECT_EQ(info.value, c.value);
                EXPECT_EQ(info.kind, c.kind);
                // The normalized value is a quotient such as 10 / 25, which may round differently
                // from the literal, so this one comparison allows a few units in the last place.
                EXPECT_FLOAT_EQ(info.normalized, c.normalized);
                EXPECT_EQ(info.group, c.group);
                EXPECT_STREQ(parluneParamIdentifier(c.id), c.firstRegistryName);
                break;
            }
        }
    }
    // The block ids answer their own side's copy, not the other's.
    EXPECT_EQ(describeParam(3728, kit, sound).normalized, 1.0f);
    // Sound row 0 was never stored to, so it keeps its default. A mix-up of the two copies would
    // answer the kit's 1.0 here.
    EXPECT_NE(describeParam(4529, kit, sound).normalized, 1.0f);
    EXPECT_EQ(describeParam(5329, kit, sound).normalized, 1.0f);
}

TEST_F(ParluneParamsTest, NamesResolveToTheirIds) {
    // The pairs sit at the edges of the id ranges, where an entry too many or too few shows first:
    // 3727, 3728, 4528, 4529, 5329 and 5330 are the two blocks' ends and their neighbours.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"kNumParams", 2308},
        {"kKeyboardChan", 2307},
        {"kGUISetup", 3500},
        {"kDumpInProgress", 3725},
        {"kGUISaveDefaultSound", 3726},
        {"kGUISaveDefaultKit", 3727},
        {"kKIFXAlgo1Param1", 3728},
        {"kKIFXAlgo40Param32", 4528},
        {"kSIFXAlgo1Param1", 4529},
        {"kSIFXAlgo40Param32", 5329},
        {"kGUIKey0", 5330},
        {"kDrumKey1PatchName", 6000},
        {"kNumPrograms", 1},
        {"kLayer16Waveform", 3633},
        {"kCtrl4", 3697},
        {"kLayer13UseLayer", 1810},
    };
    for (const auto& [name, id] : cases) EXPECT_EQ(parluneParamNames().idForName(name), id) << name;
    // The enum says the same.
    EXPECT_EQ(parluneParamNames().idForName("kGUISaveDefaultSound"), kGUISaveDefaultSound);
    // Compares the registry with the compiled constants, so the two can't drift apart unnoticed.
    EXPECT_EQ(parluneParamNames().idForName("kLayer16Waveform"), kLayer16Waveform);
    EXPECT_EQ(parluneParamNames().idForName("kSoundName"), kSoundName);
    EXPECT_EQ(parluneParamNames().idForName("kDrumKitName"), kDrumKitName);
    // 3728 belongs to the kit's insert-effect block alone.
    EXPECT_EQ(parluneParamNames().indexForId(3728) + 1, parluneParamNames().indexForId(3729));
}

TEST_F(ParluneParamsTest, RegistryPositionOfEveryDeviceParameterIsItsId) {
    const std::int32_t base = parluneParamNames().indexForId(0);
    // The loop below uses ids as registry positions, which holds only if the device names start at
    // position 0. Stopping here avoids 2308 failures with one cause.
    ASSERT_EQ(base, 0);
    for (std::int32_t id = 0; id < kNumParams; ++id) {
        ASSERT_EQ(parluneParamNames().idAt(id), id);
        ASSERT_STREQ(parluneParamNames().nameAt(id), parluneParamIdentifier(id));
    }
    // The entry after the last device parameter is the count itself, at position 2308 with id
    // 2308.
    EXPECT_STREQ(parluneParamNames().nameAt(kNumParams), "kNumParams");
}

TEST_F(ParluneParamsTest, RegisteringAgainAddsNothing) {
    const std::int32_t count = parluneParamNames().count();
    // Callers may register as often as they like, which lets each test ask for the names without
    // knowing whether another test already did.
    registerParluneParamNames();
    registerParluneParamNames();
    EXPECT_EQ(parluneParamNames().count(), count);
    // Both ends just outside the valid range, -1 and the count, give null rather than a text.
    EXPECT_EQ(parluneEnumText(-1), nullptr);
    EXPECT_EQ(parluneEnumText(kNumParluneEnumTexts), nullptr);
}

TEST(ParluneParams, FirstBlockIdOfEveryAlgorithm) {
    // Golden: the first kit and sound block id of algorithms 0-39.
    constexpr std::array<std::int32_t, 40> kKit = {
        3728, 3740, 3761, 3782, 3803, 3815, 3827, 3848, 3869, 3886, 3891, 3904, 3917, 3932,
        3945, 3957, 3971, 3984, 4000, 4016, 4038, 4061, 4083, 4108, 4131, 4157, 4184, 4210,
        4223, 4242, 4273, 4289, 4309, 4334, 4366, 4380, 4411, 4442, 4474, 4497};
    // Each entry is the kit's entry plus 801, the number of rows in one block: 3740 + 801 = 4541.
    constexpr std::array<std::int32_t, 40> kSound = {
        4529, 4541, 4562, 4583, 4604, 4616, 4628, 4649, 4670, 4687, 4692, 4705, 4718, 4733,
        4746, 4758, 4772, 4785, 4801, 4817, 4839, 4862, 4884, 4909, 4932, 4958, 4985, 5011,
        5024, 5043, 5074, 5090, 5110, 5135, 5167, 5181, 5212, 5243, 5275, 5298};
    // Needed when this test runs alone, as the fixture's setup belongs to the other suite.
    registerParluneParamNames();
    const InsertFXBlocks& fx = keyboardInsertFX();
    for (std::size_t a = 0; a < 40; ++a) {
        SCOPED_TRACE(a);
        const std::string n = std::to_string(a + 1);
        EXPECT_EQ(parluneParamNames().idForName(("kKIFXAlgo" + n + "Param1").c_str()), kKit[a]);
        EXPECT_EQ(parluneParamNames().idForName(("kSIFXAlgo" + n + "Param1").c_str()), kSound[a]);
        // The start is a row shared by both sides, and blockId adds the side's first id. Algorithm
        // 1 starts at row 12, which gives 3740 for the kit and 4541 for the sound.
        const auto first = static_cast<std::int32_t>(insertFXAlgorithmStart(std::int32_t(a)));
        EXPECT_EQ(fx.blockId(InsertFXSide::kPerformance, first), kKit[a]);
        EXPECT_EQ(fx.blockId(InsertFXSide::kSound, first), kSound[a]);
        // The algorithm's last parameter name sits right before the next algorithm's first.
        const std::string last = "Param" + std::to_string(kInsertFXParamCounts[a]);
        // The last algorithm has no successor in the kit's block, so the sound block's first id
        // closes it: kKIFXAlgo40Param32 has to be 4529 - 1 = 4528.
        const std::int32_t nextKit = a + 1 < 40 ? kKit[a + 1] : 4529;
        EXPECT_EQ(parluneParamNames().idForName(("kKIFXAlgo" + n + last).c_str()), nextKit - 1);
    }
}

TEST(ParluneParams, ProgramDefaultsHoldTheTableAndBothBlocks) {
    const std::vector<float> values = parluneProgramDefaults();
    // The 2308 device parameters come first, then 801 kit rows and 801 sound rows: 2308 + 801 +
    // 801 = 3910.
    ASSERT_EQ(values.size(), 3910u);
    const auto& fxTable = insertFXParamInfo();
    EXPECT_EQ(values[2308], fxTable[0].normalized);
    EXPECT_EQ(values[3109], fxTable[0].normalized);
    // Row 800 ends the kit's part at 2308 + 800 = 3108, directly before the sound's part starts at
    // 3109.
    EXPECT_EQ(values[3108], fxTable[800].normalized);
    EXPECT_EQ(values[3909], fxTable[800].normalized);
    EXPECT_FLOAT_EQ(values[1138], 0.375f);
    EXPECT_FLOAT_EQ(values[2305], 127.0f / 128);
    // A block id's program index is id - 1420 on both sides.
    const InsertFXBlocks& fx = keyboardInsertFX();
    // The kit answers to the side called kPerformance. One offset serves both sides because ids
    // and program values keep the two blocks in the same order without a gap.
    EXPECT_EQ(fx.programIndex(InsertFXSide::kPerformance, 0), 3728 - 1420);
    EXPECT_EQ(fx.programIndex(InsertFXSide::kSound, 800), 5329 - 1420);
}

TEST(ParluneParams, GroupsFollowTheIdentifierPrefix) {
    const std::vector<std::string>& names = parluneGroupNames();
    ASSERT_EQ(names.size(), 21u);
    EXPECT_EQ(names[0], "System");
    EXPECT_EQ(names[2], "Drum Kit FX");
    EXPECT_EQ(names[4], "Sound FX");
    EXPECT_EQ(names[5], "Layer1");
    EXPECT_EQ(names[20], "Layer16");

    // Layer numbers have to be read whole: kLayer10Pan shares its start with kLayer1Vol, yet
    // belongs to group 15 and not 6. An identifier with no known prefix and a null one both give
    // 0.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"kSysRewindSound", 1}, {"kKFXInsertFXParam32", 3}, {"kDrumKitDumpBank", 2},
        {"kSoundDumpProg", 4},  {"kSFXProgFXBus", 5},       {"kLayer1Vol", 6},
        {"kLayer10Pan", 15},    {"kKeyboardChan", 0},       {nullptr, 0},
    };
    for (const auto& [identifier, group] : cases)
        EXPECT_EQ(parluneGroupForIdentifier(identifier), group)
            << (identifier ? identifier : "null");

    // Every device parameter has the group its identifier gives, and the layer groups follow
    // the layer blocks.
    const ParamInfo* table = parluneParamTable();
    for (std::int32_t id = 0; id < kNumParams; ++id) {
        const std::int32_t layer = kLayerParams.indexOf(id);
        // Ids outside the layer blocks give a negative index. Inside them the index counts from 0,
        // so layer 7 has index 6 and group 12.
        if (layer >= 0) {
            ASSERT_EQ(table[id].group, 6 + layer) << id;
        }
        // The name lives in a fixed array, so its length has to leave one byte for the terminating
        // zero.
        ASSERT_LT(std::strlen(table[id].name), sizeof table[id].name) << id;
    }
}

TEST(ParluneParams, InsertEffectSidesAreTheKitAndTheSoundNeverLinked) {
    const InsertFXBlocks& fx = keyboardInsertFX();
    EXPECT_FALSE(fx.layout().linkable);
    EXPECT_EQ(fx.layout().programValues, 3910);
    EXPECT_EQ(fx.sideIds(InsertFXSide::kPerformance).algorithm, 425);
    EXPECT_EQ(fx.sideIds(InsertFXSide::kSound).algorithm, 2268);

    struct Case {
        std::int32_t id;
        InsertFXSide side;
        std::int32_t index;
    };
    // The first and last of each side's 32 generic parameters, which follow directly after that
    // side's algorithm parameter: 425 is followed by 426 to 457.
    for (const Case& c :
         {Case{426, InsertFXSide::kPerformance, 0}, Case{457, InsertFXSide::kPerformance, 31},
          Case{2269, InsertFXSide::kSound, 0}, Case{2300, InsertFXSide::kSound, 31}}) {
        const auto generic = fx.genericOf(c.id);
        // Has to stop the test on failure, since reading an empty optional below would be
        // undefined.
        ASSERT_TRUE(generic.has_value()) << c.id;
        EXPECT_EQ(generic->side, c.side) << c.id;
        EXPECT_EQ(generic->index, c.index) << c.id;
    }
    // The algorithm parameters border on the generic ranges but are not part of them.
    EXPECT_FALSE(fx.genericOf(425).has_value());
    EXPECT_FALSE(fx.genericOf(2268).has_value());
    // With linking impossible on this product, -1 is the answer for both the kit's and the sound's
    // parameters.
    for (const std::int32_t id : {416, 421, 422, 423, 424, 2258, 2265, 2267})
        EXPECT_EQ(fx.linkedPartner(id), -1) << id;
    // The nearest ids outside the two blocks, one below 3728 and one above 5329, have no row.
    EXPECT_FALSE(fx.blockRowOf(3727).has_value());
    EXPECT_FALSE(fx.blockRowOf(5330).has_value());
}

}  // namespace
