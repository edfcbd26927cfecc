#pragma once
// The synthesizer family's SysEx wire format, shared by both products: the device header, 32-bit
// words packed into five 7-bit bytes, the 14-bit checksum, object addresses, and the builders of
// requests, dumps, parameter messages and commands. Builders append to a byte vector; parsers
// take a pointer and a length and never read past it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

using SysexBytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kSysexStart = 0xF0;
constexpr std::uint8_t kSysexEnd = 0xF7;
constexpr std::uint8_t kSysexManufacturer = 0x0F;
constexpr std::uint8_t kSysexFamily = 0x09;
constexpr std::size_t kSysexHeaderSize = 5;  // F0 0F 09 model id
constexpr std::size_t kPackedWordSize = 5;   // one 32-bit word on the wire
constexpr std::uint16_t kSysexChecksumMask = 0x3FFF;

// The byte after the header. 100 and 101 never appear there on the wire: the receiver uses them
// for its own link container and for a received parameter message.
enum SysexMessageType : std::uint8_t {
    kSysexRequestAlt = 1,
    kSysexDump = 2,
    kSysexRequest = 3,
    kSysexParameter = 5,
    kSysexCommand = 7,
    kSysexDumpAlt65 = 65,
    kSysexAck = 66,
    kSysexDumpAlt67 = 67,
    kSysexNak = 69,
    kSysexNameList = 70,
    kSysexStatus = 71,
    kSysexOther = 73,
    kSysexError = 127,
    kSysexLinkContainer = 100,
    kSysexReceivedParameter = 101,
};

// Object kinds of requests, dumps and commands.
enum SysexObjectKind : std::uint8_t {
    kObjectSystem = 0,
    kObjectSound = 1,
    kObjectPerformance = 2,
    kObjectDrumKit = 3,
};

struct SysexHeader {
    std::uint8_t model = 0;     // 0 on the rack; the keyboard's model number
    std::uint8_t deviceId = 0;  // 0-127
};

// An object on the device: its kind and the two address bytes X and Y.
struct SysexAddress {
    std::uint8_t kind = 0;
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    bool operator==(const SysexAddress&) const = default;
};

// The address of an object of `kind` (0-3). System: 0 0. Sound and drum kit: program, bank.
// Performance: X = (bank mod 4) * 32 + performance, Y = bank div 4, except bank 127 with
// performance 127 (the edit buffer), which is 7F 7F. Every byte is masked to 7 bits.
SysexAddress objectAddress(int kind, int bank, int program);

// The other way: the bank and program of an object of `kind` at X, Y. Performance: bank X div 32
// + 4 Y, program X mod 32; any other kind: bank Y, program X. The edit buffer's 7F 7F reads as
// bank 511, program 31, which no bank has.
struct SysexBankProgram {
    int bank = 0;
    int program = 0;
};
SysexBankProgram objectBankProgram(int kind, int x, int y);

// F0 0F 09 model id (each of model and id masked to 7 bits).
void appendSysexHeader(SysexBytes& destination, SysexHeader header);

// A 32-bit word as five bytes, low bits first: bits 0-6, 7-13, 14-20, 21-27, 28-31.
void appendPackedWord(SysexBytes& destination, std::uint32_t word);
// The word of five packed bytes (the caller has checked that five bytes are there). Bits above
// the 32 the word can hold are dropped.
std::uint32_t unpackWord(const std::uint8_t* packed);

// Appends `count` bytes as packed words, reading them four at a time as big-endian words; a last
// group of fewer than four bytes is completed with zero bytes. Returns the sum of all appended
// bytes modulo 16384 (0 for no bytes).
std::uint16_t packSysexData(SysexBytes& destination, const std::uint8_t* source, std::size_t count);
// The same for a vector, which is first padded in place with zero bytes to a multiple of four.
std::uint16_t packSysexData(SysexBytes& destination, SysexBytes& source);

// The checksum as two bytes: bits 0-6, then bits 7-13.
void appendChecksum(SysexBytes& destination, std::uint16_t sum);

