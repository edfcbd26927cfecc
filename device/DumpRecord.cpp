/*
 * Moves values between the model and dump records as a DumpRecordMap directs, each entry giving an
 * offset, a width and a conversion. Writing goes from the source's plain value through the
 * conversion to big-endian bytes, and reading takes the same steps backwards into a sink. The
 * chunk functions wrap this with a header of length and tag. Entries whose form depends on the
 * insert-effect algorithm are passed over in both directions; the slot lookups and the device
 * table at the end serve the code that handles those.
 */
#include "device/DumpRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

bool DumpChunk::hasTag(std::string_view expected) const {
    // The stored tag has no terminator, so exactly 4 bytes are compared. The size test comes first
    // to keep memcmp inside `expected`; a three-letter tag never matches.
    return expected.size() == 4 && std::memcmp(tag, expected.data(), 4) == 0;
}

std::optional<DumpChunk> readDumpChunk(const std::uint8_t* body, std::size_t size,
                                       std::size_t offset) {
    // `offset > size` is tested first so that the unsigned subtraction cannot wrap. The length
    // read from the header is returned as found, not compared with `size`; that is left to callers
    // such as readChunkRecord.
    if (body == nullptr || offset > size || size - offset < kDumpChunkHeaderSize)
        return std::nullopt;
    const std::uint8_t* p = body + offset;
    DumpChunk chunk;
    chunk.length = readBigEndian(p, 4);
    std::memcpy(chunk.tag, p + 4, 4);
    return chunk;
}

void writeDumpChunkHeader(std::uint8_t* record, std::uint32_t length, std::string_view tag) {
    // Fills 8 bytes that the caller must provide: a length of 52 becomes 00 00 00 34, followed by
    // the tag, cut or padded with zeros to 4 bytes.
    writeBigEndian(record, length, 4);
    for (std::size_t i = 0; i < 4; ++i)
        record[4 + i] = i < tag.size() ? static_cast<std::uint8_t>(tag[i]) : 0;
}

std::optional<std::uint32_t> readDumpField(const std::uint8_t* body, std::size_t size,
                                           DumpField field, std::size_t base) {
    // A value wider than 4 bytes does not fit the result, so longer fields such as names need
    // their own reader.
    if (field.width > 4 || field.offset < 0 || body == nullptr) return std::nullopt;
    const std::size_t start = base + static_cast<std::size_t>(field.offset);
    // `start < base` catches an overflow of the addition. With a size of 10, a two-byte field at 8
    // is read and one at 9 is refused.
    if (start < base || start > size || size - start < field.width) return std::nullopt;
    return readBigEndian(body + start, field.width);
}

void writeBigEndian(std::uint8_t* destination, std::int64_t value, int width) {
    // The unsigned copy gives negative values their two's complement bytes: -2 in 2 bytes is FF
    // FE. Bits above the width are dropped without notice, so 300 in 1 byte becomes 0x2C.
    const auto bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < width; ++i)
        destination[i] = static_cast<std::uint8_t>(bits >> (8 * (width - 1 - i)));
}

// ---- Conversions ----

namespace {

// Entries for 0 .. 49 cents; -1 .. -49 are 256 minus the entry of the same magnitude, -50 is 128.
constexpr std::uint8_t kFineTunePositive[50] = {
    0,  3,  6,  8,  11, 14,  16,  19,  21,  24,  26,  29,  32,  34,  37,  39,  42,
    44, 47, 49, 52, 55, 57,  60,  62,  65,  67,  70,  72,  75,  78,  80,  83,  85,
    88, 90, 93, 96, 98, 101, 103, 106, 108, 111, 113, 116, 119, 121, 124, 126,
};

// The index 0 to 99 stands for -50 to 49 cents and must stay in that range. -50 needs its own case
// because the table ends at magnitude 49. Index 49 is -1 cent and gives 256 - 3 = 253.
constexpr std::uint8_t fineTuneEntry(int index) {
    const int cents = index - 50;
    if (cents == -50) return 128;
    if (cents < 0) return static_cast<std::uint8_t>(256 - kFineTunePositive[-cents]);
    return kFineTunePositive[cents];
}

// Sign-extends fields of 1 and 2 bytes, so 0xFF of width 1 is -1. Other widths are taken as 32
// bits: a three-byte 0xFFFFFF stays positive.
std::int32_t signedOfWidth(std::uint32_t raw, int width) {
    if (width == 1) return static_cast<std::int8_t>(raw & 0xFFu);
    if (width == 2) return static_cast<std::int16_t>(raw & 0xFFFFu);
    return static_cast<std::int32_t>(raw);
}

}  // namespace

