/*
 * Checks dump encoding and decoding from the bottom up: single-value conversions and sign
 * handling, then names, wave codes and chunk headers, then whole records driven by a table of
 * entries, and last the slot orders of insert effects. In the record tests one DumpTestModel is
 * the source that a writer turns into bytes, and a fresh one is the sink that the matching reader
 * fills. The sink's applied counter tells how many values arrived, so a refused read has to leave
 * it at 0. Record buffers start out filled with a marker such as 0xEE, which exposes bytes the
 * writer left alone.
 */
#include "device/DumpRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "DumpTestModel.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using C = DumpConversion;

TEST(DumpConversions, WriterAndReaderOfEachRule) {
    struct Case {
        C conversion;
        int width;
        std::int32_t plain;
        std::uint32_t raw;  // the low 8 * width bits the record holds
    };
    // Rows sit at the edges where a result leaves the byte. FourteenMinus of 26 is -12, stored as
    // 244, and reading 244 has to give 26 again, not 14 - 244.
    const Case cases[] = {
        {C::Plain, 2, 300, 300},         {C::PlusSixtyFour, 1, -64, 0},
        {C::PlusSixtyFour, 1, 63, 127},  {C::FourteenMinus, 1, 15, 255},
        {C::FourteenMinus, 1, 0, 14},    {C::FourteenMinus, 1, 26, 244},
        {C::MinusOneWrapped, 1, 0, 255}, {C::MinusOneWrapped, 1, 3, 2},
        {C::MinusOne, 2, 1, 0},          {C::MinusOne, 2, 16, 15},
        {C::TwelveMinus, 1, 2, 10},      {C::TwelveMinus, 1, 12, 0},
        {C::TwelveMinus, 1, 24, 244},  // 12 - 24 stored as the byte F4
        {C::MinusSixteen, 1, 16, 0},     {C::MinusSixteen, 1, 33, 17},
        {C::MinusSixteen, 1, 0, 240},  // 0 - 16 stored as the byte F0
        {C::FineTune, 1, 0, 0},          {C::FineTune, 1, -1, 253},
        {C::FineTune, 1, -10, 230},      {C::FineTune, 1, -50, 128},
        {C::FineTune, 1, 49, 126},
    };
    for (const Case& c : cases) {
        const std::int64_t raw = dumpRawFromPlain(c.conversion, c.plain);
        // The writer's result is signed and not yet cut to the field, so -12 has to be masked to
        // 0xF4 before it can equal the raw column.
        const std::uint32_t stored =
            static_cast<std::uint32_t>(raw) & (c.width == 1 ? 0xFFu : 0xFFFFu);
        EXPECT_EQ(stored, c.raw) << static_cast<int>(c.conversion) << " plain " << c.plain;
        EXPECT_EQ(dumpPlainFromRaw(c.conversion, c.raw, c.width), c.plain)
            << static_cast<int>(c.conversion) << " raw " << c.raw;
    }
}

// Raw values that the table above does not produce from a plain value. TriggerMode reads as 1 for
// 0x90 but as 0 for the neighbours 0x80 and 0x91, so it compares the whole byte. For Bit the last
// argument is the bit number: 0x42 has bits 1 and 6 set, hence 1 for bit 1 and 0 for bit 2.
TEST(DumpConversions, ReadersOfDeviceOnlyValues) {
    EXPECT_EQ(dumpPlainFromRaw(C::FineTune, 1, 1), 1);  // not in the table: passes unchanged
    EXPECT_EQ(dumpPlainFromRaw(C::FineTune, 0xFD, 1), -1);
    EXPECT_EQ(dumpPlainFromRaw(C::TwelveMinus, 0, 1), 12);
    EXPECT_EQ(dumpPlainFromRaw(C::TriggerMode, 0x90, 1), 1);
    EXPECT_EQ(dumpPlainFromRaw(C::TriggerMode, 0x80, 1), 0);
    EXPECT_EQ(dumpPlainFromRaw(C::TriggerMode, 0x91, 1), 0);
    EXPECT_EQ(dumpPlainFromRaw(C::Bit, 0x42, 1, 1), 1);
    EXPECT_EQ(dumpPlainFromRaw(C::Bit, 0x42, 1, 2), 0);
    // Fine tune of any integer finds an entry (plain values outside -50..49 wrap around).
    EXPECT_EQ(fineTuneCode(-51), fineTuneCode(49));
    // 150 lies two whole turns of 100 above -50, so both share one code.
    EXPECT_EQ(fineTuneCode(150), fineTuneCode(50 - 100));
    // The position in the table is (plain + 50) mod 100 taken as non-negative. A bare % would give
    // -98 here; position 2 belongs to plain -48.
    EXPECT_EQ(fineTuneCode(INT32_MIN), fineTuneCode(-48));  // -2147483598 mod 100 = 2
}

