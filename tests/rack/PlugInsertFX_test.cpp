// The rack model's insert effects: the blocks behind the generic parameters, algorithm changes,
// the linked performance and sound effects, programs, the block ids' queries and texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>

#include "PlugTestModel.h"
#include "PlugTestSupport.h"
#include "device/InsertFX.h"
#include "rack/RackInsertFX.h"

namespace {

using namespace tobrace;
using plugtest::PlugTest;
using plugtest::setPlain;
using plugtest::takeDirty;

// Algorithms are numbered from 0, which is Parametric EQ, and -1 selects none. The same number
// serves as the plain value of the algorithm parameters and as the argument of `blockId`.
constexpr std::int32_t kHallReverb = 1;
// The twelve Parametric EQ rows come first in the performance block, so algorithm 1 begins at
// offset 12. Adding n to this id reaches Hall Reverb's parameter n + 1.
constexpr std::int32_t kHallDecay = kIFXAlgo1Param1 + 12;  // Hall Reverb parameter 1, 0..100

// Rows of a block lie one algorithm after another, so a row is the algorithm's start plus a
// zero-based parameter. Nothing here checks `parameter` against the algorithm's count; callers
// that loop must stop at `getInsertFXParamCount`.
std::int32_t blockId(InsertFXSide side, std::int32_t algorithm, std::int32_t parameter) {
    return rackInsertFX().blockId(side, getInsertFXAlgorithmStart(algorithm) + parameter);
}

// Counts the recorded host calls that match both opcode and index, whatever value they carried.
// The record keeps growing, so clear the host before the action whose calls are to be counted.
std::size_t countCalls(const testsupport::FakeHost& host, VstInt32 opcode, std::int32_t index) {
    const auto calls = host.calls();
    return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(), [&](const auto& c) {
        return c.opcode == opcode && c.index == index;
    }));
}

// A normalised value of block parameter `parameter` of `algorithm` at plain `plain`.
float blockValue(Plug& plug, std::int32_t algorithm, std::int32_t parameter, float plain) {
    // The scaling comes from the performance side's id, yet the results are also compared with the
    // generics and, once linked, with the sound side. For Hall Reverb's first parameter, plain 1
    // on 0..100 gives 0.01.
    return plug.plainToNormalized(blockId(InsertFXSide::kPerformance, algorithm, parameter), plain);
}

// Fills the generics under Hall Reverb, stores different values for the unselected Parametric EQ,
// then selects that algorithm and checks which generics change, what becomes of the modulation
// destination and which ids are marked dirty.
TEST_F(PlugTest, SelectingAnAlgorithmBringsBackItsValuesAndResetsTheDestination) {
    auto plug = plugtest::makeTestPlug();
    setPlain(*plug, kFXInsertFXAlgo, kHallReverb);
    // The generics keep what the device holds of a value: a step of the block parameter's range
    // for the algorithm's parameters, the value itself past them.
    std::vector<float> generics;
    // Each generic gets a different value, 0.01 up to 0.32, so a value that ends up under the
    // wrong index shows. The value is read back because the plug may hold a quantised one.
    for (std::int32_t i = 0; i < 32; ++i) {
        plug->setParameterAutomated(kFXInsertFXParam1 + i, 0.01f * static_cast<float>(i + 1));
        generics.push_back(plug->getParameter(kFXInsertFXParam1 + i));
    }
    EXPECT_FLOAT_EQ(generics[0], blockValue(*plug, kHallReverb, 0, 1.0f));
    // Hall Reverb has 21 parameters, indices 0 to 20. Index 21 is the first generic with no row
    // behind it, so 0.01 * 22 must come back unrounded.
    EXPECT_FLOAT_EQ(generics[21], 0.22f);
    // Parametric EQ is not selected: its rows are remembered, the generics stay.
    std::vector<float> eq;
    for (std::int32_t j = 0; j < 12; ++j) {
        eq.push_back(blockValue(*plug, 0, j, static_cast<float>(j + 3)));
        plug->setParameterAutomated(blockId(InsertFXSide::kPerformance, 0, j), eq.back());
    }
    EXPECT_FLOAT_EQ(plug->getParameter(kFXInsertFXParam1), generics[0]);
    // A destination other than 0 makes the later reset visible. Taking the dirty set here discards
    // the marks left by the set-up, so the final comparison sees the algorithm change alone.
    setPlain(*plug, kFXModDest, 3);
    takeDirty(*plug);

    setPlain(*plug, kFXInsertFXAlgo, 0);

    for (std::int32_t j = 0; j < 12; ++j)
        EXPECT_FLOAT_EQ(plug->getParameter(kFXInsertFXParam1 + j), eq[static_cast<std::size_t>(j)])
            << j;
    // Parametric EQ has only 12 parameters, so the generics past them keep what they held under
    // Hall Reverb: quantised values up to index 20, raw ones from 21.
    for (std::int32_t i = 12; i < 32; ++i)
        EXPECT_FLOAT_EQ(plug->getParameter(kFXInsertFXParam1 + i),
                        generics[static_cast<std::size_t>(i)])
            << i;
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kFXModDest), 0.0f);
    // The destination's minimum and maximum are marked along with the destination itself. Generics
    // 12 to 31 must be missing from the set, since the change leaves them alone.
    std::set<std::int32_t> expected = {kFXInsertFXAlgo, kFXModDest, kFXModDestMin, kFXModDestMax};
    for (std::int32_t j = 0; j < 12; ++j) expected.insert(kFXInsertFXParam1 + j);
    EXPECT_EQ(takeDirty(*plug), expected);
}

