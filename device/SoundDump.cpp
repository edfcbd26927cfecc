/*
 * Builds, checks, summarises and applies the body of a sound dump: a chunk whose two offset tables
 * lead to a common block, up to 16 layer records and an optional insert effect chunk. Both readers
 * call checkSoundBody first, because the word and byte reads after it test no bounds themselves.
 * Bytes that no parameter describes go through two kept arrays, which applySoundBody fills and
 * buildSoundBody writes back to the same positions. The two functions therefore have to stay
 * mirror images of each other.
 */
#include "device/SoundDump.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

// Body offsets.
constexpr std::size_t kFirstTable = 8;
constexpr std::size_t kFirstTableLength = 24;
constexpr std::size_t kEffectOffset = 16;
constexpr std::size_t kCommonOffset = 20;
constexpr std::size_t kLayerTableOffset = 24;
constexpr std::size_t kKeptOffset = 28;  // four kept bytes
constexpr std::size_t kCommon = 32;
constexpr std::size_t kCommonLength = 36;
constexpr std::size_t kLayerTable = 68;
constexpr std::size_t kLayerTableLength = 72;
constexpr std::size_t kLayerOffsets = 76;

// Kept bytes inside "PGP1" (the other four of the common kept bytes are body bytes 28-31).
constexpr std::size_t kCommonKept[] = {27, 28, 30, 31};

// Inside a layer record.
constexpr std::size_t kLayerKept[] = {29, 30, 31, 54, 58, 64,  65,  67,  73,  74,  75, 86,
                                      87, 95, 96, 98, 99, 100, 102, 123, 143, 163, 179};
// The loops pair kept byte k with position kLayerKept[k], so the list and the array must grow
// together; a shorter list would be read past its end.
static_assert(std::size(kLayerKept) == std::tuple_size_v<SoundLayerKeptBytes::value_type>);
// These blocks start 20 bytes apart and the LFO block follows at the same step, so kept bytes 123,
// 143, 163 and 179 are the last bytes of the four blocks.
constexpr std::size_t kEnvelopeTags[] = {104, 124, 144};
constexpr std::size_t kLfoTag = 164;

// Tests no bounds: the caller must know that offset + 4 lies within the body.
std::uint32_t wordAt(const std::uint8_t* body, std::size_t offset) {
    return readBigEndian(body + offset, 4);
}

void putWord(std::uint8_t* at, std::size_t value) {
    writeBigEndian(at, static_cast<std::int64_t>(value), 4);
}

bool tagAt(const std::uint8_t* body, std::size_t offset, std::string_view tag) {
    return std::equal(tag.begin(), tag.end(), body + offset);
}

}  // namespace

