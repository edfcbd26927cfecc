#pragma once
// The part, layer and drum-key columns the shared table cells are written for, each named after
// the id of its run's first row. Both products lay their runs out in this column order; each
// product's table description checks its own ids of these names against them when it is
// compiled (QV_CHECK_PARAM_COLUMN).

#include <cstdint>

#include "device/ParamBlock.h"
#include "tables/ParamTableProduct.h"

struct ParamColumn {
    ParamRun run;
    std::int32_t column;
};

// The runs of a product's device parameters (a product without parts gives an empty block).
struct ParamRuns {
    ParamBlock parts;
    ParamBlock layers;
    ParamBlock drumKeys;
};

// Whether id is the first row's id of column c in a product with these runs.
constexpr bool namesColumn(std::int32_t id, ParamColumn c, const ParamRuns& runs) {
    const ParamBlock& block = c.run == ParamRun::Part    ? runs.parts
                              : c.run == ParamRun::Layer ? runs.layers
                                                         : runs.drumKeys;
    return c.run != ParamRun::None && block.indexOf(id) == 0 && block.columnOf(id) == c.column;
}

// The columns by run: X(name, column).
// clang-format off
#define QV_PART_COLUMNS(X) \
    X(kPart1Vol, 3) \
    X(kPart1Pan, 4) \
    X(kPart1ProgRcv, 5) \
    X(kPart1Ctrl4Rcv, 18) \
    X(kPart1VolInvert, 19) \
    X(kPart1LFORate, 22) \
    X(kPart1LFODepth, 23) \
    X(kPart1LFODelay, 24) \
    X(kPart1FiltCufoff, 26) \
    X(kPart1AEnvAtk, 27) \
    X(kPart1AEnvDec, 28) \
    X(kPart1AEnvRel, 29) \
    X(kPart1FEnvAtk, 30) \
    X(kPart1FEnvDec, 31) \
    X(kPart1FEnvRel, 32) \
    X(kPart1AmpFiltVelSens, 33) \
    X(kPart1PitchTable, 34) \
    X(kPart1PBUpRange, 35) \
    X(kPart1PBDownRange, 36) \
    X(kPart1LFONoiseSync, 38) \
    X(kPart1PressureMode, 43) \
    X(kPart1GlideMode, 44) \
    X(kPart1GlideTime, 45) \
    X(kPart1FXBus, 46) \
    X(kPart1Expression, 47) \
    X(kPart1Enable, 49)

#define QV_LAYER_COLUMNS(X) \
    X(kLayer1Enable, 1) \
    X(kLayer1TrigMode, 5) \
    X(kLayer1Pan, 12) \
    X(kLayer1VoiceMode, 15) \
    X(kLayer1GlideMode, 16) \
    X(kLayer1GlideTime, 17) \
    X(kLayer1PitchEnv1Amt, 19) \
    X(kLayer1PitchLFOAmt, 20) \
    X(kLayer1KeyTrack, 21) \
    X(kLayer1PitchModSrc, 22) \
    X(kLayer1PitchModAmt, 23) \
    X(kLayer1FilterMode, 25) \
    X(kLayer1FilterLink, 26) \
    X(kLayer1Filt1Cutoff, 27) \
    X(kLayer1Filt1Env2Amt, 28) \
    X(kLayer1Filt1ModSrc, 29) \
    X(kLayer1Filt1ModAmt, 30) \
    X(kLayer1Filt1KbdTrack, 31) \
    X(kLayer1Filt2Cutoff, 33) \
    X(kLayer1Filt2Env2Amt, 34) \
    X(kLayer1Filt2ModSrc, 35) \
    X(kLayer1Filt2ModAmt, 36) \
    X(kLayer1Filt2KbdTrack, 37) \
    X(kLayer1WaveformDir, 39) \
    X(kLayer1WaveformShiftAmt, 40) \
    X(kLayer1WaveformShiftMode, 41) \
    X(kLayer1WaveformStart, 42) \
    X(kLayer1WaveformModSrc, 43) \
    X(kLayer1WaveformModAmt, 44) \
    X(kLayer1AmpModSrc, 45) \
    X(kLayer1AmpModAmt, 46) \
    X(kLayer1PanModSrc, 47) \
    X(kLayer1PanModAmt, 48) \
    X(kLayer1RoloffSlope, 49) \
    X(kLayer1RoloffMode, 51) \
    X(kLayer1NoiseRate, 52) \
    X(kLayer1NoiseSync, 53) \
    X(kLayer1PBEnable, 54) \
    X(kLayer1SustainEnable, 55) \
    X(kLayer1Env1RlsModAmt, 56) \
    X(kLayer1Env1AtkTime, 57) \
    X(kLayer1Env1KeyScale, 68) \
    X(kLayer1Env1Mode, 69) \
    X(kLayer1Env1VelCurve, 70) \
    X(kLayer1Env2RlsModAmt, 71) \
    X(kLayer1Env2AtkTime, 72) \
    X(kLayer1Env2KeyScale, 83) \
    X(kLayer1Env2Mode, 84) \
    X(kLayer1Env2VelCurve, 85) \
    X(kLayer1Env3RlsModAmt, 86) \
    X(kLayer1Env3AtkTime, 87) \
    X(kLayer1Env3KeyScale, 98) \
    X(kLayer1Env3Mode, 99) \
    X(kLayer1Env3VelCurve, 100) \
    X(kLayer1LFOWave, 101) \
    X(kLayer1LFODepth, 102) \
    X(kLayer1LFORate, 103) \
    X(kLayer1LFODelay, 104) \
    X(kLayer1LFOPhase, 105) \
    X(kLayer1LFODepthModSrc, 106) \
    X(kLayer1LFODepthModAmt, 107) \
    X(kLayer1LFORateModSrc, 108) \
    X(kLayer1LFORateModAmt, 109) \
    X(kLayer1LFORetrigger, 110) \
    X(kLayer1LFOTimebase, 111)

#define QV_DRUM_KEY_COLUMNS(X) \
    X(kDrumKey1Vol, 2) \
    X(kDrumKey1Pan, 3) \
    X(kDrumKey1TuningShift, 4) \
    X(kDrumKey1FXBus, 5)
// clang-format on

namespace paramcolumns {

#define QV_PARAM_COLUMN(run, name, column) inline constexpr ParamColumn name{ParamRun::run, column};
#define QV_PART_COLUMN(name, column) QV_PARAM_COLUMN(Part, name, column)
#define QV_LAYER_COLUMN(name, column) QV_PARAM_COLUMN(Layer, name, column)
#define QV_DRUM_KEY_COLUMN(name, column) QV_PARAM_COLUMN(DrumKey, name, column)
QV_PART_COLUMNS(QV_PART_COLUMN)
QV_LAYER_COLUMNS(QV_LAYER_COLUMN)
QV_DRUM_KEY_COLUMNS(QV_DRUM_KEY_COLUMN)
#undef QV_PART_COLUMN
#undef QV_LAYER_COLUMN
#undef QV_DRUM_KEY_COLUMN
#undef QV_PARAM_COLUMN

}  // namespace paramcolumns

// For a column list: the product's id `name` (in scope with a ParamRuns kRuns) is that column.
#define QV_CHECK_PARAM_COLUMN(name, column) \
    static_assert(namesColumn(name, paramcolumns::name, kRuns), #name " is another column here");
