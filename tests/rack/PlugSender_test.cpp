// The rack's work order on the transfer engine: what a pass sends and in which order, every
// device parameter's message as the simulated synthesizer takes it, the stored performance sent
// to the edit buffer, bank slots, bank transfers cut by the plug's end, the host path of the
// process call, and the sender thread draining edits made on several threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "PlugTestModel.h"
#include "PlugTestSupport.h"
#include "core/Alerts.h"
#include "device/BankTestPlug.h"
#include "device/DeviceEditor.h"
#include "platform/Clock.h"
#include "rack/RackBanks.h"
#include "rack/RackSysex.h"
#include "support/HeadlessEditor.h"
#include "support/RecordingPort.h"
#include "tools/synthsim/SynthDevice.h"

namespace {

using namespace tobrace;
using plugtest::PlugTest;
using plugtest::setPlain;

constexpr int kEdit = 127;

using testsupport::RecordingPort;

// A device port wired to the simulated synthesizer (any thread): what reaches the port is
// handled by the device at once, and its answers wait for the test to hand them to the plug.
struct SynthPort {
    std::mutex lock;
    synthsim::SynthDevice device{0};
    std::vector<SysexBytes> written;
    std::vector<synthsim::Outcome> outcomes;
    std::vector<SysexBytes> replies;
    Plug::SysexPortWriter writer() {
        return [this](std::span<const std::uint8_t> bytes) {
            std::lock_guard guard(lock);
            written.emplace_back(bytes.begin(), bytes.end());
            outcomes.push_back(device.handle(bytes.data(), bytes.size(), replies));
            return true;
        };
    }
    std::vector<SysexBytes> takeReplies() {
        std::lock_guard guard(lock);
        return std::exchange(replies, {});
    }
};

SysexBytes parameterMessage(Plug& plug, std::int32_t id, int bank = kEdit, int program = kEdit) {
    SysexBytes message;
    EXPECT_TRUE(plug.buildMessage(message, kSysexParameter, -1, bank, program, id));
    return message;
}

class PlugSenderTest : public PlugTest {
protected:
    void SetUp() override {
        PlugTest::SetUp();
        platform::setClockForTesting(&clock);
        plug = plugtest::makeTestPlug();
        plug->setSysexPortWriter(port.writer());
        plug->sysexSender().setThrottleMs(0);
        plug->sysexSender().setHandshake(false);
        plugtest::takeDirty(*plug);  // the construction's own marks
    }
    void TearDown() override {
        plug.reset();
        platform::setClockForTesting(nullptr);
        PlugTest::TearDown();
    }
    // Sets a device parameter's plain value and forgets the mark (the test marks by hand).
    void setQuietly(std::int32_t id, float plain) {
        setPlain(*plug, id, plain);
        plug->takeDirtyParam(id);
    }

