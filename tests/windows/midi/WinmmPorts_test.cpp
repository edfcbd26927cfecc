// The port layer's ports on Windows (RtMidi's multimedia backend) against the simulated
// synthesizer's ports in the test double of the multimedia DLL: SysEx input longer than the
// buffers the input queues, a consumer that takes nothing for a while, and an output port that
// another holder has open, for the port layer itself, the rack's plug and the standalone host.

#include <windows.h>
// windows.h first: the multimedia header needs its types.
#include <gtest/gtest.h>
#include <mmsystem.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/Alerts.h"
#include "core/PlugInstanceList.h"
#include "device/DeviceEditor.h"
#include "platform/MidiPorts.h"
#include "platform/RunLoop.h"
#include "platform/win32/WideText.h"
#include "rack/Plug.h"
#include "rack/PlugTestModel.h"
#include "rack/PlugTestSupport.h"
#include "standalone/StandaloneMIDI.h"
#include "support/MidiErrorLog.h"
#include "support/MidiTestBytes.h"
#include "support/SimPorts.h"
#include "tests/windows/winmm/WinmmDoubleControl.h"
#include "tools/synthsim/SynthSim.h"

namespace {

using namespace std::chrono_literals;
using platform::MidiErrorType;
using synthsim::SynthSim;
using testsupport::MidiBytes;
using testsupport::testSysex;
using Error = std::pair<MidiErrorType, std::string>;

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 30s) {
    for (auto end = std::chrono::steady_clock::now() + timeout;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(2ms);
    }
}

using ErrorLog = testsupport::MidiErrorLog;

// An output port of the multimedia API held open by someone else than the code under test, as
// another program would hold it.
class HeldOutput {
public:
    explicit HeldOutput(const std::string& name) {
        const UINT count = midiOutGetNumDevs();
        for (UINT id = 0; id < count; ++id) {
            MIDIOUTCAPSW caps{};
            if (midiOutGetDevCapsW(id, &caps, sizeof caps) != MMSYSERR_NOERROR) continue;
            std::string listed;
            if (!platform::win32::toUtf8(caps.szPname, listed) || listed != name) continue;
            result_ = midiOutOpen(&handle_, id, 0, 0, CALLBACK_NULL);
            return;
        }
    }
    ~HeldOutput() { release(); }
    bool held() const { return handle_ != nullptr && result_ == MMSYSERR_NOERROR; }
    void release() {
        if (held()) midiOutClose(handle_);
        handle_ = nullptr;
    }

private:
    HMIDIOUT handle_ = nullptr;
    MMRESULT result_ = MMSYSERR_BADDEVICEID;
};

class WinmmPortsTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim = std::make_unique<SynthSim>(testsupport::uniqueSimName("qvsim"), 0);
        ASSERT_TRUE(sim->ok()) << sim->error();
    }
    void TearDown() override {
        if (sim) {
            EXPECT_EQ(sim->droppedOutput(), 0u);
        }
        EXPECT_EQ(errors.take(), std::vector<Error>{});
    }

    // The port object connected to the synthesizer's port `port`.
    template <class Port>
    bool open(Port& ports, const std::string& port, const char* portName) {
        const std::string listed = testsupport::listedPortName(ports, port);
        if (listed.empty()) return false;
        for (unsigned i = 0; i < ports.getPortCount(); ++i) {
            if (ports.getPortName(i) == listed) return ports.openPort(i, portName, listed);
        }
        return false;
    }
    std::unique_ptr<platform::MidiIn> openIn(const platform::MidiInputLimits& limits = {}) {
        std::string why;
        auto in =
            platform::createMidiIn(platform::midiBackendFromEnvironment(), "qvtest", limits, &why);
        EXPECT_TRUE(in) << why;
        if (!in) return nullptr;
        in->setErrorCallback(&ErrorLog::record, &errors);
        EXPECT_TRUE(open(*in, sim->outPort(), "Sysex In")) << "the synthesizer's output";
        return in;
    }
    std::unique_ptr<platform::MidiOut> makeOut() {
        std::string why;
        auto out = platform::createMidiOut(platform::midiBackendFromEnvironment(), "qvtest", &why);
        EXPECT_TRUE(out) << why;
        if (out) out->setErrorCallback(&ErrorLog::record, &errors);
        return out;
    }
    // The messages waiting at the input, up to `count`, as they come within the time.
    static std::vector<MidiBytes> receive(platform::MidiIn& in, std::size_t count,
                                          std::chrono::milliseconds timeout = 30s) {
        std::vector<MidiBytes> got;
        waitFor(
            [&] {
                MidiBytes message;
                while (got.size() < count && in.getMessage(message)) got.push_back(message);
                return got.size() >= count;
            },
            timeout);
        return got;
    }

    ErrorLog errors;
    std::unique_ptr<SynthSim> sim;
};

