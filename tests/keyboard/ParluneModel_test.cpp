// The keyboard model's parameter operations: the insert-effect blocks and slots, layer links,
// algorithm changes, the keyboard controllers, what is marked for sending, edit gestures and
// undo, linkable columns, waveforms and the sender's requests.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ParluneTestSupport.h"
#include "device/DeviceEditor.h"
#include "support/HeadlessEditor.h"

namespace {

using namespace parlune;
using plugtest::ParlunePlugTest;
using Ids = std::set<std::int32_t>;
using Message = std::array<unsigned char, 3>;

// Drives a plug through its parameter calls and checks what each edit leaves behind: values, the
// ids marked for sending, wake-ups, MIDI handed to the host and undo entries. Tests that look at
// marks first empty them with takeDirty, make one edit and take the marks again, so setup must
// come before that first call. Tests that look at MIDI clear the host's record, run one process
// call and read what arrived. Layers count from 0 in calls and from 1 in names, so layerId(2,
// kLayer1Vol) is the volume of layer 3.
std::int32_t layerId(std::int32_t layer, std::int32_t layer1Id) {
    return kLayerParams.idOf(layer, kLayerParams.columnOf(layer1Id));
}

}  // namespace

namespace parlune {

// The "Param Linking" copy and the programs of a model, for the tests. (A class derived from the
// model would race with the instance timer, which may tick the model before the derived part is
// built.)
struct ParlunePlugTestAccess {
    // Writes the plug's own copy of the setting directly, so a test can switch modes without going
    // through the preferences.
    static void setLinkingUiOnly(Plug& plug, bool uiOnly) { plug.linkingUiOnly = uiOnly; }
    // Returns the live values of program 0, not a copy. Writing to them changes no parameter until
    // setProgram(0) loads the program.
    static std::vector<float>& programValues(Plug& plug) { return plug.programs[0].values; }
};

}  // namespace parlune