    platform::TestClock clock{1000};
    RecordingPort port;
    std::unique_ptr<Plug> plug;
};

TEST_F(PlugSenderTest, AnUnthrottledPassSendsEveryDirtyParameterInIdOrderFromTheLastSent) {
    for (std::int32_t id = 30; id < 130; ++id) plug->markParamDirty(id);
    EXPECT_EQ(plug->pumpSysexOutput(), 2);
    ASSERT_EQ(port.written.size(), 100u);
    for (std::int32_t id = 30; id < 130; ++id)
        EXPECT_EQ(port.written[static_cast<std::size_t>(id - 30)], parameterMessage(*plug, id));

    // The next scan starts at the last id sent and wraps past the end.
    port.written.clear();
    plug->markParamDirty(40);
    plug->markParamDirty(900);
    EXPECT_EQ(plug->pumpSysexOutput(), 2);
    ASSERT_EQ(port.written.size(), 2u);
    EXPECT_EQ(port.written[0], parameterMessage(*plug, 900));
    EXPECT_EQ(port.written[1], parameterMessage(*plug, 40));
    EXPECT_EQ(plug->pumpSysexOutput(), 0);
}

TEST_F(PlugSenderTest, AThrottledPassSendsOneMessageTheAlgorithmFirstAndSkipsIdsWithoutOne) {
    plug->sysexSender().setThrottleMs(20);
    plug->markParamDirty(kPart1Vol);
    plug->markParamDirty(kFXInsertFXAlgo);
    EXPECT_EQ(plug->pumpSysexOutput(), 2);
    ASSERT_EQ(port.written.size(), 1u);
    EXPECT_EQ(port.written[0], parameterMessage(*plug, kFXInsertFXAlgo));
    EXPECT_TRUE(plug->sysexSender().wakePending());  // the rest waits for the next pass
    EXPECT_EQ(plug->pumpSysexOutput(), 2);
    ASSERT_EQ(port.written.size(), 2u);
    EXPECT_EQ(port.written[1], parameterMessage(*plug, kPart1Vol));

    // A parameter that has no message (a dump selector) is no send attempt: it takes no pass of
    // its own, and coming last in an unthrottled pass it leaves the pass's result to the message
    // before it (the scan from kPart1Vol reaches the selector first, then wraps to the part).
    plug->markParamDirty(kSoundDumpBank);
    plug->markParamDirty(kPart1MIDIChan);
    EXPECT_EQ(plug->pumpSysexOutput(), 2);
    EXPECT_FALSE(plug->isParamDirty(kSoundDumpBank));
    ASSERT_EQ(port.written.size(), 3u);
    EXPECT_EQ(port.written[2], parameterMessage(*plug, kPart1MIDIChan));
    plug->sysexSender().setThrottleMs(0);
    plug->markParamDirty(kPart1Pan);
    plug->markParamDirty(kSoundDumpProg);
    EXPECT_EQ(plug->pumpSysexOutput(), 2);  // a message the device acknowledges went out
    ASSERT_EQ(port.written.size(), 4u);
    EXPECT_EQ(port.written[3], parameterMessage(*plug, kPart1Pan));
}

TEST_F(PlugSenderTest, SoundParametersGoToTheSoundSelectedForDumps) {
    setQuietly(kSoundDumpBank, 5);
    setQuietly(kSoundDumpProg, 9);
    plug->markParamDirty(kSoundPitchTable);
    plug->pumpSysexOutput();
    ASSERT_EQ(port.written.size(), 1u);
    EXPECT_EQ(port.written[0], parameterMessage(*plug, kSoundPitchTable, 5, 9));
}

TEST_F(PlugSenderTest, ASystemParameterIsSentAsTheSystemDumpWhenItsGestureEnds) {
    plug->beginEdit(kSysTempo);
    setPlain(*plug, kSysTempo, 140);
    EXPECT_EQ(plug->pumpSysexOutput(), 0);
    EXPECT_TRUE(port.written.empty());
    plug->endEdit(kSysTempo);
    EXPECT_EQ(plug->pumpSysexOutput(), 2);
    ASSERT_EQ(port.written.size(), 1u);
    SysexBytes dump;
    buildSystemDump(dump, plug->sysexHeader(), *plug);
    EXPECT_EQ(port.written[0], dump);
}

TEST_F(PlugSenderTest, TheLayerCountGoesAsTheWholeSoundDump) {
    plug->markParamDirty(kSoundNumLayers);
    plug->pumpSysexOutput();
    SysexBytes dump;
    plug->buildSoundDump(dump);
    ASSERT_EQ(port.written.size(), 1u);
    EXPECT_EQ(port.written[0], dump);
}

TEST_F(PlugSenderTest, RequestsFollowTheWorkInTheirOrder) {
    setQuietly(kPerfDumpUseBankProg, 0);
    plug->requestSystemDump();
    plug->requestSoundDump();
    plug->requestPerformanceDump();
    plug->requestDrumKitDump();
    EXPECT_EQ(plug->pumpSysexOutput(), 1);
    SysexBytes performance, kit, sound, system;
    plug->buildMessage(performance, kSysexRequest, kObjectPerformance, kEdit, kEdit, 0);
    plug->buildMessage(kit, kSysexRequest, kObjectDrumKit, 10, 0, 0);
    plug->buildMessage(sound, kSysexRequest, kObjectSound,
                       static_cast<int>(plug->getParameterPlain(kSoundDumpBank)),
                       static_cast<int>(plug->getParameterPlain(kSoundDumpProg)), 0);
    plug->buildMessage(system, kSysexRequest, kObjectSystem, 0, 0, 0);
    EXPECT_EQ(port.written, (std::vector<SysexBytes>{performance, kit, sound, system}));
}

TEST_F(PlugSenderTest, AnUnansweredRequestIsCancelledWithAnAlert) {
    const std::size_t before = Alerts::instance().pendingCount();
    plug->requestSoundDump();
    plug->pumpSysexOutput();
    clock.advance(5001);
    plug->pumpSysexOutput();
    EXPECT_EQ(Alerts::instance().pendingCount(), before + 1);
    plug->requestSoundDump();
    plug->pumpSysexOutput();
    plug->onDumpReceived(kObjectSound);  // the receiver saw the sound
    clock.advance(6000);
    plug->pumpSysexOutput();
    EXPECT_EQ(Alerts::instance().pendingCount(), before + 1);
}

// The device's rejection is the answer to a dump request: the request ends with that one alert
// and no time-out follows, with or without the handshake.
TEST_F(PlugSenderTest, ARejectedRequestEndsWithTheRejectionAloneAndNeverTimesOut) {
    const SysexBytes rejected{0xF0, 0x0F, 0x09, 0x00, 0x00, 0x7F, 0x01, 0xF7};
    const SysexBytes missing{0xF0, 0x0F, 0x09, 0x00, 0x00, 0x7F, 0x43, 0xF7};
    const plugtest::Alert rejectedAlert{"Tobrace", "Error: hardware rejected SysEx message."};
    const struct {
        const char* what;
        void (Plug::*request)();
        const SysexBytes* reply;
    } cases[] = {
        {"System, rejected", &Plug::requestSystemDump, &rejected},
        {"Sound, rejected", &Plug::requestSoundDump, &rejected},
        {"Performance, rejected", &Plug::requestPerformanceDump, &rejected},
        {"Drum Kit, reported missing", &Plug::requestDrumKitDump, &missing},
    };
    plugtest::takeAlerts();
    for (const bool handshake : {false, true}) {
        plug->sysexSender().setHandshake(handshake);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (handshake ? ", handshake" : ""));
            (plug.get()->*c.request)();
            plug->pumpSysexOutput();
            clock.advance(100);
            plug->receiveSysex(c.reply->data(), c.reply->size());
            clock.advance(2 * SysexSender::kDumpReplyTimeoutMs);
            plug->pumpSysexOutput();
            EXPECT_EQ(plugtest::takeAlerts(), std::vector<plugtest::Alert>{rejectedAlert});
        }
    }
}

