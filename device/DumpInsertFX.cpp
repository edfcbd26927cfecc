/*
 * Converts an insert effect between model values and the big-endian bytes of a dump record, in
 * both directions, and does the same for single parameter-message fields. The algorithm is settled
 * first on every path, because it decides the slot count, which parameter lives in which slot and
 * the range a stored number is read in. Writers take it from the value source through Selection;
 * the dump readers take it from the stored identifier, hand it to the sink and then pass it on to
 * the slot pass. Nothing is kept between calls, so extent checks and the order of head before
 * slots rest with the caller.
 */
#include "device/DumpInsertFX.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr std::size_t kIdentifierSize = 4;
constexpr std::size_t kSlotsAfterAlgorithm = kIdentifierSize + kDumpNameSize;  // 20
constexpr std::size_t kSlotSize = 2;

// Modulation block, relative to its start.
constexpr std::size_t kModSource = 0;
constexpr std::size_t kModDest = 1;
constexpr std::size_t kModSourceMin = 2;
constexpr std::size_t kModSourceMax = 4;
constexpr std::size_t kModDestMin = 6;
constexpr std::size_t kModDestMax = 8;

// "IFX1" mix bytes.
constexpr std::size_t kChorusMix = 18;
constexpr std::size_t kReverbAmount = 19;
constexpr std::size_t kInputMix = 20;

// Guards the table index: -1 gives 0 slots, so size sums and loops built on it work without an
// algorithm.
int slotCountOf(int algorithm) {
    return isInsertFXAlgorithm(algorithm) ? insertFXDeviceColumns[algorithm].slotCount : 0;
}

// The selected algorithm, its layout, and whether parameter j is one of its block parameters.
struct Selection {
    int algorithm = -1;
    InsertFXSlotLayout layout;

    // The initialiser settles `algorithm` before the body uses it. Without an algorithm the layout
    // keeps its default state, and hasParameter() is false for each j.
    Selection(const DumpValueSource& source, const InsertFXIds& ids,
              const InsertFXParameterMapping& mapping)
        : algorithm(insertFXAlgorithmIndex(source.plainValue(ids.algorithm))) {
        if (algorithm >= 0) layout = insertFXSlotLayout(mapping, algorithm);
    }
    bool hasParameter(int j) const { return algorithm >= 0 && j >= 0 && j < layout.parameterCount; }
    // The slot a parameter is written to, or -1 when it lies outside the device's slots.
    int slotOf(int j) const {
        // An order entry can name a slot the algorithm does not have on the device. Algorithm 9
        // has 5 slots, so a parameter placed in slot 5 gives -1 and must not be written, as it
        // would land behind the extent checked for the record.
        const int s = insertFXSlotOfParameter(layout, j);
        return s >= 0 && s < layout.slotCount ? s : -1;
    }
};

// The device value of the destination range field `id`: in the range of the block parameter the
// modulation destination selects, 0 when it selects none.
std::int32_t destinationRangeValue(const Selection& selection, std::int32_t id,
                                   const InsertFXIds& ids, const DumpValueSource& source,
                                   const InsertFXParameterMapping& mapping) {
    // A destination of -1, or one at or past the parameter count, fails hasParameter(). The
    // mapping is then not asked, which keeps to its rule that conversions are only requested for
    // existing parameters.
    const int d = plainOf(source, ids.modDest);
    if (!selection.hasParameter(d)) return 0;
    return mapping.deviceValue(selection.algorithm, d, source.normalizedValue(id));
}

}  // namespace

InsertFXSlotLayout insertFXSlotLayout(const InsertFXParameterMapping& mapping, int algorithm) {
    if (!isInsertFXAlgorithm(algorithm)) return {};
    InsertFXSlotLayout layout;
    // parameterOrder() returns a span, which owns nothing: the table behind it must stay alive as
    // long as the layout is in use.
    layout.order = mapping.parameterOrder(algorithm);
    // The generic identifiers cover 32 parameters, so a larger count is cut to 32. Loops up to
    // parameterCount therefore stay within firstParameter + 0 to firstParameter + 31.
    layout.parameterCount =
        std::clamp(mapping.parameterCount(algorithm), 0, kInsertFXGenericParameters);
    layout.slotCount = slotCountOf(algorithm);
    return layout;
}

