// The keyboard's plug-in object: construction, destruction, the scratch model, the timer, the
// device registry and the bank store.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ParluneTestSupport.h"
#include "core/PlugInstanceList.h"
#include "device/Banks.h"
#include "device/DeviceEditor.h"
#include "device/SysexCodec.h"
#include "keyboard/ParluneBanks.h"
#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using namespace parlune;
using plugtest::ParlunePlugTest;

std::set<std::string> treeOf(const std::string& root) {
    std::set<std::string> entries;
    if (!fs::exists(platform::fsPath(root))) return entries;
    for (const auto& entry : fs::recursive_directory_iterator(platform::fsPath(root)))
        entries.insert(platform::utf8Path(fs::relative(entry.path(), platform::fsPath(root))));
    return entries;
}

template <class Condition>
bool waitFor(Condition condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// ---- Construction ------------------------------------------------------------------------------

TEST_F(ParlunePlugTest, ConstructionBuildsTheKeyboardModelAndJoinsTheTimer) {
    const std::size_t before = instanceCount();
    auto plug = makePlug();
    EXPECT_EQ(instanceCount(), before + 1);
    EXPECT_TRUE(instanceTimerRunning());

    char text[64] = "";
    ASSERT_TRUE(plug->getVendorString(text, sizeof text));
    EXPECT_STREQ(text, "Qorvane");
    ASSERT_TRUE(plug->getProductString(text, sizeof text));
    EXPECT_STREQ(text, "Parlune");
    EXPECT_EQ(plug->getVendorVersion(), 102);
    const AEffect* effect = plug->getAeffect();
    EXPECT_EQ(effect->uniqueID, fourCharCode('Q', 'P', 'L', 'X'));
    EXPECT_EQ(effect->numInputs, 0);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->numParams, 2308);
    // Replacing, double replacing, mono-capable and an instrument.
    EXPECT_EQ(effect->flags & 0x1118, 0x1118);
    const auto trace = host.trace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "processLevel"), trace.end());
    EXPECT_NE(std::find(trace.begin(), trace.end(), "wantMidi 1"), trace.end());

    ASSERT_NE(plug->getPlugEd(), nullptr);
    EXPECT_EQ(plug->getEditor(), plug->getPlugEd()->effectEditor());
    EXPECT_STREQ(plug->getSoundName(), "New Sound");
    EXPECT_STREQ(plug->getDrumKitName(), "New Drum Kit");
    EXPECT_STREQ(plug->getLayerName(0), "Layer 1");
    EXPECT_STREQ(plug->getLayerName(15), "Layer 16");
    EXPECT_STREQ(plug->getLayerName(16), "");
    EXPECT_EQ(plug->getLayerWaveform(9).code(), kDefaultWaveCode);
    EXPECT_EQ(plug->getDeviceId(), 0);
    EXPECT_NE(plug->wavesTree(), nullptr);
    EXPECT_NE(plug->factoryBanksTree(), nullptr);
    EXPECT_EQ(plug->findWaveName(0, 3468), "GRAND PIANO");
    // Nothing sent or linked yet; the controllers' first values always go out.
    EXPECT_EQ(plug->takeNextDirtyParam(0), -1);
    EXPECT_FALSE(plug->isParamLinked(kLayer1Vol));
    EXPECT_EQ(plug->lastControllerValue(kPitchBend), -10000);
    EXPECT_EQ(plug->lastControllerValue(kCtrl4), -1);

    // The host's units are the keyboard's groups.
    ASSERT_EQ(plug->getNumUnitNames(), 21);
    EXPECT_STREQ(plug->getUnitName(0), "System");
    EXPECT_STREQ(plug->getUnitName(20), "Layer16");

    // Both insert-effect blocks start at the table's defaults, in the model and every program.
    const auto& rows = insertFXParamInfo();
    EXPECT_EQ(plug->getParameter(kKIFXAlgo1Param1), rows[0].normalized);
    EXPECT_EQ(plug->getParameter(kSIFXAlgo40Param32), rows[800].normalized);
    EXPECT_EQ(plug->getParameterDefault(kKIFXAlgo1Param1 + 5), rows[5].normalized);

    // The default files are named and, missing, written from the fresh model: the kit's dump,
    // the sound's dump followed by its links container.
    EXPECT_EQ(std::string(plug->getDefaultDrumKitPath()), userData + "DefaultDrumKit.syx");
    EXPECT_EQ(std::string(plug->getDefaultSoundPath()), userData + "DefaultSound.syx");
    SysexBytes kit, sound;
    plug->buildDrumKitDump(kit);
    plug->buildSoundDump(sound);
    plug->buildSoundLinksMessage(sound);
    EXPECT_EQ(testsupport::readFile(userData + "DefaultDrumKit.syx"),
              std::string(kit.begin(), kit.end()));
    EXPECT_EQ(testsupport::readFile(userData + "DefaultSound.syx"),
              std::string(sound.begin(), sound.end()));
    EXPECT_STREQ(plug->getDefaultStatePath(), "");

    plug.reset();
    EXPECT_EQ(instanceCount(), before);
}

