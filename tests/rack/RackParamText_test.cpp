/*
 * Checks the texts written for device parameters, control tags, parameter names, and program and
 * wave names. Most tests fill a FakeModel with the state to show and call a formatter through a
 * helper whose buffer starts with a known text, so that the returned flag can be compared with
 * what happened to the buffer. Value tests hand in a plain value that is first normalised, while
 * tag tests pass no value and the formatter has to read it from the model. The last tests look
 * names up in small JSON trees and bank lists, then join both sources behind one model.
 */
#include "rack/RackParamText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/JsonText.h"
#include "core/ValueCurve.h"
#include "rack/RackParams.h"

namespace tobrace {
namespace {

// A model with settable values. The insert-effect hook answers texts that name what it was
// asked ("fx <algorithm>/<index> <plain>"), and maps normalised values to plain ones as 0..200.
class FakeModel : public RackTextModel {
public:
    std::map<std::int32_t, float> plain;  // missing ids read as 0
    std::map<std::pair<std::int32_t, std::int32_t>, std::string> programs;
    // Sixteen entries, one per layer, read with at(): a formatter that asks for layer -1 or 16
    // gets an exception instead of a harmless empty name.
    std::vector<std::string> layerNames = std::vector<std::string>(16);
    std::vector<std::string> waveNames = std::vector<std::string>(16);
    std::string perfName = "Perf", sndName = "Snd", kitName = "Kit";
    // Zero-based, so 2 stands for the layer shown as 3. The value -1 means that no layer is
    // selected.
    std::int32_t selected = -1;
    double throttle = 100.0;
    // Keyed by tag id and read with at(), so a test has to enter a value for each controller tag
    // it asks about. A missing one throws and does not read as 0, unlike a missing entry in plain.
    std::map<std::int32_t, std::int32_t> controllers;