std::uint8_t fineTuneCode(std::int32_t cents) {
    // A non-negative modulo, so that any value finds an entry.
    const int index = static_cast<int>(((std::int64_t{cents} + 50) % 100 + 100) % 100);
    return fineTuneEntry(index);
}

std::int32_t fineTuneCents(std::uint32_t code) {
    // The codes of the 100 entries all differ, so at most one index matches. A code that is in no
    // entry, such as 1, comes back unchanged as the number of cents.
    for (int i = 0; i < 100; ++i)
        if (fineTuneEntry(i) == code) return i - 50;
    return static_cast<std::int32_t>(code);
}

bool isInsertFXConversion(DumpConversion conversion) {
    // These four need the selected algorithm to be interpreted, which a map entry alone cannot
    // supply. The generic reader and writer use this test to leave such fields alone.
    switch (conversion) {
        case DumpConversion::AlgorithmBlock:
        case DumpConversion::SlotOrder:
        case DumpConversion::DestinationRange:
        case DumpConversion::AlgorithmParameter:
            return true;
        default:
            return false;
    }
}

std::int64_t dumpRawFromPlain(DumpConversion conversion, std::int32_t plain) {
    const std::int64_t v = plain;
    // Unmasked results may be negative and rely on writeBigEndian for their byte form: TwelveMinus
    // turns 13 into -1, stored as 0xFF in one byte. Bit and TriggerMode are not converted here but
    // in dumpFieldValue.
    switch (conversion) {
        case DumpConversion::TwelveMinus:
            return 12 - v;
        case DumpConversion::FourteenMinus:
            return (14 - v) & 0xFF;
        case DumpConversion::PlusSixtyFour:
            return v + 64;
        case DumpConversion::MinusOneWrapped:
            return (v - 1) & 0xFF;
        case DumpConversion::MinusOne:
            return v - 1;
        case DumpConversion::MinusSixteen:
            return v - 16;
        case DumpConversion::FineTune:
            return fineTuneCode(plain);
        default:
            return v;
    }
}

std::int32_t dumpPlainFromRaw(DumpConversion conversion, std::uint32_t raw, int width, int bit) {
    const std::int64_t r = raw;
    std::int64_t plain = r;
    switch (conversion) {
        case DumpConversion::TwelveMinus:
            // Sign extension undoes the negative case of the write side: 0xFF in one byte is -1,
            // and 12 - (-1) gives 13 again.
            plain = 12 - std::int64_t{signedOfWidth(raw, width)};
            break;
        case DumpConversion::FourteenMinus:
            // Raw values up to 14 come from plain 0 to 14; larger ones are differences that
            // wrapped at 256. Plain 16 is stored as 254, and 270 - 254 gives 16.
            plain = r <= 14 ? 14 - r : 270 - r;
            break;
        case DumpConversion::PlusSixtyFour:
            plain = r - 64;
            break;
        case DumpConversion::MinusOneWrapped:
            // Raw 0 to 2 stand for plain 1 to 3. Anything above is taken as wrapped, so 255 gives
            // 0 and 254 gives -1.
            plain = r <= 2 ? r + 1 : r - 255;
            break;
        case DumpConversion::MinusOne:
            plain = r + 1;
            break;
        case DumpConversion::MinusSixteen:
            plain = std::int64_t{signedOfWidth(raw, width)} + 16;
            break;
        case DumpConversion::Bit:
            plain = (raw >> (bit & 7)) & 1u;
            break;
        case DumpConversion::TriggerMode:
            plain = raw == 0x90 ? 1 : 0;
            break;
        case DumpConversion::FineTune:
            plain = fineTuneCents(raw);
            break;
        default:
            break;
    }
    return static_cast<std::int32_t>(plain);
}

