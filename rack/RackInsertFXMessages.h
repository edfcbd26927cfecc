#pragma once
// Parameter messages of the rack's insert effects whose values depend on the selected algorithm,
// and the message series that write a whole insert effect (saved as an effect preset file).

#include <cstdint>

#include "device/DumpInsertFX.h"
#include "device/SysexCodec.h"

namespace tobrace {

// Appends the parameter message of one algorithm-dependent insert-effect field: the algorithm
// (its identifier, width 4), the modulation destination (its slot), the destination range (in
// the destination parameter's range) or a generic slot parameter (at its slot; a parameter past
// the algorithm's count sends 0 at its own slot). Performance (kFX) and sound (kSFX) fields are
// both addressed at the performance's insert effect of `bank` and `program`, sound fields only
// with kind 2. `mapping` is the side of `id`. False, appending nothing, for any other id or kind.
bool appendInsertFXFieldMessage(SysexBytes& destination, SysexHeader header, int kind, int bank,
                                int program, std::int32_t id, const DumpValueSource& source,
                                const InsertFXParameterMapping& mapping);

// The messages that set a whole insert effect on the edit buffer (kind 2, bank 127, program
// 127): the algorithm and its parameters, the six modulation fields, then the input, chorus and
// reverb mixes. Nothing while no algorithm is selected.
void buildSoundInsertFXMessages(SysexBytes& destination, SysexHeader header,
                                const DumpValueSource& source,
                                const InsertFXParameterMapping& soundFX);
void buildPerformanceInsertFXMessages(SysexBytes& destination, SysexHeader header,
                                      const DumpValueSource& source,
                                      const InsertFXParameterMapping& performanceFX);

}  // namespace tobrace
