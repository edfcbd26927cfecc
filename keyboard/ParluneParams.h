#pragma once
// The keyboard's identifier space: the device-parameter table, the identifier texts registered at
// start, the addressing of the repeated drum-key and layer blocks, the parameter groups, the
// layout of a program's values and which description answers an id.
//
// Identifier layout:
//   0-31 system, 32-415 drum keys 1-64 (6 each), 416-457 drum kit insert effect,
//   458-465 sound common, 466-2257 layers 1-16 (112 each), 2258-2300 sound insert effect,
//   2301-2307 dump targets, drum kit finder category, keyboard channel;
//   3500-3727 editor control tags; 3728-4528 and 4529-5329 the kit and sound insert-effect
//   blocks (801 each); 5330 + note on-screen keys; 6000 + key drum-key name tags.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/ParamInfo.h"
#include "core/ParamNameRegistry.h"
#include "device/InsertFX.h"
#include "device/InsertFXBlocks.h"
#include "device/ParamBlock.h"
#include "device/ParamTableSupport.h"
#include "keyboard/ParluneParamIds.h"

namespace parlune {

inline constexpr std::int32_t kNumDrumKeys = kDrumKeyCount;  // 64
inline constexpr std::int32_t kDrumKeyParamCount = 6;
inline constexpr std::int32_t kNumLayers = 16;
inline constexpr std::int32_t kLayerParamCount = 112;  // columns of one layer
inline constexpr ParamBlock kDrumKeyParams{kDrumKey1Bank, kDrumKeyParamCount, kNumDrumKeys};
inline constexpr ParamBlock kLayerParams{kLayer1UseLayer, kLayerParamCount, kNumLayers};

static_assert(kDrumKeyParams.idOf(kNumDrumKeys - 1, kDrumKeyParamCount - 1) == kKFXModSource - 1);
static_assert(kLayerParams.idOf(kNumLayers - 1, 0) == kLayer16UseLayer);
static_assert(kLayerParams.idOf(kNumLayers - 1, kLayerParamCount - 1) == kLayer16LFOTimebase);
static_assert(insertFXParamId(kKIFXAlgo1Param1, 39, 31) == kKIFXAlgo40Param32);
static_assert(insertFXParamId(kSIFXAlgo1Param1, 39, 31) == kSIFXAlgo40Param32);

// ---- Program layout ---------------------------------------------------------------------------

// A program holds the device parameters' normalised values (index = id), then the kit's and the
// sound's insert-effect blocks: a block id's index is id - kBlockIdToProgramIndex.
inline constexpr std::int32_t kKitIFXProgramOffset = kNumParams;                         // 2308
inline constexpr std::int32_t kSoundIFXProgramOffset = kNumParams + kInsertFXBlockSize;  // 3109
inline constexpr std::int32_t kProgramValues = kNumParams + 2 * kInsertFXBlockSize;      // 3910
inline constexpr std::int32_t kBlockIdToProgramIndex = kKIFXAlgo1Param1 - kKitIFXProgramOffset;
static_assert(kSIFXAlgo1Param1 - kBlockIdToProgramIndex == kSoundIFXProgramOffset);

// The values of a fresh program: the table's normalised defaults, then both blocks' normalised
// defaults from the insert-effect parameter table.
std::vector<float> parluneProgramDefaults();

// ---- Parameter description table ------------------------------------------------------------

// The keyboard's table: kNumParams rows in id order, built on first use with the normalised
// default and the group of every row filled in. Process-wide and writable because the plug-in
// base keeps a pointer to it.
ParamInfo* parluneParamTable();

// Identifier of a device parameter ("kSysPBDownRange", "kLayer16LFOTimebase"), or null outside
// 0..kNumParams-1. Answered from the table, not from the process-wide registry.
const char* parluneParamIdentifier(std::int32_t id);

// Group of a device parameter by its identifier's prefix, tested in this order: "kSys" 1, "kKF" 3,
// "kDr" 2, "kSound" 4, "kSFX" 5, "kLayer<n>" 5 + n; anything else (and null) 0. The prefix, not
// the id range, decides: kDrumKitDumpBank is 2 and kSoundDumpBank 4.
std::int32_t parluneGroupForIdentifier(const char* identifier);

// Fills the normalised default and the group of every row of a keyboard table (kNumParams rows).
void fillParluneParamComputedColumns(ParamInfo* table);

inline constexpr std::int32_t kNumParamGroups = 21;
// "System", "Drum Kit", "Drum Kit FX", "Sound", "Sound FX", "Layer1" ... "Layer16"; group g
// (1-based, 0 is none) is entry g - 1.
const std::vector<std::string>& parluneGroupNames();

// ---- Identifier texts ------------------------------------------------------------------------

inline constexpr int kNumParluneEnumTexts = 7;

// The keyboard's identifier texts, in registration order: 0-465, layers 1-6, layers 7-12,
// layers 13-16 to kNumParams, the control tags, the kit's insert-effect block, the sound's block
// with the key and name tags. Null outside 0..6.
const char* parluneEnumText(int index);

// The keyboard's own identifier registry. The rack's names are the process-wide default
// registry's; the two products share many names with other ids, so one process may hold both
// only because each keeps its names apart.
ParamNameRegistry& parluneParamNames();

// Registers the seven texts with the keyboard's identifier registry, in order. Repeated calls
// add nothing (the registry keeps each text once), so registry position n is device
// parameter n.
void registerParluneParamNames();

// ---- Classifications -------------------------------------------------------------------------

constexpr bool isWaveformTag(std::int32_t id) {
    return id >= kLayer1Waveform && id <= kLayer16Waveform;
}
constexpr bool isLayerNameTag(std::int32_t id) {
    return id >= kLayer1Name && id <= kLayer16Name;
}

// The wave code of a layer that plays the first wave of the waves list (GRAND PIANO).
inline constexpr std::uint32_t kDefaultWaveCode = 227278848;  // 0x0D8C0000

// ---- Which description answers an id ------------------------------------------------------------

enum class ParamSource : std::int8_t {
    kNone,           // no description: empty name, value 0, kind -1
    kKitInsertFX,    // the kit's insert-effect block, row `index`
    kSoundInsertFX,  // the sound's insert-effect block, row `index`
    kLayerWaveform,  // layer `index` (0-15): a 32-bit wave code in the float's bit pattern
    kDeviceTable,    // the device-parameter table, row `index` (= id)
};

struct ParamSourceRef {
    ParamSource source = ParamSource::kNone;
    std::int32_t index = -1;
};

// 3728-4528 the kit block, 4529-5329 the sound block, 3618-3633 the layer waveforms,
// 0-2307 the table; any other id none.
ParamSourceRef paramSourceOf(std::int32_t id);

// The description of an id with the model's two block copies (their current values included).
// A waveform tag answers "Layer <n> Waveform" whose value and normalised fields carry
// kDefaultWaveCode's bit pattern (a code, not a number); none answers a zeroed row of kind -1.
ParamInfo describeParam(std::int32_t id, const InsertFXBlock& kit, const InsertFXBlock& sound);

// The keyboard's insert-effect mechanics: the kit side (416-457, block 3728, program index 2308)
// and the sound side (2258-2300, block 4529, program index 3109), never linked. The kit is the
// layout's first side (InsertFXSide::kPerformance), the sound its second (InsertFXSide::kSound).
const InsertFXBlocks& keyboardInsertFX();

}  // namespace parlune
