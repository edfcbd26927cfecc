/*
 * Checks the SysEx byte codec from the bottom up: packing 32-bit words into seven-bit bytes, then
 * addresses and short messages, then dump frames that are built and parsed again. A packed word
 * takes five bytes, low bits first, and the sum of those bytes modulo 16384 is the checksum that a
 * dump carries behind its body. The builders append to the vector they get, so a test clears it
 * between expectations unless it wants the output joined. The damage cases patch bytes by offset
 * and therefore depend on the layout fixed in the frame test.
 */
#include "device/SysexCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Model byte 0 and device 5, which become bytes 3 and 4 of a message.
constexpr SysexHeader kDevice5{0, 5};

TEST(SysexPacking, PacksFourBytesAsOneBigEndianWordLowBitsFirst) {
    Bytes out;
    // 0x01020304 splits into seven-bit groups from the bottom: 04, 06, 08, 08 and the top four
    // bits 0. The return value is the sum of the packed bytes, 4 + 6 + 8 + 8 = 26.
    EXPECT_EQ(packSysexData(out, Bytes{0x01, 0x02, 0x03, 0x04}.data(), 4), 26);
    EXPECT_EQ(out, (Bytes{0x04, 0x06, 0x08, 0x08, 0x00}));

    // "abc" is completed with a zero byte: one word 61 62 63 00.
    out.clear();
    // The vector overload pads its argument to a multiple of four, so a caller that needs the true
    // length has to take it before the call.
    Bytes abc{'a', 'b', 'c'};
    EXPECT_EQ(packSysexData(out, abc), 0x60);
    EXPECT_EQ(out, (Bytes{0x00, 0x46, 0x09, 0x0B, 0x06}));
    EXPECT_EQ(abc, (Bytes{'a', 'b', 'c', 0}));  // padded in place

    out.clear();
    Bytes empty;
    EXPECT_EQ(packSysexData(out, empty), 0);
    EXPECT_TRUE(out.empty());
}

TEST(SysexPacking, ChecksumWrapsAtFourteenBitsAndGoesOutLowBitsFirst) {
    // 1000 words of FF FF FF FF: each packs to 7F 7F 7F 7F 0F (sum 523).
    const Bytes ones(4000, 0xFF);
    Bytes out;
    const std::uint16_t sum = packSysexData(out, ones.data(), ones.size());
    // A word adds 4 * 127 + 15 = 523, and 523000 leaves 15096 after 31 wraps, which goes out as
    // 0x78, 0x75.
    EXPECT_EQ(sum, 523000 % 16384);
    appendChecksum(out, sum);
    EXPECT_EQ(out[out.size() - 2], sum & 0x7F);
    EXPECT_EQ(out[out.size() - 1], sum >> 7);
}

TEST(SysexPacking, WordsSurviveUnpacking) {
    // The values sit at the edges of the groups: 0x7F fills the first, 0x80 spills into the
    // second, and 0xF0000000 uses only the four bits of the fifth byte.
    for (std::uint32_t w : {0u, 1u, 0x7Fu, 0x80u, 0x12345678u, 0xFFFFFFFFu, 0xF0000000u}) {
        Bytes out;
        appendPackedWord(out, w);
        ASSERT_EQ(out.size(), kPackedWordSize);
        for (std::uint8_t b : out) EXPECT_LT(b, 0x80);
        EXPECT_EQ(unpackWord(out.data()), w);
    }
}

TEST(SysexPacking, PackedValuesSitInTheLeadingBytes) {
    struct Case {
        std::int64_t value;
        int width;
        Bytes expected;
    };
    // A value of width 1 or 2 is moved to the top of the word before packing, so 0x85 packs as
    // 0x85000000 and 300 as 0x012C0000. Widths 3 and 16 append nothing.
    const Case cases[] = {
        {0x85, 1, {0x00, 0x00, 0x00, 0x28, 0x08}},
        {-1, 1, {0x00, 0x00, 0x00, 0x78, 0x0F}},  // wrapped to the byte FF
        {300, 2, {0x00, 0x00, 0x30, 0x09, 0x00}},
        {0xFFFF, 2, {0x00, 0x00, 0x7C, 0x7F, 0x0F}},
        {0x12345600, 4, {0x00, 0x2C, 0x51, 0x11, 0x01}},
        {5, 3, {}},
        {5, 16, {}},
    };
    for (const Case& c : cases) {
        Bytes out;
        appendPackedValue(out, c.value, c.width);
        EXPECT_EQ(out, c.expected) << c.value << " width " << c.width;
    }
}

