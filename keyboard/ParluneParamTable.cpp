// The keyboard's device-parameter table, built once from the row descriptions below: the fixed
// rows as they are, the drum-key and layer columns repeated for every key and layer, and the 32
// generic insert-effect parameters of each side counted up.

#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include "keyboard/ParluneParams.h"

namespace parlune {
namespace {

// One row as described: identifier (or the column suffix of a repeated block), name (or the text
// after "Drum Key <note> ", "Layer n "), unit text, range, default plain value, kind. Two-state
// rows keep their two state names in the unit.
struct RowSpec {
    const char* identifier;
    const char* name;
    const char* unit;
    float min;
    float max;
    float value;
    std::int32_t kind;
};

constexpr RowSpec kSystemRows[] = {
    {"kSysPBDownRange", "System Pitch Bend Down Range", "", 0, 24, 10, kCurveInteger},
    {"kSysPBUpRange", "System Pitch Bend Up Range", "", 0, 24, 10, kCurveInteger},
    {"kSysFineTune", "System Fine Tune Offset", "cents", -50, 49, 0, kCurveInteger},
    {"kSysPitchTable", "System Pitch Table", "", 0, 45, 0, kCurveInteger},
    {"kSysClockSource", "System Tempo Clock Source", "Internal/MIDI", 0, 1, 0, kCurveTwoState},
    {"kSysWriteProtect", "Write Protect", "Off/Prompt", 0, 1, 0, kCurveTwoState},
    {"kSysBaseChan", "System Base MIDI Channel", "", 0, 15, 0, kCurveInteger},
    {"kSysCtrl1", "System CTRL1 Source", "", 0, 119, 0, kCurveInteger},
    {"kSysCtrl2", "System CTRL2 Source", "", 0, 119, 0, kCurveInteger},
    {"kSysCtrl3", "System CTRL3 Source", "", 0, 119, 0, kCurveInteger},
    {"kSysCtrl4", "System CTRL4 Source", "", 0, 119, 0, kCurveInteger},
    {"kSysAllNotesOffRcv", "All Notes Off Receive", "Off/On", 0, 1, 1, kCurveTwoState},
    {"kSysBankProgRcv", "Bank & Prog Change Receive", "Off/On", 0, 1, 1, kCurveTwoState},
    {"kSysPartParamReset", "Track Parameter Reset", "Off/On", 0, 1, 1, kCurveTwoState},
    {"kSysAutoSelFXBus", "Auto Select FX Bus", "Off/On", 0, 1, 1, kCurveTwoState},
    {"kSysResetCtrlRcv", "Reset Controller Receive", "Off/On", 0, 1, 1, kCurveTwoState},
    {"kSysSysexID", "System Exclusive Device ID", "", 0, 127, 0, kCurveInteger},
    {"kSysPBMode", "System Pitch Bend Mode", "", 0, 2, 0, kCurveInteger},
    {"kSysAuxToMain", "Aux To Main Outs", "", 0, 2, 2, kCurveInteger},
    {"kSysTouchCurve", "Touch Curve", "", 0, 5, 0, kCurveInteger},
    {"kSysPressThresh", "Pressure Threshold", "", 0, 3, 1, kCurveInteger},
    {"kSysFS1LMode", "Foot Switch 1 Left Mode", "", 0, 35, 0, kCurveInteger},
    {"kSysFS1RMode", "Foot Switch 1 Right Mode", "", 0, 35, 0, kCurveInteger},
    {"kSysFS2LMode", "Foot Switch 2 Left Mode", "", 0, 35, 0, kCurveInteger},
    {"kSysFS2RMode", "Foot Switch 2 Right Mode", "", 0, 35, 0, kCurveInteger},
    {"kSysCVPedalMode", "CV Pedal Mode", "", 0, 5, 0, kCurveInteger},
    {"kSysTxClock", "Transmit MIDI Clocks", "Off/On", 0, 1, 0, kCurveTwoState},
    {"kSysIFXOut", "Insert FX Out", "Off/On", 0, 1, 0, kCurveTwoState},
    {"kSysReverbOut", "Global Chorus Out", "Off/On", 0, 1, 0, kCurveTwoState},
    {"kSysChorusOut", "Global Reverb Out", "Off/On", 0, 1, 0, kCurveTwoState},
    {"kSysDryOut", "Dry FX Bus Out", "Off/On", 0, 1, 0, kCurveTwoState},
    {"kSysRewindSound", "Rewind Sound", "Off/On", 0, 1, 0, kCurveTwoState},
};

constexpr RowSpec kDrumKeyColumns[] = {
    {"Bank", "Bank Number", "", 0, 127, 11, kCurveInteger},
    {"Prog", "Prog Number", "", 0, 127, 0, kCurveInteger},
    {"Vol", "Volume", "", -50, 14, 0, kCurveInteger},
    {"Pan", "Pan", "", -64, 63, 0, kCurveInteger},
    {"TuningShift", "Tuning Shift", "", -64, 63, 0, kCurveInteger},
    {"FXBus", "FX Bus", "", 0, 5, 0, kCurveInteger},
};

// An algorithm of -1 selects no insert effect.
constexpr RowSpec kKitFXRows[] = {
    {"kKFXModSource", "Kit Insert Mod Source", "", 0, 16, 0, kCurveInteger},
    {"kKFXModDest", "Kit Insert Mod Dest Param", "", 0, 31, 0, kCurveInteger},
    {"kKFXModSourceMin", "Kit Insert Mod Source Min", "", 0, 127, 0, kCurveInteger},
    {"kKFXModSourceMax", "Kit Insert Mod Source Max", "", 0, 127, 127, kCurveInteger},
    {"kKFXModDestMin", "Kit Insert Mod Dest Param Min", "%", 0, 100, 0, kCurveLinear},
    {"kKFXModDestMax", "Kit Insert Mod Dest Param Max", "%", 0, 100, 100, kCurveLinear},
    {"kKFXChorusMix", "Kit Insert Chorus Mix", "", 0, 127, 0, kCurveInteger},
    {"kKFXReverbAmt", "Kit Insert Reverb Amount", "", 0, 127, 0, kCurveInteger},
    {"kKFXInsertInputMix", "Kit Insert Input Mix", "", 0, 127, 0, kCurveInteger},
    {"kKFXInsertFXAlgo", "Kit Insert FX Algorithm", "", -1, 39, -1, kCurveInteger},
};

constexpr RowSpec kSoundRows[] = {
    {"kSoundNumLayers", "Sound Num Layers", "", 1, 16, 1, kCurveInteger},
    {"kSoundPitchTable", "Sound Pitch Table", "", 0, 45, 0, kCurveInteger},
    {"kSoundPBUpRange", "Sound Pitch Bend Up Range", "", 0, 24, 10, kCurveInteger},
    {"kSoundPBDownRange", "Sound Pitch Bend Down Range", "", 0, 24, 10, kCurveInteger},
    {"kSoundGMAlias", "Sound GM Alias", "", 0, 127, 0, kCurveInteger},
    {"kSoundHeldPB", "Sound Held Pitch Bend", "Off/On", 0, 1, 0, kCurveTwoState},
    {"kSoundReStrikeLim", "Sound Re-Strike Limit", "", 0, 16, 0, kCurveInteger},
    {"kSoundFinderCat", "Sound Finder Category", "", 0, 38, 0, kCurveInteger},
};

// Column 0 (use layer) defaults to the layer number; the table row holds layer 1's.
constexpr RowSpec kLayerColumns[] = {
    {"UseLayer", "Use Layer", "", 1, 16, 1, kCurveInteger},
    {"Enable", "Enable", "", 0, 3, 1, kCurveInteger},
    {"TrigCtrl", "Trigger Control", "", 0, 123, 0, kCurveInteger},
    {"CtrlLoThresh", "Ctrl Lo Thresh", "", 0, 127, 0, kCurveInteger},
    {"CtrlHiThresh", "Ctrl Hi Thresh", "", 0, 127, 127, kCurveInteger},
    {"TrigMode", "Trigger Mode", "Note Off/Note On", 0, 1, 1, kCurveTwoState},
    {"KbdLoThresh", "Keyboard Lo Thresh", "", 21, 108, 21, kCurveInteger},
    {"KbdHiThresh", "Keyboard Hi Thresh", "", 21, 108, 108, kCurveInteger},
    {"KbdLoNoteOnVel", "Lo Note-On Velocity", "", 0, 127, 0, kCurveInteger},
    {"KbdHiNoteOnVel", "Hi Note-On Velocity", "", 0, 127, 127, kCurveInteger},
    {"Delay", "Delay", "ms", 0, 9999, 0, kCurveInteger},
    {"Vol", "Volume", "dB", -72, 14, 0, kCurveInteger},
    {"Pan", "Pan", "", -64, 63, 0, kCurveInteger},
    {"Semi", "Semi Tune", "semitones", -64, 63, 0, kCurveInteger},
    {"Fine", "Fine Tune", "cents", -128, 127, 0, kCurveInteger},
    {"VoiceMode", "Voice Mode", "Poly/Mono", 0, 1, 0, kCurveTwoState},
    {"GlideMode", "Glide Mode", "Off/On", 0, 1, 0, kCurveTwoState},
    {"GlideTime", "Glide Time", "", 0, 127, 0, kCurveInteger},
    {"KeyGroup", "Key Group", "", 0, 16, 0, kCurveInteger},
    {"PitchEnv1Amt", "Pitch Env1 Amt", "", -127, 127, 0, kCurveInteger},
    {"PitchLFOAmt", "Pitch LFO Amt", "", 0, 127, 0, kCurveInteger},
    {"KeyTrack", "Key Track", "", 0, 33, 16, kCurveInteger},
    {"PitchModSrc", "Pitch Mod Source", "", 0, 22, 0, kCurveInteger},
    {"PitchModAmt", "Pitch Mod Amount", "", -127, 127, 0, kCurveInteger},
    {"PitchModRange", "Pitch Mod Range", "", 0, 64, 64, kCurveInteger},
    {"FilterMode", "Filter Mode", "", 0, 3, 0, kCurveInteger},
    {"FilterLink", "Filter 1+2 Link", "Off/On", 0, 1, 0, kCurveTwoState},
    {"Filt1Cutoff", "Filter 1 Cutoff", "", 0, 127, 127, kCurveInteger},
    {"Filt1Env2Amt", "Filter 1 Env2 Amt", "", 0, 127, 0, kCurveInteger},
    {"Filt1ModSrc", "Filter 1 Mod Source", "", 0, 22, 0, kCurveInteger},
    {"Filt1ModAmt", "Filter 1 Mod Amount", "", -127, 127, 0, kCurveInteger},
    {"Filt1KbdTrack", "Filter 1 Kbd Track", "", 0, 32, 16, kCurveInteger},
    {"Filt1Breakpoint", "Filter 1 Trk Break Key", "", 0, 129, 60, kCurveInteger},
    {"Filt2Cutoff", "Filter 2 Cutoff", "", 0, 127, 127, kCurveInteger},
    {"Filt2Env2Amt", "Filter 2 Env2 Amt", "", 0, 127, 0, kCurveInteger},
    {"Filt2ModSrc", "Filter 2 Mod Source", "", 0, 22, 0, kCurveInteger},
    {"Filt2ModAmt", "Filter 2 Mod Amount", "", -127, 127, 0, kCurveInteger},
    {"Filt2KbdTrack", "Filter 2 Kbd Track", "", 0, 32, 16, kCurveInteger},
    {"Filt2Breakpoint", "Filter 2 Trk Break Key", "", 0, 129, 60, kCurveInteger},
    {"WaveformDir", "Waveform Playback Dir", "Forward/Backward", 0, 1, 0, kCurveTwoState},
    {"WaveformShiftAmt", "Waveform Shift Amt", "", -64, 63, 0, kCurveInteger},
    {"WaveformShiftMode", "Waveform Shift Mode", "", 0, 4, 0, kCurveInteger},
    {"WaveformStart", "Waveform Start Index", "", 0, 127, 0, kCurveInteger},
    {"WaveformModSrc", "Waveform Mod Source", "", 0, 22, 0, kCurveInteger},
    {"WaveformModAmt", "Waveform Mod Amount", "", -127, 127, 0, kCurveInteger},
    {"AmpModSrc", "Amplitude Mod Source", "", 0, 22, 0, kCurveInteger},
    {"AmpModAmt", "Amplitude Mod Amount", "", -127, 127, 0, kCurveInteger},
    {"PanModSrc", "Panning Mod Source", "", 0, 22, 0, kCurveInteger},
    {"PanModAmt", "Panning Mod Amount", "", -127, 127, 0, kCurveInteger},
    {"RoloffSlope", "Rolloff Slope", "", 0, 127, 0, kCurveInteger},
    {"RoloffKey", "Rolloff Key", "", 0, 129, 60, kCurveInteger},
    {"RoloffMode", "Rolloff Mode", "", 0, 2, 0, kCurveInteger},
    {"NoiseRate", "Noise Rate", "", 0, 127, 0, kCurveInteger},
    {"NoiseSync", "Noise Sync", "Off/On", 0, 1, 0, kCurveTwoState},
    {"PBEnable", "Pitch Bend Enable", "Off/On", 0, 1, 1, kCurveTwoState},
    {"SustainEnable", "Sustain Enable", "Off/On", 0, 1, 1, kCurveTwoState},
    {"Env1RlsModAmt", "Env1 Rls Mod Amt", "", -127, 127, 0, kCurveInteger},
    {"Env1AtkTime", "Env1 Attack Time", "", 0, 99, 0, kCurveInteger},
    {"Env1AtkLvl", "Env1 Attack Level", "", 0, 127, 127, kCurveInteger},
    {"Env1Dec1Time", "Env1 Decay 1 Time", "", 0, 99, 50, kCurveInteger},
    {"Env1Dec1Lvl", "Env1 Decay 1 Level", "", 0, 127, 64, kCurveInteger},
    {"Env1Dec2Time", "Env1 Decay 2 Time", "", 0, 99, 0, kCurveInteger},
    {"Env1Dec2Lvl", "Env1 Decay 2 Level", "", 0, 127, 64, kCurveInteger},
    {"Env1Dec3Time", "Env1 Decay 3 Time", "", 0, 99, 0, kCurveInteger},
    {"Env1Sustain", "Env1 Sustain", "", 0, 127, 64, kCurveInteger},
    {"Env1RelTime", "Env1 Release Time", "", 0, 99, 50, kCurveInteger},
    {"Env1LvlVel", "Env1 Level Velocity", "", 0, 99, 0, kCurveInteger},
    {"Env1AtkVel", "Env1 Attack Velocity", "", 0, 99, 0, kCurveInteger},
    {"Env1KeyScale", "Env1 Key Scale", "", 0, 99, 0, kCurveInteger},
    {"Env1Mode", "Env1 Mode", "", 0, 2, 0, kCurveInteger},
    {"Env1VelCurve", "Env1 Velocity Curve", "", 0, 9, 0, kCurveInteger},
    {"Env2RlsModAmt", "Env2 Rls Mod Amt", "", -127, 127, 0, kCurveInteger},
    {"Env2AtkTime", "Env2 Attack Time", "", 0, 99, 0, kCurveInteger},
    {"Env2AtkLvl", "Env2 Attack Level", "", 0, 127, 127, kCurveInteger},
    {"Env2Dec1Time", "Env2 Decay 1 Time", "", 0, 99, 50, kCurveInteger},
    {"Env2Dec1Lvl", "Env2 Decay 1 Level", "", 0, 127, 64, kCurveInteger},
    {"Env2Dec2Time", "Env2 Decay 2 Time", "", 0, 99, 0, kCurveInteger},
    {"Env2Dec2Lvl", "Env2 Decay 2 Level", "", 0, 127, 64, kCurveInteger},
    {"Env2Dec3Time", "Env2 Decay 3 Time", "", 0, 99, 0, kCurveInteger},
    {"Env2Sustain", "Env2 Sustain", "", 0, 127, 64, kCurveInteger},
    {"Env2RelTime", "Env2 Release Time", "", 0, 99, 50, kCurveInteger},
    {"Env2LvlVel", "Env2 Level Velocity", "", 0, 99, 0, kCurveInteger},
    {"Env2AtkVel", "Env2 Attack Velocity", "", 0, 99, 0, kCurveInteger},
    {"Env2KeyScale", "Env2 Key Scale", "", 0, 99, 0, kCurveInteger},
    {"Env2Mode", "Env2 Mode", "", 0, 2, 0, kCurveInteger},
    {"Env2VelCurve", "Env2 Velocity Curve", "", 0, 9, 0, kCurveInteger},
    {"Env3RlsModAmt", "Env3 Rls Mod Amt", "", -127, 127, 0, kCurveInteger},
    {"Env3AtkTime", "Env3 Attack Time", "", 0, 99, 0, kCurveInteger},
    {"Env3AtkLvl", "Env3 Attack Level", "", 0, 127, 127, kCurveInteger},
    {"Env3Dec1Time", "Env3 Decay 1 Time", "", 0, 99, 50, kCurveInteger},
    {"Env3Dec1Lvl", "Env3 Decay 1 Level", "", 0, 127, 64, kCurveInteger},
    {"Env3Dec2Time", "Env3 Decay 2 Time", "", 0, 99, 0, kCurveInteger},
    {"Env3Dec2Lvl", "Env3 Decay 2 Level", "", 0, 127, 64, kCurveInteger},
    {"Env3Dec3Time", "Env3 Decay 3 Time", "", 0, 99, 0, kCurveInteger},
    {"Env3Sustain", "Env3 Sustain", "", 0, 127, 64, kCurveInteger},
    {"Env3RelTime", "Env3 Release Time", "", 0, 99, 50, kCurveInteger},
    {"Env3LvlVel", "Env3 Level Velocity", "", 0, 99, 0, kCurveInteger},
    {"Env3AtkVel", "Env3 Attack Velocity", "", 0, 99, 0, kCurveInteger},
    {"Env3KeyScale", "Env3 Key Scale", "", 0, 99, 0, kCurveInteger},
    {"Env3Mode", "Env3 Mode", "", 0, 2, 0, kCurveInteger},
    {"Env3VelCurve", "Env3 Velocity Curve", "", 0, 9, 0, kCurveInteger},
    {"LFOWave", "LFO Waveshape", "", 0, 6, 0, kCurveInteger},
    {"LFODepth", "LFO Depth", "", 0, 127, 0, kCurveInteger},
    {"LFORate", "LFO Rate", "", 0, 99, 0, kCurveInteger},
    {"LFODelay", "LFO Delay Time", "", 0, 99, 0, kCurveInteger},
    {"LFOPhase", "LFO Phase", "", 0, 127, 0, kCurveInteger},
    {"LFODepthModSrc", "LFO Depth Mod Source", "", 0, 22, 0, kCurveInteger},
    {"LFODepthModAmt", "LFO Depth Mod Amount", "", -127, 127, 0, kCurveInteger},
    {"LFORateModSrc", "LFO Rate Mod Source", "", 0, 22, 0, kCurveInteger},
    {"LFORateModAmt", "LFO Rate Mod Amount", "", -127, 127, 0, kCurveInteger},
    {"LFORetrigger", "LFO Retrigger", "Off/On", 0, 1, 0, kCurveTwoState},
    {"LFOTimebase", "LFO Timebase", "", 0, 11, 0, kCurveInteger},
};

constexpr RowSpec kSoundFXRows[] = {
    {"kSFXModSource", "Sound Insert Mod Source", "", 0, 16, 0, kCurveInteger},
    {"kSFXModDest", "Sound Insert Mod Dest Param", "", 0, 31, 0, kCurveInteger},
    {"kSFXModSourceMin", "Sound Insert Mod Source Min", "", 0, 127, 0, kCurveInteger},
    {"kSFXModSourceMax", "Sound Insert Mod Source Max", "", 0, 127, 127, kCurveInteger},
    {"kSFXModDestMin", "Sound Insert Mod Dest Param Min", "%", 0, 100, 0, kCurveLinear},
    {"kSFXModDestMax", "Sound Insert Mod Dest Param Max", "%", 0, 100, 100, kCurveLinear},
    {"kSFXProgFXBus", "Sound Program FX Bus", "", 0, 5, 0, kCurveInteger},
    {"kSFXChorusMix", "Sound Chorus Mix", "", 0, 127, 0, kCurveInteger},
    {"kSFXReverbAmt", "Sound Reverb Amount", "", 0, 127, 0, kCurveInteger},
    {"kSFXInsertInputMix", "Sound Insert Input Mix", "", 0, 127, 0, kCurveInteger},
    {"kSFXInsertFXAlgo", "Sound Insert FX Algorithm", "", -1, 39, -1, kCurveInteger},
};

// kDrumKitFinderCat shares its shown name with kSoundFinderCat; hosts and saved states know the
// parameter by it, so it stays.
constexpr RowSpec kDumpRows[] = {
    {"kDrumKitDumpBank", "Drum Kit Dump Bank", "", 0, 127, 1, kCurveInteger},
    {"kDrumKitDumpProg", "Drum Kit Dump Prog", "", 0, 127, 0, kCurveInteger},
    {"kDrumKitDumpUseBankProg", "Drum Kit Dump Select", "", 0, 2, 0, kCurveInteger},
    {"kSoundDumpBank", "Sound Dump Bank", "", 0, 127, 1, kCurveInteger},
    {"kSoundDumpProg", "Sound Dump Prog", "", 0, 127, 127, kCurveInteger},
    {"kDrumKitFinderCat", "Sound Finder Category", "", 0, 38, 38, kCurveInteger},
    {"kKeyboardChan", "Keyboard Channel", "", 0, 16, 0, kCurveInteger},
};

// The generic insert-effect parameters of each side: identifier and name get the number 1-32.
constexpr RowSpec kKitFXParam = {"kKFXInsertFXParam", "Kit Insert FX Param", "%", 0, 100, 0,
                                 kCurveLinear};
constexpr RowSpec kSoundFXParam = {"kSFXInsertFXParam", "Sound Insert FX Param", "%", 0, 100, 0,
                                   kCurveLinear};

// Every section starts at the id its identifier says, and together they fill 0..kNumParams-1.
constexpr std::int32_t sizeOf(const auto& rows) {
    return static_cast<std::int32_t>(std::size(rows));
}
constexpr std::int32_t endOf(const ParamBlock& block) {
    return block.first + block.stride * block.count;
}
static_assert(sizeOf(kDrumKeyColumns) == kDrumKeyParams.stride);
static_assert(sizeOf(kLayerColumns) == kLayerParams.stride);
static_assert(sizeOf(kSystemRows) == kDrumKeyParams.first);
static_assert(endOf(kDrumKeyParams) == kKFXModSource);
static_assert(kKFXModSource + sizeOf(kKitFXRows) == kKFXInsertFXParam1);
static_assert(kKFXInsertFXParam1 + kNumInsertFXGenericParams == kSoundNumLayers);
static_assert(kSoundNumLayers + sizeOf(kSoundRows) == kLayerParams.first);
static_assert(endOf(kLayerParams) == kSFXModSource);
static_assert(kSFXModSource + sizeOf(kSoundFXRows) == kSFXInsertFXParam1);
static_assert(kSFXInsertFXParam1 + kNumInsertFXGenericParams == kDrumKitDumpBank);
static_assert(kDrumKitDumpBank + sizeOf(kDumpRows) == kNumParams);

struct ParluneTable {
    ParamInfo rows[kNumParams]{};
    std::string identifiers[kNumParams];
};

// Appends rows in id order.
class TableBuilder {
public:
    explicit TableBuilder(ParluneTable& table) : table_(table) {}