TEST_F(PlugTest, NoSoundAlgorithmZeroesTheSoundsGenerics) {
    auto plug = plugtest::makeTestPlug();
    setPlain(*plug, kSFXInsertFXAlgo, 3);
    for (std::int32_t i = 0; i < 32; ++i) plug->setParameterAutomated(kSFXInsertFXParam1 + i, 0.5f);
    setPlain(*plug, kSFXModDest, 4);
    // This row follows the generic edit of 0.5 above. It is read back rather than assumed to be
    // 0.5, because the block may have rounded it to a step.
    const float roomRow = plug->getParameter(blockId(InsertFXSide::kSound, 3, 2));

    setPlain(*plug, kSFXInsertFXAlgo, -1);
    // All 32 generics go to zero here, unlike a change between two algorithms, where those past
    // the new algorithm's count keep their values.
    for (std::int32_t i = 0; i < 32; ++i)
        EXPECT_FLOAT_EQ(plug->getParameter(kSFXInsertFXParam1 + i), 0.0f) << i;
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kSFXModDest), 0.0f);
    // The block keeps the values for when the algorithm comes back.
    EXPECT_FLOAT_EQ(plug->getParameter(blockId(InsertFXSide::kSound, 3, 2)), roomRow);
    // Selecting the algorithm again fills the generics from the block. It works only because the
    // zeroing above did not reach the rows the way an ordinary generic edit does.
    setPlain(*plug, kSFXInsertFXAlgo, 3);
    EXPECT_FLOAT_EQ(plug->getParameter(kSFXInsertFXParam1 + 2), roomRow);
}

TEST_F(PlugTest, BlockEditsDriveTheGenericsOfTheSelectedAlgorithmOnly) {
    auto plug = plugtest::makeTestPlug();
    setPlain(*plug, kFXInsertFXAlgo, kHallReverb);
    takeDirty(*plug);
    plug->setParameterAutomated(kHallDecay + 4, 0.25f);  // Hall Reverb parameter 5
    EXPECT_FLOAT_EQ(plug->getParameter(kFXInsertFXParam1 + 4), 0.25f);
    // The edit was made on the block id, but the id marked dirty is that of the generic standing
    // for it.
    EXPECT_EQ(takeDirty(*plug), std::set<std::int32_t>{kFXInsertFXParam1 + 4});

    // Algorithm 2 is not selected, so its row stores the value while the generic keeps 0.25 and
    // nothing is marked dirty.
    plug->setParameterAutomated(blockId(InsertFXSide::kPerformance, 2, 4), 0.75f);  // Large Room
    EXPECT_FLOAT_EQ(plug->getParameter(kFXInsertFXParam1 + 4), 0.25f);
    EXPECT_FLOAT_EQ(plug->getParameter(blockId(InsertFXSide::kPerformance, 2, 4)), 0.75f);
    EXPECT_TRUE(takeDirty(*plug).empty());

    // And the other way: a generic edit lands in the selected algorithm's row.
    plug->setParameterAutomated(kFXInsertFXParam1 + 1, 0.5f);
    EXPECT_FLOAT_EQ(plug->getParameter(kHallDecay + 1), 0.5f);
    // With the effects unlinked, the same row on the sound side stays at its default.
    EXPECT_FLOAT_EQ(plug->getParameter(blockId(InsertFXSide::kSound, kHallReverb, 1)),
                    plug->getParameterDefault(blockId(InsertFXSide::kSound, kHallReverb, 1)));
}

