#pragma once
// The rack's dump records: the nine record maps (where each device parameter lives inside the
// System, Performance, Drum Kit and Sound records, how wide it is and how it is stored), the
// positions of the repeating records, and the bytes kept from received dumps.

#include <array>
#include <cstddef>
#include <cstdint>

#include "device/DrumKitDump.h"
#include "device/DumpRecord.h"

namespace tobrace {

// Offsets count from the start of the record's chunk ("GBL1", "PRF1", "DRM1", "PGP1", "IFX1") or,
// for the repeating records, from the start of one part, key or layer record.
extern const DumpRecordMap systemParamMap;             // ids 0-24
extern const DumpRecordMap performanceCommonParamMap;  // performance name, insert control part
extern const DumpRecordMap partParamMap;               // Part 1; part n adds 50 n
extern const DumpRecordMap performanceFXParamMap;      // ids 1210-1272
extern const DumpRecordMap drumKitCommonParamMap;      // drum kit name
extern const DumpRecordMap drumKeyParamMap;            // key 1; key n adds 6 n
extern const DumpRecordMap soundCommonParamMap;        // sound name, 1274-1280, program FX bus
extern const DumpRecordMap soundFXParamMap;            // ids 3073-3115 without 3079
extern const DumpRecordMap layerParamMap;              // layer 1; see layerInstanceId

constexpr std::size_t kSystemChunkLength = 28;         // "GBL1"
constexpr std::size_t kPerformanceChunkLength = 1398;  // "PRF1"
constexpr std::size_t kPartRecordSize = 42;
constexpr std::size_t kPartRecordOffset = 44;  // part 1's record inside "PRF1"
// A performance keeps its drum keys in the records of a drum kit.
constexpr std::size_t kDrumKeyRecordSize = kDrumKitKeyRecordSize;
constexpr std::size_t kDrumKeyRecordOffset = 1014;  // key 1's record inside "PRF1"
constexpr std::size_t kLayerRecordSize = 180;       // "LYR1"

// The identifier of a layer-map key for layer n (0-15): parameters move by 112, the name and
// waveform tags by 1.
std::int32_t layerInstanceId(std::int32_t key, int layer);

// Record bytes that carry no parameter, kept from the last Performance and Sound dumps parsed
// and written back unchanged; all zero until then.
struct PreservedDumpBytes {
    std::array<std::uint8_t, 19> performanceHeader{};
    std::array<std::array<std::uint8_t, 5>, 16> performancePart{};
    std::array<std::uint8_t, 48> performanceEffects{};
    std::array<std::uint8_t, 8> soundCommon{};
    std::array<std::array<std::uint8_t, 23>, 16> soundLayer{};
};

}  // namespace tobrace
