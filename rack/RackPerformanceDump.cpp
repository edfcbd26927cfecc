/*
 * Turns the rack's performance parameters into one "PRF1" chunk and applies a received chunk back
 * to them. Building fills a zeroed buffer at fixed offsets, header first, then parts and effects,
 * appends the drum kit chunk and wraps the result as a message. Parsing checks the body once and
 * then walks the same offsets. Bytes that no parameter describes travel through
 * PreservedDumpBytes, so a performance received and sent again keeps them. Both directions share
 * the offset tables below, so a change there alters what is sent and what is read alike.
 */
#include "rack/RackPerformanceDump.h"

#include <algorithm>
#include <cstring>

#include "rack/RackDrumKitDump.h"
#include "rack/RackParamIds.h"
#include "rack/RackParams.h"

namespace tobrace {

// Spans the ids of all the parts without a gap: 25 + 50 * 16 - 1 = 824. parsePerformanceDump
// clears its link flags over this same range.
constinit const LinkContainerLayout kPerformanceLinkLayout{
    kObjectPerformance, kPartParams.first, kPartParams.first + kPartParams.stride* kNumParts - 1,
    false};

namespace {

// "PRF1" layout.
constexpr std::size_t kKeptHeaderFirst = 24;  // one kept byte
// Byte 25 lies between the two kept pieces and belongs to neither, so they cannot be copied in one
// go.
constexpr std::size_t kKeptHeaderRest = 26;   // then 18 more, 26-43
// Offsets inside one part record, paired by index with the bytes of kept.performancePart;
// reordering them would send bytes that are already kept to the wrong places.
constexpr std::size_t kPartKept[] = {3, 10, 16, 40, 41};

// The fixed blocks of "EFX1": the distances from its tag to the shell, insert, chorus and reverb
// blocks, and the identifiers and names of the three blocks that are always the same.
constexpr std::size_t kBlockDistances = 730;
// Counted from the tag at 716: 716 + 30 = 746 and 716 + 198 = 914 are offsets in kFixedBlocks, and
// 716 + 114 = 830 is the insert block. Four values of 4 bytes from 730 end right where the shell
// block begins.
constexpr std::uint32_t kDistances[] = {30, 114, 198, 234};
struct FixedBlock {
    std::size_t offset;
    std::uint16_t identifierHigh;
    const char* name;
};
constexpr FixedBlock kFixedBlocks[] = {
    {746, 0x001A, "System Shell"},
    {914, 0x0004, "Global Chorus"},
    {950, 0x0001, "Global Reverb"},
};

// Runs of "EFX1" bytes that no parameter describes, kept in this order.
struct Run {
    // Counted from the start of "PRF1", not from the "EFX1" tag.
    std::size_t offset;
    std::size_t length;
};
// These come to 48 bytes; the last run ends at 986, where the drum kit chunk starts.
constexpr Run kKeptEffectRuns[] = {{788, 4}, {794, 24}, {820, 10}, {944, 6}, {982, 4}};

std::size_t partRecord(int part) {
    return kPartRecordOffset + kPartRecordSize * static_cast<std::size_t>(part);
}

// Passes a running index and a body offset to apply, so building and parsing agree on where each
// kept byte belongs. The index carries on from run to run: 788-791 get 0-3, then 794 gets 4.
template <typename Bytes>
void forEachKeptEffectByte(Bytes&& apply) {
    std::size_t k = 0;
    for (const Run& run : kKeptEffectRuns)
        for (std::size_t i = 0; i < run.length; ++i) apply(k++, run.offset + i);
}

// Reads the plain fields of the effect map whose ids lie in [first, last].
void readPlainEffects(const std::uint8_t* body, std::size_t size, std::int32_t first,
                      std::int32_t last, DumpValueSink& sink) {
    for (const DumpMapEntry& e : performanceFXParamMap.entries()) {
        // Fields with another conversion are left to the insert-effect readers.
        if (e.id < first || e.id > last || e.conversion != DumpConversion::Plain) continue;
        if (const auto raw = readDumpField(body, size, e.field))
            sink.setParameterFromRawValue(e.id, static_cast<std::int32_t>(*raw), e.field.width);
    }
}

bool checkPerformanceBody(const std::uint8_t* body, std::size_t size) {
    // With the size settled first, the callers can read their fixed offsets without further bounds
    // checks.
    if (size != kPerformanceChunkLength) return false;
    const auto header = readDumpChunk(body, size, 0);
    return header && header->length == kPerformanceChunkLength && header->hasTag("PRF1");
}

}  // namespace

SysexAddress performanceDumpAddress(const DumpValueSource& source) {
    if (source.normalizedValue(kPerfDumpUseBankProg) == 0.0)
        return {kObjectPerformance, 0x7F, 0x7F};
    return objectAddress(kObjectPerformance, truncatePlain(source.plainValue(kPerfDumpBank)),
                         truncatePlain(source.plainValue(kPerfDumpProg)));
}

void buildPerformanceDump(SysexBytes& destination, SysexHeader header,
                          const DumpValueSource& source,
                          const InsertFXParameterMapping& performanceFX,
                          const PreservedDumpBytes& kept) {
    // Covers everything before the drum kit chunk. The zero fill settles the bytes that nothing
    // below writes. Since b points into this buffer, writing through it has to end before
    // appendDrumKitChunk makes the body grow.
    SysexBytes body(kPerformanceDrumKitOffset, 0);
    std::uint8_t* b = body.data();
    // States the finished length, 1398, although the body holds only 986 bytes so far; the drum
    // kit chunk supplies the other 412.
    writeDumpChunkHeader(b, kPerformanceChunkLength, "PRF1");
    writeDumpRecord(performanceCommonParamMap, source, b, body.size());
    b[kKeptHeaderFirst] = kept.performanceHeader[0];
    std::copy(kept.performanceHeader.begin() + 1, kept.performanceHeader.end(),
              b + kKeptHeaderRest);

    for (int p = 0; p < kNumParts; ++p) {
        std::uint8_t* record = b + partRecord(p);
        // The map's offsets are relative to one record, and p picks the part whose values go into
        // it.
        writeDumpRecord(partParamMap, source, record, kPartRecordSize, p);
        const auto& partKept = kept.performancePart[static_cast<std::size_t>(p)];
        for (std::size_t i = 0; i < partKept.size(); ++i) record[kPartKept[i]] = partKept[i];
    }

    std::memcpy(b + kPerformanceEffectsOffset, "EFX1", 4);
    for (std::size_t i = 0; i < std::size(kDistances); ++i)
        writeBigEndian(b + kBlockDistances + 4 * i, kDistances[i], 4);
    for (const FixedBlock& block : kFixedBlocks) {
        // The identifier fills the first two of the four bytes before the name: for the shell,
        // 746-747 with the name from 750.
        writeBigEndian(b + block.offset, block.identifierHigh, 2);
        writeDumpName(b + block.offset + 4, block.name);
    }
    writeDumpRecord(performanceFXParamMap, source, b, body.size());
    writeInsertFXFields(b, body.size(), kPerformanceInsertFXFields, kPerformanceInsertFXIds, source,
                        performanceFX);
    forEachKeptEffectByte(
        [&](std::size_t k, std::size_t at) { b[at] = kept.performanceEffects[k]; });

    appendDrumKitChunk(body, source, true, 0);
    appendDumpMessage(destination, header, performanceDumpAddress(source), body.data(),
                      body.size());
}

bool parsePerformanceDump(const std::uint8_t* body, std::size_t size,
                          const DumpValueSource& current, InsertFXValueSink& sink,
                          const InsertFXParameterMapping& performanceFX, ObjectLinkFlags& partLinks,
                          PreservedDumpBytes& kept) {
    // Refusal has to come before the link flags are cleared, or a bad body would still change the
    // model.
    if (!checkPerformanceBody(body, size)) return false;

    for (std::int32_t id = kPerformanceLinkLayout.firstId; id <= kPerformanceLinkLayout.lastId;
         ++id)
        partLinks.setParameterLinked(id, false);
    for (int p = 0; p < kNumParts; ++p) partLinks.setGroupLinked(p, false);

    readDumpRecord(performanceCommonParamMap, body, size, sink);  // name, insert control part
    kept.performanceHeader[0] = body[kKeptHeaderFirst];
    std::copy_n(body + kKeptHeaderRest, kept.performanceHeader.size() - 1,
                kept.performanceHeader.begin() + 1);
    for (int p = 0; p < kNumParts; ++p) {
        const std::uint8_t* record = body + partRecord(p);
        readDumpRecord(partParamMap, record, kPartRecordSize, sink, p);
        auto& partKept = kept.performancePart[static_cast<std::size_t>(p)];
        for (std::size_t i = 0; i < partKept.size(); ++i) partKept[i] = record[kPartKept[i]];
    }

    if (std::memcmp(body + kPerformanceEffectsOffset, "EFX1", 4) != 0) {
        // An older Performance without effects: they and the edit kit stay as they are.
        kept.performanceEffects.fill(0);
        // Still a success, because the name and the parts have been applied by now.
        return true;
    }
    // The head comes before the slots because readInsertFXSlots needs the algorithm it returns.
    const int algorithm = readInsertFXHead(body, kPerformanceInsertFXFields,
                                           kPerformanceInsertFXIds, performanceFX, sink);
    readPlainEffects(body, size, kFXInsertOut, kFXReverbReturn, sink);
    readInsertFXSlots(body, kPerformanceInsertFXFields, kPerformanceInsertFXIds, algorithm,
                      performanceFX, sink);
    readPlainEffects(body, size, kFXChorusLFORate, kFXReverbDef, sink);
    forEachKeptEffectByte(
        [&](std::size_t k, std::size_t at) { kept.performanceEffects[k] = body[at]; });

    // A refused kit does not turn the result into false. This step runs after the common record,
    // so the control part has already reached the sink.
    parseDrumKitDump(body, size, kPerformanceDrumKitOffset, current, sink, performanceFX);
    return true;
}

std::optional<std::string> readPerformanceName(const std::uint8_t* body, std::size_t size) {
    if (!checkPerformanceBody(body, size)) return std::nullopt;
    // One byte more than a stored name, for the terminating zero at which std::string stops.
    char name[kDumpNameSize + 1];
    readDumpName(body + performanceCommonParamMap.field(kPerformanceName)->offset, name);
    return std::string(name);
}

bool buildPerformanceLinksMessage(SysexBytes& destination, const DumpValueSource& source,
                                  const ObjectLinkFlags& partLinks) {
    return appendLinkContainer(destination, kPerformanceLinkLayout, performanceDumpAddress(source),
                               partLinks);
}

bool readPerformanceLinks(std::string_view text, ObjectLinkFlags& partLinks) {
    return readLinkText(text, kPerformanceLinkLayout, partLinks);
}

}  // namespace tobrace
