#pragma once
// The insert effect inside dump records, shared by both products: the "IFX1" chunk of sounds and
// drum kits, and the insert-effect fields of any record (the performance's "EFX1" block uses the
// same field layout at other offsets). Where a field's stored form depends on the selected
// algorithm (its device identifier, the slot of each parameter, the range of each parameter) the
// code asks an InsertFXParameterMapping, which the product answers from its algorithm tables and
// its insert-effect parameter blocks.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "device/DumpRecord.h"
#include "device/SysexCodec.h"

// What the algorithm-dependent fields need from the product. One object per effect (a sound's
// insert effect, or the performance / kit insert effect): block parameter j of algorithm a is the
// row the product keeps for parameter j of a on that side. The dump code asks only for algorithms
// 0-39 and, for the value conversions, only for 0 <= parameter < parameterCount(algorithm).
class InsertFXParameterMapping {
public:
    virtual ~InsertFXParameterMapping() = default;
    // How many parameters the algorithm has (the generic slot parameters hold up to 32).
    virtual int parameterCount(int algorithm) const = 0;
    // The slot of each parameter; empty when parameter j lives in slot j.
    virtual std::span<const std::int8_t> parameterOrder(int algorithm) const = 0;
    // The name written after the algorithm's identifier (up to 16 characters).
    virtual std::string_view algorithmName(int algorithm) const = 0;
    // The integer the device stores for block parameter `parameter` at normalised value
    // `normalized`: the parameter's plain value, truncated toward zero.
    virtual std::int32_t deviceValue(int algorithm, int parameter, double normalized) const = 0;
    // The normalised value of block parameter `parameter` for a received 16-bit field: the field
    // is sign-extended when the parameter's minimum is negative, then mapped into its range.
    virtual double normalizedValue(int algorithm, int parameter, std::uint32_t raw) const = 0;
    // The same for a field of the modulation destination's range, whose upper end is 1 by
    // default: there the parameter's maximum (and anything above it) is 1, so that the full
    // range comes back from the device as itself.
    virtual double normalizedRangeValue(int algorithm, int parameter, std::uint32_t raw) const {
        return normalizedValue(algorithm, parameter, raw);
    }
};

// The device model as a received insert effect changes it: besides the plain values of
// DumpValueSink, normalised values set through the model's edit path (the algorithm parameters
// and the modulation destination range, whose ranges are those of the selected algorithm's
// block parameters).
class InsertFXValueSink : public DumpValueSink {
public:
    virtual void setNormalizedValue(std::int32_t id, double normalized) = 0;
};

// The identifiers an insert effect's fields carry, in the caller's model (a sound's own effect
// parameters, or those of the performance for a drum kit's chunk).
struct InsertFXIds {
    std::int32_t modSource;
    std::int32_t modDest;
    std::int32_t modSourceMin;
    std::int32_t modSourceMax;
    std::int32_t modDestMin;
    std::int32_t modDestMax;
    std::int32_t chorusMix;       // "IFX1" byte 18
    std::int32_t reverbAmount;    // "IFX1" byte 19
    std::int32_t inputMix;        // "IFX1" byte 20
    std::int32_t algorithm;       // plain value: the algorithm 0-39 (-1 where "none" exists)
    std::int32_t firstParameter;  // generic slot parameter j is firstParameter + j (32 of them)
};

constexpr int kInsertFXGenericParameters = 32;

// Where the insert-effect fields of a record lie: the modulation block (source 1 byte,
// destination 1 byte, source minimum and maximum, destination minimum and maximum, 2 bytes each)
// and the algorithm block (identifier 4 bytes, name 16 bytes, then slot s at +20 + 2 s).
struct InsertFXFieldOffsets {
    std::size_t modulation;
    std::size_t algorithm;
};

// The fields inside an "IFX1" chunk.
inline constexpr InsertFXFieldOffsets kInsertFXChunkFields{8, 22};
constexpr std::size_t kInsertFXChunkFixedSize = 42;
constexpr std::size_t kInsertFXChunkSlotCount = 21;  // byte holding the slot count

// The slot layout of an algorithm (0-39): the mapping's order and parameter count (at most 32),
// the device's slot count.
InsertFXSlotLayout insertFXSlotLayout(const InsertFXParameterMapping& mapping, int algorithm);

// The algorithm index a model value stands for, or -1 when it names no algorithm.
int insertFXAlgorithmIndex(double plain);

// The bytes a record needs after `offsets.algorithm` for algorithm `algorithm`: the identifier,
// the name and its slots.
std::size_t insertFXAlgorithmExtent(int algorithm);

