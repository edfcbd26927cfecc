// The keyboard's work order on the transfer engine: what a pass sends and where, the throttle's
// one message per pass, names and requests, bank transfers one slot at a time with their
// time-out, the handshake wait of the sender thread, and the host path of the process call.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "ParluneTestSupport.h"
#include "core/Alerts.h"
#include "core/PlugInstanceList.h"
#include "device/Banks.h"
#include "device/DeviceEditor.h"
#include "keyboard/ParluneBanks.h"
#include "platform/Clock.h"
#include "platform/RunLoop.h"
#include "support/HeadlessEditor.h"
#include "support/RecordingPort.h"

namespace {

using namespace parlune;
using plugtest::Alert;
using plugtest::ParlunePlugTest;
using plugtest::takeAlerts;

constexpr const char* kTimeoutText = "Timeout receiving sysex data, dump request cancelled";
constexpr const char* kNoHandshakeText = "Error: no handshake reply received from hardware.";

using testsupport::RecordingPort;

// Waits (generously) until `ready` answers true.
template <class Ready>
bool waitFor(Ready ready) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class ParluneSenderTest : public ParlunePlugTest {
protected:
    void SetUp() override {
        ParlunePlugTest::SetUp();
        setInstanceTimerLoop(&timerLoop, false);
        platform::setClockForTesting(&clock);
        Alerts::instance().clear();
        plug = makePlug();
        plug->setSysexPortWriter(port.writer());
        plug->sysexSender().setThrottleMs(0);
        plug->sysexSender().setHandshake(false);
        takeDirty(*plug);  // the construction's own marks
    }
    void TearDown() override {
        plug.reset();
        platform::setClockForTesting(nullptr);
        setInstanceTimerLoop(nullptr, false);
        Alerts::instance().clear();
        ParlunePlugTest::TearDown();
    }
    // Sets a device parameter's plain value and forgets the mark.
    void setQuietly(std::int32_t id, float plain) {
        setPlain(*plug, id, plain);
        plug->takeDirtyParam(id);
    }
    // The parameter message the builder makes for id to (bank, program); empty when none.
    SysexBytes parameterMessage(std::int32_t id, int bank, int program) {
        SysexBytes message;
        plug->buildMessage(message, kSysexParameter, -1, bank, program, id);
        return message;
    }
    // The same to the sound selected for dumps.
    SysexBytes soundMessage(std::int32_t id) {
        return parameterMessage(id, static_cast<int>(plug->getParameterPlain(kSoundDumpBank)),
                                static_cast<int>(plug->getParameterPlain(kSoundDumpProg)));
    }
    // The insert-effect message of id to the device's edit buffer; empty when none.
    SysexBytes insertFXMessage(std::int32_t id) {
        SysexBytes message;
        plug->buildMessage(message, kSysexParameter, 2, 127, 127, id);
        return message;
    }
    static bool isInsertFXField(std::int32_t id) {
        return (id >= kKFXModSource && id <= kKFXInsertFXParam32) ||
               (id >= kSFXModSource && id <= kSFXInsertFXParam32 && id != kSFXProgFXBus);
    }
    SysexBytes requestMessage(int kind, int bank, int program) {
        SysexBytes message;
        EXPECT_TRUE(plug->buildMessage(message, kSysexRequest, kind, bank, program, 0));
        return message;
    }

    platform::EventLoop timerLoop;
    platform::TestClock clock{1000};
    RecordingPort port;
    std::unique_ptr<Plug> plug;
};

TEST_F(ParluneSenderTest, ASystemKnobSendsOneSystemDumpWhenItsGestureEnds) {
    plug->beginEdit(kSysPitchTable);
    setPlain(*plug, kSysPitchTable, 3);
    setPlain(*plug, kSysPitchTable, 4);
    EXPECT_EQ(plug->pumpSysexOutput(), 0);
    EXPECT_EQ(port.count(), 0u);
    plug->endEdit(kSysPitchTable);
    EXPECT_TRUE(plug->sysexSender().wakePending());
    EXPECT_EQ(plug->pumpSysexOutput(), 2);
    SysexBytes dump;
    plug->buildSystemDump(dump);
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(port.take(), (std::vector<SysexBytes>{dump}));
    EXPECT_EQ(plug->pumpSysexOutput(), 0);
}

TEST_F(ParluneSenderTest, TheLayerCountGoesAsTheWholeSoundDump) {
    setPlain(*plug, kSoundNumLayers, 3);
    plug->markParamDirty(kLayer1Vol);
    EXPECT_EQ(plug->pumpSysexOutput(), 2);
    SysexBytes dump;
    plug->buildSoundDump(dump);
    ASSERT_FALSE(dump.empty());
    const auto written = port.take();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], dump) << "the dump goes first, not a parameter message";
    EXPECT_EQ(written[1], soundMessage(kLayer1Vol)) << "then the scan";
}

