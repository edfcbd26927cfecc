// The insert-effect algorithm table and the 801-row parameter table built from it, with the
// algorithm queries and the parameter-order mapping.

#include "device/InsertFX.h"

#include <algorithm>
#include <cstdio>

#include "core/ValueCurve.h"

namespace {

// Parameters per algorithm: name, unit, minimum, maximum, default, display code, two-state.
// Algorithms that share their parameters with an earlier one (the three hall-type reverbs, the
// two plates, the two non-linear reverbs) point at the same list.

// clang-format off
// Parametric EQ
constexpr InsertFXParamSpec kParametricEQParams[] = {
    {"EQ Input", "", 0, 124, 100, 1},
    {"Lo Shelf Freq", "", 0, 121, 0, 2},
    {"Lo Shelf Gain", "", 0, 124, 100, 1},
    {"Mid 1 Freq", "", 0, 121, 28, 2},
    {"Mid 1 Q", "", 10, 400, 10, 35},
    {"Mid 1 Gain", "", 0, 124, 100, 1},
    {"Mid 2 Freq", "", 0, 121, 53, 2},
    {"Mid 2 Q", "", 10, 400, 10, 35},
    {"Mid 2 Gain", "", 0, 124, 100, 1},
    {"Hi Shelf Freq", "", 0, 121, 121, 2},
    {"Hi Shelf Gain", "", 0, 124, 100, 1},
    {"EQ Output", "", 0, 124, 100, 1},
};

// Hall Reverb
constexpr InsertFXParamSpec kHallReverbParams[] = {
    {"Decay", "", 0, 100, 0, 3},
    {"LF Decay", "", 0, 127, 64, 4},
    {"HF Damping", "", 0, 127, 0, 5},
    {"HF Bandwidth", "", 0, 127, 127, 6},
    {"Primary Send", "", 0, 127, 64, 4},
    {"Diffusion 1", "", 0, 100, 0, 0},
    {"Diffusion 2", "", 0, 100, 0, 0},
    {"Definition", "", 0, 100, 0, 0},
    {"Detune Rate", "", 0, 154, 0, 36},
    {"Detune Depth", "%", 0, 100, 0, 7},
    {"PreDelay", "ms", 0, 36, 0, 0},
    {"ER 1 Time", "ms", 0, 112, 0, 0},
    {"ER 1 Send", "", 0, 127, 64, 4},
    {"ER 1 Level", "", 0, 127, 64, 4},
    {"ER 2 Time", "ms", 0, 112, 0, 0},
    {"ER 2 Send", "", 0, 127, 64, 4},
    {"ER 2 Level", "", 0, 127, 64, 4},
    {"Position 1", "", 0, 127, 64, 4},
    {"Position 2", "", 0, 127, 64, 4},
    {"Position 3", "", 0, 127, 64, 4},
    {"Output Bal", "", 0, 127, 64, 8},
};

// Large Plate
constexpr InsertFXParamSpec kLargePlateParams[] = {
    {"Decay", "", 0, 100, 0, 3},
    {"HF Damping", "", 0, 127, 0, 5},
    {"HF Bandwidth", "", 0, 127, 127, 6},
    {"Diffusion 1", "", 0, 100, 0, 0},
    {"Diffusion 2", "", 0, 100, 0, 0},
    {"Definition", "", 0, 100, 0, 0},
    {"PreDelay", "ms", 0, 36, 0, 0},
    {"ER 1 Level", "", 0, 127, 64, 4},
    {"ER 2 Level", "", 0, 127, 64, 4},
    {"ER 3 Level", "", 0, 127, 64, 4},
    {"ER 4 Level", "", 0, 127, 64, 4},
    {"Output Bal", "", 0, 127, 64, 8},
};

// NonLinReverb1
constexpr InsertFXParamSpec kNonLinReverb1Params[] = {
    {"Env 1 Level", "", 0, 127, 64, 4},
    {"Env 2 Level", "", 0, 127, 64, 4},
    {"Env 3 Level", "", 0, 127, 64, 4},
    {"Env 4 Level", "", 0, 127, 64, 4},
    {"Env 5 Level", "", 0, 127, 64, 4},
    {"Env 6 Level", "", 0, 127, 64, 4},
    {"Env 7 Level", "", 0, 127, 64, 4},
    {"Env 8 Level", "", 0, 127, 64, 4},
    {"Env 9 Level", "", 0, 127, 64, 4},
    {"HF Damping", "", 0, 127, 0, 5},
    {"HF Bandwidth", "", 0, 127, 127, 6},
    {"Primary Send", "", 0, 127, 64, 4},
    {"Diffusion 1", "", 0, 100, 0, 0},
    {"Diffusion 2", "", 0, 100, 0, 0},
    {"Density 1", "", 0, 100, 0, 0},
    {"Density 2", "", 0, 100, 0, 0},
    {"ER 1 Time", "ms", 0, 112, 0, 0},
    {"ER 1 Send", "", 0, 127, 64, 4},
    {"ER 2 Time", "ms", 0, 112, 0, 0},
    {"ER 2 Send", "", 0, 127, 64, 4},
    {"Output Bal", "", 0, 127, 64, 8},
};

// Gated Reverb
constexpr InsertFXParamSpec kGatedReverbParams[] = {
    {"Gate Thresh", "", 0, 96, 0, 9},
    {"Gate Hysteresis", "dB", 0, 48, 0, 0},
    {"Gate Attack", "", 0, 58, 0, 10},
    {"Gate Release", "", 0, 58, 0, 10},
    {"Gate Hold", "", 0, 58, 0, 10},
    {"Decay", "", 0, 100, 0, 3},
    {"HF Damping", "", 0, 127, 127, 5},
    {"Diffusion 1", "", 0, 100, 0, 0},
    {"Diffusion 2", "", 0, 100, 0, 0},
    {"Definition", "", 0, 100, 0, 0},
    {"Slap Time", "ms", 0, 108, 0, 0},
    {"Slap Level", "", 0, 124, 0, 11},
    {"ER 1 Level", "", 0, 127, 64, 4},
    {"ER 2 Level", "", 0, 127, 64, 4},
    {"ER 3 Level", "", 0, 127, 64, 4},
    {"ER 4 Level", "", 0, 127, 64, 4},
    {"Output Bal", "", 0, 127, 64, 8},
};

// Stereo Chorus
constexpr InsertFXParamSpec kStereoChorusParams[] = {
    {"LFO Rate", "", 0, 105, 0, 12},
    {"Chorus Depth", "", 0, 250, 0, 37},
    {"Chorus Center", "", 0, 500, 0, 37},
    {"Spread", "", 0, 10, 5, 13},
    {"Chorus Phase", "0 Deg/-180Deg", 0, 1, 0, 14, true},
};

// 8-VoiceChorus
constexpr InsertFXParamSpec k8VoiceChorusParams[] = {
    {"EQ Input", "", 0, 124, 100, 1},
    {"Mid 1 Freq", "", 0, 121, 53, 2},
    {"Mid 1 Q", "", 10, 400, 10, 35},
    {"Mid 1 Gain", "", 0, 124, 100, 1},
    {"EQ Output", "", 0, 124, 100, 1},
    {"Dry Blend", "", 0, 127, 0, 15},
    {"HPF Cutoff", "", 0, 109, 0, 2},
    {"LFO Rate", "", 0, 70, 0, 38},
    {"Chorus Depth", "", 0, 3000, 0, 37},
    {"Chorus Center", "", 0, 3000, 0, 37},
    {"Center Offset", "%", 0, 100, 0, 7},
    {"Chorus Phase", "", 0, 180, 90, 16},
    {"Chorus Feedback", "", 0, 127, 64, 4},
};

// REV~Chorus
constexpr InsertFXParamSpec kREVChorusParams[] = {
    {"Decay", "", 0, 100, 0, 3},
    {"HF Damping", "", 0, 127, 0, 5},
    {"HF Bandwidth", "", 0, 127, 127, 6},
    {"Diffusion 1", "", 0, 100, 0, 0},
    {"Diffusion 2", "", 0, 100, 0, 0},
    {"Definition", "", 0, 100, 0, 0},
    {"Chorus Mix", "", 0, 127, 0, 15},
    {"LFO Rate", "", 0, 116, 0, 17},
    {"LFO Shape", "", 0, 7, 0, 18},
    {"LFO Phase", "", 0, 180, 90, 16},
    {"Chorus Depth", "", 0, 250, 0, 37},
    {"Chorus Center", "", 0, 500, 0, 37},
    {"System Feedback", "", 0, 127, 64, 4},
};

// Rev~Flanger
constexpr InsertFXParamSpec kRevFlangerParams[] = {
    {"Decay", "", 0, 100, 0, 3},
    {"HF Damping", "", 0, 127, 0, 5},
    {"HF Bandwidth", "", 0, 127, 127, 6},
    {"Diffusion 1", "", 0, 100, 0, 0},
    {"Diffusion 2", "", 0, 100, 0, 0},
    {"Definition", "", 0, 100, 0, 0},
    {"Flanger Mix", "", 0, 127, 0, 15},
    {"LFO Rate", "", 0, 116, 0, 17},
    {"LFO Shape", "", 0, 7, 0, 18},
    {"LFO Phase", "", 0, 180, 90, 16},
    {"Flanger Depth", "", 0, 250, 0, 37},
    {"Flanger Center", "", 0, 500, 0, 37},
    {"Notch Depth", "%", 0, 100, 0, 7},
    {"Feedback", "", 0, 127, 64, 4},
    {"System Feedback", "", 0, 127, 64, 4},
};

// REV~Phaser
constexpr InsertFXParamSpec kREVPhaserParams[] = {
    {"Decay", "", 0, 100, 0, 3},
    {"HF Damping", "", 0, 127, 0, 5},
    {"HF Bandwidth", "", 0, 127, 127, 6},
    {"Diffusion 1", "", 0, 100, 0, 0},
    {"Diffusion 2", "", 0, 100, 0, 0},
    {"Definition", "", 0, 100, 0, 0},
    {"Phaser Mix", "", 0, 127, 0, 15},
    {"LFO Rate", "", 0, 116, 0, 17},
    {"LFO Shape", "", 0, 7, 0, 18},
    {"Phaser Depth", "", 0, 100, 0, 0},
    {"Phaser Center", "", 0, 100, 0, 0},
    {"Notch Depth", "%", 0, 100, 0, 7},
    {"Feedback", "", 0, 127, 0, 4},
};

// Chorus~REV
constexpr InsertFXParamSpec kChorusREVParams[] = {
    {"LFO Rate", "", 0, 116, 0, 17},
    {"LFO Shape", "", 0, 7, 0, 18},
    {"LFO Phase", "", 0, 180, 90, 16},
    {"Chorus Depth", "", 0, 250, 0, 37},
    {"Chorus Center", "", 0, 500, 0, 37},
    {"Rev Mix", "", 0, 127, 0, 15},
    {"Decay", "", 0, 100, 0, 3},
    {"HF Damping", "", 0, 127, 0, 5},
    {"HF Bandwidth", "", 0, 127, 127, 6},
    {"Diffusion 1", "", 0, 100, 0, 0},
    {"Diffusion 2", "", 0, 100, 0, 0},
    {"Definition", "", 0, 100, 0, 0},
};

// Flanger~REV
constexpr InsertFXParamSpec kFlangerREVParams[] = {
    {"LFO Rate", "", 0, 116, 0, 17},
    {"LFO Shape", "", 0, 7, 0, 18},
    {"LFO Phase", "", 0, 180, 90, 16},
    {"Flanger Depth", "", 0, 250, 0, 37},
    {"Flanger Center", "", 0, 500, 0, 37},
    {"Notch Depth", "%", 0, 100, 0, 7},
    {"Feedback", "", 0, 127, 64, 4},
    {"Rev Mix", "", 0, 127, 0, 15},
    {"Decay", "", 0, 100, 0, 3},
    {"HF Damping", "", 0, 127, 0, 5},
    {"HF Bandwidth", "", 0, 127, 127, 6},
    {"Diffusion 1", "", 0, 100, 0, 0},
    {"Diffusion 2", "", 0, 100, 0, 0},
    {"Definition", "", 0, 100, 0, 0},
};

// Phaser~REV
constexpr InsertFXParamSpec kPhaserREVParams[] = {
    {"LFO Rate", "", 0, 116, 0, 17},
    {"LFO Shape", "", 0, 7, 0, 18},
    {"Phaser Depth", "", 0, 100, 0, 0},
    {"Phaser Center", "", 0, 100, 0, 0},
    {"Notch Depth", "%", 0, 100, 0, 7},
    {"Feedback", "", 0, 127, 64, 4},
    {"Reverb Mix", "", 0, 127, 0, 15},
    {"Decay", "", 0, 100, 0, 3},
    {"HF Damping", "", 0, 127, 0, 5},
    {"HF Bandwidth", "", 0, 127, 127, 6},
    {"Diffusion 1", "", 0, 100, 0, 0},
    {"Diffusion 2", "", 0, 100, 0, 0},
    {"Definition", "", 0, 100, 0, 0},
};

// EQ~REV
constexpr InsertFXParamSpec kEQREVParams[] = {
    {"EQ Input", "", 0, 124, 100, 1},
    {"Lo Shelf Freq", "", 0, 121, 0, 2},
    {"Lo Shelf Gain", "", 0, 124, 100, 1},
    {"Mid 1 Freq", "", 0, 121, 53, 2},
    {"Mid 1 Q", "", 10, 400, 10, 35},
    {"Mid 1 Gain", "", 0, 124, 100, 1},
    {"Hi Shelf Freq", "", 0, 121, 0, 2},
    {"Hi Shelf Gain", "", 0, 124, 100, 1},
    {"EQ Output", "", 0, 124, 100, 1},
    {"Reverb Mix", "", 0, 127, 0, 15},
    {"Decay", "", 0, 100, 0, 3},
    {"HF Damping", "", 0, 127, 0, 5},
    {"HF Bandwidth", "", 0, 127, 127, 6},
    {"Diffusion 1", "", 0, 100, 0, 0},
    {"Diffusion 2", "", 0, 100, 0, 0},
    {"Definition", "", 0, 100, 0, 0},
};

// Spinner~Rev
constexpr InsertFXParamSpec kSpinnerRevParams[] = {
    {"LFO Rate", "", 0, 116, 0, 17},
    {"LFO Shape", "", 0, 7, 0, 18},
    {"LFO Phase", "", 0, 180, 90, 16},
    {"DDL Mod Depth", "", 0, 20, 0, 37},
    {"DDL Mod Center", "", 0, 500, 0, 37},
    {"Level Mod", "%", 0, 100, 0, 7},
    {"L-to-R Mod", "%", 0, 100, 0, 7},
    {"F-to-B Mod", "%", 0, 100, 0, 7},
    {"Cancellation", "", 0, 127, 64, 4},
    {"Reverb Mix", "", 0, 127, 0, 15},
    {"Decay", "", 0, 100, 0, 3},
    {"HF Damping", "", 0, 127, 0, 5},
    {"HF Bandwidth", "", 0, 127, 127, 6},
    {"Diffusion 1", "", 0, 100, 0, 0},
    {"Diffusion 2", "", 0, 100, 0, 0},
    {"Definition", "", 0, 100, 0, 0},
};

// DDL~Chorus
constexpr InsertFXParamSpec kDDLChorusParams[] = {
    {"Dly1 Time", "", 0, 641, 0, 39},
    {"Dly1 Level", "", 0, 124, 0, 11},
    {"Dly1 Feedback", "", 0, 127, 64, 4},
    {"Dly1 Damping", "", 0, 127, 0, 5},
    {"Dly1 Pan", "", 0, 127, 64, 8},
    {"Dly2 Time", "", 0, 641, 0, 39},
    {"Dly2 Level", "", 0, 124, 0, 11},
    {"Dly2 Feedback", "", 0, 127, 64, 4},
    {"Dly2 Damping", "", 0, 127, 0, 5},
    {"Dly2 Pan", "", 0, 127, 64, 8},
    {"Dly3 Time", "", 0, 641, 0, 39},
    {"Dly3 Level", "", 0, 124, 0, 11},
    {"Dly3 Pan", "", 0, 127, 64, 8},
    {"Dly4 Time", "", 0, 641, 0, 39},
    {"Dly4 Level", "", 0, 124, 0, 11},
    {"Dly4 Pan", "", 0, 127, 64, 8},
    {"LFO Rate", "", 0, 116, 0, 17},
    {"LFO Shape", "", 0, 7, 0, 18},
    {"LFO Phase", "", 0, 180, 90, 16},
    {"Chorus Depth", "", 0, 250, 0, 37},
    {"Chorus Center", "", 0, 500, 0, 37},
    {"Spread", "", 0, 10, 0, 13},
};

// DDL~Flanger
constexpr InsertFXParamSpec kDDLFlangerParams[] = {
    {"Dly1 Time", "", 0, 641, 0, 39},
    {"Dly1 Level", "", 0, 124, 0, 11},
    {"Dly1 Feedback", "", 0, 127, 64, 4},
    {"Dly1 Damping", "", 0, 127, 0, 5},
    {"Dly1 Pan", "", 0, 127, 64, 8},
    {"Dly2 Time", "", 0, 641, 0, 39},
    {"Dly2 Level", "", 0, 124, 0, 11},
    {"Dly2 Feedback", "", 0, 127, 64, 4},
    {"Dly2 Damping", "", 0, 127, 0, 5},
    {"Dly2 Pan", "", 0, 127, 64, 8},
    {"Dly3 Time", "", 0, 641, 0, 39},
    {"Dly3 Level", "", 0, 124, 0, 11},
    {"Dly3 Pan", "", 0, 127, 64, 8},
    {"Dly4 Time", "", 0, 641, 0, 39},
    {"Dly4 Level", "", 0, 124, 0, 11},
    {"Dly4 Pan", "", 0, 127, 64, 8},
    {"LFO Rate", "", 0, 116, 0, 17},
    {"LFO Shape", "", 0, 7, 0, 18},
    {"LFO Phase", "", 0, 180, 90, 16},
    {"Flanger Depth", "", 0, 250, 0, 37},
    {"Flanger Center", "", 0, 500, 0, 37},
    {"Notch Depth", "%", 0, 100, 0, 7},
    {"Feedback", "", 0, 127, 64, 4},
};

// DDL~Phaser
constexpr InsertFXParamSpec kDDLPhaserParams[] = {
    {"Dly1 Time", "", 0, 641, 0, 39},
    {"Dly1 Level", "", 0, 124, 0, 11},
    {"Dly1 Feedback", "", 0, 127, 64, 4},
    {"Dly1 Damping", "", 0, 127, 0, 5},
    {"Dly1 Pan", "", 0, 127, 64, 8},
    {"Dly2 Time", "", 0, 641, 0, 39},
    {"Dly2 Level", "", 0, 124, 0, 11},
    {"Dly2 Feedback", "", 0, 127, 64, 4},
    {"Dly2 Damping", "", 0, 127, 0, 5},
    {"Dly2 Pan", "", 0, 127, 64, 8},
    {"Dly3 Time", "", 0, 641, 0, 39},
    {"Dly3 Level", "", 0, 124, 0, 11},
    {"Dly3 Pan", "", 0, 127, 64, 8},
    {"Dly4 Time", "", 0, 641, 0, 39},
    {"Dly4 Level", "", 0, 124, 0, 11},
    {"Dly4 Pan", "", 0, 127, 64, 8},
    {"LFO Rate", "", 0, 116, 0, 17},
    {"LFO Shape", "", 0, 7, 0, 18},
    {"Phaser Depth", "", 0, 100, 0, 0},
    {"Phaser Center", "", 0, 100, 0, 0},
    {"Notch Depth", "%", 0, 100, 0, 7},
    {"Feedback", "", 0, 127, 64, 4},
};

// DDL~EQ
constexpr InsertFXParamSpec kDDLEQParams[] = {
    {"Dly1 Time", "", 0, 641, 0, 39},
    {"Dly1 Level", "", 0, 124, 0, 11},
    {"Dly1 Feedback", "", 0, 127, 64, 4},
    {"Dly1 Damping", "", 0, 127, 0, 5},
    {"Dly1 Pan", "", 0, 127, 64, 8},
    {"Dly2 Time", "", 0, 641, 0, 39},
    {"Dly2 Level", "", 0, 124, 0, 11},
    {"Dly2 Feedback", "", 0, 127, 64, 4},
    {"Dly2 Damping", "", 0, 127, 0, 5},
    {"Dly2 Pan", "", 0, 127, 64, 8},
    {"Dly3 Time", "", 0, 641, 0, 39},
    {"Dly3 Level", "", 0, 124, 0, 11},
    {"Dly3 Pan", "", 0, 127, 64, 8},
    {"Dly4 Time", "", 0, 641, 0, 39},
    {"Dly4 Level", "", 0, 124, 0, 11},
    {"Dly4 Pan", "", 0, 127, 64, 8},
    {"EQ Input", "", 0, 124, 100, 1},
    {"Lo Shelf Freq", "", 0, 121, 0, 2},
    {"Lo Shelf Gain", "", 0, 124, 100, 1},
    {"Mid 1 Freq", "", 0, 121, 53, 2},
    {"Mid 1 Q", "", 10, 400, 10, 35},
    {"Mid 1 Gain", "", 0, 124, 100, 1},
    {"Hi Shelf Freq", "", 0, 121, 121, 2},
    {"Hi Shelf Gain", "", 0, 124, 100, 1},
    {"EQ Output", "", 0, 124, 100, 1},
};

// Multi-Tap DDL
constexpr InsertFXParamSpec kMultiTapDDLParams[] = {
    {"EQ Input", "", 0, 124, 100, 1},
    {"Mid 1 Freq", "", 0, 121, 53, 2},
    {"Mid 1 Q", "", 10, 400, 10, 35},
    {"Mid 1 Gain", "", 0, 124, 100, 1},
    {"EQ Output", "", 0, 124, 100, 1},
    {"Diffusion 1", "", 0, 127, 64, 4},
    {"Diffus Time 1", "ms", 0, 62, 0, 0},
    {"Diffusion 2", "", 0, 127, 64, 4},
    {"Diffus Time 2", "ms", 0, 62, 0, 0},
    {"Diffusion 3", "", 0, 127, 64, 4},
    {"Diffus Time 3", "ms", 0, 62, 0, 0},
    {"Diffusion 4", "", 0, 127, 64, 4},
    {"Diffus Time 4", "ms", 0, 62, 0, 0},
    {"Dly Interval", "", 0, 5, 0, 19},
    {"Max Dly Time", "", 0, 511, 0, 39},
    {"Dly Smoothing", "", 0, 58, 0, 10},
    {"Feedback Tap", "", 1, 9, 1, 0},
    {"Dly Feedback", "", 0, 127, 64, 4},
    {"Dly Damping", "", 0, 121, 0, 2},
    {"Dly Levels", "", 0, 5, 0, 19},
    {"Dly Max Level", "", 0, 100, 100, 0},
    {"Dly Pan", "", 0, 6, 0, 20},
    {"Dly Spread", "", 0, 100, 0, 0},
};

// Dist~Chorus
constexpr InsertFXParamSpec kDistChorusParams[] = {
    {"Dist LPF Freq", "", 0, 121, 121, 2},
    {"Dist Offset", "", 0, 127, 64, 4},
    {"Dist Gain", "", 0, 148, 100, 1},
    {"Dist Curve", "", 0, 4, 0, 21},
    {"Dist Volume", "", 0, 100, 100, 22},
    {"Post VCF Freq", "", 0, 94, 94, 2},
    {"Post VCF Q", "", 10, 400, 10, 35},
    {"Dist Dry Lev", "", 0, 100, 0, 11},
    {"EQ Input", "", 0, 124, 100, 1},
    {"Lo Shelf Freq", "", 0, 121, 0, 2},
    {"Lo Shelf Gain", "", 0, 124, 100, 1},
    {"Mid 1 Freq", "", 0, 121, 28, 2},
    {"Mid 1 Q", "", 10, 400, 10, 35},
    {"Mid 1 Gain", "", 0, 124, 100, 1},
    {"Mid 2 Freq", "", 0, 121, 53, 2},
    {"Mid 2 Q", "", 10, 400, 10, 35},
    {"Mid 2 Gain", "", 0, 124, 100, 1},
    {"Hi Shelf Freq", "", 0, 121, 121, 2},
    {"Hi Shelf Gain", "", 0, 124, 100, 1},
    {"EQ Output", "", 0, 124, 100, 1},
    {"LFO Rate", "", 0, 116, 0, 17},
    {"LFO Shape", "", 0, 7, 0, 18},
    {"LFO Phase", "", 0, 180, 90, 16},
    {"Chorus Depth", "", 0, 250, 0, 37},
    {"Chorus Center", "", 0, 500, 0, 37},
    {"Spread", "", 0, 10, 0, 13},
};

// Dist~Flanger
constexpr InsertFXParamSpec kDistFlangerParams[] = {
    {"Dist LPF Freq", "", 0, 121, 0, 2},
    {"Dist Offset", "", 0, 127, 64, 4},
    {"Dist Gain", "", 0, 148, 100, 1},
    {"Dist Curve", "", 0, 4, 0, 21},
    {"Dist Volume", "", 0, 100, 100, 22},
    {"Post VCF Freq", "", 0, 94, 94, 2},
    {"Post VCF Q", "", 10, 400, 10, 35},
    {"Dist Dry Lev", "", 0, 100, 0, 11},
    {"EQ Input", "", 0, 124, 100, 1},
    {"Lo Shelf Freq", "", 0, 121, 0, 2},
    {"Lo Shelf Gain", "", 0, 124, 100, 1},
    {"Mid 1 Freq", "", 0, 121, 28, 2},
    {"Mid 1 Q", "", 10, 400, 10, 35},
    {"Mid 1 Gain", "", 0, 124, 100, 1},
    {"Mid 2 Freq", "", 0, 121, 53, 2},
    {"Mid 2 Q", "", 10, 400, 10, 35},
    {"Mid 2 Gain", "", 0, 124, 100, 1},
    {"Hi Shelf Freq", "", 0, 121, 121, 2},
    {"Hi Shelf Gain", "", 0, 124, 100, 1},
    {"EQ Output", "", 0, 124, 100, 1},
    {"LFO Rate", "", 0, 116, 0, 17},
    {"LFO Shape", "", 0, 7, 0, 18},
    {"LFO Phase", "", 0, 180, 90, 16},
    {"Flanger Depth", "", 0, 250, 0, 37},
    {"Flanger Center", "", 0, 500, 0, 37},
    {"Notch Depth", "%", 0, 100, 0, 7},
    {"Feedback", "", 0, 127, 64, 4},
};

// Dist~Phaser
constexpr InsertFXParamSpec kDistPhaserParams[] = {
    {"Dist LPF Freq", "", 0, 121, 0, 2},
    {"Dist Offset", "", 0, 127, 64, 4},
    {"Dist Gain", "", 0, 148, 100, 1},
    {"Dist Curve", "", 0, 4, 0, 21},
    {"Dist Volume", "", 0, 100, 100, 22},
    {"Post VCF Freq", "", 0, 94, 94, 2},
    {"Post VCF Q", "", 10, 400, 10, 35},
    {"Dist Dry Lev", "", 0, 100, 0, 11},
    {"EQ Input", "", 0, 124, 100, 1},
    {"Lo Shelf Freq", "", 0, 121, 0, 2},
    {"Lo Shelf Gain", "", 0, 124, 100, 1},
    {"Mid 1 Freq", "", 0, 121, 28, 2},
    {"Mid 1 Q", "", 10, 400, 10, 35},
    {"Mid 1 Gain", "", 0, 124, 100, 1},
    {"Mid 2 Freq", "", 0, 121, 53, 2},
    {"Mid 2 Q", "", 10, 400, 10, 35},
    {"Mid 2 Gain", "", 0, 124, 100, 1},
    {"Hi Shelf Freq", "", 0, 121, 121, 2},
    {"Hi Shelf Gain", "", 0, 124, 100, 1},
    {"EQ Output", "", 0, 124, 100, 1},
    {"LFO Rate", "", 0, 116, 0, 17},
    {"LFO Shape", "", 0, 7, 0, 18},
    {"Phaser Depth", "", 0, 100, 0, 0},
    {"Phaser Center", "", 0, 100, 0, 0},
    {"Notch Depth", "%", 0, 100, 0, 7},
    {"Feedback", "", 0, 127, 64, 4},
};

// Dist~AutoWah
constexpr InsertFXParamSpec kDistAutoWahParams[] = {
    {"Pre HPF Freq", "", 0, 60, 0, 2},
    {"Pre VCF Freq", "", 0, 94, 94, 2},
    {"Pre VCF Q", "", 0, 400, 0, 35},
    {"Pre VCF EnvAmt", "", 0, 127, 64, 4},
    {"Dist Gain", "", 0, 148, 100, 1},
    {"Dist Volume", "", 0, 100, 100, 22},
    {"Distortion", "On/Off", 0, 1, 0, 23, true},
    {"Post VCF Freq", "", 0, 94, 94, 2},
    {"Post VCF Q", "", 10, 400, 10, 35},
    {"Post VCF EnvAmt", "", 0, 127, 64, 4},
    {"VCF Attack", "", 0, 58, 0, 10},
    {"VCF Release", "", 0, 58, 0, 10},
    {"Post HPF Freq", "", 0, 60, 0, 2},
};

// ResVCF~DDL
constexpr InsertFXParamSpec kResVCFDDLParams[] = {
    {"VCF Input", "", 0, 100, 100, 1},
    {"VCF Freq", "", 0, 94, 94, 2},
    {"VCF Q", "", 10, 400, 10, 35},
    {"ADSR Attack", "", 0, 58, 0, 10},
    {"ADSR Decay", "", 0, 58, 0, 10},
    {"ADSR Sustain", "", 0, 100, 0, 1},
    {"ADSR Release", "", 0, 58, 0, 10},
    {"ADSR Env Amt", "", 0, 127, 64, 4},
    {"ADSR TrigMode", "Single/Multi", 0, 1, 0, 24, true},
    {"Dly1 Time", "", 0, 641, 0, 39},
    {"Dly1 Level", "", 0, 124, 0, 11},
    {"Dly1 Feedback", "", 0, 127, 64, 4},
    {"Dly1 Damping", "", 0, 127, 0, 5},
    {"Dly1 Pan", "", 0, 127, 64, 8},
    {"Dly2 Time", "", 0, 641, 0, 39},
    {"Dly2 Level", "", 0, 124, 0, 11},
    {"Dly2 Feedback", "", 0, 127, 64, 4},
    {"Dly2 Damping", "", 0, 127, 0, 5},
    {"Dly2 Pan", "", 0, 127, 64, 8},
};

// Dist~VCF~DDL
constexpr InsertFXParamSpec kDistVCFDDLParams[] = {
    {"Dist LPF Freq", "", 0, 121, 121, 2},
    {"Dist Offset", "", 0, 127, 64, 4},
    {"Dist Gain", "", 0, 148, 100, 1},
    {"Dist Curve", "", 0, 4, 0, 21},
    {"Dist Volume", "", 0, 100, 100, 22},
    {"Post VCF Freq", "", 0, 94, 94, 2},
    {"Post VCF Q", "", 10, 400, 10, 35},
    {"Dist Dry Lev", "", 0, 100, 0, 11},
    {"Mid 1 Freq", "", 0, 121, 53, 2},
    {"Mid 1 Q", "", 10, 400, 10, 35},
    {"Mid 1 Gain", "", 0, 124, 100, 1},
    {"EQ Output", "", 0, 124, 100, 1},
    {"VCF Input", "", 0, 100, 100, 1},
    {"VCF Freq", "", 0, 94, 94, 2},
    {"VCF Q", "", 10, 400, 10, 35},
    {"ADSR Attack", "", 0, 58, 0, 10},
    {"ADSR Decay", "", 0, 58, 0, 10},
    {"ADSR Sustain", "", 0, 100, 0, 1},
    {"ADSR Release", "", 0, 58, 0, 10},
    {"ADSR Env Amt", "", 0, 127, 64, 4},
    {"ADSR TrigMode", "Single/Multi", 0, 1, 0, 24, true},
    {"Dly1 Time", "", 0, 641, 0, 39},
    {"Dly1 Level", "", 0, 124, 0, 11},
    {"Dly1 Feedback", "", 0, 127, 64, 4},
    {"Dly1 Damping", "", 0, 127, 0, 5},
    {"Dly1 Pan", "", 0, 127, 64, 8},
    {"Dly2 Time", "", 0, 641, 0, 39},
    {"Dly2 Level", "", 0, 124, 0, 11},
    {"Dly2 Feedback", "", 0, 127, 64, 4},
    {"Dly2 Damping", "", 0, 127, 0, 5},
    {"Dly2 Pan", "", 0, 127, 64, 8},
};

// Pitch Detuner
constexpr InsertFXParamSpec kPitchDetunerParams[] = {
    {"Voice1 Semi", "", 0, 48, 24, 25},
    {"Voice1 Fine", "", 0, 200, 100, 26},
    {"Voice1 Level", "", 0, 100, 0, 1},
    {"Voice1 Regen", "", 0, 127, 64, 4},
    {"Voice1 Width", "ms", 1, 185, 1, 0},
    {"Voice1 Mod", "%", 0, 100, 0, 7},
    {"Voice2 Semi", "", 0, 48, 24, 25},
    {"Voice2 Fine", "", 0, 200, 100, 26},
    {"Voice2 Level", "", 0, 100, 0, 1},
    {"Voice2 Regen", "", 0, 127, 64, 4},
    {"Voice2 Width", "ms", 1, 185, 1, 0},
    {"Voice2 Mod", "%", 0, 100, 0, 7},
    {"LFO Rate", "", 0, 116, 0, 17},
    {"LFO Shape", "", 0, 7, 0, 18},
    {"LFO Phase", "", 0, 180, 90, 16},
    {"Regen Time", "", 0, 196, 0, 39},
};

// Chatter Box
constexpr InsertFXParamSpec kChatterBoxParams[] = {
    {"VCF Input", "", 0, 100, 100, 1},
    {"VCF Dry Amt", "", 0, 100, 0, 1},
    {"Shape 1", "", 0, 29, 0, 27},
    {"Shape 2", "", 0, 29, 0, 27},
    {"Shape 3", "", 0, 29, 0, 27},
    {"Shape 4", "", 0, 29, 0, 27},
    {"Formant Warp", "", 12, 36, 24, 25},
    {"AutoPan Depth", "%", 0, 100, 0, 7},
    {"LFO Rate", "", 0, 116, 0, 17},
    {"LFO Shape", "", 0, 7, 0, 18},
    {"LFO 2 Rate", "", 0, 116, 0, 17},
    {"LFO 2 Shape", "", 0, 7, 0, 18},
    {"Dly1 Time", "", 0, 641, 0, 39},
    {"Dly1 Level", "", 0, 124, 0, 11},
    {"Dly1 Feedback", "", 0, 127, 64, 4},
    {"Dly1 Damping", "", 0, 127, 0, 5},
    {"Dly2 Time", "", 0, 641, 0, 39},
    {"Dly2 Level", "", 0, 124, 0, 11},
    {"Dly2 Feedback", "", 0, 127, 64, 4},
    {"Dly2 Damping", "", 0, 127, 0, 5},
};

// Formant Morph
constexpr InsertFXParamSpec kFormantMorphParams[] = {
    {"Dist Gain", "", 0, 148, 100, 1},
    {"Dist Volume", "", 0, 100, 100, 22},
    {"Dist LPF Freq", "", 0, 121, 121, 2},
    {"Post VCF Freq", "", 0, 94, 94, 2},
    {"Post VCF Q", "", 10, 400, 10, 35},
    {"Dist Offset", "", 0, 127, 64, 4},
    {"Dist Curve", "", 0, 4, 0, 21},
    {"Dist Dry Lev", "", 0, 100, 0, 11},
    {"VCF Input", "", 0, 100, 100, 1},
    {"VCF Dry Amt", "", 0, 100, 0, 1},
    {"Shape 1", "", 0, 29, 0, 27},
    {"Shape 2", "", 0, 29, 0, 27},
    {"Formant Warp", "", 12, 36, 24, 25},
    {"AutoPan Depth", "%", 0, 100, 0, 7},
    {"LFO Rate", "", 0, 116, 0, 17},
    {"LFO Shape", "", 0, 7, 0, 18},
    {"LFO Phase", "", 0, 180, 90, 16},
    {"Dly1 Time", "", 0, 641, 0, 39},
    {"Dly1 Level", "", 0, 124, 0, 11},
    {"Dly1 Feedback", "", 0, 127, 64, 4},
    {"Dly1 Damping", "", 0, 127, 0, 5},
    {"Dly2 Time", "", 0, 641, 0, 39},
    {"Dly2 Level", "", 0, 124, 0, 11},
    {"Dly2 Feedback", "", 0, 127, 64, 4},
    {"Dly2 Damping", "", 0, 127, 0, 5},
};

// RotarySpeaker
constexpr InsertFXParamSpec kRotarySpeakerParams[] = {
    {"Dist LPF Freq", "", 0, 121, 121, 2},
    {"Dist Offset", "", 0, 127, 64, 4},
    {"Dist Gain", "", 0, 148, 100, 1},
    {"Dist Curve", "", 0, 4, 0, 21},
    {"Dist Volume", "", 0, 100, 100, 22},
    {"Post VCF Freq", "", 0, 94, 94, 2},
    {"Post VCF Q", "", 10, 400, 10, 35},
    {"Dist Dry Lev", "", 0, 100, 0, 11},
    {"Mid 1 Fc", "", 0, 121, 53, 2},
    {"Mid 1 Q", "", 10, 400, 10, 35},
    {"Mid 1 Gain", "", 0, 124, 100, 1},
    {"EQ Output", "", 0, 124, 100, 1},
    {"Speed", "Slow/Fast", 0, 1, 0, 28, true},
    {"Spread", "Stereo/Mono", 0, 1, 0, 29, true},
    {"Crossover Freq", "", 0, 121, 53, 2},
    {"Lo Hi Bal", "", 0, 127, 64, 30},
    {"Rotor Mix", "", 0, 127, 0, 15},
    {"Hi Inertia", "", 0, 30, 0, 31},
    {"Hi Slow", "", 0, 50, 0, 32},
    {"Hi Fast", "", 0, 50, 50, 32},
    {"Hi FM Min", "", 0, 100, 0, 0},
    {"Hi FM Max", "", 0, 100, 100, 0},
    {"Hi AM Min", "", 0, 100, 0, 0},
    {"Hi AM Max", "", 0, 100, 100, 0},
    {"Lo Inertia", "", 0, 30, 0, 31},
    {"Lo Slow", "", 0, 50, 0, 32},
    {"Lo Fast", "", 0, 50, 50, 32},
    {"Lo FM Min", "", 0, 100, 0, 0},
    {"Lo FM Max", "", 0, 100, 100, 0},
    {"Lo AM Min", "", 0, 100, 0, 0},
    {"Lo AM Max", "", 0, 100, 100, 0},
    {"Speed Control", "Normal/Toggle", 0, 1, 0, 33, true},
};

// Tunable Spkr
constexpr InsertFXParamSpec kTunableSpkrParams[] = {
    {"Pre HP Freq", "", 0, 60, 0, 2},
    {"EQ Input", "", 0, 124, 100, 1},
    {"Mid 1 Freq", "", 0, 121, 28, 2},
    {"Mid 1 Q", "", 10, 400, 10, 35},
    {"Mid 1 Gain", "", 0, 124, 100, 1},
    {"Mid 2 Freq", "", 0, 121, 53, 2},
    {"Mid 2 Q", "", 10, 400, 10, 35},
    {"Mid 2 Gain", "", 0, 124, 100, 1},
    {"Mid 3 Freq", "", 0, 121, 69, 2},
    {"Mid 3 Q", "", 10, 400, 10, 35},
    {"Mid 3 Gain", "", 0, 124, 100, 1},
    {"EQ Output", "", 0, 124, 100, 1},
    {"HPF Cutoff", "", 0, 121, 0, 2},
    {"LPF Cutoff", "", 0, 121, 121, 2},
};

// Guitar Amp
constexpr InsertFXParamSpec kGuitarAmpParams[] = {
    {"Pre HP Freq", "", 0, 60, 0, 2},
    {"Pre EQ Trim", "", 0, 124, 100, 1},
    {"Pre EQ Freq", "", 0, 121, 53, 2},
    {"Pre EQ Q", "", 10, 400, 10, 35},
    {"Pre EQ Gain", "", 0, 124, 100, 1},
    {"Preamp Gain", "", 0, 148, 100, 1},
    {"Master Level", "", 0, 100, 100, 22},
    {"Tube Bias", "", 0, 100, 0, 0},
    {"Bias Attack", "", 0, 58, 0, 10},
    {"Bias Release", "", 0, 58, 0, 10},
    {"Post HP Freq", "", 0, 60, 0, 2},
    {"Amp Bass Gain", "", 0, 124, 0, 1},
    {"Amp Mid 1 Freq", "", 0, 121, 28, 2},
    {"Amp Mid 1 Q", "", 10, 400, 10, 35},
    {"Amp Mid 1 Gain", "", 0, 124, 100, 1},
    {"Amp Mid 2 Freq", "", 0, 121, 53, 2},
    {"Amp Mid 2 Q", "", 10, 400, 10, 35},
    {"Amp Mid 2 Gain", "", 0, 124, 100, 1},
    {"Amp Treb Gain", "", 0, 124, 100, 1},
    {"Post EQ Level", "", 0, 124, 100, 1},
    {"Speaker LPF", "", 0, 121, 121, 2},
    {"Gate Thresh", "", 0, 96, 0, 9},
    {"Gate Hysteresis", "dB", 0, 48, 0, 0},
    {"Dly1 Time", "", 0, 641, 0, 39},
    {"Dly1 Level", "", 0, 124, 0, 11},
    {"Dly1 Feedback", "", 0, 127, 64, 4},
    {"Dly1 Damping", "", 0, 127, 0, 5},
    {"Dly1 Pan", "", 0, 127, 64, 8},
    {"Dly2 Time", "", 0, 641, 0, 39},
    {"Dly2 Level", "", 0, 124, 0, 11},
    {"Dly2 Pan", "", 0, 127, 64, 8},
};

// Dist~DDL~Trem
constexpr InsertFXParamSpec kDistDDLTremParams[] = {
    {"Dist LPF Freq", "", 0, 121, 0, 2},
    {"Dist Offset", "", 0, 127, 64, 4},
    {"Dist Gain", "", 0, 148, 100, 1},
    {"Dist Curve", "", 0, 4, 0, 21},
    {"Dist Volume", "", 0, 100, 100, 22},
    {"Post VCF Freq", "", 0, 94, 94, 2},
    {"Post VCF Q", "", 10, 400, 10, 35},
    {"Dist Dry Lev", "", 0, 100, 100, 11},
    {"Lo Shelf Gain", "", 0, 124, 100, 1},
    {"Mid 1 Freq", "", 0, 121, 28, 2},
    {"Mid 1 Q", "", 10, 400, 10, 35},
    {"Mid 1 Gain", "", 0, 124, 100, 1},
    {"Mid 2 Freq", "", 0, 121, 53, 2},
    {"Mid 2 Q", "", 10, 400, 10, 35},
    {"Mid 2 Gain", "", 0, 124, 100, 1},
    {"Hi Shelf Gain", "", 0, 124, 100, 1},
    {"EQ Output", "", 0, 124, 100, 1},
    {"Dly1 Time", "", 0, 641, 0, 39},
    {"Dly1 Level", "", 0, 124, 0, 11},
    {"Dly1 Feedback", "", 0, 127, 64, 4},
    {"Dly1 Damping", "", 0, 127, 0, 5},
    {"Dly1 Pan", "", 0, 127, 64, 8},
    {"Dly2 Time", "", 0, 641, 0, 39},
    {"Dly2 Level", "", 0, 124, 0, 11},
    {"Dly2 Feedback", "", 0, 127, 64, 4},
    {"Dly2 Damping", "", 0, 127, 0, 5},
    {"Dly2 Pan", "", 0, 127, 64, 8},
    {"LFO Rate", "", 0, 116, 0, 17},
    {"LFO Shape", "", 0, 7, 0, 18},
    {"LFO Phase", "", 0, 180, 90, 16},
    {"LFO Depth", "", 0, 127, 0, 15},
};

// Comp~Dist~DDL
constexpr InsertFXParamSpec kCompDistDDLParams[] = {
    {"Comp Ratio", "", 0, 34, 0, 34},
    {"Comp Attack", "", 0, 58, 0, 10},
    {"Comp Release", "", 0, 58, 0, 10},
    {"Comp Thresh", "", 0, 96, 0, 9},
    {"Comp Output", "", 0, 148, 0, 1},
    {"Gate Thresh", "", 0, 96, 96, 9},
    {"Gate Hysteresis", "dB", 0, 48, 0, 0},
    {"Dist LPF Freq", "", 0, 121, 121, 2},
    {"Dist Offset", "", 0, 127, 64, 4},
    {"Dist Gain", "", 0, 148, 100, 1},
    {"Dist Curve", "", 0, 4, 0, 21},
    {"Dist Volume", "", 0, 100, 100, 22},
    {"Post VCF Freq", "", 0, 94, 94, 2},
    {"Post VCF Q", "", 10, 400, 10, 35},
    {"Dist Dry Lev", "", 0, 100, 0, 11},
    {"LoShelf Gain", "", 0, 124, 100, 1},
    {"Mid 1 Freq", "", 0, 121, 28, 2},
    {"Mid 1 Q", "", 10, 400, 10, 35},
    {"Mid 1 Gain", "", 0, 124, 100, 1},
    {"Mid 2 Freq", "", 0, 121, 53, 2},
    {"Mid 2 Q", "", 10, 400, 10, 35},
    {"Mid 2 Gain", "", 0, 124, 100, 1},
    {"HiShelf Gain", "", 0, 124, 100, 1},
    {"EQ Output", "", 0, 124, 100, 1},
    {"Dly1 Time", "", 0, 641, 0, 39},
    {"Dly1 Level", "", 0, 124, 0, 11},
    {"Dly1 Feedback", "", 0, 127, 64, 4},
    {"Dly1 Damping", "", 0, 127, 0, 5},
    {"Dly1 Pan", "", 0, 127, 64, 8},
    {"Dly2 Time", "", 0, 641, 0, 39},
    {"Dly2 Level", "", 0, 124, 0, 11},
    {"Dly2 Pan", "", 0, 127, 64, 8},
};

// EQ~Comp~Gate
constexpr InsertFXParamSpec kEQCompGateParams[] = {
    {"EQ Input", "", 0, 124, 100, 1},
    {"Lo Shelf Freq", "", 0, 121, 0, 2},
    {"Lo Shelf Gain", "", 0, 124, 100, 1},
    {"Mid 1 Freq", "", 0, 121, 28, 2},
    {"Mid 1 Q", "", 10, 400, 10, 35},
    {"Mid 1 Gain", "", 0, 124, 100, 1},
    {"Mid 2 Freq", "", 0, 121, 53, 2},
    {"Mid 2 Q", "", 10, 400, 10, 35},
    {"Mid 2 Gain", "", 0, 124, 100, 1},
    {"Hi Shelf Freq", "", 0, 121, 121, 2},
    {"Hi Shelf Gain", "", 0, 124, 100, 1},
    {"EQ Output", "", 0, 124, 100, 1},
    {"Comp PreDelay", "ms", 0, 100, 0, 0},
    {"Comp Ratio", "", 0, 34, 0, 34},
    {"Comp Attack", "", 0, 58, 0, 10},
    {"Comp Release", "", 0, 58, 0, 10},
    {"Comp Thresh", "", 0, 96, 96, 9},
    {"Comp Output", "", 0, 148, 100, 1},
    {"Gate Thresh", "", 0, 96, 0, 9},
    {"Gate Hysteresis", "dB", 0, 48, 0, 0},
    {"Gate Attack", "", 0, 58, 0, 10},
    {"Gate Release", "", 0, 58, 0, 10},
    {"Gate Hold", "", 0, 58, 0, 10},
};

// EQ~Chorus~DDL
constexpr InsertFXParamSpec kEQChorusDDLParams[] = {
    {"EQ Input", "", 0, 124, 100, 1},
    {"Lo Shelf Freq", "", 0, 121, 0, 2},
    {"Lo Shelf Gain", "", 0, 124, 100, 1},
    {"Mid 1 Freq", "", 0, 121, 28, 2},
    {"Mid 1 Q", "", 10, 400, 10, 35},
    {"Mid 1 Gain", "", 0, 124, 100, 1},
    {"Mid 2 Freq", "", 0, 121, 53, 2},
    {"Mid 2 Q", "", 10, 400, 10, 35},
    {"Mid 2 Gain", "", 0, 124, 100, 1},
    {"Hi Shelf Freq", "", 0, 121, 121, 2},
    {"Hi Shelf Gain", "", 0, 124, 0, 1},
    {"EQ Output", "", 0, 124, 100, 1},
    {"Dry Blend", "", 0, 127, 0, 15},
    {"LFO Rate", "", 0, 105, 0, 12},
    {"Chorus Depth", "", 0, 250, 0, 37},
    {"Chorus Center", "", 0, 500, 0, 37},
    {"Dly1 Time", "", 0, 641, 0, 39},
    {"Dly1 Level", "", 0, 124, 0, 11},
    {"Dly1 Feedback", "", 0, 127, 64, 4},
    {"Dly1 Damping", "", 0, 127, 0, 5},
    {"Dly1 Pan", "", 0, 127, 64, 8},
    {"Dly2 Time", "", 0, 641, 0, 39},
    {"Dly2 Level", "", 0, 124, 0, 11},
    {"Dly2 Feedback", "", 0, 127, 64, 4},
    {"Dly2 Damping", "", 0, 127, 0, 5},
    {"Dly2 Pan", "", 0, 127, 64, 8},
    {"Dly3 Time", "", 0, 641, 0, 39},
    {"Dly3 Level", "", 0, 124, 0, 11},
    {"Dly3 Pan", "", 0, 127, 64, 8},
    {"Dly4 Time", "", 0, 641, 0, 39},
    {"Dly4 Level", "", 0, 124, 0, 11},
    {"Dly4 Pan", "", 0, 127, 64, 8},
};

// clang-format on

// Slot of each parameter in the device records, for the algorithms whose order differs.

// Parametric EQ
constexpr std::int8_t kOrder0[] = {0, 2, 3, 6, 7, 8, 9, 10, 11, 4, 5, 1};
// Gated Reverb
constexpr std::int8_t kOrder8[] = {6, 7, 8, 9, 10, 0, 1, 3, 4, 5, 11, 12, 13, 14, 15, 16, 17};
// 8-VoiceChorus
constexpr std::int8_t kOrder10[] = {0, 2, 3, 4, 1, 13, 11, 5, 6, 7, 12, 9, 10};
// REV~Phaser
constexpr std::int8_t kOrder13[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13};
// Phaser~REV
constexpr std::int8_t kOrder16[] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
// EQ~REV
constexpr std::int8_t kOrder17[] = {0, 2, 3, 6, 7, 8, 4, 5, 1, 9, 10, 11, 12, 13, 14, 15};
// DDL~Phaser
constexpr std::int8_t kOrder21[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                    11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22};
// DDL~EQ
constexpr std::int8_t kOrder22[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                    13, 14, 15, 16, 18, 19, 22, 23, 24, 20, 21, 17};
// Multi-Tap DDL
constexpr std::int8_t kOrder23[] = {0,  2,  3,  4,  1,  5,  6,  7,  8,  9,  10, 11,
                                    12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
// Dist~Chorus
constexpr std::int8_t kOrder24[] = {2,  5,  0,  6,  1,  3,  4, 7,  8,  10, 11, 14, 15,
                                    16, 17, 18, 19, 12, 13, 9, 20, 21, 22, 23, 24, 25};
// Dist~Flanger
constexpr std::int8_t kOrder25[] = {2,  5,  0,  6,  1,  3, 4,  7,  8,  10, 11, 14, 15, 16,
                                    17, 18, 19, 12, 13, 9, 20, 21, 22, 23, 24, 25, 26};
// Dist~Phaser
constexpr std::int8_t kOrder26[] = {2,  5,  0,  6,  1,  3,  4, 7,  8,  10, 11, 14, 15,
                                    16, 17, 18, 19, 12, 13, 9, 20, 21, 23, 24, 25, 26};
// Dist~AutoWah
constexpr std::int8_t kOrder27[] = {4, 5, 6, 7, 0, 1, 12, 9, 10, 11, 2, 3, 8};
// Dist~VCF~DDL
constexpr std::int8_t kOrder29[] = {2,  5,  0,  6,  1,  3,  4,  7,  9,  10, 11, 8,  12, 13, 14, 15,
                                    16, 17, 18, 19, 30, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
// RotarySpeaker
constexpr std::int8_t kOrder33[] = {2,  5,  0,  6,  1,  3,  4,  7,  9,  10, 11, 8,  14, 15, 12, 13,
                                    30, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31};
// Tunable Spkr
constexpr std::int8_t kOrder34[] = {2, 0, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1, 4, 3};
// Guitar Amp: slot 5 appears twice and slot 4 never, as the device records have it; the inverse
// mapping answers the first position for 5 and -1 for 4.
constexpr std::int8_t kOrder35[] = {5,  7,  8,  9,  10, 0,  1,  6,  2,  3,  5,  12, 14, 15, 16, 17,
                                    18, 19, 13, 11, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
// Dist~DDL~Trem
constexpr std::int8_t kOrder36[] = {2, 5,  0,  6,  1,  3,  4,  7,  9,  11, 12, 13, 14, 15, 16, 10,
                                    8, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
// Comp~Dist~DDL
constexpr std::int8_t kOrder37[] = {0,  1,  2,  3,  4,  5,  6,  9,  12, 7,  13, 8,  10, 11, 14, 16,
                                    18, 19, 20, 21, 22, 23, 17, 15, 24, 25, 26, 27, 28, 29, 30, 31};
// EQ~Comp~Gate
constexpr std::int8_t kOrder38[] = {0,  2,  3,  6,  7,  8,  9,  10, 11, 4,  5, 1,
                                    12, 13, 14, 15, 16, 17, 21, 22, 18, 19, 20};
// EQ~Chorus~DDL
constexpr std::int8_t kOrder39[] = {0,  2,  3,  6,  7,  8,  9,  10, 11, 4,  5,  1,  31, 12, 13, 14,
                                    15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};

// Name, count, first row, parameters, order list.
constexpr std::array<InsertFXAlgorithm, kNumInsertFXAlgorithms> kAlgorithms = {{
    {"Parametric EQ", 12, 0, kParametricEQParams, kOrder0},
    {"Hall Reverb", 21, 12, kHallReverbParams, {}},
    {"Large Room", 21, 33, kHallReverbParams, {}},
    {"Small Room", 21, 54, kHallReverbParams, {}},
    {"Large Plate", 12, 75, kLargePlateParams, {}},
    {"Small Plate", 12, 87, kLargePlateParams, {}},
    {"NonLinReverb1", 21, 99, kNonLinReverb1Params, {}},
    {"NonLinReverb2", 21, 120, kNonLinReverb1Params, {}},
    {"Gated Reverb", 17, 141, kGatedReverbParams, kOrder8},
    {"Stereo Chorus", 5, 158, kStereoChorusParams, {}},
    {"8-VoiceChorus", 13, 163, k8VoiceChorusParams, kOrder10},
    {"REV~Chorus", 13, 176, kREVChorusParams, {}},
    {"Rev~Flanger", 15, 189, kRevFlangerParams, {}},
    {"REV~Phaser", 13, 204, kREVPhaserParams, kOrder13},
    {"Chorus~REV", 12, 217, kChorusREVParams, {}},
    {"Flanger~REV", 14, 229, kFlangerREVParams, {}},
    {"Phaser~REV", 13, 243, kPhaserREVParams, kOrder16},
    {"EQ~REV", 16, 256, kEQREVParams, kOrder17},
    {"Spinner~Rev", 16, 272, kSpinnerRevParams, {}},
    {"DDL~Chorus", 22, 288, kDDLChorusParams, {}},
    {"DDL~Flanger", 23, 310, kDDLFlangerParams, {}},
    {"DDL~Phaser", 22, 333, kDDLPhaserParams, kOrder21},
    {"DDL~EQ", 25, 355, kDDLEQParams, kOrder22},
    {"Multi-Tap DDL", 23, 380, kMultiTapDDLParams, kOrder23},
    {"Dist~Chorus", 26, 403, kDistChorusParams, kOrder24},
    {"Dist~Flanger", 27, 429, kDistFlangerParams, kOrder25},
    {"Dist~Phaser", 26, 456, kDistPhaserParams, kOrder26},
    {"Dist~AutoWah", 13, 482, kDistAutoWahParams, kOrder27},
    {"ResVCF~DDL", 19, 495, kResVCFDDLParams, {}},
    {"Dist~VCF~DDL", 31, 514, kDistVCFDDLParams, kOrder29},
    {"Pitch Detuner", 16, 545, kPitchDetunerParams, {}},
    {"Chatter Box", 20, 561, kChatterBoxParams, {}},
    {"Formant Morph", 25, 581, kFormantMorphParams, {}},
    {"RotarySpeaker", 32, 606, kRotarySpeakerParams, kOrder33},
    {"Tunable Spkr", 14, 638, kTunableSpkrParams, kOrder34},
    {"Guitar Amp", 31, 652, kGuitarAmpParams, kOrder35},
    {"Dist~DDL~Trem", 31, 683, kDistDDLTremParams, kOrder36},
    {"Comp~Dist~DDL", 32, 714, kCompDistDDLParams, kOrder37},
    {"EQ~Comp~Gate", 23, 746, kEQCompGateParams, kOrder38},
    {"EQ~Chorus~DDL", 32, 769, kEQChorusDDLParams, kOrder39},
}};

// Checks the table at compile time: counts and first rows agree with the block layout, every
// default lies in its range, codes are 0-39, order lists are complete and address slots 0-31.
constexpr bool tableIsConsistent() {
    // The loop index doubles as the algorithm number, so the position of a row in kAlgorithms is
    // part of its meaning. Moving or inserting a row changes the number of every algorithm after
    // it, and the start rows must move with it or the comparison below fails.
    for (std::int32_t a = 0; a < kNumInsertFXAlgorithms; ++a) {
        const InsertFXAlgorithm& algorithm = kAlgorithms[static_cast<std::size_t>(a)];
        // The block layout is known in two places, this table and the count list and start
        // function from the header, and here they are held to each other. Hall Reverb must start
        // at 12 because Parametric EQ takes rows 0 to 11, and Large Room at 12 + 21 = 33. The
        // parameter list must also have exactly `count` entries, since the code below indexes it
        // up to that count with no check of its own. The largest algorithms, such as RotarySpeaker
        // with 32 parameters, just reach the generic limit.
        if (algorithm.count != kInsertFXParamCounts[static_cast<std::size_t>(a)] ||
            algorithm.first != insertFXAlgorithmStart(a) ||
            std::ssize(algorithm.params) != algorithm.count ||
            algorithm.count > kNumInsertFXGenericParams)
            return false;
        // An empty list is allowed and means that parameter j sits in slot j. A list that is
        // present must name a slot for each parameter, because mapInsertFXParamOrder returns
        // positions past the end of the list unchanged: a list one entry short would send the last
        // parameter to the slot of its own number without any sign of trouble.
        if (!algorithm.order.empty() && std::ssize(algorithm.order) != algorithm.count)
            return false;
        // A negative slot would be confused with the -1 that the inverse mapping returns for an
        // unused slot, and one above the limit would lie outside the generic parameters.
        // Duplicates and gaps are not rejected here, which is what lets the Guitar Amp list, with
        // slot 5 at two positions, and the REV~Phaser list, without slot 9, pass.
        for (const std::int8_t slot : algorithm.order)
            if (slot < 0 || slot >= kNumInsertFXGenericParams) return false;
        // A parameter list shared by several algorithms is checked once for each of them, for
        // instance the hall list three times. That costs only build time and keeps the loop free
        // of special cases.
        for (const InsertFXParamSpec& p : algorithm.params) {
            // Both ends of the range are allowed as a default: "Mid 1 Q" runs from 10 to 400 and
            // starts at 10. Because the default must lie between the two limits, a row with its
            // minimum above its maximum cannot pass either. The display code is zero-based, so the
            // number of codes is itself already out of range.
            if (p.min > p.value || p.value > p.max || p.displayCode < 0 ||
                p.displayCode >= kNumInsertFXDisplayCodes)
                return false;
            // buildParamInfo gives a flagged row the two-state curve, so its range has to be
            // exactly 0 to 1. The rule runs in one direction only: a row with the range 0 to 1 but
            // without the flag would pass and be treated as an ordinary integer.
            if (p.twoState && (p.min != 0 || p.max != 1)) return false;
        }
    }
    // Reached only when no row has failed; the function stops at the first mismatch and doesn't
    // say which one it was, so after a failed build the row edited last is the place to look.
    return true;
}
// A mismatch stops the build, so the functions below can index the table after checking just the
// algorithm number. For this to work, everything the check reads must stay usable in constant
// expressions, including the counts and the start function in the header. An index outside an
// array during the check is a compile error as well.
static_assert(tableIsConsistent());

// Flattens the separate parameter lists into one block in which parameter p of an algorithm has
// row first + p. Lists that algorithms share are copied out once for each: "PreDelay", entry 10 of
// the hall list, becomes row 22 for Hall Reverb, 43 for Large Room and 64 for Small Room. Every
// algorithm therefore has rows of its own, although their definitions are written only once.
std::array<ParamInfo, kInsertFXBlockSize> buildParamInfo() {
    // The braces value-initialise the array, so a ParamInfo member that the loop below does not
    // assign has a defined value instead of whatever was on the stack.
    std::array<ParamInfo, kInsertFXBlockSize> rows{};
    for (const InsertFXAlgorithm& algorithm : kAlgorithms) {
        // `count` equals the length of the parameter list, as the compile-time check has
        // established, so p stays inside the list. The starts and counts also join without gaps or
        // overlap, which means that the two loops together fill each row of the block exactly
        // once.
        for (std::int32_t p = 0; p < algorithm.count; ++p) {
            const InsertFXParamSpec& def = algorithm.params[static_cast<std::size_t>(p)];
            // The last algorithm starts at 769 and has 32 parameters, so the highest index is 769
            // + 31 = 800, the final row of the 801. If the block size were changed without the
            // table, the static check on counts and starts would not by itself protect this index,
            // so the size, the counts and the starts have to change together.
            ParamInfo& row = rows[static_cast<std::size_t>(algorithm.first + p)];
            // snprintf limits the copy to the buffer and always ends it with a NUL; a name that is
            // too long is cut without an error. `sizeof row.name` is the capacity only while the
            // member is an array. If it became a pointer, the expression would give the size of
            // the pointer.
            std::snprintf(row.name, sizeof row.name, "%s", def.name);
            // The "%s" format matters here, because several units are the text "%" itself. Used
            // directly as the format, that text would be an incomplete conversion, which is
            // undefined behaviour. For two-state parameters the unit carries the names of both
            // states separated by a slash, as in "Slow/Fast", so this buffer has to hold more than
            // a short unit: "Normal/Toggle" needs 13 characters and the NUL.
            std::snprintf(row.unit, sizeof row.unit, "%s", def.unit);
            // These are plain values, in the steps of the table and not in the units shown to a
            // user. "Mid 1 Freq" of Parametric EQ, for example, gets value 28 in the range 0 to
            // 121 in row 3, and its display code is what tells how to present the number. The code
            // is not copied into the row; it is obtained through getInsertFXDisplayCode.
            row.value = def.value;
            row.min = def.min;
            row.max = def.max;
            // The flag decides, not the name or the unit: "Chorus Phase" is a two-state switch in
            // Stereo Chorus but an integer from 0 to 180 in 8-VoiceChorus. Table entries that
            // leave out the last field have the flag false and so get the integer curve.
            row.kind = def.twoState ? kCurveTwoState : kCurveInteger;
            // Has to follow the assignments above, since it reads kind, min, max and value back
            // from the row. Deriving the normalised default here keeps it in step with the plain
            // one; a default edited in the table needs no second number to be edited with it.
            row.normalized = valueCurveToNormalized(row.kind, row.min, row.max, row.value);
            row.group = 0;
        }
    }
    return rows;
}

}  // namespace

// The reference is to a compile-time constant with static storage, so it stays valid for the whole
// run and can be used even while other static objects are being initialised. The index is the
// algorithm number. Code that walks the table directly should treat an empty `order` as the
// identity and not as an algorithm without parameters.
const std::array<InsertFXAlgorithm, kNumInsertFXAlgorithms>& insertFXAlgorithms() {
    return kAlgorithms;
}

// Gives the flattened rows, indexed by the block row and not by algorithm and parameter: add
// getInsertFXAlgorithmStart to the parameter number to get there, and use insertFXAlgorithmOfRow
// to go back. The rows hold the defaults and are shared by all callers, so a caller that needs
// changing values must keep its own copy.
const std::array<ParamInfo, kInsertFXBlockSize>& insertFXParamInfo() {
    // Built on the first call and kept from then on. The language guarantees that the
    // initialisation of a local static runs once even when several threads arrive together, the
    // others waiting for it. Building on demand also makes the rows available to static
    // initialisers in other source files, whatever order those run in. The first call pays for
    // formatting all 801 rows, so it is better made before any time-critical work.
    static const std::array<ParamInfo, kInsertFXBlockSize> rows = buildParamInfo();
    return rows;
}

// The result is never null: a number outside the table gives an empty string, so it can be passed
// on as text without a test. Names in the table are string literals, so the pointer stays valid
// and must not be freed.
const char* getInsertFXAlgorithmName(std::int32_t algorithm) {
    return isInsertFXAlgorithm(algorithm) ? kAlgorithms[static_cast<std::size_t>(algorithm)].name
                                          : "";
}

// The fallback of 0 makes a loop over the parameters of an unknown algorithm do nothing. No real
// algorithm has the count 0, the smallest being Stereo Chorus with 5, so here the result also
// tells whether the number was known.
std::int32_t getInsertFXParamCount(std::int32_t algorithm) {
    return isInsertFXAlgorithm(algorithm) ? kAlgorithms[static_cast<std::size_t>(algorithm)].count
                                          : 0;
}

// Parameter p of the algorithm is at this row plus p, so "Chorus Depth", parameter 1 of Stereo
// Chorus, is row 158 + 1 = 159. The fallback of 0 is also the true start of algorithm 0. A caller
// that may hold an unknown number has to test it separately, or it will end up in the rows of
// Parametric EQ.
std::int32_t getInsertFXAlgorithmStart(std::int32_t algorithm) {
    return isInsertFXAlgorithm(algorithm) ? kAlgorithms[static_cast<std::size_t>(algorithm)].first
                                          : 0;
}

// Takes a parameter position in table order, not a device slot; a slot has to go through
// mapInsertFXParamOrder with `inverse` set first. The fallback of 0 is also a code that ordinary
// rows use, such as "Diffusion 1", so it does not by itself signal an error.
std::int32_t getInsertFXDisplayCode(std::int32_t algorithm, std::int32_t n) {
    // The test for negative n is needed because the remainder in C++ takes the sign of the
    // dividend: -1 % 5 is -1, which the cast to an unsigned index would turn into a huge number.
    if (!isInsertFXAlgorithm(algorithm) || n < 0) return 0;
    const InsertFXAlgorithm& row = kAlgorithms[static_cast<std::size_t>(algorithm)];
    // Positions past the end wrap round to the start of the list. Stereo Chorus has 5 parameters,
    // so n = 6 becomes 1 and answers 37, the code of "Chorus Depth". The division is by a count of
    // at least 5 for the present table; an algorithm with no parameters would need a test before
    // this line.
    return row.params[static_cast<std::size_t>(n % row.count)].displayCode;
}

// Translates between the order of the parameter table and the slots of the device record. Forwards
// it reads the list at p; with `inverse` it searches the list for p. In Parametric EQ parameter 1
// goes to slot 2, and slot 2 comes back as 1, while slot 1 belongs to parameter 11. A number that
// the list doesn't cover is returned unchanged, and -1 is kept for a slot inside the covered range
// that no parameter uses.
std::int32_t mapInsertFXParamOrder(std::int32_t algorithm, std::int32_t p, bool inverse) {
    // Unknown algorithms and negative positions pass straight through in both directions. A -1
    // from an earlier inverse call therefore stays -1 when it is mapped again, and is not used as
    // an index.
    if (!isInsertFXAlgorithm(algorithm) || p < 0) return p;
    const std::span<const std::int8_t> order =
        kAlgorithms[static_cast<std::size_t>(algorithm)].order;
    // Hall Reverb, for example, has no list, so its parameter 7 is in slot 7 in both directions.
    // This return also has to come before the search for the greatest slot below, because
    // max_element on an empty range returns the end iterator, which must not be dereferenced.
    if (order.empty()) return p;
    // The list has one entry for each parameter, so p below its length is a real parameter. From
    // there on the number is returned as it is: Parametric EQ has 12 parameters, and position 12
    // gives 12. The comparison uses the signed size so that both sides have the same signedness.
    if (!inverse) return p < std::ssize(order) ? order[static_cast<std::size_t>(p)] : p;
    // The limit is the greatest slot in the list and not the number of parameters, because a list
    // with a gap reaches further than its length. Gated Reverb has 17 parameters but leaves out
    // slot 2 and ends at slot 17. Slot 17 must be looked up and gives parameter 16; with the count
    // as the limit it would come back as 17. Slot 18 is beyond the list and is returned unchanged.
    if (p > *std::max_element(order.begin(), order.end())) return p;
    // The search takes the first match, so the two directions are not exact inverses where a slot
    // is listed twice. In Guitar Amp parameter 10 maps to slot 5, but slot 5 maps back to
    // parameter 0. Code that goes through all slots to collect parameters will therefore never
    // arrive at parameter 10.
    const auto found = std::find(order.begin(), order.end(), p);
    // The distance from the start of the list is the parameter number. In REV~Phaser slot 10 is
    // found at position 9, while slot 9 is not in the list and gives -1. Callers have to test for
    // that before using the result as an index.
    return found == order.end() ? -1 : static_cast<std::int32_t>(found - order.begin());
}

// Finds which algorithm a row of the flattened block belongs to; subtracting that algorithm's
// start gives the parameter number. Row 100 lies between the starts 99 and 120, so it belongs to
// algorithm 6, NonLinReverb1, as parameter 100 - 99 = 1, "Env 2 Level".
std::int32_t insertFXAlgorithmOfRow(std::int32_t row) {
    // Without this test the scan would still produce a plausible answer: a negative row would stay
    // at algorithm 0 and a row past the end would run up to the last one. The -1 is not a valid
    // algorithm number, so the queries above answer it with their fallbacks.
    if (row < 0 || row >= kInsertFXBlockSize) return -1;
    std::int32_t algorithm = 0;
    // Moves on while the next algorithm starts at or before the row, which relies on the starts
    // rising through the table. The "or equal" puts a first row in its own algorithm: row 87
    // belongs to Small Plate and not to Large Plate, which ends at 86. The bound is tested first,
    // so the entry after the last is never read; row 800 stops there with algorithm 39.
    while (algorithm + 1 < kNumInsertFXAlgorithms &&
           kAlgorithms[static_cast<std::size_t>(algorithm + 1)].first <= row)
        ++algorithm;
    // The scan leaves the last algorithm whose start does not exceed the row. As the blocks join
    // without gaps, the row is certain to lie inside that algorithm's parameters, and no
    // comparison with its count is needed.
    return algorithm;
}
