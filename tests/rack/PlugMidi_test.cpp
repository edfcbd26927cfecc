// The rack model's MIDI: part parameters and the keyboard as channel messages for the host, the
// host's MIDI coming in (learning, the map and its channel modes, the device's own controllers,
// RPN and NRPN, pass-through), and the plug's own ports over a scripted port system.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "PlugTestSupport.h"
#include "core/Alerts.h"
#include "core/PlugInstanceList.h"
#include "core/QorGlobalPreferences.h"
#include "device/DeviceEditor.h"
#include "device/DeviceMidiPorts.h"
#include "device/MIDIMap.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/RunLoop.h"
#include "rack/Plug.h"
#include "support/HeadlessEditor.h"
#include "support/HostEvents.h"
#include "support/JackMidiPeer.h"

namespace tobrace {
// Sets the link flags that setParameter's link model keeps.
struct PlugMidiTestAccess {
    static void link(Plug& plug, std::int32_t id) {
        plug.parameterLinks[static_cast<std::size_t>(id)] = 1;
    }
};
}  // namespace tobrace

namespace {

using namespace tobrace;
using plugtest::PlugTest;
using plugtest::preferences;
using testsupport::FakeHost;
using testsupport::HostCall;
using testsupport::JackMidiPeer;
using testsupport::MidiBytes;
using Events = testsupport::HostEvents;
using testsupport::RecordedEvent;
using Message = std::vector<unsigned char>;  // status and data bytes as queued (three)
using plugtest::Alert;
using plugtest::takeAlerts;

// A clock the test moves by hand, for the whole process while it lives.
struct InstalledClock {
    platform::TestClock clock{5000};
    InstalledClock() { platform::setClockForTesting(&clock); }
    ~InstalledClock() { platform::setClockForTesting(nullptr); }
};

// Part n's (1-based) parameter of a Part 1 column.
std::int32_t partId(std::int32_t n, std::int32_t part1Id) {
    return kPartParams.idFor(n - 1, part1Id);
}

// A plug-in object that shows what it hands the SysEx receiver and which incoming channel is
// marked while each value is set.
class RecordingPlug : public Plug {
public:
    struct Set {
        std::int32_t id;
        std::int32_t incomingChannel;
    };
    struct Received {
        MidiBytes bytes;
        std::int32_t port;
        bool insideParser;
    };
    explicit RecordingPlug(audioMasterCallback host) : Plug(host) {}
    ~RecordingPlug() override { close(); }

    void setParameter(VstInt32 index, float value) override {
        {
            std::lock_guard hold(lock_);
            sets_.push_back({index, incomingControllerChannel()});
        }
        Plug::setParameter(index, value);
    }
    // The test device's messages have the manufacturer byte 0x7D.
    bool receiveDeviceSysex(const std::uint8_t* bytes, std::size_t size,
                            std::int32_t port) override {
        std::lock_guard hold(lock_);
        received_.push_back({MidiBytes(bytes, bytes + size), port, isInsideParser()});
        return size > 2 && bytes[1] == 0x7D;
    }

    std::vector<Set> takeSets() {
        std::lock_guard hold(lock_);
        return std::exchange(sets_, {});
    }
    std::vector<Received> received() {
        std::lock_guard hold(lock_);
        return received_;
    }

private:
    std::mutex lock_;
    std::vector<Set> sets_;
    std::vector<Received> received_;
};

class PlugMidiTest : public PlugTest {
protected:
    // The instance timer runs on a loop the tests never run: no timer thread calls into the
    // recording plug while its own part is being built or torn down.
    void SetUp() override {
        PlugTest::SetUp();
        setInstanceTimerLoop(&timerLoop, false);
        Alerts::instance().clear();
    }
    void TearDown() override {
        Alerts::instance().clear();
        setInstanceTimerLoop(nullptr, false);
        PlugTest::TearDown();
    }

    std::unique_ptr<RecordingPlug> makePlug() {
        return std::make_unique<RecordingPlug>(&FakeHost::callback);
    }
    static void setPlain(Plug& plug, std::int32_t id, float plain) {
        plug.setParameter(id, plug.plainToNormalized(id, plain));
    }
    static void setSettings(Plug& plug, std::initializer_list<Alert> settings) {
        for (const auto& [name, value] : settings)
            preferences().setString(name.c_str(), value.c_str());
        plug.readPreferences();
    }
    // The events of every processEvents request the host got since the last call.
    std::vector<RecordedEvent> hostEvents() { return host.takeProcessedEvents(); }
    // The MIDI the plug hands the host at its next process call.
    std::vector<Message> processedMidi(Plug& plug) {
        host.clear();
        plug.processReplacing(nullptr, nullptr, 0);
        std::vector<Message> messages;
        for (const RecordedEvent& e : hostEvents())
            if (e.type == kVstMidiType) messages.push_back({e.bytes[0], e.bytes[1], e.bytes[2]});
        return messages;
    }
    void process(Plug& plug) { plug.processReplacing(nullptr, nullptr, 0); }
    // The device ports' watch, as the model tick runs it when it is due.
    static void watch(Plug& plug) { plug.reopenMidiPorts(); }

    platform::EventLoop timerLoop;
};

// ---- Output: part parameters as the synthesizer's controllers -------------------------------

TEST_F(PlugMidiTest, PartParametersBecomeControllerRpnOrNrpnMessages) {
    auto plug = makePlug();
    setPlain(*plug, partId(2, kPart1MIDIChan), 4);
    struct Case {
        std::int32_t part1Id;
        float plain;
        std::vector<Message> expected;  // on channel 4
    };
    const auto rpn = [](unsigned char number, unsigned char data) {
        return std::vector<Message>{{0xB4, 101, 0}, {0xB4, 100, number}, {0xB4, 6, data}};
    };
    const auto nrpn = [](unsigned char number, unsigned char data) {
        return std::vector<Message>{{0xB4, 99, 0}, {0xB4, 98, number}, {0xB4, 6, data}};
    };
    const Case cases[] = {
        {kPart1Vol, 100, {{0xB4, 7, 100}}},
        {kPart1Pan, -64, {{0xB4, 10, 0}}},
        {kPart1Pan, 63, {{0xB4, 10, 127}}},
        {kPart1Expression, 90, {{0xB4, 11, 90}}},
        {kPart1GlideTime, -10, {{0xB4, 5, 54}}},
        {kPart1LFORate, 0, {{0xB4, 75, 64}}},  // CC, although it has an NRPN number too
        {kPart1FiltCufoff, 20, {{0xB4, 74, 84}}},
        {kPart1AEnvRel, -1, {{0xB4, 72, 63}}},
        {kPart1FineTune, -128, rpn(1, 0)},
        {kPart1FineTune, 127, rpn(1, 127)},  // 127.5 truncated
        {kPart1FineTune, 0, rpn(1, 64)},
        {kPart1SemiShift, 5, rpn(2, 69)},
        {kPart1PBUpRange, 14, nrpn(22, 12)},
        {kPart1PBDownRange, 0, nrpn(23, 26)},
        {kPart1GlideMode, 2, nrpn(31, 2)},  // NRPN, although controller 65 reads it back
        {kPart1OctShift, -2, nrpn(11, 62)},
        {kPart1LFODepth, 63, nrpn(9, 127)},
        {kPart1PitchTable, 47, nrpn(21, 47)},
        {kPart1KeyRangeHi, 108, nrpn(27, 108)},
        {kPart1VelMode, 3, nrpn(35, 3)},
        {kPart1Bank, 5, {}},  // no controller form
        {kPart1MIDIChan, 3, {}},
    };
    for (const Case& c : cases) {
        const std::int32_t id = partId(2, c.part1Id);
        setPlain(*plug, id, c.plain);
        plug->sendPartParamMidi(id, plug->getParameter(id));
        EXPECT_EQ(processedMidi(*plug), c.expected) << c.part1Id << " = " << c.plain;
    }
}

TEST_F(PlugMidiTest, OutgoingRecordsAreRealTimeMidiForTheHostOutput) {
    auto plug = makePlug();
    plug->sendPartParamMidi(kPart1Vol, plug->getParameter(kPart1Vol));
    process(*plug);
    const std::vector<RecordedEvent> events = hostEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, kVstMidiType);
    EXPECT_EQ(events[0].deltaFrames, 0);
    EXPECT_EQ(events[0].flags, 1);
    EXPECT_EQ(events[0].bytes, (std::vector<unsigned char>{0xB0, 7, 100, 0}));
    EXPECT_EQ(events[0].reserved1, -1);  // 0xFF: the host's output, not a device port
    EXPECT_EQ(events[0].reserved2, 0);
    EXPECT_TRUE(processedMidi(*plug).empty()) << "each record goes out once";
}

