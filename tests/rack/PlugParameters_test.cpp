// The rack model's setParameter: links, the dirty set and the sending switches, waveforms,
// undo of the rack's own ids, and the concurrency of setters and the SysEx pump.

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

#include "PlugTestModel.h"
#include "PlugTestSupport.h"
#include "core/QorGlobalPreferences.h"
#include "device/DeviceEditor.h"

namespace {

using namespace tobrace;
using plugtest::PlugTest;
using plugtest::preferences;
using plugtest::setPlain;
using plugtest::takeChangedWaveforms;
using plugtest::takeDirty;
using Ids = std::set<std::int32_t>;

std::int32_t partId(std::int32_t part, std::int32_t part1Id) {
    return kPartParams.idFor(part, part1Id);
}

// ---- Part and layer links ------------------------------------------------------------------

TEST_F(PlugTest, LinkedPartAndLayerParametersFollowOnlyWithUiPlusAutomate) {
    const struct {
        const char* what;
        const char* linking;
        bool vexaMapping;
        std::int32_t first;  // the Part 1 / Layer 1 parameter of the column
        float plain;         // the new value
        bool layers;
        std::vector<std::int32_t> linked;   // groups whose link flag is set
        std::int32_t edited;                // group
        std::vector<std::int32_t> already;  // groups already at the new value
        std::vector<std::int32_t> changed;  // groups that end at the new value
        std::vector<std::int32_t> dirty;    // groups marked for sending
    } cases[] = {
        {"parts follow",
         "UI+Automate",
         false,
         kPart1Vol,
         1,
         false,
         {2, 6, 8},
         2,
         {},
         {2, 6, 8},
         {2, 6, 8}},
        {"the editor links", "UI Only", false, kPart1Vol, 1, false, {2, 6, 8}, 2, {}, {2}, {2}},
        {"an unlinked edit", "UI+Automate", false, kPart1Vol, 1, false, {6, 8}, 2, {}, {2}, {2}},
        {"a part at the value",
         "UI+Automate",
         false,
         kPart1Vol,
         1,
         false,
         {2, 6, 8},
         2,
         {6},
         {2, 6, 8},
         {2, 8}},
        {"controller forms", "UI+Automate", true, kPart1Vol, 1, false, {2, 6}, 2, {}, {2, 6}, {}},
        {"no controller form",
         "UI+Automate",
         true,
         kPart1Enable,
         3,
         false,
         {2, 6},
         2,
         {},
         {2, 6},
         {2, 6}},
        {"layers follow",
         "UI+Automate",
         true,
         kLayer1Filt1Cutoff,
         1,
         true,
         {0, 4, 15},
         4,
         {},
         {0, 4, 15},
         {0, 4, 15}},
        {"layers in the editor",
         "UI Only",
         false,
         kLayer1Filt1Cutoff,
         1,
         true,
         {0, 4},
         4,
         {},
         {4},
         {4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto plug = plugtest::makeTestPlug();
        preferences().setString("Param Linking", c.linking);
        preferences().setString("Vexa MIDI Mapping", c.vexaMapping ? "On" : "Off");
        plug->resume();
        const ParamBlock& block = c.layers ? kLayerParams : kPartParams;
        const auto id = [&](std::int32_t group) { return block.idFor(group, c.first); };
        const float value = plug->plainToNormalized(c.first, c.plain);
        for (std::int32_t group : c.already) plug->setParameter(id(group), value);
        for (std::int32_t group : c.linked) plug->setParamLinked(id(group), true);
        takeDirty(*plug);

        plug->setParameterAutomated(id(c.edited), value);

        Ids changed, dirty;
        for (std::int32_t group = 0; group < block.count; ++group)
            if (plug->getParameter(id(group)) == value) changed.insert(group);
        for (std::int32_t i : takeDirty(*plug)) dirty.insert(block.indexOf(i));
        EXPECT_EQ(changed, Ids(c.changed.begin(), c.changed.end()));
        EXPECT_EQ(dirty, Ids(c.dirty.begin(), c.dirty.end()));
    }
}

TEST_F(PlugTest, LinkGroupTagsSetTheGroupFlags) {
    auto plug = plugtest::makeTestPlug();
    takeDirty(*plug);
    plug->setParameter(kPart16LinkGrp, 0.5f);
    EXPECT_TRUE(plug->getPartLinkGroup(15));
    EXPECT_FALSE(plug->getPartLinkGroup(14));
    plug->setParameter(kPart16LinkGrp, 0.0f);
    EXPECT_FALSE(plug->getPartLinkGroup(15));
    EXPECT_FALSE(plug->getPartLinkGroup(16));

    // Layers count only while the sound has them.
    plug->setParameter(kLayer1LinkGrp + 2, 1.0f);
    EXPECT_FALSE(plug->getLayerLinkGroup(2));
    setPlain(*plug, kSoundNumLayers, 3);
    EXPECT_TRUE(plug->getLayerLinkGroup(2));
    EXPECT_FALSE(plug->getLayerLinkGroup(-1));
    EXPECT_TRUE(takeDirty(*plug) == Ids{kSoundNumLayers});  // the tags themselves are never sent

    plug->clearAllLinks();
    EXPECT_FALSE(plug->getLayerLinkGroup(2));
}

TEST_F(PlugTest, LinkFlagsPackIntoWordsByAbsoluteId) {
    auto plug = plugtest::makeTestPlug();
    plug->setParamLinked(kLayer1UseLayer, true);
    plug->setParamLinked(kLayer1Waveform + 3, true);  // a waveform link, not a parameter flag
    EXPECT_TRUE(plug->isParamLinked(kLayer1Waveform + 3));
    EXPECT_FALSE(plug->isParamLinked(kGUISetup));

    const auto layerWords = plug->getLinkFlagBits(kLayerParams.first, kSFXModSource);
    ASSERT_EQ(layerWords.size(), 97u);
    EXPECT_EQ(layerWords[40], 1u << 1);  // id 1281
    EXPECT_EQ(std::popcount(layerWords[40]), 1);
    EXPECT_EQ(plug->getLinkFlagBits(kPart1MIDIChan, kDrumKey1Bank).size(), 26u);
    EXPECT_TRUE(plug->getLinkFlagBits(10, 10).empty());

    // Back: flags whose word is missing keep their value.
    auto other = plugtest::makeTestPlug();
    const std::int32_t beyond = kLayerParams.idFor(15, kLayer1Pan);
    other->setParamLinked(beyond, true);  // beyond the words given
    other->setParamLinked(1290, true);    // cleared by its word
    other->setLinkFlagsFromBits(std::span(layerWords).first(41), kLayerParams.first, kSFXModSource);
    EXPECT_TRUE(other->isParamLinked(kLayer1UseLayer));
    EXPECT_FALSE(other->isParamLinked(1290));
    EXPECT_TRUE(other->isParamLinked(beyond));
}

// ---- Sending -----------------------------------------------------------------------------------

TEST_F(PlugTest, OnlyChangedPlainValuesAreMarkedForSending) {
    auto plug = plugtest::makeTestPlug();
    takeDirty(*plug);
    const std::int32_t vol = partId(4, kPart1Vol);
    setPlain(*plug, vol, plug->getParameterPlain(vol));
    EXPECT_TRUE(takeDirty(*plug).empty());

    // The modulation destination takes its range along (it is stored in the destination's
    // range); controls and dump selectors never go out.
    setPlain(*plug, kFXModDest, 2);
    setPlain(*plug, kPerfDumpBank, 5);
    setPlain(*plug, kKeyboardChan, 3);
    EXPECT_EQ(takeDirty(*plug), (Ids{kFXModDest, kFXModDestMin, kFXModDestMax}));
}

TEST_F(PlugTest, ReceivedDataIsAppliedWithoutEchoAndWithoutUndo) {
    auto plug = plugtest::makeTestPlug();
    const std::int32_t vol = partId(1, kPart1Vol);
    takeDirty(*plug);
    plug->clearUndoHistory();
    {
        Plug::ReceivedDataScope received(*plug);
        EXPECT_FALSE(plug->isEchoToDevice());
        EXPECT_TRUE(plug->isApplyingDump());
        plug->setParameterPlain(vol, 20, false);
        plug->setParameterPlain(kSysTempo, 90, false);
        plug->setLayerWaveform(3, 7, 9, "");
        {
            Plug::ReceivedDataScope inner(*plug, true);  // nested: restores what it found
        }
        EXPECT_FALSE(plug->isEchoToDevice());
        EXPECT_TRUE(plug->isApplyingDump());
    }
    EXPECT_TRUE(plug->isEchoToDevice());
    EXPECT_FALSE(plug->isApplyingDump());
    EXPECT_FLOAT_EQ(plug->getParameterPlain(vol), 20.0f);
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kSysTempo), 90.0f);
    EXPECT_EQ(plug->getLayerWaveform(3).code(), 0x00090007u);
    EXPECT_TRUE(takeDirty(*plug).empty());
    EXPECT_TRUE(takeChangedWaveforms(*plug).empty());
    EXPECT_FALSE(plug->canUndo());

    // An undoable scope (a received System dump) records the edits but sends nothing.
    {
        Plug::ReceivedDataScope received(*plug, true);
        plug->setParameterPlain(kSysTempo, 100, false);
    }
    EXPECT_TRUE(plug->canUndo());
    EXPECT_TRUE(takeDirty(*plug).empty());
}

TEST_F(PlugTest, ASystemParameterInsideAGestureWaitsForTheGestureToEnd) {
    auto plug = plugtest::makeTestPlug();
    takeDirty(*plug);
    plug->beginEdit(kSysTempo);
    EXPECT_TRUE(plug->isSystemEditOpen(kSysTempo));
    setPlain(*plug, kSysTempo, 140);
    setPlain(*plug, kSysTempo, 141);
    setPlain(*plug, partId(0, kPart1Vol), 3);
    // The scan passes over it while the gesture is open.
    EXPECT_EQ(takeDirty(*plug), Ids{partId(0, kPart1Vol)});
    EXPECT_TRUE(plug->isParamDirty(kSysTempo));
    plug->endEdit(kSysTempo);
    EXPECT_FALSE(plug->isSystemEditOpen(kSysTempo));
    EXPECT_EQ(takeDirty(*plug), Ids{kSysTempo});
}

TEST_F(PlugTest, TheScanRotatesFromTheLastParameterSentAndWraps) {
    auto plug = plugtest::makeTestPlug();
    takeDirty(*plug);
    for (std::int32_t id : std::initializer_list<std::int32_t>{3, 700, 3100, kFXInsertFXAlgo})
        plug->markParamDirty(id);
    EXPECT_EQ(plug->takeNextDirtyParam(701), 3100);
    EXPECT_EQ(plug->takeNextDirtyParam(3100), 3);  // wraps after 3125
    EXPECT_EQ(plug->takeNextDirtyParam(3), 700);
    EXPECT_EQ(plug->takeNextDirtyParam(700), -1);  // the algorithm is not the scan's
    EXPECT_TRUE(plug->takeDirtyParam(kFXInsertFXAlgo));
    EXPECT_FALSE(plug->takeDirtyParam(kFXInsertFXAlgo));
}

// A setter may land between the pump taking a bit and reading the value: the value it stored
// then goes out again, so what the device last received is always what the model holds (the
// plain value: a normalised value that keeps the plain value sends nothing).
TEST_F(PlugTest, ConcurrentSettersAndThePumpLoseNoEdit) {
    auto plug = plugtest::makeTestPlug();
    takeDirty(*plug);
    // Parts 1-6, in five words of the dirty set: setters set bits in the very words the pump
    // clears them in, over and over.
    std::vector<std::int32_t> ids;
    for (std::int32_t id = kPartParams.first; id < kPartParams.first + 300; ++id) ids.push_back(id);
    std::vector<float> initial(kNumParams);
    for (std::int32_t id : ids) initial[static_cast<std::size_t>(id)] = plug->getParameterPlain(id);

    constexpr int kSetters = 4;
    constexpr int kRounds = 150;
    std::atomic<bool> settersDone{false};
    constexpr float kNeverSent = -1000.0f;  // below every parameter's range
    std::vector<float> lastSent(kNumParams, kNeverSent);
    std::size_t sends = 0;
    std::thread pump([&] {
        std::int32_t last = 0;
        for (;;) {
            const bool done = settersDone.load();
            const std::int32_t id = plug->takeNextDirtyParam(last);
            if (id < 0) {
                if (done) return;  // every setter had finished before this scan
                std::this_thread::yield();
                continue;
            }
            lastSent[static_cast<std::size_t>(id)] = static_cast<float>(plug->plainValue(id));
            last = id;
            ++sends;
        }
    });
    std::vector<std::thread> setters;
    for (int t = 0; t < kSetters; ++t)
        setters.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
                for (std::size_t i = static_cast<std::size_t>(t); i < ids.size(); i += kSetters) {
                    const std::int32_t id = ids[i];
                    const float span = plug->getParameterMax(id) - plug->getParameterMin(id);
                    const float plain = plug->getParameterMin(id) +
                                        static_cast<float>((round * 37 + id) % 97) / 96.0f * span;
                    plug->setParameter(id, plug->plainToNormalized(id, plain));
                }
        });
    for (std::thread& setter : setters) setter.join();
    settersDone = true;
    pump.join();

    EXPECT_GE(sends, ids.size() / 2);
    // What went out last is what the model holds; an id that never went out never changed.
    for (std::int32_t id : ids) {
        const auto i = static_cast<std::size_t>(id);
        ASSERT_EQ(lastSent[i] == kNeverSent ? initial[i] : lastSent[i], plug->getParameterPlain(id))
            << id;
    }
}

