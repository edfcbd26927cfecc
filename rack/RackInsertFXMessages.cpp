/*
 * Turns insert-effect values into parameter messages appended to a byte buffer. Both public
 * builders pass the ids of their side to one helper, which gets the ordered list from
 * insertFXMessageIds and offers each id to appendInsertFXFieldMessage first. That function handles
 * the algorithm-dependent fields, and an id it refuses goes out through buildMessage instead.
 */
#include "rack/RackInsertFXMessages.h"

#include "device/InsertFXMessages.h"
#include "rack/RackDrumKitDump.h"
#include "rack/RackParamIds.h"
#include "rack/RackPerformanceDump.h"
#include "rack/RackSoundDump.h"
#include "rack/RackSysex.h"

namespace tobrace {

namespace {

constexpr int kEditBuffer = 127;

// Covers 3073-3115, the sound side; an id outside it is looked up on the performance side.
bool isSoundField(std::int32_t id) {
    return id >= kSFXModSource && id <= kSFXInsertFXParam32;
}

void buildInsertFXMessages(SysexBytes& destination, SysexHeader header,
                           const DumpValueSource& source, const InsertFXIds& ids,
                           const InsertFXParameterMapping& mapping) {
    for (std::int32_t id : insertFXMessageIds(source, ids, mapping)) {
        // A refusal appends nothing, so the fallback adds the sole message for this id.
        if (!appendInsertFXFieldMessage(destination, header, kObjectPerformance, kEditBuffer,
                                        kEditBuffer, id, source, mapping))
            buildMessage(destination, header, kSysexParameter, kObjectPerformance, kEditBuffer,
                         kEditBuffer, id, source);
    }
}

}  // namespace

bool appendInsertFXFieldMessage(SysexBytes& destination, SysexHeader header, int kind, int bank,
                                int program, std::int32_t id, const DumpValueSource& source,
                                const InsertFXParameterMapping& mapping) {
    const bool sound = isSoundField(id);
    if (sound && kind != kObjectPerformance) return false;
    // The object is the performance even for sound fields. The masks keep program and bank to
    // seven bits, as MIDI data bytes require: 127 stays 127, while 128 would become 0.
    const SysexTarget target = {kObjectPerformance,
                                static_cast<std::uint8_t>(program & 0x7F),
                                static_cast<std::uint8_t>(bank & 0x7F),
                                0,
                                0,
                                0};
    // The leading :: selects the shared function of the same name in the global namespace, not
    // this wrapper.
    return ::appendInsertFXFieldMessage(destination, header, target, id, kPerformanceInsertFXFields,
                                        sound ? kSoundInsertFXIds : kPerformanceInsertFXIds, source,
                                        mapping);
}

void buildSoundInsertFXMessages(SysexBytes& destination, SysexHeader header,
                                const DumpValueSource& source,
                                const InsertFXParameterMapping& soundFX) {
    buildInsertFXMessages(destination, header, source, kSoundInsertFXIds, soundFX);
}

void buildPerformanceInsertFXMessages(SysexBytes& destination, SysexHeader header,
                                      const DumpValueSource& source,
                                      const InsertFXParameterMapping& performanceFX) {
    buildInsertFXMessages(destination, header, source, kPerformanceInsertFXIds, performanceFX);
}

}  // namespace tobrace
