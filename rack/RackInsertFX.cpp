/*
 * Builds one shared InsertFXBlocks object from two compile-time lists of parameter ids, one for
 * the performance and one for the sound. The lists are positional, so their entries must follow
 * the member order of InsertFXSideIds. The static_asserts stop the build if the modulation ids
 * lose the order that layout relies on.
 */
#include "rack/RackInsertFX.h"

#include "rack/RackParams.h"

namespace tobrace {
namespace {

constexpr InsertFXSideIds kPerformanceIds{
    kFXInsertFXAlgo,   kFXInsertFXParam1,  kIFXAlgo1Param1,    kPerformanceIFXProgramOffset,
    kFXModSource,      kFXModDest,         kFXModDestMin,      kFXModDestMax,
    kFXInsertInputMix, kFXInsertChorusMix, kFXInsertReverbAmt,
};
constexpr InsertFXSideIds kSoundIds{
    kSFXInsertFXAlgo,   kSFXInsertFXParam1, kSIFXAlgo1Param1, kSoundIFXProgramOffset,
    kSFXModSource,      kSFXModDest,        kSFXModDestMin,   kSFXModDestMax,
    kSFXInsertInputMix, kSFXChorusMix,      kSFXReverbAmt,
};

// The six modulation parameters of a side are consecutive, as InsertFXSideIds requires.
static_assert(kFXModDestMax - kFXModSource + 1 == 6);
static_assert(kSFXModDestMax - kSFXModSource + 1 == 6);
// With the source at 1210, the destination is 1211 and its minimum 1214.
static_assert(kFXModDest == kFXModSource + 1 && kFXModDestMin == kFXModSource + 4);
static_assert(kSFXModDest == kSFXModSource + 1 && kSFXModDestMin == kSFXModSource + 4);

}  // namespace

const InsertFXBlocks& rackInsertFX() {
    static const InsertFXBlocks blocks(
        InsertFXLayout{kPerformanceIds, kSoundIds, kRackProgramValues, true, &rackParamTable});
    return blocks;
}

}  // namespace tobrace