SysexBytes buildSoundBody(const SoundDumpLayout& layout, const DumpValueSource& source,
                          const InsertFXParameterMapping& effect,
                          const SoundCommonKeptBytes& keptCommon,
                          const SoundLayerKeptBytes& keptLayers) {
    // The clamp also protects memory: the count indexes keptLayers and the 16-entry offset table
    // below.
    const int layers =
        std::clamp(truncatePlain(source.plainValue(layout.numLayers)), 0, kSoundMaxLayers);
    const int algorithm = insertFXAlgorithmIndex(source.plainValue(layout.effect.algorithm));
    // The effect chunk follows the last layer record. With 2 layers the records start at 140 and
    // 320, and the effect at 140 + 360 = 500.
    const std::size_t effectAt =
        kSoundFixedSize + kSoundLayerSize * static_cast<std::size_t>(layers);
    const std::size_t effectLength = insertFXChunkLength(algorithm);

    // Sized without the effect chunk and filled with zeros, so the table entries of unused layers
    // already hold the 0 that marks them as unused.
    SysexBytes body(effectAt, 0);
    std::uint8_t* b = body.data();
    // The length already counts the effect chunk appended at the end. That append must add exactly
    // effectLength bytes, or checkSoundBody will refuse the body for its size.
    writeDumpChunkHeader(b, static_cast<std::uint32_t>(effectAt + effectLength), "PRG1");
    writeDumpChunkHeader(b + kFirstTable, kFirstTableLength, "OFST");
    putWord(b + kEffectOffset, effectLength != 0 ? effectAt : 0);
    putWord(b + kCommonOffset, kCommon);
    putWord(b + kLayerTableOffset, kLayerTable);
    std::copy_n(keptCommon.begin(), 4, b + kKeptOffset);

    std::uint8_t* common = b + kCommon;
    writeDumpChunkHeader(common, kCommonLength, "PGP1");
    // The fields go in before the kept bytes, so at the kept positions the kept bytes have the
    // last word.
    writeDumpRecord(layout.common, source, common, kCommonLength);
    for (std::size_t i = 0; i < std::size(kCommonKept); ++i)
        common[kCommonKept[i]] = keptCommon[4 + i];

    writeDumpChunkHeader(b + kLayerTable, kLayerTableLength, "OFST");
    for (int i = 0; i < layers; ++i) {
        const std::size_t at = kSoundFixedSize + kSoundLayerSize * static_cast<std::size_t>(i);
        putWord(b + kLayerOffsets + 4 * static_cast<std::size_t>(i), at);
        std::uint8_t* record = b + at;
        writeDumpChunkHeader(record, kSoundLayerSize, "LYR1");
        writeDumpRecord(layout.layer, source, record, kSoundLayerSize, i);
        for (std::size_t tag : kEnvelopeTags) std::copy_n("ENV1", 4, record + tag);
        std::copy_n("LFO1", 4, record + kLfoTag);
        const auto& kept = keptLayers[static_cast<std::size_t>(i)];
        for (std::size_t k = 0; k < kept.size(); ++k) record[kLayerKept[k]] = kept[k];
    }
    // Must stay last: growing the body may move its storage, after which b, common and record
    // would no longer be valid.
    appendInsertFXChunk(body, algorithm, layout.effect, source, effect);
    return body;
}

// The minimum of 140 bytes covers every fixed read below: the last layer table entry is at 76 + 4
// * 15 = 136 and ends at 140.
std::optional<SoundBodyCheck> checkSoundBody(const std::uint8_t* body, std::size_t size) {
    if (body == nullptr || size < kSoundFixedSize) return std::nullopt;
    if (wordAt(body, 0) != size || !tagAt(body, 4, "PRG1") || wordAt(body, kFirstTable) == 0 ||
        !(tagAt(body, kFirstTable + 4, "OFST") || tagAt(body, kFirstTable + 4, "OFTT")) ||
        wordAt(body, kCommonOffset) != kCommon || wordAt(body, kLayerTableOffset) != kLayerTable ||
        wordAt(body, kLayerTable) != kLayerTableLength || !tagAt(body, kLayerTable + 4, "OFST"))
        return std::nullopt;

    SoundBodyCheck check;
    bool ended = false;
    for (int i = 0; i < kSoundMaxLayers; ++i) {
        const std::size_t offset = wordAt(body, kLayerOffsets + 4 * static_cast<std::size_t>(i));
        // The scan goes on after the first zero instead of stopping, so that a later nonzero entry
        // is noticed and refused.
        if (offset == 0) {
            ended = true;
            continue;
        }
        // A used layer after an unused one would leave a hole in the sound.
        if (ended || offset < kSoundFixedSize || offset > size || size - offset < kSoundLayerSize)
            return std::nullopt;
        // The offset was compared with size before being subtracted from it, as the unsigned
        // difference would wrap for an offset past the end.
        check.layerOffsets[static_cast<std::size_t>(check.layers++)] = offset;
    }
    // Only the first offset is tied to a fixed place; the others need only fit, so readers must
    // follow layerOffsets rather than compute positions. With 3 layers the body needs at least 140
    // + 540 = 680 bytes.
    if (check.layers == 0 || check.layerOffsets[0] != kSoundFixedSize ||
        kSoundFixedSize + kSoundLayerSize * static_cast<std::size_t>(check.layers) > size)
        return std::nullopt;

    check.effectOffset = wordAt(body, kEffectOffset);
    if (check.effectOffset != 0 && (check.effectOffset < kSoundFixedSize ||
                                    !insertFXChunkExtent(body, size, check.effectOffset)))
        return std::nullopt;
    return check;
}