int insertFXAlgorithmIndex(double plain) {
    // Truncation is toward zero, so 5.9 selects algorithm 5 and -0.5 selects algorithm 0, while
    // -1.0 and 40.0 give -1.
    const std::int32_t a = truncatePlain(plain);
    return isInsertFXAlgorithm(a) ? a : -1;
}

std::size_t insertFXAlgorithmExtent(int algorithm) {
    // Algorithm 9 with its 5 slots needs 20 + 2 * 5 = 30 bytes. With no algorithm the result is
    // still 20, for the identifier and name that get zeroed.
    return kSlotsAfterAlgorithm + kSlotSize * static_cast<std::size_t>(slotCountOf(algorithm));
}

bool writeInsertFXFields(std::uint8_t* record, std::size_t size,
                         const InsertFXFieldOffsets& offsets, const InsertFXIds& ids,
                         const DumpValueSource& source, const InsertFXParameterMapping& mapping) {
    const Selection selection(source, ids, mapping);
    // All bounds are tested before the first byte is written, so a false result leaves the record
    // as it was. The modulation block takes 10 bytes: at offset 8 it needs a size of at least 18.
    // The test `offsets.algorithm > size` must come before the subtraction, which is unsigned and
    // would otherwise wrap to a huge number.
    if (record == nullptr || offsets.modulation + kModDestMax + 2 > size ||
        offsets.algorithm > size ||
        size - offsets.algorithm < insertFXAlgorithmExtent(selection.algorithm))
        return false;

    std::uint8_t* mod = record + offsets.modulation;
    writeBigEndian(mod + kModSource, plainOf(source, ids.modSource), 1);
    // The record stores the slot of the destination, not its parameter index. A destination that
    // is no parameter passes through unchanged, so -1 is stored as the byte 0xFF.
    writeBigEndian(mod + kModDest,
                   insertFXSlotOfParameter(selection.layout, plainOf(source, ids.modDest)), 1);
    writeBigEndian(mod + kModSourceMin, plainOf(source, ids.modSourceMin), 2);
    writeBigEndian(mod + kModSourceMax, plainOf(source, ids.modSourceMax), 2);
    for (const auto& [id, at] :
         {std::pair{ids.modDestMin, kModDestMin}, {ids.modDestMax, kModDestMax}})
        writeBigEndian(mod + at, destinationRangeValue(selection, id, ids, source, mapping), 2);

    std::uint8_t* block = record + offsets.algorithm;
    // The modulation block above is written even without an algorithm; its two destination range
    // fields are then 0, as no parameter can be selected.
    if (selection.algorithm < 0) {
        std::memset(block, 0, kSlotsAfterAlgorithm);
        return true;
    }
    const InsertFXDeviceColumns& columns = insertFXDeviceColumns[selection.algorithm];
    writeBigEndian(block, columns.identifierHigh, 2);
    writeBigEndian(block + 2, columns.identifierLow, 2);
    writeDumpName(block + kIdentifierSize, mapping.algorithmName(selection.algorithm));
    // In ascending parameter order, so that where two parameters share a slot the later one
    // is what the slot holds.
    for (int j = 0; j < selection.layout.parameterCount; ++j) {
        // The value is fetched by parameter index j but stored by slot s. A parameter in slot 3
        // goes to byte 20 + 2 * 3 = 26 of the block, whatever its j is.
        const int s = selection.slotOf(j);
        if (s < 0) continue;
        const double normalized = source.normalizedValue(ids.firstParameter + j);
        writeBigEndian(block + kSlotsAfterAlgorithm + kSlotSize * static_cast<std::size_t>(s),
                       mapping.deviceValue(selection.algorithm, j, normalized), 2);
    }
    return true;
}

int readInsertFXAlgorithm(const std::uint8_t* at) {
    // Reads 4 bytes without a bounds check, so the caller must have made sure they exist.
    const int algorithm =
        insertFXAlgorithmFromIdentifier(static_cast<std::uint16_t>(readBigEndian(at, 2)),
                                        static_cast<std::uint16_t>(readBigEndian(at + 2, 2)));
    // An identifier no algorithm has is read as the first algorithm.
    return algorithm < 0 ? 0 : algorithm;
}

