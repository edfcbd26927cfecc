/*
 * Checks the plug-in base class through a small test product, a fake host that logs its callbacks
 * and an editor that records what it is told. A parameter change goes to the current value, the
 * current program, the current A/B snapshot and the editor, while the host hears of it only
 * through the automating calls, program changes and recalls. Many tests therefore compare the
 * order of entries in the host's log with the values left behind. The rest cover display texts,
 * pins, processing, editor lifetime and setters running on several threads. Index and range errors
 * are expected to leave state alone and give fixed answers.
 */
#include "core/PlugBase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/FakeHost.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testsupport::FakeHost;

namespace {

ParamInfo row(const char* name, const char* unit, float value, float min, float max,
              std::int32_t kind, std::int32_t group = 0) {
    ParamInfo info{};
    // The record starts zeroed and at most size - 1 characters are copied, so name and unit end
    // with a zero even when they are cut.
    std::strncpy(info.name, name, sizeof info.name - 1);
    std::strncpy(info.unit, unit, sizeof info.unit - 1);
    // Value, min and max are in plain units. The normalized field stays 0 here and is filled in
    // when a plug-in object is built from the table.
    info.value = value;
    info.min = min;
    info.max = max;
    info.kind = kind;
    info.group = group;
    return info;
}

// The product table of the fixture: a filter cutoff, a transpose in whole semitones, a switch,
// and the A/B selector (used only by the A/B tests).
std::vector<ParamInfo> productTable() {
    // Row order fixes the parameter numbers used below. The rows differ in kind so that
    // continuous, whole-number and two-state rules each meet a parameter.
    return {row("Cutoff", "Hz", 1000, 20, 20000, kCurveLinear, 3),
            row("Transpose", "semitones", 0, -50, 49, kCurveInteger),
            row("Switch", "Off/On", 1, 0, 1, kCurveTwoState),
            row("A/B", "", 0, 0, 1, kCurveInteger)};
}

// These must follow the rows of productTable, since a parameter is known only by its position
// there.
constexpr VstInt32 kCutoff = 0, kTranspose = 1, kSwitch = 2, kABSelect = 3;
constexpr VstInt32 kExtraValues = 2;  // the product's values beyond the parameters

// Keeps each value it hears in order. The plug-in object deletes it, so tests hold a plain pointer
// that is good only while that object lives.
class RecordingEditor : public AEffEditor {
public:
    explicit RecordingEditor(AudioEffect* effect) : AEffEditor(effect) {}
    ~RecordingEditor() override {
        // An editor may still read its plug-in object while it is deleted.
        if (effect) lastSeenOnDelete = effect->getParameter(0);
    }
    void setParameter(VstInt32 index, float value) override {
        // Setters may run on any thread, and growing the vector from two at once would corrupt it.
        std::lock_guard guard(lock);
        values.emplace_back(index, value);
    }
    void idle() override { ++idles; }

    std::mutex lock;
    std::vector<std::pair<VstInt32, float>> values;
    int idles = 0;
    // Static, because it is read after the editor is gone. The start value -1 lies outside 0..1
    // and so shows that no destructor has stored a parameter yet.
    static inline float lastSeenOnDelete = -1.0f;
};

// The smallest product that can be built: its process bodies log instead of computing, its hooks
// record their arguments, and the using lines open protected state to the tests.
class TestPlug : public PlugBase {
public:
    // The base receives a pointer into the caller's vector and writes normalised defaults there,
    // so the table is taken by non-const reference. The value count exceeds the parameter count by
    // kExtraValues.
    TestPlug(std::vector<ParamInfo>& table, VstInt32 numPrograms = 2)
        : PlugBase(FakeHost::callback, numPrograms, static_cast<VstInt32>(table.size()),
                   fourCharCode('Q', 'T', 'S', 'T'), table.data(),
                   static_cast<VstInt32>(table.size()) + kExtraValues) {}

    void processBody(float**, float**, VstInt32 frames, float mix) override {
        // The buffers are not touched, so tests can pass null ones. std::to_string prints six
        // decimals, hence "mix 0.000000" in the expected lines.
        body.push_back("float " + std::to_string(frames) + " mix " + std::to_string(mix));
    }
    void processDoubleBody(double**, double**, VstInt32 frames, double mix) override {
        body.push_back("double " + std::to_string(frames) + " mix " + std::to_string(mix));
    }
    bool getProductString(char* text, std::size_t size) override {
        vstCopyText(text, size, "Testbrace");
        return true;
    }
    void onStateChanged(bool firstChange) override {
        // The count is atomic and stands apart from the list, so the thread test can read a total
        // without looking through the vector.
        firstChanges += firstChange ? 1 : 0;
        // A vector of bool packs several entries into one word, so even writes to different
        // entries need the lock.
        std::lock_guard guard(lock);
        stateChanges.push_back(firstChange);
    }
    void onOfflineChanged(bool isOffline) override { offlineChanges.push_back(isOffline); }

    RecordingEditor* attachEditor() {
        // Ownership passes to the plug-in object with setEditor, so no test deletes the editor.
        auto* recording = new RecordingEditor(this);
        setEditor(recording);
        return recording;
    }