TEST_F(PlugMidiTest, PartsOnTheEditedPartsChannelTakeTheValueWithoutSendingAgain) {
    auto plug = makePlug();
    for (std::int32_t n : {2, 5}) setPlain(*plug, partId(n, kPart1MIDIChan), 4);
    setPlain(*plug, partId(3, kPart1MIDIChan), 16);  // the Rareda Vovi channel ...
    setPlain(*plug, kSysStakChan, 4);                // ... is channel 4 too, but not listed
    setPlain(*plug, partId(2, kPart1Vol), 90);

    plug->sendPartParamMidi(partId(2, kPart1Vol), plug->getParameter(partId(2, kPart1Vol)));
    EXPECT_EQ(processedMidi(*plug), (std::vector<Message>{{0xB4, 7, 90}}));
    EXPECT_FLOAT_EQ(plug->getParameterPlain(partId(5, kPart1Vol)), 90);
    EXPECT_FLOAT_EQ(plug->getParameterPlain(partId(3, kPart1Vol)), 100);
    EXPECT_FLOAT_EQ(plug->getParameterPlain(partId(1, kPart1Vol)), 100);
    EXPECT_TRUE(plug->undoEntries().empty()) << "the parts follow without undo entries";
}

TEST_F(PlugMidiTest, LinkedPartsOnOtherChannelsGetTheValueAndTheMessage) {
    auto plug = makePlug();
    setPlain(*plug, partId(2, kPart1MIDIChan), 4);
    setPlain(*plug, partId(7, kPart1MIDIChan), 6);
    setPlain(*plug, partId(9, kPart1MIDIChan), 6);
    setPlain(*plug, partId(11, kPart1MIDIChan), 9);
    for (std::int32_t n : {2, 7, 9}) PlugMidiTestAccess::link(*plug, partId(n, kPart1Vol));
    setPlain(*plug, partId(2, kPart1Vol), 30);

    // "UI Only": the links are the editor's business; only the part's channel hears of it.
    plug->sendPartParamMidi(partId(2, kPart1Vol), plug->getParameter(partId(2, kPart1Vol)));
    EXPECT_EQ(processedMidi(*plug), (std::vector<Message>{{0xB4, 7, 30}}));
    EXPECT_FLOAT_EQ(plug->getParameterPlain(partId(7, kPart1Vol)), 100);

    setSettings(*plug, {{"Param Linking", "UI+Automate"}});
    plug->sendPartParamMidi(partId(2, kPart1Vol), plug->getParameter(partId(2, kPart1Vol)));
    // Channel 6 once for the two linked parts on it; part 11 is not linked.
    EXPECT_EQ(processedMidi(*plug), (std::vector<Message>{{0xB4, 7, 30}, {0xB6, 7, 30}}));
    EXPECT_FLOAT_EQ(plug->getParameterPlain(partId(7, kPart1Vol)), 30);
    EXPECT_FLOAT_EQ(plug->getParameterPlain(partId(9, kPart1Vol)), 30);
    EXPECT_FLOAT_EQ(plug->getParameterPlain(partId(11, kPart1Vol)), 100);

    // The channel an incoming controller came on is not sent back to.
    {
        Plug::IncomingController mark(*plug, 4);
        EXPECT_EQ(plug->incomingControllerChannel(), 4);
        plug->sendPartParamMidi(partId(2, kPart1Vol), plug->getParameter(partId(2, kPart1Vol)));
    }
    EXPECT_EQ(plug->incomingControllerChannel(), -1);
    EXPECT_EQ(processedMidi(*plug), (std::vector<Message>{{0xB6, 7, 30}}));
}

TEST_F(PlugMidiTest, KeyboardWheelsSendOnlyChangedValues) {
    auto plug = makePlug();
    setPlain(*plug, kKeyboardChan, 16);  // the Rareda Vovi channel
    setPlain(*plug, kSysStakChan, 9);
    setPlain(*plug, kSysCtrl1 + 2, 74);  // CTRL3 is controller 74
    struct Case {
        std::int32_t tag;
        float value;
        std::vector<Message> expected;
    };
    const Case cases[] = {
        {kPitchBend, 0, {{0xE9, 0x00, 0x40}}},  // the first value always goes out
        {kPitchBend, 0, {}},
        {kPitchBend, 8191, {{0xE9, 0x7F, 0x7F}}},
        {kPitchBend, -8192, {{0xE9, 0x00, 0x00}}},
        {kPitchBend, -1, {{0xE9, 0x7F, 0x3F}}},
        {kPitchBend, 20000, {{0xE9, 0x7F, 0x7F}}},  // out of range: clamped, never a status byte
        {kModWheel, 0, {{0xB9, 1, 0}}},
        {kModWheel, 64.9f, {{0xB9, 1, 64}}},
        {kModWheel, 64, {}},
        {kCtrl3, 10, {{0xB9, 74, 10}}},
        {kCtrl3, 300, {{0xB9, 74, 127}}},
        {kCtrl1, 5, {{0xB9, 0, 5}}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(plug->sendKeyboardController(c.tag, c.value));
        EXPECT_EQ(processedMidi(*plug), c.expected) << c.tag << " = " << c.value;
    }
    EXPECT_EQ(plug->liveControllerValue(kPitchBend), 8191);
    EXPECT_FALSE(plug->sendKeyboardController(kCtrl4 + 1, 1));
}

TEST_F(PlugMidiTest, NotesLightTheKeysAndProgramChangesUseTheirChannel) {
    auto plug = makePlug();
    setPlain(*plug, kKeyboardChan, 2);
    setPlain(*plug, kSysStakChan, 11);
    HeadlessEditor& editor = headlessEditor(*plug);

    plug->sendNote(60, true);
    EXPECT_EQ(editor.shownValue(kGUIKey0 + 60), 1.0f);
    plug->sendNote(60, false);
    EXPECT_EQ(editor.shownValue(kGUIKey0 + 60), 0.0f);
    plug->sendNote(128, true);  // no such note
    EXPECT_EQ(processedMidi(*plug), (std::vector<Message>{{0x92, 60, 100}, {0x82, 60, 100}}));

    plug->sendBankAndProgramChange(5, 10, 16);
    plug->sendBankAndProgramChange(5, 10, 17);
    plug->sendBankAndProgramChange(130, 200, 3);
    plug->sendBankAndProgramChange(1, 1, -1);
    EXPECT_EQ(processedMidi(*plug),
              (std::vector<Message>{{0xBB, 0, 5}, {0xCB, 10, 0}, {0xB3, 0, 2}, {0xC3, 72, 0}}));
}

TEST_F(PlugMidiTest, EditsFromManyThreadsAllReachTheHost) {
    auto plug = makePlug();
    std::atomic<bool> done{false};
    std::size_t received = 0;
    std::thread processThread([&] {
        while (!done) received += processedMidi(*plug).size();
    });
    std::vector<std::thread> editors;
    for (int t = 0; t < 3; ++t)
        editors.emplace_back([&plug] {
            for (int note = 0; note < 100; ++note) plug->sendBankAndProgramChange(0, note, 0);
        });
    for (auto& editor : editors) editor.join();
    done = true;
    processThread.join();
    received += processedMidi(*plug).size();
    EXPECT_EQ(received, 3u * 100u * 2u);
}

// ---- Input: learning and the map ----------------------------------------------------------

TEST_F(PlugMidiTest, ALearntControllerMovesItsParameterAndIsConsumed) {
    auto plug = makePlug();
    midiMap().setLearnTarget(kPart1Vol);
    plug->processEvents(Events().cc(0, 7, 0).get());
    midiMap().setLearnTarget(kPart1Vol);  // relearn: controller 7 gives the parameter up
    ASSERT_TRUE(midiMap().isLearnArmed());
    plug->processEvents(Events().cc(0, 20, 127).get());
    EXPECT_FALSE(midiMap().isLearnArmed());
    EXPECT_EQ(midiMap().findController(kPart1Vol), 20);
    EXPECT_EQ(midiMap().parameterFor(7), -1);
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kPart1Vol), 127);
    host.clear();

    plug->processEvents(Events().cc(5, 20, 64).cc(5, 21, 64).get());
    EXPECT_FLOAT_EQ(plug->getParameter(kPart1Vol), 0.5f);
    EXPECT_EQ(host.trace(audioMasterAutomate), (std::vector<std::string>{"automate 28 0.5"}));
    // The mapped controller is the map's; the other one passes through.
    const std::vector<RecordedEvent> passed = hostEvents();
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0].bytes[1], 21);

    midiMap().unlearn(kPart1Vol);
    EXPECT_EQ(midiMap().findController(kPart1Vol), -1);
    plug->processEvents(Events().cc(0, 20, 0).get());
    EXPECT_FLOAT_EQ(plug->getParameter(kPart1Vol), 0.5f);
}

