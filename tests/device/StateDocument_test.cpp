// The state-document members over shapes other than the rack's: other lengths and counts, and
// the damaged or foreign documents a reader must take what it can from.

#include "device/StateDocument.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

JsonPtr document(const char* text) {
    JsonPtr tree = parseJson(text);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns one; a text that fails to parse is reported with its source and the test
    // goes on.
    EXPECT_TRUE(cJSON_IsObject(tree.get())) << text;
    return tree;
}

TEST(StateDocument, ByteArraysFillTheirWholeLengthWhateverTheElements) {
    struct Case {
        const char* text;
        bool read;
        std::array<std::uint8_t, 5> bytes;
    };
    // An element counts by its low 8 bits after its fraction is dropped: 300 is 0x12C and gives
    // 0x2C = 44, -1 gives 255, 2.9 gives 2.
    const Case cases[] = {
        {R"({"b":[1,2,3,4,5,6,7]})", true, {1, 2, 3, 4, 5}},           // extra elements ignored
        {R"({"b":[9,8]})", true, {9, 8, 0, 0, 0}},                     // missing elements give 0
        {R"({"b":[300,-1,"x",null,2.9]})", true, {44, 255, 0, 0, 2}},  // low 8 bits; no number: 0
        {R"({"b":[1e300,1,1,1,1]})", true, {0, 1, 1, 1, 1}},           // beyond an exact integer: 0
        {R"({"b":"default"})", false, {7, 7, 7, 7, 7}},                // no array: left as it was
        {R"({})", false, {7, 7, 7, 7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::array<std::uint8_t, 5> bytes;
        // The 7s tell the two outcomes apart: an array overwrites all five bytes, zeros included,
        // while a missing member or a string leaves the 7s standing.
        bytes.fill(7);
        const JsonPtr tree = document(c.text);
        EXPECT_EQ(readByteArray(tree.get(), "b", bytes), c.read);
        EXPECT_EQ(bytes, c.bytes);
    }
}

TEST(StateDocument, ByteRowsGiveZerosForMissingRowsAndRoundTrip) {
    std::array<std::array<std::uint8_t, 3>, 2> rows{{{1, 2, 3}, {4, 5, 6}}};
    const JsonPtr out(cJSON_CreateObject());
    writeByteRows(out.get(), "rows", rows);
    EXPECT_EQ(printJson(out.get(), false), R"({"rows":[[1,2,3],[4,5,6]]})");

    std::array<std::array<std::uint8_t, 3>, 2> back{};
    readByteRows(out.get(), "rows", back);
    EXPECT_EQ(back, rows);

    // back still holds the rows of the round trip, so the zeros expected below must have been
    // written: row 0 is a number instead of an array and row 1 is missing.
    const JsonPtr damaged = document(R"({"rows":[7]})");
    readByteRows(damaged.get(), "rows", back);
    EXPECT_EQ(back, (std::array<std::array<std::uint8_t, 3>, 2>{}));
}

// Words go out as signed 32-bit numbers, so 0x80000001 is written as -2147483647 and 0xFFFFFFFF as
// -1, and reading restores the same bits. The count passed to the reader is an upper limit, not a
// required length.
TEST(StateDocument, LinkWordsKeepTheirBitPatternAndStopAtTheWordCount) {
    const std::vector<std::uint32_t> words{0x80000001u, 0xFFFFFFFFu, 5u};
    const JsonPtr out(cJSON_CreateObject());
    writeLinkWords(out.get(), "links", words);
    EXPECT_EQ(printJson(out.get(), false), R"({"links":[-2147483647,-1,5]})");
    EXPECT_EQ(readLinkWords(out.get(), "links", 3), words);
    EXPECT_EQ(readLinkWords(out.get(), "links", 2),
              (std::vector<std::uint32_t>{0x80000001u, 0xFFFFFFFFu}));

    // A string element gives 0 and keeps its place, and 3.5 loses its fraction. nullopt marks a
    // member that is absent or no array, which keeps it apart from a list that was read.
    const JsonPtr odd = document(R"({"links":[1,"x",3.5],"other":4})");
    EXPECT_EQ(readLinkWords(odd.get(), "links", 8), (std::vector<std::uint32_t>{1, 0, 3}));
    EXPECT_EQ(readLinkWords(odd.get(), "other", 8), std::nullopt);
    EXPECT_EQ(readLinkWords(odd.get(), "missing", 8), std::nullopt);
}

TEST(StateDocument, FlagBitsOfASmallGroup) {
    // The caller supplies how a flag is read and set. Element i answers to bit i, so flags 0 and 3
    // pack to 1 + 8 = 9.
    const auto load = [](const bool& flag) { return flag; };
    const auto store = [](bool& flag, bool on) { flag = on; };
    const std::array<bool, 4> flags{true, false, false, true};
    EXPECT_EQ(packFlagBits(flags, load), 9u);

    std::array<bool, 4> back{};
    // 25 is 16 + 8 + 1: bits 0 and 3 set their flags and bit 4 is dropped. The string "3" would
    // set flags 0 and 1 if it were read as a number.
    const JsonPtr tree = document(R"({"g":25,"s":"3"})");  // bit 4 lies beyond the group
    EXPECT_TRUE(readFlagBits(tree.get(), "g", back, store));
    EXPECT_EQ(back, flags);
    EXPECT_FALSE(readFlagBits(tree.get(), "s", back, store));
    EXPECT_EQ(back, flags) << "a member that is no integer leaves the flags";
}

TEST(StateDocument, WavesKeepLayerOrderWithRepeatedNamesAndStopAtTheLayerCount) {
    std::array<LayerWaveform, 3> waves;
    // A code is waveHi * 65536 + waveLo: {1, 2} gives 131073 and {3, 4} gives 262147. The repeated
    // PIANO makes a JSON object with a duplicate key, so layers have to be matched by position; a
    // look-up by name would find just one of the two.
    waves[0] = {1, 2, "PIANO"};
    waves[1] = {3, 4, "STRINGS"};
    waves[2] = {1, 2, "PIANO"};
    const JsonPtr out(cJSON_CreateObject());
    writeWaves(out.get(), "waves", waves);
    EXPECT_EQ(printJson(out.get(), false),
              R"({"waves":{"PIANO":131073,"STRINGS":262147,"PIANO":131073}})");

    // Two layers for three members: the third member is left unread.
    std::array<LayerWaveform, 2> two;
    readWaves(out.get(), "waves", two);
    EXPECT_EQ(two[0].name, "PIANO");
    EXPECT_EQ(two[1].name, "STRINGS");
    EXPECT_EQ(two[1].code(), waves[1].code());

    // A code written as a signed 32-bit integer, and a member that is no code.
    std::array<LayerWaveform, 3> back;
    // -65535 is 0xFFFF0001 as an unsigned word, hence low half 1 and high half 0xFFFF. BAD still
    // uses up layer 1, so LOW lands in layer 2 instead of moving up.
    const JsonPtr tree = document(R"({"waves":{"HIGH":-65535,"BAD":"x","LOW":7}})");
    readWaves(tree.get(), "waves", back);
    EXPECT_EQ(back[0].name, "HIGH");
    EXPECT_EQ(back[0].waveLo, 1);
    EXPECT_EQ(back[0].waveHi, 0xFFFF);
    EXPECT_EQ(back[1].name, LayerWaveform{}.name) << "its layer keeps its wave";
    EXPECT_EQ(back[2].name, "LOW");
    EXPECT_EQ(back[2].code(), 7u);
}

// The keyboard's documents hold codes as signed 32-bit integers, the rack's as unsigned numbers;
// either form reads back as the same wave.
TEST(StateDocument, WaveCodesAreWrittenInTheDocumentsFormAndReadBackFromEither) {
    std::array<LayerWaveform, 3> waves;
    // 0x80010002 is 2147549186 unsigned and 2147549186 - 4294967296 = -2147418110 signed. LOW,
    // 0x00561234, has its top bit clear and is written the same in both forms.
    waves[0] = {0x0002, 0x8001, "HIGH"};  // the top bit set: negative when signed
    waves[1] = {0xFFFF, 0xFFFF, "ALL"};
    waves[2] = {0x1234, 0x0056, "LOW"};
    const struct {
        WaveCodeForm form;
        const char* text;
    } cases[] = {
        {WaveCodeForm::Unsigned, R"({"waves":{"HIGH":2147549186,"ALL":4294967295,"LOW":5640756}})"},
        {WaveCodeForm::Signed, R"({"waves":{"HIGH":-2147418110,"ALL":-1,"LOW":5640756}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const JsonPtr out(cJSON_CreateObject());
        writeWaves(out.get(), "waves", waves, c.form);
        EXPECT_EQ(printJson(out.get(), false), c.text);
        std::array<LayerWaveform, 3> back;
        // The reader is not told the form, so it has to get the wave from the number alone.
        readWaves(out.get(), "waves", back);
        for (std::size_t i = 0; i < waves.size(); ++i) {
            EXPECT_EQ(back[i].code(), waves[i].code()) << i;
            EXPECT_EQ(back[i].name, waves[i].name) << i;
        }
    }
}

TEST(StateDocument, NamesAreCutToTheirBuffersAndExtraElementsIgnored) {
    // Five chars hold four letters and the terminating zero, so "longer name" is cut to "long".
    // The number 3 leaves "cd" in place, and the third element has no buffer to go to.
    std::array<std::array<char, 5>, 2> names{{{"ab"}, {"cd"}}};
    const JsonPtr tree = document(R"({"names":["longer name",3,"extra"],"one":"abcdefgh"})");
    readNameArray(tree.get(), "names", names);
    EXPECT_EQ(std::string(names[0].data()), "long");
    EXPECT_EQ(std::string(names[1].data()), "cd") << "an element that is no string";

    char single[4] = "xy";
    // The size includes the terminating zero: 4 leaves room for "abc".
    readName(tree.get(), "one", single, sizeof single);
    EXPECT_EQ(std::string(single), "abc");
    readName(tree.get(), "names", single, sizeof single);
    EXPECT_EQ(std::string(single), "abc") << "a member that is no string";

    const JsonPtr out(cJSON_CreateObject());
    writeNameArray(out.get(), "names", names);
    EXPECT_EQ(printJson(out.get(), false), R"({"names":["long","cd"]})");
}

}  // namespace
