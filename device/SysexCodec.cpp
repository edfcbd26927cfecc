/*
 * Builds sysex messages for dumps, requests, commands and parameter changes, and parses dump
 * messages back. Body data travels in packed words: four bytes make one big-endian 32-bit word,
 * sent as five bytes with the lowest seven bits first. The message builders append to the buffer
 * they are given, so the order of calls is the order on the wire. Coming in, parseDumpMessage
 * checks header, type and address, then readPackedBlock checks length, checksum and end byte
 * around unpackSysexData, which restores the body.
 */
#include "device/SysexCodec.h"

#include "device/DumpRecord.h"

namespace {

// MIDI data bytes must stay below 0x80. A larger value loses its upper bits here instead of being
// refused.
constexpr std::uint8_t low7(int value) {
    return static_cast<std::uint8_t>(value & 0x7F);
}

// Writes one packed word into five bytes and returns their sum.
unsigned writeWordSummed(std::uint8_t* out, std::uint32_t word) {
    // 0x12345678 becomes 78 2C 51 11 01 in hex, and the returned sum is 120 + 44 + 81 + 17 + 1 =
    // 263. The fifth byte carries only the top four bits of the word.
    out[0] = static_cast<std::uint8_t>(word & 0x7F);
    out[1] = static_cast<std::uint8_t>((word >> 7) & 0x7F);
    out[2] = static_cast<std::uint8_t>((word >> 14) & 0x7F);
    out[3] = static_cast<std::uint8_t>((word >> 21) & 0x7F);
    out[4] = static_cast<std::uint8_t>(word >> 28);
    return unsigned{out[0]} + out[1] + out[2] + out[3] + out[4];
}

}  // namespace

// A system object ignores bank and program and keeps X and Y at their defaults; parseDumpMessage
// refuses a system address where they are not 0.
SysexAddress objectAddress(int kind, int bank, int program) {
    SysexAddress address;
    address.kind = low7(kind);
    switch (kind) {
        case kObjectSystem:
            break;
        case kObjectPerformance:
            // This pair needs its own case, because the formula below would turn it into X 95 and
            // Y 31.
            if (bank == 127 && program == 127) {
                address.x = 0x7F;
                address.y = 0x7F;
            } else {
                // Four banks of 32 performances share one Y; the bank's place among them is in X.
                const int banks = bank & 3;
                // Bank 6, program 5 gives X = 2 * 32 + 5 = 69 and Y = 6 >> 2 = 1.
                address.x = low7(banks * 32 + program);
                address.y = low7(bank >> 2);
            }
            break;
        default:
            address.x = low7(program);
            address.y = low7(bank);
            break;
    }
    return address;
}

// For a performance at X 69, Y 1 this gives bank 69 / 32 + 4 = 6 and program 69 % 32 = 5. Other
// kinds carry the program in X and the bank in Y unchanged.
SysexBankProgram objectBankProgram(int kind, int x, int y) {
    if (kind == kObjectPerformance) return {x / 32 + 4 * y, x % 32};
    return {y, x};
}

void appendSysexHeader(SysexBytes& destination, SysexHeader header) {
    destination.insert(destination.end(), {kSysexStart, kSysexManufacturer, kSysexFamily,
                                           low7(header.model), low7(header.deviceId)});
}

void appendPackedWord(SysexBytes& destination, std::uint32_t word) {
    // Grow first, then take the address: the resize may move the storage.
    destination.resize(destination.size() + kPackedWordSize);
    writeWordSummed(destination.data() + destination.size() - kPackedWordSize, word);
}

// Reads five bytes without a bounds check and masks off stray high bits, so callers that must
// reject such bytes test them with allSevenBit beforehand.
std::uint32_t unpackWord(const std::uint8_t* packed) {
    return std::uint32_t{packed[0] & 0x7Fu} | (std::uint32_t{packed[1] & 0x7Fu} << 7) |
           (std::uint32_t{packed[2] & 0x7Fu} << 14) | (std::uint32_t{packed[3] & 0x7Fu} << 21) |
           (std::uint32_t{packed[4] & 0x0Fu} << 28);
}

