/*
 * Tells the parameter tables which control a column's cells get and which tag a cell carries in a
 * given row. A table passes the first row's tag to find, which searches the product's own entries
 * by tag, then the shared list by run and column; null means a plain value text. cellTag turns the
 * same column tag into the tag of a later row. The shared list is built from the named columns on
 * first use and serves the products that leave columnCells at its default. The unbound product has
 * no entries and no runs.
 */
#include "tables/ParamTableProduct.h"

#include "tables/ParamColumns.h"

// The result points into the product's cells or into the shared list, so it holds only while those
// vectors stay unchanged. If a tag or a column had two entries, the first one would win.
const ParamCellEntry* ParamTableProduct::find(std::int32_t columnTag) const {
    for (const ParamCellEntry& entry : cells)
        if (entry.tag == columnTag) return &entry;
    // A product may have no run columns, as the unbound one does; its other tags are then value
    // texts.
    if (!columnCells) return nullptr;
    const struct {
        ParamRun run;
        const ParamBlock& block;
    } runs[] = {{ParamRun::Part, parts}, {ParamRun::Layer, layers}, {ParamRun::DrumKey, drumKeys}};
    for (const auto& [run, block] : runs) {
        // Only the first row's ids name a column.
        if (block.stride <= 0 || columnTag < block.first || columnTag >= block.first + block.stride)
            continue;
        // The column is the tag's distance from the run's first id. In a layer run that starts at
        // 100 with stride 120, tag 112 is column 12, the pan, and gets a bipolar fader; tag 220
        // belongs to the second row and was skipped above.
        const std::int32_t column = columnTag - block.first;
        for (const ParamCellEntry& entry : *columnCells)
            if (entry.run == run && entry.column == column) return &entry;
        // The tag lies in this run, so the later runs are not tried. A run column without an entry
        // is a value text, as layer column 2 is.
        return nullptr;
    }
    return nullptr;
}

// Rows count from 0, so row 0 gives the column tag back. For a device parameter, tag 27 in row 2
// with stride 120 gives 267. A float holds whole numbers exactly up to 16777216, so results up to
// there lose nothing.
std::int32_t ParamTableProduct::cellTag(std::int32_t columnTag, std::int32_t row,
                                        std::int32_t stride) const {
    // This test has to come first: -1 would otherwise pass as a device parameter, and row 2 with
    // stride 120 would give 239, the tag of some real parameter.
    if (columnTag == -1) return -1;
    // Computed in float and truncated, as rows hold their number as a float.
    if (columnTag <= lastDeviceParam)
        return std::int32_t(float(columnTag) + float(row) * float(stride));
    // The stride plays no part here: tag 5000 in row 2 gives 5002 whatever the stride is.
    return std::int32_t(float(columnTag) + float(row));
}

// The entries go behind those already in the list, and find takes the first match, so an earlier
// entry with the same tag would hide one added here.
void appendRowControlCells(std::vector<ParamCellEntry>& cells, const RowControlTags& tags) {
    using K = ParamCellKind;
    // The mute and solo buttons light at the enable values that stand for them.
    cells.push_back({.tag = tags.mute,
                     .kind = K::MuteSolo,
                     .offText = "M",
                     .enableParam = tags.enable,
                     .enableValue = 0.5f});
    cells.push_back({.tag = tags.solo,
                     .kind = K::MuteSolo,
                     .offText = "S",
                     .enableParam = tags.enable,
                     .enableValue = 0.75f});
    // One kind serves both link groups; layerGroup tells the cell whether its flag is the layers'
    // or the parts'.
    cells.push_back({.tag = tags.linkGroup, .kind = K::LinkGroup, .layerGroup = tags.layers});
    cells.push_back({.tag = tags.paramLink, .kind = K::ParamLink});
}