std::int32_t signExtendDumpValue(std::int32_t value, int width, bool minimumNegative) {
    // The minimum decides how the same bits are read: 0xFFFE of width 2 is -2 if the range goes
    // below zero, otherwise 65534.
    if (!minimumNegative) return value;
    return signedOfWidth(static_cast<std::uint32_t>(value), width);
}

std::int32_t truncatePlain(double plain) {
    // Converting NaN or a number outside the int32 range would be undefined, so NaN becomes 0 and
    // the rest is held at the limits. Within the range the fraction is dropped toward zero: -1.7
    // gives -1.
    if (std::isnan(plain)) return 0;
    if (plain >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (plain <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(plain);
}

// ---- Names and wave codes ----

void writeDumpName(std::uint8_t* destination, std::string_view name) {
    // Fills the whole field in each case: the text up to its first zero character, reduced to 7
    // bits, then zeros over anything left from before. A name of full length is stored without a
    // terminator.
    std::size_t i = 0;
    for (; i < kDumpNameSize && i < name.size() && name[i] != '\0'; ++i)
        destination[i] = static_cast<std::uint8_t>(name[i] & 0x7F);
    for (; i < kDumpNameSize; ++i) destination[i] = 0;
}

void readDumpName(const std::uint8_t* source, char (&name)[kDumpNameSize + 1]) {
    std::memcpy(name, source, kDumpNameSize);
    name[kDumpNameSize] = '\0';
    // Strips from the end until a visible ASCII character is met, so trailing spaces, control
    // characters and bytes from 0x7F up disappear while spaces inside the name remain. The
    // count-down tests before it decrements, which lets the unsigned index reach 0 without
    // wrapping.
    for (std::size_t i = kDumpNameSize; i-- > 0;) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c >= 0x21 && c <= 0x7E) break;
        name[i] = '\0';
    }
}

void writeDumpWaveform(std::uint8_t* destination, DumpWaveform waveform) {
    // The two halves have opposite byte orders: waveLo is stored high byte first, waveHi low byte
    // first. 0x1234 and 0x5678 become 12 34 78 56, and readDumpWaveform must mirror this.
    destination[0] = static_cast<std::uint8_t>(waveform.waveLo >> 8);
    destination[1] = static_cast<std::uint8_t>(waveform.waveLo);
    destination[2] = static_cast<std::uint8_t>(waveform.waveHi);
    destination[3] = static_cast<std::uint8_t>(waveform.waveHi >> 8);
}

DumpWaveform readDumpWaveform(const std::uint8_t* source) {
    return {static_cast<std::uint16_t>((source[0] << 8) | source[1]),
            static_cast<std::uint16_t>(source[2] | (source[3] << 8))};
}

// ---- Record maps ----

const DumpMapEntry* DumpRecordMap::find(std::int32_t key) const {
    // The first entry with the key wins. The pointer refers to the map's own entry, so it must not
    // outlive the map's entries.
    for (const DumpMapEntry& e : entries_)
        if (e.id == key) return &e;
    return nullptr;
}

std::optional<DumpField> DumpRecordMap::field(std::int32_t key) const {
    const DumpMapEntry* e = find(key);
    if (e == nullptr) return std::nullopt;
    return e->field;
}