TEST_F(PlugTest, LinkedInsertEffectsCopyEachChangeOnce) {
    auto plug = plugtest::makeTestPlug();
    // The second argument picks the source: false copies the performance effect to the sound, true
    // copies the sound effect to the performance.
    plug->setInsertFXLinked(true, false);
    EXPECT_TRUE(plug->isInsertFXLinked());
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kSFXInsertFXAlgo), 0.0f);  // was none

    // The pairs run in both directions, since either side may be the one edited. They are written
    // out by hand because the two sides' ids do not always have matching names, as with the reverb
    // amount and the chorus mix.
    const struct {
        std::int32_t edited;
        std::int32_t partner;
    } pairs[] = {
        {kFXInsertFXParam1 + 2, kSFXInsertFXParam1 + 2},
        {kSFXInsertFXParam1 + 5, kFXInsertFXParam1 + 5},
        {kFXModDestMax, kSFXModDestMax},
        {kSFXModSource, kFXModSource},
        {kFXInsertReverbAmt, kSFXReverbAmt},
        {kSFXChorusMix, kFXInsertChorusMix},
        {kFXInsertInputMix, kSFXInsertInputMix},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.edited);
        const float value = plug->plainToNormalized(p.edited, 1.0f);
        // Drops the calls of earlier pairs, so that the counts below belong to this edit.
        host.clear();
        plug->setParameterAutomated(p.edited, value);
        // Both keep what the device holds of the value.
        EXPECT_FLOAT_EQ(plug->getParameter(p.partner), plug->getParameter(p.edited));
        // Exactly one automation call per side shows that the copy is not copied back: an echo
        // from the partner would raise the count for the edited id to 2. The partner's call must
        // also come with one begin and one end of edit.
        EXPECT_EQ(countCalls(host, audioMasterAutomate, p.edited), 1u);
        EXPECT_EQ(countCalls(host, audioMasterAutomate, p.partner), 1u);
        EXPECT_EQ(countCalls(host, audioMasterBeginEdit, p.partner), 1u);
        EXPECT_EQ(countCalls(host, audioMasterEndEdit, p.partner), 1u);
    }

    // Unlinked, nothing follows.
    plug->setInsertFXLinked(false, false);
    plug->setParameterAutomated(kFXInsertFXParam1 + 2, 0.9f);
    EXPECT_NE(plug->getParameter(kSFXInsertFXParam1 + 2), 0.9f);
}

TEST_F(PlugTest, ALinkedAlgorithmChangeCarriesTheValuesAcross) {
    auto plug = plugtest::makeTestPlug();
    plug->setInsertFXLinked(true, false);
    setPlain(*plug, kFXInsertFXAlgo, 5);
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kSFXInsertFXAlgo), 5.0f);
    // The rows are written while algorithm 5 is selected, so the generics do not show them yet.
    // Plain values alternate between 0 and 1, which also fits two-state parameters such as the
    // fifth, whose range is 0..1.
    for (std::int32_t j = 0; j < getInsertFXParamCount(9); ++j)
        plug->setParameter(blockId(InsertFXSide::kPerformance, 9, j),
                           blockValue(*plug, 9, j, static_cast<float>(j % 2)));

    setPlain(*plug, kFXInsertFXAlgo, 9);
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kSFXInsertFXAlgo), 9.0f);
    // After the change four places must agree for each parameter: the performance row, both sides'
    // generics and the sound row.
    for (std::int32_t j = 0; j < getInsertFXParamCount(9); ++j) {
        const float value = plug->getParameter(blockId(InsertFXSide::kPerformance, 9, j));
        EXPECT_FLOAT_EQ(plug->getParameter(kFXInsertFXParam1 + j), value) << j;
        EXPECT_FLOAT_EQ(plug->getParameter(kSFXInsertFXParam1 + j), value) << j;
        EXPECT_FLOAT_EQ(plug->getParameter(blockId(InsertFXSide::kSound, 9, j)), value) << j;
    }
}

