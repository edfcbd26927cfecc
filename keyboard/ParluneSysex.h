#pragma once
// The keyboard's description of its SysEx records for the shared dump code: the sound, drum kit
// and links-container layouts, the identifiers of the kit's and the sound's insert effects, and
// the translation between a sound insert-effect identifier and its kit counterpart (the device
// addresses both insert effects at the kit's fields, and both "IFX1" chunks have the sound's
// layout).

#include <array>
#include <cstdint>
#include <string_view>

#include "device/DrumKitDump.h"
#include "device/DumpInsertFX.h"
#include "device/LinkSysexContainer.h"
#include "device/SoundDump.h"
#include "keyboard/ParluneDumpMaps.h"
#include "keyboard/ParluneParamIds.h"

namespace parlune {

inline constexpr InsertFXIds kKitInsertFXIds{
    kKFXModSource,      kKFXModDest,      kKFXModSourceMin,   kKFXModSourceMax,
    kKFXModDestMin,     kKFXModDestMax,   kKFXChorusMix,      kKFXReverbAmt,
    kKFXInsertInputMix, kKFXInsertFXAlgo, kKFXInsertFXParam1,
};
inline constexpr InsertFXIds kSoundInsertFXIds{
    kSFXModSource,      kSFXModDest,      kSFXModSourceMin,   kSFXModSourceMax,
    kSFXModDestMin,     kSFXModDestMax,   kSFXChorusMix,      kSFXReverbAmt,
    kSFXInsertInputMix, kSFXInsertFXAlgo, kSFXInsertFXParam1,
};

// Where parameter messages address an insert effect (the kit's and, with object 2, the sound's):
// the modulation block at 720, the algorithm's identifier at 830 and its slots from 850.
inline constexpr InsertFXFieldOffsets kInsertFXMessageFields{720, 830};

// The kit counterpart of a sound insert-effect identifier (2258-2263 -> 416-421, 2265-2268 ->
// 422-425, 2269 + k -> 426 + k), and the reverse; -1 for any other identifier (the program FX
// bus 2264 has none: it is a sound-common field).
constexpr std::int32_t kitInsertFXIdOf(std::int32_t soundId) {
    if (soundId >= kSFXModSource && soundId <= kSFXModDestMax)
        return kKFXModSource + (soundId - kSFXModSource);
    if (soundId >= kSFXChorusMix && soundId <= kSFXInsertFXParam32)
        return kKFXChorusMix + (soundId - kSFXChorusMix);
    return -1;
}
constexpr std::int32_t soundInsertFXIdOf(std::int32_t kitId) {
    if (kitId >= kKFXModSource && kitId <= kKFXModDestMax)
        return kSFXModSource + (kitId - kKFXModSource);
    if (kitId >= kKFXChorusMix && kitId <= kKFXInsertFXParam32)
        return kSFXChorusMix + (kitId - kKFXChorusMix);
    return -1;
}
static_assert(kitInsertFXIdOf(kSFXInsertFXAlgo) == kKFXInsertFXAlgo);
static_assert(kitInsertFXIdOf(kSFXInsertFXParam32) == kKFXInsertFXParam32);
static_assert(kitInsertFXIdOf(kSFXProgFXBus) == -1);
static_assert(soundInsertFXIdOf(kKFXInsertInputMix) == kSFXInsertInputMix);

// A received sound clears the link flags of the layer parameters.
inline constexpr SoundDumpLayout kKeyboardSoundLayout{
    soundCommonParamMap, layerParamMap,   kSoundNumLayers,     kSoundFinderCat,
    kSoundInsertFXIds,   kLayer1UseLayer, kLayer16LFOTimebase,
};

inline constexpr DrumKitDumpLayout kKeyboardDrumKitLayout{
    drumKitCommonParamMap, drumKeyParamMap, kDrumKitFinderCat,
    kDrumKey1Bank,         kDrumKey1Prog,   kDrumKey1FXBus,
};

// The sound's container: the layer parameters 466-2257 ("linkArray" of 71 words) and the
// waveform links.
inline constexpr LinkContainerLayout kSoundLinkLayout{kObjectSound, kLayer1UseLayer,
                                                      kLayer16LFOTimebase, true};

// kDrumKitDumpUseBankProg: 0 and 1 address the two edit kits (program 0 and 1 of bank 10), 2 a
// stored kit at kDrumKitDumpBank / kDrumKitDumpProg.
inline constexpr int kSongEditKitTarget = 0;
inline constexpr int kRhythmEditKitTarget = 1;
inline constexpr int kStoredKitTarget = 2;
inline constexpr int kEditKitBank = 10;
inline constexpr std::string_view kSongEditKitName = "SongEditKit";
inline constexpr std::string_view kRhythmEditKitName = "RthmEditKit";

// The device's edit buffer as program and bank.
inline constexpr int kEditBufferSlot = 127;

// A stored kit's name as a parameter message addresses it.
inline constexpr std::int32_t kDrumKitNameMessageAddress = 1022;

// The "GBL1" chunk of the System values: 40 bytes, the fields of systemParamMap (the five
// receive flags in bits 0-4 of byte 23, the four outputs in bits 0-3 of byte 38).
using SystemChunk = std::array<std::uint8_t, kSystemChunkLength>;
SystemChunk systemChunk(const DumpValueSource& source);

}  // namespace parlune