TEST_F(PlugMidiTest, TheMapSurvivesARestart) {
    {
        auto plug = makePlug();
        midiMap().setLearnTarget(kPart1Vol);
        plug->processEvents(Events().cc(3, 20, 0).get());
        midiMap().setLearnTarget(kLayer1Pan + 112 * 2);
        plug->processEvents(Events().cc(3, 127, 0).get());
    }
    char text[MIDIMap::kMaxValueBytes];
    ASSERT_TRUE(preferences().readRegistryString("MIDIMap", text, sizeof text));
    std::string expected = "[";
    for (int cc = 0; cc < 128; ++cc)
        expected += std::string(cc ? "," : "") + (cc == 20    ? "28"
                                                  : cc == 127 ? std::to_string(kLayer1Pan + 224)
                                                              : "-1");
    EXPECT_EQ(text, expected + "]");

    // Another process: a map read afresh, and the process's own map loaded again.
    MIDIMap fresh(QorGlobalPreferences::kTobraceKeyPath, kNumParams);
    fresh.load();
    EXPECT_EQ(fresh.table(), midiMap().table());
    midiMap().load();
    EXPECT_EQ(midiMap().findController(kPart1Vol), 20);
    EXPECT_FALSE(midiMap().isLearnArmed());
    auto plug = makePlug();
    plug->processEvents(Events().cc(0, 20, 0).get());
    EXPECT_FLOAT_EQ(plug->getParameter(kPart1Vol), 0.0f);
}

TEST(MIDIMap, StoredTextsAreReadAsParameterIdsOrNone) {
    const auto entries = [](std::string_view text) {
        const MIDIMap::Table table = MIDIMap::parseTable(text, kNumParams);
        return std::vector<std::int32_t>(table.begin(), table.begin() + 4);
    };
    using V = std::vector<std::int32_t>;
    EXPECT_EQ(entries("[28,-1,3125,0]"), (V{28, -1, 3125, 0}));
    EXPECT_EQ(entries(" \t\n[7, 8]"), (V{7, 8, -1, -1}));  // leading blanks; a short array
    EXPECT_EQ(entries("[3126,-5,28.5,1e10]"), (V{-1, -1, -1, -1}));  // no parameter ids
    EXPECT_EQ(entries("[\"28\",null,[1],{\"a\":1}]"), (V{-1, -1, -1, -1}));
    EXPECT_EQ(entries("{\"0\":28}"), (V{-1, -1, -1, -1}));
    EXPECT_EQ(entries("[28,29"), (V{-1, -1, -1, -1}));  // cut off
    EXPECT_EQ(entries(""), (V{-1, -1, -1, -1}));

    std::string longer = "[";
    for (int i = 0; i < 200; ++i) longer += std::to_string(i) + ",";
    longer.back() = ']';
    const MIDIMap::Table table = MIDIMap::parseTable(longer, kNumParams);
    EXPECT_EQ(table[127], 127);  // the first 128 elements only

    MIDIMap::Table all;
    for (int i = 0; i < 128; ++i) all[static_cast<std::size_t>(i)] = i % 3 ? -1 : i * 20;
    EXPECT_EQ(MIDIMap::parseTable(MIDIMap::formatTable(all), kNumParams), all);
}

TEST_F(PlugMidiTest, ABadStoredMapReadsAsNoneAndLearningOnlyTakesParameters) {
    preferences().writeRegistryString("MIDIMap", "[28,\"x\",99999,29]");
    midiMap().load();
    EXPECT_EQ(midiMap().parameterFor(0), 28);
    EXPECT_EQ(midiMap().parameterFor(1), -1);
    EXPECT_EQ(midiMap().parameterFor(2), -1);
    EXPECT_EQ(midiMap().parameterFor(3), 29);
    EXPECT_EQ(midiMap().parameterFor(128), -1);

    preferences().writeRegistryString("MIDIMap", std::string(5000, ' ').c_str());  // over the limit
    midiMap().load();
    EXPECT_EQ(midiMap().parameterFor(0), -1);

    midiMap().setLearnTarget(kNumParams);  // not a device parameter: nothing is armed
    EXPECT_FALSE(midiMap().isLearnArmed());
    midiMap().setLearnTarget(-7);
    EXPECT_FALSE(midiMap().isLearnArmed());
}

TEST_F(PlugMidiTest, TheMapIsActiveUntilAPlugAppliesItItself) {
    MIDIMap map(QorGlobalPreferences::kTobraceKeyPath, kNumParams);
    map.load();
    EXPECT_TRUE(map.isActive());
    auto plug = makePlug();
    EXPECT_FALSE(midiMap().isActive()) << "the plug applies mapped controllers with its modes";

    // An active map applies what it maps itself.
    map.setLearnTarget(kPart1Pan);
    Events events;
    events.cc(0, 30, 127);
    processMidiLearn(map, events.get(), plug.get());
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kPart1Pan), 63);
    processMidiLearn(map, Events().midi(0x90, 30, 1).get(), plug.get());  // not a controller
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kPart1Pan), 63);
    EXPECT_FLOAT_EQ(MIDIMap::controllerValue(0), 0.0f);
    EXPECT_FLOAT_EQ(MIDIMap::controllerValue(64), 0.5f);
    EXPECT_FLOAT_EQ(MIDIMap::controllerValue(127), 1.0f);
}

TEST_F(PlugMidiTest, ChannelModesPickThePartOrLayerByChannel) {
    auto plug = makePlug();
    midiMap().setLearnTarget(kPart1Vol);
    plug->processEvents(Events().cc(0, 20, 0).get());
    midiMap().setLearnTarget(kLayer1Pan);
    plug->processEvents(Events().cc(0, 21, 0).get());

    setSettings(*plug, {{"Part Param CC Chan", "Part Num"}});
    plug->processEvents(Events().cc(3, 20, 127).get());
    EXPECT_FLOAT_EQ(plug->getParameterPlain(partId(4, kPart1Vol)), 127);
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kPart1Vol), 0);

    // Part n starts on channel n - 1: part 4 is on channel 3 already.
    setSettings(*plug, {{"Part Param CC Chan", "Part Chan"}});
    for (std::int32_t n : {2, 5}) setPlain(*plug, partId(n, kPart1MIDIChan), 3);
    setPlain(*plug, partId(7, kPart1MIDIChan), 16);
    setPlain(*plug, kSysStakChan, 3);  // part 7 listens on the Rareda Vovi channel, 3
    plug->processEvents(Events().cc(3, 20, 64).get());
    for (std::int32_t n : {2, 4, 5, 7})
        EXPECT_FLOAT_EQ(plug->getParameter(partId(n, kPart1Vol)), 0.5f) << "part " << n;
    EXPECT_FLOAT_EQ(plug->getParameterPlain(partId(6, kPart1Vol)), 100);

    setSettings(*plug, {{"Layer Param CC Chan", "Layer Num"}});
    setPlain(*plug, kSoundNumLayers, 4);
    plug->processEvents(Events().cc(2, 21, 127).cc(4, 21, 0).get());
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kLayerParams.idFor(2, kLayer1Pan)), 63);
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kLayer1Pan), -64);  // channel 4: no fifth layer
    EXPECT_TRUE(hostEvents().empty()) << "mapped controllers are consumed";
}