    float plainValueOf(std::int32_t id) const override {
        const auto it = plain.find(id);
        return it == plain.end() ? 0.0f : it->second;
    }
    // An unknown pair gives an empty string, which is how a model reports that a program has no
    // name.
    std::string getProgramName(std::int32_t bank, std::int32_t program) const override {
        const auto it = programs.find({bank, program});
        return it == programs.end() ? std::string() : it->second;
    }
    std::string insertFXParamName(std::int32_t algorithm, std::int32_t index) const override {
        return "name " + std::to_string(algorithm) + "/" + std::to_string(index);
    }
    float insertFXParamToPlain(std::int32_t, std::int32_t, float normalized) const override {
        return normalized * 200.0f;
    }
    void formatInsertFXParamValue(std::int32_t algorithm, std::int32_t index, float value,
                                  char* text, std::size_t size) const override {
        // The algorithm and index are echoed so that a formatter which passes on the wrong pair
        // shows up in the text. The cast drops the fraction, and the tests use values that come
        // out whole, such as 0.25 * 200 = 50.
        std::snprintf(text, size, "fx %d/%d %d", algorithm, index, static_cast<int>(value));
    }
    std::string layerName(std::int32_t layer) const override { return layerNames.at(layer); }
    std::string layerWaveName(std::int32_t layer) const override { return waveNames.at(layer); }
    std::string performanceName() const override { return perfName; }
    std::string soundName() const override { return sndName; }
    std::string drumKitName() const override { return kitName; }
    std::int32_t selectedLayer() const override { return selected; }
    double sysexThrottleMs() const override { return throttle; }
    std::int32_t liveControllerValue(std::int32_t tag) const override {
        return controllers.at(tag);
    }
};

// Goes from plain to normalised with the curve and range in the parameter's own table row, because
// formatRackParamValue takes normalised values. The id indexes the table directly, so it must be a
// device parameter id; tests of other ids call the formatter themselves.
float normalizedFor(std::int32_t id, float plainValue) {
    const ParamInfo& row = rackParamTable()[id];
    return valueCurveToNormalized(row.kind, row.min, row.max, plainValue);
}

// A char array cannot be initialised from this pointer, so the buffers below repeat the literal.
// Both spellings must stay the same, or the comparisons lose their meaning.
constexpr const char* kUntouched = "untouched";

// The text of a device parameter at a plain value, or kUntouched when the rack leaves it to the
// generic formatting.
std::string valueText(const RackTextModel& model, std::int32_t id, float plainValue,
                      bool shortForm = false) {
    char text[64] = "untouched";
    const bool written = formatRackParamValue(model, id, normalizedFor(id, plainValue), shortForm,
                                              text, sizeof text);
    // The flag and the buffer must agree: true goes with a changed text, false with an untouched
    // one. A mismatch is reported with the id, and the text is still returned for the caller's own
    // comparison.
    EXPECT_EQ(written, std::strcmp(text, kUntouched) != 0) << id;
    return text;
}

// The same check for control tags. No value is passed, so whatever appears in the text was fetched
// from the model by the formatter.
std::string tagText(const RackTextModel& model, std::int32_t id) {
    char text[64] = "untouched";
    const bool written = formatRackTagText(model, id, text, sizeof text);
    EXPECT_EQ(written, std::strcmp(text, kUntouched) != 0) << id;
    return text;
}

// One row of a value test. The plain value has to lie in the range of the parameter, since it is
// normalised through its table row. The shortForm flag chooses between label sets where a
// parameter has two, such as "Ins" and "Insert".
struct ValueCase {
    std::int32_t id;
    float plain;
    bool shortForm;
    const char* text;
};

// Uses a non-fatal check, so one failing row does not hide the rows after it. The id, value and
// form are printed because the texts alone would not tell which row failed.
void expectValueTexts(const RackTextModel& model, const std::vector<ValueCase>& cases) {
    for (const ValueCase& c : cases)
        EXPECT_EQ(valueText(model, c.id, c.plain, c.shortForm), c.text)
            << "id " << c.id << " value " << c.plain << (c.shortForm ? " short" : "");
}

// Takes the part number as shown to the user, 1 to 16, while idFor counts groups from 0. For
// example part(16, kPart1Enable) asks for group 15.
constexpr std::int32_t part(std::int32_t number, std::int32_t part1Id) {
    return kPartParams.idFor(number - 1, part1Id);
}
// The same shift for layers: layer(9, kLayer1Vol) asks for group 8.
constexpr std::int32_t layer(std::int32_t number, std::int32_t layer1Id) {
    return kLayerParams.idFor(number - 1, layer1Id);
}

// Two rules are easy to miss in these rows. System and sound bend ranges enter a 25-entry list at
// value + 12 and wrap: 0 reaches entry 12, "OFF", while 13 reaches 25, which wraps to entry 0, "12
// UP". The down lists run the other way, so there 13 gives "12 DOWN". Note names take the octave
// as note / 12 - 1, which makes 60 "C4" and 0 "C-1"; breakpoints go past 127, and 129 is still
// named, as "A9".
TEST(RackParamText, LabelListsAtTheirFirstMiddleAndLastEntries) {
    const FakeModel model;
    expectValueTexts(model,
                     {
                         // FX bus, both sets, on parts and drum keys
                         {kPart1FXBus, 0, true, "Ins"},
                         {kPart1FXBus, 3, true, "Rev M"},
                         {part(16, kPart1FXBus), 5, true, "Dry"},
                         {kPart1FXBus, 0, false, "Insert"},
                         {kPart1FXBus, 2, false, "Light Reverb"},
                         {kPart1FXBus, 5, false, "Dry"},
                         {kDrumKeyParams.idFor(63, kDrumKey1FXBus), 4, true, "Rev W"},
                         {kDrumKey1FXBus, 1, false, "Chorus"},
                         // LFO and noise sync
                         {kPart1LFONoiseSync, 0, true, "PROGRAM"},
                         {kPart1LFONoiseSync, 7, true, "1/4 TRIP"},
                         {kPart1LFONoiseSync, 12, true, "1/32"},
                         {part(9, kPart1LFONoiseSync), 0, false, "Program"},
                         {kPart1LFONoiseSync, 9, false, "Eighth Triplet"},
                         {kPart1LFONoiseSync, 12, false, "32nd Note"},
                         // pitch tables
                         {kPart1PitchTable, 0, false, "Program"},
                         {kPart1PitchTable, 24, false, "Chinese-2"},
                         {part(5, kPart1PitchTable), 47, true, "RAM"},
                         // glide, pressure, enable
                         {kPart1GlideMode, 0, false, "Program"},
                         {kPart1GlideMode, 1, false, "Off"},
                         {kPart1GlideMode, 2, false, "On"},
                         {kPart1PressureMode, 0, false, "Off"},
                         {kPart1PressureMode, 2, false, "Channel"},
                         {kPart1PressureMode, 3, false, "Key"},
                         {kPart1Enable, 0, false, "Off"},
                         {kPart1Enable, 2, false, "Mute"},
                         {part(16, kPart1Enable), 3, false, "Solo"},
                         // part pitch-bend ranges (27 entries)
                         {kPart1PBUpRange, 0, false, "12 UP"},
                         {kPart1PBUpRange, 11, false, "1 UP"},
                         {kPart1PBUpRange, 12, false, "OFF"},
                         {kPart1PBUpRange, 13, false, "SYSTEM"},
                         {kPart1PBUpRange, 14, false, "PROGRAM"},
                         {kPart1PBUpRange, 15, false, "1 DOWN"},
                         {kPart1PBUpRange, 26, false, "12 DOWN"},
                         {kPart1PBDownRange, 0, false, "12 DOWN"},
                         {kPart1PBDownRange, 14, false, "PROGRAM"},
                         {part(2, kPart1PBDownRange), 26, false, "12 UP"},
                         // system and sound pitch-bend ranges (25 entries, entered at value + 12)
                         {kSysPBUpRange, 0, false, "OFF"},
                         {kSysPBUpRange, 1, false, "1 DOWN"},
                         {kSysPBUpRange, 12, false, "12 DOWN"},
                         {kSysPBUpRange, 13, false, "12 UP"},
                         {kSysPBUpRange, 24, false, "1 UP"},
                         {kSysPBDownRange, 0, false, "OFF"},
                         {kSysPBDownRange, 1, false, "1 UP"},
                         {kSysPBDownRange, 13, false, "12 DOWN"},
                         {kSoundPBUpRange, 10, false, "10 DOWN"},
                         {kSoundPBDownRange, 24, false, "1 DOWN"},
                         // note names
                         {kPart1KeyRangeLo, 21, false, "A0"},
                         {part(16, kPart1KeyRangeHi), 108, false, "C8"},
                         {kLayer1KbdLoThresh, 60, false, "C4"},
                         {layer(16, kLayer1KbdHiThresh), 66, false, "F#4"},
                         {kLayer1Filt1Breakpoint, 0, false, "C-1"},
                         {layer(7, kLayer1Filt1Breakpoint), 129, false, "A9"},
                         {kLayer1Filt2Breakpoint, 61, false, "C#4"},
                         {layer(3, kLayer1RoloffKey), 71, false, "B4"},
                     });
}

// Several rows sit on both sides of a bend in a curve. The delay offset grows by 1 ms up to 50, by
// 5 up to 100, by 25 up to 108, by 50 up to 116 and by 100 from there, so 117 gives 900 + 100 =
// 1000 ms. For fine tuning, 64 gives (64 + 128) * 99 / 255 - 50, about 24.5, shown as 25; plain 0
// comes to about -0.3 and must print as "0 cents" without a minus sign.
TEST(RackParamText, SpecialFormats) {
    const FakeModel model;
    // Chorus rate counts tenths of a hertz up to 100 and then steps of 2 Hz, so 105 is 10 + 5 * 2
    // = 20.0 Hz. Spread shows 5 - value, with "M" in place of 0. Reverb damping starts at 100 Hz
    // and rises by 100 Hz up to 43, then by 200 Hz: 127 gives 4.4 + 84 * 0.2 = 21.2 kHz. The unit
    // changes to kHz at 1000 Hz, between values 8 and 9. Channels show value + 1, except that 16
    // reads "STAK".
    expectValueTexts(model, {
                                {kPart1MIDIChan, 0, false, "1"},
                                {part(16, kPart1MIDIChan), 15, false, "16"},
                                {kPart1MIDIChan, 16, false, "STAK"},
                                {kKeyboardChan, 3, false, "4"},
                                {kKeyboardChan, 16, false, "STAK"},
                                {kSysStakChan, 0, false, "1"},
                                {kSysStakChan, 15, false, "16"},
                                // fine tuning: -128..127 onto -50..49 cents, rounded
                                {kPart1FineTune, -128, false, "-50 cents"},
                                {kPart1FineTune, 0, false, "0 cents"},
                                {kPart1FineTune, 64, false, "25 cents"},
                                {part(4, kPart1FineTune), 127, false, "49 cents"},
                                // delay offset curve
                                {kPart1DelayOffset, 0, false, "0 ms"},
                                {kPart1DelayOffset, 50, false, "50 ms"},
                                {kPart1DelayOffset, 51, false, "55 ms"},
                                {kPart1DelayOffset, 100, false, "300 ms"},
                                {kPart1DelayOffset, 101, false, "325 ms"},
                                {kPart1DelayOffset, 108, false, "500 ms"},
                                {kPart1DelayOffset, 109, false, "550 ms"},
                                {kPart1DelayOffset, 116, false, "900 ms"},
                                {kPart1DelayOffset, 117, false, "1000 ms"},
                                {kPart1DelayOffset, 127, false, "2000 ms"},
                                // controllers
                                {kLayer1TrigCtrl, 0, false, "CC0"},
                                {layer(16, kLayer1TrigCtrl), 123, false, "CC123"},
                                {kSysCtrl1, 7, false, "CC7"},
                                {kSysCtrl4, 119, false, "CC119"},
                                {kFXInsertCtrlPart, 0, false, "OFF"},
                                {kFXInsertCtrlPart, 16, false, "PART 16"},
                                // performance chorus and reverb
                                {kFXChorusLFORate, 0, false, "0.0 Hz"},
                                {kFXChorusLFORate, 55, false, "5.5 Hz"},
                                {kFXChorusLFORate, 100, false, "10.0 Hz"},
                                {kFXChorusLFORate, 101, false, "12.0 Hz"},
                                {kFXChorusLFORate, 105, false, "20.0 Hz"},
                                {kFXChorusDepth, 3, false, "0.3 ms"},
                                {kFXChorusDepth, 250, false, "25.0 ms"},
                                {kFXChorusCenter, 500, false, "50.0 ms"},
                                {kFXChorusSpread, 0, false, "5"},
                                {kFXChorusSpread, 5, false, "M"},
                                {kFXChorusSpread, 10, false, "-5"},
                                {kFXReverbDecay, 0, false, "0.0 sec"},
                                {kFXReverbDecay, 37, false, "3.7 sec"},
                                {kFXReverbDecay, 100, false, "10.0 sec"},
                                {kFXReverbHFDamp, 0, false, "100 Hz"},
                                {kFXReverbHFDamp, 8, false, "900 Hz"},
                                {kFXReverbHFDamp, 9, false, "1.0 kHz"},
                                {kFXReverbHFDamp, 43, false, "4.4 kHz"},
                                {kFXReverbHFDamp, 44, false, "4.6 kHz"},
                                {kFXReverbHFDamp, 127, false, "21.2 kHz"},
                                {kFXReverbHFBW, 20, false, "2.1 kHz"},
                                // dump selector
                                {kDrumKitDumpUseBankProg, 0, false, "PERF EDIT KIT"},
                                {kDrumKitDumpUseBankProg, 1, false, "BANK/PROG"},
                            });
}

TEST(RackParamText, DrumKitDumpSelectorReadsTheNormalisedValue) {
    // A two-state parameter is plain 0 below normalised 1, but the dump engine selects the bank
    // for any normalised value other than 0, and the text follows the dump engine.
    const FakeModel model;
    char text[32] = "";
    // The formatter is called directly because valueText starts from a plain value, and the point
    // here is a normalised value lying between the two states.
    ASSERT_TRUE(
        formatRackParamValue(model, kDrumKitDumpUseBankProg, 0.5f, false, text, sizeof text));
    EXPECT_STREQ(text, "BANK/PROG");
}

TEST(RackParamText, OtherParametersAreLeftToTheGenericFormatting) {
    // The rows below use the minimum of each parameter, a plain value that is sure to lie in its
    // range. Leaving the buffer alone and returning false is what tells the caller to format the
    // value itself.
    const FakeModel model;
    for (const std::int32_t id :
         {std::int32_t{kPart1Vol}, part(16, kPart1Pan), std::int32_t{kSysPitchTable},
          std::int32_t{kSysTempo}, std::int32_t{kSysClockSource}, std::int32_t{kDrumKey1Bank},
          std::int32_t{kFXReverbDiff1}, std::int32_t{kFXChorusPhase},
          std::int32_t{kSoundPitchTable}, layer(9, kLayer1Vol), std::int32_t{kPerfDumpBank},
          std::int32_t{kPerfDumpUseBankProg}})
        EXPECT_EQ(valueText(model, id, rackParamTable()[id].min), kUntouched) << id;
    // Ids outside the device parameters are never written.
    char text[16] = "untouched";
    // Called directly with a fixed normalised value, because valueText would index the parameter
    // table with these ids.
    for (const std::int32_t id : {-1, 3126, 3500, 3725, 3847, 6000})
        EXPECT_FALSE(formatRackParamValue(model, id, 0.5f, false, text, sizeof text)) << id;
    // One look after the loop is enough: the buffer is shared by the calls above, so a write for
    // one of the ids would still show here.
    EXPECT_STREQ(text, kUntouched);
}

TEST(RackParamText, TextsAreCutToTheBufferAndTerminated) {
    const FakeModel model;
    // Filled without a terminator, so the zero that ends the string has to come from the
    // formatter. Of "PROGRAM", three characters and the terminator fit into four bytes.
    char text[4] = {'x', 'x', 'x', 'x'};
    ASSERT_TRUE(formatRackParamValue(model, kPart1PBUpRange, normalizedFor(kPart1PBUpRange, 14),
                                     false, text, sizeof text));
    EXPECT_STREQ(text, "PRO");
    // With a size of 0 there is no room even for the terminator, so the first byte must keep its
    // value.
    char untouched[2] = {'x', 'y'};
    formatRackParamValue(model, kPart1PBUpRange, 0.0f, false, untouched, 0);
    EXPECT_EQ(untouched[0], 'x');

    FakeModel named;
    named.perfName = "A Rather Long Performance";
    // Tag texts follow the same rule: eight bytes hold seven characters of the name and the
    // terminator. A cut text still counts as written, so the call returns true.
    char name[8];
    ASSERT_TRUE(formatRackTagText(named, kPerformanceName, name, sizeof name));
    EXPECT_STREQ(name, "A Rathe");
}

TEST(RackParamText, NumbersIgnoreTheProcessLocale) {
    // The printf family takes its decimal separator from LC_NUMERIC, and German uses a comma. The
    // call returns null when a locale is not installed, so a second spelling is tried before the
    // test is skipped.
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (!german) german = std::setlocale(LC_NUMERIC, "de_DE");
    if (!german) GTEST_SKIP() << "no German locale installed";
    const FakeModel model;
    // Both texts are made while the German locale is active and kept for comparison after it is
    // gone. Each has a decimal point that a locale-dependent conversion would turn into a comma.
    const std::string rate = valueText(model, kFXChorusLFORate, 55);
    const std::string damping = valueText(model, kFXReverbHFDamp, 127);
    // The locale belongs to the whole process, so it is put back before the checks; tests that run
    // later would otherwise inherit the German one.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(rate, "5.5 Hz");
    EXPECT_EQ(damping, "21.2 kHz");
}

// ---- Insert effects ----------------------------------------------------------------------------

TEST(RackParamText, ModulationDestinationNamesTheSelectedAlgorithmsParameter) {
    // The two insert effects get different algorithms, 9 and 33, so a text taken from the other
    // effect's algorithm is noticed.
    FakeModel model;
    model.plain[kFXInsertFXAlgo] = 9;    // "Stereo Chorus", 5 parameters
    model.plain[kSFXInsertFXAlgo] = 33;  // 32 parameters
    // With 5 parameters the valid destinations are 0 to 4. The destination itself can be set as
    // far as 31, and from 5 on it names nothing and shows a dash.
    expectValueTexts(model, {
                                {kFXModDest, 0, false, "name 9/0"},
                                {kFXModDest, 4, false, "name 9/4"},
                                {kFXModDest, 5, false, "-"},
                                {kFXModDest, 31, false, "-"},
                                {kSFXModDest, 31, false, "name 33/31"},
                            });
    // A negative algorithm has no parameters, so even destination 0 shows the dash. The dash is a
    // written text, unlike the untouched buffer that the range limits leave in the same situation.
    model.plain[kSFXInsertFXAlgo] = -1;  // no sound insert effect
    EXPECT_EQ(valueText(model, kSFXModDest, 0), "-");
}

TEST(RackParamText, ModulationRangeFollowsTheDestinationParameter) {
    // Three parameters work together here: the algorithm, the destination within it, and the limit
    // being formatted. The first two are read from the model, the third is passed in.
    FakeModel model;
    model.plain[kFXInsertFXAlgo] = 0;  // 12 parameters
    model.plain[kFXModDest] = 2;
    model.plain[kSFXInsertFXAlgo] = 9;
    model.plain[kSFXModDest] = 4;
    char text[32] = "";
    // The limit's own normalised value goes through the destination's range (0..200 here).
    ASSERT_TRUE(formatRackParamValue(model, kFXModDestMin, 0.25f, false, text, sizeof text));
    // The value 0.25 becomes 0.25 * 200 = 50 in the range of destination 2, whatever range the
    // limit parameter has in the table.
    EXPECT_STREQ(text, "fx 0/2 50");
    ASSERT_TRUE(formatRackParamValue(model, kSFXModDestMax, 1.0f, false, text, sizeof text));
    EXPECT_STREQ(text, "fx 9/4 200");

    // A destination beyond the algorithm's parameters, or no sound algorithm: generic text.
    model.plain[kFXModDest] = 12;
    model.plain[kSFXInsertFXAlgo] = -1;
    // Destination 12 is the first one past the twelve parameters, which are numbered 0 to 11.
    // Nothing could supply a range for the limit, so the buffer is left to the generic formatting.
    EXPECT_EQ(valueText(model, kFXModDestMax, 50), kUntouched);
    EXPECT_EQ(valueText(model, kSFXModDestMin, 50), kUntouched);
}

TEST(RackParamText, GenericInsertParametersShowTheSelectedAlgorithmsTexts) {
    FakeModel model;
    model.plain[kFXInsertFXAlgo] = 0;  // 12 parameters
    model.plain[kSFXInsertFXAlgo] = 33;
    // The current value of the algorithm's own parameter does not stand in for the value asked
    // about: a host asking for the text of another value gets that value's text.
    model.plain[insertFXParamId(kIFXAlgo1Param1, 0, 2)] = 7;
    char text[32] = "";
    // The name counts from 1 and the algorithm's index from 0, so Param3 is index 2. The value 0.5
    // gives 100; "fx 0/2 7" would mean that the stored value had been used instead.
    ASSERT_TRUE(formatRackParamValue(model, kFXInsertFXParam3, 0.5f, false, text, sizeof text));
    EXPECT_STREQ(text, "fx 0/2 100");
    // The last parameter the algorithm has, index 11.
    ASSERT_TRUE(formatRackParamValue(model, kFXInsertFXParam12, 0.0f, false, text, sizeof text));
    EXPECT_STREQ(text, "fx 0/11 0");
    ASSERT_TRUE(formatRackParamValue(model, kSFXInsertFXParam32, 1.0f, false, text, sizeof text));
    EXPECT_STREQ(text, "fx 33/31 200");

    // Index 12 is past the end of a 12-parameter algorithm, so this slot has no meaning at the
    // moment and falls back to the generic text.
    EXPECT_EQ(valueText(model, kFXInsertFXParam13, 10), kUntouched);
    model.plain[kSFXInsertFXAlgo] = -1;
    EXPECT_EQ(valueText(model, kSFXInsertFXParam1, 10), kUntouched);
}

TEST(RackParamText, BlockIdsAreShownByTheirAlgorithmAndIndex) {
    FakeModel model;
    // The ids of a block are packed by the parameter count of each algorithm, with no padding to
    // 32. Algorithm 0 has 12 parameters, so first id + 11 is its last one and first id + 12 is
    // already parameter 0 of algorithm 1. Both blocks end with algorithm 39, parameter 31.
    const struct {
        std::int32_t id;
        float plain;
        const char* text;
    } cases[] = {
        {kIFXAlgo1Param1, 3, "fx 0/0 3"},
        {kIFXAlgo1Param1 + 11, 4, "fx 0/11 4"},
        {kIFXAlgo1Param1 + 12, 5, "fx 1/0 5"},
        {kIFXAlgo40Param32, 6, "fx 39/31 6"},
        {kSIFXAlgo1Param1, 7, "fx 0/0 7"},
        {insertFXParamId(kSIFXAlgo1Param1, 9, 4), 8, "fx 9/4 8"},
        {kSIFXAlgo40Param32, 9, "fx 39/31 9"},
    };
    // The values are stored before the first text is read, and each id has a different one, so
    // reading a neighbouring id would show another case's number. Tags print the stored plain
    // value without the 0..200 mapping.
    for (const auto& c : cases) model.plain[c.id] = c.plain;
    for (const auto& c : cases) EXPECT_EQ(tagText(model, c.id), c.text) << c.id;
}

// ---- Control tags ------------------------------------------------------------------------------

TEST(RackParamText, TagsShowNamesAndLiveValues) {
    FakeModel model;
    // The first and last layers are both named, which checks the two ends of the run of waveform
    // tags.
    model.waveNames[0] = "GRAND PIANO";
    model.waveNames[15] = "STRINGS";
    model.layerNames[0] = "Bass";
    // Layer names are cut to 16 characters even when the buffer has room for more: "A Layer Name
    // Lon" is exactly 16 long.
    model.layerNames[2] = "A Layer Name Longer Than Sixteen";
    // The fraction is dropped, not rounded, so 100.7 shows as "100 ms".
    model.throttle = 100.7;
    // Pitch bend is signed, and -8192 is its lowest 14-bit value. Each tag asked about below needs
    // an entry here because the fake looks it up with at().
    model.controllers = {{kPitchBend, -8192}, {kModWheel, 64}, {kCtrl1, 0}, {kCtrl4, 127}};
    const struct {
        std::int32_t id;
        const char* text;
    } cases[] = {
        {kLayer1Waveform, "GRAND PIANO"},
        {kLayer16Waveform, "STRINGS"},
        {kLayer1Name, "Bass"},
        {kLayer3Name, "A Layer Name Lon"},
        {kPerformanceName, "Perf"},
        {kSoundName, "Snd"},
        {kDrumKitName, "Kit"},
        {kSysexThrottle, "100 ms"},
        {kPitchBend, "-8192"},
        {kModWheel, "64"},
        {kCtrl1, "0"},
        {kCtrl4, "127"},
    };
    for (const auto& c : cases) EXPECT_EQ(tagText(model, c.id), c.text) << c.id;
}

TEST(RackParamText, SelectedLayerShowsItsNumberAndName) {
    FakeModel model;
    // Only the name is cut to 16 characters; the number and separator in front of it come on top
    // of that.
    model.layerNames[2] = "A Layer Name Longer Than Sixteen";
    model.layerNames[15] = "Top";
    model.selected = 2;
    EXPECT_EQ(tagText(model, kGUISelectedLayer), "3 : A Layer Name Lon");
    model.selected = 15;
    EXPECT_EQ(tagText(model, kGUISelectedLayer), "16 : Top");
    // These are the first values outside 0 to 15 on either side. The range has to be checked
    // before the layer name is requested, since the fake throws for both.
    for (const std::int32_t none : {-1, 16}) {
        model.selected = none;
        EXPECT_EQ(tagText(model, kGUISelectedLayer), kUntouched);
    }
}

TEST(RackParamText, OtherIdsLeaveTheTagBufferUnchanged) {
    const FakeModel model;
    // The list includes device parameter ids such as 0 and 1280. Their texts come from
    // formatRackParamValue, so the tag formatter must refuse them just as it refuses ids in the
    // gaps between the tag groups.
    for (const std::int32_t id : {-1, 0, 1280, 3125, 3126, 3499, 3500, 3564, 3565, 3613, 3741, 3845,
                                  3846, 5449, 5999, 6064, 7000})
        EXPECT_EQ(tagText(model, id), kUntouched) << id;
}

// ---- Parameter names ---------------------------------------------------------------------------

TEST(RackParamText, NamesOfBlockIdsWaveformTagsAndDeviceParameters) {
    const FakeModel model;
    // Names come from different places. Ids in the insert-effect blocks are split into algorithm
    // and index and answered by the model, hence "name 8/16", while the other rows have names that
    // do not depend on the model.
    const struct {
        std::int32_t id;
        const char* text;
    } cases[] = {
        {kIFXAlgo1Param1, "name 0/0"},
        {kSIFXAlgo40Param32, "name 39/31"},
        {insertFXParamId(kIFXAlgo1Param1, 8, 16), "name 8/16"},
        {kLayer1Waveform, "Layer 1 Waveform"},
        {kLayer16Waveform, "Layer 16 Waveform"},
        {kSysPBDownRange, "System Pitch Bend Down Range"},
        {part(16, kPart1Vol), "Part 16 Volume"},
        {kDrumKitFinderCat, "Sound Finder Category"},
        {kKeyboardChan, "Keyboard Channel"},
    };
    for (const auto& c : cases) {
        // A fresh buffer for each case keeps a name left by the previous id from passing for this
        // one.
        char text[64] = "untouched";
        EXPECT_TRUE(rackParamName(model, c.id, text, sizeof text)) << c.id;
        EXPECT_STREQ(text, c.text) << c.id;
    }
    // An id without a name gives false and an unchanged buffer, the same contract as the two
    // formatters.
    for (const std::int32_t id : {-1, 3126, 3500, 3724, 3741, 5449, 6000}) {
        char text[16] = "untouched";
        EXPECT_FALSE(rackParamName(model, id, text, sizeof text)) << id;
        EXPECT_STREQ(text, kUntouched) << id;
    }
}

// ---- Program and wave names --------------------------------------------------------------------

constexpr const char* kFactoryBanks = R"({
    "Presets": {"Ignored": 2},
    "ROM004": {"Grand": 0, "Strings": 2, "Rock Kit": {"progNum": 5, "isDrumKit": true}},
    "ROM005": {"Pad": 2, "Broken": "2", "Empty": {}},
    "X99999999999999999999": {"Overflow": 2},
    "List": [1, 2, 3]
})";