TEST(SysexPacking, NameWordsStopAtTheFirstNulAndKeepSevenBits) {
    Bytes out;
    // The explicit length 12 carries the zero and the text behind it into the view; without it the
    // view would end at the zero and the case would prove nothing.
    packNameWords(out, std::string_view("Ab\0Z-ignored", 12));
    // Four words of five bytes go out even for this short name: 16 characters, filled up with
    // zeros.
    ASSERT_EQ(out.size(), 20u);
    EXPECT_EQ(unpackWord(out.data()), 0x41620000u);
    for (std::size_t i = 5; i < 20; ++i) EXPECT_EQ(out[i], 0) << i;

    out.clear();
    // The literal is split because a hex escape takes in all hex digits that follow, and B to F
    // would count. 0xC1 loses its top bit and goes out as 0x41, 'A'.
    packNameWords(out,
                  "\xC1"
                  "BCDEFGHIJKLMNOPQRSTU");  // 20 characters: only 16 go out
    ASSERT_EQ(out.size(), 20u);
    EXPECT_EQ(unpackWord(out.data()), 0x41424344u);
    // Offset 15 is the fourth word, characters 13 to 16: MNOP.
    EXPECT_EQ(unpackWord(out.data() + 15), 0x4D4E4F50u);
}

TEST(SysexAddressing, ObjectAddressesOfEveryKind) {
    struct Case {
        int kind, bank, program;
        SysexAddress expected;
    };
    // Sounds and drum kits put the program in X and the bank in Y. A performance is numbered bank
    // * 32 + program and split into seven-bit halves: 5 * 32 + 3 = 163 gives X 0x23, Y 1. The pair
    // 127, 127 is a case of its own, since the formula would give 4191 and so 0x5F, 0x20.
    const Case cases[] = {
        {kObjectSystem, 9, 9, {0, 0, 0}},
        {kObjectSound, 2, 10, {1, 10, 2}},
        {kObjectDrumKit, 1, 4, {3, 4, 1}},
        {kObjectPerformance, 5, 3, {2, 0x23, 1}},
        {kObjectPerformance, 127, 127, {2, 0x7F, 0x7F}},  // the edit buffer
        {kObjectPerformance, 127, 3, {2, 0x63, 0x1F}},
        {kObjectSound, 200, 130, {1, 130 & 0x7F, 200 & 0x7F}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(objectAddress(c.kind, c.bank, c.program), c.expected)
            << c.kind << " " << c.bank << " " << c.program;
}

TEST(SysexMessages, RequestsAndCommands) {
    struct Case {
        int type;
        int kind, bank, program;
        Bytes expected;
    };
    const Case cases[] = {
        {kSysexRequest,
         kObjectSystem,
         0,
         0,
         {0xF0, 0x0F, 0x09, 0x00, 0x05, 0x03, 0x00, 0x00, 0x00, 0xF7}},
        {kSysexRequest,
         kObjectSound,
         2,
         10,
         {0xF0, 0x0F, 0x09, 0x00, 0x05, 0x03, 0x01, 0x0A, 0x02, 0xF7}},
        {kSysexRequest,
         kObjectPerformance,
         127,
         127,
         {0xF0, 0x0F, 0x09, 0x00, 0x05, 0x03, 0x02, 0x7F, 0x7F, 0xF7}},
        {kSysexRequest,
         kObjectPerformance,
         5,
         3,
         {0xF0, 0x0F, 0x09, 0x00, 0x05, 0x03, 0x02, 0x23, 0x01, 0xF7}},
        {kSysexRequest,
         kObjectDrumKit,
         1,
         4,
         {0xF0, 0x0F, 0x09, 0x00, 0x05, 0x03, 0x03, 0x04, 0x01, 0xF7}},
        {kSysexRequestAlt,
         kObjectSound,
         0,
         1,
         {0xF0, 0x0F, 0x09, 0x00, 0x05, 0x01, 0x01, 0x01, 0x00, 0xF7}},
    };
    for (const Case& c : cases) {
        Bytes out;
        appendDumpRequest(out, kDevice5, c.type, objectAddress(c.kind, c.bank, c.program));
        EXPECT_EQ(out, c.expected) << c.kind;
    }

    Bytes out;
    // The last argument follows the address as two seven-bit halves, low first: 1 gives 01 00 and
    // 0x3FFF gives 7F 7F.
    appendCommand(out, kDevice5, kObjectSound, 3, 12, 1);
    EXPECT_EQ(out, (Bytes{0xF0, 0x0F, 0x09, 0x00, 0x05, 0x07, 0x01, 0x0C, 0x03, 0x01, 0x00, 0xF7}));
    out.clear();
    appendCommand(out, {4, 0x7F}, kObjectSound, 0, 0, 0x3FFF);
    EXPECT_EQ(out, (Bytes{0xF0, 0x0F, 0x09, 0x04, 0x7F, 0x07, 0x01, 0x00, 0x00, 0x7F, 0x7F, 0xF7}));
}

TEST(SysexMessages, EveryByteBetweenStartAndEndIsSevenBit) {
    Bytes out;
    // The arguments are out of range on purpose: the builders have to mask them, because a byte
    // with its top bit set inside a message would break it off.
    appendSysexHeader(out, {0xFF, 0xFF});
    appendCommand(out, {0x80, 0x81}, 0xFF, 0xFF, 0xFF, 0xFFFF);
    appendParameterMessage(out, {0x90, 0x90}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -1, 4, -1);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] != kSysexStart && out[i] != kSysexEnd) {
            EXPECT_LT(out[i], 0x80) << i;
        }
    }
}

