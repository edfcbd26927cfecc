// The three control sections the rack's layout leaves to code: the part editor (sixteen pages of
// six boxes, one page per part), the layer editor (sixteen pages of eight boxes, one per layer)
// and the insert-effect editor (one page per algorithm, for the performance or the sound).
//
// Everything is described by the tables below and built by a few general pieces: a box (framed
// panel with a titled header and its section-menu button), a row (caption and value control of
// a row kind), a selector strip with its sub-pages, an envelope graph with its parameter
// sub-pages, and the MIDI receive table. Part and layer tables carry the first part's or layer's
// ids; a device parameter moves on by the block stride per part or layer, a control tag (the
// sound and waveform names) by one.
//
// GUI thread only, inside the layout build.

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "device/InsertFX.h"
#include "device/Plug.h"
#include "device/RackParamIds.h"
#include "device/RackParams.h"
#include "editor/EditorGlobals.h"
#include "kit/gui/CFrame.h"
#include "pages/PlugEd.h"
#include "tables/MIDIEnableTable.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/CTTText.h"
#include "widgets/DrawingServices.h"
#include "widgets/DynamicMenu.h"
#include "widgets/EnvelopeGraph.h"
#include "widgets/QorSelectorButtonStrip.h"
#include "widgets/base/CGViewContainer.h"
#include "widgets/nKickButton.h"
#include "widgets/nPage.h"
#include "widgets/nQorControlText.h"
#include "widgets/nQorDualControlText.h"
#include "widgets/roundEdgedFrame.h"

