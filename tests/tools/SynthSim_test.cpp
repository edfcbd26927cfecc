// The simulated synthesizer over real JACK MIDI ports: a test peer sends it messages and takes
// its answers, as the editor will.
#include "tools/synthsim/SynthSim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/JackMidiPeer.h"
#include "tools/SynthRecords.h"

namespace {

using namespace std::chrono_literals;
using synthsim::ReplyMode;
using synthsim::SynthSim;
using testsupport::JackMidiPeer;
using testsupport::MidiBytes;
namespace st = synthtest;

constexpr std::uint8_t kId = 5;

class SynthSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!JackMidiPeer::serverRunning(&why)) GTEST_SKIP() << why;
#if defined(__SANITIZE_THREAD__)
        // The clients run so slowly there that they miss periods, and JACK drops the MIDI of a
        // missed period. SynthSimThreads covers the threads under the tool.
        GTEST_SKIP() << "JACK drops MIDI of cycles missed under TSan";
#endif
        // The peer first: it takes this process's turn on the server.
        peer_ = std::make_unique<JackMidiPeer>(JackMidiPeer::uniqueName("synthpeer"));
        ASSERT_TRUE(peer_->ok()) << peer_->error();
        sim_ = std::make_unique<SynthSim>(JackMidiPeer::uniqueName("synthsim"), kId);
        ASSERT_TRUE(sim_->ok()) << sim_->error();
        ASSERT_TRUE(peer_->connect(sim_->inPort()));
        ASSERT_TRUE(peer_->connect(sim_->outPort()));
        device().storeObject(kBarrierSlot, barrierBody());
        // A connection carries only from a later period on: wait until a request and its answer
        // have both come through. An answer that is not back after a second never comes.
        const SysexBytes ping = st::requestMessage(kId, kBarrierSlot);
        bool carries = false;
        for (int attempt = 0; attempt < 20 && !carries; ++attempt) {
            peer_->clearReceived();
            peer_->send(ping);
            carries = !peer_->waitForEvents(1, 1s).empty();
        }
        ASSERT_TRUE(carries) << "the connections never carried";
        peer_->clearReceived();
    }
    void TearDown() override {
        if (sim_) {
            EXPECT_EQ(sim_->droppedInput(), 0u);
            EXPECT_EQ(sim_->droppedOutput(), 0u);
        }
        sim_.reset();
        peer_.reset();
    }

    synthsim::SynthDevice& device() {
        return sim_->device();
    }

    // Sends one message in as many events as given, waits until the device has handled it and
    // then for `answers` answers; returns everything received since.
    std::vector<MidiBytes> exchange(const std::vector<MidiBytes>& events, std::size_t answers) {
        peer_->clearReceived();
        const std::size_t handled = sim_->handledCount();
        for (const MidiBytes& event : events) peer_->send(event);
        EXPECT_TRUE(sim_->waitForHandled(handled + 1, 10s)) << "the device never saw it";
        return peer_->waitForEvents(answers, 10s);
    }
    std::vector<MidiBytes> exchange(const SysexBytes& message, std::size_t answers = 1) {
        return exchange(std::vector<MidiBytes>{message}, answers);
    }

    // The answers to `message` when there may be none: a request for a slot that only the
    // barrier uses is sent behind it, and answers leave in order, so once the barrier's dump is
    // in, everything `message` caused is in too. Returns the answers before that dump.
    std::vector<MidiBytes> answersUpToBarrier(const SysexBytes& message) {
        peer_->clearReceived();
        const std::size_t handled = sim_->handledCount();
        peer_->send(message);
        EXPECT_TRUE(sim_->waitForHandled(handled + 1, 10s));
        const ReplyMode mode = device().replyMode();
        device().setReplyMode(ReplyMode::Answer);
        peer_->send(st::requestMessage(kId, kBarrierSlot));
        const SysexBytes barrierAnswer = st::dumpMessage(kId, kBarrierSlot, barrierBody());
        std::vector<MidiBytes> received;
        for (auto end = std::chrono::steady_clock::now() + 10s;
             std::chrono::steady_clock::now() < end;) {
            received = peer_->waitForEvents(received.size() + 1, 10s);
            if (!received.empty() && received.back() == barrierAnswer) break;
        }
        EXPECT_FALSE(received.empty()) << "the barrier was not answered";
        if (!received.empty()) received.pop_back();
        device().setReplyMode(mode);
        return received;
    }
    static constexpr SysexAddress kBarrierSlot{kObjectDrumKit, 127, 126};
    static SysexBytes barrierBody() {
        return st::drumKitBody(0, 0x5A);
    }

    // A message the device acknowledges.
    static SysexBytes parameterMessage() {
        SysexBytes message;
        appendParameterMessage(message, {0, kId}, {2, 0x7F, 0x7F, 0, 0, 0}, 9999, 1, 1);
        return message;
    }

    std::unique_ptr<JackMidiPeer> peer_;
    std::unique_ptr<SynthSim> sim_;
};

