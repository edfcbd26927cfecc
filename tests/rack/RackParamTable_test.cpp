/*
 * Checks the rack's parameter table, which is indexed by parameter id, against literal rows and
 * against rules that hold across its whole length. Literal rows pin the ids at the edges of each
 * list and block, and the repetition test then carries group 0 of a block over to its other
 * groups. The normalised default and the host unit are computed columns: one test fills them in a
 * private copy of the table, and another checks the formula on rows made up for it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "rack/RackParams.h"

namespace tobrace {
namespace {

// Ids are written as plain numbers, not as the named constants, so a row inserted or dropped shows
// up as a shift of the rows after it. Part 16 starts at 25 + 15 * 50 = 775, key 64 at 825 + 63 * 6
// = 1203 and layer 16 at 1281 + 15 * 112 = 2961.
struct RowCase {
    std::int32_t id;
    const char* identifier;
    const char* name;
    // A two-state row holds its two state words here, split by a slash, as in "Off/On".
    const char* unit;
    float min;
    float max;
    float value;
    std::int32_t kind;
};

// First and last rows of every row list and block, and both sides of every block boundary.
const RowCase kBoundaryRows[] = {
    {0, "kSysPBDownRange", "System Pitch Bend Down Range", "", 0, 24, 10, kCurveInteger},
    {1, "kSysPBUpRange", "System Pitch Bend Up Range", "", 0, 24, 10, kCurveInteger},
    {2, "kSysFineTune", "System Fine Tune Offset", "cents", -50, 49, 0, kCurveInteger},
    {5, "kSysClockSource", "System Tempo Clock Source", "Internal/MIDI", 0, 1, 0, kCurveTwoState},
    {8, "kSysWriteProtect", "Write Protect", "Off/Prompt", 0, 1, 0, kCurveTwoState},
    {24, "kSysAuxToMain", "Aux To Main Outs", "", 0, 2, 2, kCurveInteger},
    {25, "kPart1MIDIChan", "Part 1 MIDI Channel", "", 0, 16, 0, kCurveInteger},
    {26, "kPart1Bank", "Part 1 Bank Number", "", 0, 127, 4, kCurveInteger},
    {72, "kPart1Expression", "Part 1 Expression", "127", 0, 127, 0, kCurveInteger},
    {74, "kPart1Enable", "Part 1 Enable", "", 0, 3, 1, kCurveInteger},
    {75, "kPart2MIDIChan", "Part 2 MIDI Channel", "", 0, 16, 1, kCurveInteger},
    {775, "kPart16MIDIChan", "Part 16 MIDI Channel", "", 0, 16, 15, kCurveInteger},
    {797, "kPart16LFORate", "Part 16 LFO Rate", "", -64, 63, 0, kCurveInteger},
    {824, "kPart16Enable", "Part 16 Enable", "", 0, 3, 1, kCurveInteger},
    {825, "kDrumKey1Bank", "Drum Key B1 Bank Number", "", 0, 127, 11, kCurveInteger},
    {826, "kDrumKey1Prog", "Drum Key B1 Prog Number", "", 0, 127, 0, kCurveInteger},
    {830, "kDrumKey1FXBus", "Drum Key B1 FX Bus", "", 0, 5, 0, kCurveInteger},
    {831, "kDrumKey2Bank", "Drum Key C2 Bank Number", "", 0, 127, 11, kCurveInteger},
    {837, "kDrumKey3Bank", "Drum Key C#2 Bank Number", "", 0, 127, 11, kCurveInteger},
    {843, "kDrumKey4Bank", "Drum Key D2 Bank Number", "", 0, 127, 11, kCurveInteger},
    {849, "kDrumKey5Bank", "Drum Key Eb2 Bank Number", "", 0, 127, 11, kCurveInteger},
    {1203, "kDrumKey64Bank", "Drum Key D7 Bank Number", "", 0, 127, 11, kCurveInteger},
    {1208, "kDrumKey64FXBus", "Drum Key D7 FX Bus", "", 0, 5, 0, kCurveInteger},
    {1209, "kFXInsertCtrlPart", "Insert Control Part", "", 0, 16, 0, kCurveInteger},
    {1214, "kFXModDestMin", "Insert Mod Dest Param Min", "%", 0, 100, 0, kCurveLinear},
    {1216, "kFXInsertOut", "Insert Output Assignment", "Main/Aux", 0, 1, 0, kCurveTwoState},
    {1225, "kFXMedReverbSend", "Medium Reverb Send", "", 32, 95, 64, kCurveInteger},
    {1229, "kFXInsertFXAlgo", "Insert FX Algorithm", "", 0, 39, 0, kCurveInteger},
    {1230, "kFXInsertFXParam1", "Insert FX Param 1", "%", 0, 100, 0, kCurveLinear},
    {1231, "kFXInsertFXParam2", "Insert FX Param 2", "%", 0, 100, 0, kCurveLinear},
    {1261, "kFXInsertFXParam32", "Insert FX Param 32", "%", 0, 100, 0, kCurveLinear},
    {1262, "kFXChorusLFORate", "Chorus LFO Rate", "", 0, 105, 0, kCurveInteger},
    {1266, "kFXChorusPhase", "Chorus Phase", "0 Deg/-180 Deg", 0, 1, 0, kCurveTwoState},
    {1269, "kFXReverbHFBW", "Reverb HF Bandwidth", "", 0, 127, 0, kCurveInteger},
    {1270, "kFXReverbDiff1", "Reverb Diffusion 1", "", 0, 100, 0, kCurveInteger},
    {1272, "kFXReverbDef", "Reverb Definition", "", 0, 100, 0, kCurveInteger},
    {1273, "kSoundNumLayers", "Sound Num Layers", "", 1, 16, 1, kCurveInteger},
    {1278, "kSoundHeldPB", "Sound Held Pitch Bend", "Off/On", 0, 1, 0, kCurveTwoState},
    {1280, "kSoundFinderCat", "Sound Finder Category", "", 0, 38, 0, kCurveInteger},
    {1281, "kLayer1UseLayer", "Layer 1 Use Layer", "", 1, 16, 1, kCurveInteger},
    {1282, "kLayer1Enable", "Layer 1 Enable", "", 0, 3, 1, kCurveInteger},
    {1286, "kLayer1TrigMode", "Layer 1 Trigger Mode", "Note Off/Note On", 0, 1, 1, kCurveTwoState},
    {1292, "kLayer1Vol", "Layer 1 Volume", "dB", -72, 14, 0, kCurveInteger},
    {1392, "kLayer1LFOTimebase", "Layer 1 LFO Timebase", "", 0, 11, 0, kCurveInteger},
    {1393, "kLayer2UseLayer", "Layer 2 Use Layer", "", 1, 16, 2, kCurveInteger},
    {1506, "kLayer3Enable", "Layer 3 Enable", "", 0, 3, 1, kCurveInteger},
    {2188, "kLayer9Vol", "Layer 9 Volume", "dB", -72, 14, 0, kCurveInteger},
    {2961, "kLayer16UseLayer", "Layer 16 Use Layer", "", 1, 16, 16, kCurveInteger},
    {2993, "kLayer16Filt1Breakpoint", "Layer 16 Filter 1 Trk Break Key", "", 0, 129, 60,
     kCurveInteger},
    {3072, "kLayer16LFOTimebase", "Layer 16 LFO Timebase", "", 0, 11, 0, kCurveInteger},
    {3073, "kSFXModSource", "Sound Insert Mod Source", "", 0, 16, 0, kCurveInteger},
    {3083, "kSFXInsertFXAlgo", "Sound Insert FX Algorithm", "", -1, 39, -1, kCurveInteger},
    {3084, "kSFXInsertFXParam1", "Sound Insert FX Param 1", "%", 0, 100, 0, kCurveLinear},
    {3085, "kSFXInsertFXParam2", "Sound Insert FX Param 2", "%", 0, 100, 0, kCurveLinear},
    {3115, "kSFXInsertFXParam32", "Sound Insert FX Param 32", "%", 0, 100, 0, kCurveLinear},
    {3116, "kPerfDumpBank", "Performance Dump Bank", "", 0, 127, 1, kCurveInteger},
    {3118, "kPerfDumpUseBankProg", "Performance Dump Select", "Current/Use Bank & Prog", 0, 1, 0,
     kCurveTwoState},
    {3121, "kDrumKitDumpUseBankProg", "Drum Kit Dump Select", "PerfEditKit/Use Bank & Prog", 0, 1,
     0, kCurveTwoState},
    {3123, "kSoundDumpProg", "Sound Dump Prog", "", 0, 127, 127, kCurveInteger},
    {3124, "kDrumKitFinderCat", "Sound Finder Category", "", 0, 38, 38, kCurveInteger},
    {3125, "kKeyboardChan", "Keyboard Channel", "", 0, 16, 0, kCurveInteger},
};

TEST(RackParamTable, RowsAtEveryBoundaryAreAsDescribed) {
    const ParamInfo* table = rackParamTable();
    for (const RowCase& c : kBoundaryRows) {
        // The trace adds the id to each failure below, since the compared values alone would not
        // tell which row is wrong.
        SCOPED_TRACE(c.id);
        const ParamInfo& row = table[c.id];
        EXPECT_STREQ(rackParamIdentifier(c.id), c.identifier);
        EXPECT_STREQ(row.name, c.name);
        EXPECT_STREQ(row.unit, c.unit);
        // Exact comparison of floats is fine here, because the limits and defaults are small whole
        // numbers that a float holds exactly.
        EXPECT_EQ(row.min, c.min);
        EXPECT_EQ(row.max, c.max);
        EXPECT_EQ(row.value, c.value);
        EXPECT_EQ(row.kind, c.kind);
    }
}

TEST(RackParamTable, HasOneUniquelyNamedRowPerDeviceParameter) {
    std::set<std::string> identifiers;
    for (std::int32_t id = 0; id < kNumParams; ++id) {
        // This has to stop the test on null, because the next line builds a std::string from the
        // pointer.
        ASSERT_NE(rackParamIdentifier(id), nullptr) << id;
        identifiers.insert(rackParamIdentifier(id));
    }
    // The set drops duplicates, so two rows sharing an identifier would leave it smaller than the
    // number of parameters.
    EXPECT_EQ(identifiers.size(), static_cast<std::size_t>(kNumParams));
    // The first id past the end and the one before the start both give null, so a caller can test
    // an id without knowing the limits.
    EXPECT_EQ(rackParamIdentifier(kNumParams), nullptr);
    EXPECT_EQ(rackParamIdentifier(-1), nullptr);
}

TEST(RackParamTable, EveryRowIsWellFormed) {
    const ParamInfo* table = rackParamTable();
    for (std::int32_t id = 0; id < kNumParams; ++id) {
        SCOPED_TRACE(rackParamIdentifier(id));
        const ParamInfo& row = table[id];
        EXPECT_GT(std::strlen(row.name), 0u);
        // Strictly less, so that a range is never empty: the linear and two-state defaults are
        // divided by max - min.
        EXPECT_LT(row.min, row.max);
        EXPECT_GE(row.value, row.min);
        EXPECT_LE(row.value, row.max);
        EXPECT_TRUE(row.kind == kCurveLinear || row.kind == kCurveInteger ||
                    row.kind == kCurveTwoState);
        // A switch must span exactly 0 to 1, since its default is normalised without the extra
        // step that integer rows get.
        if (row.kind == kCurveTwoState) {
            EXPECT_EQ(row.min, 0.0f);
            EXPECT_EQ(row.max, 1.0f);
            EXPECT_NE(std::strchr(row.unit, '/'), nullptr);  // the two state words
        }
    }
}

// Every part, drum key and layer repeats group 0 except for its name and, for parts and layers,
// the default of column 0 (MIDI channel = part index, use layer = layer number).
TEST(RackParamTable, RepeatedGroupsDifferOnlyInNameAndFirstColumnDefault) {
    struct BlockCase {
        // The block supplies the first id, the number of groups and the ids per group; idOf()
        // turns a group index and a column into an id.
        ParamBlock block;
        const char* identifierPrefix;
        // Receives the group index from 0, so part 16 expects 15 while layer 16 expects 16. Drum
        // keys expect bank 11 in each group.
        float (*firstColumnDefault)(std::int32_t index);
    };
    const BlockCase blocks[] = {
        {kPartParams, "kPart", [](std::int32_t i) { return static_cast<float>(i); }},
        {kDrumKeyParams, "kDrumKey", [](std::int32_t) { return 11.0f; }},
        {kLayerParams, "kLayer", [](std::int32_t i) { return static_cast<float>(i + 1); }},
    };
    const ParamInfo* table = rackParamTable();
    for (const BlockCase& b : blocks) {
        // Group 0 carries the number 1 in its identifiers, so this is the text to cut off them,
        // for example "kPart1".
        const std::string firstPrefix = std::string(b.identifierPrefix) + "1";
        for (std::int32_t index = 0; index < b.block.count; ++index) {
            const std::string prefix = b.identifierPrefix + std::to_string(index + 1);
            for (std::int32_t column = 0; column < b.block.stride; ++column) {
                const std::int32_t id = b.block.idOf(index, column);
                const ParamInfo& row = table[id];
                const ParamInfo& first = table[b.block.first + column];
                SCOPED_TRACE(rackParamIdentifier(id));
                // Adding the prefix length to the pointer skips the prefix: "kPart1MIDIChan" + 6
                // leaves "MIDIChan", which behind "kPart2" gives "kPart2MIDIChan". Display names
                // are left out of the comparison, as drum keys use note names such as "C#2" there.
                EXPECT_EQ(
                    std::string(rackParamIdentifier(id)),
                    prefix + (rackParamIdentifier(b.block.first + column) + firstPrefix.size()));
                EXPECT_STREQ(row.unit, first.unit);
                EXPECT_EQ(row.min, first.min);
                EXPECT_EQ(row.max, first.max);
                EXPECT_EQ(row.kind, first.kind);
                // Column 0 is the one column whose default may vary with the group; the others
                // must match group 0.
                EXPECT_EQ(row.value, column == 0 ? b.firstColumnDefault(index) : first.value);
            }
        }
    }
}

TEST(RackParamTable, ComputedColumnsFollowCurveAndIdentifierPrefix) {
    // The table is handed out as const, so the computed columns are filled in a copy, which also
    // leaves the shared rows as they are for the other tests.
    std::vector<ParamInfo> table(rackParamTable(), rackParamTable() + kNumParams);
    fillRackParamComputedColumns(table.data());

    // An integer row is divided by its number of values, not by its span: 10 in 0..24 gives 10 /
    // 25, and layer volume 0 in -72..14 gives 72 / 87. Groups do not rise with the ids: the sound
    // insert rows have group 21, before the layers' 22 to 37, although their ids come after the
    // layers.
    const struct {
        std::int32_t id;
        float normalized;
        std::int32_t group;
    } cases[] = {
        {kSysPBDownRange, 10.0f / 25.0f, 1},
        {kSysFineTune, 0.5f, 1},        // -50..49, default 0
        {kSysAllNotesOffRcv, 1.0f, 1},  // two-state, on
        {kSysClockSource, 0.0f, 1},
        {kPart1MIDIChan, 0.0f, 2},
        {kPartParams.idFor(15, kPart1MIDIChan), 15.0f / 17.0f, 17},
        {kPart1Pan, 0.5f, 2},  // -64..63, default 0
        {kDrumKey1Bank, 11.0f / 128.0f, 18},
        {kDrumKeyParams.idFor(63, kDrumKey1FXBus), 0.0f, 18},
        {kFXModDestMax, 1.0f, 19},  // continuous 0..100, default 100
        {kFXInsertFXParam32, 0.0f, 19},
        {kFXMedReverbSend, 32.0f / 64.0f, 19},  // 32..95, default 64
        {kFXReverbDef, 0.0f, 19},
        {kSoundNumLayers, 0.0f, 20},
        {kSoundFinderCat, 0.0f, 20},
        {kLayer1UseLayer, 0.0f, 22},
        {kLayerParams.idFor(15, kLayer1UseLayer), 15.0f / 16.0f, 37},
        {kLayer1Vol, 72.0f / 87.0f, 22},
        {kLayerParams.idFor(15, kLayer1LFOTimebase), 0.0f, 37},
        {kSFXModSource, 0.0f, 21},
        {kSFXInsertFXAlgo, 0.0f, 21},  // -1..39, default -1 (no algorithm)
        {kSFXInsertFXParam32, 0.0f, 21},
        {kPerfDumpBank, 1.0f / 128.0f, 0},
        {kPerfDumpUseBankProg, 0.0f, 0},
        {kDrumKitDumpBank, 1.0f / 128.0f, 18},  // units follow the prefix, not the id range
        {kSoundDumpBank, 1.0f / 128.0f, 20},
        {kSoundDumpProg, 127.0f / 128.0f, 20},
        {kDrumKitFinderCat, 38.0f / 39.0f, 18},
        {kKeyboardChan, 0.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rackParamIdentifier(c.id));
        // The fractions are rounded in float, so this comparison allows a few units in the last
        // place; the group below must match exactly.
        EXPECT_FLOAT_EQ(table[c.id].normalized, c.normalized);
        EXPECT_EQ(table[c.id].group, c.group);
    }

    // Every unit number names a host unit, and the block rows land in their own group's unit.
    const std::vector<std::string>& units = rackUnitNames();
    for (std::int32_t id = 0; id < kNumParams; ++id) {
        const std::int32_t group = table[id].group;
        ASSERT_GE(group, 0);
        // Stops the test before a group beyond the list could be used as an index.
        ASSERT_LE(group, static_cast<std::int32_t>(units.size()));
        if (kPartParams.contains(id)) {
            // For id 775 the index is 15, so the unit has to be "Part16"; its group 17 looks up
            // entry 16.
            EXPECT_EQ(units[group - 1], "Part" + std::to_string(kPartParams.indexOf(id) + 1));
        } else if (kLayerParams.contains(id)) {
            EXPECT_EQ(units[group - 1], "Layer" + std::to_string(kLayerParams.indexOf(id) + 1));
        } else if (kDrumKeyParams.contains(id)) {
            // The 64 keys share one unit, unlike parts and layers, which have one per group.
            EXPECT_EQ(units[group - 1], "PerfEditKit");
        }
        // Holds for rows outside the blocks too, whose units are checked for range but not by
        // name.
        EXPECT_GE(table[id].normalized, 0.0f);
        EXPECT_LE(table[id].normalized, 1.0f);
    }
}

TEST(RackParamTable, NormalizedDefaultByKind) {
    // Builds a row with just the four fields the formula needs; the braces set the rest to zero or
    // null.
    const auto row = [](float min, float max, float value, std::int32_t kind) {
        ParamInfo info{};
        info.min = min;
        info.max = max;
        info.value = value;
        info.kind = kind;
        return rackNormalizedDefault(info);
    };
    EXPECT_FLOAT_EQ(row(-50, 49, 0, kCurveInteger), 0.5f);  // (p - min) / (d + 1)
    // The highest integer value stays below 1: (49 + 50) / 100 = 0.99.
    EXPECT_FLOAT_EQ(row(-50, 49, 49, kCurveInteger), 0.99f);
    // Counted like an integer row, the "on" state would come out as 1 / 2, so two-state rows
    // divide by the span alone.
    EXPECT_FLOAT_EQ(row(0, 1, 1, kCurveTwoState), 1.0f);  // (p - min) / d
    EXPECT_FLOAT_EQ(row(0, 100, 25, kCurveLinear), 0.25f);
    // 250 / 100 would be 2.5, so a default outside the range is held at the nearer end.
    EXPECT_FLOAT_EQ(row(0, 100, 250, kCurveLinear), 1.0f);  // clamped
    EXPECT_FLOAT_EQ(row(0, 100, -5, kCurveLinear), 0.0f);
    EXPECT_FLOAT_EQ(row(5, 5, 5, kCurveLinear), 0.0f);  // empty range: no division by zero
}

}  // namespace
}  // namespace tobrace