// For every device parameter, as the pump asks for it (its bank and program, no object kind):
// either the builder makes a whole message with a field that the device takes (System ids: the
// whole System dump), or it builds none; and a pass with every id marked sends exactly those
// messages (and the sound dump that carries the number of layers), never one without a field.
TEST_F(PlugSenderTest, EveryDeviceParameterGoesAsAWholeMessageTheDeviceTakesOrNotAtAll) {
    SynthPort synth;
    plug->setSysexPortWriter(synth.writer());
    setQuietly(kSoundNumLayers, 16);  // every layer's fields exist
    setQuietly(kSoundDumpBank, 2);
    setQuietly(kSoundDumpProg, 5);
    // The device holds the sound the sound parameters address (and from the start the
    // performance edit buffer), so each field can be checked to land inside its record.
    SysexBytes sound;
    plug->buildSoundDump(sound);
    sound[7] = 5;
    sound[8] = 2;
    std::vector<SysexBytes> ignored;
    ASSERT_EQ(synth.device.handle(sound.data(), sound.size(), ignored), synthsim::Outcome::Stored);

    // Header, 05, six target bytes, the address and width words, at least one value word, F7.
    constexpr std::size_t kShortestParameter = 6 + 6 + 3 * kPackedWordSize + 1;
    std::vector<SysexBytes> built;
    std::vector<std::int32_t> refused;
    for (std::int32_t id = 0; id < kNumParams; ++id) {
        SCOPED_TRACE(testing::Message() << "id " << id);
        const bool soundTarget = id >= kSoundPitchTable && id <= kSFXInsertFXParam32;
        SysexBytes message;
        if (!plug->buildMessage(message, kSysexParameter, -1, soundTarget ? 2 : kEdit,
                                soundTarget ? 5 : kEdit, id)) {
            EXPECT_TRUE(message.empty());
            refused.push_back(id);
            continue;
        }
        ASSERT_GE(message.size(), 7u);
        EXPECT_EQ(message.front(), kSysexStart);
        EXPECT_EQ(message.back(), kSysexEnd);
        std::vector<SysexBytes> replies;
        const synthsim::Outcome outcome =
            synth.device.handle(message.data(), message.size(), replies);
        if (id <= kSysAuxToMain) {
            EXPECT_EQ(message[5], kSysexDump);
            EXPECT_EQ(outcome, synthsim::Outcome::Stored);
        } else {
            EXPECT_EQ(message[5], kSysexParameter);
            ASSERT_GE(message.size(), kShortestParameter);
            ASSERT_EQ(outcome, synthsim::Outcome::Parameter);
            SysexTarget target;
            std::copy(message.begin() + 6, message.begin() + 12, target.begin());
            const auto kept = synth.device.parameter(target, unpackWord(message.data() + 12));
            ASSERT_TRUE(kept.has_value());
            EXPECT_TRUE(kept->inRecord) << "the field lies outside its record";
        }
        built.push_back(std::move(message));
    }
    // Refused: the number of layers (the pump sends the whole sound), the sound's effect fields
    // but its effect bus (built only for a performance kind, which the pump does not pass), the
    // dump selectors and the keyboard channel (the editor's own).
    std::vector<std::int32_t> expected = {kSoundNumLayers};
    for (std::int32_t id = kSFXModSource; id <= kKeyboardChan; ++id)
        if (id != kSFXProgFXBus) expected.push_back(id);
    EXPECT_EQ(refused, expected);

    // The send path: every id marked, one unthrottled pass.
    synth.written.clear();
    synth.outcomes.clear();
    for (std::int32_t id = 0; id < kNumParams; ++id) plug->markParamDirty(id);
    EXPECT_EQ(plug->pumpSysexOutput(), 2);
    for (std::int32_t id = 0; id < kNumParams; ++id) EXPECT_FALSE(plug->isParamDirty(id)) << id;
    ASSERT_EQ(synth.written.size(), built.size() + 1);  // and the sound dump
    for (std::size_t i = 0; i < synth.written.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "message " << i);
        EXPECT_TRUE(synth.outcomes[i] == synthsim::Outcome::Parameter ||
                    synth.outcomes[i] == synthsim::Outcome::Stored)
            << synthsim::outcomeName(synth.outcomes[i]);
    }
    EXPECT_EQ(synth.written.front()[5], kSysexDump);  // the sound dump goes first
    std::vector<SysexBytes> sent(synth.written.begin() + 1, synth.written.end());
    std::sort(sent.begin(), sent.end());
    std::sort(built.begin(), built.end());
    EXPECT_TRUE(sent == built) << "the pass sent other messages than the builder makes";
}