// The input asks for buffers of 2048 bytes: a performance dump (1767 bytes) fits one, longer
// messages fill several in turn, and one longer than all the queued buffers together still
// arrives whole, as each buffer is queued again when it comes back. The consumer takes nothing
// until the device has sent everything.
TEST_F(WinmmPortsTest, SysexLongerThanTheBuffersArrivesWholeWhileTheConsumerWaits) {
    auto in = openIn();
    ASSERT_TRUE(in);
    const std::vector<MidiBytes> messages = {testSysex(1767, 1),
                                             testSysex(2048, 2),
                                             testSysex(2049, 3),
                                             {0x90, 0x3C, 0x64},
                                             testSysex(4 * 2048 + 1000, 4),
                                             testSysex(20, 5)};
    for (const MidiBytes& message : messages) sim->send(message);
    ASSERT_TRUE(sim->waitUntilSent(60s)) << "the device never sent everything";
    const std::vector<MidiBytes> got = receive(*in, messages.size());
    ASSERT_EQ(got.size(), messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i)
        EXPECT_EQ(got[i], messages[i]) << "message " << i << " of " << messages[i].size()
                                       << " bytes came as " << got[i].size();
    EXPECT_TRUE(receive(*in, 1, 100ms).empty());
    EXPECT_EQ(in->droppedMessages(), 0u);
}

// An input closed while a SysEx message is on its way in: the system hands over the buffer it
// is filling before the close returns (the double holds each piece a while between filling the
// buffer and the callback, as a busy system thread would). The close neither hangs nor returns
// before the piece is in; the message waits in the input's queue, and the port object goes
// safely after, with nothing of it called later. Each round closes while a piece is held.
TEST_F(WinmmPortsTest, AnInputClosedWhileSysexArrivesTakesThePieceUnderWayAndEnds) {
    constexpr int kHoldMs = 300;
    for (std::uint8_t round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto in = openIn();
        ASSERT_TRUE(in);
        const int holds = qvDoubleHoldInput(kHoldMs);
        const MidiBytes message = testSysex(1767, round);
        sim->send(message);
        ASSERT_TRUE(waitFor([&] { return qvDoubleHoldInput(kHoldMs) > holds; }))
            << "the message never reached the input";
        // On a thread of its own: a close that never ends fails the run instead of hanging it.
        std::promise<void> closed;
        std::future<void> done = closed.get_future();
        std::thread closer([&] {
            in->closePort();
            closed.set_value();
        });
        if (done.wait_for(60s) != std::future_status::ready) {
            std::fprintf(stderr, "FAILED: closing the input while SysEx arrived never ended\n");
            std::fflush(stderr);
            std::_Exit(1);
        }
        closer.join();
        qvDoubleHoldInput(0);
        EXPECT_FALSE(in->isPortOpen());
        EXPECT_EQ(receive(*in, 1, 0ms), std::vector<MidiBytes>{message})
            << "the piece under way was not in when the close returned";
        in.reset();
    }
    EXPECT_TRUE(sim->waitUntilSent(30s));
}

// A consumer that takes nothing: the input queue holds what its limit allows, drops the rest and
// counts each message it dropped; the messages it kept are whole, and the input goes on
// afterwards.
TEST_F(WinmmPortsTest, WhatAConsumerThatTakesNothingLosesIsCounted) {
    platform::MidiInputLimits limits;
    limits.maxQueuedMessages = 3;
    auto in = openIn(limits);
    ASSERT_TRUE(in);
    std::vector<MidiBytes> messages;
    for (std::uint8_t i = 0; i < 7; ++i) messages.push_back(testSysex(2100, i));
    for (const MidiBytes& message : messages) sim->send(message);
    ASSERT_TRUE(sim->waitUntilSent(60s)) << "the device never sent everything";
    EXPECT_TRUE(waitFor([&] { return in->droppedMessages() >= 4; }))
        << "dropped " << in->droppedMessages();
    EXPECT_EQ(receive(*in, 3), (std::vector<MidiBytes>{messages[0], messages[1], messages[2]}));
    EXPECT_TRUE(receive(*in, 1, 100ms).empty());
    EXPECT_EQ(in->droppedMessages(), 4u);

    sim->send(testSysex(3000, 9));
    EXPECT_EQ(receive(*in, 1), std::vector<MidiBytes>{testSysex(3000, 9)});
    EXPECT_EQ(in->droppedMessages(), 4u);
}