// Returns the checksum of the packed bytes, not of the source; the caller has to append it. A null
// or empty source adds nothing and gives 0.
std::uint16_t packSysexData(SysexBytes& destination, const std::uint8_t* source,
                            std::size_t count) {
    if (source == nullptr || count == 0) return 0;
    // Rounds up to whole words: 5 source bytes take 2 words, so 10 packed bytes.
    const std::size_t words = (count + 3) / 4;
    const std::size_t start = destination.size();
    destination.resize(start + words * kPackedWordSize);
    std::uint8_t* out = destination.data() + start;
    unsigned sum = 0;
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4, out += kPackedWordSize)
        sum += writeWordSummed(out, readBigEndian(source + i, 4));
    if (i < count) {
        // The last 1 to 3 bytes are copied out and padded with zeros, because reading a full word
        // from the source would run past its end. A single byte AB is sent as the word 0xAB000000.
        std::uint8_t tail[4] = {0, 0, 0, 0};
        for (std::size_t k = 0; i + k < count; ++k) tail[k] = source[i + k];
        sum += writeWordSummed(out, readBigEndian(tail, 4));
    }
    return static_cast<std::uint16_t>(sum & kSysexChecksumMask);
}

// Pads the caller's own buffer, so 5 bytes become 8 and source.size() is the padded length
// afterwards. A length taken before the call differs from one taken after it.
std::uint16_t packSysexData(SysexBytes& destination, SysexBytes& source) {
    source.resize((source.size() + 3) / 4 * 4, 0);
    return packSysexData(destination, source.data(), source.size());
}

// Low seven bits first: a sum of 263 is sent as 7, then 2.
void appendChecksum(SysexBytes& destination, std::uint16_t sum) {
    destination.push_back(low7(sum));
    destination.push_back(low7(sum >> 7));
}

// A name of any length takes the same number of words, since it is first written into a fixed
// buffer. Stepping by 4 relies on kDumpNameSize being a multiple of 4.
void packNameWords(SysexBytes& destination, std::string_view name) {
    std::uint8_t chars[kDumpNameSize];
    writeDumpName(chars, name);
    for (std::size_t i = 0; i < kDumpNameSize; i += 4)
        appendPackedWord(destination, readBigEndian(chars + i, 4));
}

void appendPackedValue(SysexBytes& destination, std::int64_t value, int width) {
    // Narrow values sit at the top of the word, so that its first big-endian bytes hold them: 5
    // with width 1 is sent as 0x05000000, and -1 with width 2 as 0xFFFF0000. Any other width
    // appends nothing.
    const auto bits = static_cast<std::uint32_t>(value);
    switch (width) {
        case 1:
            appendPackedWord(destination, (bits & 0xFFu) << 24);
            break;
        case 2:
            appendPackedWord(destination, (bits & 0xFFFFu) << 16);
            break;
        case 4:
            appendPackedWord(destination, bits);
            break;
        default:
            break;
    }
}

void appendDumpRequest(SysexBytes& destination, SysexHeader header, int type,
                       SysexAddress address) {
    appendSysexHeader(destination, header);
    // Every type other than kSysexRequest is sent as the alternate request.
    destination.insert(destination.end(),
                       {type == kSysexRequest ? kSysexRequest : kSysexRequestAlt,
                        low7(address.kind), low7(address.x), low7(address.y), kSysexEnd});
}

void appendCommand(SysexBytes& destination, SysexHeader header, int kind, int bank, int program,
                   int command) {
    appendSysexHeader(destination, header);
    // Program goes before bank, and neither is folded the way objectAddress folds a performance.
    // The command number has 14 bits, low seven first.
    destination.insert(destination.end(), {kSysexCommand, low7(kind), low7(program), low7(bank),
                                           low7(command), low7(command >> 7), kSysexEnd});
}