// Bank work through a store of the test's own, holding device id 0's list.
class PlugSenderBankTest : public PlugSenderTest {
protected:
    void SetUp() override {
        PlugSenderTest::SetUp();
        store = std::make_unique<Banks>(kBankProduct);
        store->addInstance(&peer, 0);
        plug->setBankStoreForTesting(store.get());
        list = store->getList(0);
        ASSERT_TRUE(list);
        ASSERT_FALSE(list->empty());
    }
    void TearDown() override {
        plug->stopSysexSender();
        store->removeInstance(&peer);
        PlugSenderTest::TearDown();
    }
    testsupport::BankTestPlug peer;
    std::unique_ptr<Banks> store;
    BankListPtr list;
};

TEST_F(PlugSenderBankTest, AStoredPerformanceGoesToTheEditBufferWhenItIsWhole) {
    const std::size_t alertsBefore = Alerts::instance().pendingCount();
    SysexBytes stored;
    plug->buildPerformanceDump(stored);
    stored[7] = 0x23;
    stored[8] = 0x01;
    auto& performances = list->front().performances;
    performances[3].data = stored;
    performances[4].data = {0xF0, 0x0F, 0x09, 0x00, 0x00, 0x02, 0x02, 0xF7};  // cut short
    performances[5].data.clear();

    struct Case {
        std::int32_t bank, performance;
        bool sent;
        std::size_t alerts;
    };
    const Case cases[] = {
        {0, 3, true, 0},   {0, 4, false, 1}, {0, 5, false, 0},
        {0, 99, false, 0}, {7, 3, false, 0}, {-1, 3, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bank << "/" << c.performance);
        port.written.clear();
        const std::size_t alerts = Alerts::instance().pendingCount();
        plug->sendBankPerformanceToEditBuffer(c.bank, c.performance);
        plug->pumpSysexOutput();
        EXPECT_EQ(Alerts::instance().pendingCount() - alerts, c.alerts);
        ASSERT_EQ(port.written.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            SysexBytes expected = stored;
            expected[7] = 0x7F;
            expected[8] = 0x7F;
            EXPECT_EQ(port.written[0], expected);
        }
    }
    EXPECT_EQ(Alerts::instance().pendingCount(), alertsBefore + 1);
}

