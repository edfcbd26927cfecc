#pragma once
// The parameters the focus columns of the part and layer tables can show, in the order their
// menus list them (part 1's and layer 1's ids). The focus menus are built from these lists, and
// a menu choice is an index into them.

#include <cstdint>
#include <iterator>

#include "pages/FocusLayerParams.h"
#include "rack/RackParamIds.h"

namespace tobrace {

// The part parameters the part focus column offers, in menu order (part 1's ids).
inline constexpr std::int32_t kFocusPartParams[] = {
    kPart1MIDIChan,       kPart1Vol,          kPart1Pan,
    kPart1DelayOffset,    kPart1FXBus,        kPart1FiltCufoff,
    kPart1AmpFiltVelSens, kPart1LFORate,      kPart1LFODepth,
    kPart1LFODelay,       kPart1LFONoiseSync, kPart1AEnvAtk,
    kPart1AEnvDec,        kPart1AEnvRel,      kPart1FEnvAtk,
    kPart1FEnvDec,        kPart1FEnvRel,      kPart1OctShift,
    kPart1SemiShift,      kPart1FineTune,     kPart1PBUpRange,
    kPart1PBDownRange,    kPart1PitchTable,   kPart1GlideMode,
    kPart1GlideTime,      kPart1Expression,   kPart1VolInvert,
    kPart1KeyRangeHi,     kPart1KeyRangeLo,   kPart1VelRangeHi,
    kPart1VelRangeLo,     kPart1VelMode,      kPart1PressureMode,
    kPart1ProgRcv,        kPart1BankRcv,      kPart1DataRcv,
    kPart1PBRcv,          kPart1MWRcv,        kPart1PedalRcv,
    kPart1VolRcv,         kPart1PanRcv,       kPart1ExprRcv,
    kPart1SustainRcv,     kPart1Ctrl1Rcv,     kPart1Ctrl2Rcv,
    kPart1Ctrl3Rcv,       kPart1Ctrl4Rcv,
};

// The layer parameters the layer focus column offers, in menu order (layer 1's ids; the
// waveform is shown through its control tag).
inline constexpr std::int32_t kFocusLayerParams[] = {QV_FOCUS_LAYER_PARAMS(QV_FOCUS_ID)};

static_assert(std::size(kFocusPartParams) == 47);
static_assert(std::size(kFocusLayerParams) == kFocusLayerParamCount);

}  // namespace tobrace
