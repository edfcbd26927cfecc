/*
 * Turns the insert-effect settings of a performance or a sound into parameter messages appended to
 * a byte buffer. The two public builders pass their own id set and mapping to one shared routine,
 * which reads the algorithm from the value source and then appends the algorithm, its parameters
 * and the modulation and mix fields. Each id is first offered to the insert-effect encoder, and
 * the general buildMessage handles what that one declines.
 */
#include "device/RackInsertFXMessages.h"

#include <algorithm>

#include "device/RackDrumKitDump.h"
#include "device/RackParamIds.h"
#include "device/RackPerformanceDump.h"
#include "device/RackSoundDump.h"
#include "device/RackSysex.h"

namespace tobrace {

namespace {

constexpr int kEditBuffer = 127;

bool isSoundField(std::int32_t id) {
    return id >= kSFXModSource && id <= kSFXInsertFXParam32;
}

void buildInsertFXMessages(SysexBytes& destination, SysexHeader header,
                           const DumpValueSource& source, const InsertFXIds& ids,
                           const InsertFXParameterMapping& mapping) {
    const int algorithm = insertFXAlgorithmIndex(source.plainValue(ids.algorithm));
    // An unknown algorithm appends nothing at all, not even the modulation and mix fields.
    if (algorithm < 0) return;
    // Only the parameters the current algorithm has are sent, not the full range of parameter ids.
    const int count = insertFXSlotLayout(mapping, algorithm).parameterCount;
    const auto append = [&](std::int32_t id) {
        if (!appendInsertFXFieldMessage(destination, header, kObjectPerformance, kEditBuffer,
                                        kEditBuffer, id, source, mapping))
            buildMessage(destination, header, kSysexParameter, kObjectPerformance, kEditBuffer,
                         kEditBuffer, id, source);
    };
    // The algorithm goes ahead of its parameters, since their number and layout depend on it.
    append(ids.algorithm);
    for (int j = 0; j < count; ++j) append(ids.firstParameter + j);
    for (std::int32_t id :
         {ids.modSource, ids.modDest, ids.modSourceMin, ids.modSourceMax, ids.modDestMin,
          ids.modDestMax, ids.inputMix, ids.chorusMix, ids.reverbAmount})
        append(id);
}

}  // namespace

bool appendInsertFXFieldMessage(SysexBytes& destination, SysexHeader header, int kind, int bank,
                                int program, std::int32_t id, const DumpValueSource& source,
                                const InsertFXParameterMapping& mapping) {
    const bool sound = isSoundField(id);
    // Sound effect fields are encoded here only as part of a performance. For another kind the
    // buffer stays unchanged and false leaves the field to the caller.
    if (sound && kind != kObjectPerformance) return false;
    const auto field =
        insertFXFieldValue(id, kPerformanceInsertFXFields,
                           sound ? kSoundInsertFXIds : kPerformanceInsertFXIds, source, mapping);
    if (!field) return false;
    // Sysex data bytes have seven bits, hence the masks: 127 stays 127, while 128 would become 0.
    const SysexTarget target = {kObjectPerformance,
                                static_cast<std::uint8_t>(program & 0x7F),
                                static_cast<std::uint8_t>(bank & 0x7F),
                                0,
                                0,
                                0};
    appendParameterMessage(destination, header, target, field->offset, field->width, field->value);
    return true;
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