// A wave code packs two 16-bit numbers as high * 65536 + low: 227278848 is 3468 * 65536 + 0, and
// 65541 is 1 * 65536 + 5. The same code appears again under USER to test which name wins, and a
// plain number stands where a category object is expected.
constexpr const char* kWaves = R"({
    "FACTORY": {
        "KEYBOARD": {"GRAND PIANO": 227278848, "E PIANO": 65541},
        "NOT A CATEGORY": 7
    },
    "USER": {"MINE": {"COPY OF PIANO": 227278848, "ODD": 70000}}
})";

struct TestSound {
    std::string name;
};
// Being local to this test, the type can only be accepted by rackUserBankProgramName if that
// function is a template. Banks are found by number, sounds by their position in the vector.
struct TestBank {
    std::int32_t number;
    std::vector<TestSound> sounds;
};

// A program is stored either as a plain number or as an object with a progNum member, and both
// kinds must be found: "Grand" is 0 in the first form, "Rock Kit" is 5 in the second.
TEST(RackProgramNames, FactoryNamesComeFromTheMemberWhoseDigitsNameTheBank) {
    const JsonPtr tree = parseJson(kFactoryBanks);
    ASSERT_TRUE(tree);
    EXPECT_EQ(factoryProgramName(tree.get(), 4, 0), "Grand");
    EXPECT_EQ(factoryProgramName(tree.get(), 4, 2), "Strings");
    EXPECT_EQ(factoryProgramName(tree.get(), 4, 5), "Rock Kit");
    EXPECT_EQ(factoryProgramName(tree.get(), 5, 2), "Pad");
    EXPECT_EQ(factoryProgramName(tree.get(), 4, 3), "");
    // No member stands for bank 6. One member has a run of twenty digits, too large for a 64-bit
    // integer, and another holds a list; neither may be taken for a match.
    EXPECT_EQ(factoryProgramName(tree.get(), 6, 2), "");
    EXPECT_EQ(factoryProgramName(tree.get(), 0, 2), "");  // a name without digits is no bank
    // A null tree stands for a resource that could not be loaded and gives an empty name, as does
    // a tree whose top level is not an object.
    EXPECT_EQ(factoryProgramName(nullptr, 4, 2), "");
    const JsonPtr notAnObject = parseJson("[1, 2]");
    EXPECT_EQ(factoryProgramName(notAnObject.get(), 1, 2), "");
}

