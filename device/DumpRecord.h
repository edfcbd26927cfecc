#pragma once
// Dump records, shared by both products: the length-and-tag chunks of a dump body, the fields of
// a record (byte offset and width, big-endian), the record maps that say where each device
// parameter lives and how its plain value is stored, and an engine that writes a record from a
// value source and reads one into a value sink. The products supply the maps and the source and
// sink (their device model); the engine knows nothing of either.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// ---- Chunks and fields ----

// A chunk header: a 32-bit big-endian length that counts the whole chunk including the header,
// then a four-character tag.
struct DumpChunk {
    std::uint32_t length = 0;
    char tag[4] = {};
    bool hasTag(std::string_view expected) const;
};
constexpr std::size_t kDumpChunkHeaderSize = 8;

// The chunk header at `offset`, or nothing when the eight bytes are not all inside `size`.
std::optional<DumpChunk> readDumpChunk(const std::uint8_t* body, std::size_t size,
                                       std::size_t offset);
// Writes length and tag (four characters) at record[0..7].
void writeDumpChunkHeader(std::uint8_t* record, std::uint32_t length, std::string_view tag);

// One field of a record: where it starts and how many bytes it takes (1, 2 or 4 for a value,
// 16 for a name, 20 for an insert-effect algorithm block).
struct DumpField {
    std::int32_t offset = 0;
    std::uint8_t width = 0;
};

// The big-endian unsigned value of a field of width 1 to 4 at base + offset, or nothing when the
// field is not inside `size`. Width 0 reads as 0.
std::optional<std::uint32_t> readDumpField(const std::uint8_t* body, std::size_t size,
                                           DumpField field, std::size_t base = 0);
// Stores the low 8 * width bits of `value` big-endian (width 1-4; the caller checks the room).
void writeBigEndian(std::uint8_t* destination, std::int64_t value, int width);
// The unsigned value of `width` big-endian bytes (0-4; width 0 reads as 0) at `source`; the
// caller checks that they are there.
inline std::uint32_t readBigEndian(const std::uint8_t* source, int width) {
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i) value = (value << 8) | source[i];
    return value;
}

// ---- Conversions between a plain value and the integer the device stores ----

enum class DumpConversion : std::uint8_t {
    Plain,            // raw = plain
    TwelveMinus,      // raw = 12 - plain (pitch-bend ranges of System and Sound)
    FourteenMinus,    // raw = 14 - plain, wrapped to a byte (pitch-bend ranges of a Part)
    PlusSixtyFour,    // raw = plain + 64 (bipolar Part offsets)
    MinusOneWrapped,  // raw = plain - 1, wrapped to a byte (Part pressure mode)
    MinusOne,         // raw = plain - 1 (layer's use-layer field, 16 bits)
    MinusSixteen,     // raw = plain - 16 (layer keyboard tracking)
    Bit,              // one bit of a byte shared with other parameters: normalised != 0
    TriggerMode,      // 0x90 when the normalised value is not 0, else 0x80
    FineTune,         // the fine-tune table
    Name,             // 16 characters
    Waveform,         // the layer's wave code
    // Insert-effect fields: their value depends on the selected algorithm and its parameter
    // block, which only the product knows. The record engine leaves them alone; the product's
    // insert-effect writer and reader handle them.
    AlgorithmBlock,
    SlotOrder,
    DestinationRange,
    AlgorithmParameter,
};

bool isInsertFXConversion(DumpConversion conversion);

// The stored integer for a plain value (already truncated to an integer) by a value conversion
// (Plain .. MinusSixteen, FineTune). Callers store its low 8 * width bits.
std::int64_t dumpRawFromPlain(DumpConversion conversion, std::int32_t plain);
// The plain value for a stored unsigned integer of `width` bytes (value conversions and Bit,
// TriggerMode). Where the writer stores a negative number (12 - plain, plain - 16), the stored
// bits are read back as the signed number of the field's width, so every value the writer
// produces reads back unchanged.
std::int32_t dumpPlainFromRaw(DumpConversion conversion, std::uint32_t raw, int width, int bit = 0);

