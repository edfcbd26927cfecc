#pragma once
// What the end-to-end tests of both products share: a plug-in object of the product with its own
// device ports on the port layer's real MIDI ports (JACK on Linux, the multimedia API on Windows),
// connected to a model of the simulated synthesizer (support/SimPorts.h says where its ports are,
// and when the tests skip). The tests drive the sender's time-outs with a test clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/Alerts.h"
#include "core/PlugInstanceList.h"
#include "device/Banks.h"
#include "device/DeviceEditor.h"
#include "device/DeviceMidiPorts.h"
#include "device/SysexCodec.h"
#include "device/SysexSender.h"
#include "platform/Clock.h"
#include "platform/MidiPorts.h"
#include "platform/RunLoop.h"
#include "support/SimPorts.h"
#include "support/TestEnvironment.h"
#include "tools/synthsim/SynthSim.h"

// A parameter message (type 5) as the device files it: its header, its six target bytes, the
// field's address and width, and the field's bytes as they sit in a record (the value words'
// bits below the field are no part of it). Any other message stays as it is.
inline SysexBytes filedForm(const SysexBytes& message) {
    constexpr std::size_t kTarget = kSysexHeaderSize + 1;
    constexpr std::size_t kAddress = kTarget + 6;
    constexpr std::size_t kValue = kAddress + 2 * kPackedWordSize;
    if (message.size() < kValue + kPackedWordSize + 1 ||
        message[kSysexHeaderSize] != kSysexParameter)
        return message;
    const std::uint32_t address = unpackWord(message.data() + kAddress);
    const std::uint32_t width = unpackWord(message.data() + kAddress + kPackedWordSize);
    const std::size_t words = width == 16 ? 4 : 1;
    if (message.size() != kValue + words * kPackedWordSize + 1) return message;
    SysexBytes filed(message.begin(), message.begin() + kAddress);
    for (int shift = 24; shift >= 0; shift -= 8)
        filed.push_back(static_cast<std::uint8_t>(address >> shift));
    filed.push_back(static_cast<std::uint8_t>(width));
    SysexBytes bytes;
    for (std::size_t w = 0; w < words; ++w) {
        const std::uint32_t word = unpackWord(message.data() + kValue + w * kPackedWordSize);
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    }
    bytes.resize(std::min<std::size_t>(width, bytes.size()));
    filed.insert(filed.end(), bytes.begin(), bytes.end());
    return filed;
}

// Every message the simulated device has handled, in its filed form, from any thread, and the
// messages a test waits for.
class ReceivedMessages {
public:
    void listen(synthsim::SynthSim& sim) {
        sim.setListener([this](const SysexBytes& message, synthsim::Outcome, const auto&) {
            SysexBytes filed = filedForm(message);
            std::lock_guard<std::mutex> hold(lock_);
            messages_.insert(std::move(filed));
            ++count_;
        });
    }
    // Waits for `message` (any message the device takes).
    void expect(const SysexBytes& message) {
        std::lock_guard<std::mutex> hold(lock_);
        awaited_.push_back({filedForm(message), awaited_.size()});
        pending_.push_back(awaited_.back());
    }
    std::size_t expectedCount() const {
        std::lock_guard<std::mutex> hold(lock_);
        return awaited_.size();
    }
    // Whether every message waited for has come; cheap when nothing new came.
    bool allArrived() {
        std::lock_guard<std::mutex> hold(lock_);
        if (count_ != looked_ || pending_.size() != lookedPending_) {
            std::erase_if(pending_, [this](const Awaited& a) { return messages_.count(a.filed); });
            looked_ = count_;
            lookedPending_ = pending_.size();
        }
        return pending_.empty();
    }
    // The positions (in the order of `expect`) of the messages that have not come.
    std::vector<std::size_t> missing() {
        allArrived();
        std::lock_guard<std::mutex> hold(lock_);
        std::vector<std::size_t> left;
        for (const Awaited& a : pending_) left.push_back(a.index);
        return left;
    }

private:
    struct Awaited {
        SysexBytes filed;
        std::size_t index;
    };
    mutable std::mutex lock_;
    std::set<SysexBytes> messages_;
    std::size_t count_ = 0;
    std::vector<Awaited> awaited_;
    std::vector<Awaited> pending_;
    std::size_t looked_ = SIZE_MAX;
    std::size_t lookedPending_ = SIZE_MAX;
};

