// The keyboard's MIDI: the host's events (the on-screen keyboard, re-channelling, mapped
// controllers by layer, SysEx that is not the device's), the editor's notes and program
// changes, and the device's input port read by the process call.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ParluneTestSupport.h"
#include "core/PlugInstanceList.h"
#include "core/VstEventList.h"
#include "device/DeviceEditor.h"
#include "device/MIDIMap.h"
#include "platform/RunLoop.h"
#include "support/HeadlessEditor.h"
#include "support/HostEvents.h"

namespace {

using namespace parlune;
using plugtest::ParlunePlugTest;
using testsupport::FakeHost;
using testsupport::HostCall;
using testsupport::MidiBytes;
using Events = testsupport::HostEvents;
using testsupport::RecordedEvent;
using Message = std::vector<unsigned char>;  // status and two data bytes

// A keyboard instance that notes what its MIDI paths hand the receiver, and hands it on.
class RecordingPlug : public Plug {
public:
    struct Received {
        MidiBytes bytes;
        std::int32_t port;
        bool insideParser;
    };
    explicit RecordingPlug(audioMasterCallback host) : Plug(host) {}
    ~RecordingPlug() override { close(); }

    std::vector<Received> received() {
        std::lock_guard hold(lock_);
        return received_;
    }

protected:
    bool receiveDeviceSysex(const std::uint8_t* bytes, std::size_t size,
                            std::int32_t port) override {
        {
            std::lock_guard hold(lock_);
            received_.push_back({MidiBytes(bytes, bytes + size), port, isInsideParser()});
        }
        return Plug::receiveDeviceSysex(bytes, size, port);
    }

private:
    std::mutex lock_;
    std::vector<Received> received_;
};

class ParluneMidiTest : public ParlunePlugTest {
protected:
    // The instance timer runs on a loop the tests never run.
    void SetUp() override {
        ParlunePlugTest::SetUp();
        setInstanceTimerLoop(&timerLoop, false);
    }
    void TearDown() override {
        setInstanceTimerLoop(nullptr, false);
        ParlunePlugTest::TearDown();
    }
    std::unique_ptr<RecordingPlug> makeRecordingPlug() {
        return std::make_unique<RecordingPlug>(&FakeHost::callback);
    }
    void setSettings(Plug& plug, std::initializer_list<std::pair<const char*, const char*>> list) {
        for (const auto& [name, value] : list) productPreferences().setString(name, value);
        plug.readPreferences();
    }
    // The events of every processEvents request the host got since the last call.
    std::vector<RecordedEvent> hostEvents() { return host.takeProcessedEvents(); }
    static std::vector<Message> messages(const std::vector<RecordedEvent>& events) {
        std::vector<Message> out;
        for (const RecordedEvent& e : events)
            if (e.type == kVstMidiType) out.push_back({e.bytes[0], e.bytes[1], e.bytes[2]});
        return out;
    }
    // The MIDI the plug hands the host at its next process call.
    std::vector<Message> processedMidi(Plug& plug) {
        host.clear();
        plug.processReplacing(nullptr, nullptr, 0);
        return messages(hostEvents());
    }