// The fine-tune table: 100 entries indexed by (cents + 50) mod 100 for -50 .. 49 cents.
std::uint8_t fineTuneCode(std::int32_t cents);
// The cents whose entry equals `code`; a code that is not in the table passes unchanged.
std::int32_t fineTuneCents(std::uint32_t code);

// How a received raw value becomes a signed plain value: when the parameter's minimum is
// negative it is sign-extended from 8 bits (width 1) or 16 bits (width 2), otherwise (and for
// other widths) it is taken as a signed 32-bit integer.
std::int32_t signExtendDumpValue(std::int32_t value, int width, bool minimumNegative);

// Truncates a plain value toward zero to a 32-bit integer; NaN gives 0 and values out of range
// saturate.
std::int32_t truncatePlain(double plain);

// ---- Names and wave codes ----

constexpr std::size_t kDumpNameSize = 16;

// 16 bytes: the characters of `name` up to its first NUL, each masked to 7 bits, then zeros.
void writeDumpName(std::uint8_t* destination, std::string_view name);
// Copies the 16 bytes into `name` (17 bytes, always NUL-terminated), then clears, from the end
// backwards, every byte that is not a printable non-space ASCII character (21-7E hex) until the
// first one that is.
void readDumpName(const std::uint8_t* source, char (&name)[kDumpNameSize + 1]);

// A layer's waveform: the wave number and its set. Stored in four bytes as waveLo big-endian,
// then waveHi little-endian.
struct DumpWaveform {
    std::uint16_t waveLo = 0;
    std::uint16_t waveHi = 0;
    bool operator==(const DumpWaveform&) const = default;
};
void writeDumpWaveform(std::uint8_t* destination, DumpWaveform waveform);
DumpWaveform readDumpWaveform(const std::uint8_t* source);

// ---- Record maps ----

struct DumpMapEntry {
    std::int32_t id;  // the parameter (or control tag) of the record's first instance
    DumpField field;
    DumpConversion conversion;
    std::uint8_t bit;  // Bit: which bit of the byte
};

// The fields of one record, keyed by identifier. Records that repeat (parts, drum keys, layers)
// are mapped once, for their first instance; `instanceId` turns a key into the identifier of
// instance n. Entries are kept in the order in which a record is read.
class DumpRecordMap {
public:
    using InstanceId = std::int32_t (*)(std::int32_t key, int instance);

    constexpr DumpRecordMap(std::span<const DumpMapEntry> entries, InstanceId instanceId = nullptr)
        : entries_(entries), instanceId_(instanceId) {
        for (const DumpMapEntry& e : entries) {
            const std::size_t end = static_cast<std::size_t>(e.field.offset) + e.field.width;
            if (end > extent_) extent_ = end;
        }
    }

    std::span<const DumpMapEntry> entries() const { return entries_; }
    // The bytes a record must hold for every field of the map to be inside it.
    std::size_t extent() const { return extent_; }
    const DumpMapEntry* find(std::int32_t key) const;
    std::optional<DumpField> field(std::int32_t key) const;
    std::int32_t idOf(std::int32_t key, int instance) const {
        return instanceId_ != nullptr ? instanceId_(key, instance) : key;
    }

private:
    std::span<const DumpMapEntry> entries_;
    InstanceId instanceId_ = nullptr;
    std::size_t extent_ = 0;
};

// ---- Value source and sink (the device model) ----

class DumpValueSource {
public:
    virtual ~DumpValueSource() = default;
    virtual double plainValue(std::int32_t id) const = 0;
    virtual double normalizedValue(std::int32_t id) const = 0;
    // A name parameter's text (up to 16 characters are used).
    virtual std::string_view nameValue(std::int32_t id) const = 0;
    virtual DumpWaveform waveformValue(std::int32_t id) const = 0;
};