TEST_F(PlugTest, LinkingCopiesTheSourceEffectAsOneUndoStep) {
    auto plug = plugtest::makeTestPlug();
    setPlain(*plug, kFXInsertFXAlgo, 7);
    for (std::int32_t j = 0; j < getInsertFXParamCount(7); ++j)
        plug->setParameter(blockId(InsertFXSide::kPerformance, 7, j),
                           blockValue(*plug, 7, j, static_cast<float>(j + 1)));
    for (std::int32_t id = kFXModSource; id <= kFXModDestMax; ++id)
        if (id != kFXModDest) setPlain(*plug, id, 2);
    setPlain(*plug, kFXInsertReverbAmt, 3);
    // The sound side starts on another algorithm, so linking has to change the algorithm as well
    // as the values, and the undo has a distinct state to return to.
    setPlain(*plug, kSFXInsertFXAlgo, 2);
    // These are the sound side's rows for algorithm 7, which is not selected there. Linking
    // overwrites them, so they are kept to check that the undo restores them too.
    std::vector<float> soundRows;
    for (std::int32_t j = 0; j < getInsertFXParamCount(7); ++j)
        soundRows.push_back(plug->getParameter(blockId(InsertFXSide::kSound, 7, j)));
    // Empties the history so that whatever `canUndo` reports later stems from the linking alone.
    plug->clearUndoHistory();

    plug->setInsertFXLinked(true, false);
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kSFXInsertFXAlgo), 7.0f);
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kFXInsertFXAlgo), 7.0f);
    for (std::int32_t j = 0; j < getInsertFXParamCount(7); ++j) {
        const float value = plug->getParameter(blockId(InsertFXSide::kPerformance, 7, j));
        EXPECT_FLOAT_EQ(plug->getParameter(blockId(InsertFXSide::kSound, 7, j)), value) << j;
        EXPECT_FLOAT_EQ(plug->getParameter(kSFXInsertFXParam1 + j), value) << j;
    }
    // Relies on the six modulation ids being consecutive and in the same order on both sides.
    for (std::int32_t i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(plug->getParameter(kSFXModSource + i), plug->getParameter(kFXModSource + i))
            << i;
    EXPECT_FLOAT_EQ(plug->getParameter(kSFXReverbAmt), plug->getParameter(kFXInsertReverbAmt));

    // One step back, with the effects unlinked so the performance stays.
    plug->setInsertFXLinked(false, false);
    plug->undo();
    // A single undo has used up the history, so the algorithm, rows, modulation and reverb amount
    // were recorded together, and unlinking added no step.
    EXPECT_FALSE(plug->canUndo());
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kSFXInsertFXAlgo), 2.0f);
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kFXInsertFXAlgo), 7.0f);
    for (std::int32_t j = 0; j < getInsertFXParamCount(7); ++j)
        EXPECT_FLOAT_EQ(plug->getParameter(blockId(InsertFXSide::kSound, 7, j)),
                        soundRows[static_cast<std::size_t>(j)])
            << j;

    // A source without an algorithm links but copies nothing.
    setPlain(*plug, kSFXInsertFXAlgo, -1);
    plug->clearUndoHistory();
    // The source is now the sound effect, which has no algorithm. The performance must therefore
    // keep algorithm 7, and no undo step may appear.
    plug->setInsertFXLinked(true, true);
    EXPECT_TRUE(plug->isInsertFXLinked());
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kFXInsertFXAlgo), 7.0f);
    EXPECT_FALSE(plug->canUndo());
}

TEST_F(PlugTest, AProgramLoadsTheBlocksQuantised) {
    auto plug = plugtest::makeTestPlug();
    // Right after construction the programs hold the blocks' defaults.
    plug->setProgram(0);
    EXPECT_FLOAT_EQ(plug->getParameter(kHallDecay + 1), plug->getParameterDefault(kHallDecay + 1));
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kHallDecay + 1), 64.0f);

    // 0.3337 on 0..100 is plain 33.37, which falls to step 33, or 0.33 normalised. The assertion
    // below makes sure the two values differ; otherwise the comparison after loading would prove
    // nothing.
    plug->setParameter(kHallDecay, 0.3337f);  // between two steps of 0..100
    const float quantised =
        plug->plainToNormalized(kHallDecay, plug->normalizedToPlain(kHallDecay, 0.3337f));
    ASSERT_NE(quantised, 0.3337f);
    plug->setProgram(0);
    EXPECT_FLOAT_EQ(plug->getParameter(kHallDecay), quantised);
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kHallDecay),
                    plug->normalizedToPlain(kHallDecay, quantised));
    plug->setProgram(0);  // the program itself holds the quantised value now
    EXPECT_FLOAT_EQ(plug->getParameter(kHallDecay), quantised);
    plug->setProgram(5);  // no such program: nothing changes
    EXPECT_FLOAT_EQ(plug->getParameter(kHallDecay), quantised);
}