// Insert-effect edits of the kit and of the sound go to the insert effect of the device's edit
// buffer, whatever kit or sound the dumps address: the algorithms first (in the device's code),
// then the fields in turn. The sound's program FX bus stays a field of the sound.
TEST_F(ParluneSenderTest, InsertEffectEditsGoToTheEditBuffersInsertEffect) {
    setQuietly(kDrumKitDumpUseBankProg, 1);
    setQuietly(kSoundDumpBank, 4);
    setQuietly(kSoundDumpProg, 17);
    setQuietly(kKFXInsertFXAlgo, 1);   // Hall Reverb
    setQuietly(kSFXInsertFXAlgo, 39);  // EQ~Chorus~DDL
    takeDirty(*plug);
    const std::vector<std::int32_t> fields = {kKFXModSource, kKFXInsertFXParam1 + 3,
                                              kKFXInsertFXParam32, kSFXReverbAmt,
                                              kSFXInsertFXParam1 + 5};
    for (const std::int32_t id : fields) plug->markParamDirty(id);
    plug->markParamDirty(kSFXInsertFXAlgo);
    plug->markParamDirty(kKFXInsertFXAlgo);
    plug->markParamDirty(kSFXProgFXBus);

    std::vector<SysexBytes> expected = {insertFXMessage(kKFXInsertFXAlgo),
                                        insertFXMessage(kSFXInsertFXAlgo)};
    // The scan goes on after the sound's algorithm and wraps to the kit's fields.
    expected.push_back(insertFXMessage(kSFXInsertFXParam1 + 5));
    for (const std::int32_t id :
         {std::int32_t{kKFXModSource}, kKFXInsertFXParam1 + 3, std::int32_t{kKFXInsertFXParam32}})
        expected.push_back(insertFXMessage(id));
    expected.push_back(soundMessage(kSFXProgFXBus));
    expected.push_back(insertFXMessage(kSFXReverbAmt));
    for (const SysexBytes& message : expected) ASSERT_FALSE(message.empty());
    // The algorithm goes as the device's code (Hall Reverb: 1, 2) at the algorithm's address 830
    // of object 2, program and bank 7F 7F.
    EXPECT_EQ(SysexBytes(expected[0].begin() + 6, expected[0].begin() + 12),
              (SysexBytes{2, 0x7F, 0x7F, 0, 0, 0}));
    EXPECT_EQ(unpackWord(expected[0].data() + 12), 830u);
    EXPECT_EQ(unpackWord(expected[0].data() + 17), 4u);
    EXPECT_EQ(unpackWord(expected[0].data() + 22), 0x00010002u);
    // The program FX bus goes to the sound selected for dumps.
    EXPECT_EQ(SysexBytes(expected[6].begin() + 6, expected[6].begin() + 12),
              (SysexBytes{1, 17, 4, 1, 0, 0}));

    EXPECT_EQ(plug->pumpSysexOutput(), 2);
    EXPECT_EQ(port.take(), expected);
    EXPECT_TRUE(takeDirty(*plug).empty());
}

