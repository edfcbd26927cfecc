// The rack's device-parameter table, built once from the row descriptions below: the fixed rows
// as they are, the part, drum-key and layer columns repeated for every part, key and layer, and
// the 32 generic insert-effect parameters of each side counted up.

#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include "device/InsertFX.h"
#include "device/ParamTableSupport.h"
#include "rack/RackParams.h"

namespace tobrace {
namespace {

// A row gives identifier, display name, unit or choice names, minimum, maximum, default and curve.
// Its position decides its id: kSysPBDownRange is 0, kSysTempo 4, kSysAuxToMain 24. The checks
// further down catch a row added or dropped, but two swapped rows keep the count and would compile
// with their ids exchanged.
constexpr ParamRowSpec kSystemRows[] = {
    {"kSysPBDownRange", "System Pitch Bend Down Range", "", 0, 24, 10, kCurveInteger},
    {"kSysPBUpRange", "System Pitch Bend Up Range", "", 0, 24, 10, kCurveInteger},
    {"kSysFineTune", "System Fine Tune Offset", "cents", -50, 49, 0, kCurveInteger},
    {"kSysPitchTable", "System Pitch Table", "", 0, 45, 0, kCurveInteger},
    {"kSysTempo", "System Tempo", "bpm", 25, 250, 120, kCurveInteger},
    {"kSysClockSource", "System Tempo Clock Source", "Internal/MIDI", 0, 1, 0, kCurveTwoState},
    {"kSysAuditionMode", "Audition Mode", "", 0, 37, 0, kCurveInteger},
    {"kSysWakeUpMode", "Wake Up Mode", "", 0, 3, 0, kCurveInteger},
    {"kSysWriteProtect", "Write Protect", "Off/Prompt", 0, 1, 0, kCurveTwoState},
    {"kSysStakChan", "Rareda Vovi MIDI Channel", "", 0, 15, 0, kCurveInteger},
    {"kSysCtrl1", "System CTRL1 Source", "", 0, 119, 0, kCurveInteger},
    {"kSysCtrl2", "System CTRL2 Source", "", 0, 119, 0, kCurveInteger},
    {"kSysCtrl3", "System CTRL3 Source", "", 0, 119, 0, kCurveInteger},
    {"kSysCtrl4", "System CTRL4 Source", "", 0, 119, 0, kCurveInteger},
    {"kSysAllNotesOffRcv", "All Notes Off Receive", "Off/On", 0, 1, 1, kCurveTwoState},
    {"kSysSysexRcv", "System Exclusive Receive", "Off/On", 0, 1, 1, kCurveTwoState},
    {"kSysBankProgRcv", "Bank & Prog Change Receive", "Off/On", 0, 1, 1, kCurveTwoState},
    {"kSysPartParamReset", "Part Parameter Reset", "Off/On", 0, 1, 1, kCurveTwoState},
    {"kSysPerfProgRcv", "Perf Prog Change Receive", "Off/On", 0, 1, 1, kCurveTwoState},
    {"kSysAutoSelFXBus", "Auto Select FX Bus", "Off/On", 0, 1, 1, kCurveTwoState},
    {"kSysResetCtrlRcv", "Reset Controller Receive", "Off/On", 0, 1, 1, kCurveTwoState},
    {"kSysSysexID", "System Exclusive Device ID", "", 0, 127, 0, kCurveInteger},
    {"kSysStakCoherence", "Stak Coherence", "Off/On", 0, 1, 1, kCurveTwoState},
    {"kSysPBMode", "System Pitch Bend Mode", "", 0, 2, 0, kCurveInteger},
    {"kSysAuxToMain", "Aux To Main Outs", "", 0, 2, 2, kCurveInteger},
};

// Column 0 (MIDI channel) defaults to the part index (part 1: 0 ... part 16: 15).
constexpr ParamRowSpec kPartColumns[] = {
    {"MIDIChan", "MIDI Channel", "", 0, 16, 0, kCurveInteger},
    {"Bank", "Bank Number", "", 0, 127, 4, kCurveInteger},
    {"Prog", "Prog Number", "", 0, 127, 0, kCurveInteger},
    {"Vol", "Volume", "", 0, 127, 100, kCurveInteger},
    {"Pan", "Pan", "", -64, 63, 0, kCurveInteger},
    {"ProgRcv", "Program Change Receive", "Off/On", 0, 1, 1, kCurveTwoState},
    {"BankRcv", "Bank Select Receive", "Off/On", 0, 1, 1, kCurveTwoState},
    {"DataRcv", "Data Entry Receive", "Off/On", 0, 1, 1, kCurveTwoState},
    {"PBRcv", "Pitch Bend Receive", "Off/On", 0, 1, 1, kCurveTwoState},
    {"MWRcv", "Mod Wheel Receive", "Off/On", 0, 1, 1, kCurveTwoState},
    {"PedalRcv", "Foot Pedal Receive", "Off/On", 0, 1, 1, kCurveTwoState},
    {"VolRcv", "Volume Receive", "Off/On", 0, 1, 1, kCurveTwoState},
    {"PanRcv", "Pan Receive", "Off/On", 0, 1, 1, kCurveTwoState},
    {"ExprRcv", "Expression Receive", "Off/On", 0, 1, 1, kCurveTwoState},
    {"SustainRcv", "Sustain Receive", "Off/On", 0, 1, 1, kCurveTwoState},
    {"Ctrl1Rcv", "SysCTRL1 Receive", "Off/On", 0, 1, 1, kCurveTwoState},
    {"Ctrl2Rcv", "SysCTRL2 Receive", "Off/On", 0, 1, 1, kCurveTwoState},
    {"Ctrl3Rcv", "SysCTRL3 Receive", "Off/On", 0, 1, 1, kCurveTwoState},
    {"Ctrl4Rcv", "SysCTRL4 Receive", "Off/On", 0, 1, 1, kCurveTwoState},
    {"VolInvert", "Volume Invert", "Off/On", 0, 1, 0, kCurveTwoState},
    {"SemiShift", "Semitone Shift", "semitones", -64, 63, 0, kCurveInteger},
    {"FineTune", "Fine Tuning", "cents", -128, 127, 0, kCurveInteger},
    {"LFORate", "LFO Rate", "", -64, 63, 0, kCurveInteger},
    {"LFODepth", "LFO Depth", "", -64, 63, 0, kCurveInteger},
    {"LFODelay", "LFO Delay", "", -64, 63, 0, kCurveInteger},
    {"OctShift", "Octave Shift", "octaves", -2, 2, 0, kCurveInteger},
    {"FiltCufoff", "Filter Cutoff", "", -64, 63, 0, kCurveInteger},
    {"AEnvAtk", "Amp Env Attack", "", -64, 63, 0, kCurveInteger},
    {"AEnvDec", "Amp Env Decay", "", -64, 63, 0, kCurveInteger},
    {"AEnvRel", "Amp Env Release", "", -64, 63, 0, kCurveInteger},
    {"FEnvAtk", "Filter Env Attack", "", -64, 63, 0, kCurveInteger},
    {"FEnvDec", "Filter Env Decay", "", -64, 63, 0, kCurveInteger},
    {"FEnvRel", "Filter Env Release", "", -64, 63, 0, kCurveInteger},
    {"AmpFiltVelSens", "Amp & Filter Vel Sens", "", -64, 63, 0, kCurveInteger},
    {"PitchTable", "Pitch Table", "", 0, 47, 0, kCurveInteger},
    {"PBUpRange", "Pitch Bend Up Range", "", 0, 26, 14, kCurveInteger},
    {"PBDownRange", "Pitch Bend Down Range", "", 0, 26, 14, kCurveInteger},
    {"DelayOffset", "Delay Offset", "", 0, 127, 0, kCurveInteger},
    {"LFONoiseSync", "LFO & Noise Sync", "", 0, 12, 0, kCurveInteger},
    {"KeyRangeLo", "Keyboard Range Low", "", 21, 108, 21, kCurveInteger},
    {"KeyRangeHi", "Keyboard Range High", "", 21, 108, 108, kCurveInteger},
    {"VelRangeLo", "Vel Range Low Limit", "", 0, 127, 0, kCurveInteger},
    {"VelRangeHi", "Vel Range High Limit", "", 0, 127, 127, kCurveInteger},
    {"PressureMode", "Pressure Mode", "", 0, 3, 1, kCurveInteger},
    {"GlideMode", "Glide Mode", "", 0, 2, 0, kCurveInteger},
    {"GlideTime", "Glide Time", "", -64, 63, 0, kCurveInteger},
    {"FXBus", "FX Bus", "", 0, 5, 0, kCurveInteger},
    {"Expression", "Expression", "127", 0, 127, 0, kCurveInteger},
    {"VelMode", "Velocity Mode", "", 0, 127, 0, kCurveInteger},
    {"Enable", "Enable", "", 0, 3, 1, kCurveInteger},
};

// Column c of key n, with c from 0, has the id 825 + 6 * (n - 1) + c, so the volume of key 2 is
// 825 + 6 + 2 = 833. Volume runs from -50 to 14 with a default of 0, unlike a part's volume of 0
// to 127.
constexpr ParamRowSpec kDrumKeyColumns[] = {
    {"Bank", "Bank Number", "", 0, 127, 11, kCurveInteger},
    {"Prog", "Prog Number", "", 0, 127, 0, kCurveInteger},
    {"Vol", "Volume", "", -50, 14, 0, kCurveInteger},
    {"Pan", "Pan", "", -64, 63, 0, kCurveInteger},
    {"TuningShift", "Tuning Shift", "semitones", -64, 63, 0, kCurveInteger},
    {"FXBus", "FX Bus", "", 0, 5, 0, kCurveInteger},
};

// Takes the ids 1209-1229. The six kFXMod rows must stay together and in this order, since the
// insert-effect layout relies on it, and kFXInsertFXAlgo must stay last so that the generic
// parameters start right after it at 1230. The three reverb sends have overlapping ranges, with
// defaults of 32, 64 and 96.
constexpr ParamRowSpec kPerformanceFXRows[] = {
    {"kFXInsertCtrlPart", "Insert Control Part", "", 0, 16, 0, kCurveInteger},
    {"kFXModSource", "Insert Mod Source", "", 0, 16, 0, kCurveInteger},
    {"kFXModDest", "Insert Mod Dest Param", "", 0, 31, 0, kCurveInteger},
    {"kFXModSourceMin", "Insert Mod Source Min", "", 0, 127, 0, kCurveInteger},
    {"kFXModSourceMax", "Insert Mod Source Max", "", 0, 127, 127, kCurveInteger},
    {"kFXModDestMin", "Insert Mod Dest Param Min", "%", 0, 100, 0, kCurveLinear},
    {"kFXModDestMax", "Insert Mod Dest Param Max", "%", 0, 100, 100, kCurveLinear},
    {"kFXInsertOut", "Insert Output Assignment", "Main/Aux", 0, 1, 0, kCurveTwoState},
    {"kFXChorusOut", "Chorus Output Assignment", "Main/Aux", 0, 1, 0, kCurveTwoState},
    {"kFXReverbOut", "Reverb Output Assignment", "Main/Aux", 0, 1, 0, kCurveTwoState},
    {"kFXDryOut", "Dry Bus Output Assignment", "Main/Aux", 0, 1, 0, kCurveTwoState},
    {"kFXInsertChorusMix", "Insert Chorus Mix", "", 0, 127, 0, kCurveInteger},
    {"kFXChorusInputMix", "Chorus Input Mix", "", 0, 127, 0, kCurveInteger},
    {"kFXInsertReverbAmt", "Insert Reverb Amount", "", 0, 127, 0, kCurveInteger},
    {"kFXChorusReverbAmt", "Chorus Reverb Amount", "", 0, 127, 0, kCurveInteger},
    {"kFXLightReverbSend", "Light Reverb Send", "", 0, 63, 32, kCurveInteger},
    {"kFXMedReverbSend", "Medium Reverb Send", "", 32, 95, 64, kCurveInteger},
    {"kFXWetReverbSend", "Wet Reverb Send", "", 64, 127, 96, kCurveInteger},
    {"kFXInsertInputMix", "Insert Input Mix", "", 0, 127, 0, kCurveInteger},
    {"kFXReverbReturn", "Reverb Return Level", "", 0, 127, 0, kCurveInteger},
    {"kFXInsertFXAlgo", "Insert FX Algorithm", "", 0, 39, 0, kCurveInteger},
};

// Followed by the 32 generic parameters "Insert FX Param n".
constexpr ParamRowSpec kPerformanceFXTailRows[] = {
    {"kFXChorusLFORate", "Chorus LFO Rate", "", 0, 105, 0, kCurveInteger},
    {"kFXChorusDepth", "Chorus Depth", "", 0, 250, 0, kCurveInteger},
    {"kFXChorusCenter", "Chorus Center", "", 0, 500, 0, kCurveInteger},
    {"kFXChorusSpread", "Chorus Spread", "", 0, 10, 5, kCurveInteger},
    {"kFXChorusPhase", "Chorus Phase", "0 Deg/-180 Deg", 0, 1, 0, kCurveTwoState},
    {"kFXReverbDecay", "Reverb Decay", "", 0, 100, 0, kCurveInteger},
    {"kFXReverbHFDamp", "Reverb HF Damping", "", 0, 127, 0, kCurveInteger},
    {"kFXReverbHFBW", "Reverb HF Bandwidth", "", 0, 127, 0, kCurveInteger},
    {"kFXReverbDiff1", "Reverb Diffusion 1", "", 0, 100, 0, kCurveInteger},
    {"kFXReverbDiff2", "Reverb Diffusion 2", "", 0, 100, 0, kCurveInteger},
    {"kFXReverbDef", "Reverb Definition", "", 0, 100, 0, kCurveInteger},
};

// Takes 1273-1280, directly before the layers. The layer count starts at 1, so a sound without
// layers is outside the range.
constexpr ParamRowSpec kSoundRows[] = {
    {"kSoundNumLayers", "Sound Num Layers", "", 1, 16, 1, kCurveInteger},
    {"kSoundPitchTable", "Sound Pitch Table", "", 0, 45, 0, kCurveInteger},
    {"kSoundPBUpRange", "Sound Pitch Bend Up Range", "", 0, 24, 10, kCurveInteger},
    {"kSoundPBDownRange", "Sound Pitch Bend Down Range", "", 0, 24, 10, kCurveInteger},
    {"kSoundGMAlias", "Sound GM Alias", "", 0, 127, 0, kCurveInteger},
    {"kSoundHeldPB", "Sound Held Pitch Bend", "Off/On", 0, 1, 0, kCurveTwoState},
    {"kSoundReStrikeLim", "Sound Re-Strike Limit", "", 0, 16, 0, kCurveInteger},
    {"kSoundFinderCat", "Sound Finder Category", "", 0, 38, 0, kCurveInteger},
};

// Takes 3073-3083, behind the layer block. The six modulation rows repeat the order of the
// performance side, so the same offsets from the mod source work for both. The algorithm goes down
// to -1, which is also its default, while the performance algorithm starts at 0; code that handles
// both sides must allow for the lower value.
constexpr ParamRowSpec kSoundFXRows[] = {
    {"kSFXModSource", "Sound Insert Mod Source", "", 0, 16, 0, kCurveInteger},
    {"kSFXModDest", "Sound Insert Mod Dest Param", "", 0, 31, 0, kCurveInteger},
    {"kSFXModSourceMin", "Sound Insert Mod Source Min", "", 0, 127, 0, kCurveInteger},
    {"kSFXModSourceMax", "Sound Insert Mod Source Max", "", 0, 127, 127, kCurveInteger},
    {"kSFXModDestMin", "Sound Insert Mod Dest Param Min", "%", 0, 100, 0, kCurveLinear},
    {"kSFXModDestMax", "Sound Insert Mod Dest Param Max", "%", 0, 100, 100, kCurveLinear},
    {"kSFXProgFXBus", "Sound Program FX Bus", "", 0, 5, 0, kCurveInteger},
    {"kSFXChorusMix", "Sound Chorus Mix", "", 0, 127, 0, kCurveInteger},
    {"kSFXReverbAmt", "Sound Reverb Amount", "", 0, 127, 0, kCurveInteger},
    {"kSFXInsertInputMix", "Sound Insert Input Mix", "", 0, 127, 0, kCurveInteger},
    {"kSFXInsertFXAlgo", "Sound Insert FX Algorithm", "", -1, 39, -1, kCurveInteger},
};

// Follow the 32 generic parameters "Sound Insert FX Param n".
constexpr ParamRowSpec kDumpRows[] = {
    {"kPerfDumpBank", "Performance Dump Bank", "", 0, 127, 1, kCurveInteger},
    {"kPerfDumpProg", "Performance Dump Prog", "", 0, 31, 0, kCurveInteger},
    {"kPerfDumpUseBankProg", "Performance Dump Select", "Current/Use Bank & Prog", 0, 1, 0,
     kCurveTwoState},
    {"kDrumKitDumpBank", "Drum Kit Dump Bank", "", 0, 127, 1, kCurveInteger},
    {"kDrumKitDumpProg", "Drum Kit Dump Prog", "", 0, 127, 0, kCurveInteger},
    {"kDrumKitDumpUseBankProg", "Drum Kit Dump Select", "PerfEditKit/Use Bank & Prog", 0, 1, 0,
     kCurveTwoState},
    {"kSoundDumpBank", "Sound Dump Bank", "", 0, 127, 1, kCurveInteger},
    {"kSoundDumpProg", "Sound Dump Prog", "", 0, 127, 127, kCurveInteger},
    {"kDrumKitFinderCat", "Sound Finder Category", "", 0, 38, 38, kCurveInteger},
    {"kKeyboardChan", "Keyboard Channel", "", 0, 16, 0, kCurveInteger},
};

// The generic insert-effect parameters of each side: identifier and name get the number 1-32.
constexpr ParamRowSpec kPerformanceFXParam = {"kFXInsertFXParam", "Insert FX Param", "%", 0, 100, 0,
                                              kCurveLinear};
// Becomes kSFXInsertFXParam1 to kSFXInsertFXParam32, ids 3084-3115, which share this percent range
// and default.
constexpr ParamRowSpec kSoundFXParam = {
    "kSFXInsertFXParam", "Sound Insert FX Param", "%", 0, 100, 0, kCurveLinear};

// Every section starts at the id its identifier says, and together they fill 0..kNumParams-1.
constexpr std::int32_t sizeOf(const auto& rows) {
    // The cast gives the signed type of the ids, so the checks below add and compare like types.
    return static_cast<std::int32_t>(std::size(rows));
}
// Gives the first id behind a repeated block, not its last one: the parts give 25 + 50 * 16 = 825,
// where the drum keys start.
constexpr std::int32_t endOf(const ParamBlock& block) {
    return block.first + block.stride * block.count;
}
// A stride is the id distance between neighbouring parts, keys or layers. If it differed from the
// number of columns added per instance, ids computed for the second instance and up would point at
// rows of another column.
static_assert(sizeOf(kPartColumns) == kPartParams.stride);
static_assert(sizeOf(kDrumKeyColumns) == kDrumKeyParams.stride);
// The layer columns come from layerParamColumns(), so their count is checked through a constant
// instead of an array.
static_assert(kLayerParamColumnCount == kLayerParams.stride);
static_assert(sizeOf(kSystemRows) == kPartParams.first);
static_assert(endOf(kPartParams) == kDrumKeyParams.first);
// 64 keys of 6 columns: 825 + 384 = 1209.
static_assert(endOf(kDrumKeyParams) == kFXInsertCtrlPart);
// The performance effects continue the chain: 1209 + 21 = 1230 for the first generic parameter, +
// 32 = 1262 for the chorus, + 11 = 1273 for the sound rows.
static_assert(kFXInsertCtrlPart + sizeOf(kPerformanceFXRows) == kFXInsertFXParam1);
static_assert(kFXInsertFXParam1 + kNumInsertFXGenericParams == kFXChorusLFORate);
static_assert(kFXChorusLFORate + sizeOf(kPerformanceFXTailRows) == kSoundNumLayers);
// 1273 + 8 = 1281 is the start of layer 1, and 16 layers of 112 columns lead on to 3073.
static_assert(kSoundNumLayers + sizeOf(kSoundRows) == kLayerParams.first);
static_assert(endOf(kLayerParams) == kSFXModSource);
// 3073 + 11 = 3084, + 32 = 3116, + 10 = 3126, so the last dump row, kKeyboardChan, has the id
// 3125. A row added to a section needs the id constants behind it moved too, or one of these
// checks stops the build.
static_assert(kSFXModSource + sizeOf(kSoundFXRows) == kSFXInsertFXParam1);
static_assert(kSFXInsertFXParam1 + kNumInsertFXGenericParams == kPerfDumpBank);
static_assert(kPerfDumpBank + sizeOf(kDumpRows) == kNumParams);

// Two parallel arrays indexed by parameter id. The identifiers array owns the strings that
// rackParamIdentifier hands out, so the object has to stay in place while those pointers are in
// use.
struct RackTable {
    ParamInfo rows[kNumParams]{};
    std::string identifiers[kNumParams];
};

// Fills the table from id 0 upward. The builder is given no ids, so the order of the calls decides
// them and has to match the order the checks above describe.
std::unique_ptr<RackTable> buildRackTable() {
    // Puts the 3126 rows and strings on the heap, as they would take a lot of stack space.
    auto table = std::make_unique<RackTable>();
    ParamTableBuilder builder(table->rows, table->identifiers);
    builder.addFixed(kSystemRows);
    // Counts from 1 because the number becomes part of the identifier and display name, as in
    // kPart1MIDIChan and "Part 1 MIDI Channel".
    for (std::int32_t part = 1; part <= kNumParts; ++part) {
        const std::string number = std::to_string(part);
        // The last argument sets the default of column 0: part 1 gets channel 0, part 10 gets 9.
        // The other columns keep the defaults of their rows.
        builder.addGroup(kPartColumns, "kPart" + number, "Part " + number + " ",
                         static_cast<float>(part - 1));
    }
    // The identifier carries the key number, the display name the note name. Column 0's own
    // default is passed back in, so the bank stays at 11 for every key instead of counting up as
    // the part channels do.
    for (std::int32_t key = 1; key <= kNumDrumKeys; ++key)
        builder.addGroup(kDrumKeyColumns, "kDrumKey" + std::to_string(key),
                         "Drum Key " + drumKeyNoteName(key) + " ", kDrumKeyColumns[0].value);
    builder.addFixed(kPerformanceFXRows);
    // These rows lie between the algorithm and the chorus, ids 1230-1261, which is why the
    // performance effects are split into two arrays.
    builder.addNumbered(kPerformanceFXParam, kNumInsertFXGenericParams);
    builder.addFixed(kPerformanceFXTailRows);
    builder.addFixed(kSoundRows);
    for (std::int32_t layer = 1; layer <= kNumLayers; ++layer) {
        const std::string number = std::to_string(layer);
        // Here column 0 defaults to the layer number itself, 1 to 16, not to the number minus 1 as
        // for the parts. A group adds 112 rows, so layer 2 begins at 1281 + 112 = 1393.
        builder.addGroup(layerParamColumns(), "kLayer" + number, "Layer " + number + " ",
                         static_cast<float>(layer));
    }
    builder.addFixed(kSoundFXRows);
    builder.addNumbered(kSoundFXParam, kNumInsertFXGenericParams);
    // Rows appended to this last section leave the earlier ids alone but raise kNumParams, and the
    // insert-effect offsets inside a program are computed from that value.
    builder.addFixed(kDumpRows);
    return table;
}

// Builds the table on the first call and returns the same object afterwards. The const applies to
// the pointer, not to what it points at, so the rows stay writable through the returned reference.
RackTable& rackTable() {
    static const std::unique_ptr<RackTable> table = buildRackTable();
    return *table;
}

}  // namespace

// Points to the first of kNumParams rows, indexed by id without a range check, so callers must
// keep ids within 0-3125. The rows are shared and writable: a change is seen by every later
// reader.
ParamInfo* rackParamTable() {
    return rackTable().rows;
}

// Unlike rackParamTable this checks the id: -1 and 3126 give null, 3125 gives kKeyboardChan.
// Control tags from 3500 and the insert-effect blocks from 3847 lie above the range and give null
// as well. The returned pointer belongs to the static table and must not be freed.
const char* rackParamIdentifier(std::int32_t id) {
    if (id < 0 || id >= kNumParams) return nullptr;
    return rackTable().identifiers[id].c_str();
}

}  // namespace tobrace