TEST_F(PlugMidiTest, AChannelModeUnlearnsTheHigherControllersOfAColumn) {
    auto plug = makePlug();
    const std::pair<std::int32_t, std::int32_t> learnt[] = {
        {10, partId(3, kPart1Vol)},
        {20, kPart1Vol},
        {30, partId(16, kPart1Vol)},
        {40, kPart1Pan},
        {50, kLayer1Pan},
        {60, kLayerParams.idFor(5, kLayer1Pan)}};
    for (const auto& [cc, id] : learnt) {
        midiMap().setLearnTarget(id);
        plug->processEvents(Events().cc(0, static_cast<std::uint8_t>(cc), 0).get());
    }
    setSettings(*plug, {{"Part Param CC Chan", "Part Chan"}});
    EXPECT_EQ(midiMap().parameterFor(10), partId(3, kPart1Vol));
    EXPECT_EQ(midiMap().parameterFor(20), -1);
    EXPECT_EQ(midiMap().parameterFor(30), -1);
    EXPECT_EQ(midiMap().parameterFor(40), kPart1Pan);
    EXPECT_EQ(midiMap().parameterFor(60), kLayerParams.idFor(5, kLayer1Pan));
    setSettings(*plug, {{"Layer Param CC Chan", "Layer Num"}});
    EXPECT_EQ(midiMap().parameterFor(50), kLayer1Pan);
    EXPECT_EQ(midiMap().parameterFor(60), -1);
    MIDIMap stored(QorGlobalPreferences::kTobraceKeyPath, kNumParams);
    stored.load();
    EXPECT_EQ(stored.table(), midiMap().table()) << "each unlearn saves";
}

// ---- Input: the device's own part controllers, RPN and NRPN ------------------------------

TEST_F(PlugMidiTest, DeviceControllersSetThePartsOfTheirChannelAndAreNotEchoedThere) {
    auto plug = makePlug();
    // Part n starts on channel n - 1: parts 2 and 5 join part 4 on channel 3.
    for (std::int32_t n : {2, 5}) setPlain(*plug, partId(n, kPart1MIDIChan), 3);
    plug->processEvents(Events().cc(3, 7, 50).get());
    EXPECT_FLOAT_EQ(plug->getParameterPlain(partId(2, kPart1Vol)), 100) << "mapping is off";
    plug->takeSets();
    hostEvents();

    setSettings(*plug, {{"Vexa MIDI Mapping", "On"}});
    plug->processEvents(Events().cc(3, 7, 90).cc(3, 10, 0).get());
    for (std::int32_t n : {2, 4, 5}) {
        EXPECT_FLOAT_EQ(plug->getParameterPlain(partId(n, kPart1Vol)), 90);
        EXPECT_FLOAT_EQ(plug->getParameterPlain(partId(n, kPart1Pan)), -64);
    }
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kPart1Vol), 100);
    for (const auto& set : plug->takeSets())
        EXPECT_EQ(set.incomingChannel, 3) << "set " << set.id << " while the channel was marked";
    EXPECT_EQ(plug->incomingControllerChannel(), -1);
    EXPECT_EQ(hostEvents().size(), 2u) << "the device's controllers still pass through";

    // Glide mode switches on from 64 and is left alone below.
    plug->processEvents(Events().cc(3, 65, 63).get());
    EXPECT_FLOAT_EQ(plug->getParameterPlain(partId(2, kPart1GlideMode)), 0);
    plug->processEvents(Events().cc(3, 65, 64).get());
    EXPECT_FLOAT_EQ(plug->getParameterPlain(partId(2, kPart1GlideMode)), 2);
    EXPECT_FLOAT_EQ(plug->getParameterPlain(partId(5, kPart1GlideMode)), 2);
    EXPECT_FLOAT_EQ(plug->getParameterPlain(kPart1GlideMode), 0);
}

TEST_F(PlugMidiTest, RpnAndNrpnSequencesSetThePartsOfTheirChannel) {
    struct Case {
        const char* what;
        std::vector<std::array<std::uint8_t, 3>> sequence;  // channel, controller, value
        std::int32_t part1Id;                               // -1: nothing changes
        float plain;
    };
    const Case cases[] = {
        {"fine tuning", {{3, 101, 0}, {3, 100, 1}, {3, 6, 0}}, kPart1FineTune, -128},
        {"fine tuning, LSB first", {{3, 100, 1}, {3, 101, 0}, {3, 6, 127}}, kPart1FineTune, 126},
        {"semitones", {{3, 101, 0}, {3, 100, 2}, {3, 6, 70}}, kPart1SemiShift, 6},
        {"NRPN pitch-bend up", {{3, 99, 0}, {3, 98, 22}, {3, 6, 12}}, kPart1PBUpRange, 14},
        {"NRPN, LSB first", {{3, 98, 23}, {3, 99, 0}, {3, 6, 26}}, kPart1PBDownRange, 0},
        {"NRPN LFO rate", {{3, 99, 0}, {3, 98, 8}, {3, 6, 0}}, kPart1LFORate, -64},
        {"NRPN velocity mode", {{3, 99, 0}, {3, 98, 35}, {3, 6, 100}}, kPart1VelMode, 100},
        {"NRPN glide on", {{3, 99, 0}, {3, 98, 31}, {3, 6, 64}}, kPart1GlideMode, 2},
        {"NRPN glide below 64", {{3, 99, 0}, {3, 98, 31}, {3, 6, 63}}, -1, 0},
        {"null RPN", {{3, 101, 127}, {3, 100, 127}, {3, 6, 5}}, -1, 0},
        {"NRPN 13 is none", {{3, 99, 0}, {3, 98, 13}, {3, 6, 5}}, -1, 0},
        {"RPN 3 is none", {{3, 101, 0}, {3, 100, 3}, {3, 6, 5}}, -1, 0},
        {"NRPN MSB not 0", {{3, 99, 1}, {3, 98, 22}, {3, 6, 5}}, -1, 0},
        {"channel changes", {{3, 101, 0}, {4, 100, 1}, {3, 6, 5}}, -1, 0},
        {"interrupted", {{3, 101, 0}, {3, 20, 100}, {3, 100, 1}, {3, 6, 5}}, -1, 0},
        {"data entry alone", {{3, 6, 5}}, -1, 0},
    };
    auto plug = makePlug();
    setSettings(*plug, {{"Vexa MIDI Mapping", "On"}});  // part 4 is alone on channel 3
    for (const Case& c : cases) {
        plug->takeSets();
        Events events;
        for (const auto& [channel, controller, value] : c.sequence)
            events.cc(channel, controller, value);
        plug->processEvents(events.get());
        const auto sets = plug->takeSets();
        if (c.part1Id < 0) {
            EXPECT_TRUE(sets.empty()) << c.what;
        } else {
            ASSERT_EQ(sets.size(), 1u) << c.what;
            EXPECT_EQ(sets[0].id, partId(4, c.part1Id)) << c.what;
            EXPECT_EQ(sets[0].incomingChannel, 3) << c.what;
            EXPECT_FLOAT_EQ(plug->getParameterPlain(partId(4, c.part1Id)), c.plain) << c.what;
        }
    }
}

TEST_F(PlugMidiTest, PitchBendSensitivitySetsBothRanges) {
    auto plug = makePlug();
    setSettings(*plug, {{"Vexa MIDI Mapping", "On"}});
    setPlain(*plug, partId(1, kPart1MIDIChan), 3);  // with part 4
    plug->processEvents(Events().cc(3, 101, 0).cc(3, 100, 0).cc(3, 6, 2).get());
    for (std::int32_t n : {1, 4}) {
        EXPECT_FLOAT_EQ(plug->getParameterPlain(partId(n, kPart1PBUpRange)), 10);
        EXPECT_FLOAT_EQ(plug->getParameterPlain(partId(n, kPart1PBDownRange)), 10);
        char text[32];
        plug->getParameterDisplay(partId(n, kPart1PBUpRange), text, sizeof text);
        EXPECT_STREQ(text, "2 UP");
        plug->getParameterDisplay(partId(n, kPart1PBDownRange), text, sizeof text);
        EXPECT_STREQ(text, "2 DOWN");
    }
    EXPECT_FLOAT_EQ(plug->getParameterPlain(partId(2, kPart1PBUpRange)), 14);
}

// ---- Input: keyboard, wheels, SysEx and pass-through --------------------------------------

