/*
 * Writes, checks and reads the 412-byte drum kit chunk inside a larger dump body. Writing fills
 * the record from a value source through the layout's maps, and reading passes fields to a sink
 * through the same maps. The summary reader runs checkDrumKitChunk itself, whereas readDrumKitKeys
 * expects its caller to have done so. An insert effect chunk behind the record is located here,
 * but neither written nor applied.
 */
#include "device/DrumKitDump.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kName = 8;
constexpr std::size_t kCategory = 24;
constexpr std::uint8_t kFormat[] = {35, kDrumKitKeys, kDrumKitKeyRecordSize};  // bytes 25-27
constexpr std::uint8_t kEditKitNameEnd = 0x9C;

}  // namespace

void appendDrumKitChunk(SysexBytes& body, const DrumKitDumpLayout& layout,
                        const DumpValueSource& source, std::string_view editKitName,
                        std::uint32_t extraLength) {
    const std::size_t start = body.size();
    // The zero fill supplies the bytes that no step below writes, such as the rest of an edit
    // kit's name. The chunk pointer is taken after the resize, which may move the buffer.
    body.resize(start + kDrumKitChunkLength, 0);
    std::uint8_t* chunk = body.data() + start;
    writeDumpChunkHeader(chunk, static_cast<std::uint32_t>(kDrumKitChunkLength) + extraLength,
                         "DRM1");
    if (editKitName.empty()) {
        writeDumpRecord(layout.common, source, chunk, kDrumKitChunkLength);
        writeBigEndian(chunk + kCategory, truncatePlain(source.plainValue(layout.finderCategory)),
                       1);
    } else {
        // The edit kits' fixed names end in 9C, not in a zero, exactly as the device sends them.
        const std::size_t letters = std::min(editKitName.size(), kDumpNameSize - 5);
        // The cut leaves room for the end mark: eleven letters fill bytes 8-18, 9C goes to 19 and
        // 20-23 stay zero.
        std::memcpy(chunk + kName, editKitName.data(), letters);
        chunk[kName + letters] = kEditKitNameEnd;
        chunk[kCategory] = kEditKitCategory;
    }
    std::copy(std::begin(kFormat), std::end(kFormat), chunk + kCategory + 1);
    // The last record, k = 63, starts at 28 + 63 * 6 = 406 and ends at 412, exactly the chunk's
    // end.
    for (int k = 0; k < kDrumKitKeys; ++k)
        writeDumpRecord(
            layout.key, source,
            chunk + kDrumKitKeyRecordOffset + kDrumKitKeyRecordSize * static_cast<std::size_t>(k),
            kDrumKitKeyRecordSize, k);
}

bool drumKitKeyUsesInsertFX(const DrumKitDumpLayout& layout, const DumpValueSource& source) {
    const auto keyValue = [&](std::int32_t key, int k) {
        return plainOf(source, layout.key.idOf(key, k));
    };
    for (int k = 0; k < kDrumKitKeys; ++k) {
        // One key must pass all three tests: bus 0 with bank 5 but program 127 does not count.
        if (keyValue(layout.keyFXBus, k) == kInsertFXBus &&
            keyValue(layout.keyBank, k) != kNoInsertFXBank &&
            keyValue(layout.keyProgram, k) != kNoInsertFXProgram)
            return true;
    }
    return false;
}

std::optional<DrumKitChunkCheck> checkDrumKitChunk(const std::uint8_t* body, std::size_t size,
                                                   std::size_t offset) {
    // Testing the offset first keeps size - offset from wrapping.
    if (body == nullptr || offset > size || size - offset < kDrumKitChunkLength)
        return std::nullopt;
    const std::uint8_t* chunk = body + offset;
    const auto header = readDumpChunk(body, size, offset);
    DrumKitChunkCheck check;
    check.length = header->length;
    if (check.length < kDrumKitChunkLength || check.length != size - offset ||
        !header->hasTag("DRM1") ||
        !std::equal(std::begin(kFormat), std::end(kFormat), chunk + kCategory + 1))
        return std::nullopt;

    const std::size_t effect = offset + kDrumKitChunkLength;
    // Too few bytes for a header, another tag or too short a length leave effectOffset empty and
    // the record still passes; an IFX1 chunk whose extent does not fit refuses the whole record.
    if (size - effect >= kDumpChunkHeaderSize) {
        const auto header = readDumpChunk(body, size, effect);
        if (header->hasTag("IFX1") && header->length >= kInsertFXChunkFixedSize) {
            if (!insertFXChunkExtent(body, size, effect)) return std::nullopt;
            check.effectOffset = effect;
        }
    }
    return check;
}

std::optional<SoundDumpSummary> readDrumKitSummary(const std::uint8_t* body, std::size_t size,
                                                   std::size_t offset) {
    const auto check = checkDrumKitChunk(body, size, offset);
    if (!check) return std::nullopt;
    SoundDumpSummary summary;
    summary.isDrumKit = true;
    // Judged by size alone, so this can be true while the check's effectOffset is empty.
    summary.hasFX = size > offset + kDrumKitChunkLength + kDumpChunkHeaderSize;
    char name[kDumpNameSize + 1];
    readDumpName(body + offset + kName, name);
    summary.name = name;
    summary.category = std::min<int>(body[offset + kCategory], kMaxFinderCategory);
    return summary;
}

void readDrumKitKeys(const DrumKitDumpLayout& layout, const std::uint8_t* body, std::size_t offset,
                     DumpValueSink& sink) {
    // No size is passed in, so the 412 bytes from offset on must already be known to exist.
    const std::uint8_t* chunk = body + offset;
    readDumpRecord(layout.common, chunk, kDrumKitChunkLength, sink);
    for (int k = 0; k < kDrumKitKeys; ++k)
        readDumpRecord(
            layout.key,
            chunk + kDrumKitKeyRecordOffset + kDrumKitKeyRecordSize * static_cast<std::size_t>(k),
            kDrumKitKeyRecordSize, sink, k);
}