int readInsertFXHead(const std::uint8_t* record, const InsertFXFieldOffsets& offsets,
                     const InsertFXIds& ids, const InsertFXParameterMapping& mapping,
                     InsertFXValueSink& sink) {
    const int algorithm = readInsertFXAlgorithm(record + offsets.algorithm);
    // The algorithm has to reach the sink before the normalised values, since the ranges they
    // refer to are those of the selected algorithm.
    sink.setParameterFromRawValue(ids.algorithm, algorithm, 4);
    const InsertFXSlotLayout layout = insertFXSlotLayout(mapping, algorithm);

    const std::uint8_t* mod = record + offsets.modulation;
    sink.setParameterFromRawValue(ids.modSource, static_cast<std::int32_t>(mod[kModSource]), 1);
    // Turns the stored slot back into a parameter index. A slot inside the device's count that no
    // parameter occupies gives -1; a byte beyond it, such as 0xFF, stays 255, and the range test
    // below then skips the range.
    const int destination = insertFXParameterOfSlot(layout, mod[kModDest]);
    sink.setParameterFromRawValue(ids.modDest, destination, 1);
    sink.setParameterFromRawValue(
        ids.modSourceMin, static_cast<std::int32_t>(readBigEndian(mod + kModSourceMin, 2)), 2);
    sink.setParameterFromRawValue(
        ids.modSourceMax, static_cast<std::int32_t>(readBigEndian(mod + kModSourceMax, 2)), 2);
    // The range belongs to the destination parameter; without one there is no range to read.
    if (destination >= 0 && destination < layout.parameterCount) {
        for (const auto& [id, at] :
             {std::pair{ids.modDestMin, kModDestMin}, {ids.modDestMax, kModDestMax}})
            sink.setNormalizedValue(id, mapping.normalizedRangeValue(algorithm, destination,
                                                                     readBigEndian(mod + at, 2)));
    }
    return algorithm;
}

void readInsertFXSlots(const std::uint8_t* record, const InsertFXFieldOffsets& offsets,
                       const InsertFXIds& ids, int algorithm,
                       const InsertFXParameterMapping& mapping, InsertFXValueSink& sink) {
    // `algorithm` has to be the one readInsertFXHead returned for the same record, or the slots
    // would be assigned to the wrong parameters.
    const InsertFXSlotLayout layout = insertFXSlotLayout(mapping, algorithm);
    const std::uint8_t* slots = record + offsets.algorithm + kSlotsAfterAlgorithm;
    for (int s = 0; s < layout.slotCount; ++s) {
        const int j = insertFXParameterOfSlot(layout, s);
        // Both bounds are needed: -1 means an empty slot, and without an order table the slot
        // number itself comes back, which can be at or past the parameter count.
        if (j < 0 || j >= layout.parameterCount) continue;
        const std::uint32_t raw = readBigEndian(slots + kSlotSize * static_cast<std::size_t>(s), 2);
        sink.setNormalizedValue(ids.firstParameter + j, mapping.normalizedValue(algorithm, j, raw));
    }
}

// ---- The "IFX1" chunk ----

std::size_t insertFXChunkLength(int algorithm) {
    // Without this test an invalid algorithm would give 42, the fixed part alone, instead of 0.
    // For algorithm 9 the sum is 22 + 30 = 52.
    if (!isInsertFXAlgorithm(algorithm)) return 0;
    return kInsertFXChunkFields.algorithm + insertFXAlgorithmExtent(algorithm);
}