// An output another holder has open is refused with the port layer's in-use text, and opens once
// it is free.
TEST_F(WinmmPortsTest, AnOutputHeldElsewhereIsRefusedAsInUse) {
    HeldOutput holder(sim->inPort());
    ASSERT_TRUE(holder.held()) << "the synthesizer's input cannot be held";
    auto out = makeOut();
    ASSERT_TRUE(out);
    EXPECT_FALSE(open(*out, sim->inPort(), "Sysex Out"));
    EXPECT_FALSE(out->isPortOpen());
    EXPECT_EQ(errors.take(),
              (std::vector<Error>{{MidiErrorType::DriverError, platform::kMidiPortInUseText}}));

    holder.release();
    ASSERT_TRUE(open(*out, sim->inPort(), "Sysex Out"));
    const MidiBytes message = testSysex(30, 7);
    ASSERT_TRUE(out->sendMessage(message.data(), message.size()));
    EXPECT_TRUE(sim->waitForHandled(1, 30s)) << "the device never got the message";
}

// The rack's plug whose output port another holder has open: the product's alert with the
// in-use text, no port, and the plug goes on; once the port is free it opens and carries.
class HeldPortPlugTest : public plugtest::PlugTest {
protected:
    void SetUp() override {
        PlugTest::SetUp();
        // The plug's ports come from the port layer itself, not from the fixture's scripted ones.
        setMidiPortFactoryForTesting(nullptr);
        setInstanceTimerLoop(&timerLoop, false);
        Alerts::instance().clear();
        sim = std::make_unique<SynthSim>(testsupport::uniqueSimName("qvsim"), 0);
        ASSERT_TRUE(sim->ok()) << sim->error();
    }
    void TearDown() override {
        plug.reset();
        sim.reset();
        Alerts::instance().clear();
        setInstanceTimerLoop(nullptr, false);
        PlugTest::TearDown();
    }

    platform::EventLoop timerLoop;
    std::unique_ptr<SynthSim> sim;
    std::unique_ptr<tobrace::Plug> plug;
};

TEST_F(HeldPortPlugTest, TheAlertSaysThePortIsInUseAndThePlugGoesOn) {
    HeldOutput holder(sim->inPort());
    ASSERT_TRUE(holder.held()) << "the synthesizer's input cannot be held";
    plug = std::make_unique<tobrace::Plug>(&testsupport::FakeHost::callback);
    ASSERT_TRUE(plug->getMidiOut());
    const std::string listed = testsupport::listedPortName(*plug->getMidiOut(), sim->inPort());
    ASSERT_NE(listed, "") << "the synthesizer's input is not listed";
    EXPECT_TRUE(plug->getPlugEd()->selectMidiPortMenu(false, listed.c_str()));
    EXPECT_EQ(plugtest::takeAlerts(),
              (std::vector<plugtest::Alert>{{"Tobrace", platform::kMidiPortInUseText}}));
    EXPECT_EQ(plug->getMidiPortIndex(false), -1);

    holder.release();
    EXPECT_TRUE(plug->getPlugEd()->selectMidiPortMenu(false, listed.c_str()));
    ASSERT_GE(plug->getMidiPortIndex(false), 0);
    const std::size_t handled = sim->handledCount();
    plug->requestSystemDump();
    EXPECT_TRUE(sim->waitForHandled(handled + 1, 30s)) << "the plug's request never went out";
    EXPECT_TRUE(plugtest::takeAlerts().empty());
}

// The standalone host whose chosen output port another holder has open: the program's alert with
// the in-use text, the row stays closed and the clock goes on; a later click opens it.
TEST_F(HeldPortPlugTest, TheStandaloneHostSaysThePortIsInUseAndGoesOn) {
    HeldOutput holder(sim->inPort());
    ASSERT_TRUE(holder.held()) << "the synthesizer's input cannot be held";
    auto host = std::make_unique<standalone::StandaloneMIDI>(standalone::tobraceProduct(),
                                                             standalone::StandaloneMIDI::Options{});
    ASSERT_EQ(host->init(), standalone::StartResult::Running);
    const auto row = [&]() -> std::optional<standalone::PortListEntry> {
        for (const auto& entry : host->portList(false))
            if (testsupport::isListedPort(entry.name, sim->inPort())) return entry;
        return std::nullopt;
    };
    ASSERT_TRUE(waitFor([&] { return row().has_value(); })) << "the synthesizer is not listed";
    ASSERT_TRUE(host->requestPort(false, row()->index, row()->name, true));
    ASSERT_TRUE(waitFor([] { return Alerts::instance().pendingCount() > 0; })) << "no alert";
    EXPECT_EQ(plugtest::takeAlerts(),
              (std::vector<plugtest::Alert>{{"Qorvane Tobrace", platform::kMidiPortInUseText}}));
    EXPECT_FALSE(row()->open);

    holder.release();
    ASSERT_TRUE(host->requestPort(false, row()->index, row()->name, false));
    ASSERT_TRUE(host->requestPort(false, row()->index, row()->name, true));
    EXPECT_TRUE(waitFor([&] { return row() && row()->open; })) << "the port never opened";
    EXPECT_TRUE(host->shutdown());
    EXPECT_TRUE(plugtest::takeAlerts().empty());
}

}  // namespace