namespace {

using Access = ParlunePlugTestAccess;

class ParluneModelTest : public ParlunePlugTest {
protected:
    // The MIDI the plug hands the host at its next process call.
    std::vector<Message> processedMidi(Plug& plug) {
        // Drops what the host recorded earlier, so that the result holds just the events of the
        // process call below. That call has no buffers and zero frames; it serves only to flush
        // the MIDI that is waiting.
        host.clear();
        plug.processReplacing(nullptr, nullptr, 0);
        std::vector<Message> messages;
        for (const testsupport::HostCall& call : host.calls())
            if (call.opcode == audioMasterProcessEvents)
                for (const testsupport::RecordedEvent& e : call.events)
                    if (e.type == kVstMidiType)
                        messages.push_back({e.bytes[0], e.bytes[1], e.bytes[2]});
        return messages;
    }
};

// ---- Insert-effect blocks and slots ------------------------------------------------------------

TEST_F(ParluneModelTest, ABlockRowDrivesTheKitSlotOnlyForTheCurrentAlgorithm) {
    // 3742 is the third parameter of algorithm 1 (kKIFXAlgo2Param3); its slot is 428.
    static_assert(kKFXInsertFXParam3 == 428);
    constexpr std::int32_t kRow = 3742;
    const struct {
        float algorithm;
        bool slotFollows;
    } cases[] = {{0, false}, {1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.algorithm);
        auto plug = makePlug();
        // Setting the algorithm marks ids of its own, so the marks are emptied afterwards and the
        // row edit below is judged alone.
        setPlain(*plug, kKFXInsertFXAlgo, c.algorithm);
        takeDirty(*plug);
        const float slotBefore = plug->getParameter(kKFXInsertFXParam3);
        std::vector<float> algorithm0Rows;
        // Algorithm values count from 0 and the row names from 1, so these are the rows of
        // algorithm 0. They end at 3740, the first row of algorithm 1, two before the edited one.
        // They are compared after the edit to show that it spilled into none of them.
        for (std::int32_t id = kKIFXAlgo1Param1; id < kRow - 2; ++id)
            algorithm0Rows.push_back(plug->getParameter(id));
        // Chosen to differ from the slot's present value; otherwise a slot that followed and one
        // that stayed put would look the same.
        const float value = slotBefore == 0.75f ? 0.25f : 0.75f;

        plug->setParameter(kRow, value);

        EXPECT_EQ(plug->getParameter(kRow), value);  // the row keeps it either way
        EXPECT_EQ(Access::programValues(*plug)[kRow - kBlockIdToProgramIndex], value);
        std::vector<float> algorithm0After;
        for (std::int32_t id = kKIFXAlgo1Param1; id < kRow - 2; ++id)
            algorithm0After.push_back(plug->getParameter(id));
        EXPECT_EQ(algorithm0After, algorithm0Rows);
        if (c.slotFollows) {
            EXPECT_FLOAT_EQ(plug->getParameter(kKFXInsertFXParam3), value);
            // What is marked is the slot, not the row that was edited.
            EXPECT_EQ(takeDirty(*plug), Ids{kKFXInsertFXParam3});
        } else {
            EXPECT_EQ(plug->getParameter(kKFXInsertFXParam3), slotBefore);
            EXPECT_TRUE(takeDirty(*plug).empty());
        }
    }
}

TEST_F(ParluneModelTest, ASlotEditIsRememberedInTheCurrentAlgorithmsRow) {
    auto plug = makePlug();
    setPlain(*plug, kSFXInsertFXAlgo, 1);
    plug->setParameter(kSFXInsertFXParam3, 0.5f);
    // The index adds 12 to reach algorithm 1's first row and 2 for its third parameter.
    EXPECT_EQ(plug->getParameter(kSIFXAlgo1Param1 + 12 + 2), 0.5f);  // algorithm 1 starts at 12
    // The sound without an algorithm keeps no row.
    setPlain(*plug, kSFXInsertFXAlgo, -1);
    // Third row of algorithm 0. It must not move in the next edit, which would happen if -1 were
    // treated like algorithm 0.
    const float row = plug->getParameter(kSIFXAlgo1Param1 + 2);
    plug->setParameter(kSFXInsertFXParam3, 0.25f);
    EXPECT_EQ(plug->getParameter(kSIFXAlgo1Param1 + 2), row);
}

TEST_F(ParluneModelTest, AnAlgorithmChangeLoadsTheSlotsAndResetsTheDestination) {
    const struct {
        std::int32_t algorithm, firstSlot, modDest, modDestMin, modDestMax;
        bool rangeMarked;
    } sides[] = {
        {kKFXInsertFXAlgo, kKFXInsertFXParam1, kKFXModDest, kKFXModDestMin, kKFXModDestMax, true},
        {kSFXInsertFXAlgo, kSFXInsertFXParam1, kSFXModDest, kSFXModDestMin, kSFXModDestMax, false},
    };
    for (const auto& s : sides) {
        SCOPED_TRACE(s.algorithm);
        auto plug = makePlug();
        setPlain(*plug, s.algorithm, 1);
        // Fills the 32 slots with a value other than 0, and the destination below with 3, so that
        // their reset to 0 can be seen.
        for (std::int32_t i = 0; i < 32; ++i) plug->setParameter(s.firstSlot + i, 0.5f);
        setPlain(*plug, s.modDest, 3);
        takeDirty(*plug);

        setPlain(*plug, s.algorithm, -1);

        for (std::int32_t i = 0; i < 32; ++i)
            EXPECT_EQ(plug->getParameter(s.firstSlot + i), 0.0f) << i;
        EXPECT_EQ(plug->getParameterPlain(s.modDest), 0.0f);
        const Ids dirty = takeDirty(*plug);
        EXPECT_TRUE(dirty.count(s.algorithm));
        EXPECT_TRUE(dirty.count(s.modDest));
        // Each count is 0 or 1, so the sum shows both ends of the range marked for the kit and
        // neither for the sound. One alone would give 1 and fail on either side.
        EXPECT_EQ(dirty.count(s.modDestMin) + dirty.count(s.modDestMax), s.rangeMarked ? 2u : 0u);
    }
}

TEST_F(ParluneModelTest, ProgramsLoadBothBlocks) {
    auto plug = makePlug();
    std::vector<float>& program = Access::programValues(*plug);
    // Written straight into the program, past the parameter calls, so setProgram has to be what
    // brings the values into the blocks.
    program[kKitIFXProgramOffset + 7] = 1.0f;
    program[kSoundIFXProgramOffset + 800] = 0.0f;
    plug->setProgram(0);
    // Each value is quantised by its row's curve, in the block and in the program alike.
    const float kitValue = program[kKitIFXProgramOffset + 7];
    // 1.0 may come back slightly changed by the curve, hence the tolerance here. The comparisons
    // after it are exact, because the block and the editor must hold the very value the program
    // now has.
    EXPECT_NEAR(kitValue, 1.0f, 0.01f);
    EXPECT_EQ(plug->getParameter(kKIFXAlgo1Param1 + 7), kitValue);
    EXPECT_EQ(plug->getParameter(kSIFXAlgo40Param32), 0.0f);
    EXPECT_EQ(headlessEditor(*plug).shownValue(kKIFXAlgo1Param1 + 7), kitValue);
}

// ---- Links -------------------------------------------------------------------------------------

TEST_F(ParluneModelTest, LinkedLayerParametersFollowOnlyUnderUiPlusAutomate) {
    const std::int32_t vol3 = layerId(2, kLayer1Vol);
    const std::int32_t vol5 = layerId(4, kLayer1Vol);
    const std::int32_t vol9 = layerId(8, kLayer1Vol);
    const std::int32_t vol4 = layerId(3, kLayer1Vol);
    for (const bool uiOnly : {false, true}) {
        SCOPED_TRACE(uiOnly ? "UI Only" : "UI+Automate");
        auto plugObject = makePlug();
        Plug& plug = *plugObject;
        Access::setLinkingUiOnly(plug, uiOnly);
        // Layers 3, 5 and 9 are linked and layer 4 is not, so the edit has to skip a layer that
        // lies between linked ones.
        for (const std::int32_t id : {vol3, vol5, vol9}) plug.setParamLinked(id, true);
        takeDirty(plug);
        // Read from layer 5 but also used as the starting value of layers 4 and 9, so the test
        // relies on these layers starting out with equal volumes.
        const float before = plug.getParameter(vol5);
        const float value = before == 0.25f ? 0.75f : 0.25f;

        plug.setParameter(vol3, value);

        EXPECT_EQ(plug.getParameter(vol3), value);
        EXPECT_EQ(plug.getParameter(vol5), uiOnly ? before : value);
        EXPECT_EQ(plug.getParameter(vol9), uiOnly ? before : value);
        EXPECT_EQ(plug.getParameter(vol4), before);  // not linked
        // Followers are marked along with the edited id. Under "UI Only" a call to setParameter
        // moves and marks just the id it was given.
        EXPECT_EQ(takeDirty(plug), uiOnly ? Ids{vol3} : (Ids{vol3, vol5, vol9}));
    }
}

TEST_F(ParluneModelTest, LinkFlagsAndGroups) {
    auto plug = makePlug();
    plug->setParamLinked(kLayer1Pan, true);
    plug->setParamLinked(kLayer1Waveform + 2, true);
    plug->setParamLinked(kGUISetup, true);  // no flag: ignored
    EXPECT_TRUE(plug->isParamLinked(kLayer1Pan));
    EXPECT_TRUE(plug->isParamLinked(kLayer1Waveform + 2));
    EXPECT_FALSE(plug->isParamLinked(kGUISetup));

    setPlain(*plug, kSoundNumLayers, 4);
    plug->setParameter(kLayer1LinkGrp + 2, 1.0f);
    // Index 6 is layer 7. The value is set, yet the group must read as off because the sound has
    // just 4 layers; index 16 is outside the layers altogether.
    plug->setParameter(kLayer1LinkGrp + 6, 1.0f);
    EXPECT_TRUE(plug->getLayerLinkGroup(2));
    EXPECT_FALSE(plug->getLayerLinkGroup(6));  // beyond the sound's layers
    EXPECT_FALSE(plug->getLayerLinkGroup(16));

    // One call has to clear three kinds of link: ordinary layer parameters, waveforms and layer
    // groups.
    plug->clearAllLinks();
    EXPECT_FALSE(plug->isParamLinked(kLayer1Pan));
    EXPECT_FALSE(plug->isParamLinked(kLayer1Waveform + 2));
    EXPECT_FALSE(plug->getLayerLinkGroup(2));
}

TEST_F(ParluneModelTest, OnlyTheLinkableLayerColumnsMayBeLinked) {
    auto plug = makePlug();
    const struct {
        std::int32_t id;
        bool linkable;
    } cases[] = {
        {kLayerParams.idOf(1, 87), true},    // kLayer2Env3AtkTime
        {kLayerParams.idOf(1, 99), false},   // kLayer2Env3Mode
        {kLayerParams.idOf(0, 11), true},    // volume
        {kLayerParams.idOf(15, 109), true},  // the last linkable column of the last layer
        {kLayerParams.idOf(15, 110), false},
        {kLayerParams.idOf(3, 56), true},
        {kLayerParams.idOf(3, 55), false},
        {kLayerParams.idOf(3, 0), false},
        {kSysPBUpRange, false},
        {kSFXInsertFXParam1, false},
        {kNumParams, false},
        {-1, false},
    };
    // The cases sit on the edges of the linkable columns: 56 is in and 55 is out, 109 is in and
    // 110 is out. kNumParams and -1 lie just outside the id range and must simply give false. Both
    // values of the second argument have to give the same answer.
    for (const auto& c : cases) {
        EXPECT_EQ(plug->isParamLinkable(c.id, false), c.linkable) << c.id;
        EXPECT_EQ(plug->isParamLinkable(c.id, true), c.linkable) << c.id;
    }
}

// ---- Sending -----------------------------------------------------------------------------------

TEST_F(ParluneModelTest, OnlyDeviceParametersUpToTheSoundsEffectAreMarked) {
    const struct {
        std::int32_t id;
        bool marked;
    } cases[] = {
        {kSysPBDownRange, true},    {kKFXInsertFXParam32, true}, {kSFXInsertFXParam32, true},
        {kDrumKitDumpBank, false},  {kDrumKitDumpProg, false},   {kSoundDumpProg, false},
        {kDrumKitFinderCat, false}, {kKeyboardChan, false},
    };
    auto plug = makePlug();
    takeDirty(*plug);
    for (const auto& c : cases) {
        const float before = plug->getParameter(c.id);
        // Jumps to an end of the range that the parameter is not at, since setting an unchanged
        // value marks nothing and would make a marked id look unmarked.
        plug->setParameter(c.id, before == 1.0f ? 0.0f : 1.0f);
        EXPECT_EQ(takeDirty(*plug), c.marked ? Ids{c.id} : Ids{}) << c.id;
    }
    // An unchanged value is not sent again.
    plug->setParameter(kSysPBDownRange, plug->getParameter(kSysPBDownRange));
    EXPECT_TRUE(takeDirty(*plug).empty());
}

TEST_F(ParluneModelTest, ASystemGestureWakesTheSenderOnlyAtItsEnd) {
    auto plug = makePlug();
    SysexSender& sender = plug->sysexSender();
    plug->beginEdit(kSysPBUpRange);
    setPlain(*plug, kSysPBUpRange, 3);
    // During the gesture the edit is already marked, but the sender is neither woken nor given the
    // id by the scan. endEdit lifts both holds, so a gesture left open would keep its id from
    // going out.
    EXPECT_TRUE(plug->isParamDirty(kSysPBUpRange));
    EXPECT_FALSE(sender.wakePending());
    EXPECT_EQ(plug->takeNextDirtyParam(0), -1);  // the scan passes over it meanwhile
    plug->endEdit(kSysPBUpRange);
    EXPECT_TRUE(sender.wakePending());
    EXPECT_EQ(takeDirty(*plug), Ids{kSysPBUpRange});

    // Outside a gesture every edit wakes at once.
    auto other = makePlug();
    setPlain(*other, kSysPBUpRange, 3);
    EXPECT_TRUE(other->sysexSender().wakePending());
}

TEST_F(ParluneModelTest, KeyboardControllersGoOutOnTheKeyboardChannel) {
    auto plug = makePlug();
    plug->setParameter(kPitchBend, 0.0f);
    // Bend 0 is the centre of the 14-bit range: the low seven bits come first, and (0x40 << 7) +
    // 0x00 = 8192. The message also shows that the parameter did not start out at 0, as an
    // unchanged value sends nothing.
    EXPECT_EQ(processedMidi(*plug), (std::vector<Message>{{0xE0, 0x00, 0x40}}));
    plug->setParameter(kPitchBend, 0.0f);  // unchanged: nothing
    EXPECT_TRUE(processedMidi(*plug).empty());

    // Channel 16 stands for the System's base channel.
    setPlain(*plug, kSysBaseChan, 3);
    setPlain(*plug, kKeyboardChan, 16);
    setPlain(*plug, kSysCtrl2, 74);
    // Controllers take their plain value here, so 64.0f goes out as data byte 64 and not as a
    // fraction. The status is 0xB0 + 3 from the base channel, and the second message takes its
    // controller number, 74, from kSysCtrl2.
    plug->setParameter(kModWheel, 64.0f);
    plug->setParameter(kCtrl2, 10.0f);
    EXPECT_EQ(processedMidi(*plug), (std::vector<Message>{{0xB3, 1, 64}, {0xB3, 74, 10}}));
}

TEST_F(ParluneModelTest, EachWakeOperationRaisesItsOwnRequest) {
    using R = Plug::SenderRequest;
    const struct {
        void (Plug::*raise)();
        R request;
    } cases[] = {
        {&Plug::requestSystemDump, R::kRequestSystem},
        {&Plug::requestDrumKitDump, R::kRequestDrumKit},
        {&Plug::requestSoundDump, R::kRequestSound},
        {&Plug::queueSystemDumpSend, R::kSendSystem},
        {&Plug::queueDrumKitDumpSend, R::kSendDrumKit},
        {&Plug::queueSoundDumpSend, R::kSendSound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.request));
        // A new plug for each case, so neither a wake nor a request is left over from the one
        // before.
        auto plug = makePlug();
        ASSERT_FALSE(plug->sysexSender().wakePending());
        ((*plug).*c.raise)();
        EXPECT_TRUE(plug->sysexSender().wakePending());
        for (const auto& other : cases) {
            if (other.request == c.request) continue;
            // Checked before the plug's own request is taken, so a call that raised a second
            // request as well is caught.
            EXPECT_FALSE(plug->takeSenderRequest(other.request));
        }
        EXPECT_TRUE(plug->takeSenderRequest(c.request));
        EXPECT_FALSE(plug->takeSenderRequest(c.request));  // taken once
    }
}