    using PlugBase::abParamIndex;
    using PlugBase::abSlots;
    using PlugBase::allocateABSlots;
    using PlugBase::applyingProgram;
    using PlugBase::gesturesOff;
    using PlugBase::notifyHostOnRecall;
    using PlugBase::params;
    using PlugBase::processedFrames;
    using PlugBase::programs;
    using PlugBase::unitNames;

    std::vector<std::string> body;
    std::mutex lock;
    std::vector<bool> stateChanges;
    std::atomic<int> firstChanges{0};
    std::vector<bool> offlineChanges;
};

// The plug-in object is declared last: its constructor needs the table, and it is destroyed before
// the host it calls.
class PlugBaseTest : public ::testing::Test {
protected:
    FakeHost host;
    std::vector<ParamInfo> table = productTable();
    TestPlug plug{table};
};

TEST_F(PlugBaseTest, ConstructionCopiesTheTableWithNormalisedDefaults) {
    AEffect* record = plug.getAeffect();
    EXPECT_EQ(record->numInputs, 2);
    EXPECT_EQ(record->numOutputs, 2);
    EXPECT_EQ(record->uniqueID, fourCharCode('Q', 'T', 'S', 'T'));
    EXPECT_EQ(record->flags, effFlagsCanMono | effFlagsCanReplacing | effFlagsCanDoubleReplacing);
    EXPECT_EQ(record->version, 1);

    // A linear range divides by max - min, here 980 / 19980, about 0.049. Transpose counts its 100
    // whole steps instead: (0 + 50) / 100 = 0.5.
    const float cutoffDefault = (1000.0f - 20.0f) / 19980.0f;
    const float expected[] = {cutoffDefault, 0.5f, 1.0f, 0.0f};
    for (VstInt32 i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(table[i].normalized, expected[i]) << i;  // written into the product table
        EXPECT_FLOAT_EQ(plug.getParameterDefault(i), expected[i]) << i;
        EXPECT_FLOAT_EQ(plug.getParameter(i), expected[i]) << i;
        // Exact equality: the plain default has to come back as given, without the rounding of a
        // trip through the normalised value.
        EXPECT_EQ(plug.getParameterPlain(i), table[i].value) << i;
    }
    ASSERT_EQ(plug.programs.size(), 2u);
    for (const ProgramRecord& program : plug.programs) {
        EXPECT_STREQ(program.name, "-");
        // Four parameters and two extra values make six. The extras have no table row and start at
        // 0, as the last two checks of the loop show.
        ASSERT_EQ(program.values.size(), 4u + kExtraValues);
        EXPECT_FLOAT_EQ(program.values[0], cutoffDefault);
        EXPECT_EQ(program.values[1], 0.5f);
        EXPECT_EQ(program.values[4], 0.0f);
        EXPECT_EQ(program.values[5], 0.0f);
    }
    ASSERT_EQ(plug.getChannelNames().size(), 2u);
    EXPECT_EQ(plug.getChannelNames()[0].name, "Left");
    EXPECT_EQ(plug.getChannelNames()[1].altName, "Side");
    EXPECT_EQ(plug.getParameterGroup(kCutoff), 3);
    EXPECT_THAT(host.trace(), IsEmpty());
}

TEST_F(PlugBaseTest, QueriesOutsideTheTableAnswerFixedDefaults) {
    // The text calls must write nothing for a bad index, so this word has to survive all three
    // rounds.
    char text[16] = "untouched";
    // One below the first index, the first one past the end, and one far outside.
    for (const VstInt32 bad : {-1, 4, 100000}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(plug.getParameterDefault(bad), 0.0f);
        EXPECT_EQ(plug.getParameter(bad), 0.0f);
        EXPECT_EQ(plug.getParameterNormalized(bad), 0.0f);
        EXPECT_EQ(plug.getParameterPlain(bad), 0.0f);
        EXPECT_EQ(plug.normalizedToPlain(bad, 0.5f), 0.0f);
        EXPECT_EQ(plug.plainToNormalized(bad, 0.5f), 0.0f);
        EXPECT_EQ(plug.getParameterKind(bad), -1);
        EXPECT_EQ(plug.getParameterMin(bad), 0.0f);
        EXPECT_EQ(plug.getParameterMax(bad), 1.0f);
        EXPECT_EQ(plug.getParameterNumSteps(bad), 0);
        EXPECT_EQ(plug.getParameterStepMultiple(bad), 1);
        EXPECT_EQ(plug.getParameterGroup(bad), 0);
        // The value itself comes back here, not a fixed default, so a caller can pass on the
        // result without checking the index.
        EXPECT_EQ(plug.convertIntegerRange(bad, 0.3f, true), 0.3f);
        plug.getParameterName(bad, text, sizeof text);
        plug.getParameterDisplay(bad, text, sizeof text);
        EXPECT_STREQ(text, "untouched");
    }
    // Both ends count: 49 - (-50) + 1 = 100 values.
    EXPECT_EQ(plug.getParameterNumSteps(kTranspose), 100);
    EXPECT_EQ(plug.getParameterKind(kSwitch), kCurveTwoState);
}

TEST_F(PlugBaseTest, SetParameterStoresEverywhereAndNeverCallsTheHost) {
    RecordingEditor* editor = plug.attachEditor();
    plug.setParameter(kTranspose, 0.75f);
    EXPECT_EQ(plug.getParameter(kTranspose), 0.75f);
    // 0.75 of 100 steps is 75, counted from -50, which gives plain 25.
    EXPECT_EQ(plug.getParameterPlain(kTranspose), 25.0f);
    EXPECT_EQ(plug.programs[0].values[kTranspose], 0.75f);
    EXPECT_EQ(plug.programs[1].values[kTranspose], 0.5f);  // only the current program
    EXPECT_TRUE(plug.isParamChanged(kTranspose));
    EXPECT_FALSE(plug.isParamChanged(kCutoff));

    plug.setParameter(kTranspose, 0.25f);  // a second change of the same parameter
    plug.setParameter(9, 0.5f);            // outside the table: only the editor hears of it
    // The flag says whether the parameter changes for the first time in this round: true for 0.75,
    // false for 0.25. Index 9 adds no entry.
    EXPECT_THAT(plug.stateChanges, ElementsAre(true, false));
    EXPECT_THAT(editor->values, ElementsAre(std::pair<VstInt32, float>{kTranspose, 0.75f},
                                            std::pair<VstInt32, float>{kTranspose, 0.25f},
                                            std::pair<VstInt32, float>{9, 0.5f}));
    EXPECT_THAT(host.trace(), IsEmpty());

    // resume starts a new round of first changes.
    plug.resume();
    EXPECT_THAT(host.trace(), ElementsAre("processLevel", "wantMidi 1"));
    // resume empties the changed set, so the next set of the same parameter counts as a first
    // change again.
    EXPECT_FALSE(plug.isParamChanged(kTranspose));
    plug.setParameter(kTranspose, 0.5f);
    EXPECT_THAT(plug.stateChanges, ElementsAre(true, false, true, true));
}

TEST_F(PlugBaseTest, SetParameterAutomatedTellsTheHost) {
    plug.setParameterAutomated(kCutoff, 0.5f);
    EXPECT_EQ(plug.getParameter(kCutoff), 0.5f);
    // One automate call and no begin or end: this path is not a gesture.
    EXPECT_THAT(host.trace(), ElementsAre("automate 0 0.5"));
}

TEST_F(PlugBaseTest, SetProgramAppliesQuantisedValuesAndNotifiesTheHost) {
    // 0.503 * 100 - 50 is 0.3, which falls to plain 0 and so becomes 0.5. The step is written back
    // into the program too, not just into the current value.
    plug.programs[1].values[kTranspose] = 0.503f;  // between two steps: plain 0
    plug.programs[1].values[kSwitch] = 0.6f;       // two-state: Off
    plug.setProgram(1);
    EXPECT_EQ(plug.getProgram(), 1);
    EXPECT_EQ(plug.programs[1].values[kTranspose], 0.5f);
    EXPECT_EQ(plug.getParameter(kSwitch), 0.0f);
    EXPECT_EQ(plug.getParameterPlain(kTranspose), 0.0f);
    EXPECT_FALSE(plug.applyingProgram);
    EXPECT_EQ(plug.stateChanges.back(), true);
    // The cutoff is no short decimal, so its expected text comes from the same formatter as the
    // log, not from a literal.
    const std::string cutoff =
        testsupport::HostCall{0, 0, 0, plug.getParameter(kCutoff), {}}.text();
    EXPECT_THAT(host.trace(),
                ElementsAre("prch 1", "beginEdit 0", cutoff, "endEdit 0", "beginEdit 1",
                            "automate 1 0.5", "endEdit 1", "beginEdit 2", "automate 2 0",
                            "endEdit 2", "beginEdit 3", "automate 3 0", "endEdit 3"));
}

// A continuous value has no step: it is applied as stored (the way through its plain value
// would move it by float rounding, and a saved state would change each time it is loaded), only
// kept inside 0..1.
TEST_F(PlugBaseTest, SetProgramKeepsContinuousValuesExactly) {
    // Covers 0 to 0.999 in fine steps. Program 1 is already current after the first round, so this
    // also shows that setting it again reapplies the stored values.
    for (int k = 0; k <= 1000; ++k) {
        const float value = static_cast<float>(k) / 1000.0f * 0.999f;
        plug.programs[1].values[kCutoff] = value;
        plug.setProgram(1);
        ASSERT_EQ(plug.getParameter(kCutoff), value) << k;
    }
    for (const float outside : {-0.5f, 1.5f, std::nanf("")}) {
        plug.programs[1].values[kCutoff] = outside;
        plug.setProgram(1);
        // NaN fails every comparison, so the condition picks 0 for it, the same as for -0.5; only
        // 1.5 ends at 1.
        EXPECT_EQ(plug.getParameter(kCutoff), outside > 1.0f ? 1.0f : 0.0f) << outside;
    }
}

TEST_F(PlugBaseTest, SetProgramOutsideTheListDoesNothing) {
    // 2 is the number of programs and thus the first index outside; the list ends at 1.
    for (const VstInt32 bad : {-1, 2, 64}) plug.setProgram(bad);
    EXPECT_EQ(plug.getProgram(), 0);
    EXPECT_THAT(host.trace(), IsEmpty());
    EXPECT_THAT(plug.stateChanges, IsEmpty());
}

TEST_F(PlugBaseTest, GesturesOffSilencesBeginAndEndButNotAutomation) {
    plug.gesturesOff = true;
    plug.setProgram(0);
    // The last argument is skipUndo. It decides about the undo entry only, so both edits must look
    // alike to the host.
    plug.setParameterWithEdit(kSwitch, 1.0f, true);
    plug.setParameterWithEdit(kSwitch, 0.0f, false);
    // false reports that no gesture was opened at the host.
    EXPECT_FALSE(plug.beginEdit(kSwitch));
    EXPECT_THAT(
        host.trace(),
        ElementsAre("prch 0", testsupport::HostCall{0, 0, 0, plug.getParameter(kCutoff), {}}.text(),
                    "automate 1 0.5", "automate 2 1", "automate 3 0", "automate 2 1",
                    "automate 2 0"));
}

TEST_F(PlugBaseTest, EditsAreCompleteHostGestures) {
    plug.setParameterWithEdit(kSwitch, 1.0f, true);
    plug.setParameterWithEdit(kSwitch, 0.0f, false);
    plug.setParameterPlain(kTranspose, 0.0f, true);  // plain 0 = normalised 0.5
    plug.setParameterAsUndoGroup(kCutoff, 0.25f, false);
    // Plain 24 becomes (24 + 50) / 100 = 0.74, the value in the last automate line.
    plug.setParameterPlainAsUndoGroup(kTranspose, 24.0f, false);
    EXPECT_EQ(plug.getParameterPlain(kTranspose), 24.0f);
    EXPECT_THAT(host.trace(), ElementsAre("beginEdit 2", "automate 2 1", "endEdit 2",     //
                                          "beginEdit 2", "automate 2 0", "endEdit 2",     //
                                          "beginEdit 1", "automate 1 0.5", "endEdit 1",   //
                                          "beginEdit 0", "automate 0 0.25", "endEdit 0",  //
                                          "beginEdit 1", "automate 1 0.74", "endEdit 1"));
}

TEST_F(PlugBaseTest, RawDeviceValuesAreSignExtendedOnlyForSignedRanges) {
    // width is the number of bytes the device sent. It tells which bit is the sign: 0xFF in one
    // byte is -1, while 0x1E has that bit clear and stays 30.
    struct Case {
        VstInt32 index, raw, width;
        float plain;
    };
    // Transpose has a negative minimum, so its raw values are signed. Cutoff starts at 20 and
    // reads 0xFF as 255; 0xFFFF is 65535 and stops at the maximum 20000.
    for (const Case c : {Case{kTranspose, 0xFF, 1, -1}, Case{kTranspose, 0xFFFE, 2, -2},
                         Case{kTranspose, -3, 4, -3}, Case{kTranspose, 0x1E, 1, 30},
                         Case{kCutoff, 0xFF, 1, 255}, Case{kCutoff, 0xFFFF, 2, 20000}}) {
        plug.setParameterFromRawValue(c.index, c.raw, c.width);
        // The tolerance is for the continuous cutoff, whose plain value passes through a
        // normalised float and back.
        EXPECT_NEAR(plug.getParameterPlain(c.index), c.plain, 1e-3f)
            << c.raw << " width " << c.width;
    }
}

TEST_F(PlugBaseTest, ProgramNamesAreCutAndBadNumbersAreHarmless) {
    const std::string longName(80, 'n');
    plug.setProgramName(longName.c_str());
    // Larger than the 63 characters expected, so the cut comes from the stored name and not from
    // this buffer.
    char text[80];
    plug.getProgramName(text, sizeof text);
    EXPECT_EQ(std::string(text), std::string(63, 'n'));

    plug.setProgramNameIndexed("Second", 1);
    // Index 2 is one past the last program and the call must change nothing.
    plug.setProgramNameIndexed("Nowhere", 2);
    EXPECT_TRUE(plug.getProgramNameIndexed(0, 1, text, sizeof text));
    EXPECT_STREQ(text, "Second");
    EXPECT_FALSE(plug.getProgramNameIndexed(0, 2, text, sizeof text));
    EXPECT_FALSE(plug.getProgramNameIndexed(0, -1, text, sizeof text));

    // A current program number outside the list must not reach past the programs.
    plug.setCurrentProgramIndex(7);
    // With no valid current program the value still reaches the live parameter; just the copy into
    // a program is left out.
    plug.setParameter(kSwitch, 0.0f);
    EXPECT_EQ(plug.getParameter(kSwitch), 0.0f);
    plug.setProgramName("x");
    plug.getProgramName(text, sizeof text);
    EXPECT_STREQ(text, "");
}

// The display texts of each unit and kind, with the default precision unless given.
TEST(PlugBaseDisplay, TextsFollowUnitKindAndPrecision) {
    FakeHost host;
    std::vector<ParamInfo> table = {
        row("Freq", "Hz", 0, 0, 20000, kCurveLinear),
        row("Level", "dB", 0, -96, 12, kCurveLinear),
        row("Mix", "%", 0, 0, 100, kCurveLinear),
        row("Bend", "semitones", 0, -2000, 2000, kCurveLinear),
        row("Coarse", "semitones", 0, -50, 49, kCurveInteger),
        row("Fine", "cents", 0, 0, 120, kCurveIntegerSteps6),
        row("Oct", "st", 0, -24, 24, kCurveIntegerSteps12),
        row("Mute", "Off/On", 0, 0, 1, kCurveTwoState),
        row("Plain", "", 0, 0, 1, kCurveLinear),
    };
    TestPlug plug(table, 1);
    // The precision is the number of decimals, and -1 asks for the default of the unit.
    struct Case {
        VstInt32 index;
        float plain;
        VstInt32 precision;
        const char* text;
    };
    // The default depends on unit and size: Hz shows none, kHz one, dB two, and semitones two
    // below 1000 in magnitude. 1000 stays in Hz while 1000.5 becomes "1.0 kHz". Whole-number kinds
    // ignore the precision, as -50 with 3 decimals shows. Off and On are the two halves of the
    // unit text, and an empty unit still leaves its space.
    const Case cases[] = {
        {0, 1000.0f, -1, "1000 Hz"},
        {0, 1000.5f, -1, "1.0 kHz"},
        {0, 440.0f, 2, "440.00 Hz"},
        {0, 12346.0f, 2, "12.35 kHz"},
        {1, -3.7f, -1, "-3.70 dB"},
        {1, -3.7f, 0, "-4 dB"},
        {2, 50.0f, -1, "50 %"},
        {2, 12.5f, 1, "12.5 %"},
        {3, 440.0f, -1, "440.00 semitones"},
        {3, 1000.0f, -1, "1000 semitones"},
        {3, 999.99f, -1, "999.99 semitones"},
        {3, -1000.0f, 1, "-1000.0 semitones"},
        {4, 0.0f, -1, "0 semitones"},
        {4, -50.0f, 3, "-50 semitones"},
        {5, 60.0f, -1, "60 cents"},
        {6, -12.0f, -1, "-12 st"},
        {7, 0.0f, -1, "Off"},
        {7, 1.0f, -1, "On"},
        {8, 0.5f, -1, "0.50 "},
    };
    char text[64];
    for (const Case& c : cases) {
        // The formatter takes a normalised value, so 1000 Hz goes in as 0.05 and must still print
        // as 1000 after the way back.
        plug.formatParameterValue(c.index, plug.plainToNormalized(c.index, c.plain), text,
                                  sizeof text, 0, c.precision);
        EXPECT_STREQ(text, c.text) << "parameter " << c.index << " plain " << c.plain;
    }
    // The display of the current value, and a buffer too small for the text.
    plug.setParameter(0, plug.plainToNormalized(0, 1000.0f));
    plug.getParameterDisplay(0, text, sizeof text);
    EXPECT_STREQ(text, "1000 Hz");
    char small[5];
    // Filled with non-zero bytes, so a missing end mark would show. Five bytes hold "1000" and its
    // zero; the unit is cut off.
    std::memset(small, 'x', sizeof small);
    plug.getParameterDisplayText(0, small, sizeof small, 0, -1);
    EXPECT_STREQ(small, "1000");
    plug.getParameterName(3, small, sizeof small);
    EXPECT_STREQ(small, "Bend");
    // Units are part of the display text; the label stays empty.
    text[0] = 'x';
    text[1] = '\0';
    // The call must not write at all, so the buffer keeps its "x".
    plug.getParameterLabel(0, text, sizeof text);
    EXPECT_STREQ(text, "x");
}

TEST(PlugBaseDisplay, NumbersIgnoreTheProcessLocale) {
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (!german) german = std::setlocale(LC_NUMERIC, "de_DE");
    // A failed setlocale leaves the locale as it was, so nothing has to be restored before
    // skipping.
    if (!german) GTEST_SKIP() << "no German locale installed";
    FakeHost host;
    std::vector<ParamInfo> table = {row("Freq", "Hz", 1500, 0, 20000, kCurveLinear)};
    TestPlug plug(table, 1);
    char text[32];
    plug.getParameterDisplay(0, text, sizeof text);
    // The locale belongs to the whole process and is put back before the check, so other tests do
    // not inherit it. A text that followed it would read "1,5 kHz".
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_STREQ(text, "1.5 kHz");
}

TEST_F(PlugBaseTest, IntegerRangesConvertToAndFromAPlainLinearScale) {
    // Transpose -50..49: normalised 0.5 is plain 0, which sits at 50/99 on a linear scale.
    EXPECT_FLOAT_EQ(plug.convertIntegerRange(kTranspose, 0.5f, true), 50.0f / 99.0f);
    // true goes from the whole-number scale to the linear one, false goes back.
    EXPECT_FLOAT_EQ(plug.convertIntegerRange(kTranspose, 50.0f / 99.0f, false), 0.5f);
    // Each of the 100 values must survive the trip there and back. At the top, 49 is 0.99 on the
    // whole-number scale and 99/99 = 1 on the linear one.
    for (int p = -50; p <= 49; ++p) {
        const float n = plug.plainToNormalized(kTranspose, static_cast<float>(p));
        const float linear = plug.convertIntegerRange(kTranspose, n, true);
        ASSERT_EQ(
            plug.normalizedToPlain(kTranspose, plug.convertIntegerRange(kTranspose, linear, false)),
            static_cast<float>(p));
    }
    EXPECT_EQ(plug.convertIntegerRange(kCutoff, 0.3f, true), 0.3f);  // not an integer kind
    EXPECT_EQ(plug.convertIntegerRange(kSwitch, 0.3f, false), 0.3f);

    // A one-value integer parameter sits at 0 instead of dividing by a zero range.
    std::vector<ParamInfo> single = {row("Fixed", "", 3, 3, 3, kCurveInteger)};
    // With min equal to max the linear scale has the length 0, so both directions and the default
    // have a fixed answer.
    TestPlug fixed(single, 1);
    EXPECT_EQ(fixed.convertIntegerRange(0, 0.7f, true), 0.0f);
    EXPECT_EQ(fixed.convertIntegerRange(0, 0.7f, false), 0.0f);
    EXPECT_EQ(fixed.getParameterDefault(0), 0.0f);
}

TEST_F(PlugBaseTest, PinsDependOnTheChannelCounts) {
    struct Case {
        VstInt32 count;
        VstInt32 inputArrangement, outputArrangement, stereoFlag;
    };
    // Inputs have arrangements of their own for three and four channels, while outputs stay stereo
    // from two upwards. Five inputs fall back to mono. The stereo flag belongs to exactly two
    // channels.
    const Case cases[] = {{1, kSpeakerArrMono, kSpeakerArrMono, 0},
                          {2, kSpeakerArrStereo, kSpeakerArrStereo, kVstPinIsStereo},
                          {3, kSpeakerArr30Music, kSpeakerArrStereo, 0},
                          {4, kSpeakerArr40Music, kSpeakerArrStereo, 0},
                          {5, kSpeakerArrMono, kSpeakerArrStereo, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        plug.setNumInputs(c.count);
        plug.setNumOutputs(c.count);
        VstPinProperties pin{};
        // Asks for the last pin. Indices start at 0 and labels at 1, so with three channels pin 2
        // is "Input 3".
        ASSERT_TRUE(plug.getInputProperties(c.count - 1, &pin));
        EXPECT_EQ(std::string(pin.label), "Input " + std::to_string(c.count));
        EXPECT_EQ(pin.arrangementType, c.inputArrangement);
        EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinUseSpeaker | c.stereoFlag);
        ASSERT_TRUE(plug.getOutputProperties(c.count - 1, &pin));
        EXPECT_EQ(std::string(pin.label), "Output " + std::to_string(c.count));
        EXPECT_EQ(pin.arrangementType, c.outputArrangement);
        EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinUseSpeaker | c.stereoFlag);
        // The count itself is the first index outside, for inputs and outputs alike.
        EXPECT_FALSE(plug.getInputProperties(c.count, &pin));
        EXPECT_FALSE(plug.getOutputProperties(c.count, &pin));
        EXPECT_FALSE(plug.getOutputProperties(-1, &pin));
    }
    plug.setNumInputs(0);
    VstPinProperties pin{};
    EXPECT_FALSE(plug.getInputProperties(0, &pin));
    // Five counts with one answered input pin each. The refused indices and the output pins add no
    // question to the host.
    EXPECT_EQ(host.trace(audioMasterGetVendorString).size(), 5u);  // asked once per input answer
}

