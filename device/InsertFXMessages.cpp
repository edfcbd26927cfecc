/*
 * Turns insert effect values into outgoing parameter messages: one function encodes a single
 * algorithm-dependent field, the other lists the identifiers to send for a whole effect. Both work
 * from the same value source, identifiers and mapping, so the list fits the algorithm selected at
 * the time of the call.
 */
#include "device/InsertFXMessages.h"

bool appendInsertFXFieldMessage(SysexBytes& destination, SysexHeader header,
                                const SysexTarget& target, std::int32_t id,
                                const InsertFXFieldOffsets& offsets, const InsertFXIds& ids,
                                const DumpValueSource& source,
                                const InsertFXParameterMapping& mapping) {
    const auto field = insertFXFieldValue(id, offsets, ids, source, mapping);
    if (!field) return false;
    appendParameterMessage(destination, header, target, field->offset, field->width, field->value);
    return true;
}

std::vector<std::int32_t> insertFXMessageIds(const DumpValueSource& source, const InsertFXIds& ids,
                                             const InsertFXParameterMapping& mapping) {
    const int algorithm = insertFXAlgorithmIndex(source.plainValue(ids.algorithm));
    if (algorithm < 0) return {};
    const int count = insertFXSlotLayout(mapping, algorithm).parameterCount;
    std::vector<std::int32_t> series;
    // The 10 is the algorithm plus the nine fixed identifiers below; an algorithm with 5
    // parameters reserves 15.
    series.reserve(static_cast<std::size_t>(count) + 10);
    series.push_back(ids.algorithm);
    for (int j = 0; j < count; ++j) series.push_back(ids.firstParameter + j);
    for (std::int32_t id :
         {ids.modSource, ids.modDest, ids.modSourceMin, ids.modSourceMax, ids.modDestMin,
          ids.modDestMax, ids.inputMix, ids.chorusMix, ids.reverbAmount})
        series.push_back(id);
    return series;
}