// Every instance reads the default files at start: one made after they exist starts where the
// first did, at every default, but for the kit's category: the default kit is the edit kit,
// whose category byte 38 reads as 0.
TEST_F(ParlunePlugTest, AnInstanceMadeAfterTheDefaultFilesExistStartsAtEveryDefault) {
    auto first = makePlug();
    ASSERT_FALSE(testsupport::readFile(userData + "DefaultDrumKit.syx").empty());
    ASSERT_FALSE(testsupport::readFile(userData + "DefaultSound.syx").empty());
    auto later = makePlug();
    std::string changed;
    for (std::int32_t id = 0; id < kNumParams; ++id)
        if (id != kDrumKitFinderCat && (later->getParameter(id) != first->getParameter(id) ||
                                        later->getParameter(id) != later->getParameterDefault(id)))
            changed += std::to_string(id) + " ";
    EXPECT_EQ(changed, "");
    EXPECT_EQ(first->getParameterPlain(kDrumKitFinderCat), 38.0f);
    EXPECT_EQ(later->getParameterPlain(kDrumKitFinderCat), 0.0f);
    EXPECT_EQ(later->getParameterPlain(kKFXModDestMax), 100.0f);
}

// The kit's category on its two roads: a kit read from a file (the default kit at start) or from
// the synthesizer takes its category byte modulo 38; a category set in the editor or by a host
// comes back from the saved state as it was, 38 (its table default, which the state leaves out)
// included, into an instance that read 0 from the default kit.
TEST_F(ParlunePlugTest, TheKitCategoryReadsDumpsModulo38AndStatesAsSaved) {
    auto first = makePlug();
    auto plug = makePlug();
    ASSERT_EQ(plug->getParameterPlain(kDrumKitFinderCat), 0.0f);

    // A stored kit sent by the synthesizer with the category byte 40.
    SysexBytes built;
    plug->setParameterPlain(kDrumKitDumpUseBankProg, 2, true);
    plug->setParameterPlain(kDrumKitFinderCat, 12, true);
    plug->buildDrumKitDump(built);
    DumpMessage message;
    ASSERT_EQ(parseDumpMessage(built.data(), built.size(), message), DumpMessageError::None);
    ASSERT_EQ(message.body[24], 12);
    message.body[24] = 40;
    SysexBytes received;
    appendDumpMessage(received, message.header, message.address, message.body.data(),
                      message.body.size());
    EXPECT_TRUE(plug->receiveSysex(received.data(), received.size()));
    EXPECT_EQ(plug->getParameterPlain(kDrumKitFinderCat), 2.0f);

    for (const float category : {38.0f, 0.0f, 5.0f}) {
        SCOPED_TRACE(category);
        plug->setParameterPlain(kDrumKitFinderCat, category, true);
        plug->setCompressionLevel(0);
        void* data = nullptr;
        const VstInt32 size = plug->getChunk(&data, false);
        std::string state(static_cast<const char*>(data), static_cast<std::size_t>(size));
        auto loaded = makePlug();
        ASSERT_EQ(loaded->getParameterPlain(kDrumKitFinderCat), 0.0f);
        loaded->setChunk(state.data(), size, false);
        EXPECT_EQ(loaded->getParameterPlain(kDrumKitFinderCat), category);
    }
}

