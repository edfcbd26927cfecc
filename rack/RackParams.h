#pragma once
// The rack's identifier space: the device-parameter table, the identifier texts registered at
// start, the addressing of the repeated part / drum-key / layer / insert-effect blocks, the host
// unit numbers and the small classifications that the setting, MIDI and display code share.
//
// Identifier layout:
//   0-24 system, 25-824 parts 1-16 (50 each), 825-1208 drum keys 1-64 (6 each),
//   1209-1272 performance effects, 1273-1280 sound common, 1281-3072 layers 1-16 (112 each),
//   3073-3115 sound effects, 3116-3124 dump selectors, 3125 keyboard channel;
//   3500-3846 editor control tags; 3847-4647 and 4648-5448 the performance and sound
//   insert-effect blocks (801 each); 5449 + note on-screen keys; 6000 + key drum-key name tags.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ParamInfo.h"
#include "device/DrumKitDump.h"
#include "device/DumpRecord.h"
#include "device/InsertFX.h"
#include "device/ParamBlock.h"
#include "device/ParamTableSupport.h"
#include "device/SoundDump.h"
#include "rack/RackParamIds.h"

namespace tobrace {

inline constexpr std::int32_t kNumParts = 16;
inline constexpr std::int32_t kNumDrumKeys = kDrumKitKeys;
static_assert(kNumDrumKeys == kDrumKeyCount);
inline constexpr std::int32_t kNumLayers = kSoundMaxLayers;
inline constexpr ParamBlock kPartParams{kPart1MIDIChan, 50, kNumParts};
inline constexpr ParamBlock kDrumKeyParams{kDrumKey1Bank, 6, kNumDrumKeys};
inline constexpr ParamBlock kLayerParams{kLayer1UseLayer, 112, kNumLayers};

// The insert-effect blocks (kInsertFXBlockSize rows per side) are laid out as in InsertFX.h.
static_assert(insertFXParamId(kIFXAlgo1Param1, 39, 31) == kIFXAlgo40Param32);
static_assert(insertFXParamId(kSIFXAlgo1Param1, 39, 31) == kSIFXAlgo40Param32);

// ---- Parameter description table ------------------------------------------------------------

// The rack's table: kNumParams rows in id order, built on first use. The normalised-default and
// group columns are zero until fillRackParamComputedColumns runs. The table is process-wide and
// writable because the plug-in base keeps a pointer to it and writes the normalised defaults.
ParamInfo* rackParamTable();

// Identifier of a device parameter ("kSysPBDownRange", "kPart16Enable"), or null outside
// 0..kNumParams-1.
const char* rackParamIdentifier(std::int32_t id);

// The normalised default of a row (tableNormalizedDefault).
float rackNormalizedDefault(const ParamInfo& row);

// Host unit number of a device parameter by its identifier's prefix: "kSys" 1, "kFX" 19, "kDr" 18,
// "kPart<n>" n + 1, "kSound" 20, "kSFX" 21, "kLayer<n>" n + 21, anything else 0. The prefix, not
// the id range, decides: kDrumKitDumpBank is 18 and kSoundDumpBank 20.
std::int32_t rackUnitForIdentifier(const char* identifier);

// Fills the computed columns of a rack table (kNumParams rows): the normalised default and the
// unit number of every row.
void fillRackParamComputedColumns(ParamInfo* table);

// The 37 host unit names; unit n (1-based, 0 is the root) is entry n - 1.
const std::vector<std::string>& rackUnitNames();

// Note name of drum key 1-64 ("B1" ... "D7"), shared with the keyboard.
using ::drumKeyNoteName;

// ---- Identifier texts ------------------------------------------------------------------------

inline constexpr int kNumRackEnumTexts = 8;

// The rack's identifier texts ("kSysPBDownRange=0,kSysPBUpRange,..."), in registration order:
// 0-824, 825-1280, layers 1-6, layers 7-12, layers 13-16 to kNumParams, control tags, the
// performance insert-effect block, the sound block with the key and name tags. Null outside
// 0..7.
const char* rackEnumText(int index);

// Registers the eight texts with the process-wide identifier registry, in order, so that for
// every device parameter its registry position equals its id and a lookup of a shared id answers
// the earlier name (1 -> kSysPBUpRange).
void registerRackParamNames();

// ---- Classifications -------------------------------------------------------------------------

// Part columns with a MIDI controller form: CC for volume, pan, LFO rate, filter cutoff, the amp
// envelope, glide time and expression; RPN for semitone shift and fine tuning; every column
// 3, 4 and 20-48 has one form (CC first, then RPN, then NRPN). False outside the parts.
bool isPartCCParam(std::int32_t id);
bool isPartRPNParam(std::int32_t id);
bool isPartMidiParam(std::int32_t id);

// Part 1 parameter for an incoming RPN (0 pitch-bend up range, 1 fine tuning, 2 semitone shift),
// controller number (every controller of kPartCCMap, so whatever is sent as a CC reads back) or
// NRPN number (8-12, 14-35); -1 when none.
std::int32_t rpnToPartParam(std::int32_t rpn);
std::int32_t ccToPartParam(std::int32_t controller);
std::int32_t nrpnToPartParam(std::int32_t nrpn);

// Controller maps of the part columns, keyed by the Part 1 parameter.
struct PartControllerPair {
    std::int32_t param;   // Part 1 parameter id
    std::int32_t number;  // controller, RPN or NRPN number
};
inline constexpr std::array<PartControllerPair, 10> kPartCCMap = {{
    {kPart1Vol, 7},
    {kPart1Pan, 10},
    {kPart1Expression, 11},
    {kPart1GlideMode, 65},
    {kPart1FiltCufoff, 74},
    {kPart1GlideTime, 5},
    {kPart1LFORate, 75},
    {kPart1AEnvAtk, 73},
    {kPart1AEnvDec, 76},
    {kPart1AEnvRel, 72},
}};
inline constexpr std::array<PartControllerPair, 2> kPartRPNMap = {{
    {kPart1FineTune, 1},
    {kPart1SemiShift, 2},
}};
inline constexpr std::array<PartControllerPair, 27> kPartNRPNMap = {{
    {kPart1LFORate, 8},       {kPart1LFODepth, 9},      {kPart1LFODelay, 10},
    {kPart1OctShift, 11},     {kPart1FiltCufoff, 12},   {kPart1AEnvAtk, 14},
    {kPart1AEnvDec, 15},      {kPart1AEnvRel, 16},      {kPart1FEnvAtk, 17},
    {kPart1FEnvDec, 18},      {kPart1FEnvRel, 19},      {kPart1AmpFiltVelSens, 20},
    {kPart1PitchTable, 21},   {kPart1PBUpRange, 22},    {kPart1PBDownRange, 23},
    {kPart1DelayOffset, 24},  {kPart1LFONoiseSync, 25}, {kPart1KeyRangeLo, 26},
    {kPart1KeyRangeHi, 27},   {kPart1VelRangeLo, 28},   {kPart1VelRangeHi, 29},
    {kPart1PressureMode, 30}, {kPart1GlideMode, 31},    {kPart1GlideTime, 32},
    {kPart1FXBus, 33},        {kPart1Expression, 34},   {kPart1VelMode, 35},
}};

// The tags of the 16 layers' waveforms and names.
constexpr bool isWaveformTag(std::int32_t id) {
    return id >= kLayer1Waveform && id <= kLayer16Waveform;
}
constexpr bool isLayerNameTag(std::int32_t id) {
    return id >= kLayer1Name && id <= kLayer16Name;
}

// The part columns (as Part 1 ids) whose controller value is centred on 64.
constexpr bool isCentredPartColumn(std::int32_t part1Id) {
    return part1Id == kPart1Pan || part1Id == kPart1SemiShift ||
           (part1Id >= kPart1LFORate && part1Id <= kPart1AmpFiltVelSens) ||
           part1Id == kPart1GlideTime;
}

// Whether the editor links a device parameter relatively (each linked parameter moves by the
// same difference) rather than absolutely: true for the continuous part and layer columns, false
// for every other id.
bool linksRelatively(std::int32_t id);

}  // namespace tobrace