// Writes the modulation block, the algorithm block and the parameter slots for the algorithm the
// source selects (slots no parameter fills stay as they are; parameters past the count write
// nothing). An algorithm outside 0-39 writes a zero identifier and name and no slots. The record
// must hold offsets.algorithm + insertFXAlgorithmExtent bytes; false, writing nothing, otherwise.
bool writeInsertFXFields(std::uint8_t* record, std::size_t size,
                         const InsertFXFieldOffsets& offsets, const InsertFXIds& ids,
                         const DumpValueSource& source, const InsertFXParameterMapping& mapping);

// The algorithm whose identifier is stored at `at` (4 bytes); 0 when no algorithm has it.
int readInsertFXAlgorithm(const std::uint8_t* at);

// Reading is split so that callers can read plain fields of their own between the two halves.
// The head sets the algorithm (from its identifier) and then the six modulation fields; it
// returns the algorithm. The slots set, for every slot below the algorithm's slot count, the
// parameter that lives there (slots no parameter occupies are skipped). Both need the record to
// hold the algorithm's extent; the caller checks it first.
int readInsertFXHead(const std::uint8_t* record, const InsertFXFieldOffsets& offsets,
                     const InsertFXIds& ids, const InsertFXParameterMapping& mapping,
                     InsertFXValueSink& sink);
void readInsertFXSlots(const std::uint8_t* record, const InsertFXFieldOffsets& offsets,
                       const InsertFXIds& ids, int algorithm,
                       const InsertFXParameterMapping& mapping, InsertFXValueSink& sink);

// ---- The "IFX1" chunk ----

// 42 + 2 * slot count of the algorithm; 0 for an algorithm outside 0-39 (no chunk).
std::size_t insertFXChunkLength(int algorithm);

// Appends the "IFX1" chunk of `algorithm` (0-39) with the values of `ids`; nothing for another
// algorithm. The one-byte mix fields keep the low 8 bits of their plain values.
void appendInsertFXChunk(SysexBytes& body, int algorithm, const InsertFXIds& ids,
                         const DumpValueSource& source, const InsertFXParameterMapping& mapping);

// The bytes the chunk at `offset` takes by its content (42 + 2 * slot count of the algorithm its
// identifier names), or nothing when they do not all lie inside `size`. The chunk's own length
// field and tag are not looked at.
std::optional<std::size_t> insertFXChunkExtent(const std::uint8_t* body, std::size_t size,
                                               std::size_t offset);

// Applies the chunk at `offset` (its extent checked by the caller): the algorithm, the modulation
// fields, the three mix bytes, then the slots.
void readInsertFXChunk(const std::uint8_t* body, std::size_t offset, const InsertFXIds& ids,
                       const InsertFXParameterMapping& mapping, InsertFXValueSink& sink);

// ---- Parameter-message values ----

// The stored value of one algorithm-dependent field for a parameter message: the identifier
// (algorithm), the slot (modulation destination), the device value in the destination's range,
// or an algorithm parameter's device value; with the field's width and its offset relative to the
// record's fields (`offsets`). Nothing for identifiers that are no such field.
struct InsertFXFieldValue {
    std::int32_t offset;
    int width;
    std::int64_t value;
};
std::optional<InsertFXFieldValue> insertFXFieldValue(std::int32_t id,
                                                     const InsertFXFieldOffsets& offsets,
                                                     const InsertFXIds& ids,
                                                     const DumpValueSource& source,
                                                     const InsertFXParameterMapping& mapping);

// The insert-effect field a parameter message of an effect file addresses: the first key of
// `map` from `first` to `last` whose field starts at byte `address`. Addresses 392-719 lie in the
// device's part records, which carry no effect field; they, and addresses no field starts at,
// give -1.
std::int32_t insertFXMessageFieldId(const DumpRecordMap& map, std::int32_t first, std::int32_t last,
                                    std::uint32_t address);

// Applies the value of a parameter message of an insert-effect file the way a dump's field is
// read. `id` is the addressed field in the id space of `fields` (the effect the message map is
// keyed by); `target` names the effect it is applied to, and `plainTarget` the parameter a field
// without an algorithm-dependent form (and the destination range) goes to. The algorithm comes
// from its device identifier (a value that names none stays as it is); the modulation
// destination and the generic parameters from the slot they are stored in to the parameter
// that lives there; the destination range and the parameters through the ranges of the target's
// current algorithm (read from `current`); the rest by the plain path with the message's
// width. Slots no parameter of the current algorithm occupies, and a range while the
// destination is none, are ignored.
void applyInsertFXMessageValue(std::int32_t id, std::int32_t plainTarget, const InsertFXIds& fields,
                               const InsertFXIds& target, std::uint32_t value, int width,
                               const DumpValueSource& current,
                               const InsertFXParameterMapping& mapping, InsertFXValueSink& sink);
