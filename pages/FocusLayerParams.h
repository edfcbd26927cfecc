#pragma once
// The layer parameters the layer focus column offers, in menu order, by their layer-1 names
// (the waveform through its control tag). Both products name these ids alike in their own
// numbering: a product expands the list with its ids in scope,
//   inline constexpr std::int32_t kFocusLayerParams[] = {QV_FOCUS_LAYER_PARAMS(QV_FOCUS_ID)};

#define QV_FOCUS_ID(name) name,

// clang-format off
#define QV_FOCUS_LAYER_PARAMS(X) \
    X(kLayer1Waveform) \
    X(kLayer1WaveformDir) \
    X(kLayer1WaveformStart) \
    X(kLayer1WaveformShiftMode) \
    X(kLayer1WaveformShiftAmt) \
    X(kLayer1WaveformModSrc) \
    X(kLayer1WaveformModAmt) \
    /* Filters */ \
    X(kLayer1FilterMode) \
    X(kLayer1FilterLink) \
    X(kLayer1Filt1Cutoff) \
    X(kLayer1Filt1Env2Amt) \
    X(kLayer1Filt1ModSrc) \
    X(kLayer1Filt1ModAmt) \
    X(kLayer1Filt1KbdTrack) \
    X(kLayer1Filt1Breakpoint) \
    X(kLayer1Filt2Cutoff) \
    X(kLayer1Filt2Env2Amt) \
    X(kLayer1Filt2ModSrc) \
    X(kLayer1Filt2ModAmt) \
    X(kLayer1Filt2KbdTrack) \
    X(kLayer1Filt2Breakpoint) \
    /* LFO and noise */ \
    X(kLayer1LFOWave) \
    X(kLayer1LFODepth) \
    X(kLayer1LFORate) \
    X(kLayer1LFOTimebase) \
    X(kLayer1LFODelay) \
    X(kLayer1LFORetrigger) \
    X(kLayer1LFOPhase) \
    X(kLayer1LFODepthModSrc) \
    X(kLayer1LFODepthModAmt) \
    X(kLayer1LFORateModSrc) \
    X(kLayer1LFORateModAmt) \
    X(kLayer1NoiseRate) \
    X(kLayer1NoiseSync) \
    /* Envelopes 1-3 */ \
    X(kLayer1Env1AtkTime) \
    X(kLayer1Env1AtkLvl) \
    X(kLayer1Env1Dec1Time) \
    X(kLayer1Env1Dec1Lvl) \
    X(kLayer1Env1Dec2Time) \
    X(kLayer1Env1Dec2Lvl) \
    X(kLayer1Env1Dec3Time) \
    X(kLayer1Env1Sustain) \
    X(kLayer1Env1RelTime) \
    X(kLayer1Env1LvlVel) \
    X(kLayer1Env1AtkVel) \
    X(kLayer1Env1KeyScale) \
    X(kLayer1Env1Mode) \
    X(kLayer1Env1VelCurve) \
    X(kLayer1Env1RlsModAmt) \
    X(kLayer1Env2AtkTime) \
    X(kLayer1Env2AtkLvl) \
    X(kLayer1Env2Dec1Time) \
    X(kLayer1Env2Dec1Lvl) \
    X(kLayer1Env2Dec2Time) \
    X(kLayer1Env2Dec2Lvl) \
    X(kLayer1Env2Dec3Time) \
    X(kLayer1Env2Sustain) \
    X(kLayer1Env2RelTime) \
    X(kLayer1Env2LvlVel) \
    X(kLayer1Env2AtkVel) \
    X(kLayer1Env2KeyScale) \
    X(kLayer1Env2Mode) \
    X(kLayer1Env2VelCurve) \
    X(kLayer1Env2RlsModAmt) \
    X(kLayer1Env3AtkTime) \
    X(kLayer1Env3AtkLvl) \
    X(kLayer1Env3Dec1Time) \
    X(kLayer1Env3Dec1Lvl) \
    X(kLayer1Env3Dec2Time) \
    X(kLayer1Env3Dec2Lvl) \
    X(kLayer1Env3Dec3Time) \
    X(kLayer1Env3Sustain) \
    X(kLayer1Env3RelTime) \
    X(kLayer1Env3LvlVel) \
    X(kLayer1Env3AtkVel) \
    X(kLayer1Env3KeyScale) \
    X(kLayer1Env3Mode) \
    X(kLayer1Env3VelCurve) \
    X(kLayer1Env3RlsModAmt) \
    /* Pitch, triggering, amplifier */ \
    X(kLayer1Semi) \
    X(kLayer1Fine) \
    X(kLayer1GlideMode) \
    X(kLayer1GlideTime) \
    X(kLayer1KeyTrack) \
    X(kLayer1PBEnable) \
    X(kLayer1PitchEnv1Amt) \
    X(kLayer1PitchLFOAmt) \
    X(kLayer1PitchModSrc) \
    X(kLayer1PitchModAmt) \
    X(kLayer1PitchModRange) \
    X(kLayer1TrigCtrl) \
    X(kLayer1CtrlLoThresh) \
    X(kLayer1CtrlHiThresh) \
    X(kLayer1TrigMode) \
    X(kLayer1KbdLoThresh) \
    X(kLayer1KbdHiThresh) \
    X(kLayer1KbdLoNoteOnVel) \
    X(kLayer1KbdHiNoteOnVel) \
    X(kLayer1SustainEnable) \
    X(kLayer1Vol) \
    X(kLayer1Pan) \
    X(kLayer1AmpModSrc) \
    X(kLayer1AmpModAmt) \
    X(kLayer1PanModSrc) \
    X(kLayer1PanModAmt) \
    X(kLayer1Delay) \
    X(kLayer1RoloffSlope) \
    X(kLayer1RoloffKey) \
    X(kLayer1RoloffMode) \
    X(kLayer1KeyGroup) \
    X(kLayer1VoiceMode)
// clang-format on

inline constexpr int kFocusLayerParamCount = 111;
