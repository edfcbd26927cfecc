#pragma once
// The rack's Drum Kit dump: the "DRM1" chunk of the drum kit parameters, alone or (when the kit
// plays through the performance's insert effect) followed by an "IFX1" chunk carrying the
// performance's insert effect. The same chunk, in its fixed-name form, closes every Performance.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "device/DrumKitDump.h"
#include "device/DumpInsertFX.h"
#include "device/SysexCodec.h"
#include "rack/RackParamIds.h"

namespace tobrace {

extern const DrumKitDumpLayout kRackDrumKitLayout;
// The performance's insert effect as an "IFX1" chunk carries it.
inline constexpr InsertFXIds kPerformanceInsertFXIds{
    kFXModSource,      kFXModDest,      kFXModSourceMin,    kFXModSourceMax,
    kFXModDestMin,     kFXModDestMax,   kFXInsertChorusMix, kFXInsertReverbAmt,
    kFXInsertInputMix, kFXInsertFXAlgo, kFXInsertFXParam1,
};
constexpr std::string_view kPerformanceEditKitName = "PerfEditKit";

// Appends the "DRM1" chunk (length field 412 + `extraLength`): with `fixedName` the performance
// edit kit's name and category 38, otherwise kDrumKitName and kDrumKitFinderCat.
void appendDrumKitChunk(SysexBytes& body, const DumpValueSource& source, bool fixedName,
                        std::uint32_t extraLength);

// Whether a Drum Kit dump of the current settings carries the performance insert effect: it is
// not the edit kit, the insert-effect control part plays bank 10 program 0, the algorithm is one
// of the 40, and some key plays through effect bus 0 with a bank other than 18 and a program
// other than 127.
bool drumKitDumpHasInsertFX(const DumpValueSource& source);

// Appends the whole Drum Kit dump message: address 00 0A for the edit kit (kDrumKitDumpUseBankProg
// off), else kDrumKitDumpProg and kDrumKitDumpBank; the body "DRM1" and, when
// drumKitDumpHasInsertFX, the "IFX1" chunk.
void buildDrumKitDump(SysexBytes& destination, SysexHeader header, const DumpValueSource& source,
                      const InsertFXParameterMapping& performanceFX);

// Applies the "DRM1" chunk at `offset` (0 for a Drum Kit dump, 986 inside a Performance); see
// checkDrumKitChunk for the checks, which refuse the chunk as a whole. The category is the
// received one (at most 38) for a Drum Kit dump and 38 inside a Performance. A following "IFX1"
// chunk is applied to the performance's insert effect when the model's insert-effect control
// part (read from `current`, the model as it stands) plays bank 10 program 0.
bool parseDrumKitDump(const std::uint8_t* body, std::size_t size, std::size_t offset,
                      const DumpValueSource& current, InsertFXValueSink& sink,
                      const InsertFXParameterMapping& performanceFX);

// What a bank list shows of a received Drum Kit body.
std::optional<SoundDumpSummary> readDrumKitSummary(const std::uint8_t* body, std::size_t size);

}  // namespace tobrace