// A dump as it arrives: parsed whole, with nothing after its F7.
DumpMessage parseDump(const MidiBytes& bytes) {
    DumpMessage message;
    EXPECT_EQ(parseDumpMessage(bytes.data(), bytes.size(), message), DumpMessageError::None);
    EXPECT_EQ(message.size, bytes.size());
    return message;
}

TEST_F(SynthSimTest, RequestIsAnsweredWithADumpOfTheSameKindAndAddress) {
    const SysexAddress sound{kObjectSound, 12, 3};
    const SysexAddress performance = objectAddress(kObjectPerformance, 5, 3);
    const SysexAddress drumKit{kObjectDrumKit, 4, 2};
    device().storeObject(sound, st::soundBody(3, 0x11));
    device().storeObject(performance, st::performanceBody(0x22));
    device().storeObject(drumKit, st::drumKitBody(0, 0x33));

    for (const SysexAddress address : {synthsim::kSystemAddress, synthsim::kEditBufferAddress,
                                       synthsim::kEditKitAddress, sound, performance, drumKit}) {
        SCOPED_TRACE(testing::Message() << "kind " << int(address.kind) << " X " << int(address.x)
                                        << " Y " << int(address.y));
        const auto received = exchange(st::requestMessage(kId, address));
        ASSERT_EQ(received.size(), 1u);
        const DumpMessage dump = parseDump(received[0]);
        EXPECT_EQ(dump.type, kSysexDump);
        EXPECT_EQ(dump.header.deviceId, kId);
        EXPECT_EQ(dump.header.model, 0);
        EXPECT_EQ(dump.address, address);
        EXPECT_EQ(dump.body, device().object(address));
    }
}

TEST_F(SynthSimTest, TheAlternativeRequestTypeIsARequestToo) {
    SysexBytes request;
    appendDumpRequest(request, {0, kId}, kSysexRequestAlt, synthsim::kSystemAddress);
    ASSERT_EQ(request[5], kSysexRequestAlt);
    const auto received = exchange(request);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(parseDump(received[0]).body, device().object(synthsim::kSystemAddress));
}

TEST_F(SynthSimTest, DumpIsStoredAndAnsweredBackByteForByte) {
    struct Case {
        const char* what;
        SysexAddress address;
        SysexBytes body;
    };
    const Case cases[] = {
        {"system", synthsim::kSystemAddress, st::systemBody(0x40)},
        {"sound of one layer", {kObjectSound, 0, 1}, st::soundBody(1, 0x41)},
        // About 3.9 KB on the wire: one JACK event each way.
        {"sound of sixteen layers", {kObjectSound, 127, 127}, st::soundBody(16, 0x42)},
        {"performance edit buffer", synthsim::kEditBufferAddress, st::performanceBody(0x43)},
        {"performance in a bank", objectAddress(kObjectPerformance, 9, 31), st::performanceBody(7)},
        {"drum kit with an insert effect", {kObjectDrumKit, 7, 3}, st::drumKitBody(52, 0x44)},
    };
    const SysexBytes ack = st::shortReply(kId, {synthsim::kReplyAck});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SysexBytes dump = st::dumpMessage(kId, c.address, c.body);
        EXPECT_EQ(exchange(dump), std::vector<MidiBytes>{ack});
        EXPECT_EQ(device().object(c.address), c.body);

        const auto received = exchange(st::requestMessage(kId, c.address));
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(parseDump(received[0]).body, c.body);
        // Same device, address and body: the very message that was sent.
        EXPECT_EQ(received[0], dump);
    }
}

TEST_F(SynthSimTest, DumpSplitOverSeveralEventsIsPutTogether) {
    const SysexAddress address{kObjectSound, 8, 2};
    const SysexBytes dump = st::dumpMessage(kId, address, st::soundBody(2, 0x50));
    // Three pieces, with a clock byte inside the message, as MIDI allows.
    const std::size_t third = dump.size() / 3;
    std::vector<MidiBytes> events = {MidiBytes(dump.begin(), dump.begin() + third), MidiBytes{0xF8},
                                     MidiBytes(dump.begin() + third, dump.begin() + 2 * third),
                                     MidiBytes(dump.begin() + 2 * third, dump.end())};
    EXPECT_EQ(exchange(events, 1), std::vector<MidiBytes>{st::shortReply(kId, {0x42})});
    EXPECT_EQ(device().object(address), st::soundBody(2, 0x50));
}

