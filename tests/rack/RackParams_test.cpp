/*
 * Checks the fixed layout of the rack's parameters: how ids map to groups and columns, which unit
 * a name belongs to, and how part parameters relate to MIDI controllers. The repeated groups for
 * parts, drum keys and layers are walked in full and compared with the registered names, so the
 * arithmetic and the name table vouch for each other. The controller tests then express each part
 * id as its Part 1 equivalent and compare the classification with literal id sets.
 */
#include "rack/RackParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/ParamNameRegistry.h"

namespace tobrace {
namespace {

// Every part, layer and drum-key id comes back to its group and column, and its registered name
// is the group-1 name with the group number swapped in.
TEST(RackParamBlocks, IdArithmeticMatchesRegisteredNames) {
    // The name lookups below read the registry this call fills, so it has to come first.
    registerRackParamNames();
    const struct {
        ParamBlock block;
        const char* prefix;
    } blocks[] = {{kPartParams, "kPart"}, {kDrumKeyParams, "kDrumKey"}, {kLayerParams, "kLayer"}};
    for (const auto& b : blocks) {
        // Group 1 has a one-digit number, hence the + 1. The length applies to first-group names
        // only; in "kPart16" the number takes two characters.
        const std::size_t firstPrefixLength = std::string(b.prefix).size() + 1;  // "kPart1"
        for (std::int32_t index = 0; index < b.block.count; ++index) {
            for (std::int32_t column = 0; column < b.block.stride; ++column) {
                const std::int32_t firstGroupId = b.block.first + column;
                const std::int32_t id = b.block.idOf(index, column);
                // Moves the name pointer past prefix and number, so "kPart1Vol" leaves "Vol".
                // Putting another group number in front, as in "kPart16Vol", must lead back to the
                // computed id.
                const std::string suffix = paramNameForId(firstGroupId) + firstPrefixLength;
                ASSERT_EQ(paramIdForName((b.prefix + std::to_string(index + 1) + suffix).c_str()),
                          id);
                EXPECT_EQ(b.block.idFor(index, firstGroupId), id);
                EXPECT_EQ(b.block.indexOf(id), index);
                EXPECT_EQ(b.block.columnOf(id), column);
                EXPECT_EQ(b.block.firstGroupIdOf(id), firstGroupId);
            }
        }
        // One past the last id. For parts this is 25 + 50 * 16 = 825, so 824 is the last id
        // inside. Questions about ids outside the block answer -1.
        const std::int32_t end = b.block.first + b.block.stride * b.block.count;
        EXPECT_FALSE(b.block.contains(b.block.first - 1));
        EXPECT_TRUE(b.block.contains(end - 1));
        EXPECT_FALSE(b.block.contains(end));
        EXPECT_EQ(b.block.indexOf(end), -1);
        EXPECT_EQ(b.block.columnOf(b.block.first - 1), -1);
        EXPECT_EQ(b.block.firstGroupIdOf(end), -1);
        // Index and column are checked separately. Without the column check, column 50 of part 1
        // would quietly become column 0 of part 2.
        EXPECT_EQ(b.block.idOf(b.block.count, 0), -1);
        EXPECT_EQ(b.block.idOf(-1, 0), -1);
        EXPECT_EQ(b.block.idOf(0, b.block.stride), -1);
        EXPECT_EQ(b.block.idOf(0, -1), -1);
    }
    // Literal ids pin the layout itself, which the loop above cannot do because it only compares
    // parts of it with each other. Layer 9 volume, for example, is 1292 + 8 * 112 = 2188.
    EXPECT_EQ(kPartParams.idFor(15, kPart1Enable), 824);
    EXPECT_EQ(kDrumKeyParams.idFor(63, kDrumKey1FXBus), 1208);
    EXPECT_EQ(kLayerParams.idFor(8, kLayer1Vol), 2188);
    EXPECT_EQ(kLayerParams.idFor(15, kLayer1LFOTimebase), 3072);
}

// Key 1 is B1 and each key is a semitone up, so the octave number changes at key 2. Key 64 lies 63
// semitones above B1, which is D7. The spelling mixes sharps and flats: C# and F#, but Eb, Ab and
// Bb.
TEST(RackParamBlocks, DrumKeyNoteNames) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {1, "B1"},   {2, "C2"},  {3, "C#2"}, {4, "D2"},  {5, "Eb2"}, {8, "F#2"}, {10, "Ab2"},
        {12, "Bb2"}, {13, "B2"}, {14, "C3"}, {64, "D7"}, {0, ""},    {65, ""},
    };
    for (const auto& [key, name] : cases) EXPECT_EQ(drumKeyNoteName(key), name) << key;
}

TEST(RackUnits, NamesAndPrefixRule) {
    const std::vector<std::string>& names = rackUnitNames();
    ASSERT_EQ(names.size(), 37u);
    EXPECT_EQ(names[0], "System");
    EXPECT_EQ(names[1], "Part1");
    EXPECT_EQ(names[16], "Part16");
    EXPECT_EQ(names[17], "PerfEditKit");
    EXPECT_EQ(names[18], "FX");
    EXPECT_EQ(names[19], "Sound");
    EXPECT_EQ(names[20], "Sound FX");
    EXPECT_EQ(names[21], "Layer1");
    EXPECT_EQ(names[36], "Layer16");

    // A unit number is the position in the name list plus 1, so "kPart1Vol" gives 2 for names[1];
    // 0 means no unit. The number in a name must be read whole, or "kPart16Enable" would land in
    // Part1. Null is accepted and gives 0.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"kSysTempo", 1},
        {"kFXChorusOut", 19},
        {"kDrumKey64FXBus", 18},
        {"kDrumKitDumpBank", 18},
        {"kPart1Vol", 2},
        {"kPart16Enable", 17},
        {"kSoundDumpBank", 20},
        {"kSFXInsertFXParam9", 21},
        {"kLayer1Vol", 22},
        {"kLayer16LFOTimebase", 37},
        {"kPerfDumpBank", 0},
        {"kKeyboardChan", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const auto& [name, unit] : cases)
        EXPECT_EQ(rackUnitForIdentifier(name), unit) << (name ? name : "null");
}