// ---- Waveforms -------------------------------------------------------------------------------

TEST_F(PlugTest, WaveformLinksCopyTheWaveToTheLinkedLayers) {
    const struct {
        const char* what;
        std::vector<std::int32_t> linked;
        std::int32_t edited;
        std::vector<std::int32_t> already;  // layers that play the new wave already
        std::vector<std::int32_t> playing;  // layers that end playing it
        std::vector<std::int32_t> marked;   // layers whose waveform is sent
    } cases[] = {
        {"linked", {0, 3, 5}, 0, {}, {0, 3, 5}, {0, 3, 5}},
        {"the edited layer is not linked", {3, 5}, 0, {}, {0}, {0}},
        {"a layer plays it already", {0, 3, 5}, 5, {3}, {0, 3, 5}, {0, 5}},
        {"all sixteen",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         15,
         {},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto plug = plugtest::makeTestPlug();  // "UI Only": waveform links apply all the same
        for (std::int32_t layer : c.already) {
            Plug::ReceivedDataScope quiet(*plug);
            plug->setLayerWaveform(layer, 0x1234, 0x0056, "Wave");
        }
        for (std::int32_t layer : c.linked) plug->setParamLinked(kLayer1Waveform + layer, true);
        takeChangedWaveforms(*plug);

        plug->setLayerWaveform(c.edited, 0x1234, 0x0056, "Wave");

        Ids playing;
        for (std::int32_t layer = 0; layer < kNumLayers; ++layer) {
            const LayerWaveform w = plug->getLayerWaveform(layer);
            if (w.code() == 0x00561234u) {
                EXPECT_EQ(w.name, "Wave");
                playing.insert(layer);
            } else {
                EXPECT_EQ(w.code(), 0x0D8C0000u);
            }
        }
        EXPECT_EQ(playing, Ids(c.playing.begin(), c.playing.end()));
        EXPECT_EQ(takeChangedWaveforms(*plug), Ids(c.marked.begin(), c.marked.end()));
        EXPECT_TRUE(takeDirty(*plug).empty());
    }
}

TEST_F(PlugTest, WaveCodesSurviveUndoAndRedoExactly) {
    auto plug = plugtest::makeTestPlug();
    plug->clearUndoHistory();
    // A code whose bit pattern is a NaN.
    plug->setLayerWaveform(2, 0x0001, 0x7FC0, "Odd");
    EXPECT_EQ(plug->getLayerWaveform(2).code(), 0x7FC00001u);
    takeChangedWaveforms(*plug);

    plug->undo();
    EXPECT_EQ(plug->getLayerWaveform(2).code(), 0x0D8C0000u);
    EXPECT_EQ(plug->getLayerWaveform(2).name, "GRAND PIANO");  // looked up in the waves list
    EXPECT_EQ(takeChangedWaveforms(*plug), Ids{2});            // the device follows the undo

    plug->redo();
    EXPECT_EQ(plug->getLayerWaveform(2).code(), 0x7FC00001u);
    EXPECT_EQ(plug->getLayerWaveform(2).name, "");
    EXPECT_EQ(takeChangedWaveforms(*plug), Ids{2});

    // The same values again record nothing.
    plug->clearUndoHistory();
    plug->setLayerWaveform(2, 0x0001, 0x7FC0, "");
    EXPECT_FALSE(plug->canUndo());
    plug->setLayerWaveform(16, 1, 1, "");  // no such layer
    EXPECT_FALSE(plug->canUndo());
}

// ---- Undo of received System dumps -------------------------------------------------------------

TEST_F(PlugTest, AnUndoneSystemDumpGoesBackQuietlyAndIsSentWhole) {
    auto plug = plugtest::makeTestPlug();
    plug->clearUndoHistory();
    {
        Plug::ReceivedDataScope received(*plug, true);
        plug->setParameterPlain(kSysTempo, 200, false);
        plug->setParameterPlain(kSysSysexID, 3, false);
    }
    const auto entries = plug->undoEntries();
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[1].index, UndoEntry::kDumpOpen);
    EXPECT_EQ(entries[4].index, UndoEntry::kDumpClose);
    takeDirty(*plug);
    ASSERT_FALSE(plug->takeSystemDumpSend());

    plug->undo();
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kSysTempo), 120.0f);
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kSysSysexID), 0.0f);
    EXPECT_TRUE(plug->isEchoToDevice());
    EXPECT_TRUE(takeDirty(*plug).empty());
    EXPECT_TRUE(plug->takeSystemDumpSend());
    EXPECT_FALSE(plug->takeSystemDumpSend());

    plug->redo();
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kSysTempo), 200.0f);
    EXPECT_TRUE(plug->isEchoToDevice());
    EXPECT_TRUE(takeDirty(*plug).empty());
    EXPECT_TRUE(plug->takeSystemDumpSend());

    // A System dump that changed nothing leaves no step.
    plug->clearUndoHistory();
    { Plug::ReceivedDataScope received(*plug, true); }
    EXPECT_FALSE(plug->canUndo());
}

