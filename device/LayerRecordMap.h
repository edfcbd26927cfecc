#pragma once
// The layer record of a sound dump ("LYR1", 180 bytes), the same on every product of the family:
// the layer's waveform, its name and its 112 columns. A product's layer map is built from it with
// its own identifiers of layer 1.

#include <array>
#include <cstddef>
#include <cstdint>

#include "device/DumpRecord.h"

struct LayerRecordColumn {
    std::int32_t column;  // 0-111, the parameter's place in the layer block
    DumpField field;
    DumpConversion conversion;
    std::uint8_t bit;
};

namespace layer_record_detail {
using C = DumpConversion;
inline constexpr LayerRecordColumn kColumns[] = {
    {0, {8, 2}, C::MinusOne, 0},        // UseLayer
    {1, {10, 1}, C::Plain, 0},          // Enable
    {2, {11, 1}, C::Plain, 0},          // TrigCtrl
    {3, {13, 1}, C::Plain, 0},          // CtrlLoThresh
    {4, {12, 1}, C::Plain, 0},          // CtrlHiThresh
    {5, {14, 1}, C::TriggerMode, 0},    // TrigMode
    {6, {16, 1}, C::Plain, 0},          // KbdLoThresh
    {7, {15, 1}, C::Plain, 0},          // KbdHiThresh
    {8, {18, 1}, C::Plain, 0},          // KbdLoNoteOnVel
    {9, {17, 1}, C::Plain, 0},          // KbdHiNoteOnVel
    {10, {19, 2}, C::Plain, 0},         // Delay
    {11, {21, 1}, C::Plain, 0},         // Vol
    {12, {22, 1}, C::Plain, 0},         // Pan
    {13, {23, 1}, C::Plain, 0},         // Semi
    {14, {24, 1}, C::Plain, 0},         // Fine
    {15, {25, 1}, C::Plain, 0},         // VoiceMode
    {16, {26, 1}, C::Plain, 0},         // GlideMode
    {17, {27, 1}, C::Plain, 0},         // GlideTime
    {18, {28, 1}, C::Plain, 0},         // KeyGroup
    {19, {48, 1}, C::Plain, 0},         // PitchEnv1Amt
    {20, {49, 1}, C::Plain, 0},         // PitchLFOAmt
    {21, {50, 1}, C::MinusSixteen, 0},  // KeyTrack
    {22, {51, 1}, C::Plain, 0},         // PitchModSrc
    {23, {52, 1}, C::Plain, 0},         // PitchModAmt
    {24, {53, 1}, C::Plain, 0},         // PitchModRange
    {25, {55, 1}, C::Plain, 0},         // FilterMode
    {26, {56, 1}, C::Plain, 0},         // FilterLink
    {27, {57, 1}, C::Plain, 0},         // Filt1Cutoff
    {28, {59, 1}, C::Plain, 0},         // Filt1Env2Amt
    {29, {60, 1}, C::Plain, 0},         // Filt1ModSrc
    {30, {61, 1}, C::Plain, 0},         // Filt1ModAmt
    {31, {62, 1}, C::MinusSixteen, 0},  // Filt1KbdTrack
    {32, {63, 1}, C::Plain, 0},         // Filt1Breakpoint
    {33, {66, 1}, C::Plain, 0},         // Filt2Cutoff
    {34, {68, 1}, C::Plain, 0},         // Filt2Env2Amt
    {35, {69, 1}, C::Plain, 0},         // Filt2ModSrc
    {36, {70, 1}, C::Plain, 0},         // Filt2ModAmt
    {37, {71, 1}, C::MinusSixteen, 0},  // Filt2KbdTrack
    {38, {72, 1}, C::Plain, 0},         // Filt2Breakpoint
    {39, {80, 1}, C::Plain, 0},         // WaveformDir
    {40, {81, 1}, C::Plain, 0},         // WaveformShiftAmt
    {41, {82, 1}, C::Plain, 0},         // WaveformShiftMode
    {42, {83, 1}, C::Plain, 0},         // WaveformStart
    {43, {84, 1}, C::Plain, 0},         // WaveformModSrc
    {44, {85, 1}, C::Plain, 0},         // WaveformModAmt
    {45, {88, 1}, C::Plain, 0},         // AmpModSrc
    {46, {89, 1}, C::Plain, 0},         // AmpModAmt
    {47, {90, 1}, C::Plain, 0},         // PanModSrc
    {48, {91, 1}, C::Plain, 0},         // PanModAmt
    {49, {92, 1}, C::Plain, 0},         // RoloffSlope
    {50, {93, 1}, C::Plain, 0},         // RoloffKey
    {51, {94, 1}, C::Plain, 0},         // RoloffMode
    {52, {97, 1}, C::Plain, 0},         // NoiseRate
    {53, {103, 1}, C::Plain, 0},        // NoiseSync
    {54, {101, 1}, C::Bit, 0},          // PBEnable
    {55, {101, 1}, C::Bit, 1},          // SustainEnable
    {56, {108, 1}, C::Plain, 0},        // Env1RlsModAmt
    {57, {109, 1}, C::Plain, 0},        // Env1AtkTime
    {58, {110, 1}, C::Plain, 0},        // Env1AtkLvl
    {59, {111, 1}, C::Plain, 0},        // Env1Dec1Time
    {60, {112, 1}, C::Plain, 0},        // Env1Dec1Lvl
    {61, {113, 1}, C::Plain, 0},        // Env1Dec2Time
    {62, {114, 1}, C::Plain, 0},        // Env1Dec2Lvl
    {63, {115, 1}, C::Plain, 0},        // Env1Dec3Time
    {64, {116, 1}, C::Plain, 0},        // Env1Sustain
    {65, {117, 1}, C::Plain, 0},        // Env1RelTime
    {66, {118, 1}, C::Plain, 0},        // Env1LvlVel
    {67, {119, 1}, C::Plain, 0},        // Env1AtkVel
    {68, {120, 1}, C::Plain, 0},        // Env1KeyScale
    {69, {121, 1}, C::Plain, 0},        // Env1Mode
    {70, {122, 1}, C::Plain, 0},        // Env1VelCurve
    {71, {128, 1}, C::Plain, 0},        // Env2RlsModAmt
    {72, {129, 1}, C::Plain, 0},        // Env2AtkTime
    {73, {130, 1}, C::Plain, 0},        // Env2AtkLvl
    {74, {131, 1}, C::Plain, 0},        // Env2Dec1Time
    {75, {132, 1}, C::Plain, 0},        // Env2Dec1Lvl
    {76, {133, 1}, C::Plain, 0},        // Env2Dec2Time
    {77, {134, 1}, C::Plain, 0},        // Env2Dec2Lvl
    {78, {135, 1}, C::Plain, 0},        // Env2Dec3Time
    {79, {136, 1}, C::Plain, 0},        // Env2Sustain
    {80, {137, 1}, C::Plain, 0},        // Env2RelTime
    {81, {138, 1}, C::Plain, 0},        // Env2LvlVel
    {82, {139, 1}, C::Plain, 0},        // Env2AtkVel
    {83, {140, 1}, C::Plain, 0},        // Env2KeyScale
    {84, {141, 1}, C::Plain, 0},        // Env2Mode
    {85, {142, 1}, C::Plain, 0},        // Env2VelCurve
    {86, {148, 1}, C::Plain, 0},        // Env3RlsModAmt
    {87, {149, 1}, C::Plain, 0},        // Env3AtkTime
    {88, {150, 1}, C::Plain, 0},        // Env3AtkLvl
    {89, {151, 1}, C::Plain, 0},        // Env3Dec1Time
    {90, {152, 1}, C::Plain, 0},        // Env3Dec1Lvl
    {91, {153, 1}, C::Plain, 0},        // Env3Dec2Time
    {92, {154, 1}, C::Plain, 0},        // Env3Dec2Lvl
    {93, {155, 1}, C::Plain, 0},        // Env3Dec3Time
    {94, {156, 1}, C::Plain, 0},        // Env3Sustain
    {95, {157, 1}, C::Plain, 0},        // Env3RelTime
    {96, {158, 1}, C::Plain, 0},        // Env3LvlVel
    {97, {159, 1}, C::Plain, 0},        // Env3AtkVel
    {98, {160, 1}, C::Plain, 0},        // Env3KeyScale
    {99, {161, 1}, C::Plain, 0},        // Env3Mode
    {100, {162, 1}, C::Plain, 0},       // Env3VelCurve
    {101, {168, 1}, C::Plain, 0},       // LFOWave
    {102, {169, 1}, C::Plain, 0},       // LFODepth
    {103, {170, 1}, C::Plain, 0},       // LFORate
    {104, {171, 1}, C::Plain, 0},       // LFODelay
    {105, {172, 1}, C::Plain, 0},       // LFOPhase
    {106, {173, 1}, C::Plain, 0},       // LFODepthModSrc
    {107, {174, 1}, C::Plain, 0},       // LFODepthModAmt
    {108, {175, 1}, C::Plain, 0},       // LFORateModSrc
    {109, {176, 1}, C::Plain, 0},       // LFORateModAmt
    {110, {177, 1}, C::Plain, 0},       // LFORetrigger
    {111, {178, 1}, C::Plain, 0},       // LFOTimebase
};
}  // namespace layer_record_detail

inline constexpr std::size_t kLayerRecordEntryCount = std::size(layer_record_detail::kColumns) + 2;

// The entries of the layer map, read in this order: the waveform (its tag for layer 1), the name
// (its tag for layer 1), then the columns from `firstLayerParam`, layer 1's column 0.
constexpr std::array<DumpMapEntry, kLayerRecordEntryCount> layerRecordEntries(
    std::int32_t firstLayerParam, std::int32_t layer1NameTag, std::int32_t layer1WaveformTag) {
    std::array<DumpMapEntry, kLayerRecordEntryCount> entries{};
    entries[0] = {layer1WaveformTag, {76, 4}, DumpConversion::Waveform, 0};
    entries[1] = {layer1NameTag, {32, 16}, DumpConversion::Name, 0};
    std::size_t i = 2;
    for (const LayerRecordColumn& c : layer_record_detail::kColumns)
        entries[i++] = {firstLayerParam + c.column, c.field, c.conversion, c.bit};
    return entries;
}