// One message per throttled pass, each from after the last id sent, wrapping past the last
// device parameter to 0; ids without a message take no pass of their own.
TEST_F(ParluneSenderTest, AThrottledPassSendsOneMessageInTurnWrappingPastTheLastId) {
    setQuietly(kSoundNumLayers, 16);
    plug->sysexSender().setThrottleMs(100);
    const std::int32_t start = kNumParams - 62;
    plug->markParamDirty(start);
    ASSERT_EQ(plug->pumpSysexOutput(), 2);
    port.take();

    std::vector<std::int32_t> dirty;
    // (The algorithms are left out: they go ahead of the scan and move its start.)
    for (std::int32_t id = start + 1; id < kNumParams; ++id)
        if (id != kSFXInsertFXAlgo) dirty.push_back(id);
    for (std::int32_t id = kSysPBDownRange + 40; dirty.size() < 90; ++id) dirty.push_back(id);
    std::vector<SysexBytes> expected;
    for (const std::int32_t id : dirty) {
        plug->markParamDirty(id);
        const bool sound = id >= kSoundPitchTable && id <= kSFXInsertFXParam32;
        const SysexBytes message = isInsertFXField(id) ? insertFXMessage(id)
                                   : sound             ? soundMessage(id)
                                                       : parameterMessage(id, 10, 0);
        if (!message.empty()) expected.push_back(message);
    }
    ASSERT_GE(expected.size(), 30u);

    for (std::size_t pass = 0; pass < expected.size(); ++pass) {
        ASSERT_EQ(plug->pumpSysexOutput(), 2) << "pass " << pass;
        EXPECT_TRUE(plug->sysexSender().wakePending());
        const auto written = port.take();
        ASSERT_EQ(written.size(), 1u) << "pass " << pass;
        EXPECT_EQ(written[0], expected[pass]) << "pass " << pass;
    }
    EXPECT_EQ(plug->pumpSysexOutput(), 0);
    EXPECT_TRUE(takeDirty(*plug).empty());
}

TEST_F(ParluneSenderTest, MessagesGoToTheKitOrTheSoundSelectedForDumps) {
    setQuietly(kSoundDumpBank, 5);
    setQuietly(kSoundDumpProg, 9);
    setQuietly(kDrumKitDumpBank, 12);
    setQuietly(kDrumKitDumpProg, 33);
    const std::int32_t drumKey = kSysRewindSound + 1;
    struct Case {
        float useBankProg;
        int kitBank, kitProgram;
    };
    for (const Case c : {Case{0, 10, 0}, Case{1, 10, 1}, Case{2, 12, 33}}) {
        SCOPED_TRACE(c.useBankProg);
        setQuietly(kDrumKitDumpUseBankProg, c.useBankProg);
        plug->markParamDirty(drumKey);
        plug->markParamDirty(kLayer1Vol);
        plug->markNameChanged(kSoundName);
        plug->markNameChanged(kDrumKitName);
        EXPECT_EQ(plug->pumpSysexOutput(), 2);
        // The scan starts at the last id sent: the layer's id after the first pass, the key's
        // after the second.
        const SysexBytes key = parameterMessage(drumKey, c.kitBank, c.kitProgram);
        const SysexBytes layer = parameterMessage(kLayer1Vol, 5, 9);
        std::vector<SysexBytes> expected{key, layer};
        if (c.useBankProg == 1) std::swap(expected[0], expected[1]);
        expected.push_back(parameterMessage(kSoundName, 5, 9));
        // An edit kit's name is not sent.
        if (c.useBankProg == 2) expected.push_back(parameterMessage(kDrumKitName, 12, 33));
        for (const SysexBytes& message : expected) ASSERT_FALSE(message.empty());
        EXPECT_EQ(port.take(), expected);
    }
}