namespace tobrace {

namespace {

// ---- Looks and geometry ------------------------------------------------------------------------

constexpr float kRowHeight = 20.0f;
constexpr float kHeaderHeight = 26.0f;
constexpr float kFirstRowTop = 35.0f;  // rows of a box without a selector strip
// The strip starts one pixel up in the header, at 26 - 1 = 25, and is 24 high, so it ends at 49.
// The page tops below follow from that sum and have to move with the header or strip height.
constexpr float kStripInset = 2.0f;    // the strip's distance from the box's sides
constexpr float kStripHeight = 24.0f;
constexpr float kSubPageTop = 50.0f;       // the strip's sub-pages
constexpr float kSubPageRowTop = 5.0f;     // first row inside a sub-page
// This equals the strip's bottom edge, 26 - 1 + 24 = 49, so the envelope pages join the strip
// without a gap. The plain sub-pages start one pixel lower and put their first row at 50 + 5 = 55
// in the box.
constexpr float kEnvelopePageTop = 49.0f;  // the envelope boxes' pages
constexpr float kGraphMargin = 16.0f;
constexpr float kGraphTop = 14.0f;
constexpr float kEnvelopeCaptionWidth = 160.0f;
constexpr float kTitleInset = 11.0f;

// The box colours are the layout's own (0xRRGGBB as the frames of the layout write them), so
// the code-built boxes match the boxes around them.
constexpr std::uint32_t kBoxStroke = opaqueKitColour(0x402e16);
constexpr std::uint32_t kBoxFill = opaqueKitColour(0x0d0b09);
constexpr std::uint32_t kHeaderFill = opaqueKitColour(0x20170b);
constexpr std::uint32_t kTitleColour = 0xffbe8f57u;
constexpr std::uint32_t kMenuButtonColour = 0xff426f9bu;
constexpr std::uint32_t kMenuButtonOffColour = 0xff808080u;
constexpr const char* kMenuGlyph = "\xEF\x83\x8A";  // U+F0CA
constexpr std::uint32_t kStripOnText = 0xffccccccu;
constexpr std::uint32_t kStripOffText = 0xff8bafc6u;
constexpr std::uint32_t kStripFace = 0xff0b1720u;
constexpr std::int32_t kStripBottomBar = 0;
constexpr float kStripLabelOffset = -1.0f;
constexpr std::uint32_t kHeadingColour = 0xff3d4d59u;
constexpr std::uint32_t kTableLabelColour = 0xff808080u;
constexpr std::uint32_t kTableOnColour = 0xff8bafc6u;
constexpr std::uint32_t kTableOffColour = 0xff808080u;

// ---- Row descriptions --------------------------------------------------------------------------

// Row kinds of the compound parameter row, plus the two the sections draw themselves.
enum RowKind : std::int32_t {
    // These take the values of the compound row's own constants, because makeRow hands the kind
    // straight to nQorControlText without translating it.
    kNumber = kControlTextNumber,
    kNumberUnit = kControlTextNumberUnit,
    kButton = kControlTextButton,
    kMenu = kControlTextMenu,
    kDynamicMenu = kControlTextDynamicMenu,
    kDual = kControlTextDual,
    kFader = kControlTextFader,
    kBipolar = kControlTextBipolarFader,
    // addRows deals with this kind and the heading itself and does not pass them to makeRow, since
    // they are not kinds of the compound row.
    kEmpty = -1,    // an empty row
    kHeading = -2,  // the "LO" / "HI" heading over the dual rows
};

// One line of a box. The tables hold it once, with the ids of the first part or layer, and addRows
// works out the id for the page being built.
struct Row {
    const char* caption;
    std::int32_t id;  // of part 1 / layer 1; a dual row's low id (the high one follows)
    RowKind kind;
    // The separator is the two characters backslash and n, not a real line break. countEntries
    // searches for that pair, so a list written with true newlines would count as a single entry.
    const char* labels = nullptr;  // entries separated by backslash-n
};

// A spacer between groups of rows. It creates no view but still uses up one row height in addRows,
// and its id of -1 passes through ownId unchanged.
constexpr Row kEmptyRow{nullptr, -1, kEmpty};

// ---- Label lists
// ---------------------------------------------------------------------------------

constexpr const char* kOffOn = "OFF\\nON";
constexpr const char* kFxBusList = "INSERT\\nCHORUS\\nLIGHT REVERB\\nMED REVERB\\nWET REVERB\\nDRY";
// The list has 27 entries: 12 steps up, OFF, SYSTEM, PROGRAM and 12 steps down. Counted from 0,
// OFF is entry 12, SYSTEM 13 and PROGRAM 14.
constexpr const char* kBendUpList =
    "12 UP\\n11 UP\\n10 UP\\n9 UP\\n8 UP\\n7 UP\\n6 UP\\n5 UP\\n4 UP\\n3 UP\\n2 UP\\n1 UP\\nOFF\\n"
    "SYSTEM\\nPROGRAM\\n1 DOWN\\n2 DOWN\\n3 DOWN\\n4 DOWN\\n5 DOWN\\n6 DOWN\\n7 DOWN\\n8 DOWN\\n"
    "9 DOWN\\n10 DOWN\\n11 DOWN\\n12 DOWN";
// This mirrors the bend-up list, with the down steps first. OFF, SYSTEM and PROGRAM keep the same
// positions 12, 13 and 14 in both lists, while the steps around them swap direction.
constexpr const char* kBendDownList =
    "12 DOWN\\n11 DOWN\\n10 DOWN\\n9 DOWN\\n8 DOWN\\n7 DOWN\\n6 DOWN\\n5 DOWN\\n4 DOWN\\n3 DOWN\\n"
    "2 DOWN\\n1 DOWN\\nOFF\\nSYSTEM\\nPROGRAM\\n1 UP\\n2 UP\\n3 UP\\n4 UP\\n5 UP\\n6 UP\\n7 UP\\n"
    "8 UP\\n9 UP\\n10 UP\\n11 UP\\n12 UP";
// The separator after WS3 is split: one literal ends with the backslash and the next holds the n.
// The compiler joins neighbouring literals, so the pair works as long as nothing is put between
// them. The whole list has 48 entries.
constexpr const char* kPitchTableList =
    "PROGRAM\\nSYSTEM\\nEqualTemper\\nPythagrn-C\\nJust Int-C\\nMeantone-C\\nWrkmeistr-C\\n"
    "Vallotti-C\\nGrk-Diatonc\\nGrk-Chromat\\nGrk-Enharm\\nTurkish-A\\nArabic-1\\nArabic-2\\n"
    "Arabic-3\\nArabic-4\\nJava-Pelog1\\nJava-Pelog2\\nJava-Pelog3\\nJava-Slndro\\nJava-Combi\\n"
    "Indian-Raga\\nTibetan\\nChinese-1\\nChinese-2\\nThailand\\n24-Tone-Equ\\n19-Tone-Equ\\n"
    "31-Tone-Equ\\n53-Tone-Equ\\nHarmonic\\nCarlosAlpha\\nCarlosBeta\\nCarlosGamma\\nPartch-43\\n"
    "Reverse\\nBagpipe\\nShonaMbira1\\nShonaMbira2\\nSuperJust\\n88CET\\nPierce\\nWS1\\nWS2\\nWS3\\"
    "n"
    "Stretch\\nRandomDetune\\nRAM";
// The twelve sync steps that the part and layer lists share. There is no separator at the end,
// because both lists finish with these steps.
#define QV_SYNC_STEPS                                                                 \
    "NORMAL\\n1/1\\n1/1 TRIPLET\\n1/2\\n1/2 TRIPLET\\n1/4\\n1/4 TRIPLET\\n1/8\\n1/8 " \
    "TRIP\\n1/16\\n"                                                                  \
    "1/16 TRIPLET\\n1/32"
// PROGRAM in front moves the shared steps on by one: counted from 0, 1/4 is entry 5 in the layer
// list but entry 6 here. The two lists can't stand in for each other.
constexpr const char* kPartSyncList = "PROGRAM\\n" QV_SYNC_STEPS;
constexpr const char* kLayerSyncList = QV_SYNC_STEPS;
#undef QV_SYNC_STEPS
// Tracking amounts from -2 to +2 in steps of 1/8: 16 negative entries, OFF as entry 16 counted
// from 0, then 16 positive ones.
#define QV_TRACK_STEPS                                                                             \
    "-2\\n-15/8\\n-7/4\\n-13/8\\n-3/2\\n-11/8\\n-5/4\\n-9/8\\n-1\\n-7/8\\n-3/4\\n-5/8\\n-1/"       \
    "2\\n-3/8\\n"                                                                                  \
    "-1/4\\n-1/8\\nOFF\\n+1/8\\n+1/4\\n+3/8\\n+1/2\\n+5/8\\n+3/4\\n+7/8\\n+1\\n+9/8\\n+5/4\\n+11/" \
    "8\\n"                                                                                         \
    "+3/2\\n+13/8\\n+7/4\\n+15/8\\n+2\\n"
// The shared steps end with a separator, so the extra entry can follow directly. It becomes entry
// 33, after the 33 steps numbered 0 to 32.
constexpr const char* kKeyTrackList = QV_TRACK_STEPS "PITCH TABLE";
constexpr const char* kFilterTrackList = QV_TRACK_STEPS;
#undef QV_TRACK_STEPS
// Shared by the eight source rows of the modulation pages (waveform, pitch, two filters, LFO depth
// and rate, volume and pan), so a change here alters them together.
constexpr const char* kModSourceList =
    "OFF\\nFULL AMT\\nLFO\\nSTEPPED\\nSMOOTH\\nENV 1\\nENV 2\\nENV 3\\nVELOCITY\\nVEL+PRESS\\n"
    "MIDI KEY\\nKEYBOARD\\nPRESSURE\\nPITCH WHEEL\\nMOD WHEEL\\nWHL+PRESS\\nFT PEDAL\\nSUSTAIN\\n"
    "SOSTENTO\\nSYS CTRL 1\\nSYS CTRL 2\\nSYS CTRL 3\\nSYS CTRL 4";
constexpr const char* kEnvModeList = "NORMAL\\nFINISH\\nREPEAT";
constexpr const char* kVelCurveList =
    "QUICK RISE\\nCONVEX 1\\nCONVEX 2\\nCONVEX 3\\nLINEAR\\nCONCAVE 1\\nCONCAVE 2\\nCONCAVE 3\\n"
    "CONCAVE 4\\nLATE RISE";

// ---- The part section --------------------------------------------------------------------------

constexpr Row kPartMainRows[] = {
    {"SOUND", kPart1PatchName, kDynamicMenu},
    {"BANK", kPart1Bank, kNumber},
    {"PROG", kPart1Prog, kNumber},
    {"MIDI CHAN", kPart1MIDIChan, kNumber},
    {"VOLUME", kPart1Vol, kFader},
    {"PAN", kPart1Pan, kBipolar},
    {"DELAY", kPart1DelayOffset, kNumberUnit},
    {"FX BUS", kPart1FXBus, kMenu, kFxBusList},
};
constexpr Row kPartPitchRows[] = {
    {"OCT", kPart1OctShift, kNumberUnit},
    {"SEMI", kPart1SemiShift, kNumberUnit},
    {"FINE", kPart1FineTune, kNumberUnit},
    {"PB UP", kPart1PBUpRange, kMenu, kBendUpList},
    {"PB DOWN", kPart1PBDownRange, kMenu, kBendDownList},
    {"PITCH TBL", kPart1PitchTable, kMenu, kPitchTableList},
    {"GLIDE MODE", kPart1GlideMode, kMenu, "PROGRAM\\nOFF\\nON"},
    {"GLIDE TIME", kPart1GlideTime, kBipolar},
};
// The empty row separates the filter rows from the LFO rows. With the first row at 35, CUTOFF is
// at 35, VEL SENS at 55, the gap at 75 and LFO DEPTH at 95.
constexpr Row kPartFilterLfoRows[] = {
    {"CUTOFF", kPart1FiltCufoff, kBipolar},
    {"VEL SENS", kPart1AmpFiltVelSens, kBipolar},
    kEmptyRow,
    {"LFO DEPTH", kPart1LFODepth, kBipolar},
    {"LFO RATE", kPart1LFORate, kBipolar},
    {"LFO DELAY", kPart1LFODelay, kBipolar},
    {"LFO/NSE SYNC", kPart1LFONoiseSync, kMenu, kPartSyncList},
};
constexpr Row kPartControlRows[] = {
    {"EXPRESSION", kPart1Expression, kFader},
    {"VOL INVERT", kPart1VolInvert, kButton, kOffOn},
    {"KEY RANGE HI", kPart1KeyRangeHi, kNumber},
    {"KEY RANGE LO", kPart1KeyRangeLo, kNumber},
    {"VEL RANGE HI", kPart1VelRangeHi, kNumber},
    {"VEL RANGE LO", kPart1VelRangeLo, kNumber},
    {"VEL MODE", kPart1VelMode, kNumber},
    {"PRESS MODE", kPart1PressureMode, kMenu, "OFF\\nAUTO\\nCHANNEL\\nKEY"},
};

// Chooses which builder fills a box. Rows also covers boxes whose rows are spread over sub-pages;
// those are recognised by a non-empty subPages, not by a content value of their own.
enum class BoxContent { Rows, PartEnvelope, PartMidi, LayerEnvelope };

// A sub-page of a box with a selector strip; nestedEnvelopeRows: the sub-page instead holds
// one nested page per layer envelope (tag kLayerEnvPage) with the envelope's own rows.
struct SubPage {
    std::span<const Row> rows;
    // When this is set, rows is not read: the layer builder adds three nested pages filled from
    // kEnvelopeModRows instead.
    bool nestedEnvelopeRows = false;
};

// The plan of one box. Its place in the table is also its place on the page, because boxRect works
// out column and row from the index alone.
struct Box {
    const char* title;
    // The same tag is used on all pages of a section, so the tag tells which box's menu was
    // pressed but not which part or layer it belongs to.
    std::int32_t menuTag;
    BoxContent content;
    std::span<const Row> rows = {};
    // The strip and the pages it switches carry this same tag. It is not moved on per part or
    // layer, so the strips of a box have one tag across the sixteen pages.
    std::int32_t stripTag = -1;  // -1: no selector strip
    const char* stripLabels = nullptr;
    // The position in this span becomes the page number, so the order and number of entries must
    // match stripLabels.
    std::span<const SubPage> subPages = {};
};

// Boxes fill the three columns downwards: MAIN above PITCH, FILTER & LFO above CONTROL, ENVELOPE
// above MIDI. Moving an entry moves its box on the screen.
constexpr Box kPartBoxes[] = {
    {"MAIN", kGUIPartParamMainSectionMenu, BoxContent::Rows, kPartMainRows},
    {"PITCH", kGUIPartParamPitchSectionMenu, BoxContent::Rows, kPartPitchRows},
    {"FILTER & LFO", kGUIPartParamFiltLFOSectionMenu, BoxContent::Rows, kPartFilterLfoRows},
    {"CONTROL", kGUIPartParamControlSectionMenu, BoxContent::Rows, kPartControlRows},
    {"ENVELOPE",
     kGUIPartParamEnvSectionMenu,
     BoxContent::PartEnvelope,
     {},
     kPartEnvPage,
     "AMP\\nFILT"},
    {"MIDI", kGUIPartParamMIDISectionMenu, BoxContent::PartMidi},
};

// The part's two envelopes: three time-only breakpoints and their rows.
struct PartEnvelope {
    // The id for part 1. Decay and release are reached as attack + 1 and attack + 2.
    std::int32_t attack;
    const char* captions[3];
};
// The index runs through several places that must agree: 0 is the amplifier and 1 the filter here,
// in the strip's labels, in the page numbers and in the array of graph pointers that
// buildPartEditSection sets up.
constexpr PartEnvelope kPartEnvelopes[] = {
    {kPart1AEnvAtk, {"AMP ENV ATTACK", "AMP ENV DECAY", "AMP ENV RELEASE"}},
    {kPart1FEnvAtk, {"FILT ENV ATTACK", "FILT ENV DECAY", "FILT ENV RELEASE"}},
};
// addPartEnvelopes reaches the three stages by adding 0, 1 and 2 to the attack id, so these checks
// stop the build if the ids are ever spread out or reordered.
static_assert(kPart1AEnvDec == kPart1AEnvAtk + 1 && kPart1AEnvRel == kPart1AEnvAtk + 2);
static_assert(kPart1FEnvDec == kPart1FEnvAtk + 1 && kPart1FEnvRel == kPart1FEnvAtk + 2);
// Breakpoint fractions: horizontal offset, low level, end of the time span, high level. The
// three fixed levels are 1, 1/3 and 0.
constexpr float kThird = 1.0f / 3.0f;
// Low and high level are equal in each entry, which fits points added without a level parameter.
// Each time span is a third, so the three stages together make up one full width.
constexpr float kPartBreakpoints[3][4] = {
    {0.0f, 1.0f, kThird, 1.0f}, {0.0f, kThird, kThird, kThird}, {0.0f, 0.0f, kThird, 0.0f}};

// The part's MIDI receive switches, in row order from kPart1ProgRcv.
constexpr const char* kMidiSwitchNames[] = {
    "PROG CHANGE", "BANK SELECT", "DATA ENTRY", "PITCH BEND", "MOD WHEEL",
    "FOOT PEDAL",  "VOLUME",      "PAN",        "EXPRESSION", "SUSTAIN",
    "SYS CTRL 1",  "SYS CTRL 2",  "SYS CTRL 3", "SYS CTRL 4",
};
// The switch column is given its first id alone and the row count comes from the names. A name too
// many or too few would put the table out of step with the ids, so the build stops instead.
static_assert(std::size(kMidiSwitchNames) == kPart1Ctrl4Rcv - kPart1ProgRcv + 1);
constexpr float kMidiRowPitch = 24.0f;
constexpr float kMidiMargin = 8.0f;

// ---- The layer section -------------------------------------------------------------------------

constexpr Row kLayerWaveformRows[] = {
    {"WAVEFORM", kLayer1Waveform, kDynamicMenu},
    {"DIRECTION", kLayer1WaveformDir, kButton, "FORWARD\\nBACKWARD"},
    {"START", kLayer1WaveformStart, kFader},
    {"SHIFT MODE", kLayer1WaveformShiftMode, kMenu,
     "OFF\\nSHIFT ALL\\nSTRETCH\\nPICK ONE\\nSHIFT VEL"},
    {"SHIFT AMT", kLayer1WaveformShiftAmt, kBipolar},
};
constexpr Row kLayerPitchRows[] = {
    {"SEMI", kLayer1Semi, kNumberUnit},
    {"FINE", kLayer1Fine, kNumberUnit},
    {"GLIDE", kLayer1GlideMode, kButton, kOffOn},
    {"GLIDE TIME", kLayer1GlideTime, kFader},
    {"KEY TRACK", kLayer1KeyTrack, kMenu, kKeyTrackList},
    {"PB ENABLE", kLayer1PBEnable, kButton, kOffOn},
};
constexpr Row kLayerFilterRows[] = {
    {"CUTOFF 1", kLayer1Filt1Cutoff, kFader},
    {"CUTOFF 2", kLayer1Filt2Cutoff, kFader},
    {"MODE", kLayer1FilterMode, kMenu, "2LP/2HP\\n3LP/1HP\\n2LP/2LP\\n3LP/1LP"},
    {"LINK", kLayer1FilterLink, kButton, kOffOn},
    {"F1 KBD TRK", kLayer1Filt1KbdTrack, kMenu, kFilterTrackList},
    {"F1 TRK KEY", kLayer1Filt1Breakpoint, kNumber},
    {"F2 KBD TRK", kLayer1Filt2KbdTrack, kMenu, kFilterTrackList},
    {"F2 TRK KEY", kLayer1Filt2Breakpoint, kNumber},
};
// The heading takes a row of its own, directly above the three dual rows whose two values it
// labels. Rows put between them would separate the labels from the values.
constexpr Row kLayerControlRows[] = {
    {"TRIG MODE", kLayer1TrigMode, kButton, "KEY UP\\nKEY DOWN"},
    {"SUS ENABLE", kLayer1SustainEnable, kButton, kOffOn},
    {"KEY GROUP", kLayer1KeyGroup, kNumber},
    {"TRIG CTRL", kLayer1TrigCtrl, kNumber},
    {nullptr, -1, kHeading},
    {"KEY", kLayer1KbdLoThresh, kDual},
    {"VELOCITY", kLayer1KbdLoNoteOnVel, kDual},
    {"CTRL", kLayer1CtrlLoThresh, kDual},
};
// A dual row is built from its low id alone and counts on the high limit being the next id. These
// checks hold the three pairs of the table above to that.
static_assert(kLayer1KbdHiThresh == kLayer1KbdLoThresh + 1);
static_assert(kLayer1KbdHiNoteOnVel == kLayer1KbdLoNoteOnVel + 1);
static_assert(kLayer1CtrlHiThresh == kLayer1CtrlLoThresh + 1);
constexpr Row kLayerLfoRows[] = {
    {"WAVEFORM", kLayer1LFOWave, kMenu,
     "TRIANGLE\\nSINE+TRI\\nSINE\\nPOS TRI\\nPOS SINE\\nSAWTOOTH\\nSQUARE"},
    {"DEPTH", kLayer1LFODepth, kFader},
    {"RATE", kLayer1LFORate, kFader},
    {"SYNC", kLayer1LFOTimebase, kMenu, kLayerSyncList},
    {"DELAY", kLayer1LFODelay, kFader},
    {"RETRIGGER", kLayer1LFORetrigger, kButton, kOffOn},
    {"PHASE", kLayer1LFOPhase, kFader},
};
constexpr Row kLayerNoiseRows[] = {
    {"RATE", kLayer1NoiseRate, kFader},
    {"SYNC", kLayer1NoiseSync, kMenu, kLayerSyncList},
};
// Page 0 is the LFO and page 1 the noise, in the order of the strip's labels in kLayerBoxes.
constexpr SubPage kLayerLfoNoisePages[] = {{kLayerLfoRows}, {kLayerNoiseRows}};

constexpr Row kModWaveRows[] = {
    {"MOD SRC", kLayer1WaveformModSrc, kMenu, kModSourceList},
    {"MOD AMT", kLayer1WaveformModAmt, kBipolar},
};
constexpr Row kModPitchRows[] = {
    {"ENV 1 AMT", kLayer1PitchEnv1Amt, kBipolar},
    {"LFO AMT", kLayer1PitchLFOAmt, kFader},
    {"MOD SRC", kLayer1PitchModSrc, kMenu, kModSourceList},
    {"MOD AMT", kLayer1PitchModAmt, kBipolar},
    {"MOD RANGE", kLayer1PitchModRange, kNumber},
};
constexpr Row kModFilterRows[] = {
    {"F1 ENV 2 AMT", kLayer1Filt1Env2Amt, kFader},
    {"F1 MOD SRC", kLayer1Filt1ModSrc, kMenu, kModSourceList},
    {"F1 MOD AMT", kLayer1Filt1ModAmt, kBipolar},
    kEmptyRow,
    {"F2 ENV 2 AMT", kLayer1Filt2Env2Amt, kFader},
    {"F2 MOD SRC", kLayer1Filt2ModSrc, kMenu, kModSourceList},
    {"F2 MOD AMT", kLayer1Filt2ModAmt, kBipolar},
};
constexpr Row kModLfoRows[] = {
    {"DEPTH SRC", kLayer1LFODepthModSrc, kMenu, kModSourceList},
    {"DEPTH AMT", kLayer1LFODepthModAmt, kBipolar},
    {"RATE SRC", kLayer1LFORateModSrc, kMenu, kModSourceList},
    {"RATE AMT", kLayer1LFORateModAmt, kBipolar},
};
constexpr Row kModOutputRows[] = {
    {"VOL MOD SRC", kLayer1AmpModSrc, kMenu, kModSourceList},
    {"VOL MOD AMT", kLayer1AmpModAmt, kBipolar},
    {"PAN MOD SRC", kLayer1PanModSrc, kMenu, kModSourceList},
    {"PAN MOD AMT", kLayer1PanModAmt, kBipolar},
};
// Six pages in the order of the strip's labels WAV, PIT, FLT, LFO, ENV and OUT. The fifth entry
// has no rows of its own and sets nestedEnvelopeRows instead.
constexpr SubPage kLayerModPages[] = {
    {kModWaveRows}, {kModPitchRows}, {kModFilterRows}, {kModLfoRows}, {{}, true}, {kModOutputRows},
};

// The modulation rows of envelope 1; envelope e adds kEnvelopeStride to each id and writes its
// number where the caption has '#'.
constexpr std::int32_t kEnvelopeStride = kLayer1Env2AtkTime - kLayer1Env1AtkTime;
// The builders reach envelope e by adding e times the stride, so the three blocks have to be
// evenly spaced: offsets 0, 15 and 30 from the first attack time.
static_assert(kEnvelopeStride == 15 && kLayer1Env3AtkTime == kLayer1Env1AtkTime + 30);
constexpr Row kEnvelopeModRows[] = {
    {"ENV # LVL VEL", kLayer1Env1LvlVel, kFader},
    {"ENV # ATK VEL", kLayer1Env1AtkVel, kFader},
    {"ENV # KEY SC", kLayer1Env1KeyScale, kFader},
    {"ENV # MODE", kLayer1Env1Mode, kMenu, kEnvModeList},
    {"E# VEL CURVE", kLayer1Env1VelCurve, kMenu, kVelCurveList},
    {"E# REL MOD", kLayer1Env1RlsModAmt, kBipolar},
};

constexpr Row kLayerOutputRows[] = {
    {"VOLUME", kLayer1Vol, kFader},
    {"PAN", kLayer1Pan, kBipolar},
    {"DELAY", kLayer1Delay, kNumberUnit},
    {"ROLLOFF MDE", kLayer1RoloffMode, kMenu, "OFF\\nBELOW\\nABOVE"},
    {"ROLLOFF SLPE", kLayer1RoloffSlope, kFader},
    {"ROLLOFF KEY", kLayer1RoloffKey, kNumber},
    {"VOICE MODE", kLayer1VoiceMode, kButton, "POLY\\nMONO"},
};

// Eight boxes over four columns, filled downwards: WAVEFORM above PITCH, FILTER above CONTROL, LFO
// & NOISE above MODULATION, ENVELOPE above OUTPUT.
constexpr Box kLayerBoxes[] = {
    {"WAVEFORM", kGUILayerParamWaveformSectionMenu, BoxContent::Rows, kLayerWaveformRows},
    {"PITCH", kGUILayerParamPitchSectionMenu, BoxContent::Rows, kLayerPitchRows},
    {"FILTER", kGUILayerParamFilterSectionMenu, BoxContent::Rows, kLayerFilterRows},
    {"CONTROL", kGUILayerParamControlSectionMenu, BoxContent::Rows, kLayerControlRows},
    {"LFO & NOISE",
     kGUILayerParamLFOSectionMenu,
     BoxContent::Rows,
     {},
     kLayerLFONoisePage,
     "LFO\\nNOISE",
     kLayerLfoNoisePages},
    {"MODULATION",
     kGUILayerParamModSectionMenu,
     BoxContent::Rows,
     {},
     kLayerModPage,
     "WAV\\nPIT\\nFLT\\nLFO\\nENV\\nOUT",
     kLayerModPages},
    {"ENVELOPE",
     kGUILayerParamEnvSectionMenu,
     BoxContent::LayerEnvelope,
     {},
     kLayerEnvPage,
     "ENV 1\\nENV 2\\nENV 3"},
    {"OUTPUT", kGUILayerParamOutputSectionMenu, BoxContent::Rows, kLayerOutputRows},
};

// The envelope box's sub-pages (after the empty page 0): the offsets from the envelope's attack
// time of the parameters each shows, and their captions after "ENV <n> ".
struct EnvelopeStage {
    // The first entry is the stage's time and the second its level. A missing level is marked
    // here, and addLayerEnvelopes tests for it before it adds an offset to an id.
    std::int32_t offsets[2];  // -1: none
    const char* captions[2];
};
// Times sit at the even offsets and levels at the odd ones. The sustain level is the level of the
// third decay, offset 7, and the release at offset 8 has a time but no level.
constexpr EnvelopeStage kEnvelopeStages[] = {
    {{0, 1}, {"ATTACK TIME", "ATTACK LVL"}},   {{2, 3}, {"DECAY 1 TIME", "DECAY 1 LVL"}},
    {{4, 5}, {"DECAY 2 TIME", "DECAY 2 LVL"}}, {{6, 7}, {"DECAY 3 TIME", "SUSTAIN"}},
    {{8, -1}, {"RELEASE TIME", nullptr}},
};
static_assert(kLayer1Env1RelTime == kLayer1Env1AtkTime + 8);
constexpr std::int32_t kLayerEnvelopes = 3;
// Five stages share the graph's width, so each may take up at most a fifth of it.
constexpr float kFifth = 0.2f;

// ---- The insert-effect section -----------------------------------------------------------------

// Parameter kinds of the algorithms and the controls they get.
struct InsertKind {
    std::int32_t kind;
    RowKind row;
    const char* labels;
};
// insertKindOf searches by number, so the order of entries doesn't matter, but the first match
// wins if a number is listed twice. Kind 23 lists ON before OFF, the reverse of kOffOn, so that
// list can't replace it. The kNumber entries without labels are needed too: left out, they would
// fall back to kNumberUnit and be marked true in the row-kind list.
constexpr InsertKind kInsertKinds[] = {
    {14, kButton, "0 DEG\\n-180 DEG"},
    {23, kButton, "ON\\nOFF"},
    {24, kButton, "SINGLE\\nMULTI"},
    {28, kButton, "SLOW\\nFAST"},
    {29, kButton, "STEREO\\nMONO"},
    {33, kButton, "NORMAL\\nTOGGLE"},
    {18, kMenu, "TRIANGLE\\nSINE\\nSAWTOOTH\\nSQUARE\\nASYMM\\n16-STEP\\n8-STEP\\n4-STEP"},
    {19, kMenu, "UNIFORM\\nLINEAR+\\nLINEAR-\\nEXPONENTIAL+\\nEXPONENTIAL-\\nRANDOM"},
    {20, kMenu, "CENTERED\\nALTERNATING\\nL->R\\nR->L\\nCENTER->OUT\\nOUT->CENTER\\nRANDOM"},
    {21, kMenu, "SOFT\\nMEDIUM 1\\nMEDIUM 2\\nHARD\\nBUZZ"},
    {27, kMenu,
     "'A'\\n'E'\\n'I'\\n'O'\\n'U'\\n'AA'\\n'AE'\\n'AH'\\n'AO'\\n'EH'\\n'ER'\\n'IH'\\n'IY'\\n'UH'\\n"
     "'UW'\\n'B'\\n'D'\\n'F'\\n'G'\\n'J'\\n'K'\\n'L'\\n'M'\\n'N'\\n'P'\\n'R'\\n'S'\\n'T'\\n'V'\\n'"
     "Z'"},
    {8, kNumber, nullptr},
    {13, kNumber, nullptr},
    {15, kNumber, nullptr},
    {30, kNumber, nullptr},
    {34, kNumber, nullptr},
};

// Any kind not listed: a plain value text (the only rows the row-kind list marks true).
InsertKind insertKindOf(std::int32_t kind) {
    for (const InsertKind& entry : kInsertKinds)
        if (entry.kind == kind) return entry;
    // buildInsertFXSection marks a row true by comparing with this kind, so changing the fallback
    // changes the contents of rowKinds as well as the look of the rows.
    return {kind, kNumberUnit, nullptr};
}

// ---- Building ----------------------------------------------------------------------------------

// What every builder passes on to the pieces.
struct Kit {
    CControlListener* listener;
    TrueTypeFont* font;
    VGEditor* editor;
    CFrame* frame;
    // May be null for the step lookup: stepsOf then reports no steps.
    Plug* plug;
    std::int32_t textSize;
    std::int32_t smallSize;
};

// CRect takes its four edges, while the layout here is thought out in sizes, so this converts:
// left 10 and width 30 give a right edge of 40.
CRect rectAt(float left, float top, float width, float height) {
    return CRect(left, top, left + width, top + height);
}

// The normalised size of one step of the parameter, 0 for a parameter without steps.
void stepsOf(const Kit& kit, std::int32_t id, float& stepSize, std::int32_t& stepCount) {
    // Both results are cleared first, so the early return for a missing device or a negative id
    // leaves "no steps" and not whatever the caller's variables held.
    stepSize = 0.0f;
    stepCount = 0;
    if (!kit.plug || id < 0) return;
    stepCount = kit.plug->getParameterNumSteps(id);
    // The step size is the normalised value of the point one step above the minimum. On an even
    // range from 0 to 127 with a step multiple of 1, that is 1/127.
    if (stepCount > 0)
        stepSize = kit.plug->plainToNormalized(
            id, kit.plug->getParameterMin(id) + float(kit.plug->getParameterStepMultiple(id)));
}

// The id of part or layer `index`: device parameters move on by the block stride, the name
// tags (sound, waveform) by one.
std::int32_t ownId(std::int32_t firstId, std::int32_t index, std::int32_t stride) {
    // Empty and heading rows have the id -1, which must stay negative. With a stride of 50, adding
    // it for index 1 would give 49, which looks like a real id.
    if (firstId < 0) return firstId;
    // Ids below kNumParams are device parameters and lie in blocks; those from kNumParams on are
    // control tags that lie side by side. For index 2, a parameter moves on by two strides and a
    // tag by 2.
    return firstId < kNumParams ? firstId + stride * index : firstId + index;
}

// One compound row. gestureTag: the id a caption press opens its gesture on (-1: none).
nQorControlText* makeRow(const Kit& kit, const CRect& r, const char* caption, std::int32_t id,
                         RowKind kind, const char* labels, float colonX, std::int32_t gestureTag) {
    float stepSize = 0.0f;
    std::int32_t stepCount = 0;
    stepsOf(kit, id, stepSize, stepCount);
    // The entry menu of a sound or waveform row goes by the same tag as the row itself; other
    // kinds get -1 for no menu.
    const std::int32_t menuTag = kind == kDynamicMenu ? id : -1;
    auto* row = new nQorControlText(r, kit.listener, id, kit.frame, kit.editor, kit.font, caption,
                                    kind, labels, false, stepSize, stepCount, colonX, menuTag,
                                    gestureTag, kit.textSize);
    // The sound and waveform menus step through their entries on the wheel.
    if (kind == kDynamicMenu)
        if (auto* menu = dynamic_cast<DynamicMenu*>(row->getValueControl()))
            menu->setWheelOff(false);
    return row;
}

// The "LO" and "HI" headings over the dual rows' two values.
void addHeading(const Kit& kit, CViewContainer& into, float left, float top, float width) {
    // The labels are placed from the middle of the row. At a width of 200, LO covers 106 to 143
    // and HI 161 to 197.
    const float half = width / 2.0f;
    into.addView(new CStaticTextLabel(rectAt(left + half + 6.0f, top, 37.0f, kRowHeight), "LO",
                                      kit.font, 1, kit.smallSize, kHeadingColour));
    into.addView(new CStaticTextLabel(rectAt(left + half + 61.0f, top, 36.0f, kRowHeight), "HI",
                                      kit.font, 1, kit.smallSize, kHeadingColour));
}

// Rows from `top`, one row height apart, `width` wide, for part or layer `index`.
void addRows(const Kit& kit, CViewContainer& into, float top, float width,
             std::span<const Row> rows, std::int32_t index, std::int32_t stride,
             float colonX = 0.0f) {
    // The rows are stacked without a look at the box's height. Eight rows from 35 end at 35 + 8 *
    // 20 = 195, so a box has to be at least that high to show them.
    float y = top;
    for (const Row& row : rows) {
        const CRect r = rectAt(0.0f, y, width, kRowHeight);
        const std::int32_t id = ownId(row.id, index, stride);
        if (row.kind == kHeading) {
            addHeading(kit, into, 0.0f, y, width);
        } else if (row.kind == kDual) {
            // The step data is looked up for the low id and used for the whole dual row, so the
            // low and high limits are treated as having the same steps.
            float stepSize = 0.0f;
            std::int32_t stepCount = 0;
            stepsOf(kit, id, stepSize, stepCount);
            into.addView(new nQorDualControlText(r, kit.listener, id, -1, kit.frame, kit.editor,
                                                 kit.font, row.caption, false, stepSize, stepCount,
                                                 -1, false));
        } else if (row.kind != kEmpty) {
            // The id is passed twice: once as the row's parameter and once as the one on which a
            // press on the caption opens its gesture.
            into.addView(makeRow(kit, r, row.caption, id, row.kind, row.labels, colonX, id));
        }
        // Outside the branches on purpose, so that empty and heading rows take up their space as
        // well.
        y += kRowHeight;
    }
}

// A framed box with its header: the title and the button of the box's section menu. Answers
// the box; its contents are placed from the box's top-left.
roundEdgedFrame* addBox(const Kit& kit, CViewContainer& into, const CRect& r, const char* title,
                        std::int32_t menuTag) {
    auto* box = new roundEdgedFrame(r, kit.frame, -1, kBoxStroke, kBoxFill, 3, 0);
    into.addView(box);
    const float width = r.getWidth();
    // Children are placed relative to the box, so the header starts at 0, 0 wherever the box lies
    // on the page.
    auto* header = new roundEdgedFrame(rectAt(0.0f, 0.0f, width, kHeaderHeight), kit.frame, -1,
                                       kBoxStroke, kHeaderFill, 3, 0);
    box->addView(header);
    std::string upper = title;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    header->addView(
        new CStaticTextLabel(CRect(kTitleInset, 0.0f, width - kTitleInset, kHeaderHeight),
                             upper.c_str(), kit.font, 0, kit.textSize, kTitleColour));
    // The button is 14 wide and 20 high, 5 in from the right edge and 3 from the top and bottom of
    // the 26 high header.
    header->addView(new nTTKickButton(CRect(width - 19.0f, 3.0f, width - 5.0f, 23.0f), kit.listener,
                                      menuTag, kit.font, kMenuGlyph, float(kit.textSize),
                                      kMenuButtonColour, kMenuButtonOffColour, kTextCentre));
    return box;
}

// Counts the separators and adds one, so "AMP\\nFILT" gives 2. An empty text still counts as one
// entry and a separator at the end would count as one more. The pointer must not be null, as
// strstr reads it at once.
std::int32_t countEntries(const char* labels) {
    std::int32_t count = 1;
    for (const char* at = labels; (at = std::strstr(at, "\\n")) != nullptr; at += 2) ++count;
    return count;
}

// The selector strip under a box's header.
void addStrip(const Kit& kit, CViewContainer& box, float width, std::int32_t tag,
              const char* labels) {
    box.addView(new QorSelectorButtonStrip(
        rectAt(kStripInset, kHeaderHeight - 1.0f, width - 2.0f * kStripInset, kStripHeight),
        kit.listener, tag, countEntries(labels), labels, kit.font, kStripOnText, kStripOffText,
        kStripFace, kStripBottomBar, kit.smallSize, kStripLabelOffset, kStripFace));
}

// Pages with the same tag form one set and are told apart by number. Here the page is also added
// to its parent, so callers just fill it.
nPage* addPage(CViewContainer& into, const CRect& r, CFrame* frame, std::int32_t tag, int number) {
    auto* page = new nPage(r, frame, tag, number);
    into.addView(page);
    return page;
}

// The envelope graph of a page, `bottomGap` above the page's bottom.
EnvelopeGraph* addGraph(const Kit& kit, CViewContainer& page, float width, float height,
                        float bottomGap, std::int32_t tag) {
    auto* graph =
        new EnvelopeGraph(CRect(kGraphMargin, kGraphTop, width - kGraphMargin, height - bottomGap),
                          kit.listener, tag, kit.plug);
    page.addView(graph);
    return graph;
}

// Box 4 of a part: the amplifier and filter envelopes.
void addPartEnvelopes(const Kit& kit, CViewContainer& box, float width, float height,
                      std::int32_t part, std::array<EnvelopeGraph*, PlugEd::kParts>* graphs[2]) {
    // This rectangle is in the box's coordinates, while everything placed on the page counts from
    // the page's own top. That is why the lines below use pageHeight, which is 49 less than
    // height.
    const CRect pageRect(0.0f, kEnvelopePageTop, width, height);
    const float pageHeight = pageRect.getHeight();
    for (int e = 0; e < 2; ++e) {
        nPage* page = addPage(box, pageRect, kit.frame, kPartEnvPage, e);
        const std::int32_t attack = kPartEnvelopes[e].attack + kPartParams.stride * part;
        // The graph gets the same tag as the parameter pages in the band under it. Its bottom gap
        // of 37 leaves 5 pixels above that band, which starts 32 from the bottom.
        EnvelopeGraph* graph = addGraph(kit, *page, width, pageHeight, 37.0f, kPartEnvParamPage);
        for (int b = 0; b < 3; ++b) {
            const float* f = kPartBreakpoints[b];
            // The -1 stands for the missing level parameter: these points change in time alone and
            // take their fixed height from the fractions.
            graph->addPoint(attack + b, -1, f[0], f[1], f[2], f[3]);
        }
        (*graphs[e])[std::size_t(part)] = graph;
        const CRect band(0.0f, pageHeight - 32.0f, width, pageHeight - 12.0f);
        // Page 0 stays empty, so breakpoint b has its row on page b + 1.
        addPage(*page, band, kit.frame, kPartEnvParamPage, 0);
        for (int b = 0; b < 3; ++b) {
            nPage* sub = addPage(*page, band, kit.frame, kPartEnvParamPage, b + 1);
            sub->addView(makeRow(kit, rectAt(0.0f, 0.0f, width, kRowHeight),
                                 kPartEnvelopes[e].captions[b], attack + b, kNumber, nullptr,
                                 kEnvelopeCaptionWidth, attack + b));
        }
    }
}

// Box 5 of a part: its MIDI receive switches.
MIDIEnableTable* addMidiTable(const Kit& kit, CViewContainer& box, float width, float height,
                              std::int32_t part) {
    // One pixel is left free at the sides and the bottom so that the table does not cover the
    // box's border.
    auto* table = new MIDIEnableTable(CRect(1.0f, kHeaderHeight, width - 1.0f, height - 1.0f),
                                      kit.frame, -1, kit.listener, kit.editor, kit.font);
    table->setContentMargins(kMidiMargin, kMidiMargin, kMidiMargin, kMidiMargin);
    table->addLabelColumn(0, 5.0f, 144.0f, kTableLabelColour, 0, nullptr, false);
    // The column gets the id of the part's first receive switch; the switches after it follow in
    // the order of kMidiSwitchNames.
    table->addOnOffColumn(1, 154.0f, 32.0f, kPart1ProgRcv + kPartParams.stride * part, false,
                          kTableOnColour, kTableOffColour, true);
    table->setRowCount(std::int32_t(std::size(kMidiSwitchNames)));
    box.addView(table);
    // The rows exist once laid out; then their labels take the switches' names.
    table->invalidateRows(false, true);
    for (std::size_t r = 0; r < std::size(kMidiSwitchNames); ++r)
        table->setCellText(std::int32_t(r), -1, kMidiSwitchNames[r]);
    return table;
}

// The envelope rows of layer envelope e (the modulation box's "ENV" sub-page).
void addEnvelopeModRows(const Kit& kit, CViewContainer& into, float width, std::int32_t layer,
                        std::int32_t e) {
    float y = kSubPageRowTop;
    for (const Row& row : kEnvelopeModRows) {
        std::string caption = row.caption;
        // The digit is made by adding to the character '1', which is enough for the three
        // envelopes: e = 2 turns "E# REL MOD" into "E3 REL MOD".
        std::replace(caption.begin(), caption.end(), '#', char('1' + e));
        // Envelope and layer offsets add up: for the third envelope of the second layer, the id
        // moves on by 2 * 15 = 30 plus one layer stride. ownId is not used here because it knows
        // nothing of envelopes.
        const std::int32_t id = row.id + kEnvelopeStride * e + kLayerParams.stride * layer;
        into.addView(makeRow(kit, rectAt(0.0f, y, width, kRowHeight), caption.c_str(), id, row.kind,
                             row.labels, 0.0f, id));
        y += kRowHeight;
    }
}

// Box 6 of a layer: its three envelopes.
void addLayerEnvelopes(const Kit& kit, CViewContainer& box, float width, float height,
                       std::int32_t layer, std::vector<EnvelopeGraph*>& graphs) {
    const CRect pageRect(0.0f, kEnvelopePageTop, width, height);
    const float pageHeight = pageRect.getHeight();
    // Drops what the vector held before and makes the three slots that are filled by index in the
    // loop.
    graphs.assign(std::size_t(kLayerEnvelopes), nullptr);
    for (std::int32_t e = 0; e < kLayerEnvelopes; ++e) {
        nPage* page = addPage(box, pageRect, kit.frame, kLayerEnvPage, e);
        // The attack time of this envelope in this layer. The offsets of kEnvelopeStages count
        // from here.
        const std::int32_t b =
            kLayer1Env1AtkTime + kEnvelopeStride * e + kLayerParams.stride * layer;
        EnvelopeGraph* graph = addGraph(kit, *page, width, pageHeight, 57.0f, kLayerEnvParamPage);
        for (const EnvelopeStage& stage : kEnvelopeStages) {
            // Only the release has no level. Its point then gets -1 as level id and a high
            // fraction of 0, which equals the low one and keeps it at the bottom; the other points
            // can use the full height.
            const bool level = stage.offsets[1] >= 0;
            graph->addPoint(b + stage.offsets[0], level ? b + stage.offsets[1] : -1, 0.0f, 0.0f,
                            kFifth, level ? 1.0f : 0.0f);
        }
        graphs[std::size_t(e)] = graph;
        // The band is 40 high, room for the two rows of a stage, where the part's envelopes need
        // just one. The graph's gap of 57 again leaves 5 pixels above it.
        const CRect band(0.0f, pageHeight - 52.0f, width, pageHeight - 12.0f);
        addPage(*page, band, kit.frame, kLayerEnvParamPage, 0);
        // Counting starts after the empty page 0 and follows the same table as the points above,
        // so page n belongs to the nth point. Both loops must keep the same order.
        int number = 1;
        for (const EnvelopeStage& stage : kEnvelopeStages) {
            nPage* sub = addPage(*page, band, kit.frame, kLayerEnvParamPage, number++);
            for (int i = 0; i < 2; ++i) {
                // The release has no second parameter, so the lower half of its page stays empty.
                if (stage.offsets[i] < 0) continue;
                char caption[64];
                std::snprintf(caption, sizeof caption, "ENV %d %s", int(e + 1), stage.captions[i]);
                // For envelope 2, the sustain level lies 15 + 7 = 22 after the attack time of
                // envelope 1 in the same layer.
                const std::int32_t id = b + stage.offsets[i];
                sub->addView(makeRow(kit, rectAt(0.0f, kRowHeight * float(i), width, kRowHeight),
                                     caption, id, kNumber, nullptr, kEnvelopeCaptionWidth, id));
            }
        }
    }
}

// The box rectangles of a page: `columns` columns of two rows over the section, box i in
// column i / 2 and row i % 2. Each column and row after the first moves one pixel back, so
// neighbouring borders fall on the same pixel; the last column and row reach the section's
// right and bottom edges, in line with the boxes of the layout around the section.
CRect boxRect(float width, float height, int columns, int index) {
    // Rounding down keeps the box edges on whole pixels, and the last column takes up what is
    // lost. At a width of 601 with 3 columns, boxes are 200 wide and start at 0, 199 and 398; the
    // last would end at 598 and is stretched to 601.
    const float boxWidth = std::floor(width / float(columns));
    const float boxHeight = std::floor(height / 2.0f);
    const int column = index / 2;
    const int row = index % 2;
    CRect r = rectAt((boxWidth - 1.0f) * float(column), (boxHeight - 1.0f) * float(row), boxWidth,
                     boxHeight);
    // This relies on columns being half the number of boxes, as with 3 for six and 4 for eight.
    // Otherwise the last box would not fall in the last column and the right edge would stay open.
    if (column == columns - 1) r.right = width;
    if (row == 1) r.bottom = height;
    return r;
}

CGViewContainer* sectionContainer(const CRect& size, CFrame* frame) {
    auto* container = new CGViewContainer(size, frame);
    container->setTransparency(true);
    return container;
}

// The text sizes are read once and copied, so the rows of one section agree even if the shared
// settings change during the build.
Kit kitOf(CControlListener* listener, TrueTypeFont* font, VGEditor* editor, CFrame* frame,
          Plug* plug) {
    return {listener,
            font,
            editor,
            frame,
            plug,
            std::int32_t(standardTextSize.load()),
            std::int32_t(smallTextSize.load())};
}

}  // namespace

// Builds the pages of all parts in one go and returns the container that holds them. On the way it
// stores pointers to the MIDI tables and envelope graphs in the caller's arrays, indexed by part;
// these point to views inside the returned section.
CView* PlugEd::buildPartEditSection(const CRect& size, CControlListener* listener,
                                    TrueTypeFont* font, VGEditor* editor, CFrame* frame, Plug* plug,
                                    std::array<MIDIEnableTable*, kParts>& tables,
                                    std::array<EnvelopeGraph*, kParts>& ampGraphs,
                                    std::array<EnvelopeGraph*, kParts>& filterGraphs) {
    const Kit kit = kitOf(listener, font, editor, frame, plug);
    CGViewContainer* section = sectionContainer(size, frame);
    const float width = size.getWidth();
    const float height = size.getHeight();
    // The order must match kPartEnvelopes, since addPartEnvelopes picks the array with the same
    // index as the envelope.
    std::array<EnvelopeGraph*, kParts>* graphs[2] = {&ampGraphs, &filterGraphs};
    for (std::int32_t part = 0; part < kParts; ++part) {
        nPage* page = addPage(*section, CRect(0, 0, width, height), frame, kGUISelectedPart, part);
        for (int i = 0; i < int(std::size(kPartBoxes)); ++i) {
            const Box& plan = kPartBoxes[i];
            const CRect r = boxRect(width, height, 3, i);
            roundEdgedFrame* box = addBox(kit, *page, r, plan.title, plan.menuTag);
            const float w = r.getWidth();
            const float h = r.getHeight();
            switch (plan.content) {
                case BoxContent::Rows:
                    addRows(kit, *box, kFirstRowTop, w, plan.rows, part, kPartParams.stride);
                    break;
                case BoxContent::PartEnvelope:
                    addStrip(kit, *box, w, plan.stripTag, plan.stripLabels);
                    addPartEnvelopes(kit, *box, w, h, part, graphs);
                    break;
                case BoxContent::PartMidi:
                    tables[std::size_t(part)] = addMidiTable(kit, *box, w, h, part);
                    break;
                // No entry of kPartBoxes has this content; the case is there so that the switch
                // names each value of BoxContent.
                case BoxContent::LayerEnvelope:
                    break;
            }
        }
    }
    return section;
}

// Builds the pages of all layers, eight boxes to a page, and fills graphs with three envelope
// graph pointers per layer. A box takes one of three ways: the envelope builder, plain rows, or
// sub-pages behind a strip.
CView* PlugEd::buildLayerEditSection(const CRect& size, CControlListener* listener,
                                     TrueTypeFont* font, VGEditor* editor, CFrame* frame,
                                     Plug* plug,
                                     std::array<std::vector<EnvelopeGraph*>, kLayers>& graphs) {
    const Kit kit = kitOf(listener, font, editor, frame, plug);
    CGViewContainer* section = sectionContainer(size, frame);
    const float width = size.getWidth();
    const float height = size.getHeight();
    const std::int32_t stride = kLayerParams.stride;
    for (std::int32_t layer = 0; layer < kLayers; ++layer) {
        nPage* page =
            addPage(*section, CRect(0, 0, width, height), frame, kGUISelectedLayer, layer);
        for (int i = 0; i < int(std::size(kLayerBoxes)); ++i) {
            const Box& plan = kLayerBoxes[i];
            const CRect r = boxRect(width, height, 4, i);
            roundEdgedFrame* box = addBox(kit, *page, r, plan.title, plan.menuTag);
            const float w = r.getWidth();
            const float h = r.getHeight();
            // Comes before the branches because the envelope box needs its strip too, and
            // addLayerEnvelopes does not add one.
            if (plan.stripTag >= 0) addStrip(kit, *box, w, plan.stripTag, plan.stripLabels);
            if (plan.content == BoxContent::LayerEnvelope) {
                addLayerEnvelopes(kit, *box, w, h, layer, graphs[std::size_t(layer)]);
                continue;
            }
            if (plan.subPages.empty()) {
                addRows(kit, *box, kFirstRowTop, w, plan.rows, layer, stride);
                continue;
            }
            const CRect subRect(0.0f, kSubPageTop, w, h);
            int number = 0;
            for (const SubPage& sub : plan.subPages) {
                // The page takes the strip's tag and the next number, which ties it to the label
                // at the same position in the strip.
                nPage* subPage = addPage(*box, subRect, frame, plan.stripTag, number++);
                if (!sub.nestedEnvelopeRows) {
                    addRows(kit, *subPage, kSubPageRowTop, w, sub.rows, layer, stride);
                    continue;
                }
                // Follows the envelope chosen in the envelope box.
                for (std::int32_t e = 0; e < kLayerEnvelopes; ++e) {
                    // The tag is that of the envelope box's strip, not of the modulation strip
                    // around it, and so these pages need no strip of their own. The rectangle
                    // starts at 0, 0 because it counts from the sub-page.
                    nPage* nested = addPage(*subPage, CRect(0, 0, w, subRect.getHeight()), frame,
                                            kLayerEnvPage, e);
                    addEnvelopeModRows(kit, *nested, w, layer, e);
                }
            }
        }
    }
    return section;
}

// Builds one page per algorithm. The two lists are appended to and not cleared, so a caller that
// wants to use a row's position as index has to pass them in empty. With rowTags given, both lists
// grow by one entry per row, in the order of algorithms and their parameters.
CView* PlugEd::buildInsertFXSection(const CRect& size, CControlListener* listener,
                                    TrueTypeFont* font, VGEditor* editor, CFrame* frame, Plug* plug,
                                    std::vector<bool>& rowKinds, bool sound,
                                    std::vector<std::int32_t>* rowTags) {
    const Kit kit = kitOf(listener, font, editor, frame, plug);
    CGViewContainer* section = sectionContainer(size, frame);
    const float width = size.getWidth();
    const float height = size.getHeight();
    const std::int32_t tag = sound ? kSFXInsertFXAlgo : kFXInsertFXAlgo;
    const std::int32_t firstId = sound ? kSIFXAlgo1Param1 : kIFXAlgo1Param1;
    // The sound's page 0 stands for "no insert effect" and stays empty.
    const int firstPage = sound ? 1 : 0;
    if (sound) addPage(*section, CRect(0, 0, width, height), frame, tag, 0);
    for (std::int32_t algorithm = 0; algorithm < kNumInsertFXAlgorithms; ++algorithm) {
        // The page is made before the parameters are counted, so an algorithm without parameters
        // still gets its page and the numbers after it don't slip.
        nPage* page =
            addPage(*section, CRect(0, 0, width, height), frame, tag, firstPage + algorithm);
        const std::int32_t count = getInsertFXParamCount(algorithm);
        for (std::int32_t i = 0; i < count; ++i) {
            // The parameters of the algorithms lie in one run of ids. If an algorithm starts at
            // 32, its fourth parameter (i = 3) is firstId + 35.
            const std::int32_t id = firstId + getInsertFXAlgorithmStart(algorithm) + i;
            // Starts as an empty text, so without a device the row gets an empty caption and not
            // stray memory.
            char name[256] = "";
            if (plug) plug->getParameterName(id, name, sizeof name);
            for (char* c = name; *c; ++c) *c = char(std::toupper(static_cast<unsigned char>(*c)));
            const InsertKind kind = insertKindOf(getInsertFXDisplayCode(algorithm, i));
            // Unlike the part and layer rows, these pass -1 as gesture tag, so a press on the
            // caption opens no gesture.
            nQorControlText* row =
                makeRow(kit, rectAt(0.0f, kRowHeight * float(i), width, kRowHeight), name, id,
                        kind.row, kind.labels, 0.0f, -1);
            if (auto* text = dynamic_cast<CTTText*>(row->getValueControl()))
                text->setTextEntryDisabled(true);
            page->addView(row);
            // Added for each row, whichever control it got, so that the list's positions keep
            // matching the rows.
            rowKinds.push_back(kind.row == kNumberUnit);
            if (rowTags) rowTags->push_back(id);
        }
    }
    return section;
}

}  // namespace tobrace