TEST(RackProgramNames, WaveNamesComeFromTheFirstWaveWithTheCode) {
    const JsonPtr tree = parseJson(kWaves);
    ASSERT_TRUE(tree);
    // The low half of the code comes first, then the high half. FACTORY is ahead of USER in the
    // tree, so the name found is "GRAND PIANO" and not the copy.
    EXPECT_EQ(findWaveName(tree.get(), 0, 3468), "GRAND PIANO");
    EXPECT_EQ(findWaveName(tree.get(), 5, 1), "E PIANO");
    // 70000 - 65536 = 4464 is the low half, with 1 as the high half, and the wave is found
    // although it sits in the USER group.
    EXPECT_EQ(findWaveName(tree.get(), 70000 - 65536, 1), "ODD");
    // The number 7 sits where a category should be, so it must not be matched as if it were a
    // wave.
    EXPECT_EQ(findWaveName(tree.get(), 7, 0), "");
    // Both halves have to match: 3468 alone, with 1 as the low half, finds nothing.
    EXPECT_EQ(findWaveName(tree.get(), 1, 3468), "");
    EXPECT_EQ(findWaveName(nullptr, 0, 3468), "");
}

TEST(RackProgramNames, UserBanksAreOneAndNinetySixOnward) {
    for (const std::int32_t bank : {1, 96, 100, 127}) EXPECT_TRUE(isUserSoundBank(bank)) << bank;
    // These values lie next to the limits: 0 and 2 around the single bank 1, 95 below the upper
    // range and 128 above it.
    for (const std::int32_t bank : {-1, 0, 2, 4, 95, 128}) EXPECT_FALSE(isUserSoundBank(bank));

    // The second bank has number 96 but position 1, so a lookup by position instead of by number
    // would fail.
    const std::vector<TestBank> banks = {{1, {{"First"}, {"Second"}}}, {96, {{"Other"}}}};
    EXPECT_EQ(rackUserBankProgramName(banks, 1, 1), "Second");
    EXPECT_EQ(rackUserBankProgramName(banks, 96, 0), "Other");
    EXPECT_EQ(rackUserBankProgramName(banks, 96, 1), "");  // slot beyond the bank's sounds
    EXPECT_EQ(rackUserBankProgramName(banks, 96, -1), "");
    // 97 is a user bank number, but no such bank is in the list. An empty name covers this case
    // too.
    EXPECT_EQ(rackUserBankProgramName(banks, 97, 0), "");
}