// The part columns' controller forms, from their Part 1 ids, for every part.
TEST(RackClassification, PartControllerForms) {
    const std::set<std::int32_t> cc = {28, 29, 47, 51, 52, 53, 54, 70, 72};
    const std::set<std::int32_t> rpn = {45, 46};
    // Runs past both ends of the id range to show that ids outside are rejected too.
    for (std::int32_t id = -1; id <= kNumParams + 10; ++id) {
        const bool part = id >= 25 && id <= 824;
        // Folds an id onto its Part 1 column: 78 gives (78 - 25) % 50 + 25 = 28, the column of
        // Part 2 that matches id 28. Other ids become -1, which is in neither set.
        const std::int32_t p1 = part ? (id - 25) % 50 + 25 : -1;
        SCOPED_TRACE(id);
        EXPECT_EQ(isPartCCParam(id), part && cc.count(p1) == 1);
        EXPECT_EQ(isPartRPNParam(id), part && rpn.count(p1) == 1);
        EXPECT_EQ(isPartMidiParam(id), part && (p1 == 28 || p1 == 29 || (p1 >= 45 && p1 <= 73)));
    }

    // Each column with a controller form finds its number in the map of the form it is sent as.
    const auto inMap = [](const auto& map, std::int32_t p1) {
        return std::any_of(map.begin(), map.end(), [&](const auto& e) { return e.param == p1; });
    };
    for (std::int32_t p1 = kPart1MIDIChan; p1 <= kPart1Enable; ++p1) {
        if (!isPartMidiParam(p1)) continue;
        SCOPED_TRACE(p1);
        // The order matters: a column that is neither CC nor RPN is expected in the NRPN map, so
        // that branch must come last.
        if (isPartCCParam(p1))
            EXPECT_TRUE(inMap(kPartCCMap, p1));
        else if (isPartRPNParam(p1))
            EXPECT_TRUE(inMap(kPartRPNMap, p1));
        else
            EXPECT_TRUE(inMap(kPartNRPNMap, p1));
    }
}

TEST(RackClassification, IncomingControllerNumbersToPartParameters) {
    const std::pair<std::int32_t, std::int32_t> rpnCases[] = {
        {0, kPart1PBUpRange}, {1, kPart1FineTune}, {2, kPart1SemiShift}, {3, -1}, {-1, -1}};
    for (const auto& [rpn, param] : rpnCases) EXPECT_EQ(rpnToPartParam(rpn), param) << rpn;

    // Receiving covers more than sending. CC 65 leads to column 69, which is missing from the CC
    // set in the test above. Numbers without a parameter give -1.
    const std::pair<std::int32_t, std::int32_t> ccCases[] = {
        {5, 70},  {7, 28},  {10, 29}, {11, 72}, {65, 69}, {72, 54}, {73, 52},
        {74, 51}, {75, 47}, {76, 53}, {0, -1},  {1, -1},  {64, -1}, {127, -1},
    };
    for (const auto& [cc, param] : ccCases) EXPECT_EQ(ccToPartParam(cc), param) << cc;

    // NRPN 8-12 and 14-35 map onto Part 1 ids 47-51 and 52-73; nothing else does.
    for (std::int32_t nrpn = -1; nrpn <= 130; ++nrpn) {
        // NRPN 13 is unused, which is why the offset drops from 39 to 38: 12 leads to 51 and 14 to
        // 52, without a gap in the ids.
        std::int32_t expected = -1;
        if (nrpn >= 8 && nrpn <= 12) expected = nrpn + 39;
        if (nrpn >= 14 && nrpn <= 35) expected = nrpn + 38;
        EXPECT_EQ(nrpnToPartParam(nrpn), expected) << nrpn;
    }
}

TEST(RackClassification, RelativeLinking) {
    EXPECT_TRUE(linksRelatively(1292));   // Layer 1 volume
    EXPECT_TRUE(linksRelatively(2188));   // Layer 9 volume
    EXPECT_FALSE(linksRelatively(1282));  // Layer 1 enable
    EXPECT_TRUE(linksRelatively(kPart1Vol));
    EXPECT_TRUE(linksRelatively(kPartParams.idFor(15, kPart1Expression)));
    EXPECT_FALSE(linksRelatively(kPartParams.idFor(15, kPart1VelMode)));
    EXPECT_TRUE(linksRelatively(kLayerParams.idFor(15, kLayer1LFORateModAmt)));
    EXPECT_FALSE(linksRelatively(kLayerParams.idFor(15, kLayer1LFOTimebase)));
    EXPECT_FALSE(linksRelatively(kSysTempo));
    EXPECT_FALSE(linksRelatively(kDrumKey1Vol));
    EXPECT_FALSE(linksRelatively(kFXInsertFXParam1));
    EXPECT_FALSE(linksRelatively(kNumParams));
    EXPECT_FALSE(linksRelatively(-1));

    // 15 part columns and 64 layer columns, repeated for all 16 parts and layers.
    std::int32_t relative = 0;
    // Counting over the full range catches a column wrongly added or dropped that the samples
    // above miss. The expected total is 240 + 1024 = 1264.
    for (std::int32_t id = 0; id < kNumParams; ++id) relative += linksRelatively(id) ? 1 : 0;
    EXPECT_EQ(relative, 16 * 15 + 16 * 64);
}

}  // namespace
}  // namespace tobrace
