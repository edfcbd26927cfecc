#pragma once
// Parameter messages of an insert effect, shared by both products: the message of one field whose
// stored value depends on the selected algorithm, and the series of fields that writes a whole
// insert effect (an effect preset file holds that series). The product picks the message target,
// the record offsets the device addresses and the identifiers of the side.

#include <cstdint>
#include <vector>

#include "device/DumpInsertFX.h"
#include "device/SysexCodec.h"

// Appends the parameter message of `id` when it is one of the algorithm-dependent fields of
// `ids`: the algorithm (its device identifier, width 4), the modulation destination (its slot),
// the destination range (in the destination parameter's range) or a generic slot parameter (at
// its slot; a parameter past the algorithm's count sends 0 at its own slot). The address is the
// field's offset by `offsets`. False, appending nothing, for any other identifier.
bool appendInsertFXFieldMessage(SysexBytes& destination, SysexHeader header,
                                const SysexTarget& target, std::int32_t id,
                                const InsertFXFieldOffsets& offsets, const InsertFXIds& ids,
                                const DumpValueSource& source,
                                const InsertFXParameterMapping& mapping);

// The fields whose messages set a whole insert effect, in the order the device takes them: the
// algorithm, its parameters (as many as it has), the six modulation fields, then the input,
// chorus and reverb mixes. Empty while no algorithm is selected.
std::vector<std::int32_t> insertFXMessageIds(const DumpValueSource& source, const InsertFXIds& ids,
                                             const InsertFXParameterMapping& mapping);
