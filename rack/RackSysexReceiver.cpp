/*
 * Describes to the shared SysEx receiver what the rack accepts, and applies single insert-effect
 * parameter messages. The product description is made once and fixes the accepted kinds, the size
 * limits and the user bank test. Received parameters are looked up in the performance effect map
 * for sounds and performances alike, then redirected to the sound's own ids where needed.
 */
#include "rack/RackSysexReceiver.h"

#include <algorithm>

#include "device/InsertFXBlocks.h"
#include "device/LinkSysexContainer.h"
#include "rack/RackDrumKitDump.h"
#include "rack/RackDumpMaps.h"
#include "rack/RackInsertFX.h"
#include "rack/RackParamIds.h"
#include "rack/RackPerformanceDump.h"
#include "rack/RackSoundDump.h"

namespace tobrace {
namespace {

// Tries every algorithm, because the insert-effect chunk's length depends on it; sounds are
// measured with the maximum number of layers.
std::size_t largestDumpBody() {
    std::size_t largest = std::max(kPerformanceChunkLength, kDrumKitChunkLength);
    for (int algorithm = 0; algorithm < kInsertFXAlgorithmCount; ++algorithm) {
        largest = std::max(largest, soundBodyLength(kSoundMaxLayers, algorithm));
        largest = std::max(largest, kDrumKitChunkLength + insertFXChunkLength(algorithm));
    }
    return largest;
}

// The id of the field that plays the role performance field `id` plays, for an object of
// `kind`: a sound's insert-effect field is the partner of the performance's; ids without a
// partner stay the performance's.
std::int32_t sideId(std::int32_t id, int kind) {
    if (kind != kObjectSound) return id;
    const std::int32_t partner = rackInsertFX().linkedPartner(id);
    // A negative partner means there is none.
    return partner >= 0 ? partner : id;
}

// The rack's user banks: bank 1 and the card banks from 96 on.
bool isRackUserBank(int number) {
    // For example, 95 is not a user bank but 96 is.
    return number == 1 || number > 95;
}

}  // namespace

const SysexReceiverProduct& rackSysexReceiverProduct() {
    // Initialized on the first call only, so the search in largestDumpBody runs once and the
    // returned reference stays valid.
    static const SysexReceiverProduct product{
        .dumpKinds = static_cast<std::uint8_t>(sysexKindBit(kObjectSound) |
                                               sysexKindBit(kObjectPerformance) |
                                               sysexKindBit(kObjectDrumKit)),
        .containerKinds = static_cast<std::uint8_t>(sysexKindBit(kObjectSound) |
                                                    sysexKindBit(kObjectPerformance)),
        .maxDumpBody = largestDumpBody(),
        .maxContainerText = kMaxLinkContainerText,
        .checksumErrorSkipsRequestSlot = false,
        .isUserBank = isRackUserBank,
    };
    return product;
}

void applyRackReceivedParameter(std::uint32_t address, std::uint32_t value, int width, int kind,
                                const DumpValueSource& current,
                                const InsertFXParameterMapping& mapping, InsertFXValueSink& sink) {
    if (kind != kObjectSound && kind != kObjectPerformance) return;
    const std::int32_t id =
        insertFXMessageFieldId(performanceFXParamMap, kFXModSource, kFXInsertFXParam32, address);
    // An address that matches no field in the range is ignored.
    if (id < 0) return;
    // Gets both ids: the performance id says which field the message means, and the side id says
    // which parameter of the addressed object plays that role.
    applyInsertFXMessageValue(id, sideId(id, kind), kPerformanceInsertFXIds,
                              kind == kObjectSound ? kSoundInsertFXIds : kPerformanceInsertFXIds,
                              value, width, current, mapping, sink);
}

}  // namespace tobrace
