// The standalone host with the rack's plug and its real clock thread against the simulated
// synthesizer over the port layer's real MIDI ports (JACK on Linux, the multimedia API on
// Windows): the ports are chosen through the request queues, as the MIDI Setup dialog chooses
// them, and a sound dump the plug requests through the host arrives in the plug.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "../rack/PlugTestModel.h"
#include "../rack/PlugTestSupport.h"
#include "StandaloneTestSupport.h"
#include "core/Alerts.h"
#include "core/PlugInstanceList.h"
#include "core/ZipEnvelope.h"
#include "device/SysexCodec.h"
#include "platform/Files.h"
#include "platform/RunLoop.h"
#include "rack/DummyPlug.h"
#include "rack/Plug.h"
#include "rack/RackParamIds.h"
#include "standalone/StandaloneMIDI.h"
#include "support/DumpMessageBody.h"
#include "support/SimPorts.h"
#include "tools/synthsim/SynthSim.h"

namespace {

using namespace std::chrono_literals;
using namespace tobrace;
using plugtest::preferences;
using plugtest::setPlain;
using standalone::StandaloneMIDI;
using standalone::StartResult;
using synthsim::SynthSim;
using testsupport::SimMidiSystem;

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    for (auto end = std::chrono::steady_clock::now() + timeout;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(5ms);
    }
}

class StandaloneRoundTripTest : public plugtest::PlugTest {
protected:
    void SetUp() override {
        PlugTest::SetUp();
        std::string why;
        if (!SimMidiSystem::usable(&why)) GTEST_SKIP() << why;
        env.set("QORVANE_MIDI_API", "jack");
        setInstanceTimerLoop(&timerLoop, false);
        Alerts::instance().clear();
        // The plug's SysEx goes through the host's MIDI.
        preferences().setString("Sysex In", "HOST");
        preferences().setString("Sysex Out", "HOST");
        preferences().setString("Use Handshake", "Off");
        preferences().setFloatValue("Sysex Throttle", 1);
        system = std::make_unique<SimMidiSystem>();
        sim = std::make_unique<SynthSim>(testsupport::uniqueSimName("qvsim"), 0);
        ASSERT_TRUE(sim->ok()) << sim->error();
    }
    void TearDown() override {
        host.reset();
        sim.reset();
        system.reset();
        setInstanceTimerLoop(nullptr, false);
        Alerts::instance().clear();
        PlugTest::TearDown();
    }

    // Ticks the row of the port until the clock thread has opened it (a row's index can go stale
    // while other ports come and go; such a request is ignored and made again). The row's name,
    // "" when it never opened.
    std::string choosePort(bool isInput, const std::string& port) {
        std::string chosen;
        waitFor(
            [&] {
                const auto list = host->portList(isInput);
                for (std::size_t i = 0; i < list.size(); ++i) {
                    if (!testsupport::isListedPort(list[i].name, port)) continue;
                    if (list[i].open) {
                        chosen = list[i].name;
                        return true;
                    }
                    host->requestPort(isInput, list[i].index, list[i].name, true);
                }
                return false;
            },
            30s);
        return chosen;
    }

    // A sound dump's body carrying `name`, from a scratch model.
    static SysexBytes soundBody(const char* name) {
        DummyPlug scratch;
        scratch.setNameValue(kSoundName, name);
        SysexBytes message;
        scratch.buildSoundDump(message);
        return testsupport::bodyOfDump(message);
    }

    testsupport::ScopedEnv env;
    platform::EventLoop timerLoop;
    std::unique_ptr<SimMidiSystem> system;  // declared first: released last
    std::unique_ptr<SynthSim> sim;
    std::unique_ptr<StandaloneMIDI> host;
};