TEST_F(PlugSenderBankTest, ABankSendEmptiesEmptySlotsByCommandAndSetsDumpInProgressElsewhere) {
    Bank& bank = list->front();
    bank.sounds[0].data = {0xF0, 0x0F, 0x09, 0x00, 0x00, 0x02, 0x01, 0x00, 0x01, 0xF7};
    bank.sounds[1].data.clear();
    testsupport::BankTestPlug other;
    store->addInstance(&other, 0);
    auto request = std::make_unique<BankUpdateRequest>();
    request->bank = bank.number;
    request->send = true;
    request->emptyAsCommand = true;
    request->sounds = {0, 1};
    plug->queueBankUpdateRequest(std::move(request));
    EXPECT_EQ(plug->pumpSysexOutput(), 2);
    EXPECT_EQ(other.lastDumpInProgress, 1.0f);
    EXPECT_EQ(plug->pumpSysexOutput(), 2);
    plug->pumpSysexOutput();
    ASSERT_EQ(port.written.size(), 2u);
    EXPECT_EQ(port.written[0], bank.sounds[0].data);
    const std::uint8_t number = static_cast<std::uint8_t>(bank.number);
    EXPECT_EQ(port.written[1], (SysexBytes{0xF0, 0x0F, 0x09, 0x00, 0x00, 0x07, 0x01, 0x01, number,
                                           0x01, 0x00, 0xF7}));
    EXPECT_FALSE(plug->sysexSender().bankTransferActive());
    // The store is free for the editor again.
    EXPECT_TRUE(store->tryLock());
    store->unlock();
    store->removeInstance(&other);
}

// A receiving bank transfer against a device that answers by hand: every reply lands in the slot
// the transfer asked for (and not in the model), a slot the device reports missing is emptied,
// and a reply that comes after the time-out is stored nowhere.
TEST_F(PlugSenderBankTest, ABankRequestStoresEachReplyInTheSlotItAskedFor) {
    Bank& bank = list->front();
    const auto number = static_cast<std::uint8_t>(bank.number);
    const auto reply = [&](SysexBytes dump, int x, int y) {
        dump[7] = static_cast<std::uint8_t>(x);
        dump[8] = static_cast<std::uint8_t>(y);
        return dump;
    };
    plug->setNameValue(kSoundName, "FROM THE DEVICE");
    plug->setNameValue(kPerformanceName, "DEVICE PERF");
    SysexBytes sound, performance;
    plug->buildSoundDump(sound);
    plug->buildPerformanceDump(performance);
    plug->setNameValue(kSoundName, "BEING EDITED");
    plug->setNameValue(kPerformanceName, "EDITED PERF");
    bank.sounds[1].name = "OLD";
    bank.sounds[1].data = sound;
    const SysexBytes missing{0xF0, 0x0F, 0x09, 0x00, 0x00, 0x7F, 0x43, 0xF7};

    auto request = std::make_unique<BankUpdateRequest>();
    request->bank = bank.number;
    request->emptyAsCommand = true;
    request->sounds = {0, 1};
    request->performances = {2};
    plug->queueBankUpdateRequest(std::move(request));

    EXPECT_EQ(plug->pumpSysexOutput(), 1);
    ASSERT_EQ(port.count(), 1u);
    EXPECT_EQ(port.written[0],
              (SysexBytes{0xF0, 0x0F, 0x09, 0x00, 0x00, 0x03, 0x01, 0x00, number, 0xF7}));
    EXPECT_EQ(plug->pumpSysexOutput(), 0);  // one request outstanding
    const SysexBytes first = reply(sound, 0, number);
    plug->receiveSysex(first.data(), first.size());
    EXPECT_EQ(bank.sounds[0].name, "FROM THE DEVICE");
    EXPECT_EQ(bank.sounds[0].data, first);
    EXPECT_STREQ(plug->getSoundName(), "BEING EDITED");

    EXPECT_EQ(plug->pumpSysexOutput(), 1);
    ASSERT_EQ(port.count(), 2u);
    EXPECT_EQ(port.written[1][7], 0x01);
    plug->receiveSysex(missing.data(), missing.size());
    EXPECT_TRUE(bank.sounds[1].data.empty());
    EXPECT_TRUE(bank.sounds[1].name.empty());

    EXPECT_EQ(plug->pumpSysexOutput(), 1);
    ASSERT_EQ(port.count(), 3u);
    EXPECT_EQ(port.written[2][6], 0x02);  // a performance request
    const int x = (bank.number % 4) * 32 + 2;
    const SysexBytes perf = reply(performance, x, bank.number / 4);
    plug->receiveSysex(perf.data(), perf.size());
    EXPECT_EQ(bank.performances[2].name, "DEVICE PERF");
    EXPECT_STREQ(plug->getPerformanceName(), "EDITED PERF");

    const std::size_t alerts = Alerts::instance().pendingCount();
    plug->pumpSysexOutput();
    EXPECT_FALSE(plug->sysexSender().bankTransferActive());
    EXPECT_EQ(Alerts::instance().pendingCount(), alerts);

    // Asked again, the device stays silent past the time-out; its late reply lands in no slot.
    request = std::make_unique<BankUpdateRequest>();
    request->bank = bank.number;
    request->sounds = {5};
    const BankSound before = bank.sounds[5];
    plug->queueBankUpdateRequest(std::move(request));
    EXPECT_EQ(plug->pumpSysexOutput(), 1);
    clock.advance(5001);
    plug->pumpSysexOutput();
    EXPECT_FALSE(plug->sysexSender().bankTransferActive());
    EXPECT_EQ(Alerts::instance().pendingCount(), alerts + 1);
    const SysexBytes late = reply(sound, 5, number);
    plug->receiveSysex(late.data(), late.size());
    EXPECT_EQ(bank.sounds[5], before);
}

