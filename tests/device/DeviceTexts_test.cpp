// The value texts and name look-ups both products' display texts are built from.

#include "device/DeviceTexts.h"

#include <gtest/gtest.h>

#include <string>

#include "core/JsonText.h"

namespace {

// The octave is the note divided by 12, rounded down, minus one: 60 gives 5 - 1 = 4. Rounding must
// go down for negative notes too, so -1 is "B-2" and not "B-1".
TEST(DeviceTexts, NoteNamesCountOctavesFromMinusOne) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {60, "C4"}, {21, "A0"}, {0, "C-1"}, {11, "B-1"}, {127, "G9"}, {-1, "B-2"}, {-12, "C-2"},
    };
    for (const auto& [note, text] : cases) EXPECT_EQ(noteName(note), text) << note;
}

// The bus number is taken modulo six with a non-negative result: 6 becomes 0 and -1 becomes 5.
TEST(DeviceTexts, FXBusNamesWrapAroundTheSixBuses) {
    struct Case {
        std::int32_t bus;
        const char* shortText;
        const char* longText;
    };
    const Case cases[] = {
        {0, "Ins", "Insert"},          {1, "Chor", "Chorus"},      {2, "Rev L", "Light Reverb"},
        {3, "Rev M", "Medium Reverb"}, {4, "Rev W", "Wet Reverb"}, {5, "Dry", "Dry"},
        {6, "Ins", "Insert"},          {-1, "Dry", "Dry"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(fxBusName(c.bus, true), c.shortText) << c.bus;
        EXPECT_STREQ(fxBusName(c.bus, false), c.longText) << c.bus;
    }
}

// Index 12 is the middle, and the distance from it is the range: index 13 is one step past it, so
// the down list reads "1 UP". Valid indices are 0 to 24; others give null.
TEST(DeviceTexts, PitchBendRangeListsAreMirroredAndBounded) {
    struct Case {
        std::int32_t index;
        const char* down;
        const char* up;
    };
    const Case cases[] = {
        {0, "12 DOWN", "12 UP"}, {11, "1 DOWN", "1 UP"},   {12, "OFF", "OFF"},
        {13, "1 UP", "1 DOWN"},  {24, "12 UP", "12 DOWN"}, {25, nullptr, nullptr},
        {26, nullptr, nullptr},  {-1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const char* down = pitchBendRangeText(false, c.index);
        const char* up = pitchBendRangeText(true, c.index);
        // A null text is replaced by a marker first, because a std::string can't be built from
        // null.
        EXPECT_EQ(down ? std::string(down) : "(none)", c.down ? c.down : "(none)");
        EXPECT_EQ(up ? std::string(up) : "(none)", c.up ? c.up : "(none)");
    }
}

// "EXP024-WORLD" is bank 24. A key without digits is not bank 0, an oversized number is no match,
// and a bank whose value isn't an object has no programs.
TEST(DeviceTexts, FactoryProgramNamesReadTheBankFromTheFirstDigit) {
    const JsonPtr banks = parseJson(R"({
        "ROM004": {"Piano": 0, "Organ": 1},
        "EXP024-WORLD": {"Sitar": 1, "Kit": {"progNum": 2, "other": 9}},
        "CARD": {"NoNumber": 3},
        "ROM99999999999": {"TooBig": 0},
        "ROM005": "not a bank"
    })");
    ASSERT_TRUE(banks);
    struct Case {
        std::int32_t bank;
        std::int32_t program;
        const char* name;
    };
    // "Kit" is found by its first member, 2; its other member, 9, must not match.
    const Case cases[] = {
        {4, 0, "Piano"}, {4, 1, "Organ"}, {24, 1, "Sitar"}, {24, 2, "Kit"},  // first member
        {24, 9, ""},     {4, 2, ""},      {0, 3, ""},       {5, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(factoryProgramName(banks.get(), c.bank, c.program), c.name)
            << c.bank << "/" << c.program;
    EXPECT_EQ(factoryProgramName(nullptr, 4, 0), "");
}

// A wave's number is the first argument plus 65536 times the second, so (1, 1) looks for 65537.
// Waves count only two levels down: "Flat" holds that number at the top and "Bad" holds 7 directly
// in a set, yet neither is a wave.
TEST(DeviceTexts, WaveNamesAreFoundBelowSetAndCategory) {
    const JsonPtr waves = parseJson(R"({
        "Set A": {"Keys": {"PIANO": 227278848, "EP": 5}, "Bad": 7},
        "Set B": {"Pads": {"EP AGAIN": 5, "WIDE": 65537}},
        "Flat": 65537
    })");
    ASSERT_TRUE(waves);
    EXPECT_EQ(findWaveName(waves.get(), 0, 3468), "PIANO");  // 3468 * 65536
    EXPECT_EQ(findWaveName(waves.get(), 5, 0), "EP") << "the first wave with the number";
    EXPECT_EQ(findWaveName(waves.get(), 1, 1), "WIDE");
    EXPECT_EQ(findWaveName(waves.get(), 7, 0), "") << "no category";
    EXPECT_EQ(findWaveName(waves.get(), 2, 0), "");
    EXPECT_EQ(findWaveName(nullptr, 5, 0), "");
}

}  // namespace