std::optional<std::int64_t> dumpFieldValue(const DumpRecordMap& map, const DumpMapEntry& entry,
                                           const DumpValueSource& source, int instance) {
    switch (entry.conversion) {
        case DumpConversion::Name:
        case DumpConversion::Waveform:
            return std::nullopt;
        case DumpConversion::Bit: {
            // Collects the bits of all entries at this offset, so each of them yields the same
            // complete byte. With only its own bit, every entry written would erase the ones
            // before it. Bits 0 and 3 set give 0x09.
            std::int64_t byte = 0;
            for (const DumpMapEntry& e : map.entries())
                if (e.conversion == DumpConversion::Bit && e.field.offset == entry.field.offset &&
                    source.normalizedValue(map.idOf(e.id, instance)) != 0.0)
                    byte |= std::int64_t{1} << (e.bit & 7);
            return byte;
        }
        case DumpConversion::TriggerMode:
            return source.normalizedValue(map.idOf(entry.id, instance)) != 0.0 ? 0x90 : 0x80;
        default:
            if (isInsertFXConversion(entry.conversion)) return std::nullopt;
            return dumpRawFromPlain(entry.conversion,
                                    truncatePlain(source.plainValue(map.idOf(entry.id, instance))));
    }
}

bool writeDumpRecord(const DumpRecordMap& map, const DumpValueSource& source, std::uint8_t* record,
                     std::size_t size, int instance) {
    // One check against the map's extent covers all entries, and it comes before any write. Bytes
    // that no entry describes keep their content.
    if (record == nullptr || size < map.extent()) return false;
    for (const DumpMapEntry& e : map.entries()) {
        std::uint8_t* at = record + e.field.offset;
        const std::int32_t id = map.idOf(e.id, instance);
        if (e.conversion == DumpConversion::Name) {
            writeDumpName(at, source.nameValue(id));
        } else if (e.conversion == DumpConversion::Waveform) {
            writeDumpWaveform(at, source.waveformValue(id));
        } else if (e.field.width <= 4) {
            // Names and waveforms are handled above, so an empty result here means an
            // insert-effect field; its bytes are left for other code to fill.
            if (const auto value = dumpFieldValue(map, e, source, instance))
                writeBigEndian(at, *value, e.field.width);
        }
    }
    return true;
}

bool readDumpRecord(const DumpRecordMap& map, const std::uint8_t* record, std::size_t size,
                    DumpValueSink& sink, int instance) {
    if (record == nullptr || size < map.extent()) return false;
    for (const DumpMapEntry& e : map.entries()) {
        const std::uint8_t* at = record + e.field.offset;
        const std::int32_t id = map.idOf(e.id, instance);
        if (e.conversion == DumpConversion::Name) {
            char name[kDumpNameSize + 1];
            readDumpName(at, name);
            sink.setNameValue(id, name);
        } else if (e.conversion == DumpConversion::Waveform) {
            sink.setWaveformValue(id, readDumpWaveform(at));
        } else if (!isInsertFXConversion(e.conversion)) {
            // The extent check above keeps every field inside the record.
            if (const auto raw = readDumpField(record, size, e.field))
                sink.setParameterFromRawValue(
                    id, dumpPlainFromRaw(e.conversion, *raw, e.field.width, e.bit), e.field.width);
        }
    }
    return true;
}

bool writeChunkRecord(const DumpRecordMap& map, std::string_view tag, const DumpValueSource& source,
                      std::uint8_t* record, std::size_t length) {
    if (record == nullptr || length < kDumpChunkHeaderSize || length < map.extent()) return false;
    // Clears the whole record before the header and fields go in, so gaps between fields read as
    // zero. Anything written into the record by other code, such as the insert-effect fields, has
    // to come after this call.
    std::memset(record, 0, length);
    writeDumpChunkHeader(record, static_cast<std::uint32_t>(length), tag);
    return writeDumpRecord(map, source, record, length);
}