    platform::EventLoop timerLoop;
};

TEST_F(ParluneMidiTest, NotesFollowTheKeyboardChannelAndPassThroughRechannelled) {
    auto plug = makeRecordingPlug();
    setPlain(*plug, kKeyboardChan, 2);
    HeadlessEditor& editor = headlessEditor(*plug);
    host.clear();
    plug->processEvents(Events()
                            .midi(0x92, 60, 100)
                            .midi(0x92, 61, 100)
                            .midi(0x92, 61, 0)  // velocity 0: the key goes up
                            .midi(0x95, 62, 100)
                            .midi(0xE5, 0x00, 0x40)
                            .midi(0xF8, 0)
                            .get());
    EXPECT_EQ(editor.shownValue(kGUIKey0 + 60), 1.0f);
    EXPECT_EQ(editor.shownValue(kGUIKey0 + 61), 0.0f);
    EXPECT_EQ(editor.shownValue(kGUIKey0 + 62), 1.0f) << "re-channelled to the keyboard's";
    EXPECT_EQ(editor.shownValue(kPitchBend), 0.0f);
    const std::vector<RecordedEvent> passed = hostEvents();
    for (const RecordedEvent& e : passed) EXPECT_EQ(e.reserved1, -1);
    EXPECT_EQ(messages(passed), (std::vector<Message>{{0x92, 60, 100},
                                                      {0x92, 61, 100},
                                                      {0x92, 61, 0},
                                                      {0x92, 62, 100},
                                                      {0xE2, 0x00, 0x40},
                                                      {0xF8, 0, 0}}));

    // "Keep Chan": the channel stays, and only the keyboard's channel moves the keys.
    setSettings(*plug, {{"Chan Data", "Keep Chan"}});
    plug->processEvents(Events().midi(0x95, 64, 100).midi(0x92, 65, 100).get());
    EXPECT_FALSE(editor.shownValue(kGUIKey0 + 64).has_value());
    EXPECT_EQ(editor.shownValue(kGUIKey0 + 65), 1.0f);
    EXPECT_EQ(messages(hostEvents()), (std::vector<Message>{{0x95, 64, 100}, {0x92, 65, 100}}));
}

TEST_F(ParluneMidiTest, ALayerControllerPicksTheLayerByChannelAndIsConsumed) {
    auto plug = makeRecordingPlug();
    midiMap().setLearnTarget(kLayer1Vol);
    plug->processEvents(Events().midi(0xB0, 7, 0).get());
    ASSERT_EQ(midiMap().parameterFor(7), kLayer1Vol);
    setSettings(*plug, {{"Layer Param CC Chan", "Layer Num"}});
    const std::int32_t layer4Vol = kLayerParams.idOf(3, kLayerParams.columnOf(kLayer1Vol));
    setPlain(*plug, layer4Vol, 10);
    setPlain(*plug, kLayer1Vol, 10);

    const float before = plug->getParameter(layer4Vol);
    ASSERT_LT(before, 1.0f);
    struct Case {
        int layers;
        bool changes;  // kLayer4Vol goes to the top with CC 7 = 127 on channel 3
    };
    for (const Case c : {Case{3, false}, Case{4, true}, Case{16, true}}) {
        SCOPED_TRACE(c.layers);
        setPlain(*plug, layer4Vol, 10);
        setPlain(*plug, kSoundNumLayers, static_cast<float>(c.layers));
        host.clear();
        plug->processEvents(Events().midi(0xB3, 7, 127).get());
        EXPECT_FLOAT_EQ(plug->getParameter(layer4Vol), c.changes ? 1.0f : before);
        EXPECT_FLOAT_EQ(plug->getParameterPlain(kLayer1Vol), 10);
        EXPECT_TRUE(hostEvents().empty()) << "a mapped controller never passes on";
    }

    // Without the layer mode the controller drives its own parameter, whatever the channel.
    setSettings(*plug, {{"Layer Param CC Chan", "Ignore"}});
    plug->processEvents(Events().midi(0xB3, 7, 64).get());
    EXPECT_FLOAT_EQ(plug->getParameter(kLayer1Vol), 0.5f);
}

TEST_F(ParluneMidiTest, HostSysexThatIsNotTheDevicesPassesOnMarkedForTheHostOutput) {
    auto plug = makeRecordingPlug();
    const MidiBytes other = {0xF0, 0x41, 0x10, 0x42, 0xF7};
    host.clear();
    plug->processEvents(Events().sysex(other, 5).get());
    ASSERT_EQ(plug->received().size(), 1u);
    EXPECT_EQ(plug->received()[0].port, -1);
    EXPECT_TRUE(plug->received()[0].insideParser);
    EXPECT_FALSE(plug->isInsideParser());
    const std::vector<RecordedEvent> passed = hostEvents();
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0].type, kVstSysExType);
    EXPECT_EQ(passed[0].bytes, other);
    EXPECT_EQ(passed[0].reserved1, -1);

    // While the editor feeds stored data to the parser, the host's SysEx is not parsed, and
    // not lost either.
    plug->getPlugEd()->bankEditBusy.testAndSet();
    plug->processEvents(Events().sysex(other, 5).get());
    EXPECT_EQ(plug->received().size(), 1u);
    EXPECT_EQ(hostEvents().size(), 1u);
}

TEST_F(ParluneMidiTest, TheEditorsNotesAndProgramChangesGoToTheirChannels) {
    auto plug = makeRecordingPlug();
    setPlain(*plug, kKeyboardChan, 16);
    setPlain(*plug, kSysBaseChan, 9);
    plug->sendNote(60, true);
    EXPECT_EQ(headlessEditor(*plug).shownValue(kGUIKey0 + 60), 1.0f);
    plug->sendNote(60, false);
    EXPECT_EQ(headlessEditor(*plug).shownValue(kGUIKey0 + 60), 0.0f);
    plug->sendNote(128, true);
    EXPECT_EQ(processedMidi(*plug), (std::vector<Message>{{0x99, 60, 100}, {0x89, 60, 100}}));

    struct Case {
        std::int32_t channel;
        std::vector<Message> expected;
    };
    const Case cases[] = {
        {3, {{0xB3, 0, 5}, {0xC3, 7, 0}}},
        {16, {{0xB9, 0, 5}, {0xC9, 7, 0}}},  // the base channel
        {17, {}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        plug->sendBankAndProgramChange(5, 7, c.channel);
        EXPECT_EQ(processedMidi(*plug), c.expected) << "channel " << c.channel;
    }
}

// The first message after the input port opens is read, and so is every one after it in the
// same block.
TEST_F(ParluneMidiTest, TheDeviceInputIsReadFromTheFirstMessageOn) {
    midi.setSources({"Keyboard Out"});
    auto plug = makeRecordingPlug();
    ASSERT_TRUE(plug->getPlugEd()->selectMidiPortMenu(true, "Keyboard Out"));
    const MidiBytes first = {0xF0, 0x0F, 0x09, 0x02, 0x00, 0x42, 0xF7};
    const MidiBytes second = {0xF0, 0x0F, 0x09, 0x02, 0x00, 0x43, 0xF7};
    ASSERT_TRUE(midi.deliver("Keyboard Out", first));
    midi.deliver("Keyboard Out", {0x90, 60, 100});  // not SysEx: not the device's
    midi.deliver("Keyboard Out", second);
    plug->processReplacing(nullptr, nullptr, 0);
    const auto received = plug->received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].bytes, first);
    EXPECT_EQ(received[0].port, 0);
    EXPECT_TRUE(received[0].insideParser);
    EXPECT_EQ(received[1].bytes, second);
}

}  // namespace