// A fresh object's generic parameters stand for the selected algorithm's block rows (the
// Parametric EQ's defaults), so a host that applies the program first (its generic values,
// which the block follows) leaves the algorithm at its defaults, and the generics say the same
// to the host.
TEST_F(PlugTest, AFreshProgramKeepsTheSelectedAlgorithmAtItsDefaults) {
    auto plug = plugtest::makeTestPlug();
    // The rest of the test uses algorithm 0 by number, so it stops here if a fresh object selects
    // another.
    ASSERT_EQ(plug->getParameterPlain(kFXInsertFXAlgo), 0.0f);
    const std::int32_t count = getInsertFXParamCount(0);
    // The same checks run twice, before and after the program is applied, because loading it must
    // not move any of these values.
    for (const bool applied : {false, true}) {
        SCOPED_TRACE(applied ? "after the program" : "fresh");
        if (applied) plug->setProgram(0);
        for (std::int32_t j = 0; j < 32; ++j) {
            SCOPED_TRACE(j);
            const std::int32_t generic = kFXInsertFXParam1 + j;
            // Generics past the algorithm's 12 parameters have no row to compare with and must be
            // exactly 0.
            if (j >= count) {
                EXPECT_EQ(plug->getParameter(generic), 0.0f);
                continue;
            }
            const std::int32_t row = blockId(InsertFXSide::kPerformance, 0, j);
            EXPECT_FLOAT_EQ(plug->getParameter(row), plug->getParameterDefault(row));
            EXPECT_FLOAT_EQ(plug->getParameter(generic), plug->getParameter(row));
            // Equal numbers are not enough: the generic must also print the same text as its row,
            // units included.
            char shownRow[64] = "", shownGeneric[64] = "";
            plug->getParameterDisplay(row, shownRow, sizeof shownRow);
            plug->getParameterDisplay(generic, shownGeneric, sizeof shownGeneric);
            EXPECT_STREQ(shownGeneric, shownRow);
        }
    }
    char text[64] = "";
    // A fixed text guards against both displays being wrong in the same way, which the comparison
    // in the loop could not notice.
    plug->getParameterDisplay(blockId(InsertFXSide::kPerformance, 0, 3), text, sizeof text);
    EXPECT_STREQ(text, "250 Hz");
    // No sound algorithm is selected: its generics stay at 0.
    for (std::int32_t j = 0; j < 32; ++j)
        EXPECT_EQ(plug->getParameter(kSFXInsertFXParam1 + j), 0.0f) << j;
    // The generics' reported defaults are these fresh values (a reset to the default brings
    // them back); the table defaults, which the state is written against, are unchanged.
    for (std::int32_t j = 0; j < 32; ++j) {
        EXPECT_EQ(plug->getParameterDefault(kFXInsertFXParam1 + j),
                  plug->getParameter(kFXInsertFXParam1 + j))
            << j;
    }
    EXPECT_EQ(plug->getParameterDefault(kSFXInsertFXParam1), 0.0f);
    // Nothing was marked for sending to the device.
    EXPECT_TRUE(takeDirty(*plug).empty());
}

TEST_F(PlugTest, BlockIdsAnswerTheQueriesOfTheirRows) {
    auto plug = plugtest::makeTestPlug();
    const std::int32_t phase = blockId(InsertFXSide::kSound, 9, 4);  // "Chorus Phase", two-state
    // For integer rows the step count is max - min + 1: 0..100 gives 101, 0..127 gives 128 and
    // 10..400 gives 391. The two-state row reports 1 step, not 2.
    const struct {
        std::int32_t id;
        VstInt32 kind;
        float min, max;
        VstInt32 steps;
        float defaultPlain;
    } cases[] = {
        {kHallDecay, kCurveInteger, 0, 100, 101, 0},
        {kHallDecay + 1, kCurveInteger, 0, 127, 128, 64},
        {blockId(InsertFXSide::kSound, 0, 4), kCurveInteger, 10, 400, 391, 10},
        {phase, kCurveTwoState, 0, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(plug->getParameterKind(c.id), c.kind);
        EXPECT_FLOAT_EQ(plug->getParameterMin(c.id), c.min);
        EXPECT_FLOAT_EQ(plug->getParameterMax(c.id), c.max);
        EXPECT_EQ(plug->getParameterNumSteps(c.id), c.steps);
        EXPECT_EQ(plug->getParameterStepMultiple(c.id), 1);
        EXPECT_FLOAT_EQ(plug->getParameterDefault(c.id),
                        plug->plainToNormalized(c.id, c.defaultPlain));
        EXPECT_FLOAT_EQ(plug->getParameter(c.id), plug->getParameterDefault(c.id));
        // The maximum must survive the way to a normalised value and back, which also covers the
        // row whose range does not start at 0.
        EXPECT_FLOAT_EQ(plug->normalizedToPlain(c.id, plug->plainToNormalized(c.id, c.max)), c.max);
    }
    // Ids that are neither parameters nor blocks answer the fixed defaults.
    EXPECT_EQ(plug->getParameterKind(kGUISetup), -1);
    EXPECT_FLOAT_EQ(plug->getParameterMax(kGUISetup), 1.0f);
    EXPECT_FLOAT_EQ(plug->getParameter(kLayer1Waveform), 0.0f);
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kLayer1Waveform), 0.0f);
    // One past the last sound block id, where even a non-zero plain value converts to 0.
    EXPECT_FLOAT_EQ(plug->plainToNormalized(kSIFXAlgo40Param32 + 1, 3.0f), 0.0f);
}