TEST_F(PlugMidiTest, NotesAndWheelsFollowTheKeyboardChannelAndPassThrough) {
    auto plug = makePlug();
    setPlain(*plug, kKeyboardChan, 2);
    setPlain(*plug, kSysCtrl1 + 3, 16);  // CTRL4 is controller 16
    HeadlessEditor& editor = headlessEditor(*plug);
    plug->processEvents(Events()
                            .midi(0x95, 60, 100)
                            .midi(0x95, 62, 0)  // a note-on of velocity 0 is a note-off
                            .midi(0xE5, 0x7F, 0x7F)
                            .cc(5, 1, 33)
                            .cc(5, 16, 44)
                            .midi(0xC5, 9)
                            .midi(0xF8, 0)
                            .get());
    EXPECT_EQ(editor.shownValue(kGUIKey0 + 60), 1.0f);
    EXPECT_EQ(editor.shownValue(kGUIKey0 + 62), 0.0f);
    EXPECT_EQ(editor.shownValue(kPitchBend), 8191.0f);
    EXPECT_EQ(editor.shownValue(kModWheel), 33.0f);
    EXPECT_EQ(editor.shownValue(kCtrl4), 44.0f);
    EXPECT_EQ(plug->liveControllerValue(kModWheel), 33);
    std::vector<Message> passed;
    for (const RecordedEvent& e : hostEvents()) {
        passed.push_back({e.bytes[0], e.bytes[1], e.bytes[2]});
        EXPECT_EQ(e.reserved1, -1);
    }
    EXPECT_EQ(passed, (std::vector<Message>{{0x92, 60, 100},
                                            {0x92, 62, 0},
                                            {0xE2, 0x7F, 0x7F},
                                            {0xB2, 1, 33},
                                            {0xB2, 16, 44},
                                            {0xC2, 9, 0},
                                            {0xF8, 0, 0}}));
    // The wheel's position came from the keyboard: it is not sent back.
    EXPECT_TRUE(plug->sendKeyboardController(kPitchBend, 8191));
    EXPECT_TRUE(processedMidi(*plug).empty());

    setSettings(*plug, {{"Chan Data", "Keep Chan"}});
    plug->processEvents(Events().midi(0x95, 64, 100).midi(0x92, 65, 100).cc(5, 1, 90).get());
    EXPECT_FALSE(editor.shownValue(kGUIKey0 + 64).has_value()) << "not the keyboard's channel";
    EXPECT_EQ(editor.shownValue(kGUIKey0 + 65), 1.0f);
    EXPECT_EQ(editor.shownValue(kModWheel), 33.0f);
    std::vector<unsigned char> statuses;
    for (const RecordedEvent& e : hostEvents()) statuses.push_back(e.bytes[0]);
    EXPECT_EQ(statuses, (std::vector<unsigned char>{0x95, 0x92, 0xB5}));
}

TEST_F(PlugMidiTest, HostSysexGoesToTheReceiverAndTheRestPassesThrough) {
    auto plug = makePlug();
    const MidiBytes device = {0xF0, 0x7D, 0x01, 0x02, 0xF7};
    const MidiBytes other = {0xF0, 0x41, 0x10, 0xF7};
    plug->processEvents(Events().sysex(device).sysex(other).get());
    ASSERT_EQ(plug->received().size(), 2u);
    EXPECT_EQ(plug->received()[0].bytes, device);
    EXPECT_EQ(plug->received()[0].port, -1);
    EXPECT_TRUE(plug->received()[0].insideParser);
    EXPECT_FALSE(plug->isInsideParser());
    std::vector<RecordedEvent> passed = hostEvents();
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0].type, kVstSysExType);
    EXPECT_EQ(passed[0].bytes, other);
    EXPECT_EQ(passed[0].reserved1, -1);

    // While the editor feeds the parser itself, host SysEx is not handed to it.
    plug->getPlugEd()->bankEditBusy.testAndSet();
    plug->processEvents(Events().sysex(device).get());
    EXPECT_EQ(plug->received().size(), 2u);
    EXPECT_EQ(hostEvents().size(), 1u);
    EXPECT_EQ(plug->processEvents(nullptr), 1);
}

// ---- The plug's own ports -------------------------------------------------------------------

TEST_F(PlugMidiTest, OpeningAnOutputThatIsInUseGivesThePortLayersText) {
    midi.setDestinations({"Synth In"});
    midi.holdDestination("Synth In");
    auto plug = makePlug();
    EXPECT_TRUE(plug->getPlugEd()->selectMidiPortMenu(false, "Synth In"));
    EXPECT_EQ(takeAlerts(),
              (std::vector<Alert>{
                  {"Tobrace", "Error: cannot open MIDI port as it is already in use.\n."}}));
    EXPECT_EQ(plug->getMidiPortIndex(false), -1);
    EXPECT_FALSE(plug->isSysexSenderRunning());
    watch(*plug);
    EXPECT_TRUE(takeAlerts().empty());

    midi.holdDestination("Synth In", false);
    plug->openMidiPort(0, "Synth In", false);
    EXPECT_EQ(plug->getMidiPortIndex(false), 0);
    EXPECT_TRUE(plug->isSysexSenderRunning()) << "the first device output starts the sender";
    EXPECT_TRUE(takeAlerts().empty());
}

TEST_F(PlugMidiTest, SelectingTheOpenPortAgainDoesNotReopenIt) {
    midi.setDestinations({"Synth In"});
    midi.setSources({"Synth Out"});
    auto plug = makePlug();
    plug->getPlugEd()->selectMidiPortMenu(false, "Synth In");
    plug->getPlugEd()->selectMidiPortMenu(true, "Synth Out");
    ASSERT_EQ(plug->getMidiPortIndex(false), 0);
    // Someone else takes the port: a reopening would now fail.
    midi.holdDestination("Synth In");
    plug->openMidiPort(0, "Synth In", false);
    EXPECT_EQ(plug->getMidiPortIndex(false), 0);
    EXPECT_TRUE(takeAlerts().empty());
    // Half a message arrives; a reopening of the input would forget it.
    midi.deliver("Synth Out", {0xF0, 0x7D, 0x01});
    plug->openMidiPort(0, "Synth Out", true);
    midi.deliver("Synth Out", {0x02, 0xF7});
    process(*plug);
    ASSERT_EQ(plug->received().size(), 1u);
    EXPECT_EQ(plug->received()[0].bytes, (MidiBytes{0xF0, 0x7D, 0x01, 0x02, 0xF7}));
    EXPECT_EQ(plug->received()[0].port, 0);
    EXPECT_TRUE(plug->received()[0].insideParser);

    plug->openMidiPort(-1, nullptr, false);
    EXPECT_EQ(plug->getMidiPortIndex(false), -1);
    EXPECT_EQ(midi.openCount("Synth In"), 0);
}

TEST_F(PlugMidiTest, TheDeviceInputTakesWholeSysexOnlyUnlessHeld) {
    midi.setSources({"Synth Out"});
    auto plug = makePlug();
    plug->getPlugEd()->selectMidiPortMenu(true, "Synth Out");
    midi.deliver("Synth Out", {0x90, 60, 100});
    midi.deliver("Synth Out", {0xF0, 0x7D, 0xF7});
    process(*plug);
    ASSERT_EQ(plug->received().size(), 1u) << "only SysEx goes to the receiver";
    plug->getPlugEd()->bankEditBusy.testAndSet();
    midi.deliver("Synth Out", {0xF0, 0x7D, 0x05, 0xF7});
    process(*plug);
    EXPECT_EQ(plug->received().size(), 1u);
    plug->getPlugEd()->bankEditBusy.testAndClear();
    process(*plug);
    EXPECT_EQ(plug->received().size(), 1u) << "what came while held is dropped";
}

