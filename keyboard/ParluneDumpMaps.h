#pragma once
// The keyboard's dump records: the seven record maps (where each parameter lives inside the
// System, Drum Kit, Sound and Layer records, how wide it is and how it is stored) and the
// translation of an identifier into a map's key space.

#include <cstddef>
#include <cstdint>

#include "device/DumpRecord.h"

namespace parlune {

// Offsets count from the start of the record's chunk ("GBL1", "DRM1", "PGP1", "IFX1", "LYR1")
// or, for the drum keys, from the start of key 1's record. An identifier that is not a key of a
// map has no field in that record.
extern const DumpRecordMap systemParamMap;         // ids 0-31 without 20 (31 entries)
extern const DumpRecordMap drumKitCommonParamMap;  // the kit name (1)
extern const DumpRecordMap drumKeyParamMap;        // key 1's six parameters; key k adds 6 (k - 1)
extern const DumpRecordMap drumKitFXParamMap;      // ids 416-457, parameter-message addresses (42)
extern const DumpRecordMap soundCommonParamMap;    // sound name, 459-465, program FX bus (9)
extern const DumpRecordMap soundFXParamMap;        // ids 2258-2300 without 2264 (42)
extern const DumpRecordMap layerParamMap;          // layer 1's columns, name and waveform (114)

constexpr std::size_t kSystemChunkLength = 40;       // "GBL1"
constexpr std::size_t kSoundCommonChunkLength = 36;  // "PGP1"
constexpr std::size_t kDrumKeyRecordSize = 6;
constexpr std::size_t kLayerRecordSize = 180;  // "LYR1"

// The key of drumKeyParamMap for a drum-key parameter (key k's parameter -> key 1's), or -1
// outside 32-415.
std::int32_t drumKeyParamKey(std::int32_t id);
// The key of layerParamMap for a layer parameter (466 + column), a layer name tag
// (kLayer1Name) or a layer waveform tag (kLayer1Waveform); -1 for any other id.
std::int32_t layerParamKey(std::int32_t id);

// The identifier of a layer-map key for layer n (0-15): parameters move by 112, the name and
// waveform tags by 1.
std::int32_t layerInstanceId(std::int32_t key, int layer);

}  // namespace parlune