// A model that looks names up the way the plug-in object does: user banks from its bank list,
// every other bank from the factory-banks resource.
class BankModel : public FakeModel {
public:
    std::vector<TestBank> banks;
    // Each model owns its own parsed tree, so a test can drop it with reset() to act as if the
    // resource were absent.
    JsonPtr factory = parseJson(kFactoryBanks);

    // Both lookups answer an unknown program with an empty string, which the patch name tags take
    // as the sign to show numbers.
    std::string getProgramName(std::int32_t bank, std::int32_t program) const override {
        return isUserSoundBank(bank) ? rackUserBankProgramName(banks, bank, program)
                                     : factoryProgramName(factory.get(), bank, program);
    }
};

TEST(RackProgramNames, PatchNameTagsShowBankNamesOrTheBankAndProgramNumbers) {
    BankModel model;
    model.banks = {{1, {{"Mine 0"}, {"Mine 1"}}}, {100, {{""}, {"Late"}}}};
    // Sets a bank and program the way the formatter sees them, as two float parameter values in
    // the model. The lambda holds the model by reference, so each call changes what the next
    // tagText reads.
    const auto select = [&model](std::int32_t bankId, std::int32_t progId, float bank,
                                 float program) {
        model.plain[bankId] = bank;
        model.plain[progId] = program;
    };
    const std::int32_t part3Bank = part(3, kPart1Bank), part3Prog = part(3, kPart1Prog);
    const std::int32_t key64Bank = kDrumKeyParams.idFor(63, kDrumKey1Bank);
    const std::int32_t key64Prog = kDrumKeyParams.idFor(63, kDrumKey1Prog);

    select(part3Bank, part3Prog, 4, 2);
    EXPECT_EQ(tagText(model, kPart3PatchName), "Strings");
    select(part3Bank, part3Prog, 1, 1);
    EXPECT_EQ(tagText(model, kPart3PatchName), "Mine 1");
    // Bank 4 exists but has no program 7, so the numbers appear instead, each padded with zeros to
    // three digits.
    select(part3Bank, part3Prog, 4, 7);
    EXPECT_EQ(tagText(model, kPart3PatchName), "004 : 007");
    select(part3Bank, part3Prog, 100, 0);  // a user slot without a name
    EXPECT_EQ(tagText(model, kPart3PatchName), "100 : 000");
    // Part 1 was not set, so its bank and program read as 0. This also shows that each tag reads
    // its own part and not the one selected above.
    EXPECT_EQ(tagText(model, kPart1PatchName), "000 : 000");

    select(key64Bank, key64Prog, 4, 5);
    // The drum-key tags follow one another by key, so the first tag + 63 belongs to key 64, whose
    // bank and program were set through group index 63.
    EXPECT_EQ(tagText(model, kDrumKey1PatchName + 63), "Rock Kit");
    select(key64Bank, key64Prog, 100, 1);
    EXPECT_EQ(tagText(model, kDrumKey1PatchName + 63), "Late");
    // There is no bank 11 in the factory tree, and 127 already has three digits, so only the bank
    // is padded.
    select(key64Bank, key64Prog, 11, 127);
    EXPECT_EQ(tagText(model, kDrumKey1PatchName + 63), "011 : 127");

    // Without the factory resource every factory name falls back to the numbers.
    model.factory.reset();
    // The same selection gave "Strings" at the start of the test, so only the missing tree
    // explains the different text.
    select(part3Bank, part3Prog, 4, 2);
    EXPECT_EQ(tagText(model, kPart3PatchName), "004 : 002");
}

}  // namespace
}  // namespace tobrace