TEST_F(PlugMidiTest, APortThatDisappearsIsReportedAndThePlugRecoversWhenItReturns) {
    midi.setDestinations({"Other", "Synth In"});
    midi.setSources({"Synth Out"});
    auto plug = makePlug();
    HeadlessEditor& editor = headlessEditor(*plug);
    editor.selectMidiPortMenu(false, "Synth In");
    editor.selectMidiPortMenu(true, "Synth Out");
    watch(*plug);
    ASSERT_EQ(plug->getMidiPortIndex(false), 1);
    ASSERT_EQ(plug->getMidiPortIndex(true), 0);

    // Unplugged: the next watch notices, tells the user once and goes to the host.
    midi.setDestinations({"Other"});
    midi.setSources({});
    watch(*plug);
    EXPECT_EQ(
        takeAlerts(),
        (std::vector<Alert>{{"Tobrace", "Error: the MIDI port Synth Out is not there any more."},
                            {"Tobrace", "Error: the MIDI port Synth In is not there any more."}}));
    EXPECT_EQ(plug->getMidiPortIndex(false), -1);
    EXPECT_EQ(plug->getMidiPortIndex(true), -1);
    EXPECT_EQ(editor.midiPortName(false), "HOST");
    EXPECT_EQ(midi.openCount("Synth In"), 0);
    watch(*plug);
    EXPECT_TRUE(takeAlerts().empty());

    // Plugged in again: nothing reopens by itself; picking it works as before.
    midi.setDestinations({"Synth In", "Other"});
    midi.setSources({"Synth Out"});
    watch(*plug);
    EXPECT_EQ(plug->getMidiPortIndex(false), -1);
    editor.selectMidiPortMenu(false, "Synth In");
    editor.selectMidiPortMenu(true, "Synth Out");
    EXPECT_EQ(plug->getMidiPortIndex(false), 0);
    midi.deliver("Synth Out", {0xF0, 0x7D, 0x09, 0xF7});
    process(*plug);
    ASSERT_EQ(plug->received().size(), 1u);
    ASSERT_TRUE(plug->getMidiOut()->sendMessage(plug->received()[0].bytes.data(), 4));
    EXPECT_EQ(midi.sent("Synth In").size(), 1u);
    EXPECT_TRUE(takeAlerts().empty());
}

TEST_F(PlugMidiTest, APortThatMovesIsFollowedByItsName) {
    InstalledClock installed;
    platform::TestClock& clock = installed.clock;
    midi.setDestinations({"A", "Synth In"});
    auto plug = makePlug();
    plug->getPlugEd()->selectMidiPortMenu(false, "Synth In");
    watch(*plug);

    midi.setDestinations({"Synth In"});  // A went: the count changed
    watch(*plug);
    EXPECT_EQ(plug->getMidiPortIndex(false), 0);
    midi.setDestinations({"Synth In", "A"});  // A came back behind it: the port stays
    watch(*plug);
    EXPECT_EQ(plug->getMidiPortIndex(false), 0);

    // A went and B came before the port between two calls: the count is the same, and the name
    // check of the next second follows the port rather than keeping the index for B.
    midi.setDestinations({"B", "Synth In"});
    watch(*plug);
    EXPECT_EQ(plug->getMidiPortIndex(false), 0) << "the name is checked once a second";
    clock.advance(1000);
    watch(*plug);
    EXPECT_EQ(plug->getMidiPortIndex(false), 1);
    EXPECT_EQ(plug->getPlugEd()->midiPortName(false), "Synth In");
    EXPECT_TRUE(takeAlerts().empty());
    ASSERT_TRUE(plug->getMidiOut()->sendMessage(MidiBytes{0xF8}.data(), 1));
    EXPECT_EQ(midi.sent("Synth In").size(), 1u);

    // Without the editor's menus a move can only go to the host.
    plug->getPlugEd()->setMidiPortMenusAttached(false);
    midi.setDestinations({"Synth In"});
    watch(*plug);
    EXPECT_EQ(plug->getMidiPortIndex(false), -1);
}

// On the multimedia API a port's name ends in its place in the list: a device listed before the
// synthesizer's renames its ports "Syn 1". The open ports stay open (a reopening would open the
// scripted "Syn 1"; the objects stay on "Syn 0") and keep working, the editor takes the new
// names, and nobody is told the ports went.
TEST_F(PlugMidiTest, AnOpenPortThatAnotherDeviceNowPrecedesStaysOpenUnderItsNewName) {
    InstalledClock installed;
    platform::TestClock& clock = installed.clock;
    midi.setDestinations({"Syn 0"});
    midi.setSources({"Syn 0"});
    auto plug = makePlug();
    HeadlessEditor& editor = headlessEditor(*plug);
    editor.selectMidiPortMenu(false, "Syn 0");
    editor.selectMidiPortMenu(true, "Syn 0");
    watch(*plug);
    ASSERT_EQ(plug->getMidiPortIndex(false), 0);

    midi.setDestinations({"Other 0", "Syn 1"});  // the count changed
    midi.setSources({"Other 0", "Syn 1"});
    watch(*plug);
    EXPECT_TRUE(takeAlerts().empty());
    for (const bool input : {false, true}) {
        SCOPED_TRACE(input ? "input" : "output");
        EXPECT_EQ(plug->getMidiPortIndex(input), 1);
        EXPECT_EQ(editor.midiPortName(input), "Syn 1");
    }
    EXPECT_EQ(midi.openCount("Syn 0"), 2);
    EXPECT_EQ(midi.openCount("Syn 1"), 0);
    EXPECT_EQ(midi.openCount("Other 0"), 0);
    midi.deliver("Syn 0", {0xF0, 0x7D, 0x01, 0xF7});
    process(*plug);
    ASSERT_EQ(plug->received().size(), 1u);
    ASSERT_TRUE(plug->getMidiOut()->sendMessage(plug->received()[0].bytes.data(), 4));
    EXPECT_EQ(midi.sent("Syn 0").size(), 1u);

    // The other device went and a third came after it between two looks: the count is the
    // same, and the name check of the next second follows the ports to their new place.
    midi.setDestinations({"Syn 0", "Third 1"});
    midi.setSources({"Syn 0", "Third 1"});
    clock.advance(1000);
    watch(*plug);
    EXPECT_TRUE(takeAlerts().empty());
    EXPECT_EQ(plug->getMidiPortIndex(false), 0);
    EXPECT_EQ(plug->getMidiPortIndex(true), 0);
    EXPECT_EQ(editor.midiPortName(false), "Syn 0");
    EXPECT_EQ(midi.openCount("Syn 0"), 2);

    // A second device alike, listed after the first: choosing it is a change of port.
    midi.setDestinations({"Syn 0", "Syn 1"});
    editor.selectMidiPortMenu(false, "Syn 1");
    EXPECT_EQ(plug->getMidiPortIndex(false), 1);
    EXPECT_EQ(midi.openCount("Syn 1"), 1);
    EXPECT_EQ(midi.openCount("Syn 0"), 1);  // the input's

    // The devices go and ports of another stem come: that is no move.
    midi.setDestinations({"Synth 0", "Other 1", "Syn2 2"});
    watch(*plug);
    EXPECT_EQ(
        takeAlerts(),
        (std::vector<Alert>{{"Tobrace", "Error: the MIDI port Syn 1 is not there any more."}}));
    EXPECT_EQ(plug->getMidiPortIndex(false), -1);
}

TEST_F(PlugMidiTest, APortOpenedWithoutTheEditorsMenuGivesTheEditorItsName) {
    midi.setDestinations({"Synth In"});
    auto plug = makePlug();
    plug->openMidiPort(0, "Synth In", false);
    ASSERT_EQ(plug->getPlugEd()->midiPortName(false), "HOST");
    watch(*plug);  // the name check finds another name at the index than the editor's
    EXPECT_EQ(plug->getPlugEd()->midiPortName(false), "Synth In");
    EXPECT_EQ(plug->getMidiPortIndex(false), 0);
    EXPECT_EQ(midi.openCount("Synth In"), 1);

    // Opened behind the editor's back again, and then the list changes: the editor's "HOST" is
    // not a port that went away, so nobody is told.
    plug->getPlugEd()->selectMidiPortMenu(false, nullptr);
    plug->openMidiPort(0, "Synth In", false);
    midi.setDestinations({"Synth In", "Other"});
    watch(*plug);
    EXPECT_EQ(plug->getMidiPortIndex(false), -1);
    EXPECT_TRUE(takeAlerts().empty());
}

TEST_F(PlugMidiTest, AnErrorInsideThePortCheckIsReportedWithoutWaitingForIt) {
    midi.setDestinations({"Synth In"});
    auto plug = makePlug();
    plug->getPlugEd()->selectMidiPortMenu(false, "Synth In");
    // The watch meets the error on its own thread: the callback must not wait for the watch.
    midi.failNextCall(platform::MidiErrorType::DriverError, "Error: the MIDI driver failed.");
    watch(*plug);
    EXPECT_EQ(takeAlerts(), (std::vector<Alert>{{"Tobrace", "Error: the MIDI driver failed."}}));
    EXPECT_EQ(plug->getMidiPortIndex(false), -1);
}

