/*
 * Tests the queue that turns raw MIDI pieces into whole messages. The tests push pieces, some of
 * them parts of a SysEx that runs from F0 to F7, then pop and compare the messages and, in most
 * tests, the drop count. Limits go in through the constructor, and a message beyond them is
 * dropped and counted rather than cut short. The last test pushes and polls from two threads at
 * once.
 */
#include "platform/MidiInputQueue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "support/MidiTestBytes.h"

namespace {

using Bytes = testsupport::MidiBytes;
using testsupport::testSysex;

// Pops until the queue is empty, which also gives its message and byte budget back.
std::vector<Bytes> drain(platform::MidiInputQueue& queue) {
    std::vector<Bytes> messages;
    Bytes message;
    while (queue.pop(message)) messages.push_back(message);
    return messages;
}

struct FramingCase {
    std::string name;
    std::vector<Bytes> pieces;
    std::vector<Bytes> expected;
    // Counts one for each abandoned SysEx and one for each stray piece, however many bytes it has;
    // an empty piece counts nothing. After F0 1, a note and 2 F7 it is 2: the SysEx cut off by the
    // note, then its tail, which belongs to nothing.
    std::uint64_t dropped;
};

TEST(MidiInputQueue, JoinsSysexPiecesAndDropsWhatCannotBeAWholeMessage) {
    const Bytes note{0x90, 0x3C, 0x64};
    const std::vector<FramingCase> cases = {
        {"short messages pass whole",
         {note, {0xB0, 7, 100}, {0xC0, 5}},
         {note, {0xB0, 7, 100}, {0xC0, 5}},
         0},
        {"a whole SysEx passes", {{0xF0, 1, 2, 0xF7}}, {{0xF0, 1, 2, 0xF7}}, 0},
        {"pieces are joined", {{0xF0, 1, 2}, {3, 4}, {5, 0xF7}}, {{0xF0, 1, 2, 3, 4, 5, 0xF7}}, 0},
        {"a lone F7 ends the pieces", {{0xF0, 1}, {0xF7}}, {{0xF0, 1, 0xF7}}, 0},
        {"real-time bytes pass between pieces",
         {{0xF0, 1}, {0xF8}, {2, 0xF7}},
         {{0xF8}, {0xF0, 1, 2, 0xF7}},
         0},
        {"a status byte abandons the SysEx", {{0xF0, 1}, note, {2, 0xF7}}, {note}, 2},
        {"a new F0 abandons the SysEx", {{0xF0, 1}, {0xF0, 2, 0xF7}}, {{0xF0, 2, 0xF7}}, 1},
        {"stray data is dropped", {{1, 2}, {0xF7}, {}}, {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new queue for each row, so that no half SysEx or drop count carries over.
        platform::MidiInputQueue queue;
        for (const auto& piece : c.pieces) queue.push(piece.data(), piece.size());
        EXPECT_EQ(drain(queue), c.expected);
        EXPECT_EQ(queue.droppedMessages(), c.dropped);
    }
}

TEST(MidiInputQueue, ASysexLongerThanTheLimitIsDroppedWholeOrInPieces) {
    platform::MidiInputLimits limits;
    limits.maxMessageBytes = 64;
    platform::MidiInputQueue queue(limits);
    const Bytes fits = testSysex(64, 1);
    const Bytes tooLong = testSysex(65, 2);
    const Bytes note{0x90, 0x3C, 0x64};

    queue.push(tooLong.data(), tooLong.size());
    queue.push(fits.data(), fits.size());
    // The same too-long message in pieces: dropped when its F7 comes, not before, so the piece
    // after it is not mistaken for stray data.
    for (std::size_t at = 0; at < tooLong.size(); at += 20)
        queue.push(tooLong.data() + at, std::min<std::size_t>(20, tooLong.size() - at));
    queue.push(note.data(), note.size());

    EXPECT_EQ(drain(queue), (std::vector<Bytes>{fits, note}));
    // One drop for the whole push and one for the four pieces of 20, 20, 20 and 5 bytes together.
    EXPECT_EQ(queue.droppedMessages(), 2u);
}

TEST(MidiInputQueue, HoldsNoMoreThanItsMessageAndByteBudget) {
    platform::MidiInputLimits limits;
    limits.maxQueuedMessages = 2;
    limits.maxQueuedBytes = 10;
    platform::MidiInputQueue queue(limits);
    const Bytes note{0x90, 0x3C, 0x64};
    const Bytes eight = testSysex(8);

    queue.push(note.data(), note.size());
    queue.push(eight.data(), eight.size());  // 11 bytes with the note: over the byte budget
    // The refused SysEx uses up no budget: this note brings the queue to 6 bytes in two messages.
    queue.push(note.data(), note.size());
    queue.push(note.data(), note.size());  // third message: over the message budget
    EXPECT_EQ(queue.droppedMessages(), 2u);
    EXPECT_EQ(drain(queue), (std::vector<Bytes>{note, note}));

    queue.push(eight.data(), eight.size());  // room again once polled
    EXPECT_EQ(drain(queue), (std::vector<Bytes>{eight}));
}

TEST(MidiInputQueue, RestartForgetsAHalfReceivedSysex) {
    platform::MidiInputQueue queue;
    const Bytes head{0xF0, 1, 2};
    const Bytes tail{3, 0xF7};
    queue.push(head.data(), head.size());
    // Without this the tail would complete F0 1 2 into a message that mixes two connections.
    queue.restart();
    queue.push(tail.data(), tail.size());  // the rest of the old connection's message: stray
    const Bytes whole = testSysex(6);
    queue.push(whole.data(), whole.size());
    EXPECT_EQ(drain(queue), (std::vector<Bytes>{whole}));
}

TEST(MidiInputQueue, OneProducerAndOnePollerOnTwoThreadsKeepTheOrder) {
    platform::MidiInputQueue queue;
    constexpr int kMessages = 2000;
    std::thread producer([&] {
        for (int i = 0; i < kMessages; ++i) {
            if (i % 10 == 0) {
                const Bytes message = testSysex(40, static_cast<std::uint8_t>(i));
                // Every tenth message comes as pieces of 25 and 15 bytes, so the poller may look
                // between them and must not get a half SysEx.
                queue.push(message.data(), 25);
                queue.push(message.data() + 25, message.size() - 25);
            } else {
                // The mask keeps the data byte below 0x80, where status bytes begin: 129 becomes
                // 1.
                const Bytes note{0x90, static_cast<std::uint8_t>(i & 0x7F), 1};
                queue.push(note.data(), note.size());
            }
        }
    });
    std::vector<Bytes> received;
    Bytes message;
    while (received.size() < kMessages) {
        if (queue.pop(message))
            received.push_back(message);
        else
            std::this_thread::yield();
    }
    producer.join();
    // Read after the join, when no push can still change the count.
    ASSERT_EQ(queue.droppedMessages(), 0u);
    for (int i = 0; i < kMessages; ++i) {
        const Bytes expected = i % 10 == 0 ? testSysex(40, static_cast<std::uint8_t>(i))
                                           : Bytes{0x90, static_cast<std::uint8_t>(i & 0x7F), 1};
        ASSERT_EQ(received[i], expected) << "message " << i;
    }
}

}  // namespace