// A bank request the device rejects is abandoned at once with the rejection's alert alone: no
// further slot is asked for, what was stored stays, and no time-out comes later.
TEST_F(PlugSenderBankTest, ABankRequestTheDeviceRejectsIsAbandonedWithoutATimeout) {
    testsupport::BankTestPlug other;
    store->addInstance(&other, 0);
    auto request = std::make_unique<BankUpdateRequest>();
    request->bank = list->front().number;
    request->sounds = {0, 1, 2};
    plug->queueBankUpdateRequest(std::move(request));
    EXPECT_EQ(plug->pumpSysexOutput(), 1);
    plugtest::takeAlerts();

    const SysexBytes rejected{0xF0, 0x0F, 0x09, 0x00, 0x00, 0x7F, 0x01, 0xF7};
    plug->receiveSysex(rejected.data(), rejected.size());
    plug->pumpSysexOutput();
    EXPECT_FALSE(plug->sysexSender().bankTransferActive());
    EXPECT_EQ(headlessEditor(*plug).shownValue(kDumpInProgress), 0.0f);
    plug->onModelTick();
    EXPECT_EQ(other.lastDumpInProgress, 0.0f);
    clock.advance(2 * SysexSender::kDumpReplyTimeoutMs);
    plug->pumpSysexOutput();
    EXPECT_EQ(port.count(), 1u);
    EXPECT_EQ(
        plugtest::takeAlerts(),
        (std::vector<plugtest::Alert>{{"Tobrace", "Error: hardware rejected SysEx message."}}));
    store->removeInstance(&other);
}

// A bank request whose replies stop: after 5000 ms one alert, and the dump-in-progress value
// back to 0 here and, with the next tick, on the other instances of the id.
TEST_F(PlugSenderBankTest, ABankRequestWhoseRepliesStopIsAbandonedEverywhere) {
    testsupport::BankTestPlug other;
    store->addInstance(&other, 0);
    auto request = std::make_unique<BankUpdateRequest>();
    request->bank = list->front().number;
    request->sounds = {0, 1, 2};
    plug->queueBankUpdateRequest(std::move(request));
    EXPECT_EQ(plug->pumpSysexOutput(), 1);
    EXPECT_EQ(other.lastDumpInProgress, 1.0f);
    EXPECT_EQ(headlessEditor(*plug).shownValue(kDumpInProgress), 1.0f);  // shown by the editor

    // An alert an earlier test left waiting would swallow this one's twin.
    Alerts::instance().clear();
    clock.advance(5000);
    plug->pumpSysexOutput();
    EXPECT_TRUE(plug->sysexSender().bankTransferActive());
    clock.advance(1);
    plug->pumpSysexOutput();
    plug->pumpSysexOutput();
    EXPECT_FALSE(plug->sysexSender().bankTransferActive());
    EXPECT_EQ(Alerts::instance().pendingCount(), 1u);
    EXPECT_EQ(headlessEditor(*plug).shownValue(kDumpInProgress), 0.0f);
    plug->onModelTick();
    EXPECT_EQ(other.lastDumpInProgress, 0.0f);
    EXPECT_EQ(port.count(), 1u);  // the abandoned slots are not asked for
    store->removeInstance(&other);
}