// Four packed words of four characters each (big-endian in the word): the first 16 characters of
// `name`, every character from the first NUL on sent as 0, every character masked to 7 bits.
void packNameWords(SysexBytes& destination, std::string_view name);

// One packed word with the value in its leading bytes. Width 1: the low 8 bits of the value times
// 2^24; width 2: the low 16 bits times 2^16; width 4: the value itself. Other widths append
// nothing.
void appendPackedValue(SysexBytes& destination, std::int64_t value, int width);

// Dump request: header, 03 (01 for any other `type`), kind, X, Y, F7.
void appendDumpRequest(SysexBytes& destination, SysexHeader header, int type, SysexAddress address);

// Command: header, 07, kind, program, bank, command bits 0-6, command bits 7-13, F7.
void appendCommand(SysexBytes& destination, SysexHeader header, int kind, int bank, int program,
                   int command);

// The packed block that ends a dump message and a link container: the body length as a packed
// word, the packed body, its checksum and F7.
void appendPackedBlock(SysexBytes& destination, const std::uint8_t* body, std::size_t count);

// Dump message: header, 02, kind, X, Y and the packed block of the body.
void appendDumpMessage(SysexBytes& destination, SysexHeader header, SysexAddress address,
                       const std::uint8_t* body, std::size_t count);

// The six target bytes of a parameter message (object, program, bank, section, index bits).
using SysexTarget = std::array<std::uint8_t, 6>;

// Parameter message: header, 05, the target bytes, the field address and width as packed words,
// the value by appendPackedValue, F7.
void appendParameterMessage(SysexBytes& destination, SysexHeader header, const SysexTarget& target,
                            std::int32_t address, int width, std::int64_t value);
// The same for a 16-character name field: the value is the four name words.
void appendNameParameterMessage(SysexBytes& destination, SysexHeader header,
                                const SysexTarget& target, std::int32_t address,
                                std::string_view name);

// ---- Reading ----

// Whether a type byte is one of the dump types (2, 65, 67).
bool isSysexDumpType(int type);

// Whether none of the `count` bytes has bit 7 set.
bool allSevenBit(const std::uint8_t* bytes, std::size_t count);

// Unpacks a packed block: reads whole packed words from `packed` until `bodyLength` bytes are
// held, then keeps exactly `bodyLength` bytes. Fails, leaving `body` empty, when `available`
// bytes do not hold enough words or a byte has bit 7 set. On success `consumed` is the number of
// packed bytes read and `sum` their 14-bit checksum.
struct UnpackResult {
    bool ok = false;
    std::size_t consumed = 0;
    std::uint16_t sum = 0;
};
UnpackResult unpackSysexData(const std::uint8_t* packed, std::size_t available,
                             std::uint32_t bodyLength, SysexBytes& body);

enum class DumpMessageError {
    None,
    NotDeviceMessage,  // does not start with F0 0F 09, or the header bytes are not 7-bit
    NotDump,           // the type byte is not 2, 65 or 67
    BadAddress,        // kind above 3, a System dump whose address bytes are not 0, bytes >= 80
    EmptyBody,         // the length word says 0
    Truncated,         // the data ends before the body, checksum or F7
    NotSevenBit,       // a data byte has bit 7 set
    BadChecksum,
    MissingEnd,  // the byte after the checksum is not F7
};

// Reads a packed block starting at data[0]; bytes after its F7 are not looked at. On success
// `body` holds exactly the length the block announces and `consumed` is the number of bytes
// from the length word to F7. Fails with Truncated, NotSevenBit, EmptyBody, BadChecksum or
// MissingEnd; `body` is then empty, except after a checksum byte with bit 7 set.
DumpMessageError readPackedBlock(const std::uint8_t* data, std::size_t size, SysexBytes& body,
                                 std::size_t& consumed);

struct DumpMessage {
    SysexHeader header;
    std::uint8_t type = 0;
    SysexAddress address;
    SysexBytes body;       // exactly the length the message announces
    std::size_t size = 0;  // bytes of the message, F0 to F7
};

// Reads one dump message starting at data[0]. Bytes after its F7 are not looked at.
DumpMessageError parseDumpMessage(const std::uint8_t* data, std::size_t size, DumpMessage& message);