TEST_F(SynthSimTest, ParameterMessageLandsInMemoryAndInTheStoredRecord) {
    const SysexAddress sound{kObjectSound, 20, 4};
    device().storeObject(sound, st::soundBody(2, 0x60));
    const SysexBytes performanceBefore = *device().object(synthsim::kEditBufferAddress);
    const SysexBytes soundBefore = *device().object(sound);

    struct Case {
        const char* what;
        SysexTarget target;
        std::uint32_t address;
        int width;
        std::uint32_t value;       // for widths 1, 2 and 4
        const char* name;          // for width 16
        SysexBytes expected;       // the field's bytes as they arrive
        SysexAddress object;       // the record they land in
        std::size_t recordOffset;  // where, from the body's start
    };
    const SysexBytes name{'S', 't', 'r', 'i', 'n', 'g', 's', 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const Case cases[] = {
        // Part 3's pan in the performance edit buffer: part records of 42 bytes from 44.
        {"part field",
         {2, 127, 127, 0, 0, 0},
         44 + 84 + 5,
         1,
         64,
         nullptr,
         {64},
         synthsim::kEditBufferAddress,
         133},
        {"two-byte effect field",
         {2, 127, 127, 0, 0, 0},
         722,
         2,
         0x1234,
         nullptr,
         {0x12, 0x34},
         synthsim::kEditBufferAddress,
         722},
        // The sound's common record starts at 32.
        {"sound common field", {1, 20, 4, 1, 0, 0}, 25, 1, 10, nullptr, {10}, sound, 57},
        // Layer 2 (number 1) starts at 320.
        {"layer waveform",
         {1, 20, 4, 2, 1, 0},
         76,
         4,
         0x0D8C0102,
         nullptr,
         {0x0D, 0x8C, 0x01, 0x02},
         sound,
         320 + 76},
        {"layer name", {1, 20, 4, 2, 0, 0}, 32, 16, 0, "Strings", name, sound, 140 + 32},
    };
    const SysexBytes ack = st::shortReply(kId, {synthsim::kReplyAck});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SysexBytes message;
        if (c.width == 16)
            appendNameParameterMessage(message, {0, kId}, c.target, c.address, c.name);
        else
            appendParameterMessage(message, {0, kId}, c.target, c.address, c.width, c.value);
        EXPECT_EQ(exchange(message), std::vector<MidiBytes>{ack});

        const auto value = device().parameter(c.target, c.address);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->width, c.width);
        EXPECT_EQ(value->bytes, c.expected);
        EXPECT_TRUE(value->inRecord);
        const SysexBytes body = *device().object(c.object);
        EXPECT_EQ(SysexBytes(body.begin() + c.recordOffset,
                             body.begin() + c.recordOffset + c.expected.size()),
                  c.expected);
    }

    // Nothing else moved: every byte outside the fields is as it was.
    SysexBytes performanceAfter = *device().object(synthsim::kEditBufferAddress);
    SysexBytes soundAfter = *device().object(sound);
    for (const Case& c : cases) {
        SysexBytes& after = c.object == sound ? soundAfter : performanceAfter;
        const SysexBytes& before = c.object == sound ? soundBefore : performanceBefore;
        std::copy(before.begin() + c.recordOffset,
                  before.begin() + c.recordOffset + c.expected.size(),
                  after.begin() + c.recordOffset);
    }
    EXPECT_EQ(performanceAfter, performanceBefore);
    EXPECT_EQ(soundAfter, soundBefore);
}