// ---- Gestures and undo -------------------------------------------------------------------------

TEST_F(ParluneModelTest, AGestureThatChangesNothingLeavesNoUndoEntry) {
    auto plug = makePlug();
    const float start = plug->getParameter(kLayer1Pan);
    plug->beginEdit(kLayer1Pan);
    plug->setParameter(kLayer1Pan, start == 1.0f ? 0.0f : 1.0f);
    // Back at the starting value before the gesture ends. Whether an undo entry is made depends on
    // the net change from begin to end, not on how many edits lay between.
    plug->setParameter(kLayer1Pan, start);
    plug->endEdit(kLayer1Pan);
    EXPECT_FALSE(plug->canUndo());

    plug->beginEdit(kLayer1Pan);
    plug->setParameter(kLayer1Pan, start == 1.0f ? 0.0f : 1.0f);
    plug->endEdit(kLayer1Pan);
    ASSERT_TRUE(plug->canUndo());
    plug->undo();
    EXPECT_EQ(plug->getParameter(kLayer1Pan), start);

    // A block row's gesture is undone in its block.
    const float row = plug->getParameter(kSIFXAlgo1Param1 + 4);
    plug->beginEdit(kSIFXAlgo1Param1 + 4);
    plug->setParameter(kSIFXAlgo1Param1 + 4, row == 1.0f ? 0.0f : 1.0f);
    plug->endEdit(kSIFXAlgo1Param1 + 4);
    plug->undo();
    EXPECT_EQ(plug->getParameter(kSIFXAlgo1Param1 + 4), row);
}

