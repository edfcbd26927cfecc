/*
 * Builds and applies the rack's drum kit dumps. Building picks the address, decides whether the
 * performance's insert effect goes along, and wraps the kit chunk and any effect chunk into one
 * message. Parsing checks the chunk first and then hands its values to a sink. Both directions ask
 * whether the control part plays the edit kit before they touch the effect, and no state is kept
 * between calls.
 */
#include "rack/RackDrumKitDump.h"

#include <algorithm>

#include "rack/RackDumpMaps.h"
#include "rack/RackParamIds.h"
#include "rack/RackParams.h"

namespace tobrace {

// Only the first key's ids are listed; drumKeyParamMap derives those of the other keys.
constinit const DrumKitDumpLayout kRackDrumKitLayout{
    drumKitCommonParamMap, drumKeyParamMap, kDrumKitFinderCat,
    kDrumKey1Bank,         kDrumKey1Prog,   kDrumKey1FXBus,
};

namespace {

// The edit kit's own address on the device.
constexpr int kEditKitBank = 10;
constexpr int kEditKitProgram = 0;

// With kDrumKitDumpUseBankProg off, the bank and program values are ignored. With it on, bank 10
// program 0 still means the edit kit.
bool isEditKit(const DumpValueSource& source) {
    return source.normalizedValue(kDrumKitDumpUseBankProg) == 0.0 ||
           (plainOf(source, kDrumKitDumpProg) == kEditKitProgram &&
            plainOf(source, kDrumKitDumpBank) == kEditKitBank);
}

// Whether the part that controls the performance's insert effect plays the edit kit.
bool controlPartPlaysEditKit(const DumpValueSource& source) {
    const int part = plainOf(source, kFXInsertCtrlPart) - 1;  // 0: no control part
    if (part < 0 || part >= kNumParts) return false;
    return plainOf(source, kPartParams.idFor(part, kPart1Bank)) == kEditKitBank &&
           plainOf(source, kPartParams.idFor(part, kPart1Prog)) == kEditKitProgram;
}

}  // namespace

void appendDrumKitChunk(SysexBytes& body, const DumpValueSource& source, bool fixedName,
                        std::uint32_t extraLength) {
    ::appendDrumKitChunk(body, kRackDrumKitLayout, source,
                         fixedName ? kPerformanceEditKitName : std::string_view{}, extraLength);
}

bool drumKitDumpHasInsertFX(const DumpValueSource& source) {
    // The scan over the keys runs only once these cheaper conditions hold.
    if (isEditKit(source) || !controlPartPlaysEditKit(source) ||
        insertFXAlgorithmIndex(source.plainValue(kFXInsertFXAlgo)) < 0)
        return false;
    return drumKitKeyUsesInsertFX(kRackDrumKitLayout, source);
}

void buildDrumKitDump(SysexBytes& destination, SysexHeader header, const DumpValueSource& source,
                      const InsertFXParameterMapping& performanceFX) {
    // With the switch on and bank 10 program 0 chosen, this is true as well: the address below
    // comes out the same, and the kit gets the fixed name.
    const bool editKit = isEditKit(source);
    const SysexAddress address =
        source.normalizedValue(kDrumKitDumpUseBankProg) == 0.0
            ? objectAddress(kObjectDrumKit, kEditKitBank, kEditKitProgram)
            : objectAddress(kObjectDrumKit, plainOf(source, kDrumKitDumpBank),
                            plainOf(source, kDrumKitDumpProg));
    const int algorithm = drumKitDumpHasInsertFX(source)
                              ? insertFXAlgorithmIndex(source.plainValue(kFXInsertFXAlgo))
                              : -1;
    // Needed before anything is appended, because the kit chunk's length field also counts the
    // effect chunk behind it.
    const std::size_t effectLength = insertFXChunkLength(algorithm);

    SysexBytes body;
    body.reserve(kDrumKitChunkLength + effectLength);
    appendDrumKitChunk(body, source, editKit, static_cast<std::uint32_t>(effectLength));
    appendInsertFXChunk(body, algorithm, kPerformanceInsertFXIds, source, performanceFX);
    appendDumpMessage(destination, header, address, body.data(), body.size());
}

bool parseDrumKitDump(const std::uint8_t* body, std::size_t size, std::size_t offset,
                      const DumpValueSource& current, InsertFXValueSink& sink,
                      const InsertFXParameterMapping& performanceFX) {
    // Nothing reaches the sink before this check passes, so a refused chunk changes nothing.
    const auto check = checkDrumKitChunk(body, size, offset);
    if (!check) return false;
    // The kit inside a Performance is always the performance edit kit.
    const int category =
        offset == 0 ? std::min<int>(body[offset + 24], kMaxFinderCategory) : kEditKitCategory;
    sink.setParameterFromRawValue(kDrumKitFinderCat, category, 1);
    readDrumKitKeys(kRackDrumKitLayout, body, offset, sink);
    // An effect chunk that does not apply is skipped, and the dump still counts as read.
    if (check->effectOffset && controlPartPlaysEditKit(current))
        readInsertFXChunk(body, *check->effectOffset, kPerformanceInsertFXIds, performanceFX, sink);
    return true;
}

std::optional<SoundDumpSummary> readDrumKitSummary(const std::uint8_t* body, std::size_t size) {
    return ::readDrumKitSummary(body, size, 0);
}

}  // namespace tobrace