TEST_F(SynthSimTest, ParameterForAnObjectTheDeviceDoesNotHoldIsKeptOnlyInParameterMemory) {
    const SysexAddress sound{kObjectSound, 20, 4};
    device().storeObject(sound, st::soundBody(2, 0x70));
    const struct {
        const char* what;
        SysexTarget target;
    } cases[] = {
        {"a layer the sound does not have", {1, 20, 4, 2, 5, 0}},
        {"an empty sound slot", {1, 21, 4, 1, 0, 0}},
        {"a performance slot never stored", {2, 3, 1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SysexBytes message;
        appendParameterMessage(message, {0, kId}, c.target, 10, 1, 99);
        EXPECT_EQ(exchange(message), std::vector<MidiBytes>{st::shortReply(kId, {0x42})});
        const auto value = device().parameter(c.target, 10);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->bytes, SysexBytes{99});
        EXPECT_FALSE(value->inRecord);
    }
    EXPECT_EQ(device().object(sound), st::soundBody(2, 0x70));
    EXPECT_FALSE(device().object({kObjectSound, 21, 4}).has_value());
}

TEST_F(SynthSimTest, EmptySlotAnswersMissing) {
    const SysexBytes missing = st::shortReply(kId, {0x7F, 0x43});
    for (const SysexAddress address :
         {SysexAddress{kObjectSound, 3, 9}, objectAddress(kObjectPerformance, 2, 7),
          SysexAddress{kObjectDrumKit, 1, 1}}) {
        SCOPED_TRACE(int(address.kind));
        EXPECT_EQ(exchange(st::requestMessage(kId, address)), std::vector<MidiBytes>{missing});
    }
}

TEST_F(SynthSimTest, CommandEmptiesASlotThatThenAnswersMissing) {
    const SysexAddress sound{kObjectSound, 6, 2};
    device().storeObject(sound, st::soundBody(1, 0x75));
    SysexBytes command;
    appendCommand(command, {0, kId}, kObjectSound, /*bank*/ 2, /*program*/ 6,
                  synthsim::kCommandEmptySlot);
    EXPECT_EQ(exchange(command), std::vector<MidiBytes>{st::shortReply(kId, {0x42})});
    EXPECT_FALSE(device().object(sound).has_value());
    EXPECT_EQ(exchange(st::requestMessage(kId, sound)),
              std::vector<MidiBytes>{st::shortReply(kId, {0x7F, 0x43})});
}

TEST_F(SynthSimTest, SoundSlotWritesAreConfirmedByStatusWhenAsked) {
    device().setStatusReplies(true);
    const SysexAddress sound{kObjectSound, 17, 2};
    EXPECT_EQ(exchange(st::dumpMessage(kId, sound, st::soundBody(1, 0x77))),
              std::vector<MidiBytes>{st::shortReply(kId, {0x47, 1, 17, 2, 1, 0})});
    SysexBytes command;
    appendCommand(command, {0, kId}, kObjectSound, 2, 18, synthsim::kCommandEmptySlot);
    EXPECT_EQ(exchange(command),
              std::vector<MidiBytes>{st::shortReply(kId, {0x47, 1, 18, 2, 1, 0})});
    // Other objects are still acknowledged plainly.
    EXPECT_EQ(exchange(st::dumpMessage(kId, synthsim::kSystemAddress, st::systemBody(1))),
              std::vector<MidiBytes>{st::shortReply(kId, {0x42})});
}

// What each reply mode and the ACK switch make of a dump sent in: the answers, and whether the
// device stored it.
TEST_F(SynthSimTest, ReplyModesAndTheAckSwitch) {
    struct Case {
        const char* what;
        ReplyMode mode;
        bool ack;
        std::vector<MidiBytes> answers;
        bool stored;
    };
    const Case cases[] = {
        {"answer with ACK", ReplyMode::Answer, true, {st::shortReply(kId, {0x42})}, true},
        {"answer without ACK", ReplyMode::Answer, false, {}, true},
        {"NAK", ReplyMode::Nak, true, {st::shortReply(kId, {0x45})}, false},
        {"reject", ReplyMode::Reject, true, {st::shortReply(kId, {0x7F, 0x01})}, false},
        {"silent", ReplyMode::Silent, true, {}, true},
    };
    std::uint8_t program = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device().setReplyMode(c.mode);
        device().setAck(c.ack);
        const SysexAddress address{kObjectSound, ++program, 1};
        const SysexBytes body = st::soundBody(1, program);
        EXPECT_EQ(answersUpToBarrier(st::dumpMessage(kId, address, body)), c.answers);
        EXPECT_EQ(device().object(address).has_value(), c.stored);
    }
}

TEST_F(SynthSimTest, RequestsInEachReplyMode) {
    const SysexBytes request = st::requestMessage(kId, synthsim::kSystemAddress);
    device().setReplyMode(ReplyMode::Nak);
    EXPECT_EQ(answersUpToBarrier(request), std::vector<MidiBytes>{st::shortReply(kId, {0x45})});
    device().setReplyMode(ReplyMode::Reject);
    EXPECT_EQ(answersUpToBarrier(request),
              std::vector<MidiBytes>{st::shortReply(kId, {0x7F, 0x01})});
    device().setReplyMode(ReplyMode::Silent);
    EXPECT_EQ(answersUpToBarrier(request), std::vector<MidiBytes>{});
    // Without ACKs a request is still answered with its dump.
    device().setReplyMode(ReplyMode::Answer);
    device().setAck(false);
    const SysexBytes dump =
        st::dumpMessage(kId, synthsim::kSystemAddress, *device().object(synthsim::kSystemAddress));
    EXPECT_EQ(answersUpToBarrier(request), std::vector<MidiBytes>{dump});
}