namespace {

using namespace paramcolumns;

// The doubled backslash puts the two characters backslash and n into the text, which is the
// separator a Menu entry needs. A single one would make a line break instead.
constexpr const char* kSyncEntries =
    "NORMAL\\n1/1\\n1/1 TRIPLET\\n1/2\\n1/2 TRIPLET\\n1/4\\n1/4 TRIPLET\\n1/8\\n1/8 TRIP\\n"
    "1/16\\n1/16 TRIPLET\\n1/32";
// 33 entries in steps of 1/8 from -2 to +2, with OFF in the place of zero, the 17th.
constexpr const char* kKeyTrackEntries =
    "-2\\n-15/8\\n-7/4\\n-13/8\\n-3/2\\n-11/8\\n-5/4\\n-9/8\\n-1\\n-7/8\\n-3/4\\n-5/8\\n-1/2\\n"
    "-3/8\\n-1/4\\n-1/8\\nOFF\\n+1/8\\n+1/4\\n+3/8\\n+1/2\\n+5/8\\n+3/4\\n+7/8\\n+1\\n+9/8\\n"
    "+5/4\\n+11/8\\n+3/2\\n+13/8\\n+7/4\\n+15/8\\n+2";
// Shared by the eight modulation source columns, so a change here alters all eight menus.
constexpr const char* kModSourceEntries =
    "OFF\\nFULL AMT\\nLFO\\nSTEPPED\\nSMOOTH\\nENV 1\\nENV 2\\nENV 3\\nVELOCITY\\nVEL+PRESS\\n"
    "MIDI KEY\\nKEYBOARD\\nPRESSURE\\nPITCH WHEEL\\nMOD WHEEL\\nWHL+PRESS\\nFT PEDAL\\nSUSTAIN\\n"
    "SOSTENTO\\nSYS CTRL 1\\nSYS CTRL 2\\nSYS CTRL 3\\nSYS CTRL 4";
constexpr const char* kFXBusEntries =
    "INSERT\\nCHORUS\\nLIGHT REVERB\\nMED REVERB\\nWET REVERB\\nDRY";

// The shared entry of column c.
ParamCellEntry columnEntry(ParamColumn c, ParamCellEntry entry) {
    // The caller's run and column are overwritten while tag stays -1: a shared entry is found by
    // run and column alone.
    entry.run = c.run;
    entry.column = c.column;
    return entry;
}

// A column should be listed once among the calls below, since find would not reach a second entry
// for it. Columns left out become value texts.
std::vector<ParamCellEntry> columnCells() {
    std::vector<ParamCellEntry> cells;
    auto add = [&](ParamCellKind kind, std::initializer_list<ParamColumn> tags) {
        for (ParamColumn t : tags) cells.push_back(columnEntry(t, {.kind = kind}));
    };
    // Both ends are included. The run is taken from first alone, so last must be a column of the
    // same run.
    auto addRange = [&](ParamCellKind kind, ParamColumn first, ParamColumn last) {
        for (std::int32_t c = first.column; c <= last.column; ++c)
            cells.push_back(columnEntry({first.run, c}, {.kind = kind}));
    };
    auto twoState = [&](std::initializer_list<ParamColumn> tags, const char* off, const char* on) {
        for (ParamColumn t : tags)
            cells.push_back(
                columnEntry(t, {.kind = ParamCellKind::TwoState, .offText = off, .onText = on}));
    };
    // The entries pointer is stored, not the text, so it must outlive the list; the string
    // literals passed below do.
    auto menu = [&](std::initializer_list<ParamColumn> tags, const char* entries,
                    bool fit = false) {
        for (ParamColumn t : tags)
            cells.push_back(columnEntry(
                t, {.kind = ParamCellKind::Menu, .offText = entries, .fitFromEditor = fit}));
    };

    using K = ParamCellKind;
    add(K::Fader, {kPart1Vol, kPart1Expression, kDrumKey1Vol, kLayer1GlideTime, kLayer1PitchLFOAmt,
                   kLayer1Filt1Cutoff, kLayer1Filt1Env2Amt, kLayer1Filt2Cutoff, kLayer1Filt2Env2Amt,
                   kLayer1WaveformStart, kLayer1RoloffSlope, kLayer1NoiseRate, kLayer1LFODepth,
                   kLayer1LFORate, kLayer1LFODelay, kLayer1LFOPhase});
    // Only the ends of an envelope's block have names. For the first envelope this covers columns
    // 57 to 68, twelve faders, and the other two envelopes have the same twelve.
    addRange(K::Fader, kLayer1Env1AtkTime, kLayer1Env1KeyScale);
    addRange(K::Fader, kLayer1Env2AtkTime, kLayer1Env2KeyScale);
    addRange(K::Fader, kLayer1Env3AtkTime, kLayer1Env3KeyScale);
    add(K::BipolarFader, {kPart1Pan,
                          kPart1LFORate,
                          kPart1LFODepth,
                          kPart1LFODelay,
                          kPart1FiltCufoff,
                          kPart1AEnvAtk,
                          kPart1AEnvDec,
                          kPart1AEnvRel,
                          kPart1FEnvAtk,
                          kPart1FEnvDec,
                          kPart1FEnvRel,
                          kPart1AmpFiltVelSens,
                          kPart1GlideTime,
                          kDrumKey1Pan,
                          kDrumKey1TuningShift,
                          kLayer1Pan,
                          kLayer1PitchEnv1Amt,
                          kLayer1PitchModAmt,
                          kLayer1Filt1ModAmt,
                          kLayer1Filt2ModAmt,
                          kLayer1WaveformShiftAmt,
                          kLayer1WaveformModAmt,
                          kLayer1AmpModAmt,
                          kLayer1PanModAmt,
                          kLayer1Env1RlsModAmt,
                          kLayer1Env2RlsModAmt,
                          kLayer1Env3RlsModAmt,
                          kLayer1LFODepthModAmt,
                          kLayer1LFORateModAmt});
    // Columns 5 to 18, fourteen switches, of which only the first and last have names; the ones
    // between are built from their numbers.
    for (std::int32_t c = kPart1ProgRcv.column; c <= kPart1Ctrl4Rcv.column; ++c)
        twoState({{ParamRun::Part, c}}, "OFF", "ON");
    // The noise sync is a two-state parameter (range 0..1): the same switch as its neighbours.
    twoState({kPart1VolInvert, kLayer1GlideMode, kLayer1FilterLink, kLayer1PBEnable,
              kLayer1SustainEnable, kLayer1LFORetrigger, kLayer1NoiseSync},
             "OFF", "ON");
    twoState({kLayer1TrigMode}, "KEY UP", "KEY DOWN");
    twoState({kLayer1VoiceMode}, "POLY", "MONO");
    twoState({kLayer1WaveformDir}, "FORWARD", "BACKWARD");
    add(K::Enable, {kPart1Enable, kLayer1Enable});

    menu({kPart1PitchTable},
         "PROGRAM\\nSYSTEM\\nEqualTemper\\nPythagrn-C\\nJust Int-C\\nMeantone-C\\nWrkmeistr-C\\n"
         "Vallotti-C\\nGrk-Diatonc\\nGrk-Chromat\\nGrk-Enharm\\nTurkish-A\\nArabic-1\\nArabic-2\\n"
         "Arabic-3\\nArabic-4\\nJava-Pelog1\\nJava-Pelog2\\nJava-Pelog3\\nJava-Slndro\\n"
         "Java-Combi\\nIndian-Raga\\nTibetan\\nChinese-1\\nChinese-2\\nThailand\\n24-Tone-Equ\\n"
         "19-Tone-Equ\\n31-Tone-Equ\\n53-Tone-Equ\\nHarmonic\\nCarlosAlpha\\nCarlosBeta\\n"
         "CarlosGamma\\nPartch-43\\nReverse\\nBagpipe\\nShonaMbira1\\nShonaMbira2\\nSuperJust\\n"
         "88CET\\nPierce\\nWS1\\nWS2\\nWS3\\nStretch\\nRandomDetune\\nRAM");
    // The two bend range menus mirror each other: 27 entries with OFF, SYSTEM and PROGRAM in the
    // middle, UP first here and DOWN first in the next one.
    menu({kPart1PBUpRange},
         "12 UP\\n11 UP\\n10 UP\\n9 UP\\n8 UP\\n7 UP\\n6 UP\\n5 UP\\n4 UP\\n3 UP\\n2 UP\\n1 UP\\n"
         "OFF\\nSYSTEM\\nPROGRAM\\n1 DOWN\\n2 DOWN\\n3 DOWN\\n4 DOWN\\n5 DOWN\\n6 DOWN\\n7 DOWN\\n"
         "8 DOWN\\n9 DOWN\\n10 DOWN\\n11 DOWN\\n12 DOWN");
    menu({kPart1PBDownRange},
         "12 DOWN\\n11 DOWN\\n10 DOWN\\n9 DOWN\\n8 DOWN\\n7 DOWN\\n6 DOWN\\n5 DOWN\\n4 DOWN\\n"
         "3 DOWN\\n2 DOWN\\n1 DOWN\\nOFF\\nSYSTEM\\nPROGRAM\\n1 UP\\n2 UP\\n3 UP\\n4 UP\\n5 UP\\n"
         "6 UP\\n7 UP\\n8 UP\\n9 UP\\n10 UP\\n11 UP\\n12 UP");
    // The kSyncEntries texts with PROGRAM in front, 13 entries instead of 12. The list is written
    // out, so a change to one must be made in both.
    menu({kPart1LFONoiseSync},
         "PROGRAM\\nNORMAL\\n1/1\\n1/1 TRIPLET\\n1/2\\n1/2 TRIPLET\\n1/4\\n1/4 TRIPLET\\n1/8\\n"
         "1/8 TRIP\\n1/16\\n1/16 TRIPLET\\n1/32");
    menu({kPart1PressureMode}, "OFF\\nAUTO\\nCHANNEL\\nKEY");
    menu({kPart1GlideMode}, "PROGRAM\\nOFF\\nON");
    // The only menus that ask for the editor's shortened value text in a column narrower than
    // fitWidth.
    menu({kPart1FXBus, kDrumKey1FXBus}, kFXBusEntries, true);
    // The 33 texts of kKeyTrackEntries followed by PITCH TABLE, which the filters' key track menus
    // do not offer.
    menu({kLayer1KeyTrack},
         "-2\\n-15/8\\n-7/4\\n-13/8\\n-3/2\\n-11/8\\n-5/4\\n-9/8\\n-1\\n-7/8\\n"
         "-3/4\\n-5/8\\n-1/2\\n-3/8\\n-1/4\\n-1/8\\nOFF\\n+1/8\\n+1/4\\n+3/8\\n"
         "+1/2\\n+5/8\\n+3/4\\n+7/8\\n+1\\n+9/8\\n+5/4\\n+11/8\\n+3/2\\n+13/8\\n"
         "+7/4\\n+15/8\\n+2\\nPITCH TABLE");
    menu({kLayer1Filt1KbdTrack, kLayer1Filt2KbdTrack}, kKeyTrackEntries);
    menu({kLayer1PitchModSrc, kLayer1Filt1ModSrc, kLayer1Filt2ModSrc, kLayer1WaveformModSrc,
          kLayer1AmpModSrc, kLayer1PanModSrc, kLayer1LFODepthModSrc, kLayer1LFORateModSrc},
         kModSourceEntries);
    menu({kLayer1FilterMode}, "2LP/2HP\\n3LP/1HP\\n2LP/2LP\\n3LP/1LP");
    menu({kLayer1WaveformShiftMode}, "OFF\\nSHIFT ALL\\nSTRETCH\\nPICK ONE\\nSHIFT VEL");
    menu({kLayer1RoloffMode}, "OFF\\nBELOW\\nABOVE");
    menu({kLayer1LFOTimebase}, kSyncEntries);
    menu({kLayer1Env1Mode, kLayer1Env2Mode, kLayer1Env3Mode}, "NORMAL\\nFINISH\\nREPEAT");
    menu({kLayer1Env1VelCurve, kLayer1Env2VelCurve, kLayer1Env3VelCurve},
         "QUICK RISE\\nCONVEX 1\\nCONVEX 2\\nCONVEX 3\\nLINEAR\\nCONCAVE 1\\nCONCAVE 2\\n"
         "CONCAVE 3\\nCONCAVE 4\\nLATE RISE");
    menu({kLayer1LFOWave}, "TRIANGLE\\nSINE+TRI\\nSINE\\nPOS TRI\\nPOS SINE\\nSAWTOOTH\\nSQUARE");
    return cells;
}

}  // namespace

// The column lists are written with the columns' names (tables/ParamColumns.h); each product's
// runs have these columns.
const std::vector<ParamCellEntry>& sharedParamColumnCells() {
    // Built on the first call and constant afterwards, so pointers that find hands out stay valid.
    // A function's static is also ready when another file's static product asks for it during
    // start-up.
    static const std::vector<ParamCellEntry> cells = columnCells();
    return cells;
}

// With lastDeviceParam at -1, cellTag treats tags from 0 up as per-row tags. The zero strides and
// the null columnCells, which replaces the default shared list, make find answer null for every
// tag.
const ParamTableProduct& unboundParamTableProduct() {
    static const ParamTableProduct product{
        .lastDeviceParam = -1,
        .layerWaveformTag = -1,
        .partParamLinkTag = -1,
        .layerParamLinkTag = -1,
        .soundLayerCountParam = -1,
        .partEditTableTag = -1,
        .partLinkColour = 0,
        .fitWidth = 128.0f,
        .parts = {-1, 0, 0},
        .layers = {-1, 0, 0},
        .drumKeys = {-1, 0, 0},
        .cells = {},
        .columnCells = nullptr,
    };
    return product;
}