// The source's plain value of `id`, truncated toward zero (truncatePlain).
inline std::int32_t plainOf(const DumpValueSource& source, std::int32_t id) {
    return truncatePlain(source.plainValue(id));
}

class DumpValueSink {
public:
    virtual ~DumpValueSink() = default;
    // A received value after the field's conversion; the model applies its sign rule
    // (signExtendDumpValue) with `width` and sets the plain value.
    virtual void setParameterFromRawValue(std::int32_t id, std::int32_t value, int width) = 0;
    // A received name, trimmed and NUL-terminated.
    virtual void setNameValue(std::int32_t id, const char* name) = 0;
    virtual void setWaveformValue(std::int32_t id, DumpWaveform waveform) = 0;
};

// The integer a value field stores for instance `instance`: the entry's conversion of the
// source's value; for a Bit entry the whole shared byte, made of every Bit entry at the same
// offset (bits no entry owns are 0). Nothing for names, wave codes and insert-effect fields.
std::optional<std::int64_t> dumpFieldValue(const DumpRecordMap& map, const DumpMapEntry& entry,
                                           const DumpValueSource& source, int instance = 0);

// Writes every field of the map (but insert-effect fields) into `record` for instance
// `instance`. Refused, writing nothing, when `size` is below the map's extent.
bool writeDumpRecord(const DumpRecordMap& map, const DumpValueSource& source, std::uint8_t* record,
                     std::size_t size, int instance = 0);
// Reads every field of the map (but insert-effect fields) from `record` into the sink, in map
// order. Refused, applying nothing, when `size` is below the map's extent.
bool readDumpRecord(const DumpRecordMap& map, const std::uint8_t* record, std::size_t size,
                    DumpValueSink& sink, int instance = 0);

// A record that is one whole chunk of fixed length (the System record): the chunk header and
// the map's fields in a zeroed buffer of `length` bytes.
bool writeChunkRecord(const DumpRecordMap& map, std::string_view tag, const DumpValueSource& source,
                      std::uint8_t* record, std::size_t length);
// Reads such a chunk; refused as a whole, applying nothing, unless the body is exactly `length`
// bytes and its header holds that length and `tag`.
bool readChunkRecord(const DumpRecordMap& map, std::string_view tag, std::size_t length,
                     const std::uint8_t* body, std::size_t size, DumpValueSink& sink);

// ---- Insert-effect slots ----

// Where the device keeps the parameters of an insert-effect algorithm: `order[j]` is the slot of
// parameter j (empty for algorithms that keep parameter j in slot j).
struct InsertFXSlotLayout {
    std::span<const std::int8_t> order;
    int parameterCount = 0;
    int slotCount = 0;
};
// The slot of parameter j: order[j] when the algorithm has an order, a nonzero parameter count and
// 0 <= j < count; otherwise j.
int insertFXSlotOfParameter(const InsertFXSlotLayout& layout, int j);
// The parameter kept in slot s: with an order and 0 <= s < slot count, the first j below the
// parameter count with order[j] == s, or -1 when no parameter lives there; otherwise s.
int insertFXParameterOfSlot(const InsertFXSlotLayout& layout, int s);

// The device columns of the 40 insert-effect algorithms (the same on every model of the family):
// how many 16-bit parameter slots the device record has, and the algorithm's device identifier.
struct InsertFXDeviceColumns {
    std::uint8_t slotCount;
    std::uint16_t identifierHigh;
    std::uint16_t identifierLow;
};
constexpr int kInsertFXAlgorithmCount = 40;
// Whether an algorithm number names one of the 40 (0-39).
constexpr bool isInsertFXAlgorithm(int algorithm) {
    return algorithm >= 0 && algorithm < kInsertFXAlgorithmCount;
}
extern const InsertFXDeviceColumns insertFXDeviceColumns[kInsertFXAlgorithmCount];
// The algorithm whose identifier halves these are, or -1.
int insertFXAlgorithmFromIdentifier(std::uint16_t high, std::uint16_t low);