// ---- Keyboard tags ---------------------------------------------------------------------------

TEST_F(PlugTest, TheKeyboardChannelFollowsTheSelectedPartsChannel) {
    auto plug = plugtest::makeTestPlug();
    DeviceEditor& editor = *plug->getPlugEd();
    setPlain(*plug, partId(2, kPart1MIDIChan), 9);
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kKeyboardChan), 0.0f);  // option off

    editor.setKeyboardChannelPart(2);
    setPlain(*plug, partId(2, kPart1MIDIChan), 11);
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kKeyboardChan), 11.0f);
    setPlain(*plug, partId(3, kPart1MIDIChan), 4);  // another part
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kKeyboardChan), 11.0f);

    plug->setRestoringState(true);
    setPlain(*plug, partId(2, kPart1MIDIChan), 5);
    plug->setRestoringState(false);
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kKeyboardChan), 11.0f);
}

TEST_F(PlugTest, LiveControllerTagsKeepTheirLastValue) {
    auto plug = plugtest::makeTestPlug();
    plug->setParameter(kPitchBend, -8192.0f);
    plug->setParameter(kModWheel, 64.0f);
    EXPECT_EQ(plug->liveControllerValue(kPitchBend), -8192);
    EXPECT_EQ(plug->liveControllerValue(kModWheel), 64);
    char text[32] = "";
    plug->getParameterDisplayText(kModWheel, text, sizeof text, 0, -1);
    EXPECT_STREQ(text, "64");
}