TEST_F(ParluneSenderTest, RequestsFollowTheWorkAndAnUnansweredOneIsReported) {
    setQuietly(kDrumKitDumpUseBankProg, 1);
    setQuietly(kSoundDumpBank, 2);
    setQuietly(kSoundDumpProg, 7);
    plug->requestSystemDump();
    plug->requestSoundDump();
    plug->requestDrumKitDump();
    plug->queueSoundDumpSend();
    EXPECT_EQ(plug->pumpSysexOutput(), 2) << "the sound dump is acknowledged";
    SysexBytes sound;
    plug->buildSoundDump(sound);
    EXPECT_EQ(port.take(), (std::vector<SysexBytes>{sound}));
    EXPECT_EQ(plug->pumpSysexOutput(), 1) << "requests are answered by their dumps";
    EXPECT_EQ(port.take(), (std::vector<SysexBytes>{requestMessage(kObjectDrumKit, 10, 1),
                                                    requestMessage(kObjectSound, 2, 7),
                                                    requestMessage(kObjectSystem, 0, 0)}));

    // The replies come for the kit and the System; the sound's does not.
    plug->sysexSender().onDumpReceived(kObjectDrumKit);
    plug->sysexSender().onDumpReceived(kObjectSystem);
    clock.advance(5000);
    plug->pumpSysexOutput();
    EXPECT_TRUE(takeAlerts().empty());
    clock.advance(1);
    plug->pumpSysexOutput();
    EXPECT_EQ(takeAlerts(), (std::vector<Alert>{{"Parlune", kTimeoutText}}));
    plug->pumpSysexOutput();
    EXPECT_TRUE(takeAlerts().empty());
}

// Bank work through a store of the test's own, holding device id 0's list.
class ParluneSenderBankTest : public ParluneSenderTest {
protected:
    void SetUp() override {
        ParluneSenderTest::SetUp();
        store = std::make_unique<Banks>(kBankProduct);
        store->addInstance(&peer, 0);
        plug->setBankStoreForTesting(store.get());
        list = store->getList(0);
        ASSERT_TRUE(list);
        ASSERT_FALSE(list->empty());
        ASSERT_EQ(list->front().sounds.size(), 128u);
    }
    void TearDown() override {
        plug->stopSysexSender();
        plug.reset();
        store->removeInstance(&peer);
        ParluneSenderTest::TearDown();
    }
    // The device's answer to the slot in progress, as the receiver reports it.
    void answerSlot() {
        SysexBankTransfer seen;
        ASSERT_TRUE(plug->sysexSender().bankTransferSnapshot(seen));
        ASSERT_TRUE(plug->sysexSender().completeBankSlot(seen, true));
    }
    // Stands in for another instance of the id.
    struct Peer : BankPlug {
        void setDumpInProgress(float value) override { lastDumpInProgress = value; }
        void requestEditorBankRefresh() override {}
        void receiveSysexIntoBank(const std::uint8_t*, std::size_t, Bank&) override {}
        std::atomic<float> lastDumpInProgress{-1.0f};
    } peer;
    std::unique_ptr<Banks> store;
    BankListPtr list;
};

TEST_F(ParluneSenderBankTest, ABankRequestAsksOneSlotAtATimeAndASilentSlotCancelsTheRest) {
    const int number = list->front().number;
    auto request = std::make_unique<BankUpdateRequest>();
    request->bank = number;
    for (int slot = 0; slot < 128; ++slot) request->sounds.push_back(slot);
    plug->queueBankUpdateRequest(std::move(request));

    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(plug->pumpSysexOutput(), 1);
        EXPECT_EQ(headlessEditor(*plug).shownValue(kDumpInProgress), 1.0f);
        EXPECT_EQ(peer.lastDumpInProgress, 1.0f);
        EXPECT_EQ(plug->pumpSysexOutput(), 0) << "one request outstanding";
        EXPECT_EQ(port.take(),
                  (std::vector<SysexBytes>{requestMessage(kObjectSound, number, slot)}));
        clock.advance(4000);  // each slot has its own 5000 ms
        answerSlot();
    }
    EXPECT_EQ(plug->pumpSysexOutput(), 1);
    EXPECT_EQ(port.take().size(), 1u);
    clock.advance(5001);
    EXPECT_EQ(plug->pumpSysexOutput(), 0);
    EXPECT_FALSE(plug->sysexSender().bankTransferActive());
    EXPECT_EQ(headlessEditor(*plug).shownValue(kDumpInProgress), 0.0f);
    EXPECT_EQ(takeAlerts(), (std::vector<Alert>{{"Parlune", kTimeoutText}}));
    plug->pumpSysexOutput();
    EXPECT_EQ(port.count(), 0u) << "the other slots are not asked for";
    // The store is free for the editor again.
    EXPECT_TRUE(store->tryLock());
    store->unlock();
}

