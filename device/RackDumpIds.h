#pragma once
// TEMPORARY: the few rack identifiers that the dump maps, the rack message builder and their
// tests name. They stand in for the rack's identifier header until it is in this tree; the
// values are the rack's identifier layout. Replace the include with the real header and drop
// the nested namespace when it lands.

#include <cstdint>

namespace tobrace::dumpids {

enum : std::int32_t {
    kSysPBDownRange = 0,
    kSysPBUpRange = 1,
    kSysFineTune = 2,
    kSysPitchTable = 3,
    kSysTempo = 4,
    kSysClockSource = 5,
    kSysAuditionMode = 6,
    kSysWakeUpMode = 7,
    kSysWriteProtect = 8,
    kSysStakChan = 9,
    kSysCtrl1 = 10,
    kSysCtrl2 = 11,
    kSysCtrl3 = 12,
    kSysCtrl4 = 13,
    kSysAllNotesOffRcv = 14,
    kSysSysexRcv = 15,
    kSysBankProgRcv = 16,
    kSysPartParamReset = 17,
    kSysPerfProgRcv = 18,
    kSysAutoSelFXBus = 19,
    kSysResetCtrlRcv = 20,
    kSysSysexID = 21,
    kSysStakCoherence = 22,
    kSysPBMode = 23,
    kSysAuxToMain = 24,

    kPart1MIDIChan = 25,  // parts: 50 parameters each
    kPart16Enable = 824,
    kDrumKey1Bank = 825,  // drum keys: 6 parameters each
    kDrumKey64FXBus = 1208,
    kFXInsertCtrlPart = 1209,
    kFXModSource = 1210,
    kFXModDest = 1211,
    kFXModDestMin = 1214,
    kFXModDestMax = 1215,
    kFXInsertChorusMix = 1220,
    kFXInsertReverbAmt = 1222,
    kFXInsertInputMix = 1227,
    kFXInsertFXAlgo = 1229,
    kFXInsertFXParam1 = 1230,
    kFXReverbDef = 1272,
    kSoundNumLayers = 1273,
    kSoundPitchTable = 1274,
    kSoundPBUpRange = 1275,
    kSoundPBDownRange = 1276,
    kSoundFinderCat = 1280,
    kLayer1UseLayer = 1281,  // layers: 112 parameters each
    kLayer16LFOTimebase = 3072,
    kSFXModSource = 3073,
    kSFXModDestMax = 3078,
    kSFXProgFXBus = 3079,
    kSFXChorusMix = 3080,
    kSFXReverbAmt = 3081,
    kSFXInsertInputMix = 3082,
    kSFXInsertFXAlgo = 3083,
    kSFXInsertFXParam1 = 3084,
    kSFXInsertFXParam32 = 3115,
    kNumParams = 3126,

    kLayer1Name = 3645,
    kLayer16Name = 3660,
    kLayer1Waveform = 3725,
    kLayer16Waveform = 3740,
    kPerformanceName = 3748,
    kSoundName = 3749,
    kDrumKitName = 3750,
};

constexpr int kPartStride = 50;
constexpr int kDrumKeyStride = 6;
constexpr int kLayerStride = 112;

}  // namespace tobrace::dumpids
