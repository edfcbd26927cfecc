/*
 * Runs the rack model against a recording fake host and checks its host-facing answers,
 * construction, settings, sender thread, scratch variant and data folders. A test usually makes
 * its plug first, then calls host.clear() so that the trace holds only the step being checked.
 * Settings written to the store reach a living plug when resume() reads them. Instances share a
 * process-wide list, a timer that ticks them and an alert queue, so tests compare counts taken
 * before and after instead of fixed numbers. Tests that tick by hand or derive from Plug must
 * first stop or redirect that timer.
 */
#include "rack/Plug.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PlugTestModel.h"
#include "PlugTestSupport.h"
#include "core/Alerts.h"
#include "core/PlugInstanceList.h"
#include "core/QorGlobalPreferences.h"
#include "device/DeviceEditor.h"
#include "keyboard/ParlunePlug.h"
#include "platform/RunLoop.h"
#include "rack/DummyPlug.h"
#include "support/HeadlessEditor.h"

namespace {

using namespace tobrace;
using plugtest::makeTestPlug;
using plugtest::PlugTest;
using plugtest::preferences;
namespace fs = std::filesystem;

// Returns a marker for a value that is not stored, so a failed comparison tells an absent value
// from an empty one.
std::string readUserValue(const char* name) {
    char buffer[2048];
    return preferences().readRegistryString(name, buffer, sizeof buffer) ? buffer : "<missing>";
}

// Every file and folder below `root`, relative to it.
std::set<std::string> treeOf(const std::string& root) {
    // Collects names only, so two trees compare equal when the same entries exist, whatever the
    // files contain. A root that does not exist counts as an empty tree, which lets a test take
    // its snapshot before a folder is created.
    std::set<std::string> entries;
    if (!fs::exists(platform::fsPath(root))) return entries;
    for (const auto& entry : fs::recursive_directory_iterator(platform::fsPath(root)))
        entries.insert(platform::utf8Path(fs::relative(entry.path(), platform::fsPath(root))));
    return entries;
}

// ---- Host-facing answers -------------------------------------------------------------------

TEST_F(PlugTest, AnswersTheHostAsTheRackProduct) {
    auto plug = makeTestPlug();
    char text[64];

    // The buffer starts uninitialized, so a failed call has to end the test before the text is
    // read.
    ASSERT_TRUE(plug->getVendorString(text, sizeof text));
    EXPECT_STREQ(text, "Qorvane");
    ASSERT_TRUE(plug->getProductString(text, sizeof text));
    EXPECT_STREQ(text, "Tobrace");
    ASSERT_TRUE(plug->getEffectName(text, sizeof text));
    EXPECT_STREQ(text, "Tobrace");
    EXPECT_EQ(plug->getVendorVersion(), 102);
    EXPECT_EQ(plug->getPlugCategory(), kPlugCategEffect);

    const AEffect& effect = *plug->getAeffect();
    // Hosts recognize a plug-in in saved projects by this id and address its parameters by index,
    // so a change to the id or to the parameter count can break projects that users already have.
    EXPECT_EQ(effect.uniqueID, fourCharCode('Q', 'T', 'B', 'X'));
    EXPECT_EQ(effect.numParams, 3126);
    EXPECT_EQ(effect.numPrograms, 1);
    EXPECT_EQ(effect.numInputs, 0);
    EXPECT_EQ(effect.numOutputs, 2);
    for (VstInt32 flag : {effFlagsIsSynth, effFlagsProgramChunks, effFlagsCanReplacing,
                          effFlagsCanDoubleReplacing, effFlagsHasEditor})
        EXPECT_NE(effect.flags & flag, 0) << flag;

    // Pins: no inputs, one stereo output pair.
    VstPinProperties pin{};
    // Pin indices start at 0 while labels start at 1: index 1 is "Output 2", and index 2 is
    // already past the last output and refused.
    EXPECT_FALSE(plug->getInputProperties(0, &pin));
    ASSERT_TRUE(plug->getOutputProperties(1, &pin));
    EXPECT_STREQ(pin.label, "Output 2");
    EXPECT_EQ(pin.arrangementType, kSpeakerArrStereo);
    EXPECT_FALSE(plug->getOutputProperties(2, &pin));
}

// Both products' models give the same host-facing answers.
TEST_F(PlugTest, CanDoAnswersTheMidiAndTimeInfoCapabilitiesOnly) {
    auto rack = makeTestPlug();
    parlune::DummyPlug keyboard;
    // The match is exact. A capital first letter, a trailing space or an empty text all answer 0,
    // and time info is only received, never sent.
    const struct {
        const char* text;
        VstInt32 answer;
    } cases[] = {
        {"receiveVstEvents", 1},
        {"sendVstEvents", 1},
        {"receiveVstMidiEvent", 1},
        {"sendVstMidiEvent", 1},
        {"receiveVstMidiEvents", 1},
        {"sendVstMidiEvents", 1},
        {"receiveVstTimeInfo", 1},
        {"sendVstTimeInfo", 0},
        {"ReceiveVstEvents", 0},
        {"receiveVstEvents ", 0},
        {"", 0},
        {"offline", 0},
    };
    // The casts bring the two products' models to their common base, because a braced list needs
    // one element type.
    for (DevicePlug* plug :
         {static_cast<DevicePlug*>(rack.get()), static_cast<DevicePlug*>(&keyboard)}) {
        for (const auto& c : cases) EXPECT_EQ(plug->canDo(c.text), c.answer) << c.text;
        // A null text must be answered with 0, not read.
        EXPECT_EQ(plug->canDo(nullptr), 0);
    }
}

// An answer of 1 needs both the maker code and a selector from the known set. The table therefore
// varies one at a time: the right maker with an unknown selector gives 0, and so does a known
// selector under a maker code that differs in one letter.
TEST_F(PlugTest, VendorSpecificAnswersTheMakersSelectorsOnly) {
    auto rack = makeTestPlug();
    parlune::DummyPlug keyboard;
    const VstInt32 maker = fourCharCode('Z', 'K', 'A', 'U');
    const struct {
        VstInt32 code;
        VstInt32 selector;
        VstIntPtr answer;
    } cases[] = {
        {maker, fourCharCode('p', 'i', 't', 'c'), 1},
        {maker, fourCharCode('a', 'f', 't', 't'), 1},
        {maker, fourCharCode('c', 't', 'r', 'l'), 1},
        {maker, fourCharCode('m', 'c', 'h', 'n'), 1},
        {maker, fourCharCode('m', 'c', 'h', 'c'), 1},
        {maker, fourCharCode('p', 'r', 'c', 'h'), 0},
        {maker, 0, 0},
        {fourCharCode('Z', 'K', 'A', 'V'), fourCharCode('p', 'i', 't', 'c'), 0},
        {fourCharCode('u', 'A', 'K', 'Z'), fourCharCode('p', 'i', 't', 'c'), 0},
        {0, fourCharCode('c', 't', 'r', 'l'), 0},
    };
    for (DevicePlug* plug :
         {static_cast<DevicePlug*>(rack.get()), static_cast<DevicePlug*>(&keyboard)}) {
        for (const auto& c : cases)
            EXPECT_EQ(plug->vendorSpecific(c.code, c.selector, nullptr, 0.0f), c.answer)
                << c.code << " " << c.selector;
    }
}

// ---- Construction ----------------------------------------------------------------------------

TEST_F(PlugTest, ConstructionBuildsTheModelEditorAndResourcesAndJoinsTheTimer) {
    // Other instances may exist in the process, so the count is compared with its value before
    // construction.
    const std::size_t before = instanceCount();
    auto plug = makeTestPlug();

    EXPECT_EQ(instanceCount(), before + 1);
    EXPECT_TRUE(instanceTimerRunning());
    // The host was asked for its process level and told that MIDI is wanted.
    const auto trace = host.trace();
    // The entry is searched for anywhere in the trace, which leaves the order of the constructor's
    // host calls, and any further ones, open.
    EXPECT_NE(std::find(trace.begin(), trace.end(), "processLevel"), trace.end());
    EXPECT_NE(std::find(trace.begin(), trace.end(), "wantMidi 1"), trace.end());

    ASSERT_NE(plug->getPlugEd(), nullptr);
    // The model reaches its editor through getPlugEd() and the host through getEditor(). Both must
    // lead to the same object.
    EXPECT_EQ(plug->getEditor(), plug->getPlugEd()->effectEditor());
    EXPECT_EQ(vendorNameText(), "Qorvane");

    EXPECT_STREQ(plug->getPerformanceName(), "New Performance");
    EXPECT_STREQ(plug->getSoundName(), "New Sound");
    EXPECT_STREQ(plug->getDrumKitName(), "New Drum Kit");
    EXPECT_STREQ(plug->getLayerName(0), "Layer 1");
    EXPECT_STREQ(plug->getLayerName(15), "Layer 16");
    // Layers are indexed from 0 but named from 1, so index 15 is "Layer 16" and index 16 is out of
    // range, which yields an empty name.
    EXPECT_STREQ(plug->getLayerName(16), "");
    for (std::int32_t layer : {0, 7, 15}) {
        // The upper half of the code is the wave number: 0x0D8C is 3468, the number that
        // findWaveName resolves to the same name elsewhere in these tests.
        EXPECT_EQ(plug->getLayerWaveform(layer).code(), 0x0D8C0000u);
        EXPECT_EQ(plug->getLayerWaveform(layer).name, "GRAND PIANO");
    }
    EXPECT_EQ(plug->getDeviceId(), 0);
    EXPECT_STREQ(plug->getDefaultStatePath(), "");
    EXPECT_EQ(std::string(plug->getDefaultPerformancePath()), userData + "DefaultPerformance.syx");
    EXPECT_EQ(std::string(plug->getDefaultSoundPath()), userData + "DefaultSound.syx");

    // Units for the host: "System", 16 parts, the edit kit, two effect units, 16 layers.
    ASSERT_EQ(plug->getNumUnitNames(), 37);
    EXPECT_STREQ(plug->getUnitName(0), "System");
    // Unit numbers start at 0, so the last of the 37 units is number 36.
    EXPECT_STREQ(plug->getUnitName(36), "Layer16");
    EXPECT_EQ(plug->getParameterGroup(kSoundDumpBank), 20);

    // The settings came from the schema.
    EXPECT_TRUE(plug->isSyncEditorDumps());
    EXPECT_TRUE(plug->isParamLinkingUIOnly());
    EXPECT_DOUBLE_EQ(plug->sysexThrottleMs(), 100.0);

    // Destroying the plug must also take it off the instance list, or the timer would go on
    // ticking a deleted object.
    plug.reset();
    EXPECT_EQ(instanceCount(), before);
}

TEST_F(PlugTest, LoadsTheWavesAndFactoryBanksResources) {
    auto plug = makeTestPlug();
    ASSERT_NE(plug->wavesTree(), nullptr);
    ASSERT_NE(plug->factoryBanksTree(), nullptr);
    EXPECT_EQ(plug->findWaveName(0, 3468), "GRAND PIANO");
    // The same wave number under another first argument finds nothing, so both numbers take part
    // in the lookup.
    EXPECT_EQ(plug->findWaveName(1, 3468), "");
    EXPECT_EQ(plug->getProgramName(4, 2), "Sound 002");
    EXPECT_EQ(plug->getProgramName(5, 116), "Kit 116");
    EXPECT_EQ(plug->getProgramName(10, 0), "PerfEditKit");
    EXPECT_EQ(plug->getProgramName(4, 3), "");

    // The default layer waveform and the part names read through the same trees.
    char text[64] = "unchanged";
    // The buffer is filled with another text beforehand, so a call that wrote nothing would be
    // noticed.
    plug->getParameterDisplayText(kLayer1Waveform, text, sizeof text, 0, -1);
    EXPECT_STREQ(text, "GRAND PIANO");
}

TEST_F(PlugTest, MissingResourcesLeaveTheTreesNullAndNamesEmpty) {
    // The table has to be removed before the plug is made, because the constructor is what loads
    // the trees. Lookups on a model without trees must return empty names.
    platform::setModuleResources(nullptr);
    auto plug = makeTestPlug();
    EXPECT_EQ(plug->wavesTree(), nullptr);
    EXPECT_EQ(plug->factoryBanksTree(), nullptr);
    EXPECT_EQ(plug->findWaveName(0, 3468), "");
    EXPECT_EQ(plug->getProgramName(4, 2), "");
}

TEST_F(PlugTest, NamesAndValueTextsGoThroughTheRackTexts) {
    auto plug = makeTestPlug();
    // Each value is set through its normalized form and read back as text. The channel shows the
    // offset between value and text: plain 0 reads "1", while 16, one past the sixteenth channel,
    // reads "STAK".
    const struct {
        VstInt32 id;
        float plain;
        const char* text;
    } cases[] = {
        {kPart1MIDIChan, 16, "STAK"},
        {kPart1MIDIChan, 0, "1"},
        {kSysPBUpRange, 0, "OFF"},
        {kPart1KeyRangeLo, 21, "A0"},
    };
    for (const auto& c : cases) {
        plug->setParameter(c.id, plug->plainToNormalized(c.id, c.plain));
        char text[64] = "";
        plug->getParameterDisplay(c.id, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.id;
    }

    char name[64] = "";
    // The layer waveforms have consecutive ids, so adding 2 to the first one addresses layer 3.
    plug->getParameterName(kLayer1Waveform + 2, name, sizeof name);
    EXPECT_STREQ(name, "Layer 3 Waveform");
    plug->getParameterName(kSysSysexID, name, sizeof name);
    EXPECT_STREQ(name, "System Exclusive Device ID");
    // An id without a name leaves the caller's buffer as it was, so a caller has to put something
    // valid there first.
    std::strcpy(name, "unchanged");
    plug->getParameterName(kGUISetup, name, sizeof name);
    EXPECT_STREQ(name, "unchanged");

    char text[64] = "";
    plug->getParameterDisplayText(kPerformanceName, text, sizeof text, 0, -1);
    EXPECT_STREQ(text, "New Performance");
}

TEST_F(PlugTest, WritesTheModelsValuesForTheDumpWriters) {
    auto plug = makeTestPlug();
    plug->setParameter(kSysSysexID, plug->plainToNormalized(kSysSysexID, 17));
    // Reads the model through the interface the dump writers use, so the checks cover what ends up
    // in a dump and not only the Plug's own getters.
    const DumpValueSource& source = *plug;
    EXPECT_DOUBLE_EQ(source.plainValue(kSysSysexID), 17.0);
    // The interface's value is narrowed to float before the comparison, because getParameter
    // returns a float.
    EXPECT_FLOAT_EQ(static_cast<float>(source.normalizedValue(kSysSysexID)),
                    plug->getParameter(kSysSysexID));
    EXPECT_EQ(source.nameValue(kSoundName), "New Sound");
    EXPECT_EQ(source.nameValue(kLayer1Name + 15), "Layer 16");
    EXPECT_EQ(source.nameValue(kGUISetup), "");
    EXPECT_EQ(source.waveformValue(kLayer1Waveform + 4), (DumpWaveform{0, 3468}));
    // One past the sixteenth layer gives a default waveform instead of reading beyond the layers.
    EXPECT_EQ(source.waveformValue(kLayer1Waveform + 16), DumpWaveform{});
}

TEST_F(PlugTest, AnEditorHandedOverByAnotherLeavesTheModelNoneOfTheOldToReach) {
    auto plug = makeTestPlug();
    // Another editor with the model's hooks becomes the one the model reaches...
    auto* other = new HeadlessEditor(plug.get(), nullptr, nullptr, nullptr);
    plug->setEditor(other);
    EXPECT_EQ(plug->getPlugEd(), other);
    // Clears whatever attaching the editor may have raised, so a set flag afterwards can only come
    // from the id change.
    other->bankListsChanged.testAndClear();
    plug->setParameter(kSysSysexID, plug->plainToNormalized(kSysSysexID, 7));
    EXPECT_TRUE(other->bankListsChanged.isSet());

    // ... and an editor without them leaves it none (the old one is gone), so the model's
    // requests and values reach no deleted object.
    plug->setEditor(new AEffEditor(plug.get()));
    // The second setEditor call has deleted the editor that "other" points to, so that pointer
    // must not be used from here on.
    EXPECT_EQ(plug->getPlugEd(), nullptr);
    plug->setParameter(kSysSysexID, plug->plainToNormalized(kSysSysexID, 8));
    // Both sets run with no editor to notify. The device id must still change, which shows that
    // the model's own state does not depend on having an editor.
    plug->setParameter(kPart1Vol, 0.25f);
    EXPECT_EQ(plug->getDeviceId(), 8);
}

// ---- State hooks -----------------------------------------------------------------------------

TEST_F(PlugTest, ChangingTheSysexIdRegistersTheInstanceUnderItAndTellsTheEditor) {
    auto plug = makeTestPlug();
    HeadlessEditor& editor = headlessEditor(*plug);
    editor.idle();  // takes whatever construction raised
    ASSERT_FALSE(editor.bankListsChanged.isSet());

    plug->setParameter(kSysSysexID, plug->plainToNormalized(kSysSysexID, 5));
    EXPECT_EQ(plug->getDeviceId(), 5);
    EXPECT_TRUE(editor.bankListsChanged.isSet());
    // A new id affects both the lists of banks and the bank table, so both flags have to be
    // raised.
    EXPECT_TRUE(editor.bankTableChanged.isSet());

    // The same id again changes nothing.
    editor.idle();
    // The flags were taken by idle() just before, so a flag found set here would mean that an
    // unchanged id still triggers the notification.
    plug->setParameter(kSysSysexID, plug->plainToNormalized(kSysSysexID, 5));
    EXPECT_FALSE(editor.bankListsChanged.isSet());
}

TEST_F(PlugTest, TheTickResetsAReportedInitialDelay) {
    auto plug = makeTestPlug();
    stopInstanceTimer();  // this test runs the ticks itself
    plug->setInitialDelay(64);
    host.clear();
    // The tick finds a delay other than 0, sets it back to 0 and tells the host through ioChanged.
    plug->onModelTick();
    EXPECT_EQ(plug->getAeffect()->initialDelay, 0);
    EXPECT_EQ(host.trace(), std::vector<std::string>{"ioChanged"});
    host.clear();
    // With the delay already at 0, the tick has nothing to report. Without that check the host
    // would get an ioChanged on every tick.
    plug->onModelTick();
    EXPECT_TRUE(host.trace().empty());
}

TEST_F(PlugTest, ResumeReadsTheSettingsAgain) {
    auto plug = makeTestPlug();
    QorGlobalPreferences& store = preferences();
    // The texts are spelled in mixed case on purpose, such as "ON", "On" and "off": the settings
    // are read without regard to case. Writing to the store does not touch the plug; the new
    // values count once resume() has run.
    store.setIntValue("Sysex Throttle", 25);
    store.setString("Sync Editor Dumps", "off");
    store.setString("Param Linking", "ui+automate");
    store.setString("Use Handshake", "ON");
    store.setString("Vexa MIDI Mapping", "On");
    store.setString("Part Param CC Chan", "Part Chan");
    store.setString("Layer Param CC Chan", "layer num");
    store.setString("Chan Data", "Keep Chan");
    host.clear();

    plug->resume();
    EXPECT_DOUBLE_EQ(plug->sysexThrottleMs(), 25.0);
    EXPECT_FALSE(plug->isSyncEditorDumps());
    EXPECT_FALSE(plug->isParamLinkingUIOnly());
    EXPECT_TRUE(plug->isUseHandshake());
    EXPECT_TRUE(plug->isVexaMidiMapping());
    // "Part Chan" selects mode 2. The unknown text stored further down brings the mode back to 0.
    EXPECT_EQ(plug->getPartParamCCChannelMode(), 2);
    EXPECT_TRUE(plug->isLayerParamCCChannelLayerNum());
    EXPECT_TRUE(plug->isKeepChannel());
    const auto trace = host.trace();
    // The trace was cleared after construction, so this request for MIDI comes from resume()
    // itself.
    EXPECT_NE(std::find(trace.begin(), trace.end(), "wantMidi 1"), trace.end());

    // Unknown texts fall back as the settings table says; a stored throttle that is no number
    // is of the wrong type and reads as missing, so its default answers.
    store.setString("Sysex Throttle", "fast");
    store.setString("Part Param CC Chan", "Part Number");
    store.setString("Param Linking", "");
    plug->resume();
    EXPECT_DOUBLE_EQ(plug->sysexThrottleMs(), 100.0);
    EXPECT_EQ(plug->getPartParamCCChannelMode(), 0);
    EXPECT_TRUE(plug->isParamLinkingUIOnly());
}

TEST_F(PlugTest, VstGesturesOffMutesTheHostEditNotifications) {
    auto plug = makeTestPlug();
    preferences().setString("VST Gestures", "Off");
    // The gesture setting takes effect through resume(), so it is called after each change of the
    // stored text.
    plug->resume();
    host.clear();
    plug->beginEdit(kSysTempo);
    plug->endEdit(kSysTempo);
    EXPECT_TRUE(host.trace(audioMasterBeginEdit).empty());

    preferences().setString("VST Gestures", "on");
    plug->resume();
    host.clear();
    plug->beginEdit(kSysTempo);
    plug->endEdit(kSysTempo);
    // The same pair of calls now reaches the host, which shows that the silence before came from
    // the setting and not from the parameter or the recording.
    EXPECT_EQ(host.trace(audioMasterBeginEdit).size(), 1u);
}

TEST_F(PlugTest, AnInstrumentsOutputsAreSilent) {
    auto plug = makeTestPlug();
    // The buffers start at 0.5 so that silence has to be written: an implementation that left them
    // alone would fail.
    std::vector<float> left(32, 0.5f), right(32, 0.5f);
    float* outputs[] = {left.data(), right.data()};
    // The input pointer may be null because the plug-in reports no inputs.
    plug->processReplacing(nullptr, outputs, 32);
    EXPECT_EQ(left, std::vector<float>(32, 0.0f));
    EXPECT_EQ(right, std::vector<float>(32, 0.0f));
}

// ---- Lifetime --------------------------------------------------------------------------------

TEST_F(PlugTest, ManyInstancesComeAndGoInAnyOrder) {
    const std::size_t before = instanceCount();
    std::vector<std::unique_ptr<Plug>> plugs;
    for (int i = 0; i < 6; ++i) plugs.push_back(makeTestPlug());
    EXPECT_EQ(instanceCount(), before + 6);
    // The timer ticks them meanwhile; some run their sender.
    plugs[1]->startSysexSender();
    plugs[4]->startSysexSender();
    plugs[4]->wakeSender();
    // Removes one instance from the middle and then the first. Neither has a sender, so after one
    // more is added, 6 - 2 + 1 = 5 remain for clear(), two of them with their sender still
    // running.
    plugs.erase(plugs.begin() + 2);
    plugs.erase(plugs.begin());
    plugs.push_back(makeTestPlug());
    plugs.clear();
    EXPECT_EQ(instanceCount(), before);
}

TEST_F(PlugTest, InstancesComeAndGoOnTwoThreadsAtOnce) {
    // The preset has to exist before the first plug is made, because construction copies the
    // factory presets.
    testsupport::writeFile(factoryPresets + "Bright Piano.TobracePreset", "factory piano");
    const std::size_t before = instanceCount();
    const std::size_t alertsBefore = Alerts::instance().pendingCount();
    // Each round takes an instance through its whole life on the calling thread: construction,
    // sender start, 20 wake-ups, one tick, and destruction at the end of the loop body with the
    // sender still running.
    const auto churn = [](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            auto plug = makeTestPlug();
            plug->startSysexSender();
            for (int w = 0; w < 20; ++w) plug->wakeSender();
            plug->onModelTick();
        }
    };
    std::thread a(churn, 4);
    std::thread b(churn, 4);
    a.join();
    b.join();
    // Checked only after both joins, when the instances of both threads are gone.
    EXPECT_EQ(instanceCount(), before);
    // Both threads copied the factory presets at once; neither complained about the other's file.
    EXPECT_EQ(Alerts::instance().pendingCount(), alertsBefore);
    EXPECT_EQ(testsupport::readFile(userData + "Bright Piano.TobracePreset"), "factory piano");
}

TEST_F(PlugTest, TheDestructorStopsTheSenderWhileOthersStillWakeIt) {
    auto plug = makeTestPlug();
    plug->startSysexSender();
    plug->startSysexSender();  // one thread only
    EXPECT_TRUE(plug->isSysexSenderRunning());
    // Atomic because the waker thread reads it while this thread sets it.
    std::atomic<bool> stop{false};
    // The waker uses a plain pointer and keeps nothing alive, so it must be joined before
    // plug.reset() at the end of the test.
    Plug* raw = plug.get();
    std::thread waker([&] {
        while (!stop) raw->wakeSender();
    });
    // Gives the waker time to get going, so that the stop happens while wake-ups are coming in.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    raw->stopSysexSender();
    EXPECT_FALSE(plug->isSysexSenderRunning());
    // The waker keeps calling wakeSender() until this is set, so waking a sender that has already
    // stopped has to be harmless.
    stop = true;
    waker.join();
    raw->stopSysexSender();  // again: nothing to stop
    // After stopSysexSender() the sender can be started again. That differs from close(), after
    // which a start has no effect.
    plug->startSysexSender();
    plug.reset();  // stops the running sender before anything it uses goes
}

// The host closes a plug before deleting it: the sender stops there for good, so no pass is
// running while the destructors (a derived class's first) take the object apart.
TEST_F(PlugTest, ClosingStopsTheSenderForGood) {
    // Members of a derived class are destroyed before Plug's destructor runs. A sender stopped
    // only in that destructor could still be working on an object that has lost its derived part,
    // so the stop has to come earlier, in close().
    class DerivedPlug : public Plug {
    public:
        using Plug::Plug;
        std::vector<int> ownData = std::vector<int>(64, 1);
    };
    // The instance timer would tick the object while the derived part is still being built:
    // it runs on a loop this test never runs.
    platform::EventLoop timerLoop;
    setInstanceTimerLoop(&timerLoop, false);
    // Held by a plain pointer because the effClose call at the end deletes the object; a
    // unique_ptr would delete it a second time.
    auto* plug = new DerivedPlug(testsupport::FakeHost::callback);
    // The port writer runs on the sender's thread while this thread polls the count, so it has to
    // be atomic.
    std::atomic<std::size_t> sent{0};
    plug->setSysexPortWriter([&sent](std::span<const std::uint8_t>) {
        ++sent;
        return true;
    });
    // Without a pause between messages the sender works straight through its backlog.
    plug->sysexSender().setThrottleMs(0);
    plug->startSysexSender();
    // Marks 970 parameters, ids 30 to 999, so that the sender probably still has work left when
    // close() is called.
    for (std::int32_t id = 30; id < 1000; ++id) plug->markParamDirty(id);
    // The loop after this waits until the first message has gone out, so close() meets a sender
    // that has really begun.
    plug->wakeSender();
    while (sent.load() == 0) std::this_thread::yield();

    // Called directly here and once more by the host's effClose below, so close() has to bear a
    // second call.
    plug->close();
    EXPECT_FALSE(plug->isSysexSenderRunning());
    plug->startSysexSender();  // a port opening after the close starts nothing
    EXPECT_FALSE(plug->isSysexSenderRunning());
    // What the host does on effClose: close, then delete.
    plug->dispatcher(effClose, 0, 0, nullptr, 0.0f);
    // The loop is a local of this test, so the timer must let go of it before it goes out of
    // scope.
    setInstanceTimerLoop(nullptr, false);
}

// ---- Scratch model ---------------------------------------------------------------------------

TEST_F(PlugTest, ADummyPlugLeavesNoTrace) {
    // Nothing may appear in the home folder, the settings or the documents folder.
    const auto homeBefore = treeOf(home.dir().path());
    const auto documentsBefore = treeOf(documents);
    const std::size_t instancesBefore = instanceCount();
    const std::size_t alertsBefore = Alerts::instance().pendingCount();
    {
        // The inner scope ends before the trees and counts are compared, so anything the
        // destructor might leave behind is covered too.
        DummyPlug dummy;
        EXPECT_EQ(instanceCount(), instancesBefore);
        EXPECT_EQ(dummy.getEditor(), nullptr);
        EXPECT_EQ(dummy.getPlugEd(), nullptr);
        EXPECT_STREQ(dummy.getDefaultPerformancePath(), "");
        EXPECT_STREQ(dummy.getDefaultSoundPath(), "");

        // It is still a working model: names, trees, values and texts.
        EXPECT_STREQ(dummy.getSoundName(), "New Sound");
        EXPECT_EQ(dummy.findWaveName(0, 3468), "GRAND PIANO");
        // The value is stored like in a full model. Only the registration that would make it the
        // device id is left out, as the next checks show.
        dummy.setParameter(kSysSysexID, dummy.plainToNormalized(kSysSysexID, 9));
        EXPECT_DOUBLE_EQ(dummy.plainValue(kSysSysexID), 9.0);
        EXPECT_EQ(dummy.getDeviceId(), 0);  // never registered under an id
        char text[64] = "";
        dummy.getParameterDisplay(kPart1MIDIChan, text, sizeof text);
        EXPECT_STREQ(text, "1");
        // Ticked by hand, since the dummy is not on the instance list and the timer never reaches
        // it.
        dummy.onModelTick();
    }
    EXPECT_EQ(treeOf(home.dir().path()), homeBefore);
    EXPECT_EQ(treeOf(documents), documentsBefore);
    EXPECT_EQ(instanceCount(), instancesBefore);
    EXPECT_EQ(Alerts::instance().pendingCount(), alertsBefore);
}

// ---- Data folders through the Plug -------------------------------------------------------------

TEST_F(PlugTest, FirstRunCreatesTheFoldersAndCopiesTheFactoryPresets) {
    // One preset lies at the top and one in a subfolder, so the copy has to recreate the folder
    // structure as well.
    testsupport::writeFile(factoryPresets + "Bright Piano.TobracePreset", "factory piano");
    testsupport::writeFile(factoryPresets + "Pads/Warm.TobracePreset", "factory pad");

    auto plug = makeTestPlug();
    EXPECT_EQ(readUserValue("Path"), userData);
    EXPECT_EQ(readUserValue("PresetFolder"), userData);
    // The stored version is the number getVendorVersion() returns. A later start compares against
    // it to tell whether this version has run before.
    EXPECT_EQ(readUserValue("VersionNumber"), "102");
    for (const char* sub :
         {"Banks", "Data", "Data/Devices", "FX Presets", "Performances", "Sounds", "System"})
        EXPECT_TRUE(fs::is_directory(platform::fsPath(userData + sub))) << sub;
    EXPECT_EQ(testsupport::readFile(userData + "Bright Piano.TobracePreset"), "factory piano");
    EXPECT_EQ(testsupport::readFile(userData + "Pads/Warm.TobracePreset"), "factory pad");
    EXPECT_TRUE(plug->productFolders().firstRunOfVersion);
}

TEST_F(PlugTest, ANewVersionKeepsThePresetsTheUserChanged) {
    testsupport::writeFile(factoryPresets + "Bright Piano.TobracePreset", "factory piano");
    testsupport::writeFile(factoryPresets + "Pads/Warm.TobracePreset", "factory pad");
    // Makes and destroys a plug to get a finished first run: the presets are copied and version
    // 102 is stored.
    makeTestPlug().reset();

    // Prepares the two cases the next copy must tell apart: a preset the user has changed, and one
    // that is gone.
    testsupport::writeFile(userData + "Bright Piano.TobracePreset", "my piano");
    fs::remove(platform::fsPath(userData + "Pads/Warm.TobracePreset"));
    // Setting the stored version back to 101 makes the next plug, which is version 102, treat its
    // start as a first run and copy the presets again.
    preferences().writeRegistryString("VersionNumber", "101");
    const std::size_t alertsBefore = Alerts::instance().pendingCount();

    auto plug = makeTestPlug();
    EXPECT_TRUE(plug->productFolders().firstRunOfVersion);
    // A file that already exists is kept as it is, while the missing one is copied in again. A
    // preset the user deleted therefore comes back with a new version.
    EXPECT_EQ(testsupport::readFile(userData + "Bright Piano.TobracePreset"), "my piano");
    EXPECT_EQ(testsupport::readFile(userData + "Pads/Warm.TobracePreset"), "factory pad");
    EXPECT_EQ(readUserValue("VersionNumber"), "102");
    // Keeping the user's file is a normal outcome of the copy and must not raise an alert.
    EXPECT_EQ(Alerts::instance().pendingCount(), alertsBefore);
}

}  // namespace