TEST_F(ParluneSenderBankTest, ABankSendEmptiesEmptySlotsByCommand) {
    Bank& bank = list->front();
    const SysexBytes stored = {0xF0, 0x0F, 0x09, 0x02, 0x00, 0x02, 0x01, 0x00, 0x01, 0xF7};
    bank.sounds[0].data = stored;
    bank.sounds[1].data.clear();
    bank.sounds[2].data.clear();
    auto request = std::make_unique<BankUpdateRequest>();
    request->bank = bank.number;
    request->send = true;
    request->emptyAsCommand = true;
    request->sounds = {0, 1};
    plug->queueBankUpdateRequest(std::move(request));
    EXPECT_EQ(plug->pumpSysexOutput(), 2);
    EXPECT_EQ(plug->pumpSysexOutput(), 2);
    plug->pumpSysexOutput();
    EXPECT_FALSE(plug->sysexSender().bankTransferActive());
    const auto b = static_cast<std::uint8_t>(bank.number);
    EXPECT_EQ(port.take(),
              (std::vector<SysexBytes>{
                  stored, {0xF0, 0x0F, 0x09, 0x02, 0x00, 0x07, 0x01, 0x01, b, 0x01, 0x00, 0xF7}}));

    // Without the command empty slots are passed over.
    request = std::make_unique<BankUpdateRequest>();
    request->bank = bank.number;
    request->send = true;
    request->sounds = {1, 2, 0};
    plug->queueBankUpdateRequest(std::move(request));
    while (plug->pumpSysexOutput() != 0) {
    }
    EXPECT_EQ(port.take(), (std::vector<SysexBytes>{stored}));
}

// The sender thread with the handshake on: a silent device gives one alert per message, 5 s after
// it; a device that answers gets the rest of a throttled queue without another edit.
TEST_F(ParluneSenderTest, TheSenderThreadWaitsForEachReplyAndReportsASilentDevice) {
    plug->sysexSender().setHandshake(true);
    plug->startSysexSender();
    for (int message = 1; message <= 2; ++message) {
        SCOPED_TRACE(message);
        setPlain(*plug, kLayer1Vol, static_cast<float>(10 * message));
        ASSERT_TRUE(waitFor([&] { return port.count() == 1; }));
        EXPECT_TRUE(plug->sysexSender().waitingForHandshake());
        clock.advance(4999);
        plug->sysexSender().recheckTime();
        clock.advance(1);
        plug->sysexSender().recheckTime();
        // The wait ends before its alert is raised: look for both.
        std::vector<Alert> alerts;
        ASSERT_TRUE(waitFor([&] {
            for (Alert& alert : takeAlerts()) alerts.push_back(std::move(alert));
            return !plug->sysexSender().waitingForHandshake() && !alerts.empty();
        }));
        EXPECT_EQ(alerts, (std::vector<Alert>{{"Parlune", kNoHandshakeText}}));
        port.take();
    }
    plug->stopSysexSender();
    EXPECT_TRUE(takeAlerts().empty());
}