// Bank transfers of plugs that go away, on the product's own store (as the receiver's slot
// copies use it). Every plug addresses device id 0, whose list starts as the factory bank 1.
class PlugBankTransferEndTest : public PlugTest {
protected:
    void SetUp() override {
        PlugTest::SetUp();
        platform::setClockForTesting(&clock);
        watcher = makePlug(nullptr);
    }
    void TearDown() override {
        watcher.reset();
        platform::setClockForTesting(nullptr);
        PlugTest::TearDown();
    }
    std::unique_ptr<Plug> makePlug(SynthPort* synth) {
        auto plug = plugtest::makeTestPlug();
        plug->setSysexPortWriter(synth ? synth->writer() : silent.writer());
        plug->sysexSender().setThrottleMs(0);
        plug->sysexSender().setHandshake(false);
        return plug;
    }
    // Asks for sounds 0 and 1 of bank 1.
    static void requestBank(Plug& plug) {
        auto request = std::make_unique<BankUpdateRequest>();
        request->bank = 1;
        request->sounds = {0, 1};
        plug.queueBankUpdateRequest(std::move(request));
    }
    // Passes until the transfer ends, each followed by the device's answers.
    static bool runTransfer(Plug& plug, SynthPort& synth) {
        for (int pass = 0; pass < 100; ++pass) {
            plug.pumpSysexOutput();
            for (const SysexBytes& reply : synth.takeReplies())
                plug.receiveSysex(reply.data(), reply.size());
            if (!plug.sysexSender().bankTransferActive()) return true;
        }
        return false;
    }
    // The device holds sound 0 of bank 1 under `name`; sound 1 is missing there.
    void storeDeviceSound(Plug& plug, SynthPort& synth, const char* name) {
        plug.setNameValue(kSoundName, name);
        SysexBytes sound;
        plug.buildSoundDump(sound);
        sound[7] = 0;
        sound[8] = 1;
        std::vector<SysexBytes> answers;
        ASSERT_EQ(synth.device.handle(sound.data(), sound.size(), answers),
                  synthsim::Outcome::Stored);
    }
    bool editorsMayEdit() {
        if (!store.tryLock()) return false;
        store.unlock();
        return true;
    }
    float watcherDumpInProgress() {
        return headlessEditor(*watcher).shownValue(kDumpInProgress).value_or(-1.0f);
    }

    platform::TestClock clock{1000};
    RecordingPort silent;  // a device that never answers
    Banks& store = Banks::instance(kBankProduct);
    std::unique_ptr<Plug> watcher;  // another instance of the id
};

TEST_F(PlugBankTransferEndTest, APlugDestroyedWhileItsTransferWaitsGivesTheBankStoreBack) {
    auto first = makePlug(nullptr);
    requestBank(*first);
    ASSERT_EQ(first->pumpSysexOutput(), 1);  // the first request went out; no reply comes
    ASSERT_TRUE(first->sysexSender().bankTransferActive());
    EXPECT_EQ(watcherDumpInProgress(), 1.0f);
    EXPECT_EQ(store.runningBankTransfers(), 1);
    EXPECT_FALSE(editorsMayEdit());
    watcher->getPlugEd()->bankListsChanged.testAndClear();

    first.reset();
    EXPECT_EQ(store.runningBankTransfers(), 0);
    EXPECT_TRUE(editorsMayEdit());
    EXPECT_EQ(watcherDumpInProgress(), 0.0f);
    EXPECT_TRUE(watcher->getPlugEd()->bankListsChanged.isSet());

    // A new instance on the id runs a whole transfer, and the replies land in the bank.
    SynthPort synth;
    auto next = makePlug(&synth);
    storeDeviceSound(*next, synth, "FROM THE DEVICE");
    const std::size_t alerts = Alerts::instance().pendingCount();
    requestBank(*next);
    ASSERT_TRUE(runTransfer(*next, synth)) << "the transfer never ended";
    EXPECT_EQ(Alerts::instance().pendingCount(), alerts);
    const BankListPtr list = store.getList(0);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->front().number, 1);
    EXPECT_EQ(list->front().sounds[0].name, "FROM THE DEVICE");
    EXPECT_EQ(store.runningBankTransfers(), 0);
    EXPECT_TRUE(editorsMayEdit());
    next->onModelTick();
    EXPECT_EQ(watcherDumpInProgress(), 0.0f);
}