void appendPackedBlock(SysexBytes& destination, const std::uint8_t* body, std::size_t count) {
    // The length counts body bytes before packing, which lets the receiver drop the padding of the
    // last word.
    appendPackedWord(destination, static_cast<std::uint32_t>(count));
    // The argument is evaluated before the call, so the packed data is already in the buffer when
    // its two checksum bytes are appended.
    appendChecksum(destination, packSysexData(destination, body, count));
    destination.push_back(kSysexEnd);
}

void appendDumpMessage(SysexBytes& destination, SysexHeader header, SysexAddress address,
                       const std::uint8_t* body, std::size_t count) {
    appendSysexHeader(destination, header);
    destination.insert(destination.end(),
                       {kSysexDump, low7(address.kind), low7(address.x), low7(address.y)});
    appendPackedBlock(destination, body, count);
}

namespace {

// The part shared by both parameter messages. Address and width each take a full packed word,
// whatever the size of the value that follows.
void appendParameterHead(SysexBytes& destination, SysexHeader header, const SysexTarget& target,
                         std::int32_t address, int width) {
    appendSysexHeader(destination, header);
    destination.push_back(kSysexParameter);
    for (std::uint8_t byte : target) destination.push_back(low7(byte));
    appendPackedWord(destination, static_cast<std::uint32_t>(address));
    appendPackedWord(destination, static_cast<std::uint32_t>(width));
}

}  // namespace

void appendParameterMessage(SysexBytes& destination, SysexHeader header, const SysexTarget& target,
                            std::int32_t address, int width, std::int64_t value) {
    appendParameterHead(destination, header, target, address, width);
    appendPackedValue(destination, value, width);
    destination.push_back(kSysexEnd);
}

void appendNameParameterMessage(SysexBytes& destination, SysexHeader header,
                                const SysexTarget& target, std::int32_t address,
                                std::string_view name) {
    // The width of 16 announces a name; its words come from packNameWords, as appendPackedValue
    // writes nothing for that width.
    appendParameterHead(destination, header, target, address, 16);
    packNameWords(destination, name);
    destination.push_back(kSysexEnd);
}

bool isSysexDumpType(int type) {
    return type == kSysexDump || type == kSysexDumpAlt65 || type == kSysexDumpAlt67;
}

bool allSevenBit(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (bytes[i] & 0x80) return false;
    return true;
}

// The body is emptied first, so a failure leaves no old data in it. The sum is only returned here;
// comparing it with the received one is the caller's task.
UnpackResult unpackSysexData(const std::uint8_t* packed, std::size_t available,
                             std::uint32_t bodyLength, SysexBytes& body) {
    body.clear();
    // Widened before the addition so that, with a 64-bit size_t, a length close to 0xFFFFFFFF does
    // not wrap to a small word count.
    const std::size_t words = (std::size_t{bodyLength} + 3) / 4;
    // Never trust the length: the words must be there before anything is allocated.
    if (packed == nullptr || words > available / kPackedWordSize) return {};
    const std::size_t consumed = words * kPackedWordSize;
    // Must come before unpacking, since unpackWord masks the high bits and would hide a bad byte.
    if (!allSevenBit(packed, consumed)) return {};
    body.resize(words * 4);
    unsigned sum = 0;
    for (std::size_t w = 0; w < words; ++w) {
        const std::uint8_t* p = packed + w * kPackedWordSize;
        sum += unsigned{p[0]} + p[1] + p[2] + p[3] + p[4];
        const std::uint32_t word = unpackWord(p);
        std::uint8_t* out = body.data() + w * 4;
        out[0] = static_cast<std::uint8_t>(word >> 24);
        out[1] = static_cast<std::uint8_t>(word >> 16);
        out[2] = static_cast<std::uint8_t>(word >> 8);
        out[3] = static_cast<std::uint8_t>(word);
    }
    // Cuts off the padding: a length of 5 was unpacked into 8 bytes and ends as 5.
    body.resize(bodyLength);
    return {true, consumed, static_cast<std::uint16_t>(sum & kSysexChecksumMask)};
}

