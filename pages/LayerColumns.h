#pragma once
// The 112 columns of a layer's parameter block, in block order. Both products keep this order
// (their layer-1 ids are their first layer id plus the column), so code written once for both
// names a layer parameter by its column. A product checks its own names against the list, in
// the scope of its identifiers: QV_LAYER_COLUMNS(QV_LAYER_COLUMN_CHECK)

#include <cstdint>

// clang-format off
#define QV_LAYER_COLUMNS(X) \
    X(UseLayer) \
    X(Enable) \
    X(TrigCtrl) \
    X(CtrlLoThresh) \
    X(CtrlHiThresh) \
    X(TrigMode) \
    X(KbdLoThresh) \
    X(KbdHiThresh) \
    X(KbdLoNoteOnVel) \
    X(KbdHiNoteOnVel) \
    X(Delay) \
    X(Vol) \
    X(Pan) \
    X(Semi) \
    X(Fine) \
    X(VoiceMode) \
    X(GlideMode) \
    X(GlideTime) \
    X(KeyGroup) \
    X(PitchEnv1Amt) \
    X(PitchLFOAmt) \
    X(KeyTrack) \
    X(PitchModSrc) \
    X(PitchModAmt) \
    X(PitchModRange) \
    X(FilterMode) \
    X(FilterLink) \
    X(Filt1Cutoff) \
    X(Filt1Env2Amt) \
    X(Filt1ModSrc) \
    X(Filt1ModAmt) \
    X(Filt1KbdTrack) \
    X(Filt1Breakpoint) \
    X(Filt2Cutoff) \
    X(Filt2Env2Amt) \
    X(Filt2ModSrc) \
    X(Filt2ModAmt) \
    X(Filt2KbdTrack) \
    X(Filt2Breakpoint) \
    X(WaveformDir) \
    X(WaveformShiftAmt) \
    X(WaveformShiftMode) \
    X(WaveformStart) \
    X(WaveformModSrc) \
    X(WaveformModAmt) \
    X(AmpModSrc) \
    X(AmpModAmt) \
    X(PanModSrc) \
    X(PanModAmt) \
    X(RoloffSlope) \
    X(RoloffKey) \
    X(RoloffMode) \
    X(NoiseRate) \
    X(NoiseSync) \
    X(PBEnable) \
    X(SustainEnable) \
    X(Env1RlsModAmt) \
    X(Env1AtkTime) \
    X(Env1AtkLvl) \
    X(Env1Dec1Time) \
    X(Env1Dec1Lvl) \
    X(Env1Dec2Time) \
    X(Env1Dec2Lvl) \
    X(Env1Dec3Time) \
    X(Env1Sustain) \
    X(Env1RelTime) \
    X(Env1LvlVel) \
    X(Env1AtkVel) \
    X(Env1KeyScale) \
    X(Env1Mode) \
    X(Env1VelCurve) \
    X(Env2RlsModAmt) \
    X(Env2AtkTime) \
    X(Env2AtkLvl) \
    X(Env2Dec1Time) \
    X(Env2Dec1Lvl) \
    X(Env2Dec2Time) \
    X(Env2Dec2Lvl) \
    X(Env2Dec3Time) \
    X(Env2Sustain) \
    X(Env2RelTime) \
    X(Env2LvlVel) \
    X(Env2AtkVel) \
    X(Env2KeyScale) \
    X(Env2Mode) \
    X(Env2VelCurve) \
    X(Env3RlsModAmt) \
    X(Env3AtkTime) \
    X(Env3AtkLvl) \
    X(Env3Dec1Time) \
    X(Env3Dec1Lvl) \
    X(Env3Dec2Time) \
    X(Env3Dec2Lvl) \
    X(Env3Dec3Time) \
    X(Env3Sustain) \
    X(Env3RelTime) \
    X(Env3LvlVel) \
    X(Env3AtkVel) \
    X(Env3KeyScale) \
    X(Env3Mode) \
    X(Env3VelCurve) \
    X(LFOWave) \
    X(LFODepth) \
    X(LFORate) \
    X(LFODelay) \
    X(LFOPhase) \
    X(LFODepthModSrc) \
    X(LFODepthModAmt) \
    X(LFORateModSrc) \
    X(LFORateModAmt) \
    X(LFORetrigger) \
    X(LFOTimebase)
// clang-format on

#define QV_LAYER_COLUMN_ENUM(name) kLayerCol##name,
enum LayerColumn : std::int32_t { QV_LAYER_COLUMNS(QV_LAYER_COLUMN_ENUM) kLayerColumnCount };
#undef QV_LAYER_COLUMN_ENUM

static_assert(kLayerColumnCount == 112);

#define QV_LAYER_COLUMN_CHECK(name) \
    static_assert(kLayer1##name - kLayer1UseLayer == kLayerCol##name, #name);
