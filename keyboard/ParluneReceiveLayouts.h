#pragma once
// The keyboard's record layouts as the shared dump code reads them.

#include <cstdint>
#include <optional>

#include "device/DrumKitDump.h"
#include "device/DumpInsertFX.h"
#include "device/LinkSysexContainer.h"
#include "device/SoundDump.h"
#include "device/SysexCodec.h"
#include "device/SysexReceiver.h"
#include "keyboard/ParluneDumpMaps.h"
#include "keyboard/ParluneParamIds.h"

namespace parlune {

// The kit's and the sound's insert effects as an "IFX1" chunk carries them.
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

// The sound's counterpart of a kit insert-effect id (416-457); the sound's program FX bus has no
// kit counterpart, so the ids from the chorus mix on sit one further along.
constexpr std::int32_t soundFXIdOfKitFXId(std::int32_t id) {
    return id <= kKFXModDestMax ? id - kKFXModSource + kSFXModSource
                                : id - kKFXChorusMix + kSFXChorusMix;
}

inline constexpr DrumKitDumpLayout kKeyboardDrumKitLayout{drumKitCommonParamMap, drumKeyParamMap,
                                                          kDrumKitFinderCat};

// A received sound clears the link flags of the layer parameters 466-2257.
inline constexpr SoundDumpLayout kKeyboardSoundLayout{
    soundCommonParamMap, layerParamMap,   kSoundNumLayers,     kSoundFinderCat,
    kSoundInsertFXIds,   kLayer1UseLayer, kLayer16LFOTimebase,
};

inline constexpr LinkContainerLayout kKeyboardSoundLinkLayout{kObjectSound, kLayer1UseLayer,
                                                              kLayer16LFOTimebase, true};

// What a bank entry shows of a sound or drum kit body (the kit's category modulo 38).
std::optional<SoundDumpSummary> readKeyboardSoundSummary(const std::uint8_t* body,
                                                         std::size_t size);
std::optional<SoundDumpSummary> readKeyboardDrumKitSummary(const std::uint8_t* body,
                                                           std::size_t size);

// What the keyboard's receiver reads: dumps of sounds and drum kits (and the System), link
// containers of sounds; the largest body is a sound of 16 layers with the insert effect of the
// most slots. A bad checksum on a requested slot skips that slot; the user banks are 1 and 2.
const SysexReceiverProduct& keyboardSysexReceiverProduct();

}  // namespace parlune