// A message the device refuses (NAK) goes out again before any other work; one it acknowledged
// does not. Without "Use Handshake" a NAK is no reply the sender waits for, and nothing repeats.
TEST_F(ParluneSenderTest, AMessageTheDeviceRefusedGoesOutAgain) {
    const SysexBytes ack = {0xF0, 0x0F, 0x09, 0x02, 0x00, 0x42, 0xF7};
    const SysexBytes nak = {0xF0, 0x0F, 0x09, 0x02, 0x00, 0x45, 0xF7};
    for (const bool handshake : {true, false}) {
        SCOPED_TRACE(handshake);
        productPreferences().setString("Use Handshake", handshake ? "On" : "Off");
        plug->readPreferences();
        plug->sysexSender().setThrottleMs(0);
        ASSERT_EQ(plug->isUseHandshake(), handshake);

        setPlain(*plug, kLayer1Vol, handshake ? 10.0f : 20.0f);
        const SysexBytes edit = soundMessage(kLayer1Vol);
        EXPECT_EQ(plug->pumpSysexOutput(), 2);
        EXPECT_EQ(port.take(), std::vector<SysexBytes>{edit});

        plug->receiveSysex(nak.data(), nak.size());
        setPlain(*plug, kLayer1Pan, handshake ? 3.0f : 5.0f);  // new work waits behind it
        plug->pumpSysexOutput();
        if (handshake) {
            std::vector<SysexBytes> sent = port.take();
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.front(), edit);
            EXPECT_EQ(sent.size(), 1u) << "the refused message goes alone";
            plug->receiveSysex(ack.data(), ack.size());
            plug->pumpSysexOutput();
            EXPECT_EQ(port.take(), std::vector<SysexBytes>{soundMessage(kLayer1Pan)});
        } else {
            EXPECT_EQ(port.take(), std::vector<SysexBytes>{soundMessage(kLayer1Pan)});
        }
        EXPECT_EQ(plug->pumpSysexOutput(), 0);
        EXPECT_TRUE(port.take().empty());
    }
}

TEST_F(ParluneSenderTest, AfterAThrottledPassAndItsReplyTheRestStillGoes) {
    platform::setClockForTesting(nullptr);  // the throttle's pause runs on the real clock
    plug->sysexSender().setHandshake(true);
    plug->sysexSender().setThrottleMs(5);
    setQuietly(kSoundNumLayers, 16);
    constexpr std::size_t kEdits = 6;
    for (std::size_t i = 0; i < kEdits; ++i)
        plug->markParamDirty(kLayerParams.idOf(static_cast<std::int32_t>(i), 0) + 11);
    plug->startSysexSender();
    plug->wakeSender();
    for (std::size_t sent = 1; sent <= kEdits; ++sent) {
        ASSERT_TRUE(waitFor([&] { return port.count() >= sent; })) << sent;
        EXPECT_EQ(port.count(), sent) << "one message per reply";
        plug->sysexSender().onAck();
    }
    plug->stopSysexSender();
    EXPECT_TRUE(takeDirty(*plug).empty());
    EXPECT_TRUE(takeAlerts().empty());
}

// With the host as output the process call runs the pump at most once per throttle interval and
// hands each message to the host as its own copy.
TEST_F(ParluneSenderTest, WithTheHostAsOutputPassesAreAThrottleIntervalApart) {
    plug->setSysexPortWriter(nullptr);  // "HOST"
    plug->sysexSender().setThrottleMs(100);
    clock.set(1050);
    for (const std::int32_t column : {11, 12, 13})
        plug->markParamDirty(kLayerParams.idOf(0, column));
    plug->wakeSender();
    std::vector<float> left(8), right(8, 1.0f);
    float* outputs[] = {left.data(), right.data()};
    const auto sysexToHost = [&] {
        host.clear();
        plug->processReplacing(nullptr, outputs, 8);
        std::vector<SysexBytes> sent;
        for (const auto& call : host.calls())
            for (const auto& event : call.events)
                if (event.type == kVstSysExType) {
                    EXPECT_EQ(event.reserved1, -1);
                    sent.emplace_back(event.bytes.begin(), event.bytes.end());
                }
        return sent;
    };
    EXPECT_EQ(sysexToHost(), (std::vector<SysexBytes>{soundMessage(kLayerParams.idOf(0, 11))}));
    EXPECT_EQ(right, std::vector<float>(8, 0.0f)) << "an instrument's outputs are silent";
    clock.advance(49);  // 1099: the same interval
    EXPECT_TRUE(sysexToHost().empty());
    clock.advance(1);  // 1100: the next
    EXPECT_EQ(sysexToHost(), (std::vector<SysexBytes>{soundMessage(kLayerParams.idOf(0, 12))}));
    EXPECT_TRUE(sysexToHost().empty());
    clock.advance(100);
    EXPECT_EQ(sysexToHost().size(), 1u);
    clock.advance(100);
    EXPECT_TRUE(sysexToHost().empty()) << "nothing left";
}

}  // namespace
