/*
 * Ties parameter identifiers to the fields of the keyboard's dump records, as constant tables from
 * which the record maps are built. A table entry holds the identifier, the field's offset and
 * width in bytes, its conversion and, for C::Bit, the bit number, so that several flags can share
 * one byte, as in byte 23 of the system record. Drum keys and layers repeat, and their tables
 * describe the first one alone. An identifier of a later key or layer is therefore folded with
 * drumKeyParamKey or layerParamKey before it is looked up, and the instance functions lead back
 * from the table's key.
 */
#include "keyboard/ParluneDumpMaps.h"

#include "device/LayerRecordMap.h"
#include "keyboard/ParluneParams.h"

namespace parlune {

namespace {

using C = DumpConversion;

// "GBL1": kSysPressThresh (20) is not in the record.
constexpr DumpMapEntry kSystemEntries[] = {
    {kSysPBDownRange, {8, 1}, C::TwelveMinus, 0},
    {kSysPBUpRange, {9, 1}, C::TwelveMinus, 0},
    {kSysFineTune, {10, 1}, C::FineTune, 0},
    {kSysPitchTable, {11, 1}, C::Plain, 0},
    {kSysClockSource, {14, 1}, C::Plain, 0},
    {kSysWriteProtect, {17, 1}, C::Plain, 0},
    {kSysBaseChan, {18, 1}, C::Plain, 0},
    {kSysCtrl1, {19, 1}, C::Plain, 0},
    {kSysCtrl2, {20, 1}, C::Plain, 0},
    {kSysCtrl3, {21, 1}, C::Plain, 0},
    {kSysCtrl4, {22, 1}, C::Plain, 0},
    {kSysAllNotesOffRcv, {23, 1}, C::Bit, 0},
    {kSysBankProgRcv, {23, 1}, C::Bit, 1},
    {kSysPartParamReset, {23, 1}, C::Bit, 2},
    {kSysAutoSelFXBus, {23, 1}, C::Bit, 3},
    {kSysResetCtrlRcv, {23, 1}, C::Bit, 4},
    {kSysSysexID, {24, 1}, C::Plain, 0},
    {kSysPBMode, {26, 1}, C::Plain, 0},
    {kSysAuxToMain, {27, 1}, C::Plain, 0},
    {kSysTouchCurve, {28, 1}, C::Plain, 0},
    {kSysFS1LMode, {30, 1}, C::Plain, 0},
    {kSysFS1RMode, {31, 1}, C::Plain, 0},
    {kSysFS2LMode, {32, 1}, C::Plain, 0},
    {kSysFS2RMode, {33, 1}, C::Plain, 0},
    {kSysCVPedalMode, {34, 1}, C::Plain, 0},
    {kSysTxClock, {37, 1}, C::Plain, 0},
    {kSysIFXOut, {38, 1}, C::Bit, 0},
    {kSysReverbOut, {38, 1}, C::Bit, 1},
    {kSysChorusOut, {38, 1}, C::Bit, 2},
    {kSysDryOut, {38, 1}, C::Bit, 3},
    {kSysRewindSound, {39, 1}, C::Plain, 0},
};

// The name fills bytes 8 to 23. The category in byte 24 has no entry: the dump parser takes it
// straight from the body, because it has to be reduced modulo kMaxFinderCategory.
constexpr DumpMapEntry kDrumKitCommonEntries[] = {
    {kDrumKitName, {8, 16}, C::Name, 0},
};

// The key record keeps Pan before Vol, the reverse of their identifier order.
constexpr DumpMapEntry kDrumKeyEntries[] = {
    {kDrumKey1Bank, {0, 1}, C::Plain, 0},        {kDrumKey1Prog, {1, 1}, C::Plain, 0},
    {kDrumKey1Vol, {3, 1}, C::Plain, 0},         {kDrumKey1Pan, {2, 1}, C::Plain, 0},
    {kDrumKey1TuningShift, {4, 1}, C::Plain, 0}, {kDrumKey1FXBus, {5, 1}, C::Plain, 0},
};

// The kit's insert effect as parameter messages address it (the kit dump's insert-effect chunk
// has the sound's layout and is written through soundFXParamMap).
constexpr DumpMapEntry kDrumKitFXEntries[] = {
    {kKFXModSource, {720, 1}, C::Plain, 0},
    {kKFXModDest, {721, 1}, C::SlotOrder, 0},
    {kKFXModSourceMin, {722, 2}, C::Plain, 0},
    {kKFXModSourceMax, {724, 2}, C::Plain, 0},
    {kKFXModDestMin, {726, 2}, C::DestinationRange, 0},
    {kKFXModDestMax, {728, 2}, C::DestinationRange, 0},
    {kKFXChorusMix, {774, 2}, C::Plain, 0},
    {kKFXReverbAmt, {778, 2}, C::Plain, 0},
    {kKFXInsertInputMix, {792, 2}, C::Plain, 0},
    {kKFXInsertFXAlgo, {830, 20}, C::AlgorithmBlock, 0},
    {kKFXInsertFXParam1, {850, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam2, {852, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam3, {854, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam4, {856, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam5, {858, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam6, {860, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam7, {862, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam8, {864, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam9, {866, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam10, {868, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam11, {870, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam12, {872, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam13, {874, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam14, {876, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam15, {878, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam16, {880, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam17, {882, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam18, {884, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam19, {886, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam20, {888, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam21, {890, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam22, {892, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam23, {894, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam24, {896, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam25, {898, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam26, {900, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam27, {902, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam28, {904, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam29, {906, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam30, {908, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam31, {910, 2}, C::AlgorithmParameter, 0},
    {kKFXInsertFXParam32, {912, 2}, C::AlgorithmParameter, 0},
};

// "PGP1"; kSoundNumLayers (458) is not in the record.
constexpr DumpMapEntry kSoundCommonEntries[] = {
    {kSoundName, {8, 16}, C::Name, 0},
    {kSoundPitchTable, {24, 1}, C::Plain, 0},
    {kSoundPBUpRange, {25, 1}, C::TwelveMinus, 0},
    {kSoundPBDownRange, {26, 1}, C::TwelveMinus, 0},
    {kSFXProgFXBus, {29, 1}, C::Plain, 0},
    {kSoundGMAlias, {32, 1}, C::Plain, 0},
    {kSoundHeldPB, {33, 1}, C::Plain, 0},
    {kSoundReStrikeLim, {34, 1}, C::Plain, 0},
    {kSoundFinderCat, {35, 1}, C::Plain, 0},
};

// "IFX1"; the program FX bus lives in the sound record.
constexpr DumpMapEntry kSoundFXEntries[] = {
    {kSFXModSource, {8, 1}, C::Plain, 0},
    {kSFXModDest, {9, 1}, C::SlotOrder, 0},
    {kSFXModSourceMin, {10, 2}, C::Plain, 0},
    {kSFXModSourceMax, {12, 2}, C::Plain, 0},
    {kSFXModDestMin, {14, 2}, C::DestinationRange, 0},
    {kSFXModDestMax, {16, 2}, C::DestinationRange, 0},
    {kSFXChorusMix, {18, 1}, C::Plain, 0},
    {kSFXReverbAmt, {19, 1}, C::Plain, 0},
    {kSFXInsertInputMix, {20, 1}, C::Plain, 0},
    {kSFXInsertFXAlgo, {22, 20}, C::AlgorithmBlock, 0},
    {kSFXInsertFXParam1, {42, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam2, {44, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam3, {46, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam4, {48, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam5, {50, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam6, {52, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam7, {54, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam8, {56, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam9, {58, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam10, {60, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam11, {62, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam12, {64, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam13, {66, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam14, {68, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam15, {70, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam16, {72, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam17, {74, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam18, {76, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam19, {78, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam20, {80, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam21, {82, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam22, {84, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam23, {86, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam24, {88, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam25, {90, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam26, {92, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam27, {94, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam28, {96, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam29, {98, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam30, {100, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam31, {102, 2}, C::AlgorithmParameter, 0},
    {kSFXInsertFXParam32, {104, 2}, C::AlgorithmParameter, 0},
};

// "LYR1", read in this order: the waveform, the name, then the columns. Envelope and LFO fields
// start after the "ENV1" tags at 104, 124, 144 and the "LFO1" tag at 164.
constexpr auto kLayerEntries = layerRecordEntries(kLayerParams.first, kLayer1Name, kLayer1Waveform);

// Here k counts from 0, so identifier 32 with k = 2 gives 32 + 6 * 2 = 44, a parameter of the
// third key. Nothing checks the range: k has to stay within 0-63 for the result to end at 415.
std::int32_t drumKeyInstanceId(std::int32_t key, int k) {
    return key + kDrumKeyParams.stride * k;
}

}  // namespace

// Identifier 415 folds to 37, the last parameter of key 1. Which key it came from is lost, so a
// caller that needs the key number has to work it out from the original identifier.
std::int32_t drumKeyParamKey(std::int32_t id) {
    return kDrumKeyParams.firstGroupIdOf(id);
}

// The tags are tested first because they are numbered one per layer and do not follow the column
// stride. A column folds by whole layers: 690 is 466 + 2 * 112 and gives 466.
std::int32_t layerParamKey(std::int32_t id) {
    if (isWaveformTag(id)) return kLayer1Waveform;
    if (isLayerNameTag(id)) return kLayer1Name;
    return kLayerParams.firstGroupIdOf(id);
}

// Undoes layerParamKey once the layer is known, with layer 0 returning the key itself. The key
// must be one of layerParamMap: the -1 of a failed layerParamKey would turn into 111 for layer 1,
// which is a drum key's identifier. The layer is not checked either, and 16 would move 466 to
// 2258, the first insert-effect identifier of the sound.
std::int32_t layerInstanceId(std::int32_t key, int layer) {
    if (key == kLayer1Name || key == kLayer1Waveform) return key + layer;
    return key + kLayerParams.stride * layer;
}

// constinit makes the build fail if a map can no longer be set up at compile time, so the maps are
// ready before any dynamic initialization in other sources.
constinit const DumpRecordMap systemParamMap{kSystemEntries};
constinit const DumpRecordMap drumKitCommonParamMap{kDrumKitCommonEntries};
// The six one-byte fields fill kDrumKeyRecordSize exactly, so a new field would also change the
// distance between key records.
constinit const DumpRecordMap drumKeyParamMap{kDrumKeyEntries, drumKeyInstanceId};
// Not for reading a dump body: these positions are message addresses, and some widths differ too,
// such as the chorus mix with two bytes here and one in "IFX1".
constinit const DumpRecordMap drumKitFXParamMap{kDrumKitFXEntries};
// kSFXProgFXBus is looked up here, at byte 29, although its name groups it with the insert
// effect's parameters.
constinit const DumpRecordMap soundCommonParamMap{kSoundCommonEntries};
// Effect parameter n sits at 40 + 2 * n, right after the 20-byte algorithm block at 22: parameter
// 1 at 42, parameter 32 at 104.
constinit const DumpRecordMap soundFXParamMap{kSoundFXEntries};
// Needs layerInstanceId rather than a plain stride, since its keys mix columns that move by 112
// with tags that move by 1.
constinit const DumpRecordMap layerParamMap{kLayerEntries, layerInstanceId};

}  // namespace parlune
