// The rack's part editor, the one control section of the rack's layout that only the rack has:
// sixteen pages of six boxes, one page per part. It is built from the shared section pieces
// (pages/SectionParts.h); the layer-edit and insert-effect sections are the shared ones
// over the rack's profile.
//
// The part tables carry the first part's ids; a device parameter moves on by the part stride
// per part, the part's sound name control by one.
//
// GUI thread only, inside the layout build.

#include <array>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "faces/CGViewContainer.h"
#include "kit/gui/CFrame.h"
#include "pages/SectionParts.h"
#include "rack/Plug.h"
#include "rack/RackParamIds.h"
#include "rack/RackParams.h"
#include "rack/pages/PlugEd.h"
#include "tables/MIDIEnableTable.h"
#include "widgets/EnvelopeGraph.h"
#include "widgets/nPage.h"
#include "widgets/roundEdgedFrame.h"

namespace tobrace {

namespace {

using namespace pagesections;

constexpr std::uint32_t kTableLabelColour = 0xff808080u;
constexpr std::uint32_t kTableOnColour = 0xff8bafc6u;
constexpr std::uint32_t kTableOffColour = 0xff808080u;

// ---- Label lists -------------------------------------------------------------------------------

constexpr const char* kFxBusList = "INSERT\\nCHORUS\\nLIGHT REVERB\\nMED REVERB\\nWET REVERB\\nDRY";
// Bend menus put the fixed choices in the middle: counted from 0, OFF is entry 12, SYSTEM 13 and
// PROGRAM 14, with twelve steps on either side. Entries are separated by the two characters
// backslash and n, so the order of the text is the order of the menu.
constexpr const char* kBendUpList =
    "12 UP\\n11 UP\\n10 UP\\n9 UP\\n8 UP\\n7 UP\\n6 UP\\n5 UP\\n4 UP\\n3 UP\\n2 UP\\n1 UP\\nOFF\\n"
    "SYSTEM\\nPROGRAM\\n1 DOWN\\n2 DOWN\\n3 DOWN\\n4 DOWN\\n5 DOWN\\n6 DOWN\\n7 DOWN\\n8 DOWN\\n"
    "9 DOWN\\n10 DOWN\\n11 DOWN\\n12 DOWN";
// Mirrors the bend-up list with UP and DOWN exchanged, so OFF, SYSTEM and PROGRAM stay at entries
// 12, 13 and 14 in both. An entry added to one list alone would break that match.
constexpr const char* kBendDownList =
    "12 DOWN\\n11 DOWN\\n10 DOWN\\n9 DOWN\\n8 DOWN\\n7 DOWN\\n6 DOWN\\n5 DOWN\\n4 DOWN\\n3 DOWN\\n"
    "2 DOWN\\n1 DOWN\\nOFF\\nSYSTEM\\nPROGRAM\\n1 UP\\n2 UP\\n3 UP\\n4 UP\\n5 UP\\n6 UP\\n7 UP\\n"
    "8 UP\\n9 UP\\n10 UP\\n11 UP\\n12 UP";
// PROGRAM comes before SYSTEM here, the reverse of the bend lists, so positions can't be carried
// over from one list to the other. The separator after WS3 is split over two literals; the
// compiler joins adjacent literals, so it still reads as one separator.
constexpr const char* kPitchTableList =
    "PROGRAM\\nSYSTEM\\nEqualTemper\\nPythagrn-C\\nJust Int-C\\nMeantone-C\\nWrkmeistr-C\\n"
    "Vallotti-C\\nGrk-Diatonc\\nGrk-Chromat\\nGrk-Enharm\\nTurkish-A\\nArabic-1\\nArabic-2\\n"
    "Arabic-3\\nArabic-4\\nJava-Pelog1\\nJava-Pelog2\\nJava-Pelog3\\nJava-Slndro\\nJava-Combi\\n"
    "Indian-Raga\\nTibetan\\nChinese-1\\nChinese-2\\nThailand\\n24-Tone-Equ\\n19-Tone-Equ\\n"
    "31-Tone-Equ\\n53-Tone-Equ\\nHarmonic\\nCarlosAlpha\\nCarlosBeta\\nCarlosGamma\\nPartch-43\\n"
    "Reverse\\nBagpipe\\nShonaMbira1\\nShonaMbira2\\nSuperJust\\n88CET\\nPierce\\nWS1\\nWS2\\nWS3\\"
    "n"
    "Stretch\\nRandomDetune\\nRAM";
// Puts PROGRAM ahead of the shared sync steps by literal joining, which moves each shared step one
// entry further down than in the macro's own list.
constexpr const char* kPartSyncList = "PROGRAM\\n" QV_SECTION_SYNC_STEPS;

// ---- The part section --------------------------------------------------------------------------

constexpr Row kPartMainRows[] = {
    {"SOUND", kObjectTag, kDynamicMenu},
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
// The empty row keeps a blank slot between the two filter rows and the LFO rows.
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

// Chooses which builder fills a box: Rows goes through addRows, PartEnvelope through addStrip and
// addPartEnvelopes, PartMidi through addMidiTable. A new kind needs its own case in
// buildPartEditSection, whose switch has no default.
enum class BoxContent { Rows, PartEnvelope, PartMidi };

// The plan of one box, the same for every part. Only boxes with Rows content use the rows span;
// the envelope and MIDI boxes leave it empty.
struct Box {
    const char* title;
    std::int32_t menuTag;
    BoxContent content;
    std::span<const Row> rows = {};
};

// A box's index in this table is also the position handed to boxRect, so reordering the entries
// moves the boxes on the page.
constexpr Box kPartBoxes[] = {
    {"MAIN", kGUIPartParamMainSectionMenu, BoxContent::Rows, kPartMainRows},
    {"PITCH", kGUIPartParamPitchSectionMenu, BoxContent::Rows, kPartPitchRows},
    {"FILTER & LFO", kGUIPartParamFiltLFOSectionMenu, BoxContent::Rows, kPartFilterLfoRows},
    {"CONTROL", kGUIPartParamControlSectionMenu, BoxContent::Rows, kPartControlRows},
    {"ENVELOPE", kGUIPartParamEnvSectionMenu, BoxContent::PartEnvelope},
    {"MIDI", kGUIPartParamMIDISectionMenu, BoxContent::PartMidi},
};
// The captions must stay in the order of kPartEnvelopes: the strip and the pages share
// kPartEnvPage, where page 0 is the amplifier and page 1 the filter.
constexpr const char* kPartEnvelopeStrip = "AMP\\nFILT";

// The part's two envelopes: three time-only breakpoints and their rows.
struct PartEnvelope {
    // Part 1's id of the attack time. Decay and release aren't stored, as they are reached by
    // adding 1 and 2.
    std::int32_t attack;
    const char* captions[3];
};
constexpr PartEnvelope kPartEnvelopes[] = {
    {kPart1AEnvAtk, {"AMP ENV ATTACK", "AMP ENV DECAY", "AMP ENV RELEASE"}},
    {kPart1FEnvAtk, {"FILT ENV ATTACK", "FILT ENV DECAY", "FILT ENV RELEASE"}},
};
// addPartEnvelopes uses attack + b for b = 0, 1 and 2, so these ids must be consecutive; otherwise
// a breakpoint would edit some other parameter.
static_assert(kPart1AEnvDec == kPart1AEnvAtk + 1 && kPart1AEnvRel == kPart1AEnvAtk + 2);
static_assert(kPart1FEnvDec == kPart1FEnvAtk + 1 && kPart1FEnvRel == kPart1FEnvAtk + 2);
// Breakpoint fractions: horizontal offset, low level, end of the time span, high level. The
// three fixed levels are 1, 1/3 and 0.
constexpr float kThird = 1.0f / 3.0f;
// Low and high level are equal in each row, which fixes the point's height and leaves only its
// time to change. The three spans of one third add up to the whole width.
constexpr float kPartBreakpoints[3][4] = {
    {0.0f, 1.0f, kThird, 1.0f}, {0.0f, kThird, kThird, kThird}, {0.0f, 0.0f, kThird, 0.0f}};

// The part's MIDI receive switches, in row order from kPart1ProgRcv.
constexpr const char* kMidiSwitchNames[] = {
    "PROG CHANGE", "BANK SELECT", "DATA ENTRY", "PITCH BEND", "MOD WHEEL",
    "FOOT PEDAL",  "VOLUME",      "PAN",        "EXPRESSION", "SUSTAIN",
    "SYS CTRL 1",  "SYS CTRL 2",  "SYS CTRL 3", "SYS CTRL 4",
};
// Names are matched to ids by position alone. The check catches a missing or extra name, but not
// two names that have changed places.
static_assert(std::size(kMidiSwitchNames) == kPart1Ctrl4Rcv - kPart1ProgRcv + 1);
constexpr float kMidiMargin = 8.0f;

// Box 4 of a part: the amplifier and filter envelopes.
void addPartEnvelopes(const Kit& kit, CViewContainer& box, float width, float height,
                      std::int32_t part, std::array<EnvelopeGraph*, PlugEd::kParts>* graphs[2]) {
    // The pages start at kEnvelopePageTop, below the strip. Positions inside a page count from the
    // page's own top, so the code below uses pageHeight and not the box's height.
    const CRect pageRect(0.0f, kEnvelopePageTop, width, height);
    const float pageHeight = pageRect.getHeight();
    for (int e = 0; e < 2; ++e) {
        // kPartEnvPage has no part offset, so all parts share one choice of envelope: a switch to
        // FILT on one part holds for the others too.
        nPage* page = addPage(box, pageRect, kit.frame, kPartEnvPage, e);
        // With a part stride of 50, the third part (part = 2) gets the first part's attack id plus
        // 100.
        const std::int32_t attack = kPartEnvelopes[e].attack + kPartParams.stride * part;
        EnvelopeGraph* graph = addGraph(kit, *page, width, pageHeight, 37.0f, kPartEnvParamPage);
        for (int b = 0; b < 3; ++b) {
            const float* f = kPartBreakpoints[b];
            // The time parameter is attack + b; the -1 in place of a second id means that no
            // parameter is tied to the level.
            graph->addPoint(attack + b, -1, f[0], f[1], f[2], f[3]);
        }
        (*graphs[e])[std::size_t(part)] = graph;
        // A strip 20 units high that ends 12 above the page's bottom, where the row of one
        // breakpoint is shown.
        const CRect band(0.0f, pageHeight - 32.0f, width, pageHeight - 12.0f);
        // Page 0 of the band stays empty, so no row shows while kPartEnvParamPage is 0. The
        // breakpoint rows therefore begin at page 1: attack is 1, decay 2 and release 3.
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
    // The table fills the box below its header, one unit in from the sides and the bottom.
    auto* table = new MIDIEnableTable(CRect(1.0f, kHeaderHeight, width - 1.0f, height - 1.0f),
                                      kit.frame, -1, kit.listener, kit.editor, kit.font);
    table->setContentMargins(kMidiMargin, kMidiMargin, kMidiMargin, kMidiMargin);
    table->addLabelColumn(0, 5.0f, 144.0f, kTableLabelColour, 0, nullptr, false);
    // Takes the id of the first row's switch; later rows follow in id order. With a stride of 50,
    // PITCH BEND (row 3) of the third part is kPart1ProgRcv + 100 + 3.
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

}  // namespace

// Builds the pages of all parts up front and lets kGUISelectedPart pick the one shown, so changing
// the part needs no rebuild. The three arrays are outputs indexed by part, with each slot filled
// before the return. They hold plain pointers to views inside the returned section and must not be
// used once those views are gone.
CView* PlugEd::buildPartEditSection(const CRect& size, CControlListener* listener,
                                    TrueTypeFont* font, VGEditor* editor, CFrame* frame, Plug* plug,
                                    std::array<MIDIEnableTable*, kParts>& tables,
                                    std::array<EnvelopeGraph*, kParts>& ampGraphs,
                                    std::array<EnvelopeGraph*, kParts>& filterGraphs) {
    const Kit kit = kitOf(listener, font, editor, frame, plug);
    CGViewContainer* section = sectionContainer(size, frame);
    const float width = size.getWidth();
    const float height = size.getHeight();
    // Index 0 must be the amplifier and 1 the filter, as in kPartEnvelopes, or the graphs would
    // land in each other's array.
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
                    // With a stride of 50, the third part's BANK row gets kPart1Bank + 100, while
                    // its SOUND row, marked kObjectTag, gets kPart1PatchName + 2. soundMenuCommand
                    // subtracts kPart1PatchName again to find the part.
                    addRows(kit, *box, kFirstRowTop, w, plan.rows,
                            {0, kPartParams.stride, part, kPart1PatchName});
                    break;
                case BoxContent::PartEnvelope:
                    addStrip(kit, *box, w, kPartEnvPage, kPartEnvelopeStrip);
                    addPartEnvelopes(kit, *box, w, h, part, graphs);
                    break;
                case BoxContent::PartMidi:
                    tables[std::size_t(part)] = addMidiTable(kit, *box, w, h, part);
                    break;
            }
        }
    }
    return section;
}

// The shared builder takes the profile as an extra first argument. The PageEditor qualifier is
// needed because this class's function of the same name hides the base one.
CView* PlugEd::buildLayerEditSection(const CRect& size, CControlListener* listener,
                                     TrueTypeFont* font, VGEditor* editor, CFrame* frame,
                                     Plug* plug,
                                     std::array<std::vector<EnvelopeGraph*>, kLayers>& graphs) {
    return PageEditor::buildLayerEditSection(pageProfile(), size, listener, font, editor, frame,
                                             plug, graphs);
}

// Adds only the rack's profile; rowKinds, sound and rowTags go on to the shared builder unchanged.
CView* PlugEd::buildInsertFXSection(const CRect& size, CControlListener* listener,
                                    TrueTypeFont* font, VGEditor* editor, CFrame* frame, Plug* plug,
                                    std::vector<bool>& rowKinds, bool sound,
                                    std::vector<std::int32_t>* rowTags) {
    return PageEditor::buildInsertFXSection(pageProfile(), size, listener, font, editor, frame,
                                            plug, rowKinds, sound, rowTags);
}

}  // namespace tobrace