// The process call lists no ports: the port system's calls and locks stay off the audio
// thread. The model tick watches the lists every 250 ms, and the process call reads the input.
TEST_F(PlugMidiTest, TheTickWatchesThePortsEveryQuarterSecondAndTheProcessCallListsNone) {
    InstalledClock installed;
    platform::TestClock& clock = installed.clock;
    midi.setDestinations({"Synth In"});
    midi.setSources({"Synth Out"});
    auto plug = makePlug();
    plug->getPlugEd()->selectMidiPortMenu(false, "Synth In");
    plug->getPlugEd()->selectMidiPortMenu(true, "Synth Out");
    plug->onTimerTick();  // the first tick watches
    const int listed = midi.listings();
    for (int i = 0; i < 100; ++i) process(*plug);
    EXPECT_EQ(midi.listings(), listed) << "the process call listed the ports";

    // Unplugged: nothing happens until the watch is due; then the user is told once.
    midi.setDestinations({});
    midi.setSources({});
    clock.advance(DeviceMidiPorts::kWatchPeriodMs - 1);
    plug->onTimerTick();
    process(*plug);
    EXPECT_EQ(midi.listings(), listed);
    EXPECT_EQ(plug->getMidiPortIndex(false), 0);
    EXPECT_EQ(plug->getMidiPortIndex(true), 0);
    clock.advance(1);
    plug->onTimerTick();
    EXPECT_GT(midi.listings(), listed);
    EXPECT_EQ(plug->getMidiPortIndex(false), -1);
    EXPECT_EQ(plug->getMidiPortIndex(true), -1);
    EXPECT_EQ(takeAlerts().size(), 2u);
    const int watched = midi.listings();
    clock.advance(DeviceMidiPorts::kWatchPeriodMs - 1);
    plug->onTimerTick();
    EXPECT_EQ(midi.listings(), watched);

    // What arrives at a selected input reaches the receiver through the process call.
    midi.setSources({"Synth Out"});
    plug->getPlugEd()->selectMidiPortMenu(true, "Synth Out");
    const int reselected = midi.listings();
    midi.deliver("Synth Out", {0xF0, 0x7D, 0x03, 0xF7});
    process(*plug);
    ASSERT_EQ(plug->received().size(), 1u);
    EXPECT_EQ(plug->received()[0].port, 0);
    EXPECT_EQ(midi.listings(), reselected);
}

TEST_F(PlugMidiTest, ErrorsOnOtherThreadsRunTheWatchBetweenTheTicksWatches) {
    InstalledClock installed;
    midi.setDestinations({"Synth In"});
    auto plug = makePlug();
    plug->getPlugEd()->selectMidiPortMenu(false, "Synth In");
    std::atomic<bool> done{false};
    // The model tick, with its watch due at every call.
    std::thread tickThread([&] {
        while (!done) {
            installed.clock.advance(DeviceMidiPorts::kWatchPeriodMs);
            plug->onTimerTick();
        }
    });
    // Each failed send reports on the sending thread; its callback waits for the tick's watch to
    // end, then runs the watch itself.
    int failures = 0;
    for (int i = 0; i < 50; ++i) {
        midi.failNextCall(platform::MidiErrorType::DriverError, "Error: send failed.");
        const std::uint8_t clock = 0xF8;
        if (!plug->getMidiOut()->sendMessage(&clock, 1)) ++failures;
    }
    done = true;
    tickThread.join();
    // A failure scripted for the next call may be met by the tick's watch instead of the send
    // (the output then goes to the host, and later sends fail quietly on the closed port);
    // whoever met one reported it.
    EXPECT_GE(failures, 1);
    const std::vector<Alert> alerts = takeAlerts();
    EXPECT_FALSE(alerts.empty());
    for (const Alert& alert : alerts) EXPECT_EQ(alert, Alert("Tobrace", "Error: send failed."));
    watch(*plug);
    EXPECT_TRUE(takeAlerts().empty());
}

// The factory installed when the plug was made is asked, once per direction, when a port is
// first needed; when it makes none the direction stays on the host for good.
TEST_F(PlugMidiTest, APlugWithoutPortObjectsStaysOnTheHost) {
    class NoPorts : public MidiPortFactory {
    public:
        std::unique_ptr<platform::MidiIn> createIn(const std::string&) override {
            ++asked;
            return nullptr;
        }
        std::unique_ptr<platform::MidiOut> createOut(const std::string&) override {
            ++asked;
            return nullptr;
        }
        int asked = 0;
    } none;
    midi.setDestinations({"Synth In"});
    midi.setSources({"Synth Out"});
    setMidiPortFactoryForTesting(&none);
    auto plug = makePlug();
    setMidiPortFactoryForTesting(&midiPorts);
    EXPECT_EQ(none.asked, 0);
    for (int attempt = 0; attempt < 2; ++attempt) {
        plug->openMidiPort(0, "Synth In", false);
        plug->getPlugEd()->selectMidiPortMenu(true, "Synth Out");
        EXPECT_EQ(plug->getMidiPortIndex(false), -1);
        EXPECT_EQ(plug->getMidiPortIndex(true), -1);
        EXPECT_EQ(plug->getMidiIn()->getPortCount(), 0u);
        EXPECT_FALSE(plug->getMidiOut()->isPortOpen());
        const std::uint8_t clock = 0xF8;
        EXPECT_FALSE(plug->getMidiOut()->sendMessage(&clock, 1));
        process(*plug);
        watch(*plug);
    }
    EXPECT_EQ(none.asked, 2);
    EXPECT_EQ(midiPorts.made(true) + midiPorts.made(false), 0);
    EXPECT_EQ(midi.openCount("Synth In") + midi.openCount("Synth Out"), 0);
    EXPECT_TRUE(takeAlerts().empty());
}

// On HOST the plug makes no port object, whatever runs; a port chosen makes its direction's.
TEST_F(PlugMidiTest, PortObjectsAreMadeOnlyForAPortChosenOrListed) {
    midi.setDestinations({"Synth In"});
    midi.setSources({"Synth Out"});
    auto plug = makePlug();
    std::uint8_t sysex[] = {0xF0, 0x7D, 0x01, 0xF7};
    EXPECT_TRUE(plug->sendSysex(sysex, 0)) << "to the host";
    process(*plug);
    watch(*plug);
    plug->openMidiPort(-1, nullptr, true);
    plug->getPlugEd()->selectMidiPortMenu(false, nullptr);
    EXPECT_EQ(midiPorts.made(true), 0);
    EXPECT_EQ(midiPorts.made(false), 0);
    EXPECT_EQ(midi.listings(), 0);
    EXPECT_FALSE(plug->getMidiIn()->isPortOpen());

    plug->getPlugEd()->selectMidiPortMenu(false, "Synth In");
    EXPECT_EQ(plug->getMidiPortIndex(false), 0);
    EXPECT_EQ(midiPorts.made(true), 0);
    EXPECT_EQ(midiPorts.made(false), 1);
    EXPECT_TRUE(plug->sendSysex(sysex, 0));
    const std::vector<MidiBytes> sent = midi.sent("Synth In");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), MidiBytes(sysex, sysex + 4));

    EXPECT_EQ(plug->getMidiIn()->getPortCount(), 1u) << "listing makes the input's";
    EXPECT_EQ(midiPorts.made(true), 1);
    plug->openMidiPort(0, "Synth Out", true);
    EXPECT_EQ(plug->getMidiPortIndex(true), 0);
    midi.deliver("Synth Out", {0xF0, 0x7D, 0x02, 0xF7});
    process(*plug);
    ASSERT_EQ(plug->received().size(), 1u);
    EXPECT_EQ(midiPorts.made(true), 1);
    EXPECT_EQ(midiPorts.made(false), 1);
    EXPECT_TRUE(takeAlerts().empty());
}

// ---- The plug's own ports over JACK ------------------------------------------------------

// Real ports of the port layer on the JACK server, against a peer that stands in for the device.
class PlugMidiJackTest : public PlugMidiTest {
protected:
    class JackPorts : public MidiPortFactory {
    public:
        std::unique_ptr<platform::MidiIn> createIn(const std::string&) override {
            return platform::createMidiIn(platform::MidiBackend::Jack,
                                          JackMidiPeer::uniqueName("qvplugin"));
        }
        std::unique_ptr<platform::MidiOut> createOut(const std::string&) override {
            return platform::createMidiOut(platform::MidiBackend::Jack,
                                           JackMidiPeer::uniqueName("qvplugout"));
        }
    };

