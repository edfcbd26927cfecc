#pragma once
// The rack's outgoing SysEx messages and its System dump, built from any value source (the rack's
// device model, or a plain table in tests) and parsed into any value sink.

#include <cstddef>
#include <cstdint>

#include "device/DumpRecord.h"
#include "device/SysexCodec.h"

namespace tobrace {

// Appends the "GBL1" chunk of the current System parameters, packed, and its two checksum bytes
// (no header, length word or F7).
void appendSystemChunk(SysexBytes& destination, const DumpValueSource& source);

// Replaces `destination` with the whole System dump message: header, 02 00 00 00, the packed
// length 28, the packed "GBL1" chunk, its checksum and F7 (52 bytes).
void buildSystemDump(SysexBytes& destination, SysexHeader header, const DumpValueSource& source);

// Applies a received System body (unpacked). Refused as a whole, with nothing applied, unless the
// body is exactly one "GBL1" chunk of 28 bytes.
bool parseSystemDump(const std::uint8_t* body, std::size_t size, DumpValueSink& sink);

// Appends one complete message (F0 .. F7): a dump request (type 3, or 1 for the alternative type
// byte), a parameter message (type 5) or a command (type 7). `bank` and `program` address the
// object; `id` is the parameter of a parameter message or the command number. Returns false and
// leaves `destination` as it was for another type, a request kind outside 0-3, a sound effect
// parameter (but the program FX bus) with a kind other than 2, a layer, layer name or waveform
// of a layer the sound does not use, and the insert-effect fields that depend on the selected
// algorithm (algorithm, modulation destination and its range, algorithm parameters), whose
// values the insert-effect tables give, and identifiers that no parameter message carries (the
// number of layers, the dump selectors, the keyboard channel, control tags): a parameter message
// always names a field. A System parameter is sent as the whole System dump.
bool buildMessage(SysexBytes& destination, SysexHeader header, int type, int kind, int bank,
                  int program, std::int32_t id, const DumpValueSource& source);

}  // namespace tobrace