TEST_F(PlugBaseTest, TwoHostsMayNotNameTheirInputSpeakers) {
    struct Case {
        const char* vendor;
        bool useSpeaker;
    };
    // The vendor text has to match in full and in case: a longer text, a lower-case one or an
    // empty one keeps the speaker flag.
    for (const Case c : {Case{"Ableton", false}, Case{"Cakewalk, Inc", false},
                         Case{"Ableton Live", true}, Case{"ableton", true}, Case{"", true}}) {
        host.vendorString = c.vendor;
        VstPinProperties pin{};
        ASSERT_TRUE(plug.getInputProperties(0, &pin));
        EXPECT_EQ((pin.flags & kVstPinUseSpeaker) != 0, c.useSpeaker) << c.vendor;
        // Only the speaker flag depends on the host; the pin remains half of a stereo pair.
        EXPECT_EQ(pin.flags & kVstPinIsStereo, kVstPinIsStereo);
    }
}

TEST_F(PlugBaseTest, ProcessCallsFollowTheHostsProcessLevel) {
    float* none[2] = {nullptr, nullptr};
    plug.processReplacing(none, none, 64);
    // The level is asked for in each process call, so this switch takes effect with the next block
    // and needs no other notice.
    host.offline = true;
    plug.process(none, none, 32);
    plug.processDoubleReplacing(nullptr, nullptr, 44);
    host.offline = false;
    EXPECT_EQ(plug.updateProcessLevel(), kVstProcessLevelRealtime);
    // process adds to the output and gets mix 1; the replacing calls get 0.
    EXPECT_THAT(plug.body, ElementsAre("float 64 mix 0.000000", "float 32 mix 1.000000",
                                       "double 44 mix 0.000000"));
    // Only switches are reported: the second offline block and the first realtime one add nothing.
    EXPECT_THAT(plug.offlineChanges, ElementsAre(true, false));
    EXPECT_FALSE(plug.isOffline());
    EXPECT_EQ(plug.processedFrames, 140);
    // Three process calls and one direct updateProcessLevel make four questions.
    EXPECT_EQ(host.trace(audioMasterGetCurrentProcessLevel).size(), 4u);

    // The running total wraps instead of overflowing.
    plug.processedFrames = std::numeric_limits<VstInt32>::max() - 10;
    plug.processDoubleReplacing(nullptr, nullptr, 45);
    EXPECT_EQ(plug.processedFrames, std::numeric_limits<VstInt32>::min() + 34);
}