// The first plug's transfer times out and gives its hold back; a second plug's transfer then
// runs on the id. Destroying the first plug now gives back nothing: the second transfer keeps
// its claim and its reader count, and the other instances still see it running.
TEST_F(PlugBankTransferEndTest, ATransferThatTimedOutGivesNothingBackAgainWhenItsPlugCloses) {
    auto first = makePlug(nullptr);
    requestBank(*first);
    ASSERT_EQ(first->pumpSysexOutput(), 1);
    clock.advance(5001);
    first->pumpSysexOutput();
    ASSERT_FALSE(first->sysexSender().bankTransferActive());
    EXPECT_EQ(store.runningBankTransfers(), 0);

    SynthPort synth;
    auto second = makePlug(&synth);
    storeDeviceSound(*second, synth, "SECOND");
    requestBank(*second);
    ASSERT_EQ(second->pumpSysexOutput(), 1);
    ASSERT_TRUE(second->sysexSender().bankTransferActive());
    EXPECT_EQ(watcherDumpInProgress(), 1.0f);

    first->close();
    first.reset();
    EXPECT_EQ(store.runningBankTransfers(), 1);
    EXPECT_FALSE(editorsMayEdit());
    BankListPtr list;
    BankTransferHold probe;
    EXPECT_EQ(store.beginBankTransfer(0, list, probe), BankTransferStart::Retry);  // still claimed
    EXPECT_EQ(watcherDumpInProgress(), 1.0f);

    ASSERT_TRUE(runTransfer(*second, synth)) << "the transfer never ended";
    EXPECT_EQ(store.getList(0)->front().sounds[0].name, "SECOND");
    EXPECT_EQ(store.runningBankTransfers(), 0);
    EXPECT_TRUE(editorsMayEdit());
    second->onModelTick();
    EXPECT_EQ(watcherDumpInProgress(), 0.0f);
}

TEST_F(PlugSenderTest, WithTheHostAsOutputTheProcessCallPumpsAndDelivers) {
    plug->setSysexPortWriter(nullptr);  // "HOST"
    plug->sysexSender().setThrottleMs(100);
    plug->requestSystemDump();
    host.clear();
    std::vector<float> left(16), right(16);
    float* outputs[] = {left.data(), right.data()};
    plug->processReplacing(nullptr, outputs, 16);
    const auto calls = host.trace(audioMasterProcessEvents);
    ASSERT_EQ(calls.size(), 1u);
    SysexBytes request;
    plug->buildMessage(request, kSysexRequest, kObjectSystem, 0, 0, 0);
    const auto events = host.calls().back().events;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(SysexBytes(events[0].bytes.begin(), events[0].bytes.end()), request);

    // Within the same throttle interval no second pass runs.
    plug->requestSoundDump();
    plug->processReplacing(nullptr, outputs, 16);
    EXPECT_EQ(host.trace(audioMasterProcessEvents).size(), 1u);
    clock.advance(100);
    plug->processReplacing(nullptr, outputs, 16);
    EXPECT_EQ(host.trace(audioMasterProcessEvents).size(), 2u);
}

TEST_F(PlugSenderTest, TheSenderThreadDrainsEditsMadeOnSeveralThreads) {
    plug->startSysexSender();
    std::vector<std::thread> setters;
    for (int t = 0; t < 3; ++t)
        setters.emplace_back([this, t] {
            // Each thread edits parts of its own (one parameter has one writer at a time).
            for (int round = 0; round < 20; ++round)
                for (std::int32_t part = t; part < kNumParts; part += 3)
                    plug->setParameterAutomated(kPart1Vol + 50 * part,
                                                static_cast<float>((round * 3 + t) % 100) / 100.0f);
        });
    for (auto& setter : setters) setter.join();
    plug->wakeSender();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limit && [&] {
        for (std::int32_t part = 0; part < kNumParts; ++part)
            if (plug->isParamDirty(kPart1Vol + 50 * part)) return true;
        return false;
    }())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    plug->stopSysexSender();
    for (std::int32_t part = 0; part < kNumParts; ++part)
        EXPECT_FALSE(plug->isParamDirty(kPart1Vol + 50 * part));
    EXPECT_GE(port.count(), static_cast<std::size_t>(kNumParts));
}

}  // namespace