TEST_F(StandaloneRoundTripTest, PortsChosenThroughTheQueuesCarryASoundDump) {
    host =
        std::make_unique<StandaloneMIDI>(standalone::tobraceProduct(), StandaloneMIDI::Options{});
    ASSERT_EQ(host->init(), StartResult::Running);
    auto* plug = dynamic_cast<Plug*>(host->plug());
    ASSERT_NE(plug, nullptr);

    const std::string input = choosePort(true, sim->outPort());
    ASSERT_NE(input, "") << "the simulator's output is not listed";
    const std::string output = choosePort(false, sim->inPort());
    ASSERT_NE(output, "") << "the simulator's input is not listed";
    EXPECT_EQ(host->enumDefaultPorts(true), std::vector<std::string>{input});
    EXPECT_EQ(host->enumDefaultPorts(false), std::vector<std::string>{output});

    const SysexBytes body = soundBody("DEVICE SOUND");
    ASSERT_FALSE(body.empty());
    sim->device().storeObject(objectAddress(kObjectSound, 2, 5), body);
    setPlain(*plug, kSoundDumpBank, 2);
    setPlain(*plug, kSoundDumpProg, 5);
    // A new connection carries only from a later period on: ask again until the answer comes.
    bool arrived = false;
    for (int attempt = 0; attempt < 10 && !arrived; ++attempt) {
        plug->requestSoundDump();
        arrived = waitFor([&] { return std::string(plug->getSoundName()) == "DEVICE SOUND"; }, 3s);
    }
    ASSERT_TRUE(arrived) << "the sound never came; the plug shows " << plug->getSoundName();
    EXPECT_EQ(plug->getParameterPlain(kSoundDumpBank), 2.0f);
    EXPECT_EQ(plug->getParameterPlain(kSoundDumpProg), 5.0f);

    // The state goes into the user data folder the plug registered.
    const std::string statePath = host->statePath();
    EXPECT_EQ(statePath, userData + "StandaloneState.TobracePreset");
    EXPECT_TRUE(host->shutdown());
    EXPECT_GT(std::filesystem::file_size(platform::fsPath(statePath)), 0u);
    EXPECT_TRUE(plugtest::takeAlerts().empty());
}

// The rack's own state through the state file, in both forms the plug reads: the envelope it
// writes and the plain JSON text inside it.
class StandaloneRackStateTest : public plugtest::PlugTest {
protected:
    std::unique_ptr<StandaloneMIDI> startHost() {
        StandaloneMIDI::Options options;
        options.ports = std::make_unique<satest::FakePortFactory>(midi);
        options.startClock = false;
        auto host =
            std::make_unique<StandaloneMIDI>(standalone::tobraceProduct(), std::move(options));
        EXPECT_EQ(host->init(), StartResult::Running);
        return host;
    }
    static float volume(StandaloneMIDI& host) {
        return dynamic_cast<Plug&>(*host.plug()).getParameterPlain(kPart1Vol);
    }
};

TEST_F(StandaloneRackStateTest, TheEnvelopeAndThePlainTextBothRestore) {
    auto host = startHost();
    setPlain(dynamic_cast<Plug&>(*host->plug()), kPart1Vol, 90);
    const std::string path = host->statePath();
    ASSERT_EQ(path, userData + "StandaloneState.TobracePreset");
    ASSERT_TRUE(host->shutdown());
    host.reset();
    const std::vector<std::uint8_t> saved = testsupport::readFileBytes(path);
    ASSERT_TRUE(ZipEnvelope::hasMagic(saved.data(), saved.size()));

    host = startHost();
    EXPECT_EQ(volume(*host), 90.0f);
    setPlain(dynamic_cast<Plug&>(*host->plug()), kPart1Vol, 50);
    ASSERT_TRUE(host->shutdown());
    host.reset();

    const auto text = ZipEnvelope::unwrap(saved.data(), saved.size());
    ASSERT_TRUE(text && !text->empty());
    testsupport::writeFile(path, std::string(text->begin(), text->end()));
    host = startHost();
    EXPECT_EQ(volume(*host), 90.0f);
    EXPECT_TRUE(plugtest::takeAlerts().empty());
}

}  // namespace