    void SetUp() override {
        PlugMidiTest::SetUp();
        std::string why;
        if (!JackMidiPeer::serverRunning(&why)) GTEST_SKIP() << why;
        peer = std::make_unique<JackMidiPeer>(JackMidiPeer::uniqueName("qvsynth"));
        ASSERT_TRUE(peer->ok()) << peer->error();
        setMidiPortFactoryForTesting(&jackPorts);
    }

    JackPorts jackPorts;
    std::unique_ptr<JackMidiPeer> peer;
};

// The port layer on JACK as the environment names it: an instance on HOST opens no client of
// the server, whatever runs; a port chosen opens its direction's client (one each), connected
// to the device; the instance's end closes them.
TEST_F(PlugMidiJackTest, AnInstanceOnTheHostOpensNoClientAndAChosenPortOpensItsOwn) {
    testsupport::ScopedEnv env;
    env.set("QORVANE_MIDI_API", "jack");
    setMidiPortFactoryForTesting(nullptr);
    const auto inputs = [this] { return peer->clientsNamed(DeviceMidiPorts::kInputClientName); };
    const auto outputs = [this] { return peer->clientsNamed(DeviceMidiPorts::kOutputClientName); };
    const int inputsBefore = inputs();
    const int outputsBefore = outputs();

    auto plug = makePlug();
    process(*plug);
    watch(*plug);
    plug->openMidiPort(-1, nullptr, false);
    std::uint8_t sysex[] = {0xF0, 0x7D, 0x01, 0xF7};
    EXPECT_TRUE(plug->sendSysex(sysex, 0)) << "to the host";
    EXPECT_EQ(inputs(), inputsBefore);
    EXPECT_EQ(outputs(), outputsBefore);

    plug->getPlugEd()->selectMidiPortMenu(false, peer->inPort().c_str());
    ASSERT_GE(plug->getMidiPortIndex(false), 0);
    EXPECT_EQ(outputs(), outputsBefore + 1);
    EXPECT_EQ(inputs(), inputsBefore);
    ASSERT_EQ(peer->waitForConnectionCount(peer->inPort(), 1), 1);
    EXPECT_EQ(peer->connections(peer->inPort())[0].rfind(DeviceMidiPorts::kOutputClientName, 0),
              0u);

    plug->getPlugEd()->selectMidiPortMenu(true, peer->outPort().c_str());
    ASSERT_GE(plug->getMidiPortIndex(true), 0);
    EXPECT_EQ(inputs(), inputsBefore + 1);
    EXPECT_EQ(outputs(), outputsBefore + 1);
    EXPECT_EQ(peer->waitForConnectionCount(peer->outPort(), 1), 1);
    // Back to the host: the port closes, the client stays for the next choice.
    plug->getPlugEd()->selectMidiPortMenu(false, nullptr);
    EXPECT_EQ(peer->waitForConnectionCount(peer->inPort(), 0), 0);
    EXPECT_EQ(outputs(), outputsBefore + 1);
    EXPECT_TRUE(takeAlerts().empty());

    plug.reset();
    EXPECT_EQ(inputs(), inputsBefore);
    EXPECT_EQ(outputs(), outputsBefore);
}

// On JACK as the environment names it, under the product's client names: the input another
// instance holds is in this instance's list of outputs' ports, but no choice by name opens it
// (its traffic would loop back into this process); the device's input is chosen as before.
TEST_F(PlugMidiJackTest, AnotherInstancesOpenInputIsNotChosenAsAnOutput) {
    testsupport::ScopedEnv env;
    env.set("QORVANE_MIDI_API", "jack");
    setMidiPortFactoryForTesting(nullptr);
    auto first = makePlug();
    auto second = makePlug();
    second->getPlugEd()->selectMidiPortMenu(true, peer->outPort().c_str());
    ASSERT_GE(second->getMidiPortIndex(true), 0);

    std::vector<std::string> own;
    for (const std::string& name : first->getMidiOut()->getPortNames())
        if (name.rfind(DeviceMidiPorts::kInputClientName, 0) == 0) own.push_back(name);
    ASSERT_FALSE(own.empty());
    for (const std::string& name : own) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(first->getPlugEd()->selectMidiPortMenu(false, name.c_str()));
        EXPECT_EQ(first->getMidiPortIndex(false), -1);
        EXPECT_EQ(first->getPlugEd()->midiPortName(false), DeviceMidiPorts::kHostPortName);
    }
    first->getPlugEd()->selectMidiPortMenu(false, peer->inPort().c_str());
    EXPECT_GE(first->getMidiPortIndex(false), 0);
    EXPECT_EQ(peer->waitForConnectionCount(peer->inPort(), 1), 1);
    EXPECT_TRUE(takeAlerts().empty());
}

TEST_F(PlugMidiJackTest, TwoInstancesCannotShareTheDevicesOutput) {
    auto first = makePlug();
    auto second = makePlug();
    ASSERT_TRUE(first->getMidiOut() && second->getMidiOut());
    first->getPlugEd()->selectMidiPortMenu(false, peer->inPort().c_str());
    EXPECT_GE(first->getMidiPortIndex(false), 0);
    EXPECT_EQ(peer->waitForConnectionCount(peer->inPort(), 1), 1);
    EXPECT_TRUE(takeAlerts().empty());

    second->getPlugEd()->selectMidiPortMenu(false, peer->inPort().c_str());
    EXPECT_EQ(takeAlerts(),
              (std::vector<Alert>{
                  {"Tobrace", "Error: cannot open MIDI port as it is already in use.\n."}}));
    EXPECT_EQ(second->getMidiPortIndex(false), -1);
    EXPECT_EQ(peer->waitForConnectionCount(peer->inPort(), 1), 1);
}

TEST_F(PlugMidiJackTest, TheDeviceVanishesIsReportedAndCanBePickedAgainWhenItIsBack) {
    auto plug = makePlug();
    HeadlessEditor& editor = headlessEditor(*plug);
    editor.selectMidiPortMenu(true, peer->outPort().c_str());
    editor.selectMidiPortMenu(false, peer->inPort().c_str());
    ASSERT_GE(plug->getMidiPortIndex(true), 0);
    ASSERT_GE(plug->getMidiPortIndex(false), 0);
    watch(*plug);

    peer->disappear();
    watch(*plug);
    EXPECT_EQ(
        takeAlerts(),
        (std::vector<Alert>{
            {"Tobrace", "Error: the MIDI port " + peer->outPort() + " is not there any more."},
            {"Tobrace", "Error: the MIDI port " + peer->inPort() + " is not there any more."}}));
    EXPECT_EQ(plug->getMidiPortIndex(true), -1);
    EXPECT_EQ(plug->getMidiPortIndex(false), -1);

    ASSERT_TRUE(peer->reappear());
    watch(*plug);
    EXPECT_EQ(plug->getMidiPortIndex(false), -1) << "nothing reopens by itself";
    EXPECT_EQ(peer->waitForConnectionCount(peer->inPort(), 0), 0);
    editor.selectMidiPortMenu(true, peer->outPort().c_str());
    editor.selectMidiPortMenu(false, peer->inPort().c_str());
    EXPECT_GE(plug->getMidiPortIndex(false), 0);
    EXPECT_EQ(peer->waitForConnectionCount(peer->inPort(), 1), 1);
    EXPECT_EQ(peer->waitForConnectionCount(peer->outPort(), 1), 1);
    EXPECT_TRUE(takeAlerts().empty());
    if (!JackMidiPeer::deliveryIsTimely())
        GTEST_SKIP() << "JACK drops MIDI of cycles missed under TSan";

    const MidiBytes reply = {0xF0, 0x7D, 0x10, 0x20, 0xF7};
    peer->send(reply);
    ASSERT_TRUE(peer->waitUntilSent());
    for (int i = 0; i < 500 && plug->received().empty(); ++i) {
        process(*plug);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(plug->received().size(), 1u);
    EXPECT_EQ(plug->received()[0].bytes, reply);
    const MidiBytes request = {0xF0, 0x7D, 0x11, 0xF7};
    ASSERT_TRUE(plug->getMidiOut()->sendMessage(request.data(), request.size()));
    EXPECT_EQ(peer->waitForEvents(1), std::vector<MidiBytes>{request});
}

}  // namespace
