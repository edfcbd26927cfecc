// The simulated synthesizer's protocol handling without a transport: what it makes of messages
// that are damaged, malformed or not meant for it, and how its input is cut into messages.
#include "tools/synthsim/SynthDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/SynthRecords.h"
#include "tools/synthsim/SysexAssembler.h"

namespace {

using synthsim::Outcome;
using synthsim::SynthDevice;
namespace st = synthtest;

constexpr std::uint8_t kId = 9;

// The message is taken by value, so the caller's original stays intact for further cases. Counted
// from the F0 at 0, the cases change the manufacturer at 1, the model at 3, the type at 5 and the
// kind at 6.
SysexBytes withByte(SysexBytes bytes, std::size_t at, std::uint8_t value) {
    bytes.at(at) = value;
    return bytes;
}

SysexBytes parameter(const SysexTarget& target, std::uint32_t address, int width,
                     std::uint32_t value) {
    SysexBytes message;
    // The header names model byte 0, which the devices in these tests answer to because they are
    // constructed with an id alone.
    appendParameterMessage(message, {0, kId}, target, address, width, value);
    return message;
}

TEST(SynthDevice, RefusesWhatItCannotTakeAndIgnoresWhatIsNotForIt) {
    const SysexBytes reject = st::shortReply(kId, {0x7F, 0x01});
    const SysexBytes nak = st::shortReply(kId, {0x45});
    const SysexBytes request = st::requestMessage(kId, {kObjectSound, 1, 1});
    const SysexBytes soundDump = st::dumpMessage(kId, {kObjectSound, 1, 1}, st::soundBody(1, 1));
    // A sound body whose own length disagrees with the body it came in.
    SysexBytes longerSound = st::soundBody(1, 2);
    // The body is 140 + 180 = 320 bytes long, so its length field claims one byte too many.
    st::putBig32(longerSound, 0, 321);
    SysexBytes shortPerformance = st::performanceBody(3);
    shortPerformance.pop_back();
    // The length field is lowered along with the body, from 1398 to 1397. The two agree, so the
    // refusal has to come from the fixed size of a performance.
    st::putBig32(shortPerformance, 0, 1397);
    SysexBytes badKit = st::drumKitBody(0, 4);
    badKit[4] = 'X';
    SysexBytes extraByte = soundDump;
    // Inserted just before the closing F7 and so behind the checksum. The message is refused for
    // its form and gets 7F 01, not the NAK of a bad checksum.
    extraByte.insert(extraByte.end() - 1, 0x00);
    SysexBytes nameWithOneWord;  // width 16, but one value word
    appendParameterMessage(nameWithOneWord, {0, kId}, {1, 0, 0, 1, 0, 0}, 8, 16, 0);

    // Silence and refusal are kept apart: a message for another manufacturer, model or id, or one
    // too short to hold a type, gets no reply at all, while one that is meant for this device but
    // malformed is answered.
    const struct Case {
        const char* what;
        SysexBytes message;
        Outcome outcome;
        std::vector<SysexBytes> replies;
    } cases[] = {
        {"another device id",
         st::requestMessage(kId + 1, {kObjectSound, 1, 1}),
         Outcome::Ignored,
         {}},
        {"another model", withByte(request, 3, 1), Outcome::Ignored, {}},
        {"another manufacturer", withByte(request, 1, 0x41), Outcome::Ignored, {}},
        {"too short to hold a type", {0xF0, 0x0F, 0x09, 0, kId, 0xF7}, Outcome::Ignored, {}},
        {"a data byte with bit 7", withByte(request, 7, 0x81), Outcome::Rejected, {reject}},
        {"an unknown type", withByte(request, 5, 0x09), Outcome::Rejected, {reject}},
        {"an ACK sent to the device", st::shortReply(kId, {0x42}), Outcome::Rejected, {reject}},
        {"a request one byte short", st::shortReply(kId, {3, 1, 1}), Outcome::Rejected, {reject}},
        {"a request of kind 4", withByte(request, 6, 4), Outcome::Rejected, {reject}},
        {"a System request with an address",
         st::shortReply(kId, {3, 0, 1, 0}),
         Outcome::Rejected,
         {reject}},
        {"a dump with a bad checksum",
         withByte(soundDump, soundDump.size() - 3, 0x11),
         Outcome::BadChecksum,
         {nak}},
        {"a dump with a byte before its F7", extraByte, Outcome::Rejected, {reject}},
        {"a sound whose length field disagrees",
         st::dumpMessage(kId, {1, 1, 1}, longerSound),
         Outcome::Rejected,
         {reject}},
        {"a performance one byte short",
         st::dumpMessage(kId, {2, 0, 0}, shortPerformance),
         Outcome::Rejected,
         {reject}},
        {"a drum kit with another tag",
         st::dumpMessage(kId, {3, 0, 0}, badKit),
         Outcome::Rejected,
         {reject}},
        {"a sound body sent as a System",
         st::dumpMessage(kId, {0, 0, 0}, st::soundBody(1, 5)),
         Outcome::Rejected,
         {reject}},
        {"a parameter message without fields",
         st::shortReply(kId, {5}),
         Outcome::Rejected,
         {reject}},
        {"a parameter of width 3",
         parameter({2, 0x7F, 0x7F, 0, 0, 0}, 8, 3, 1),
         Outcome::Rejected,
         {reject}},
        {"a name parameter with one word", nameWithOneWord, Outcome::Rejected, {reject}},
        {"command 2", st::shortReply(kId, {7, 1, 0, 0, 2, 0}), Outcome::Rejected, {reject}},
        {"command 1 on a performance",
         st::shortReply(kId, {7, 2, 0, 0, 1, 0}),
         Outcome::Rejected,
         {reject}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SynthDevice device(kId);
        const auto objectsBefore = device.object({kObjectSound, 1, 1});
        std::vector<SysexBytes> replies;
        EXPECT_EQ(device.handle(c.message.data(), c.message.size(), replies), c.outcome);
        EXPECT_EQ(replies, c.replies);
        EXPECT_EQ(device.object({kObjectSound, 1, 1}), objectsBefore);
        // A malformed parameter message must not be remembered. That differs from a well-formed
        // one that misses its record, which is kept, as the next test shows.
        EXPECT_EQ(device.parameterCount(), 0u);
    }
}

TEST(SynthDevice, ParameterFieldsOnlyLandInsideTheirSection) {
    SynthDevice device(kId);
    const SysexAddress sound{kObjectSound, 4, 2};
    SysexBytes body = st::soundBody(1, 0x20);
    // storeObject takes the body as it is, which lets the test plant an offset of 5000 in a body
    // of 320 bytes. The parameter code has to check the offset itself before it writes.
    st::putBig32(body, 80, 5000);  // layer 2's offset points past the body
    device.storeObject(sound, body);
    const std::size_t performanceSize = synthsim::kPerformanceBodySize;

    // The whole field must fit, not just its first byte: two bytes at 34 end exactly at the common
    // record's 36, and two at 35 do not. At 0xFFFFFFFF with width 4, a 32-bit sum would wrap to 3
    // and seem to fit. Layers count from 0, so 16 is one too many, and its table entry at 76 + 64
    // = 140 would already be layer record data.
    const struct Case {
        const char* what;
        SysexTarget target;
        std::uint32_t address;
        int width;
        bool inRecord;
    } cases[] = {
        {"last byte of the performance", {2, 127, 127, 0, 0, 0}, performanceSize - 1, 1, true},
        {"two bytes over its end", {2, 127, 127, 0, 0, 0}, performanceSize - 1, 2, false},
        {"an address near 2^32", {2, 127, 127, 0, 0, 0}, 0xFFFFFFFFu, 4, false},
        {"last bytes of the common record", {1, 4, 2, 1, 0, 0}, 34, 2, true},
        {"past the common record", {1, 4, 2, 1, 0, 0}, 35, 2, false},
        {"last byte of a layer", {1, 4, 2, 2, 0, 0}, 179, 1, true},
        {"past a layer", {1, 4, 2, 2, 0, 0}, 180, 1, false},
        {"a layer whose offset is past the body", {1, 4, 2, 2, 1, 0}, 8, 1, false},
        {"layer 16 of 16", {1, 4, 2, 2, 16, 0}, 8, 1, false},
        {"an unknown section", {1, 4, 2, 3, 0, 0}, 8, 1, false},
        {"a performance section with a layer", {2, 127, 127, 0, 1, 0}, 8, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All four bytes of the value are equal, so the expected result is the same for each width
        // and does not depend on byte order.
        const SysexBytes message = parameter(c.target, c.address, c.width, 0xA5A5A5A5);
        std::vector<SysexBytes> replies;
        EXPECT_EQ(device.handle(message.data(), message.size(), replies), Outcome::Parameter);
        const auto value = device.parameter(c.target, c.address);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->inRecord, c.inRecord);
    }
    // The bytes that landed are where the cases put them, and nothing else moved.
    SysexBytes expected = body;
    expected[32 + 34] = 0xA5;
    expected[32 + 35] = 0xA5;
    // 140 + 179 = 319 is the last byte of the body.
    expected[140 + 179] = 0xA5;
    EXPECT_EQ(device.object(sound), expected);
    SysexBytes performance = synthsim::defaultPerformanceBody();
    // Of the performance cases, only the single byte at the very end landed. The field reaching
    // one byte over the end must not have been written in part.
    performance.back() = 0xA5;
    EXPECT_EQ(device.object(synthsim::kEditBufferAddress), performance);
}

TEST(SynthDevice, FreshDeviceHoldsWellFormedRecords) {
    SynthDevice device(kId);
    const struct {
        SysexAddress address;
        const char* tag;
        std::size_t size;
    } objects[] = {
        {synthsim::kSystemAddress, "GBL1", 28},
        {synthsim::kEditBufferAddress, "PRF1", 1398},
        {synthsim::kEditKitAddress, "DRM1", 412},
    };
    for (const auto& o : objects) {
        SCOPED_TRACE(o.tag);
        const auto body = device.object(o.address);
        ASSERT_TRUE(body.has_value());
        ASSERT_EQ(body->size(), o.size);
        EXPECT_EQ(st::big32(*body, 0), o.size);
        EXPECT_EQ(std::string(body->begin() + 4, body->begin() + 8), o.tag);
        // Each is taken back when it is sent in as a dump.
        std::vector<SysexBytes> replies;
        const SysexBytes dump = st::dumpMessage(kId, o.address, *body);
        // The device's own records have to pass the checks made on incoming dumps, so a change to
        // either side alone shows up here.
        EXPECT_EQ(device.handle(dump.data(), dump.size(), replies), Outcome::Stored);
    }
    // The performance closes with its drum kit; the System names the device id.
    const SysexBytes performance = *device.object(synthsim::kEditBufferAddress);
    // The kit starts at 986 and is 412 bytes long, which ends exactly at 1398. Its tag follows the
    // four length bytes, at 990.
    EXPECT_EQ(st::big32(performance, 986), 412u);
    EXPECT_EQ(std::string(performance.begin() + 990, performance.begin() + 994), "DRM1");
    EXPECT_EQ(device.object(synthsim::kSystemAddress)->at(24), kId);
}

TEST(SysexAssembler, CutsAStreamIntoMessages) {
    const SysexBytes a{0xF0, 1, 2, 0xF7};
    const SysexBytes b{0xF0, 3, 0xF7};
    // Real-time bytes such as F8 and FE are taken out without ending the message, while another
    // status byte or a new F0 cuts it off. The dropped count covers messages that were begun and
    // lost, so stray data outside a message does not raise it.
    const struct Case {
        const char* what;
        std::vector<SysexBytes> events;
        std::vector<SysexBytes> messages;
        std::size_t dropped;
    } cases[] = {
        {"two in one event", {{0xF0, 1, 2, 0xF7, 0xF0, 3, 0xF7}}, {a, b}, 0},
        {"one over three events", {{0xF0}, {1}, {2, 0xF7}}, {a}, 0},
        {"real-time bytes inside", {{0xF0, 1, 0xF8, 2, 0xFE, 0xF7}}, {a}, 0},
        {"channel messages around", {{0x90, 60, 100, 0xF0, 1, 2, 0xF7, 0x80, 60, 0}}, {a}, 0},
        {"stray F7 and data", {{0xF7, 5, 6}, {0xF0, 3, 0xF7}}, {b}, 0},
        {"cut by a status byte", {{0xF0, 1, 0x90, 60, 100}, {0xF0, 3, 0xF7}}, {b}, 1},
        {"cut by a new F0", {{0xF0, 1, 2}, {0xF0, 3, 0xF7}}, {b}, 1},
        {"an empty event", {{}, {0xF0, 3, 0xF7}}, {b}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One assembler takes all events of a case, because a message begun in one event has to be
        // carried over to the next.
        synthsim::SysexAssembler assembler;
        std::vector<SysexBytes> messages;
        for (const SysexBytes& event : c.events)
            assembler.feed(event.data(), event.size(), messages);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(assembler.dropped(), c.dropped);
    }
}

TEST(SysexAssembler, DropsAMessageLongerThanItsLimitAndGoesOn) {
    // The limit counts the whole message, F0 and F7 included.
    synthsim::SysexAssembler assembler(8);
    std::vector<SysexBytes> messages;
    const SysexBytes fits{0xF0, 1, 2, 3, 4, 5, 6, 0xF7};  // exactly the limit
    const SysexBytes tooLong{0xF0, 1, 2, 3, 4, 5, 6, 7, 0xF7};
    // The long message goes first, so that the one after it shows the assembler has recovered.
    for (const SysexBytes& event : {tooLong, fits})
        assembler.feed(event.data(), event.size(), messages);
    EXPECT_EQ(messages, std::vector<SysexBytes>{fits});
    // Counted once for the whole message, whose ninth byte, the F7, is the one over the limit.
    EXPECT_EQ(assembler.dropped(), 1u);
}

}  // namespace