void appendInsertFXChunk(SysexBytes& body, int algorithm, const InsertFXIds& ids,
                         const DumpValueSource& source, const InsertFXParameterMapping& mapping) {
    // `algorithm` sizes the chunk, while writeInsertFXFields takes the algorithm from `source`.
    // The two must agree for the chunk to have the right number of slots.
    const std::size_t length = insertFXChunkLength(algorithm);
    if (length == 0) return;
    const std::size_t start = body.size();
    // The zero fill matters because writeInsertFXFields leaves slots without a parameter
    // untouched. The chunk pointer is taken only afterwards, as growing the body can move its
    // bytes.
    body.resize(start + length, 0);
    std::uint8_t* chunk = body.data() + start;
    writeDumpChunkHeader(chunk, static_cast<std::uint32_t>(length), "IFX1");
    writeInsertFXFields(chunk, length, kInsertFXChunkFields, ids, source, mapping);
    // The mix bytes 18 to 20 and the slot count at 21 fill the gap between the modulation block,
    // which ends at byte 17, and the algorithm block at 22.
    writeBigEndian(chunk + kChorusMix, plainOf(source, ids.chorusMix), 1);
    writeBigEndian(chunk + kReverbAmount, plainOf(source, ids.reverbAmount), 1);
    writeBigEndian(chunk + kInputMix, plainOf(source, ids.inputMix), 1);
    chunk[kInsertFXChunkSlotCount] = static_cast<std::uint8_t>(slotCountOf(algorithm));
}

std::optional<std::size_t> insertFXChunkExtent(const std::uint8_t* body, std::size_t size,
                                               std::size_t offset) {
    // The fixed 42 bytes must be there before the identifier at bytes 22 to 25 can be read.
    if (body == nullptr || offset > size || size - offset < kInsertFXChunkFixedSize)
        return std::nullopt;
    // Uses the same identifier lookup as the reader, so the extent checked here is the extent
    // readInsertFXChunk goes through. An unknown identifier counts as algorithm 0 in both, with 42
    // + 2 * 12 = 66 bytes.
    const int algorithm = readInsertFXAlgorithm(body + offset + kInsertFXChunkFields.algorithm);
    const std::size_t extent = insertFXChunkLength(algorithm);
    if (size - offset < extent) return std::nullopt;
    return extent;
}

void readInsertFXChunk(const std::uint8_t* body, std::size_t offset, const InsertFXIds& ids,
                       const InsertFXParameterMapping& mapping, InsertFXValueSink& sink) {
    const std::uint8_t* chunk = body + offset;
    const int algorithm = readInsertFXHead(chunk, kInsertFXChunkFields, ids, mapping, sink);
    sink.setParameterFromRawValue(ids.chorusMix, chunk[kChorusMix], 1);
    sink.setParameterFromRawValue(ids.reverbAmount, chunk[kReverbAmount], 1);
    sink.setParameterFromRawValue(ids.inputMix, chunk[kInputMix], 1);
    readInsertFXSlots(chunk, kInsertFXChunkFields, ids, algorithm, mapping, sink);
}

// ---- Parameter-message values ----

std::optional<InsertFXFieldValue> insertFXFieldValue(std::int32_t id,
                                                     const InsertFXFieldOffsets& offsets,
                                                     const InsertFXIds& ids,
                                                     const DumpValueSource& source,
                                                     const InsertFXParameterMapping& mapping) {
    const Selection selection(source, ids, mapping);
    const auto modulation = [&](std::size_t at) {
        return static_cast<std::int32_t>(offsets.modulation + at);
    };
    if (id == ids.algorithm) {
        std::int64_t identifier = 0;
        if (selection.algorithm >= 0) {
            const InsertFXDeviceColumns& c = insertFXDeviceColumns[selection.algorithm];
            // The high half is widened before the shift and forms the upper 16 bits: algorithm 1
            // gives 0x00010002. Without an algorithm the identifier stays 0.
            identifier = (std::int64_t{c.identifierHigh} << 16) | c.identifierLow;
        }
        return InsertFXFieldValue{static_cast<std::int32_t>(offsets.algorithm), 4, identifier};
    }
    if (id == ids.modDest)
        return InsertFXFieldValue{
            modulation(kModDest), 1,
            insertFXSlotOfParameter(selection.layout, plainOf(source, ids.modDest))};
    if (id == ids.modDestMin || id == ids.modDestMax)
        return InsertFXFieldValue{modulation(id == ids.modDestMin ? kModDestMin : kModDestMax), 2,
                                  destinationRangeValue(selection, id, ids, source, mapping)};
    const std::int32_t j = id - ids.firstParameter;
    // Identifiers outside the 32 generic parameters, such as the modulation source or the mix
    // values, have no algorithm-dependent form here and give no value.
    if (j < 0 || j >= kInsertFXGenericParameters) return std::nullopt;
    const auto slotOffset = [&](int s) {
        return static_cast<std::int32_t>(offsets.algorithm + kSlotsAfterAlgorithm +
                                         kSlotSize * static_cast<std::size_t>(s));
    };
    // A parameter past the algorithm's count clears its own slot.
    if (!selection.hasParameter(j)) return InsertFXFieldValue{slotOffset(j), 2, 0};
    const int s = selection.slotOf(j);
    // A parameter whose slot lies outside the device's slots is addressed at its own index j here,
    // whereas writeInsertFXFields leaves it out.
    return InsertFXFieldValue{
        slotOffset(s < 0 ? j : s), 2,
        mapping.deviceValue(selection.algorithm, j, source.normalizedValue(id))};
}