DumpMessageError readPackedBlock(const std::uint8_t* data, std::size_t size, SysexBytes& body,
                                 std::size_t& consumed) {
    body.clear();
    consumed = 0;
    if (data == nullptr || size < kPackedWordSize) return DumpMessageError::Truncated;
    if (!allSevenBit(data, kPackedWordSize)) return DumpMessageError::NotSevenBit;
    const std::uint32_t length = unpackWord(data);
    if (length == 0) return DumpMessageError::EmptyBody;

    const std::size_t words = (std::size_t{length} + 3) / 4;
    // What is left after the length word. A 5-byte body needs 10 packed bytes and 3 closing ones,
    // so at least 13 here. The word count is tested first, which keeps the subtraction from
    // wrapping.
    const std::size_t rest = size - kPackedWordSize;
    // Body words, two checksum bytes and F7 must all be there.
    if (words > rest / kPackedWordSize || rest - words * kPackedWordSize < 3)
        return DumpMessageError::Truncated;
    const UnpackResult unpacked = unpackSysexData(data + kPackedWordSize, rest, length, body);
    // The sizes were checked above, so a byte with its high bit set is the one cause left for a
    // failure.
    if (!unpacked.ok) return DumpMessageError::NotSevenBit;
    const std::uint8_t* tail = data + kPackedWordSize + unpacked.consumed;
    // Covers the two checksum bytes only, because the end byte after them has its high bit set.
    if (!allSevenBit(tail, 2)) return DumpMessageError::NotSevenBit;
    const unsigned received = (unsigned{tail[1]} << 7) | tail[0];
    // By now the body is filled, so this error and the next one clear it to keep rejected data
    // from the caller.
    if (received != unpacked.sum) {
        body.clear();
        return DumpMessageError::BadChecksum;
    }
    if (tail[2] != kSysexEnd) {
        body.clear();
        return DumpMessageError::MissingEnd;
    }
    consumed = kPackedWordSize + unpacked.consumed + 3;
    return DumpMessageError::None;
}

DumpMessageError parseDumpMessage(const std::uint8_t* data, std::size_t size,
                                  DumpMessage& message) {
    message = DumpMessage{};
    // Header, type, kind, X and Y; the packed block follows.
    constexpr std::size_t kFixed = kSysexHeaderSize + 4;
    // The size test comes first, which makes the header bytes readable for the comparisons after
    // it.
    if (data == nullptr || size < kSysexHeaderSize || data[0] != kSysexStart ||
        data[1] != kSysexManufacturer || data[2] != kSysexFamily ||
        !allSevenBit(data + 3, kSysexHeaderSize - 3))
        return DumpMessageError::NotDeviceMessage;
    message.header = {data[3], data[4]};
    // Type is judged before the rest of the fixed part, so a short message of another type is
    // reported as NotDump rather than Truncated. Errors from here on leave the fields read so far
    // in the message.
    if (size < kSysexHeaderSize + 1) return DumpMessageError::Truncated;
    const std::uint8_t type = data[kSysexHeaderSize];
    if (!isSysexDumpType(type)) return DumpMessageError::NotDump;
    message.type = type;
    if (size < kFixed) return DumpMessageError::Truncated;
    const std::uint8_t* a = data + kSysexHeaderSize + 1;
    if (!allSevenBit(a, 3) || a[0] > kObjectDrumKit ||
        (a[0] == kObjectSystem && (a[1] != 0 || a[2] != 0)))
        return DumpMessageError::BadAddress;
    message.address = {a[0], a[1], a[2]};
    std::size_t block = 0;
    const DumpMessageError error =
        readPackedBlock(data + kFixed, size - kFixed, message.body, block);
    if (error != DumpMessageError::None) return error;
    // Counts from the start byte through the end byte. Data may continue after it, so a caller can
    // step to the next message by this size.
    message.size = kFixed + block;
    return DumpMessageError::None;
}