    void add(const RowSpec& def, std::string identifier, const std::string& name, float value) {
        if (next_ >= kNumParams) return;  // cannot happen: the sections add up (checked above)
        ParamInfo& row = table_.rows[next_];
        std::snprintf(row.name, sizeof row.name, "%s", name.c_str());
        std::snprintf(row.unit, sizeof row.unit, "%s", def.unit);
        row.value = value;
        row.min = def.min;
        row.max = def.max;
        row.kind = def.kind;
        table_.identifiers[next_] = std::move(identifier);
        ++next_;
    }

    template <std::size_t N>
    void addFixed(const RowSpec (&defs)[N]) {
        for (const RowSpec& def : defs) add(def, def.identifier, def.name, def.value);
    }

    // The columns of one key or layer: identifier prefix + column suffix, name prefix + column
    // text; column 0 takes `firstColumnValue` as its default.
    template <std::size_t N>
    void addGroup(const RowSpec (&columns)[N], const std::string& identifierPrefix,
                  const std::string& namePrefix, float firstColumnValue) {
        for (std::size_t c = 0; c < N; ++c)
            add(columns[c], identifierPrefix + columns[c].identifier, namePrefix + columns[c].name,
                c == 0 ? firstColumnValue : columns[c].value);
    }

    void addNumbered(const RowSpec& def) {
        for (std::int32_t n = 1; n <= kNumInsertFXGenericParams; ++n)
            add(def, def.identifier + std::to_string(n),
                std::string(def.name) + " " + std::to_string(n), def.value);
    }

private:
    ParluneTable& table_;
    std::int32_t next_ = 0;
};

std::unique_ptr<ParluneTable> buildParluneTable() {
    auto table = std::make_unique<ParluneTable>();
    TableBuilder builder(*table);
    builder.addFixed(kSystemRows);
    for (std::int32_t key = 1; key <= kNumDrumKeys; ++key)
        builder.addGroup(kDrumKeyColumns, "kDrumKey" + std::to_string(key),
                         "Drum Key " + drumKeyNoteName(key) + " ", kDrumKeyColumns[0].value);
    builder.addFixed(kKitFXRows);
    builder.addNumbered(kKitFXParam);
    builder.addFixed(kSoundRows);
    for (std::int32_t layer = 1; layer <= kNumLayers; ++layer) {
        const std::string number = std::to_string(layer);
        builder.addGroup(kLayerColumns, "kLayer" + number, "Layer " + number + " ",
                         static_cast<float>(layer));
    }
    builder.addFixed(kSoundFXRows);
    builder.addNumbered(kSoundFXParam);
    builder.addFixed(kDumpRows);
    // The identifiers are in place before the groups are read from them.
    for (std::int32_t id = 0; id < kNumParams; ++id) {
        table->rows[id].normalized = tableNormalizedDefault(table->rows[id]);
        table->rows[id].group = parluneGroupForIdentifier(table->identifiers[id].c_str());
    }
    return table;
}

ParluneTable& parluneTable() {
    static const std::unique_ptr<ParluneTable> table = buildParluneTable();
    return *table;
}

}  // namespace

ParamInfo* parluneParamTable() {
    return parluneTable().rows;
}

const char* parluneParamIdentifier(std::int32_t id) {
    if (id < 0 || id >= kNumParams) return nullptr;
    return parluneTable().identifiers[id].c_str();
}

}  // namespace parlune