TEST_F(ParlunePlugTest, OnlyAHostProductBeginningWithWaveLabSetsItsQuirk) {
    const struct {
        const char* product;  // null: the host answers nothing
        bool quirk;
    } cases[] = {
        {"WaveLab Pro 12", true}, {"WaveLab", true},     {"WaveLa", false}, {"wavelab Pro", false},
        {"WAVELAB", false},       {"My WaveLab", false}, {"Cubase", false}, {nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product ? c.product : "(none)");
        if (c.product)
            host.productString = c.product;
        else
            host.productString.reset();
        EXPECT_EQ(makePlug()->isWaveLabHost(), c.quirk);
    }
}

TEST_F(ParlunePlugTest, ConstructsWithoutAnyMidiDevice) {
    // No ports to open: both port objects exist, both directions stay on the host.
    auto plug = makePlug();
    EXPECT_NE(plug->getMidiIn(), nullptr);
    EXPECT_NE(plug->getMidiOut(), nullptr);
    EXPECT_EQ(plug->getMidiPortIndex(false), -1);
    EXPECT_EQ(plug->getMidiPortIndex(true), -1);
    EXPECT_FALSE(plug->isSysexSenderRunning());
}

TEST_F(ParlunePlugTest, ConstructsWhenThePortLayerMakesNoPortObjects) {
    struct NoPorts : MidiPortFactory {
        std::unique_ptr<platform::MidiIn> createIn(const std::string&) override { return {}; }
        std::unique_ptr<platform::MidiOut> createOut(const std::string&) override { return {}; }
    } noPorts;
    setMidiPortFactoryForTesting(&noPorts);
    auto plug = makePlug();
    setMidiPortFactoryForTesting(&midiPorts);
    midi.setDestinations({"Vexa76 Out"});
    plug->openMidiPort(0, "Vexa76 Out", false);  // nothing to open: stays on the host
    EXPECT_EQ(plug->getMidiOut()->getPortCount(), 0u);
    EXPECT_EQ(midiPorts.made(false), 0);
    EXPECT_EQ(plug->getMidiPortIndex(false), -1);
    EXPECT_FALSE(plug->isSysexSenderRunning());
}

TEST_F(ParlunePlugTest, OpeningADevicePortStartsTheSenderAndErrorsFallBackToTheHost) {
    midi.setDestinations({"Vexa76 Out"});
    auto plug = makePlug();
    plug->openMidiPort(0, "Vexa76 Out", false);
    EXPECT_EQ(plug->getMidiPortIndex(false), 0);
    EXPECT_TRUE(plug->isSysexSenderRunning());

    midi.holdDestination("Vexa76 Out");
    plug->openMidiPort(-1, "", false);
    plug->openMidiPort(0, "Vexa76 Out", false);
    EXPECT_EQ(plug->getMidiPortIndex(false), -1);
    const auto alerts = plugtest::takeAlerts();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().first, "Parlune");
}

// ---- Destruction and threads -------------------------------------------------------------------

TEST_F(ParlunePlugTest, InstancesComeAndGoOnTwoThreadsAtOnce) {
    const std::size_t before = instanceCount();
    const auto churn = [](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            Plug plug(testsupport::FakeHost::callback);
            plug.startSysexSender();
            for (int w = 0; w < 20; ++w) plug.requestSoundDump();
            plug.setParameter(kLayer1Vol, 0.5f);
            plug.onTimerTick();
        }
    };
    std::thread a(churn, 4);
    std::thread b(churn, 4);
    a.join();
    b.join();
    EXPECT_EQ(instanceCount(), before);
}