// The same byte 0xC0 is -64 or 192 depending only on whether the parameter's minimum is below
// zero. A value that is already negative, as a conversion may deliver it, must come through
// unchanged.
TEST(DumpConversions, SignRuleFollowsTheParameterMinimum) {
    EXPECT_EQ(signExtendDumpValue(0xC0, 1, true), -64);
    EXPECT_EQ(signExtendDumpValue(0xC0, 1, false), 0xC0);
    EXPECT_EQ(signExtendDumpValue(0xFFFF, 2, true), -1);
    EXPECT_EQ(signExtendDumpValue(-50, 1, true), -50);
    EXPECT_EQ(signExtendDumpValue(-5, 4, true), -5);
    // Truncation goes towards zero, and values outside the 32-bit range stop at its ends. NaN
    // becomes 0, since converting it to an integer directly is undefined in C++.
    EXPECT_EQ(truncatePlain(-2.9), -2);
    EXPECT_EQ(truncatePlain(1e12), INT32_MAX);
    EXPECT_EQ(truncatePlain(-1e12), INT32_MIN);
    EXPECT_EQ(truncatePlain(std::nan("")), 0);
}

TEST(DumpNames, WrittenWithZerosAndReadTrimmed) {
    std::uint8_t field[16];
    writeDumpName(field, "Pi");
    EXPECT_EQ(Bytes(field, field + 16),
              (Bytes{'P', 'i', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The explicit length 3 puts the zero and the B inside the view; a plain literal would end at
    // A. Byte 2 staying 0 shows that the name stops at the embedded zero.
    writeDumpName(field, std::string_view("A\0B", 3));
    EXPECT_EQ(field[2], 0);
    // 0xC1 loses its top bit and becomes 0x41. Of the 20 characters, 16 fit: four up to Z, ten
    // digits, then a and b, so a full field carries no terminator.
    writeDumpName(field, "\xC1XYZ0123456789abcdef");
    EXPECT_EQ(field[0], 0x41);
    EXPECT_EQ(field[15], 'b');

    // The padding mixes spaces, a byte above 0x7F and zeros, and all of it has to go for the
    // result to be "Piano".
    const std::uint8_t received[16] = {'P',  'i', 'a', 'n', 'o', ' ', ' ', ' ',
                                       0x9C, 0,   0,   0,   0,   0,   0,   0};
    char name[17];
    readDumpName(received, name);
    EXPECT_STREQ(name, "Piano");

    // A space inside the name survives, unlike trailing ones. With all 16 bytes used, the
    // terminator needs the 17th element of the buffer.
    const std::uint8_t inner[16] = {'A', ' ', 'B', 'C', 'D', 'E', 'F', 'G',
                                    'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O'};
    readDumpName(inner, name);
    EXPECT_STREQ(name, "A BCDEFGHIJKLMNO");  // 16 characters, terminated
}

TEST(DumpWaveforms, WaveLoBigEndianThenWaveHiLittleEndian) {
    std::uint8_t field[4];
    writeDumpWaveform(field, {0x1234, 0x0056});
    EXPECT_EQ(Bytes(field, field + 4), (Bytes{0x12, 0x34, 0x56, 0x00}));
    EXPECT_EQ(readDumpWaveform(field), (DumpWaveform{0x1234, 0x0056}));
}

// Offsets are tested right at the end of a 12-byte body: a header of 8 bytes still fits at 4 but
// not at 5. At 4 the tag bytes are taken as the length, so success means only that the header
// fits, not that the declared length does.
TEST(DumpChunks, HeadersAndFieldsAreReadOnlyInsideTheBody) {
    Bytes body(12, 0);
    writeDumpChunkHeader(body.data(), 12, "ABCD");
    EXPECT_EQ(Bytes(body.begin(), body.begin() + 8), (Bytes{0, 0, 0, 12, 'A', 'B', 'C', 'D'}));
    auto chunk = readDumpChunk(body.data(), body.size(), 0);
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->length, 12u);
    EXPECT_TRUE(chunk->hasTag("ABCD"));
    EXPECT_FALSE(chunk->hasTag("ABC"));
    EXPECT_TRUE(readDumpChunk(body.data(), body.size(), 4));
    EXPECT_FALSE(readDumpChunk(body.data(), body.size(), 5));
    // Adding 8 to SIZE_MAX would wrap round to 7 and look valid, so the bounds check must not rely
    // on that sum.
    EXPECT_FALSE(readDumpChunk(body.data(), body.size(), SIZE_MAX));

    body[10] = 0x01;
    body[11] = 0x2C;
    EXPECT_EQ(readDumpField(body.data(), body.size(), {10, 2}), 300u);
    // The third argument is a base added to the field's offset: 8 + 2 reaches the same bytes 10
    // and 11, 0x012C = 300.
    EXPECT_EQ(readDumpField(body.data(), body.size(), {2, 2}, 8), 300u);
    EXPECT_EQ(readDumpField(body.data(), body.size(), {0, 0}), 0u);
    EXPECT_FALSE(readDumpField(body.data(), body.size(), {11, 2}));
    EXPECT_FALSE(readDumpField(body.data(), body.size(), {-1, 1}));
    EXPECT_FALSE(readDumpField(body.data(), body.size(), {0, 16}));
    // Base plus offset wraps to 0 here, which would read the first byte if the sum were not
    // guarded.
    EXPECT_FALSE(readDumpField(body.data(), body.size(), {1, 1}, SIZE_MAX));
}

// A record with every kind of field the engine handles; the second instance's identifiers are 100
// higher, but the name's and the wave code's only 1.
constexpr DumpMapEntry kEntries[] = {
    {1, {0, 1}, C::Plain, 0},
    {2, {1, 2}, C::PlusSixtyFour, 0},
    {3, {3, 1}, C::Bit, 0},
    {4, {3, 1}, C::Bit, 2},
    {5, {4, 1}, C::TriggerMode, 0},
    {6, {5, 20}, C::AlgorithmBlock, 0},
    {7, {25, 2}, C::AlgorithmParameter, 0},
    {8, {27, 4}, C::Waveform, 0},
    {9, {31, 16}, C::Name, 0},
};
// For instance 1, key 3 becomes 103 while key 9 becomes 10. Identifier 9 is then the wave code of
// instance 1 and also the name of instance 0; the model keeps names and wave codes in separate
// tables, so they do not collide.
std::int32_t testInstanceId(std::int32_t key, int n) {
    return key >= 8 ? key + n : key + 100 * n;
}
const DumpRecordMap kTestMap{kEntries, testInstanceId};

TEST(DumpRecords, WritesAndReadsEveryFieldOfAnInstance) {
    // The extent is the end of the furthest field: the name starts at 31 and takes 16 bytes.
    ASSERT_EQ(kTestMap.extent(), 47u);
    DumpTestModel model;
    model.plain[101] = 7;
    model.plain[102] = -3;
    model.setRange(102, -64, 63);
    model.plain[103] = 1;
    model.plain[104] = 1;
    model.plain[105] = 1;
    model.plain[4] = 1;  // instance 0: not written for instance 1
    model.waveforms[9] = {500, 3};
    model.names[10] = "Layer";

    Bytes record(47, 0xEE);
    ASSERT_TRUE(writeDumpRecord(kTestMap, model, record.data(), record.size(), 1));
    EXPECT_EQ(record[0], 7);
    EXPECT_EQ(record[1], 0);
    EXPECT_EQ(record[2], 61);
    EXPECT_EQ(record[3], 0x05);  // bits 0 and 2; bits no entry owns are 0
    EXPECT_EQ(record[4], 0x90);
    EXPECT_EQ(record[5], 0xEE);  // insert-effect fields are the product's
    EXPECT_EQ(record[25], 0xEE);
    EXPECT_EQ(readDumpWaveform(record.data() + 27), (DumpWaveform{500, 3}));
    EXPECT_EQ(record[31], 'L');
    EXPECT_EQ(record[46], 0);

    DumpTestModel received;
    // The sink applies its own sign rule, which looks at the minimum of the range, so the
    // receiving model needs the range as well for -3 to arrive as a signed value.
    received.setRange(102, -64, 63);
    ASSERT_TRUE(readDumpRecord(kTestMap, record.data(), record.size(), received, 1));
    EXPECT_EQ(received.plain[101], 7);
    EXPECT_EQ(received.plain[102], -3);
    EXPECT_EQ(received.plain[103], 1);
    EXPECT_EQ(received.plain[104], 1);
    EXPECT_EQ(received.plain[105], 1);
    EXPECT_EQ(received.waveforms[9], (DumpWaveform{500, 3}));
    EXPECT_EQ(received.names[10], "Layer");
    // Nine entries less the AlgorithmBlock and the AlgorithmParameter.
    EXPECT_EQ(received.applied, 7);  // the two insert-effect fields are left alone
}

// Sizes 0 to 46 are one byte or more short of the extent. Fields near the start would still fit,
// yet neither the buffer nor the model may change, so the size has to be checked before the first
// field is handled.
TEST(DumpRecords, ARecordShorterThanItsMapIsRefusedWhole) {
    DumpTestModel model;
    for (std::size_t size = 0; size < kTestMap.extent(); ++size) {
        Bytes record(size, 0x11);
        EXPECT_FALSE(readDumpRecord(kTestMap, record.data(), record.size(), model)) << size;
        EXPECT_FALSE(writeDumpRecord(kTestMap, model, record.data(), record.size())) << size;
        EXPECT_EQ(record, Bytes(size, 0x11)) << size;
    }
    EXPECT_EQ(model.applied, 0);
}

TEST(DumpRecords, ChunkRecordNeedsExactLengthAndTag) {
    // Offsets count from the start of the chunk, so 8 is the first byte after the length and tag.
    constexpr DumpMapEntry entries[] = {{1, {8, 1}, C::Plain, 0}, {2, {9, 1}, C::TwelveMinus, 0}};
    const DumpRecordMap map{entries};
    DumpTestModel model;
    model.plain[1] = 42;
    model.plain[2] = 24;
    Bytes chunk(12, 0xEE);
    ASSERT_TRUE(writeChunkRecord(map, "TST1", model, chunk.data(), chunk.size()));
    // The length field holds the size of the chunk, 12, although the map ends at 10; the two bytes
    // behind it are cleared to 0. Plain 24 is stored as 12 - 24 = -12, the byte 0xF4.
    EXPECT_EQ(chunk, (Bytes{0, 0, 0, 12, 'T', 'S', 'T', '1', 42, 0xF4, 0, 0}));
    EXPECT_FALSE(writeChunkRecord(map, "TST1", model, chunk.data(), 9));

    DumpTestModel received;
    ASSERT_TRUE(readChunkRecord(map, "TST1", 12, chunk.data(), chunk.size(), received));
    EXPECT_EQ(received.plain[1], 42);
    EXPECT_EQ(received.plain[2], 24);

    // One model serves the three refusals: a spare byte at the end, a different tag, and a
    // declared length of 13 in 12 bytes. A single value applied by any of them would show in the
    // counter.
    DumpTestModel refused;
    Bytes longer = chunk;
    longer.push_back(0);
    EXPECT_FALSE(readChunkRecord(map, "TST1", 12, longer.data(), longer.size(), refused));
    EXPECT_FALSE(readChunkRecord(map, "TST2", 12, chunk.data(), chunk.size(), refused));
    Bytes wrongLength = chunk;
    wrongLength[3] = 13;
    EXPECT_FALSE(readChunkRecord(map, "TST1", 12, wrongLength.data(), 12, refused));
    EXPECT_EQ(refused.applied, 0);
}

TEST(DumpRecords, FieldValueOfABitIsTheWholeSharedByte) {
    DumpTestModel model;
    model.plain[3] = 0;
    model.plain[4] = 1;
    // Key 3 itself is 0, but bit 2 of the same byte belongs to key 4, which is 1, so the answer is
    // 0x04. Sending only the requested bit would clear its neighbour.
    const auto value = dumpFieldValue(kTestMap, *kTestMap.find(3), model);
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, 0x04);
    // A name and an insert-effect parameter yield no value here, so the caller has to test the
    // result before using it.
    EXPECT_FALSE(dumpFieldValue(kTestMap, *kTestMap.find(9), model));
    EXPECT_FALSE(dumpFieldValue(kTestMap, *kTestMap.find(7), model));
    EXPECT_EQ(kTestMap.find(99), nullptr);
    EXPECT_EQ(kTestMap.field(2)->offset, 1);
}

TEST(InsertFXSlots, OrderListsWithRepeatedAndEmptySlots) {
    // "Guitar Amp": slot 5 twice (parameters 0 and 10), slot 4 never.
    constexpr std::int8_t guitarAmp[] = {5,  7,  8,  9,  10, 0,  1,  6,  2,  3,  5,
                                         12, 14, 15, 16, 17, 18, 19, 13, 11, 20, 21,
                                         22, 23, 24, 25, 26, 27, 28, 29, 30};
    // The order list is indexed by parameter and holds slots; the two numbers are the parameter
    // count and the slot count. Going back from a slot takes the first match, so slot 5 gives
    // parameter 0 and not 10.
    const InsertFXSlotLayout amp{guitarAmp, 31, 31};
    EXPECT_EQ(insertFXSlotOfParameter(amp, 0), 5);
    EXPECT_EQ(insertFXSlotOfParameter(amp, 10), 5);
    EXPECT_EQ(insertFXParameterOfSlot(amp, 5), 0);
    EXPECT_EQ(insertFXParameterOfSlot(amp, 4), -1);
    EXPECT_EQ(insertFXSlotOfParameter(amp, 31), 31);  // past the count: itself
    EXPECT_EQ(insertFXSlotOfParameter(amp, -1), -1);

    // "Gated Reverb": 17 parameters in 18 slots; slot 2 is empty, the last parameter in slot 17.
    constexpr std::int8_t gated[] = {6, 7, 8, 9, 10, 0, 1, 3, 4, 5, 11, 12, 13, 14, 15, 16, 17};
    const InsertFXSlotLayout reverb{gated, 17, 18};
    EXPECT_EQ(insertFXSlotOfParameter(reverb, 16), 17);
    EXPECT_EQ(insertFXParameterOfSlot(reverb, 17), 16);
    EXPECT_EQ(insertFXParameterOfSlot(reverb, 2), -1);
    // Slot 18 lies past the 18 slots and maps to itself, whereas the empty slot 2 inside them
    // gives -1.
    EXPECT_EQ(insertFXParameterOfSlot(reverb, 18), 18);

    // With an empty order list, parameter and slot numbers are the same.
    const InsertFXSlotLayout plain{{}, 5, 5};
    EXPECT_EQ(insertFXSlotOfParameter(plain, 3), 3);
    EXPECT_EQ(insertFXParameterOfSlot(plain, 3), 3);
}

TEST(InsertFXSlots, AlgorithmsByDeviceIdentifier) {
    EXPECT_EQ(insertFXAlgorithmFromIdentifier(0x0012, 0x0005), 0);
    EXPECT_EQ(insertFXAlgorithmFromIdentifier(0x0004, 0x0001), 9);
    EXPECT_EQ(insertFXAlgorithmFromIdentifier(0x0011, 0x0000), 39);
    // The two words of algorithm 0 lead to no match when one is changed, so both take part in the
    // lookup; -1 means no algorithm.
    EXPECT_EQ(insertFXAlgorithmFromIdentifier(0x0005, 0x0012), -1);
    // Despite its name this sums the slots of every algorithm, not just the surplus. "Gated
    // Reverb" with 17 parameters in 18 slots is one of the six that add the extra 6.
    int extra = 0;
    for (const InsertFXDeviceColumns& c : insertFXDeviceColumns) extra += c.slotCount;
    EXPECT_EQ(extra, 801 + 6);  // six algorithms keep one slot more than parameters
}

}  // namespace