bool readChunkRecord(const DumpRecordMap& map, std::string_view tag, std::size_t length,
                     const std::uint8_t* body, std::size_t size, DumpValueSink& sink) {
    // The size, the length in the header and the tag must all agree before a value is passed on,
    // so a false result means the sink has received nothing.
    if (size != length) return false;
    const auto chunk = readDumpChunk(body, size, 0);
    if (!chunk || chunk->length != length || !chunk->hasTag(tag)) return false;
    return readDumpRecord(map, body, size, sink);
}

// ---- Insert-effect slots ----

int insertFXSlotOfParameter(const InsertFXSlotLayout& layout, int j) {
    // Without an order table, or for an index outside the table or the parameter count, the index
    // is its own slot. That also lets a destination of -1 pass through as -1.
    if (!layout.order.empty() && layout.parameterCount > 0 && j >= 0 && j < layout.parameterCount &&
        static_cast<std::size_t>(j) < layout.order.size())
        return layout.order[static_cast<std::size_t>(j)];
    return j;
}

int insertFXParameterOfSlot(const InsertFXSlotLayout& layout, int s) {
    // A number outside the device's slots is returned unchanged, so callers must still compare the
    // result with the parameter count.
    if (layout.order.empty() || s < 0 || s >= layout.slotCount) return s;
    const std::size_t count =
        std::min(layout.order.size(), static_cast<std::size_t>(std::max(layout.parameterCount, 0)));
    // If two parameters share the slot, the lower index is found. -1 means that no parameter lives
    // there.
    for (std::size_t j = 0; j < count; ++j)
        if (layout.order[j] == s) return static_cast<int>(j);
    return -1;
}

// The row number is the algorithm number, so rows must not be moved or inserted in between. Each
// row holds the slot count and the two identifier halves, and no two rows have the same pair of
// halves.
const InsertFXDeviceColumns insertFXDeviceColumns[kInsertFXAlgorithmCount] = {
    {12, 0x0012, 0x0005}, {21, 0x0001, 0x0002}, {21, 0x0001, 0x0004}, {21, 0x0001, 0x0005},
    {12, 0x0001, 0x0006}, {12, 0x0001, 0x0007}, {21, 0x0001, 0x0008}, {21, 0x0001, 0x0009},
    {18, 0x0001, 0x000A}, {5, 0x0004, 0x0001},  {14, 0x0004, 0x0002}, {13, 0x001E, 0x000C},
    {15, 0x001E, 0x000D}, {14, 0x001E, 0x000E}, {12, 0x001E, 0x0004}, {14, 0x001E, 0x0005},
    {14, 0x001E, 0x0006}, {16, 0x001E, 0x0008}, {16, 0x001E, 0x0007}, {22, 0x001E, 0x0000},
    {23, 0x001E, 0x0002}, {23, 0x001E, 0x0003}, {25, 0x001E, 0x0001}, {23, 0x0003, 0x0000},
    {26, 0x001E, 0x0009}, {27, 0x001E, 0x000A}, {27, 0x001E, 0x000B}, {13, 0x000E, 0x0000},
    {19, 0x0013, 0x0004}, {31, 0x0013, 0x0001}, {16, 0x0016, 0x0000}, {20, 0x0013, 0x0002},
    {25, 0x0013, 0x0003}, {32, 0x0010, 0x0000}, {14, 0x000F, 0x0000}, {31, 0x0011, 0x0003},
    {31, 0x0011, 0x0001}, {32, 0x0011, 0x0002}, {23, 0x000A, 0x0002}, {32, 0x0011, 0x0000},
};

int insertFXAlgorithmFromIdentifier(std::uint16_t high, std::uint16_t low) {
    // Both halves are compared because many rows share a high half such as 0x001E. What to do with
    // -1 is up to the caller: readInsertFXAlgorithm falls back to 0, applyInsertFXMessageValue
    // passes the received number on.
    for (int a = 0; a < kInsertFXAlgorithmCount; ++a)
        if (insertFXDeviceColumns[a].identifierHigh == high &&
            insertFXDeviceColumns[a].identifierLow == low)
            return a;
    return -1;
}