TEST_F(ParlunePlugTest, OneTimerTicksEveryInstance) {
    // Each instance's tick passes its bank change on to the other instance of its device id:
    // both raise one, and both editors hear of the other's.
    auto first = makePlug();
    auto second = makePlug();
    EXPECT_TRUE(instanceTimerRunning());
    first->getPlugEd()->bankListsChanged.testAndClear();
    second->getPlugEd()->bankListsChanged.testAndClear();
    first->markBanksChanged();
    second->markBanksChanged();
    EXPECT_TRUE(waitFor([&] { return second->getPlugEd()->bankListsChanged.isSet(); }));
    EXPECT_TRUE(waitFor([&] { return first->getPlugEd()->bankListsChanged.isSet(); }));
}

TEST_F(ParlunePlugTest, TheDestructorStopsTheSenderWhileOthersStillWakeIt) {
    auto plug = makePlug();
    std::atomic<std::size_t> sent{0};
    plug->setSysexPortWriter([&sent](std::span<const std::uint8_t>) {
        ++sent;
        return true;
    });
    plug->startSysexSender();
    plug->startSysexSender();  // one thread only
    EXPECT_TRUE(plug->isSysexSenderRunning());
    std::atomic<bool> stop{false};
    Plug* raw = plug.get();
    std::thread waker([&] {
        while (!stop) raw->requestDrumKitDump();
    });
    EXPECT_TRUE(
        waitFor([&] { return raw->takeSenderRequest(Plug::SenderRequest::kRequestDrumKit); }));
    raw->stopSysexSender();  // waits for the thread, while the waker goes on
    EXPECT_FALSE(raw->isSysexSenderRunning());
    stop = true;
    waker.join();
    raw->stopSysexSender();  // again: nothing to stop
    plug->startSysexSender();
    plug.reset();  // stops the running sender before anything it uses goes
}

TEST_F(ParlunePlugTest, ClosingStopsTheSenderForGood) {
    auto plug = makePlug();
    plug->startSysexSender();
    plug->close();
    EXPECT_FALSE(plug->isSysexSenderRunning());
    plug->startSysexSender();  // a port opening after the close starts nothing
    EXPECT_FALSE(plug->isSysexSenderRunning());
}

// ---- Scratch model -----------------------------------------------------------------------------

TEST_F(ParlunePlugTest, ADummyPlugLeavesNoTrace) {
    const auto homeBefore = treeOf(home.dir().path());
    const auto documentsBefore = treeOf(documents);
    const std::size_t instancesBefore = instanceCount();
    const std::size_t alertsBefore = Alerts::instance().pendingCount();
    {
        DummyPlug dummy;
        EXPECT_EQ(instanceCount(), instancesBefore);
        EXPECT_EQ(dummy.getEditor(), nullptr);
        EXPECT_EQ(dummy.getPlugEd(), nullptr);
        EXPECT_EQ(dummy.getMidiOut(), nullptr);
        EXPECT_STREQ(dummy.getDefaultDrumKitPath(), "");
        EXPECT_STREQ(dummy.getDefaultSoundPath(), "");

        // Still a working model: names, trees, values.
        EXPECT_STREQ(dummy.getSoundName(), "New Sound");
        EXPECT_EQ(dummy.findWaveName(0, 3468), "GRAND PIANO");
        dummy.setParameter(kSysSysexID, dummy.plainToNormalized(kSysSysexID, 9));
        EXPECT_FLOAT_EQ(dummy.getParameterPlain(kSysSysexID), 9.0f);
        EXPECT_EQ(dummy.getDeviceId(), 0);  // never registered under an id
        dummy.onTimerTick();
    }
    EXPECT_EQ(treeOf(home.dir().path()), homeBefore);
    EXPECT_EQ(treeOf(documents), documentsBefore);
    EXPECT_EQ(instanceCount(), instancesBefore);
    EXPECT_EQ(Alerts::instance().pendingCount(), alertsBefore);
    // No device id got a bank list from it.
    EXPECT_EQ(Banks::instance(kBankProduct).getList(0), nullptr);
    EXPECT_EQ(Banks::instance(kBankProduct).getList(9), nullptr);
}

