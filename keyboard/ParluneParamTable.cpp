// The keyboard's device-parameter table, built once from the row descriptions below: the fixed
// rows as they are, the drum-key and layer columns repeated for every key and layer, and the 32
// generic insert-effect parameters of each side counted up.

#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include "device/ParamTableSupport.h"
#include "keyboard/ParluneParams.h"

namespace parlune {
namespace {

// A row's position decides its id: kSysFineTune is the third row and so has id 2. The three
// numbers are the lowest, highest and default value. Moving or inserting a row renumbers the ones
// after it, so a change here has to go together with the id constants.
constexpr ParamRowSpec kSystemRows[] = {
    {"kSysPBDownRange", "System Pitch Bend Down Range", "", 0, 24, 10, kCurveInteger},
    {"kSysPBUpRange", "System Pitch Bend Up Range", "", 0, 24, 10, kCurveInteger},
    {"kSysFineTune", "System Fine Tune Offset", "cents", -50, 49, 0, kCurveInteger},
    {"kSysPitchTable", "System Pitch Table", "", 0, 45, 0, kCurveInteger},
    {"kSysClockSource", "System Tempo Clock Source", "Internal/MIDI", 0, 1, 0, kCurveTwoState},
    {"kSysWriteProtect", "Write Protect", "Off/Prompt", 0, 1, 0, kCurveTwoState},
    {"kSysBaseChan", "System Base MIDI Channel", "", 0, 15, 0, kCurveInteger},
    {"kSysCtrl1", "System CTRL1 Source", "", 0, 119, 0, kCurveInteger},
    {"kSysCtrl2", "System CTRL2 Source", "", 0, 119, 0, kCurveInteger},
    {"kSysCtrl3", "System CTRL3 Source", "", 0, 119, 0, kCurveInteger},
    {"kSysCtrl4", "System CTRL4 Source", "", 0, 119, 0, kCurveInteger},
    {"kSysAllNotesOffRcv", "All Notes Off Receive", "Off/On", 0, 1, 1, kCurveTwoState},
    {"kSysBankProgRcv", "Bank & Prog Change Receive", "Off/On", 0, 1, 1, kCurveTwoState},
    {"kSysPartParamReset", "Track Parameter Reset", "Off/On", 0, 1, 1, kCurveTwoState},
    {"kSysAutoSelFXBus", "Auto Select FX Bus", "Off/On", 0, 1, 1, kCurveTwoState},
    {"kSysResetCtrlRcv", "Reset Controller Receive", "Off/On", 0, 1, 1, kCurveTwoState},
    {"kSysSysexID", "System Exclusive Device ID", "", 0, 127, 0, kCurveInteger},
    {"kSysPBMode", "System Pitch Bend Mode", "", 0, 2, 0, kCurveInteger},
    {"kSysAuxToMain", "Aux To Main Outs", "", 0, 2, 2, kCurveInteger},
    {"kSysTouchCurve", "Touch Curve", "", 0, 5, 0, kCurveInteger},
    {"kSysPressThresh", "Pressure Threshold", "", 0, 3, 1, kCurveInteger},
    {"kSysFS1LMode", "Foot Switch 1 Left Mode", "", 0, 35, 0, kCurveInteger},
    {"kSysFS1RMode", "Foot Switch 1 Right Mode", "", 0, 35, 0, kCurveInteger},
    {"kSysFS2LMode", "Foot Switch 2 Left Mode", "", 0, 35, 0, kCurveInteger},
    {"kSysFS2RMode", "Foot Switch 2 Right Mode", "", 0, 35, 0, kCurveInteger},
    {"kSysCVPedalMode", "CV Pedal Mode", "", 0, 5, 0, kCurveInteger},
    {"kSysTxClock", "Transmit MIDI Clocks", "Off/On", 0, 1, 0, kCurveTwoState},
    {"kSysIFXOut", "Insert FX Out", "Off/On", 0, 1, 0, kCurveTwoState},
    {"kSysReverbOut", "Global Chorus Out", "Off/On", 0, 1, 0, kCurveTwoState},
    {"kSysChorusOut", "Global Reverb Out", "Off/On", 0, 1, 0, kCurveTwoState},
    {"kSysDryOut", "Dry FX Bus Out", "Off/On", 0, 1, 0, kCurveTwoState},
    {"kSysRewindSound", "Rewind Sound", "Off/On", 0, 1, 0, kCurveTwoState},
};

// Identifiers and names here are endings, put behind "kDrumKey<n>" and the key's shown name.
// Column c of key n has id 32 + 6 * (n - 1) + c, so the volume of key 2 is 32 + 6 + 2 = 40.
constexpr ParamRowSpec kDrumKeyColumns[] = {
    {"Bank", "Bank Number", "", 0, 127, 11, kCurveInteger},
    {"Prog", "Prog Number", "", 0, 127, 0, kCurveInteger},
    {"Vol", "Volume", "", -50, 14, 0, kCurveInteger},
    {"Pan", "Pan", "", -64, 63, 0, kCurveInteger},
    {"TuningShift", "Tuning Shift", "", -64, 63, 0, kCurveInteger},
    {"FXBus", "FX Bus", "", 0, 5, 0, kCurveInteger},
};

// An algorithm of -1 selects no insert effect.
constexpr ParamRowSpec kKitFXRows[] = {
    {"kKFXModSource", "Kit Insert Mod Source", "", 0, 16, 0, kCurveInteger},
    {"kKFXModDest", "Kit Insert Mod Dest Param", "", 0, 31, 0, kCurveInteger},
    {"kKFXModSourceMin", "Kit Insert Mod Source Min", "", 0, 127, 0, kCurveInteger},
    {"kKFXModSourceMax", "Kit Insert Mod Source Max", "", 0, 127, 127, kCurveInteger},
    {"kKFXModDestMin", "Kit Insert Mod Dest Param Min", "%", 0, 100, 0, kCurveLinear},
    {"kKFXModDestMax", "Kit Insert Mod Dest Param Max", "%", 0, 100, 100, kCurveLinear},
    {"kKFXChorusMix", "Kit Insert Chorus Mix", "", 0, 127, 0, kCurveInteger},
    {"kKFXReverbAmt", "Kit Insert Reverb Amount", "", 0, 127, 0, kCurveInteger},
    {"kKFXInsertInputMix", "Kit Insert Input Mix", "", 0, 127, 0, kCurveInteger},
    {"kKFXInsertFXAlgo", "Kit Insert FX Algorithm", "", -1, 39, -1, kCurveInteger},
};

// These eight rows take 458-465, directly before the layers. All their identifiers begin with
// "kSound", which puts them in group 4.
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

// One row longer than the kit's list: kSFXProgFXBus stands between the modulation range and the
// chorus mix. From there on a sound row's offset is one more than that of its kit counterpart, so
// the offset of one side cannot be used for the other.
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

// kDrumKitFinderCat shares its shown name with kSoundFinderCat; hosts and saved states know the
// parameter by it, so it stays.
constexpr ParamRowSpec kDumpRows[] = {
    {"kDrumKitDumpBank", "Drum Kit Dump Bank", "", 0, 127, 1, kCurveInteger},
    {"kDrumKitDumpProg", "Drum Kit Dump Prog", "", 0, 127, 0, kCurveInteger},
    {"kDrumKitDumpUseBankProg", "Drum Kit Dump Select", "", 0, 2, 0, kCurveInteger},
    {"kSoundDumpBank", "Sound Dump Bank", "", 0, 127, 1, kCurveInteger},
    {"kSoundDumpProg", "Sound Dump Prog", "", 0, 127, 127, kCurveInteger},
    {"kDrumKitFinderCat", "Sound Finder Category", "", 0, 38, 38, kCurveInteger},
    {"kKeyboardChan", "Keyboard Channel", "", 0, 16, 0, kCurveInteger},
};

// The generic insert-effect parameters of each side: identifier and name get the number 1-32.
constexpr ParamRowSpec kKitFXParam = {"kKFXInsertFXParam", "Kit Insert FX Param", "%", 0, 100, 0,
                                      kCurveLinear};
// Fills 2269-2300, the last ids of the sound's effect section.
constexpr ParamRowSpec kSoundFXParam = {
    "kSFXInsertFXParam", "Sound Insert FX Param", "%", 0, 100, 0, kCurveLinear};

// Every section starts at the id its identifier says, and together they fill 0..kNumParams-1.
constexpr std::int32_t sizeOf(const auto& rows) {
    // Takes the array by reference so that its length is still known; the result can be used in
    // the checks below because the row arrays are constexpr.
    return static_cast<std::int32_t>(std::size(rows));
}
// One past the block's last id. For the drum keys that is 32 + 6 * 64 = 416, the kit effect's
// first id.
constexpr std::int32_t endOf(const ParamBlock& block) {
    return block.first + block.stride * block.count;
}
// A repeated block needs exactly as many columns as its stride. One column more or fewer would
// move every later key, and every section behind the block, off its ids.
static_assert(sizeOf(kDrumKeyColumns) == kDrumKeyParams.stride);
static_assert(kLayerParamColumnCount == kLayerParams.stride);
// From here each check ties the end of one section to the start of the next, so a row added or
// dropped without its id constant stops the build instead of silently shifting ids.
static_assert(sizeOf(kSystemRows) == kDrumKeyParams.first);
static_assert(endOf(kDrumKeyParams) == kKFXModSource);
// The ten kit rows end at 416 + 10 = 426, where the 32 numbered parameters begin; those end at
// 458, the first sound row.
static_assert(kKFXModSource + sizeOf(kKitFXRows) == kKFXInsertFXParam1);
static_assert(kKFXInsertFXParam1 + kNumInsertFXGenericParams == kSoundNumLayers);
static_assert(kSoundNumLayers + sizeOf(kSoundRows) == kLayerParams.first);
// The layers end at 466 + 112 * 16 = 2258.
static_assert(endOf(kLayerParams) == kSFXModSource);
static_assert(kSFXModSource + sizeOf(kSoundFXRows) == kSFXInsertFXParam1);
static_assert(kSFXInsertFXParam1 + kNumInsertFXGenericParams == kDrumKitDumpBank);
// The seven dump rows close the chain at 2301 + 7 = 2308.
static_assert(kDrumKitDumpBank + sizeOf(kDumpRows) == kNumParams);

// Two arrays with the same index, the parameter's id. The strings live as long as the rows, which
// is what lets parluneParamIdentifier return a pointer into them.
struct ParluneTable {
    ParamInfo rows[kNumParams]{};
    std::string identifiers[kNumParams];
};

// The calls to the builder must follow the order of the sections. The checks above compare sizes
// and ids only; they would still pass if two of these calls were swapped.
std::unique_ptr<ParluneTable> buildParluneTable() {
    auto table = std::make_unique<ParluneTable>();
    ParamTableBuilder builder(table->rows, table->identifiers);
    builder.addFixed(kSystemRows);
    // Keys count from 1 because the number becomes part of the identifier. The last argument is
    // the first column's own value, the same for each key; the layers below pass their layer
    // number instead.
    for (std::int32_t key = 1; key <= kNumDrumKeys; ++key)
        builder.addGroup(kDrumKeyColumns, "kDrumKey" + std::to_string(key),
                         "Drum Key " + drumKeyNoteName(key) + " ", kDrumKeyColumns[0].value);
    builder.addFixed(kKitFXRows);
    builder.addNumbered(kKitFXParam, kNumInsertFXGenericParams);
    builder.addFixed(kSoundRows);
    for (std::int32_t layer = 1; layer <= kNumLayers; ++layer) {
        const std::string number = std::to_string(layer);
        // The columns come from layerParamColumns(), since the layer's column list is not among
        // the rows above. For layer 2 the identifiers start with "kLayer2" and the names with
        // "Layer 2 ".
        builder.addGroup(layerParamColumns(), "kLayer" + number, "Layer " + number + " ",
                         static_cast<float>(layer));
    }
    builder.addFixed(kSoundFXRows);
    builder.addNumbered(kSoundFXParam, kNumInsertFXGenericParams);
    builder.addFixed(kDumpRows);
    // The identifiers are in place before the groups are read from them.
    for (std::int32_t id = 0; id < kNumParams; ++id) {
        // Needs the finished row, so it runs after all sections have been added.
        table->rows[id].normalized = tableNormalizedDefault(table->rows[id]);
        // Reads the identifier from the table at hand. parluneParamIdentifier would call
        // parluneTable() while its static is still being initialised, which C++ does not allow.
        table->rows[id].group = parluneGroupForIdentifier(table->identifiers[id].c_str());
    }
    return table;
}

ParluneTable& parluneTable() {
    // Built once, even when several threads ask first at the same moment. The const applies to the
    // pointer and not to the table, so the rows can still be written through parluneParamTable().
    static const std::unique_ptr<ParluneTable> table = buildParluneTable();
    return *table;
}

}  // namespace

ParamInfo* parluneParamTable() {
    return parluneTable().rows;
}

const char* parluneParamIdentifier(std::int32_t id) {
    // The check comes before the table is touched, so an id out of range does not cause it to be
    // built.
    if (id < 0 || id >= kNumParams) return nullptr;
    return parluneTable().identifiers[id].c_str();
}

}  // namespace parlune