TEST_F(PlugTest, BlockEditsAreUndoneLikeParameters) {
    auto plug = plugtest::makeTestPlug();
    // Starts from an empty history so that the entry count below covers only the two edits.
    plug->clearUndoHistory();
    const float before = plug->getParameter(kHallDecay + 2);
    plug->setParameterWithEdit(kHallDecay + 2, 0.5f, false);
    // Writes a row's current value back to it, which must not create an undo entry.
    plug->setParameterWithEdit(kHallDecay + 3, plug->getParameter(kHallDecay + 3), false);
    EXPECT_EQ(plug->undoEntries().size(), 1u);  // the edit that changed nothing left nothing
    plug->undo();
    EXPECT_FLOAT_EQ(plug->getParameter(kHallDecay + 2), before);
    plug->redo();
    EXPECT_FLOAT_EQ(plug->getParameter(kHallDecay + 2), 0.5f);
}

TEST_F(PlugTest, InsertEffectTextsUseTheSelectedAlgorithm) {
    auto plug = plugtest::makeTestPlug();
    char text[64];
    // The buffer is shared by both helpers and filled with a marker before each query. A getter
    // that writes nothing then returns "unchanged" instead of the previous call's text.
    const auto name = [&](std::int32_t id) {
        std::snprintf(text, sizeof text, "unchanged");
        plug->getParameterName(id, text, sizeof text);
        return std::string(text);
    };
    const auto display = [&](std::int32_t id) {
        std::snprintf(text, sizeof text, "unchanged");
        plug->getParameterDisplayText(id, text, sizeof text, 0, -1);
        return std::string(text);
    };
    EXPECT_EQ(name(kHallDecay), "Decay");
    EXPECT_EQ(name(blockId(InsertFXSide::kSound, 0, 11)), "EQ Output");
    EXPECT_EQ(name(kSIFXAlgo40Param32), "Dly4 Pan");

    setPlain(*plug, kFXInsertFXAlgo, kHallReverb);
    // Decay counts tenths of a second: plain 25 of 0..100 reads "2.5 sec".
    plug->setParameter(kHallDecay, plug->plainToNormalized(kHallDecay, 25));
    EXPECT_EQ(display(kHallDecay), "2.5 sec");
    EXPECT_EQ(display(kFXInsertFXParam1), "2.5 sec");  // the generic shows its block parameter
    // The destination is a zero-based parameter index within the selected algorithm, so 0 shows
    // the name of Hall Reverb's first parameter.
    setPlain(*plug, kFXModDest, 0);
    EXPECT_EQ(display(kFXModDest), "Decay");
    // The minimum is shown in the units of the destination's parameter: 0.5 of 0..100 is plain 50,
    // hence "5.0 sec".
    plug->setParameter(kFXModDestMin, 0.5f);  // half of Decay's range
    EXPECT_EQ(display(kFXModDestMin), "5.0 sec");
    setPlain(*plug, kFXModDest, 25);  // past the algorithm's 21 parameters
    EXPECT_EQ(display(kFXModDest), "-");

    // No sound algorithm: the generic's own text.
    plug->setParameter(kSFXInsertFXParam1, 0.5f);
    EXPECT_EQ(display(kSFXInsertFXParam1), "50 %");
    EXPECT_EQ(display(kSFXModDest), "-");
}

}  // namespace