Bytes dumpOf(const Bytes& body, SysexAddress address = {1, 10, 2}) {
    Bytes out;
    appendDumpMessage(out, kDevice5, address, body.data(), body.size());
    return out;
}

TEST(SysexDumpMessages, FrameHasLengthWordBodyChecksumAndEnd) {
    const Bytes body{0x01, 0x02, 0x03, 0x04, 0x05};
    const Bytes msg = dumpOf(body);
    // header 5, type, kind, X, Y, length 5, two words 10, checksum 2, F7
    ASSERT_EQ(msg.size(), 5u + 4 + 5 + 10 + 2 + 1);
    EXPECT_EQ(Bytes(msg.begin() + 5, msg.begin() + 14),
              (Bytes{0x02, 0x01, 0x0A, 0x02, 0x05, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Bytes(msg.begin() + 14, msg.begin() + 19), (Bytes{0x04, 0x06, 0x08, 0x08, 0x00}));
    EXPECT_EQ(Bytes(msg.begin() + 19, msg.begin() + 24), (Bytes{0x00, 0x00, 0x00, 0x28, 0x00}));
    // Only the packed body is summed: 26 for the first word and 0x28 for the second, 66 in all.
    // Including the length word would give 71.
    EXPECT_EQ(msg[24], 26 + 0x28);
    EXPECT_EQ(msg[25], 0);
    EXPECT_EQ(msg.back(), kSysexEnd);
}

TEST(SysexDumpMessages, ParsesWhatWasBuilt) {
    // 1 and 3 need padding that must not come back in the body, 4 and 28 fill their words exactly,
    // and 1398 ends two bytes into its 350th word.
    for (std::size_t length : {1u, 3u, 4u, 28u, 1398u}) {
        Bytes body(length);
        for (std::size_t i = 0; i < length; ++i) body[i] = static_cast<std::uint8_t>(i * 37 + 11);
        Bytes msg = dumpOf(body, {2, 0x7F, 0x7F});
        msg.push_back(0xF0);  // whatever follows is not looked at
        DumpMessage parsed;
        ASSERT_EQ(parseDumpMessage(msg.data(), msg.size(), parsed), DumpMessageError::None)
            << length;
        EXPECT_EQ(parsed.body, body);
        EXPECT_EQ(parsed.address, (SysexAddress{2, 0x7F, 0x7F}));
        EXPECT_EQ(parsed.header.deviceId, 5);
        EXPECT_EQ(parsed.type, kSysexDump);
        // size counts the message through its F7 and leaves out the extra F0, so a caller can step
        // on to whatever follows.
        EXPECT_EQ(parsed.size, msg.size() - 1);
    }
}

TEST(SysexDumpMessages, EveryTruncationIsRefusedWithoutReadingPastTheEnd) {
    const Bytes msg = dumpOf(Bytes(28, 0x5A));
    for (std::size_t n = 0; n < msg.size(); ++n) {
        // An exact-size copy: reading one byte past it is caught by the address sanitizer.
        const Bytes cut(msg.begin(), msg.begin() + static_cast<std::ptrdiff_t>(n));
        DumpMessage parsed;
        EXPECT_NE(parseDumpMessage(cut.data(), cut.size(), parsed), DumpMessageError::None) << n;
        EXPECT_TRUE(parsed.body.empty()) << n;
    }
}

TEST(SysexDumpMessages, RefusesDamagedMessages) {
    // Layout for the offsets below: header 0 to 4, type 5, kind 6, X 7, Y 8, length 9 to 13, body
    // 14 to 23, checksum 24 and 25, F7 26. The body sums to 2 * 257 = 514, sent as 02 04, so
    // writing 0 at 24 does change it.
    const Bytes good = dumpOf(Bytes(8, 0x33));
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
        DumpMessageError expected;
    };
    const Case cases[] = {
        {"manufacturer", 1, 0x10, DumpMessageError::NotDeviceMessage},
        {"device id", 4, 0x80, DumpMessageError::NotDeviceMessage},
        {"type", 5, kSysexParameter, DumpMessageError::NotDump},
        {"kind", 6, 4, DumpMessageError::BadAddress},
        {"address byte", 7, 0x80, DumpMessageError::BadAddress},
        {"length byte", 9, 0x81, DumpMessageError::NotSevenBit},
        {"body byte", 14, 0x80, DumpMessageError::NotSevenBit},
        {"body value", 14, 0x01, DumpMessageError::BadChecksum},
        {"checksum", 24, 0x00, DumpMessageError::BadChecksum},
        {"end", 26, 0xF0, DumpMessageError::MissingEnd},
    };
    for (const Case& c : cases) {
        Bytes msg = good;
        ASSERT_LT(c.at, msg.size());
        msg[c.at] = c.value;
        DumpMessage parsed;
        EXPECT_EQ(parseDumpMessage(msg.data(), msg.size(), parsed), c.expected) << c.what;
        EXPECT_TRUE(parsed.body.empty()) << c.what;
    }

    // A System dump must carry the address 00 00.
    Bytes system = dumpOf(Bytes(28, 1), {0, 0, 0});
    system[7] = 1;
    DumpMessage parsed;
    EXPECT_EQ(parseDumpMessage(system.data(), system.size(), parsed), DumpMessageError::BadAddress);

    // The other two dump type bytes are read like type 2.
    for (std::uint8_t type : {kSysexDumpAlt65, kSysexDumpAlt67}) {
        Bytes msg = good;
        // The type lies outside the checksum, so it can be changed without a new sum.
        msg[5] = type;
        EXPECT_EQ(parseDumpMessage(msg.data(), msg.size(), parsed), DumpMessageError::None);
        EXPECT_EQ(parsed.type, type);
    }
}

TEST(SysexDumpMessages, LengthWordIsNotTrusted) {
    Bytes msg = dumpOf(Bytes(8, 0x33));
    // Claim 4 GiB - 1 bytes: refused before anything is allocated.
    for (std::size_t i = 9; i < 13; ++i) msg[i] = 0x7F;
    // Four bytes of 7F and a last one of 0F unpack to 0xFFFFFFFF.
    msg[13] = 0x0F;
    DumpMessage parsed;
    EXPECT_EQ(parseDumpMessage(msg.data(), msg.size(), parsed), DumpMessageError::Truncated);

    // A zero length is no dump.
    msg = dumpOf(Bytes(8, 0x33));
    for (std::size_t i = 9; i < 14; ++i) msg[i] = 0;
    EXPECT_EQ(parseDumpMessage(msg.data(), msg.size(), parsed), DumpMessageError::EmptyBody);

    // A length shorter than the words sent leaves the extra words where the checksum should be.
    msg = dumpOf(Bytes(8, 0x33));
    // The first word alone sums to 257, while the next two bytes, 33 66, would read as a checksum
    // of 13107.
    msg[9] = 4;
    EXPECT_NE(parseDumpMessage(msg.data(), msg.size(), parsed), DumpMessageError::None);

    // A null pointer is refused even though the size claims 100 bytes.
    EXPECT_EQ(parseDumpMessage(nullptr, 100, parsed), DumpMessageError::NotDeviceMessage);
}

TEST(SysexDumpMessages, UnpackerNeedsWholeWords) {
    Bytes packed;
    const Bytes body{1, 2, 3, 4, 5, 6};
    const std::uint16_t sum = packSysexData(packed, body.data(), body.size());
    Bytes out;
    // Six bytes take two words, so ten packed bytes are consumed and the two padding bytes are
    // dropped from out.
    UnpackResult r = unpackSysexData(packed.data(), packed.size(), 6, out);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(out, body);
    EXPECT_EQ(r.consumed, 10u);
    EXPECT_EQ(r.sum, sum);

    // One packed byte is missing from the second word. out held six bytes from the call before and
    // must be emptied.
    r = unpackSysexData(packed.data(), packed.size() - 1, 6, out);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(out.empty());
    // Nine bytes would need three words, 15 packed bytes, and only 10 are there.
    r = unpackSysexData(packed.data(), packed.size(), 9, out);
    EXPECT_FALSE(r.ok);
}

}  // namespace