TEST_F(ParlunePlugTest, TheFactoryMakesAKeyboardInstance) {
    AudioEffect* effect = createEffectInstance(testsupport::FakeHost::callback);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getAeffect()->uniqueID, fourCharCode('Q', 'P', 'L', 'X'));
    delete effect;
}

// ---- Device registry and banks -----------------------------------------------------------------

TEST_F(ParlunePlugTest, InstancesShareTheBankListOfTheirDeviceId) {
    Banks& store = Banks::instance(kBankProduct);
    ASSERT_EQ(store.dataFolder(), devices);
    ASSERT_EQ(store.getList(0), nullptr);

    // The first instance on id 0 registers it and gets the factory list.
    auto first = makePlug();
    const BankListPtr list = store.getList(0);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].name, "FLS001");
    EXPECT_EQ((*list)[1].name, "RAM002");
    // The flash bank is filled from the generated factory dump: sounds, then the last eight
    // slots' drum kits.
    {
        const std::vector<BankSound>& flash = (*list)[0].sounds;
        ASSERT_EQ(flash.size(), 128u);
        EXPECT_EQ(flash[0].name, "Sound 001");
        EXPECT_FALSE(flash[0].isDrumKit);
        EXPECT_FALSE(flash[0].data.empty());
        EXPECT_EQ(flash[119].name, "Sound 120");
        for (int i = 0; i < 8; ++i) {
            const BankSound& kit = flash[static_cast<std::size_t>(120 + i)];
            EXPECT_EQ(kit.name, "Kit " + std::to_string(121 + i));
            EXPECT_TRUE(kit.isDrumKit);
        }
        EXPECT_TRUE((*list)[1].sounds.empty() || (*list)[1].sounds[0].data.empty());
    }

    auto second = makePlug();
    EXPECT_EQ(store.getList(0), list);  // one list for both

    // Moving one instance to id 5: id 0 keeps its other user, so nothing is written yet.
    second->getPlugEd()->bankListsChanged.testAndClear();
    setPlain(*second, kSysSysexID, 5);
    EXPECT_EQ(second->getDeviceId(), 5);
    EXPECT_TRUE(second->getPlugEd()->bankListsChanged.isSet());
    const BankListPtr list5 = store.getList(5);
    EXPECT_NE(list5, nullptr);
    EXPECT_EQ(store.getList(0), list);
    EXPECT_FALSE(fs::exists(platform::fsPath(devices + "000.ParluneBanks")));

    // Moving the last user of id 0 away writes its file and gives the list up.
    setPlain(*first, kSysSysexID, 5);
    EXPECT_EQ(first->getDeviceId(), 5);
    EXPECT_TRUE(fs::exists(platform::fsPath(devices + "000.ParluneBanks")));
    EXPECT_EQ(store.getList(0), nullptr);
    EXPECT_EQ(store.getList(5), list5);  // joined the list of id 5

    // Destroying the last user of id 5 writes its file.
    first.reset();
    EXPECT_FALSE(fs::exists(platform::fsPath(devices + "005.ParluneBanks")));
    second.reset();
    EXPECT_TRUE(fs::exists(platform::fsPath(devices + "005.ParluneBanks")));
    EXPECT_EQ(store.getList(5), nullptr);
}

TEST_F(ParlunePlugTest, DestroyingTheOnlyInstanceWritesItsBankFile) {
    makePlug().reset();
    EXPECT_TRUE(fs::exists(platform::fsPath(devices + "000.ParluneBanks")));
    EXPECT_EQ(Banks::instance(kBankProduct).getList(0), nullptr);
}

}  // namespace