TEST_F(PlugBaseTest, SampleRateZeroIsIgnored) {
    plug.setSampleRate(0.0f);
    EXPECT_EQ(plug.getSampleRate(), 44100.0f);
    EXPECT_THAT(plug.stateChanges, IsEmpty());
    plug.setSampleRate(48000.0f);
    EXPECT_EQ(plug.getSampleRate(), 48000.0f);
    // The new rate is a state change but not the first change of a parameter, hence false.
    EXPECT_THAT(plug.stateChanges, ElementsAre(false));
}

TEST_F(PlugBaseTest, EditorIdleComesFromTheTimerNotFromTheHost) {
    RecordingEditor* editor = plug.attachEditor();
    AEffect* record = plug.getAeffect();
    // The answer 0 and the unchanged counter show that the host's idle call stops before the
    // editor.
    EXPECT_EQ(record->dispatcher(record, effEditIdle, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(editor->idles, 0);
    // Its address serves as the parent window. RecordingEditor has no open of its own, so the base
    // editor takes the pointer and then reports itself open.
    int window = 0;
    EXPECT_EQ(record->dispatcher(record, effEditOpen, 0, 0, &window, 0.0f), 1);
    EXPECT_TRUE(editor->isOpen());
}

TEST(PlugBaseLifetime, TheEditorGoesBeforeTheParameters) {
    FakeHost host;
    std::vector<ParamInfo> table = productTable();
    // Earlier tests also delete editors and leave their last value here, so it is reset first.
    RecordingEditor::lastSeenOnDelete = -1.0f;
    {
        // The inner scope ends the plug-in object before the check. Its editor reads parameter 0
        // while being deleted, and 0.25 comes back only if the parameters still exist then.
        TestPlug plug(table);
        plug.attachEditor();
        plug.setParameter(0, 0.25f);
    }
    EXPECT_EQ(RecordingEditor::lastSeenOnDelete, 0.25f);
}

TEST_F(PlugBaseTest, HostLayerAnswers) {
    char text[32];
    EXPECT_TRUE(plug.getEffectName(text, sizeof text));
    EXPECT_STREQ(text, "Testbrace");
    EXPECT_TRUE(plug.getVendorString(text, sizeof text));
    EXPECT_STREQ(text, "ZelkAudio");
    EXPECT_EQ(plug.getPlugCategory(), kPlugCategEffect);
    EXPECT_EQ(plug.getGainReduction(0), -1.0f);
    EXPECT_EQ(plug.getDefaultStatePath(), nullptr);

    // The new list replaces the two default channels as a whole; it does not rename the first.
    plug.setChannelNames({{0, "Mono", "Mid"}});
    ASSERT_EQ(plug.getChannelNames().size(), 1u);
    EXPECT_EQ(plug.getChannelNames()[0].name, "Mono");

    plug.unitNames = {"Filter", "Amp"};
    EXPECT_EQ(plug.getNumUnitNames(), 2);
    EXPECT_STREQ(plug.getUnitName(1), "Amp");
    EXPECT_STREQ(plug.getUnitName(2), "");  // outside the list: empty, not past its end
    EXPECT_STREQ(plug.getUnitName(-1), "");
}

// ---- A/B snapshots ---------------------------------------------------------------------------

class PlugBaseABTest : public PlugBaseTest {
protected:
    // The snapshots exist before the selector is named, and the editor comes last, so its record
    // starts with the test's own changes.
    void SetUp() override {
        plug.allocateABSlots(2);
        plug.setABParameterIndex(kABSelect);
        editor = plug.attachEditor();
    }
    RecordingEditor* editor = nullptr;
};

TEST_F(PlugBaseABTest, SelectingASnapshotRecallsItsValues) {
    plug.setParameter(kCutoff, 0.25f);  // edits land in snapshot A as well
    EXPECT_EQ(plug.abSlots[0].values[kCutoff], 0.25f);
    // Copies the current values into snapshot B without selecting it, so the next two lines can
    // change B directly and nobody hears of it.
    plug.storeABSlot(1);
    plug.abSlots[1].values[kTranspose] = 1.0f;
    plug.abSlots[1].values[kSwitch] = 0.0f;
    editor->values.clear();

    // The selector is a whole number from 0 to 1, thus two steps, and snapshot 1 becomes the
    // normalised value 0.5.
    plug.selectABSlotAutomated(1);
    EXPECT_EQ(plug.getCurrentABSlot(), 1);
    EXPECT_EQ(plug.getParameter(kTranspose), plug.plainToNormalized(kTranspose, 49.0f));
    // 1.0 would be plain 50, one above the range, so it stops at 49. The corrected value is stored
    // back into the snapshot.
    EXPECT_EQ(plug.abSlots[1].values[kTranspose], 0.99f);  // quantised to plain 49
    EXPECT_EQ(plug.getParameter(kSwitch), 0.0f);
    EXPECT_EQ(plug.getParameterPlain(kABSelect), 1.0f);
    EXPECT_FALSE(plug.applyingProgram);
    // The three recalled parameters are complete gestures; the selector follows last as a bare
    // automate call.
    EXPECT_THAT(
        host.trace(),
        ElementsAre("beginEdit 0", "automate 0 0.25", "endEdit 0", "beginEdit 1", "automate 1 0.99",
                    "endEdit 1", "beginEdit 2", "automate 2 0", "endEdit 2", "automate 3 0.5"));
    // The editor hears each value while it is applied, then each again, then the selector.
    ASSERT_EQ(editor->values.size(), 7u);
    EXPECT_EQ(editor->values.back(), (std::pair<VstInt32, float>{kABSelect, 0.5f}));

    // Selecting the current snapshot again is an ordinary edit of the selector.
    host.clear();
    plug.setParameter(kABSelect, 0.5f);
    EXPECT_EQ(plug.getCurrentABSlot(), 1);
    EXPECT_THAT(host.trace(), IsEmpty());
    // A plain setParameter on the selector also recalls a snapshot once the number differs from
    // the current one.
    plug.setParameter(kABSelect, 0.0f);  // back to A, which still holds the first values
    EXPECT_EQ(plug.getCurrentABSlot(), 0);
    EXPECT_EQ(plug.getParameter(kTranspose), 0.5f);
    EXPECT_EQ(plug.getParameter(kSwitch), 1.0f);
}

TEST_F(PlugBaseABTest, RecallWithoutHostNotificationAndOutOfRange) {
    // Turns off the host calls of a recall; the values and the state change still have to arrive.
    plug.notifyHostOnRecall = false;
    plug.abSlots[1].values[kSwitch] = 0.0f;
    plug.recallABSlot(1);
    EXPECT_EQ(plug.getParameter(kSwitch), 0.0f);
    EXPECT_THAT(host.trace(), IsEmpty());
    EXPECT_EQ(plug.stateChanges.back(), true);

    // Compared afterwards to show that the three calls with bad numbers neither changed the state
    // nor moved the current snapshot.
    const auto changes = plug.stateChanges.size();
    plug.recallABSlot(2);
    plug.recallABSlot(-1);
    plug.storeABSlot(5);
    EXPECT_EQ(plug.getCurrentABSlot(), 1);
    EXPECT_EQ(plug.stateChanges.size(), changes);
}

TEST_F(PlugBaseABTest, ProgramChangesLeaveTheSelectorAlone) {
    plug.setParameter(kABSelect, 0.5f);  // snapshot B
    // Selecting snapshot B has just told the host about its recall, which would spoil the count
    // below.
    host.clear();
    plug.setProgram(1);
    EXPECT_EQ(plug.getCurrentABSlot(), 1);
    EXPECT_EQ(host.trace(audioMasterAutomate).size(), 3u);  // parameters 0-2, not the selector
}

TEST(PlugBaseAB, WithoutASelectorNothingIsAutomated) {
    FakeHost host;
    std::vector<ParamInfo> table = productTable();
    TestPlug plug(table);
    // No snapshots were allocated and no selector was named, so the call has no parameter it could
    // automate.
    plug.selectABSlotAutomated(1);
    EXPECT_THAT(host.trace(), IsEmpty());
}

// ---- Threads ---------------------------------------------------------------------------------

// The GUI, the host and the product's own threads set parameters at once; every first change
// is seen exactly once even when neighbouring parameters share a word of the changed set.
TEST(PlugBaseThreads, ChangedBitsAreNeverLost) {
    FakeHost host;
    std::vector<ParamInfo> table;
    // Each thread takes every fourth parameter, so no two set the same one, yet direct neighbours
    // in the changed set belong to different threads.
    for (int i = 0; i < 256; ++i) table.push_back(row("P", "", 0, 0, 127, kCurveInteger));
    TestPlug plug(table, 1);
    constexpr int kThreads = 4;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&plug, t] {
            // Rounds after the first repeat parameters that are already marked. A lost mark would
            // make one of them count as a first change again and push the total above 256.
            for (int round = 0; round < 3; ++round)
                for (VstInt32 i = t; i < 256; i += kThreads)
                    plug.setParameter(i, static_cast<float>(round) / 4.0f);
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(plug.firstChanges.load(), 256);
    for (VstInt32 i = 0; i < 256; ++i) ASSERT_TRUE(plug.isParamChanged(i)) << i;
}

// Two threads set one parameter at once while a third reads it: the current value, its plain
// value and the program's copy all end up from the same call.
TEST(PlugBaseThreads, ConcurrentSettersOfOneParameterLeaveItWhole) {
    FakeHost host;
    std::vector<ParamInfo> table = {row("P", "", 0, 0, 127, kCurveInteger)};
    TestPlug plug(table, 1);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            // Value and plain value are read by two calls and may come from different setters, so
            // only their ranges are checked while the setters run.
            const float normalized = plug.getParameter(0);
            EXPECT_GE(normalized, 0.0f);
            EXPECT_LE(plug.getParameterPlain(0), 127.0f);
        }
    });
    std::vector<std::thread> setters;
    for (const float value : {0.25f, 0.75f})
        setters.emplace_back([&plug, value] {
            for (int round = 0; round < 2000; ++round) plug.setParameter(0, value);
        });
    for (std::thread& setter : setters) setter.join();
    // Set after the setters are joined and before the reader is, because the reader's loop ends on
    // nothing else.
    done = true;
    reader.join();
    const float normalized = plug.getParameter(0);
    // Either setter may have been last, so the test does not expect 0.25 or 0.75 but that plain
    // value and program copy agree with whichever value stayed.
    EXPECT_EQ(plug.getParameterPlain(0), plug.normalizedToPlain(0, normalized));
    EXPECT_EQ(plug.programs[0].values[0], normalized);
}

}  // namespace
