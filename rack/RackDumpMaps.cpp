/*
 * Pairs parameter ids with the bytes that carry them in the rack's dumps. Each row written out
 * here holds an id, an offset with a length in bytes, a conversion and a last number, which is the
 * bit position in Bit rows and 0 elsewhere. For parts, drum keys and layers the table describes
 * the first instance only, and the record map joins it to a function that turns a first-instance
 * id into the id of another instance. The tables are private to this file; other code reaches them
 * through the maps at the end. Everything is constant data, so no order of calls matters.
 */
#include "rack/RackDumpMaps.h"

#include "device/LayerRecordMap.h"
#include "rack/RackParamIds.h"
#include "rack/RackParams.h"

namespace tobrace {

namespace {

using C = DumpConversion;

// Seven switches share byte 23, one bit each from 0 to 6, and bit 7 has no row. A byte of 0x05
// therefore has kSysAllNotesOffRcv and kSysBankProgRcv on and the other five off. kSysTempo is the
// only field of two bytes, 12 and 13, which is why the next row starts at 14. The bend range for
// down comes before the one for up here, the reverse of the part and sound tables.
constexpr DumpMapEntry kSystemEntries[] = {
    {kSysPBDownRange, {8, 1}, C::TwelveMinus, 0},
    {kSysPBUpRange, {9, 1}, C::TwelveMinus, 0},
    {kSysFineTune, {10, 1}, C::FineTune, 0},
    {kSysPitchTable, {11, 1}, C::Plain, 0},
    {kSysTempo, {12, 2}, C::Plain, 0},
    {kSysClockSource, {14, 1}, C::Plain, 0},
    {kSysAuditionMode, {15, 1}, C::Plain, 0},
    {kSysWakeUpMode, {16, 1}, C::Plain, 0},
    {kSysWriteProtect, {17, 1}, C::Plain, 0},
    {kSysStakChan, {18, 1}, C::Plain, 0},
    {kSysCtrl1, {19, 1}, C::Plain, 0},
    {kSysCtrl2, {20, 1}, C::Plain, 0},
    {kSysCtrl3, {21, 1}, C::Plain, 0},
    {kSysCtrl4, {22, 1}, C::Plain, 0},
    {kSysAllNotesOffRcv, {23, 1}, C::Bit, 0},
    {kSysSysexRcv, {23, 1}, C::Bit, 1},
    {kSysBankProgRcv, {23, 1}, C::Bit, 2},
    {kSysPartParamReset, {23, 1}, C::Bit, 3},
    {kSysPerfProgRcv, {23, 1}, C::Bit, 4},
    {kSysAutoSelFXBus, {23, 1}, C::Bit, 5},
    {kSysResetCtrlRcv, {23, 1}, C::Bit, 6},
    {kSysSysexID, {24, 1}, C::Plain, 0},
    {kSysStakCoherence, {25, 1}, C::Plain, 0},
    {kSysPBMode, {26, 1}, C::Plain, 0},
    {kSysAuxToMain, {27, 1}, C::Plain, 0},
};

// The name fills bytes 8 to 23 and the control part sits at 25, so byte 24 belongs to no row. The
// performance's effect values have a table of their own, kPerformanceFXEntries.
constexpr DumpMapEntry kPerformanceCommonEntries[] = {
    {kPerformanceName, {8, 16}, C::Name, 0},
    {kFXInsertCtrlPart, {25, 1}, C::Plain, 0},
};

// Offsets count from the start of one part's record, and the ids are those of the first part,
// running without a gap from 25 to 74. Bytes 3, 10 and 16 have no row. Byte 6 holds eight
// switches, ids 30 to 37, and byte 7 seven more, ids 38 to 44, so id 41 is bit 3 of byte 7. The
// bend ranges use FourteenMinus where the system and sound tables use TwelveMinus, so rows cannot
// be copied from one table to another unchanged.
constexpr DumpMapEntry kPartEntries[] = {
    {25, {0, 1}, C::Plain, 0},             // kPart1MIDIChan
    {26, {1, 1}, C::Plain, 0},             // kPart1Bank
    {27, {2, 1}, C::Plain, 0},             // kPart1Prog
    {28, {4, 1}, C::Plain, 0},             // kPart1Vol
    {29, {5, 1}, C::PlusSixtyFour, 0},     // kPart1Pan
    {30, {6, 1}, C::Bit, 0},               // kPart1ProgRcv
    {31, {6, 1}, C::Bit, 1},               // kPart1BankRcv
    {32, {6, 1}, C::Bit, 2},               // kPart1DataRcv
    {33, {6, 1}, C::Bit, 3},               // kPart1PBRcv
    {34, {6, 1}, C::Bit, 4},               // kPart1MWRcv
    {35, {6, 1}, C::Bit, 5},               // kPart1PedalRcv
    {36, {6, 1}, C::Bit, 6},               // kPart1VolRcv
    {37, {6, 1}, C::Bit, 7},               // kPart1PanRcv
    {38, {7, 1}, C::Bit, 0},               // kPart1ExprRcv
    {39, {7, 1}, C::Bit, 1},               // kPart1SustainRcv
    {40, {7, 1}, C::Bit, 2},               // kPart1Ctrl1Rcv
    {41, {7, 1}, C::Bit, 3},               // kPart1Ctrl2Rcv
    {42, {7, 1}, C::Bit, 4},               // kPart1Ctrl3Rcv
    {43, {7, 1}, C::Bit, 5},               // kPart1Ctrl4Rcv
    {44, {7, 1}, C::Bit, 6},               // kPart1VolInvert
    {45, {8, 1}, C::PlusSixtyFour, 0},     // kPart1SemiShift
    {46, {9, 1}, C::Plain, 0},             // kPart1FineTune
    {47, {11, 1}, C::PlusSixtyFour, 0},    // kPart1LFORate
    {48, {12, 1}, C::PlusSixtyFour, 0},    // kPart1LFODepth
    {49, {13, 1}, C::PlusSixtyFour, 0},    // kPart1LFODelay
    {50, {14, 1}, C::PlusSixtyFour, 0},    // kPart1OctShift
    {51, {15, 1}, C::PlusSixtyFour, 0},    // kPart1FiltCufoff
    {52, {17, 1}, C::PlusSixtyFour, 0},    // kPart1AEnvAtk
    {53, {18, 1}, C::PlusSixtyFour, 0},    // kPart1AEnvDec
    {54, {19, 1}, C::PlusSixtyFour, 0},    // kPart1AEnvRel
    {55, {20, 1}, C::PlusSixtyFour, 0},    // kPart1FEnvAtk
    {56, {21, 1}, C::PlusSixtyFour, 0},    // kPart1FEnvDec
    {57, {22, 1}, C::PlusSixtyFour, 0},    // kPart1FEnvRel
    {58, {23, 1}, C::PlusSixtyFour, 0},    // kPart1AmpFiltVelSens
    {59, {24, 1}, C::Plain, 0},            // kPart1PitchTable
    {60, {25, 1}, C::FourteenMinus, 0},    // kPart1PBUpRange
    {61, {26, 1}, C::FourteenMinus, 0},    // kPart1PBDownRange
    {62, {27, 1}, C::Plain, 0},            // kPart1DelayOffset
    {63, {28, 1}, C::Plain, 0},            // kPart1LFONoiseSync
    {64, {29, 1}, C::Plain, 0},            // kPart1KeyRangeLo
    {65, {30, 1}, C::Plain, 0},            // kPart1KeyRangeHi
    {66, {31, 1}, C::Plain, 0},            // kPart1VelRangeLo
    {67, {32, 1}, C::Plain, 0},            // kPart1VelRangeHi
    {68, {33, 1}, C::MinusOneWrapped, 0},  // kPart1PressureMode
    {69, {34, 1}, C::Plain, 0},            // kPart1GlideMode
    {70, {35, 1}, C::PlusSixtyFour, 0},    // kPart1GlideTime
    {71, {36, 1}, C::Plain, 0},            // kPart1FXBus
    {72, {37, 1}, C::Plain, 0},            // kPart1Expression
    {73, {38, 1}, C::Plain, 0},            // kPart1VelMode
    {74, {39, 1}, C::Plain, 0},            // kPart1Enable
};

// Offsets inside "PRF1"; the "EFX1" block starts at 716.
constexpr DumpMapEntry kPerformanceFXEntries[] = {
    {1210, {720, 1}, C::Plain, 0},               // kFXModSource
    {1211, {721, 1}, C::SlotOrder, 0},           // kFXModDest
    {1212, {722, 2}, C::Plain, 0},               // kFXModSourceMin
    {1213, {724, 2}, C::Plain, 0},               // kFXModSourceMax
    {1214, {726, 2}, C::DestinationRange, 0},    // kFXModDestMin
    {1215, {728, 2}, C::DestinationRange, 0},    // kFXModDestMax
    {1216, {766, 2}, C::Plain, 0},               // kFXInsertOut
    {1217, {768, 2}, C::Plain, 0},               // kFXChorusOut
    {1218, {770, 2}, C::Plain, 0},               // kFXReverbOut
    {1219, {772, 2}, C::Plain, 0},               // kFXDryOut
    {1220, {774, 2}, C::Plain, 0},               // kFXInsertChorusMix
    {1221, {776, 2}, C::Plain, 0},               // kFXChorusInputMix
    {1222, {778, 2}, C::Plain, 0},               // kFXInsertReverbAmt
    {1223, {780, 2}, C::Plain, 0},               // kFXChorusReverbAmt
    {1224, {782, 2}, C::Plain, 0},               // kFXLightReverbSend
    {1225, {784, 2}, C::Plain, 0},               // kFXMedReverbSend
    {1226, {786, 2}, C::Plain, 0},               // kFXWetReverbSend
    {1227, {792, 2}, C::Plain, 0},               // kFXInsertInputMix
    {1228, {818, 2}, C::Plain, 0},               // kFXReverbReturn
    {1229, {830, 20}, C::AlgorithmBlock, 0},     // kFXInsertFXAlgo
    {1230, {850, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam1
    {1231, {852, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam2
    {1232, {854, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam3
    {1233, {856, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam4
    {1234, {858, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam5
    {1235, {860, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam6
    {1236, {862, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam7
    {1237, {864, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam8
    {1238, {866, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam9
    {1239, {868, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam10
    {1240, {870, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam11
    {1241, {872, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam12
    {1242, {874, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam13
    {1243, {876, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam14
    {1244, {878, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam15
    {1245, {880, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam16
    {1246, {882, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam17
    {1247, {884, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam18
    {1248, {886, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam19
    {1249, {888, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam20
    {1250, {890, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam21
    {1251, {892, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam22
    {1252, {894, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam23
    {1253, {896, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam24
    {1254, {898, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam25
    {1255, {900, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam26
    {1256, {902, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam27
    {1257, {904, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam28
    {1258, {906, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam29
    {1259, {908, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam30
    {1260, {910, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam31
    {1261, {912, 2}, C::AlgorithmParameter, 0},  // kFXInsertFXParam32
    {1262, {934, 2}, C::Plain, 0},               // kFXChorusLFORate
    {1263, {936, 2}, C::Plain, 0},               // kFXChorusDepth
    {1264, {938, 2}, C::Plain, 0},               // kFXChorusCenter
    {1265, {940, 2}, C::Plain, 0},               // kFXChorusSpread
    {1266, {942, 2}, C::Plain, 0},               // kFXChorusPhase
    {1267, {970, 2}, C::Plain, 0},               // kFXReverbDecay
    {1268, {972, 2}, C::Plain, 0},               // kFXReverbHFDamp
    {1269, {974, 2}, C::Plain, 0},               // kFXReverbHFBW
    {1270, {976, 2}, C::Plain, 0},               // kFXReverbDiff1
    {1271, {978, 2}, C::Plain, 0},               // kFXReverbDiff2
    {1272, {980, 2}, C::Plain, 0},               // kFXReverbDef
};

// Only the name is mapped. The category byte that follows it at 24 has no row, because
// kRackDrumKitLayout names its id separately and parseDrumKitDump reads the byte itself.
constexpr DumpMapEntry kDrumKitCommonEntries[] = {
    {kDrumKitName, {8, 16}, C::Name, 0},
};

// The key record keeps Pan before Vol, the reverse of their identifier order.
constexpr DumpMapEntry kDrumKeyEntries[] = {
    {825, {0, 1}, C::Plain, 0},  // kDrumKey1Bank
    {826, {1, 1}, C::Plain, 0},  // kDrumKey1Prog
    {827, {3, 1}, C::Plain, 0},  // kDrumKey1Vol
    {828, {2, 1}, C::Plain, 0},  // kDrumKey1Pan
    {829, {4, 1}, C::Plain, 0},  // kDrumKey1TuningShift
    {830, {5, 1}, C::Plain, 0},  // kDrumKey1FXBus
};

// The rows are sorted neither by offset nor by id: the last one, at byte 29, lies between the rows
// for 26 and 32. It stands here and not in kSoundFXEntries because its byte belongs to the sound's
// common data, although its name is that of an effect parameter. Bytes 27, 28, 30 and 31 have no
// row.
constexpr DumpMapEntry kSoundCommonEntries[] = {
    {kSoundName, {8, 16}, C::Name, 0},     {1274, {24, 1}, C::Plain, 0},  // kSoundPitchTable
    {1275, {25, 1}, C::TwelveMinus, 0},                                   // kSoundPBUpRange
    {1276, {26, 1}, C::TwelveMinus, 0},                                   // kSoundPBDownRange
    {1277, {32, 1}, C::Plain, 0},                                         // kSoundGMAlias
    {1278, {33, 1}, C::Plain, 0},                                         // kSoundHeldPB
    {1279, {34, 1}, C::Plain, 0},                                         // kSoundReStrikeLim
    {1280, {35, 1}, C::Plain, 0},                                         // kSoundFinderCat
    {kSFXProgFXBus, {29, 1}, C::Plain, 0},
};

// Offsets inside "IFX1".
constexpr DumpMapEntry kSoundFXEntries[] = {
    {3073, {8, 1}, C::Plain, 0},                 // kSFXModSource
    {3074, {9, 1}, C::SlotOrder, 0},             // kSFXModDest
    {3075, {10, 2}, C::Plain, 0},                // kSFXModSourceMin
    {3076, {12, 2}, C::Plain, 0},                // kSFXModSourceMax
    {3077, {14, 2}, C::DestinationRange, 0},     // kSFXModDestMin
    {3078, {16, 2}, C::DestinationRange, 0},     // kSFXModDestMax
    {3080, {18, 1}, C::Plain, 0},                // kSFXChorusMix
    {3081, {19, 1}, C::Plain, 0},                // kSFXReverbAmt
    {3082, {20, 1}, C::Plain, 0},                // kSFXInsertInputMix
    {3083, {22, 20}, C::AlgorithmBlock, 0},      // kSFXInsertFXAlgo
    {3084, {42, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam1
    {3085, {44, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam2
    {3086, {46, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam3
    {3087, {48, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam4
    {3088, {50, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam5
    {3089, {52, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam6
    {3090, {54, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam7
    {3091, {56, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam8
    {3092, {58, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam9
    {3093, {60, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam10
    {3094, {62, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam11
    {3095, {64, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam12
    {3096, {66, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam13
    {3097, {68, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam14
    {3098, {70, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam15
    {3099, {72, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam16
    {3100, {74, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam17
    {3101, {76, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam18
    {3102, {78, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam19
    {3103, {80, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam20
    {3104, {82, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam21
    {3105, {84, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam22
    {3106, {86, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam23
    {3107, {88, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam24
    {3108, {90, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam25
    {3109, {92, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam26
    {3110, {94, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam27
    {3111, {96, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam28
    {3112, {98, 2}, C::AlgorithmParameter, 0},   // kSFXInsertFXParam29
    {3113, {100, 2}, C::AlgorithmParameter, 0},  // kSFXInsertFXParam30
    {3114, {102, 2}, C::AlgorithmParameter, 0},  // kSFXInsertFXParam31
    {3115, {104, 2}, C::AlgorithmParameter, 0},  // kSFXInsertFXParam32
};

// Built at compile time from the first layer's ids. The name and waveform ids are passed
// separately because they are not spaced like the other layer parameters; layerInstanceId makes
// the same distinction.
constexpr auto kLayerEntries = layerRecordEntries(kLayerParams.first, kLayer1Name, kLayer1Waveform);

// The key is an id from kPartEntries and the part counts from 0. Key 26 stays 26 for part 0 and
// becomes 26 plus three strides for part 3. Nothing is checked here, so a part out of range yields
// the id of some unrelated parameter or of none.
std::int32_t partInstanceId(std::int32_t key, int part) {
    return key + kPartParams.stride * part;
}
// Works like partInstanceId, with k counting from 0: key 827 becomes 827 plus one stride for the
// second drum key. It relies on all keys having their ids in the same order and at the same
// distance.
std::int32_t drumKeyInstanceId(std::int32_t key, int k) {
    return key + kDrumKeyParams.stride * k;
}

}  // namespace

// Unlike the two helpers above, this one has external linkage, so other files can turn a
// first-layer id into that of another layer without knowing the two kinds of spacing.
std::int32_t layerInstanceId(std::int32_t key, int layer) {
    // Names and waveforms have consecutive ids across the layers, so layer 2, the third one, has
    // its name at kLayer1Name + 2. Adding the stride instead would hit a different parameter.
    if (key == kLayer1Name || key == kLayer1Waveform) return key + layer;
    return key + kLayerParams.stride * layer;
}

// constinit makes the compiler reject any map that would need initialising at run time. The maps
// are therefore ready before the dynamic initialisers of other files run, and such code may use
// them.
constinit const DumpRecordMap systemParamMap{kSystemEntries};
constinit const DumpRecordMap performanceCommonParamMap{kPerformanceCommonEntries};
// The instance function goes with the table: without it the map could only describe the first
// part.
constinit const DumpRecordMap partParamMap{kPartEntries, partInstanceId};
// These offsets count from the start of "PRF1", not from the effect block at 716, so the map has
// to be applied to the whole chunk: the algorithm at 830 lies 114 bytes into the block. Its 20
// bytes end just before parameter 1 at 850, and parameter n follows at 850 + 2 * (n - 1), which
// puts parameter 32 at 912.
constinit const DumpRecordMap performanceFXParamMap{kPerformanceFXEntries};
constinit const DumpRecordMap drumKitCommonParamMap{kDrumKitCommonEntries};
// A key record is six bytes, one for each of the ids 825 to 830. kRackDrumKitLayout hands this map
// to the shared drum kit code.
constinit const DumpRecordMap drumKeyParamMap{kDrumKeyEntries, drumKeyInstanceId};
constinit const DumpRecordMap soundCommonParamMap{kSoundCommonEntries};
// Offsets here count from the start of "IFX1", unlike those of performanceFXParamMap. The
// algorithm takes bytes 22 to 41, and parameter n lies at 42 + 2 * (n - 1), so parameter 32 is at
// 104. Chorus mix, reverb amount and input mix are one byte each here but two bytes each in the
// performance's block, so the two tables do not differ by a fixed offset.
constinit const DumpRecordMap soundFXParamMap{kSoundFXEntries};
// Needs layerInstanceId and not a plain stride, because the table also holds the layer's name and
// waveform.
constinit const DumpRecordMap layerParamMap{kLayerEntries, layerInstanceId};

}  // namespace tobrace