TEST_F(PlugTest, WhileAStateIsRestoredNothingIsLinkedOrSent) {
    auto plug = plugtest::makeTestPlug();
    preferences().setString("Param Linking", "UI+Automate");
    plug->resume();
    const std::int32_t a = partId(0, kPart1Vol), b = partId(1, kPart1Vol);
    plug->setParamLinked(a, true);
    plug->setParamLinked(b, true);
    plug->setParamLinked(kLayer1Waveform, true);
    plug->setParamLinked(kLayer1Waveform + 1, true);
    takeDirty(*plug);
    const float generic = plug->getParameter(kFXInsertFXParam1);
    plug->setRestoringState(true);
    setPlain(*plug, a, 5);
    setPlain(*plug, kFXInsertFXAlgo, 4);
    plug->setLayerWaveform(0, 1, 2, "");
    plug->setRestoringState(false);
    EXPECT_FLOAT_EQ(plug->getParameterPlain(a), 5.0f);
    EXPECT_FLOAT_EQ(plug->getParameterPlain(b), 100.0f);
    EXPECT_EQ(plug->getLayerWaveform(1).code(), 0x0D8C0000u);
    EXPECT_FLOAT_EQ(plug->getParameter(kFXInsertFXParam1), generic);  // no algorithm load
    EXPECT_TRUE(takeDirty(*plug).empty());
    EXPECT_TRUE(takeChangedWaveforms(*plug).empty());
}

}  // namespace