TEST_F(SynthSimTest, MessagesForAnotherDeviceAreIgnored) {
    const SysexAddress sound{kObjectSound, 1, 1};
    EXPECT_EQ(answersUpToBarrier(st::dumpMessage(kId + 1, sound, st::soundBody(1, 1))),
              std::vector<MidiBytes>{});
    EXPECT_EQ(answersUpToBarrier(st::requestMessage(kId + 1, synthsim::kSystemAddress)),
              std::vector<MidiBytes>{});
    EXPECT_FALSE(device().object(sound).has_value());
}

TEST_F(SynthSimTest, LateAnswersArriveAfterTheDelayAndInOrder) {
    // Long enough that the answer is still held when the test looks, however slow the machine.
    sim_->setReplyDelay(3s);
    const std::size_t handled = sim_->handledCount();
    peer_->send(st::requestMessage(kId, synthsim::kSystemAddress));
    ASSERT_TRUE(sim_->waitForHandled(handled + 1, 10s));
    EXPECT_EQ(sim_->pendingReplies(), 1u);
    EXPECT_TRUE(peer_->received().empty());

    // An answer given without delay behind it does not overtake it.
    sim_->setReplyDelay(0ms);
    peer_->send(parameterMessage());
    ASSERT_TRUE(sim_->waitForHandled(handled + 2, 10s));
    const auto received = peer_->waitForEvents(2, 20s);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(parseDump(received[0]).address, synthsim::kSystemAddress);
    EXPECT_EQ(received[1], st::shortReply(kId, {0x42}));
    EXPECT_EQ(sim_->pendingReplies(), 0u);
}

TEST_F(SynthSimTest, SendsMessagesOfItsOwn) {
    const SysexBytes missing = st::shortReply(kId, {0x7F, 0x43});
    peer_->clearReceived();
    sim_->send(missing);
    EXPECT_EQ(peer_->waitForEvents(1, 10s), std::vector<MidiBytes>{missing});
}

// The worker, the JACK process thread, the listener and the test's own readers at once, with
// input fed in directly so that nothing depends on JACK delivering every period.
TEST(SynthSimThreads, HandlesInputWhileOtherThreadsReadAndChangeIt) {
    std::string why;
    if (!JackMidiPeer::serverRunning(&why)) GTEST_SKIP() << why;
    JackMidiPeer turn(JackMidiPeer::uniqueName("synthturn"));  // holds the server for this test
    SynthSim sim(JackMidiPeer::uniqueName("synthsim"), kId);
    ASSERT_TRUE(sim.ok()) << sim.error();
    std::atomic<std::size_t> heard{0};
    std::atomic<std::size_t> answers{0};
    sim.setListener([&](const SysexBytes&, synthsim::Outcome, const std::vector<SysexBytes>& r) {
        ++heard;
        answers += r.size();
    });
    sim.setReplyDelay(5ms);

    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            EXPECT_TRUE(sim.device().object(synthsim::kEditBufferAddress).has_value());
            (void)sim.device().parameterCount();
            (void)sim.pendingReplies();
            sim.setReplyDelay(sim.replyDelay());
            std::this_thread::sleep_for(1ms);
        }
    });
    constexpr std::size_t kMessages = 40;
    for (std::size_t i = 0; i < kMessages; ++i) {
        SysexBytes message;
        if (i % 2 == 0)
            appendParameterMessage(message, {0, kId}, {2, 127, 127, 0, 0, 0},
                                   static_cast<std::uint32_t>(44 + i), 1, i);
        else
            message = st::requestMessage(kId, synthsim::kSystemAddress);
        // In two events, the second one from this thread's point of view arriving later.
        const std::size_t half = message.size() / 2;
        sim.feedInput(SysexBytes(message.begin(), message.begin() + half));
        sim.feedInput(SysexBytes(message.begin() + half, message.end()));
    }
    EXPECT_TRUE(sim.waitForHandled(kMessages, 30s));
    EXPECT_TRUE(sim.waitUntilSent(30s));
    done = true;
    reader.join();

    EXPECT_EQ(heard.load(), kMessages);
    EXPECT_EQ(answers.load(), kMessages);  // an ACK or a dump each
    const SysexBytes body = *sim.device().object(synthsim::kEditBufferAddress);
    for (std::size_t i = 0; i < kMessages; i += 2) EXPECT_EQ(body[44 + i], i) << i;
    EXPECT_EQ(sim.droppedInput(), 0u);
}

}  // namespace