template <class ProductTest, class ProductPlug>
class SynthSimFixture : public ProductTest {
protected:
    using Setting = std::pair<const char*, const char*>;

    void SetUp() override {
        ProductTest::SetUp();
        std::string why;
        if (!testsupport::SimMidiSystem::usable(&why)) GTEST_SKIP() << why;
        // The plug's ports come from the port layer itself, on JACK (Windows has one system).
        env.set("QORVANE_MIDI_API", "jack");
        setMidiPortFactoryForTesting(nullptr);
        // The instance timer runs on a loop the tests never run.
        setInstanceTimerLoop(&timerLoop, false);
        Alerts::instance().clear();
        platform::setClockForTesting(&clock);
        system = std::make_unique<testsupport::SimMidiSystem>();
    }
    void TearDown() override {
        if (sim) {
            EXPECT_EQ(sim->droppedInput(), 0u);
            EXPECT_EQ(sim->droppedOutput(), 0u);
        }
        plug.reset();
        sim.reset();
        platform::setClockForTesting(nullptr);
        Alerts::instance().clear();
        setInstanceTimerLoop(nullptr, false);
        ProductTest::TearDown();
    }

    // The fixture's settings (a 1 ms throttle, no handshake, then `extra`) and the plug's device
    // ports on the simulator's; the sender thread runs.
    void selectSimulatorPorts(std::initializer_list<Setting> extra = {}) {
        QorGlobalPreferences& settings = ProductTest::productPreferences();
        // The settings store holds values once a plug has given it the product's defaults.
        settings.setFloatValue("Sysex Throttle", 1);
        settings.setString("Use Handshake", "Off");
        for (const auto& [name, value] : extra) settings.setString(name, value);
        plug->readPreferences();
        ASSERT_EQ(plug->sysexSender().throttleMs(), 1.0);
        ASSERT_TRUE(plug->getMidiIn() && plug->getMidiOut());
        DeviceEditor& editor = *plug->getPlugEd();
        editor.selectMidiPortMenu(false, listedName(*plug->getMidiOut(), sim->inPort()).c_str());
        editor.selectMidiPortMenu(true, listedName(*plug->getMidiIn(), sim->outPort()).c_str());
        ASSERT_GE(plug->getMidiPortIndex(false), 0) << "the simulator's input is not listed";
        ASSERT_GE(plug->getMidiPortIndex(true), 0) << "the simulator's output is not listed";
        ASSERT_TRUE(plug->isSysexSenderRunning());
    }

    // Runs the plug's process call (which polls its device input) until `done` holds or the
    // time is up. The test clock moves on with the steps, so that the sender's throttle
    // intervals pass.
    bool waitFor(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        for (auto end = std::chrono::steady_clock::now() + timeout;;) {
            plug->processReplacing(nullptr, nullptr, 0);
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            clock.advance(2);
            plug->sysexSender().recheckTime();
        }
    }
    // The simulator's port as the plug's port object lists it ("" when it is not listed).
    static std::string listedName(platform::MidiPort& ports, const std::string& port) {
        return testsupport::listedPortName(ports, port);
    }
    void setHandshake(bool on) {
        ProductTest::productPreferences().setString("Use Handshake", on ? "On" : "Off");
        plug->readPreferences();
        ASSERT_EQ(plug->sysexSender().handshake(), on);
    }
    // Runs a bank transfer until the device has handled `messages` more messages and the
    // transfer has ended.
    bool runBankTransfer(std::unique_ptr<BankUpdateRequest> request, std::size_t messages,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const std::size_t handled = sim->handledCount();
        plug->queueBankUpdateRequest(std::move(request));
        const bool ended = waitFor(
            [&] {
                return sim->handledCount() >= handled + messages &&
                       !plug->sysexSender().bankTransferActive();
            },
            timeout);
        if (!ended)
            ADD_FAILURE() << "the device handled " << sim->handledCount() - handled << " of "
                          << messages << " messages; the transfer "
                          << (plug->sysexSender().bankTransferActive() ? "runs on" : "ended");
        return ended;
    }

    testsupport::ScopedEnv env;
    platform::EventLoop timerLoop;
    platform::TestClock clock{1000};
    std::unique_ptr<testsupport::SimMidiSystem> system;  // declared first: released last
    std::unique_ptr<synthsim::SynthSim> sim;
    std::unique_ptr<ProductPlug> plug;
};
