#pragma once
// The rack's side of the SysEx receiver that needs no plug-in object: what its receiver reads
// (dump and container kinds, the largest bodies) and how a received parameter message of an
// insert-effect file is applied.

#include <cstdint>

#include "device/DumpInsertFX.h"
#include "device/SysexReceiver.h"

namespace tobrace {

// Dumps of kinds 1-3, containers of kinds 1 and 2; the largest body is a Sound of 16 layers with
// the insert effect of the most slots, the largest link text that of a Sound.
const SysexReceiverProduct& rackSysexReceiverProduct();

// Applies a parameter message of an insert-effect file, read with kind 1 (the sound's insert
// effect) or 2 (the performance's). The address names a field of the performance's effect block
// (the first of kFXModSource .. kFXInsertFXParam32 stored there); with kind 1 the fields of the
// insert effect go to their sound counterparts. The value is converted the way the same field is
// read from a dump: the algorithm from its device identifier (a value that is none stays as it
// is), the modulation destination and the generic parameters from the slot they are stored in
// to the parameter that lives there, the destination range and the parameters through the
// ranges of the current algorithm (read from `current`); the rest by the plain path with the
// message's width. Addresses 392-719 (the performance's part records), unknown addresses and
// slots no parameter of the current algorithm occupies are ignored, as is any other kind.
void applyRackReceivedParameter(std::uint32_t address, std::uint32_t value, int width, int kind,
                                const DumpValueSource& current,
                                const InsertFXParameterMapping& mapping, InsertFXValueSink& sink);

}  // namespace tobrace
