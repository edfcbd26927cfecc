/*
 * Builds device-parameter tables in two passes. ParamTableBuilder first appends rows and their
 * identifier texts side by side, from single specifications, numbered series or whole column
 * blocks such as the shared sound-layer columns. fillComputedColumns then derives the normalised
 * default and the group of each row, which needs the ranges and identifiers to be in place
 * already. The position at which a row is appended is its parameter id, so the order of the
 * builder calls decides the numbering.
 */
#include "device/ParamTableSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

float tableNormalizedDefault(const ParamInfo& row) {
    const double d = static_cast<double>(row.max) - row.min;
    // The plain default is limited to the row's range before scaling, which requires min to be no
    // greater than max. The arithmetic runs in double and is narrowed to float only at the end.
    const double p = std::clamp(static_cast<double>(row.value), static_cast<double>(row.min),
                                static_cast<double>(row.max));
    double n = 0.0;
    switch (row.kind) {
        case kCurveLinear:
        case kCurveTwoState:
            // A row whose min equals its max has no span to divide by and answers 0. A two-state
            // row from 0 to 1 therefore gives exactly 0.0 or 1.0.
            n = d > 0.0 ? (p - row.min) / d : 0.0;
            break;
        case kCurveInteger:
            // d + 1 counts the integer values of the range, so each value owns an equal slice and
            // the highest stays below 1. Volume, -72 to 14 with default 0, gives 72 / 87, about
            // 0.828; 127 in a range of 0 to 127 gives 127 / 128. The divisor is at least 1 even
            // when min equals max.
            n = (p - row.min) / (d + 1.0);
            break;
        default:
            break;
    }
    return static_cast<float>(std::clamp(n, 0.0, 1.0));
}

std::string drumKeyNoteName(std::int32_t key) {
    static constexpr const char* kNoteNames[] = {"C",  "C#", "D",  "Eb", "E",  "F",
                                                 "F#", "G",  "Ab", "A",  "Bb", "B"};
    if (key < 1 || key > kDrumKeyCount) return {};
    // Semitones count from C of octave 1. Key 1 gives 11, which is name 11 (B) in octave 1 + 0;
    // key 2 gives 12, which wraps to name 0 (C) in octave 1 + 1; key 64 gives 74, which is name 2
    // (D) in octave 1 + 6.
    const std::int32_t semitone = 11 + (key - 1);  // key 1 is B of octave 1
    return std::string(kNoteNames[semitone % 12]) + std::to_string(1 + semitone / 12);
}

// ---- Groups -------------------------------------------------------------------------------------

std::int32_t groupForIdentifier(const char* identifier,
                                std::span<const IdentifierGroupRule> rules) {
    if (!identifier) return 0;
    // The first matching prefix wins, so a longer prefix must stand before a shorter one that also
    // starts the same identifiers. An empty prefix matches every identifier and hides the rules
    // after it.
    for (const IdentifierGroupRule& rule : rules) {
        const std::size_t length = std::strlen(rule.prefix);
        if (std::strncmp(identifier, rule.prefix, length) != 0) continue;
        if (!rule.numbered) return rule.group;
        std::int32_t number = 0;
        // Reading stops at the first character that is not a digit, so the column suffix is
        // ignored, and an identifier without digits after the prefix gets the rule's bare group.
        // The limit is tested before each multiplication, so the number cannot grow beyond 999999
        // and cannot overflow. With a base group of 20, a prefix followed by "3Pan" gives 23.
        for (const char* p = identifier + length; *p >= '0' && *p <= '9' && number < 100000; ++p)
            number = number * 10 + (*p - '0');
        return rule.group + number;
    }
    return 0;
}

void fillComputedColumns(std::span<ParamInfo> rows, const char* (*identifierOf)(std::int32_t id),
                         std::span<const IdentifierGroupRule> rules) {
    // The row index is passed as the parameter id, so identifierOf must use the same numbering as
    // the rows. A null identifier is accepted and puts the row in group 0.
    for (std::size_t id = 0; id < rows.size(); ++id) {
        rows[id].normalized = tableNormalizedDefault(rows[id]);
        rows[id].group = groupForIdentifier(identifierOf(static_cast<std::int32_t>(id)), rules);
    }
}

// ---- Table builder ------------------------------------------------------------------------------

namespace {

// The position of a row here is its column within a layer. Volume is column 11, so in a ParamBlock
// with a stride of 112 its id is first + n * 112 + 11 for group n. Inserting, removing or moving a
// row shifts the ids of the rows after it, and anything stored by id, as the MIDI map's
// assignments are, would then point at other parameters. The default of 1 in the first row is
// replaced by the value handed to addGroup.
constexpr ParamRowSpec kLayerParamColumns[] = {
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
// Ties the array to the constant in the header, so a column added or lost here stops the build
// until both agree.
static_assert(std::size(kLayerParamColumns) == kLayerParamColumnCount);

}  // namespace

// The returned span refers to a constant array with static storage, so callers may keep it for as
// long as the module is loaded.
std::span<const ParamRowSpec> layerParamColumns() {
    return kLayerParamColumns;
}

void ParamTableBuilder::add(const ParamRowSpec& def, std::string identifier,
                            const std::string& name, float value) {
    // Cannot happen in the products: their sections add up to the table (checked where they
    // are declared).
    if (next_ >= rows_.size() || next_ >= identifiers_.size()) return;
    ParamInfo& row = rows_[next_];
    // snprintf cuts a text that is too long for the fixed field and still terminates it. Passing
    // the text through "%s" keeps a percent sign inside a name from being read as a format.
    std::snprintf(row.name, sizeof row.name, "%s", name.c_str());
    std::snprintf(row.unit, sizeof row.unit, "%s", def.unit);
    row.value = value;
    row.min = def.min;
    row.max = def.max;
    row.kind = def.kind;
    // Placeholders until fillComputedColumns runs. Calling add() after that pass would leave the
    // new row with a normalised default of 0 and no group.
    row.normalized = 0.0f;
    row.group = 0;
    // Stored under the same index as the row, and the index moves on only after both are written,
    // so row and identifier stay paired and size() equals the next free id.
    identifiers_[next_] = std::move(identifier);
    ++next_;
}

void ParamTableBuilder::addFixed(std::span<const ParamRowSpec> defs) {
    for (const ParamRowSpec& def : defs) add(def, def.identifier, def.name, def.value);
}

void ParamTableBuilder::addGroup(std::span<const ParamRowSpec> columns,
                                 const std::string& identifierPrefix, const std::string& namePrefix,
                                 float firstColumnValue) {
    // Only column 0 takes the caller's value, which lets one column list serve every group. For
    // layer 3, the prefix "kLayer3" and the suffix "Vol" make "kLayer3Vol", and a first value of 3
    // in the range 1 to 16 later normalises to 2 / 16 = 0.125.
    for (std::size_t c = 0; c < columns.size(); ++c)
        add(columns[c], identifierPrefix + columns[c].identifier, namePrefix + columns[c].name,
            c == 0 ? firstColumnValue : columns[c].value);
}

void ParamTableBuilder::addNumbered(const ParamRowSpec& def, std::int32_t count) {
    // Numbering starts at 1 while ids continue from the current table position, so number n lands
    // n - 1 rows after the first. A count of zero or less adds nothing, and every row shares the
    // same range, unit and default.
    for (std::int32_t n = 1; n <= count; ++n)
        add(def, def.identifier + std::to_string(n),
            std::string(def.name) + " " + std::to_string(n), def.value);
}