// ---- Waveforms and descriptions ----------------------------------------------------------------

TEST_F(ParluneModelTest, WaveformsFollowTheirLinksAndUndoToTheirCodes) {
    auto plug = makePlug();
    plug->setParamLinked(kLayer1Waveform + 1, true);
    plug->setParamLinked(kLayer1Waveform + 6, true);
    // The second argument is the low half of the code and the third the high half: (7 << 16) | 5 =
    // 458757. Layer index 6 is linked to index 1 and has to receive the same code and be reported
    // as changed too.
    plug->setLayerWaveform(1, 5, 7, "SOME WAVE");
    for (const std::int32_t layer : {1, 6}) {
        EXPECT_EQ(plug->getLayerWaveform(layer).code(), (7u << 16) | 5u) << layer;
        EXPECT_TRUE(plug->takeWaveformChanged(layer)) << layer;
    }
    EXPECT_EQ(plug->getLayerWaveform(0).code(), kDefaultWaveCode);
    EXPECT_FALSE(plug->takeWaveformChanged(0));
    EXPECT_EQ(plug->getLayerWaveform(17).code(), plug->getLayerWaveform(1).code());  // mod 16
    // The float carries the code's bit pattern, not its number. As a float, 458757 stored this way
    // is a tiny value near 0, so it has to be compared through bit_cast and must not be converted.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(plug->getParameterPlain(kLayer1Waveform + 1)),
              (7u << 16) | 5u);

    plug->undo();
    EXPECT_EQ(plug->getLayerWaveform(1).code(), kDefaultWaveCode);
    EXPECT_EQ(plug->getLayerWaveform(1).name, "GRAND PIANO");
    // The getter wraps its index, but the setter must refuse one outside 0-15. If 16 wrapped here,
    // it would overwrite layer 0, which is what the last check looks at.
    plug->setLayerWaveform(16, 1, 1, "NONE");  // no such layer
    plug->setLayerWaveform(-1, 1, 1, "NONE");
    EXPECT_EQ(plug->getLayerWaveform(0).code(), kDefaultWaveCode);
}