std::optional<SoundDumpSummary> readSoundSummary(const SoundDumpLayout& layout,
                                                 const std::uint8_t* body, std::size_t size) {
    const auto check = checkSoundBody(body, size);
    if (!check) return std::nullopt;
    SoundDumpSummary summary;
    summary.layers = check->layers;
    summary.hasFX = check->effectOffset != 0;
    // The first Name entry of the map supplies the name. Its offset counts from the common chunk,
    // hence the added kCommon, and the buffer has one byte more than the stored name.
    for (const DumpMapEntry& e : layout.common.entries()) {
        if (e.conversion != DumpConversion::Name) continue;
        char name[kDumpNameSize + 1];
        readDumpName(body + kCommon + static_cast<std::size_t>(e.field.offset), name);
        summary.name = name;
        break;
    }
    // A field missing from the map leaves the category at 0, and so does one that cannot be read.
    // The comparison is unsigned, so larger raw values end at 38.
    if (const auto field = layout.common.field(layout.finderCategory))
        summary.category = static_cast<int>(std::min<std::uint32_t>(
            readDumpField(body, size, *field, kCommon).value_or(0), kMaxFinderCategory));
    return summary;
}

bool applySoundBody(const SoundDumpLayout& layout, const std::uint8_t* body, std::size_t size,
                    const InsertFXParameterMapping& effect, InsertFXValueSink& sink,
                    ObjectLinkFlags& links, SoundCommonKeptBytes& keptCommon,
                    SoundLayerKeptBytes& keptLayers) {
    const auto check = checkSoundBody(body, size);
    if (!check) return false;

    for (std::int32_t id = layout.firstLinkedId; id <= layout.lastLinkedId; ++id)
        links.setParameterLinked(id, false);
    for (int i = 0; i < check->layers; ++i) {
        links.setGroupLinked(i, false);
        links.setWaveformLinked(i, false);
    }
    // The count comes from the offset table that was just checked, not from a field in the record.
    sink.setParameterFromRawValue(layout.numLayers, check->layers, 4);
    readDumpRecord(layout.common, body + kCommon, kCommonLength, sink);
    for (int i = 0; i < check->layers; ++i)
        readDumpRecord(layout.layer, body + check->layerOffsets[static_cast<std::size_t>(i)],
                       kSoundLayerSize, sink, i);

    // The same split as in buildSoundBody: entries 0-3 come from the body's first table, entries
    // 4-7 from the common chunk, so keptCommon[4] is body byte 32 + 27 = 59.
    std::copy_n(body + kKeptOffset, 4, keptCommon.begin());
    for (std::size_t i = 0; i < std::size(kCommonKept); ++i)
        keptCommon[4 + i] = body[kCommon + kCommonKept[i]];
    // Rows past the received layer count keep their earlier bytes, which a later build with more
    // layers writes out again.
    for (int i = 0; i < check->layers; ++i) {
        const std::uint8_t* record = body + check->layerOffsets[static_cast<std::size_t>(i)];
        auto& kept = keptLayers[static_cast<std::size_t>(i)];
        for (std::size_t k = 0; k < kept.size(); ++k) kept[k] = record[kLayerKept[k]];
    }

    // The algorithm is set even without a chunk, otherwise the effect of the sound before would
    // stay selected.
    if (check->effectOffset == 0)
        sink.setParameterFromRawValue(layout.effect.algorithm, -1, 4);
    else
        readInsertFXChunk(body, check->effectOffset, layout.effect, effect, sink);
    return true;
}