void applyInsertFXMessageValue(std::int32_t id, std::int32_t plainTarget, const InsertFXIds& fields,
                               const InsertFXIds& target, std::uint32_t value, int width,
                               const DumpValueSource& current,
                               const InsertFXParameterMapping& mapping, InsertFXValueSink& sink) {
    if (id == fields.algorithm) {
        // The message carries both identifier halves in one number: 0x00040001 splits into 0x0004
        // and 0x0001, which is algorithm 9.
        const int algorithm = insertFXAlgorithmFromIdentifier(
            static_cast<std::uint16_t>(value >> 16), static_cast<std::uint16_t>(value));
        sink.setParameterFromRawValue(
            target.algorithm, algorithm >= 0 ? algorithm : static_cast<std::int32_t>(value), 4);
        return;
    }

    // The layout comes from what the target holds now, so the result depends on message order: the
    // algorithm must be applied before its parameters, and the destination before its range.
    const int algorithm = insertFXAlgorithmIndex(current.plainValue(target.algorithm));
    const InsertFXSlotLayout layout = insertFXSlotLayout(mapping, algorithm);
    // Slots and destinations as the dump readers turn them into parameters.
    const auto slotValue = static_cast<int>(std::min<std::uint32_t>(value, 0xFFFF));

    if (id == fields.modDest) {
        sink.setParameterFromRawValue(target.modDest, insertFXParameterOfSlot(layout, slotValue),
                                      1);
    } else if (id == fields.modDestMin || id == fields.modDestMax) {
        // The range is stored in the range of the destination parameter.
        const auto destination = static_cast<std::int64_t>(current.plainValue(target.modDest));
        if (destination < 0 || destination >= layout.parameterCount) return;
        sink.setNormalizedValue(plainTarget, mapping.normalizedRangeValue(
                                                 algorithm, static_cast<int>(destination), value));
    } else if (id >= fields.firstParameter &&
               id < fields.firstParameter + kInsertFXGenericParameters) {
        // The distance from firstParameter is a slot number here, not a parameter index. If slot 3
        // holds parameter 5, the message sets target.firstParameter + 5.
        const int j = insertFXParameterOfSlot(layout, id - fields.firstParameter);
        if (j < 0 || j >= layout.parameterCount) return;
        sink.setNormalizedValue(target.firstParameter + j,
                                mapping.normalizedValue(algorithm, j, value));
    } else {
        sink.setParameterFromRawValue(plainTarget, static_cast<std::int32_t>(value), width);
    }
}

std::int32_t insertFXMessageFieldId(const DumpRecordMap& map, std::int32_t first, std::int32_t last,
                                    std::uint32_t address) {
    constexpr std::uint32_t kPartRecordsFirst = 392;
    constexpr std::uint32_t kPartRecordsLast = 719;
    // Tested before the search, so that a map field with the same offset cannot be matched by an
    // address of a part record.
    if (address >= kPartRecordsFirst && address <= kPartRecordsLast) return -1;
    for (std::int32_t id = first; id <= last; ++id) {
        const auto field = map.field(id);
        // Only the first byte of a field matches: a two-byte field at 10 is not found by address
        // 11. The sign test comes before the cast, which would turn a negative offset into a large
        // address. Where several keys share an offset, the lowest one is returned.
        if (field && field->offset >= 0 && static_cast<std::uint32_t>(field->offset) == address)
            return id;
    }
    return -1;
}