TEST_F(ParluneModelTest, DescriptionsAnswerFromTheTableTheBlocksAndTheWaveformTags) {
    auto plug = makePlug();
    char name[64] = "";
    plug->getParameterName(kSysPBDownRange, name, sizeof name);
    EXPECT_STREQ(name, "System Pitch Bend Down Range");
    plug->getParameterName(kLayer1Waveform + 2, name, sizeof name);
    EXPECT_STREQ(name, "Layer 3 Waveform");
    plug->getParameterName(kSIFXAlgo1Param1, name, sizeof name);
    EXPECT_EQ(std::string(name), fieldText(insertFXParamInfo()[0].name));
    // Fills the buffer with a known text, because an id without a description leaves the caller's
    // buffer alone. A caller should therefore initialise it before asking.
    std::strcpy(name, "untouched");
    plug->getParameterName(kGUISetup, name, sizeof name);
    EXPECT_STREQ(name, "untouched");

    EXPECT_EQ(std::bit_cast<std::uint32_t>(plug->getParameterDefault(kLayer1Waveform)),
              kDefaultWaveCode);
    EXPECT_EQ(plug->getParameterKind(kKIFXAlgo1Param1), insertFXParamInfo()[0].kind);
    EXPECT_EQ(plug->getParameterKind(kGUISetup), -1);
    EXPECT_EQ(plug->getParameter(kGUISetup), 0.0f);
    // Values 0 to 39 select one of 40 algorithms and -1 means none, so the minimum is below zero
    // and code that uses the value as an index must handle -1 first.
    EXPECT_EQ(plug->getParameterMax(kKFXInsertFXAlgo), 39.0f);
    EXPECT_EQ(plug->getParameterMin(kKFXInsertFXAlgo), -1.0f);
}

}  // namespace
