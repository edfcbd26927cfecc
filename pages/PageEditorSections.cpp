// The two control sections both products' layouts leave to code: the layer editor (sixteen pages
// of eight boxes, one page per layer) and the insert-effect editor (one page per algorithm, for
// the first insert effect or the sound's), and the pieces every code-built section is made of.
//
// The layer tables name their parameters by layer column (the same in both products) and the
// waveform menu as the layer's own control tag; the profile gives the product's first layer id,
// its tags of the pages, strips and section menus and its insert-effect blocks.
//
// GUI thread only, inside the layout build.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "device/DevicePlug.h"
#include "device/InsertFX.h"
#include "editor/EditorGlobals.h"
#include "faces/CGViewContainer.h"
#include "kit/gui/CFrame.h"
#include "pages/LayerColumns.h"
#include "pages/PageEditor.h"
#include "pages/SectionParts.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/CTTText.h"
#include "widgets/DrawingServices.h"
#include "widgets/DynamicMenu.h"
#include "widgets/EnvelopeGraph.h"
#include "widgets/QorSelectorButtonStrip.h"
#include "widgets/nKickButton.h"
#include "widgets/nPage.h"
#include "widgets/nQorControlText.h"
#include "widgets/nQorDualControlText.h"
#include "widgets/roundEdgedFrame.h"

namespace pagesections {

namespace {

// ---- Looks -------------------------------------------------------------------------------------

constexpr float kStripInset = 2.0f;  // the strip's distance from the box's sides
constexpr float kStripHeight = 24.0f;
constexpr float kGraphMargin = 16.0f;
constexpr float kGraphTop = 14.0f;
constexpr float kTitleInset = 11.0f;

// The box colours are the layout's own (0xRRGGBB as the frames of the layout write them), so
// the code-built boxes match the boxes around them.
constexpr std::uint32_t kBoxStroke = opaqueKitColour(0x402e16);
constexpr std::uint32_t kBoxFill = opaqueKitColour(0x0d0b09);
constexpr std::uint32_t kHeaderFill = opaqueKitColour(0x20170b);
// From here on the colours are full 0xAARRGGBB values with the 0xff alpha already in place, so
// they bypass opaqueKitColour, unlike the three box colours above.
constexpr std::uint32_t kTitleColour = 0xffbe8f57u;
constexpr std::uint32_t kMenuButtonColour = 0xff426f9bu;
constexpr std::uint32_t kMenuButtonOffColour = 0xff808080u;
// A private-use code point: it draws as a menu symbol only if the font given to the button, the
// kit's own, carries a glyph there.
constexpr const char* kMenuGlyph = "\xEF\x83\x8A";  // U+F0CA
constexpr std::uint32_t kStripOnText = 0xffccccccu;
constexpr std::uint32_t kStripOffText = 0xff8bafc6u;
constexpr std::uint32_t kStripFace = 0xff0b1720u;
constexpr std::int32_t kStripBottomBar = 0;
constexpr float kStripLabelOffset = -1.0f;
constexpr std::uint32_t kHeadingColour = 0xff3d4d59u;

// The normalised size of one step of the parameter, 0 for a parameter without steps.
void stepsOf(const Kit& kit, std::int32_t id, float& stepSize, std::int32_t& stepCount) {
    // Both outputs are zeroed before the early return, so a build without a plug, or a row with a
    // negative id, yields a stepless control and not uninitialised values.
    stepSize = 0.0f;
    stepCount = 0;
    if (!kit.plug || id < 0) return;
    stepCount = kit.plug->getParameterNumSteps(id);
    // Normalises the plain value one multiple above the minimum. As the minimum sits at 0, the
    // result is the width of one step: with a linear mapping, minimum -64, maximum 63 and multiple
    // 1, it passes -63 and gets 1/127.
    if (stepCount > 0)
        stepSize = kit.plug->plainToNormalized(
            id, kit.plug->getParameterMin(id) + float(kit.plug->getParameterStepMultiple(id)));
}

// The "LO" and "HI" headings over the dual rows' two values.
void addHeading(const Kit& kit, CViewContainer& into, float top, float width) {
    // Both headings are measured from the middle of the row, so they move with the box width: at
    // width 200 "LO" starts at 106 and "HI" at 161.
    const float half = width / 2.0f;
    into.addView(new CStaticTextLabel(rectAt(half + 6.0f, top, 37.0f, kRowHeight), "LO", kit.font,
                                      1, kit.smallSize, kHeadingColour));
    into.addView(new CStaticTextLabel(rectAt(half + 61.0f, top, 36.0f, kRowHeight), "HI", kit.font,
                                      1, kit.smallSize, kHeadingColour));
}

// Counts the separators and adds one, so "LFO\\nNOISE" gives 2 and an empty string gives 1. The
// separator is the two characters backslash and n, not a line feed, which is why the search moves
// on by 2 after a hit. The labels must not be null.
std::int32_t countEntries(const char* labels) {
    std::int32_t count = 1;
    for (const char* at = labels; (at = std::strstr(at, "\\n")) != nullptr; at += 2) ++count;
    return count;
}

// Works in place up to the terminating zero. The cast to unsigned char is needed because
// std::toupper is undefined for negative values, which a plain char above 127 can be.
void toUpper(char* text) {
    for (char* c = text; *c; ++c) *c = char(std::toupper(static_cast<unsigned char>(*c)));
}

}  // namespace

// ---- The pieces --------------------------------------------------------------------------------

Kit kitOf(CControlListener* listener, TrueTypeFont* font, VGEditor* editor, CFrame* frame,
          DevicePlug* plug) {
    // The two text sizes are read once here, so the controls built from one kit agree on their
    // size even if the globals change during the build. The values must stay in the order of Kit's
    // members.
    return {listener,
            font,
            editor,
            frame,
            plug,
            std::int32_t(standardTextSize.load()),
            std::int32_t(smallTextSize.load())};
}

// CRect takes edges, not a size; this helper lets the layout code give width and height instead.
CRect rectAt(float left, float top, float width, float height) {
    return CRect(left, top, left + width, top + height);
}

// Builds a row but adds it to no container: the caller has to do that. The id doubles as the menu
// tag for a dynamic menu, while other kinds get -1. The gesture tag is separate from the id
// because the insert-effect rows pass -1 for it and the layer rows pass their id.
nQorControlText* makeRow(const Kit& kit, const CRect& r, const char* caption, std::int32_t id,
                         RowKind kind, const char* labels, float colonX, std::int32_t gestureTag) {
    float stepSize = 0.0f;
    std::int32_t stepCount = 0;
    stepsOf(kit, id, stepSize, stepCount);
    const std::int32_t menuTag = kind == kDynamicMenu ? id : -1;
    auto* row = new nQorControlText(r, kit.listener, id, kit.frame, kit.editor, kit.font, caption,
                                    kind, labels, false, stepSize, stepCount, colonX, menuTag,
                                    gestureTag, kit.textSize);
    // The value control's class depends on the row kind, so the cast is checked and a control that
    // is not a DynamicMenu is left as it is.
    if (kind == kDynamicMenu)
        if (auto* menu = dynamic_cast<DynamicMenu*>(row->getValueControl()))
            menu->setWheelOff(false);
    return row;
}

// Lays the rows out from `top` downwards, one kRowHeight each, and turns the table's columns into
// parameter ids through `ids`. The same tables can thus serve any layer, with only `ids` changing.
void addRows(const Kit& kit, CViewContainer& into, float top, float width,
             std::span<const Row> rows, const RowIds& ids) {
    float y = top;
    for (const Row& row : rows) {
        const CRect r = rectAt(0.0f, y, width, kRowHeight);
        const std::int32_t id = ids.of(row.id);
        if (row.kind == kHeading) {
            addHeading(kit, into, y, width);
        } else if (row.kind == kDual) {
            // A dual row is built from its low parameter alone, and the step values are those of
            // the low parameter too. The static_asserts after the control table keep the high
            // column right behind the low one.
            float stepSize = 0.0f;
            std::int32_t stepCount = 0;
            stepsOf(kit, id, stepSize, stepCount);
            into.addView(new nQorDualControlText(r, kit.listener, id, -1, kit.frame, kit.editor,
                                                 kit.font, row.caption, false, stepSize, stepCount,
                                                 -1, false));
        } else if (row.kind != kEmpty) {
            into.addView(makeRow(kit, r, row.caption, id, row.kind, row.labels, 0.0f, id));
        }
        // Advances for headings and empty rows as well, so an empty row leaves a gap of one row.
        // In the filter modulation table the fourth entry is empty and "F2 ENV 2 AMT" lands at top
        // + 4 * kRowHeight.
        y += kRowHeight;
    }
}

// The returned frame has already been added to `into`; callers only put their contents in it.
// Children use coordinates relative to the box, which is why the header starts at 0, 0 whatever
// the position of `r`. The title must not be null, since it initialises a std::string.
roundEdgedFrame* addBox(const Kit& kit, CViewContainer& into, const CRect& r, const char* title,
                        std::int32_t menuTag) {
    auto* box = new roundEdgedFrame(r, kit.frame, -1, kBoxStroke, kBoxFill, 3, 0);
    into.addView(box);
    const float width = r.getWidth();
    auto* header = new roundEdgedFrame(rectAt(0.0f, 0.0f, width, kHeaderHeight), kit.frame, -1,
                                       kBoxStroke, kHeaderFill, 3, 0);
    box->addView(header);
    std::string upper = title;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    header->addView(
        new CStaticTextLabel(CRect(kTitleInset, 0.0f, width - kTitleInset, kHeaderHeight),
                             upper.c_str(), kit.font, 0, kit.textSize, kTitleColour));
    // The section menu button hangs on the right edge, so it follows the box width: at width 200
    // it spans 181 to 195. Its tag is what tells one box's menu from another's.
    header->addView(new nTTKickButton(CRect(width - 19.0f, 3.0f, width - 5.0f, 23.0f), kit.listener,
                                      menuTag, kit.font, kMenuGlyph, float(kit.textSize),
                                      kMenuButtonColour, kMenuButtonOffColour, kTextCentre));
    return box;
}

// The button count is derived from the labels, so the two cannot disagree. The pages switched by
// the strip must be added with the same tag, numbered from 0 in label order.
void addStrip(const Kit& kit, CViewContainer& box, float width, std::int32_t tag,
              const char* labels) {
    // Starts one unit above the header's lower edge, so strip and header overlap by that unit and
    // leave no gap.
    box.addView(new QorSelectorButtonStrip(
        rectAt(kStripInset, kHeaderHeight - 1.0f, width - 2.0f * kStripInset, kStripHeight),
        kit.listener, tag, countEntries(labels), labels, kit.font, kStripOnText, kStripOffText,
        kStripFace, kStripBottomBar, kit.smallSize, kStripLabelOffset, kStripFace));
}

// Pages that share a tag form one set, and `number` is the value of that tag's control at which
// the page belongs on screen. The page is added here, so callers only fill it.
nPage* addPage(CViewContainer& into, const CRect& r, CFrame* frame, std::int32_t tag, int number) {
    auto* page = new nPage(r, frame, tag, number);
    into.addView(page);
    return page;
}

// `bottomGap` is measured up from the bottom of the page and keeps room for the parameter rows
// under the graph. The caller still has to add the points.
EnvelopeGraph* addGraph(const Kit& kit, CViewContainer& page, float width, float height,
                        float bottomGap, std::int32_t tag) {
    auto* graph =
        new EnvelopeGraph(CRect(kGraphMargin, kGraphTop, width - kGraphMargin, height - bottomGap),
                          kit.listener, tag, kit.plug);
    page.addView(graph);
    return graph;
}

// Fills column by column with two boxes in each, so even indices are in the upper row and odd ones
// in the lower: index 5 is column 2, lower row. `width` and `height` are those of the whole
// section.
CRect boxRect(float width, float height, int columns, int index) {
    const float boxWidth = std::floor(width / float(columns));
    const float boxHeight = std::floor(height / 2.0f);
    const int column = index / 2;
    const int row = index % 2;
    // The pitch is one unit less than the box size, so neighbouring boxes overlap by one unit and
    // their borders fall on the same line instead of doubling.
    CRect r = rectAt((boxWidth - 1.0f) * float(column), (boxHeight - 1.0f) * float(row), boxWidth,
                     boxHeight);
    // The last column takes up what the rounding and the overlaps left over. With width 802 and
    // four columns a box is 200 wide, the last starts at 597 and would end at 797; it is stretched
    // to 802. The lower row is treated alike.
    if (column == columns - 1) r.right = width;
    if (row == 1) r.bottom = height;
    return r;
}

CGViewContainer* sectionContainer(const CRect& size, CFrame* frame) {
    auto* container = new CGViewContainer(size, frame);
    container->setTransparency(true);
    return container;
}

namespace {

// ---- The layer section -------------------------------------------------------------------------

#define QV_TRACK_STEPS                                                                         \
    "-2\\n-15/8\\n-7/4\\n-13/8\\n-3/2\\n-11/8\\n-5/4\\n-9/8\\n-1\\n-7/8\\n-3/4\\n-5/8\\n"      \
    "-1/2\\n-3/8\\n-1/4\\n-1/8\\nOFF\\n+1/8\\n+1/4\\n+3/8\\n+1/2\\n+5/8\\n+3/4\\n+7/8\\n+1\\n" \
    "+9/8\\n+5/4\\n+11/8\\n+3/2\\n+13/8\\n+7/4\\n+15/8\\n+2"
// The shared steps run from -2 to +2 in eighths, 33 entries with OFF in the middle at index 16.
// Key tracking adds a 34th entry at the end, so the indices of the common ones are the same in
// both lists.
constexpr const char* kKeyTrackList = QV_TRACK_STEPS "\\nPITCH TABLE";
constexpr const char* kFilterTrackList = QV_TRACK_STEPS;
#undef QV_TRACK_STEPS
constexpr const char* kSyncList = QV_SECTION_SYNC_STEPS;
// Shared by the source rows of the wave, pitch, filter, LFO and output modulation tables, so an
// edit here changes the menus of them all.
constexpr const char* kModSourceList =
    "OFF\\nFULL AMT\\nLFO\\nSTEPPED\\nSMOOTH\\nENV 1\\nENV 2\\nENV 3\\nVELOCITY\\nVEL+PRESS\\n"
    "MIDI KEY\\nKEYBOARD\\nPRESSURE\\nPITCH WHEEL\\nMOD WHEEL\\nWHL+PRESS\\nFT PEDAL\\nSUSTAIN\\n"
    "SOSTENTO\\nSYS CTRL 1\\nSYS CTRL 2\\nSYS CTRL 3\\nSYS CTRL 4";
constexpr const char* kEnvModeList = "NORMAL\\nFINISH\\nREPEAT";
constexpr const char* kVelCurveList =
    "QUICK RISE\\nCONVEX 1\\nCONVEX 2\\nCONVEX 3\\nLINEAR\\nCONCAVE 1\\nCONCAVE 2\\nCONCAVE 3\\n"
    "CONCAVE 4\\nLATE RISE";

// The first row has kObjectTag in place of a layer column; RowIds carries the profile's waveform
// tag for it. It is also the only dynamic menu among the layer tables.
constexpr Row kWaveformRows[] = {
    {"WAVEFORM", kObjectTag, kDynamicMenu},
    {"DIRECTION", kLayerColWaveformDir, kButton, "FORWARD\\nBACKWARD"},
    {"START", kLayerColWaveformStart, kFader},
    {"SHIFT MODE", kLayerColWaveformShiftMode, kMenu,
     "OFF\\nSHIFT ALL\\nSTRETCH\\nPICK ONE\\nSHIFT VEL"},
    {"SHIFT AMT", kLayerColWaveformShiftAmt, kBipolar},
};
constexpr Row kPitchRows[] = {
    {"SEMI", kLayerColSemi, kNumberUnit},
    {"FINE", kLayerColFine, kNumberUnit},
    {"GLIDE", kLayerColGlideMode, kButton, kOffOn},
    {"GLIDE TIME", kLayerColGlideTime, kFader},
    {"KEY TRACK", kLayerColKeyTrack, kMenu, kKeyTrackList},
    {"PB ENABLE", kLayerColPBEnable, kButton, kOffOn},
};
constexpr Row kFilterRows[] = {
    {"CUTOFF 1", kLayerColFilt1Cutoff, kFader},
    {"CUTOFF 2", kLayerColFilt2Cutoff, kFader},
    {"MODE", kLayerColFilterMode, kMenu, "2LP/2HP\\n3LP/1HP\\n2LP/2LP\\n3LP/1LP"},
    {"LINK", kLayerColFilterLink, kButton, kOffOn},
    {"F1 KBD TRK", kLayerColFilt1KbdTrack, kMenu, kFilterTrackList},
    {"F1 TRK KEY", kLayerColFilt1Breakpoint, kNumber},
    {"F2 KBD TRK", kLayerColFilt2KbdTrack, kMenu, kFilterTrackList},
    {"F2 TRK KEY", kLayerColFilt2Breakpoint, kNumber},
};
// The heading row has neither caption nor column. It must stay directly above the dual rows,
// because "LO" and "HI" label the two values of the rows under it.
constexpr Row kControlRows[] = {
    {"TRIG MODE", kLayerColTrigMode, kButton, "KEY UP\\nKEY DOWN"},
    {"SUS ENABLE", kLayerColSustainEnable, kButton, kOffOn},
    {"KEY GROUP", kLayerColKeyGroup, kNumber},
    {"TRIG CTRL", kLayerColTrigCtrl, kNumber},
    {nullptr, -1, kHeading},
    {"KEY", kLayerColKbdLoThresh, kDual},
    {"VELOCITY", kLayerColKbdLoNoteOnVel, kDual},
    {"CTRL", kLayerColCtrlLoThresh, kDual},
};
// The dual rows name only the low column, so nothing in the table would show it if a high column
// were moved away. These asserts turn such a change into a build error.
static_assert(kLayerColKbdHiThresh == kLayerColKbdLoThresh + 1);
static_assert(kLayerColKbdHiNoteOnVel == kLayerColKbdLoNoteOnVel + 1);
static_assert(kLayerColCtrlHiThresh == kLayerColCtrlLoThresh + 1);
constexpr Row kLfoRows[] = {
    {"WAVEFORM", kLayerColLFOWave, kMenu,
     "TRIANGLE\\nSINE+TRI\\nSINE\\nPOS TRI\\nPOS SINE\\nSAWTOOTH\\nSQUARE"},
    {"DEPTH", kLayerColLFODepth, kFader},
    {"RATE", kLayerColLFORate, kFader},
    {"SYNC", kLayerColLFOTimebase, kMenu, kSyncList},
    {"DELAY", kLayerColLFODelay, kFader},
    {"RETRIGGER", kLayerColLFORetrigger, kButton, kOffOn},
    {"PHASE", kLayerColLFOPhase, kFader},
};
constexpr Row kNoiseRows[] = {
    {"RATE", kLayerColNoiseRate, kFader},
    {"SYNC", kLayerColNoiseSync, kMenu, kOffOn},
};

constexpr Row kModWaveRows[] = {
    {"MOD SRC", kLayerColWaveformModSrc, kMenu, kModSourceList},
    {"MOD AMT", kLayerColWaveformModAmt, kBipolar},
};
constexpr Row kModPitchRows[] = {
    {"ENV 1 AMT", kLayerColPitchEnv1Amt, kBipolar},
    {"LFO AMT", kLayerColPitchLFOAmt, kFader},
    {"MOD SRC", kLayerColPitchModSrc, kMenu, kModSourceList},
    {"MOD AMT", kLayerColPitchModAmt, kBipolar},
    {"MOD RANGE", kLayerColPitchModRange, kNumber},
};
// The empty row separates the two filters. It takes up a row's height, so it counts when judging
// whether the table still fits the box.
constexpr Row kModFilterRows[] = {
    {"F1 ENV 2 AMT", kLayerColFilt1Env2Amt, kFader},
    {"F1 MOD SRC", kLayerColFilt1ModSrc, kMenu, kModSourceList},
    {"F1 MOD AMT", kLayerColFilt1ModAmt, kBipolar},
    kEmptyRow,
    {"F2 ENV 2 AMT", kLayerColFilt2Env2Amt, kFader},
    {"F2 MOD SRC", kLayerColFilt2ModSrc, kMenu, kModSourceList},
    {"F2 MOD AMT", kLayerColFilt2ModAmt, kBipolar},
};
constexpr Row kModLfoRows[] = {
    {"DEPTH SRC", kLayerColLFODepthModSrc, kMenu, kModSourceList},
    {"DEPTH AMT", kLayerColLFODepthModAmt, kBipolar},
    {"RATE SRC", kLayerColLFORateModSrc, kMenu, kModSourceList},
    {"RATE AMT", kLayerColLFORateModAmt, kBipolar},
};
constexpr Row kModOutputRows[] = {
    {"VOL MOD SRC", kLayerColAmpModSrc, kMenu, kModSourceList},
    {"VOL MOD AMT", kLayerColAmpModAmt, kBipolar},
    {"PAN MOD SRC", kLayerColPanModSrc, kMenu, kModSourceList},
    {"PAN MOD AMT", kLayerColPanModAmt, kBipolar},
};

// The modulation rows of envelope 1; envelope e adds kEnvelopeStride to each column and writes
// its number where the caption has '#'.
constexpr std::int32_t kEnvelopeStride = kLayerColEnv2AtkTime - kLayerColEnv1AtkTime;
// Envelope ids are computed by multiplying the stride, which is right only if envelopes 2 and 3
// are equally far apart. The assert checks both distances, 15 and 30.
static_assert(kEnvelopeStride == 15 && kLayerColEnv3AtkTime == kLayerColEnv1AtkTime + 30);
constexpr Row kEnvelopeModRows[] = {
    {"ENV # LVL VEL", kLayerColEnv1LvlVel, kFader},
    {"ENV # ATK VEL", kLayerColEnv1AtkVel, kFader},
    {"ENV # KEY SC", kLayerColEnv1KeyScale, kFader},
    {"ENV # MODE", kLayerColEnv1Mode, kMenu, kEnvModeList},
    {"E# VEL CURVE", kLayerColEnv1VelCurve, kMenu, kVelCurveList},
    {"E# REL MOD", kLayerColEnv1RlsModAmt, kBipolar},
};

constexpr Row kOutputRows[] = {
    {"VOLUME", kLayerColVol, kFader},
    {"PAN", kLayerColPan, kBipolar},
    {"DELAY", kLayerColDelay, kNumberUnit},
    {"ROLLOFF MDE", kLayerColRoloffMode, kMenu, "OFF\\nBELOW\\nABOVE"},
    {"ROLLOFF SLPE", kLayerColRoloffSlope, kFader},
    {"ROLLOFF KEY", kLayerColRoloffKey, kNumber},
    {"VOICE MODE", kLayerColVoiceMode, kButton, "POLY\\nMONO"},
};

// A sub-page of a box with a selector strip; nestedEnvelopeRows: the sub-page instead holds one
// nested page per envelope (on the envelope strip's tag) with the envelope's own rows.
struct SubPage {
    // Left empty when nestedEnvelopeRows is set, as those rows need a caption and an id per
    // envelope and come from kEnvelopeModRows.
    std::span<const Row> rows;
    bool nestedEnvelopeRows = false;
};
constexpr SubPage kLfoNoisePages[] = {{kLfoRows}, {kNoiseRows}};
// The position in this array is the page number, so the order has to match the strip labels WAV,
// PIT, FLT, LFO, ENV, OUT. The fifth entry has no rows of its own and asks for the nested envelope
// pages.
constexpr SubPage kModPages[] = {
    {kModWaveRows}, {kModPitchRows}, {kModFilterRows}, {kModLfoRows}, {{}, true}, {kModOutputRows},
};

// The boxes in layout order; box i's section menu is the profile's first section menu tag + i.
enum class Strip { None, LfoNoise, Modulation, Envelope };
// A box is filled in one of three ways: directly from `rows`, from `subPages` switched by a strip,
// or by addLayerEnvelopes when the strip is Envelope. The envelope box therefore leaves both
// `rows` and `subPages` empty.
struct Box {
    const char* title;
    std::span<const Row> rows = {};
    Strip strip = Strip::None;
    const char* stripLabels = nullptr;
    std::span<const SubPage> subPages = {};
};
// The order decides both position and menu tag. As boxRect fills by columns, WAVEFORM stands above
// PITCH and FILTER above CONTROL; swapping two entries would also swap their section menu tags.
constexpr Box kLayerBoxes[] = {
    {"WAVEFORM", kWaveformRows},
    {"PITCH", kPitchRows},
    {"FILTER", kFilterRows},
    {"CONTROL", kControlRows},
    {"LFO & NOISE", {}, Strip::LfoNoise, "LFO\\nNOISE", kLfoNoisePages},
    {"MODULATION", {}, Strip::Modulation, "WAV\\nPIT\\nFLT\\nLFO\\nENV\\nOUT", kModPages},
    {"ENVELOPE", {}, Strip::Envelope, "ENV 1\\nENV 2\\nENV 3"},
    {"OUTPUT", kOutputRows},
};
static_assert(std::size(kLayerBoxes) == PageProfile::kLayerSections);

// The envelope box's sub-pages (after the empty page 0): the offsets from the envelope's attack
// time of the parameters each shows, and their captions after "ENV <n> ".
struct EnvelopeStage {
    std::int32_t offsets[2];  // -1: none
    const char* captions[2];
};
// Even offsets are times and odd ones levels, from attack at 0 and 1 to release at 8, which has a
// time only. The order is also the order of the graph's points and of the sub-pages, so both stay
// in step with this table.
constexpr EnvelopeStage kEnvelopeStages[] = {
    {{0, 1}, {"ATTACK TIME", "ATTACK LVL"}},   {{2, 3}, {"DECAY 1 TIME", "DECAY 1 LVL"}},
    {{4, 5}, {"DECAY 2 TIME", "DECAY 2 LVL"}}, {{6, 7}, {"DECAY 3 TIME", "SUSTAIN"}},
    {{8, -1}, {"RELEASE TIME", nullptr}},
};
// Ties the last offset of the table to the real column, so a parameter inserted between attack and
// release stops the build.
static_assert(kLayerColEnv1RelTime == kLayerColEnv1AtkTime + 8);
constexpr std::int32_t kLayerEnvelopes = 3;
// Given to each of the five stages' points, so the shares add up to 1. Another stage in the table
// needs a smaller value here.
constexpr float kFifth = 0.2f;

// What the layer builder reads of the profile.
struct LayerPlan {
    // Held by reference: a plan must not outlive the profile. The builder makes one per layer and
    // drops it at the end of that layer's turn.
    const PageProfile& profile;
    std::int32_t layer;

    RowIds ids() const {
        return {profile.layers.first, profile.layers.stride, layer, profile.layerWaveform1};
    }
    // Both the strip and its sub-pages get their tag from here, which keeps them paired. The tags
    // do not depend on the layer, so the strips and sub-pages of different layers share them. A
    // box without a strip gives -1.
    std::int32_t stripTag(Strip strip) const {
        switch (strip) {
            case Strip::LfoNoise:
                return profile.layerLFONoisePageTag;
            case Strip::Modulation:
                return profile.layerModPageTag;
            case Strip::Envelope:
                return profile.layerEnvPageTag;
            case Strip::None:
                break;
        }
        return -1;
    }
    // The id of envelope e's parameter `column` (an envelope 1 column) in this layer.
    std::int32_t envelopeId(std::int32_t column, std::int32_t e) const {
        // The envelope offset is added to the column before the layer is applied: for e = 2 the
        // column moves on by 30 and is then resolved as any other column of this layer.
        return ids().of(column + kEnvelopeStride * e);
    }
};

// The envelope rows of layer envelope e (the modulation box's "ENV" sub-page).
void addEnvelopeModRows(const Kit& kit, const LayerPlan& plan, CViewContainer& into, float width,
                        std::int32_t e) {
    // Done here and not through addRows because caption and id both change with the envelope.
    float y = kSubPageRowTop;
    for (const Row& row : kEnvelopeModRows) {
        std::string caption = row.caption;
        // Makes "ENV # MODE" into "ENV 3 MODE" for e = 2. It writes one character, so it holds for
        // up to nine envelopes.
        std::replace(caption.begin(), caption.end(), '#', char('1' + e));
        const std::int32_t id = plan.envelopeId(row.id, e);
        into.addView(makeRow(kit, rectAt(0.0f, y, width, kRowHeight), caption.c_str(), id, row.kind,
                             row.labels, 0.0f, id));
        y += kRowHeight;
    }
}

// Box 6: the layer's three envelopes, each a page of its graph and its stage sub-pages.
void addLayerEnvelopes(const Kit& kit, const LayerPlan& plan, CViewContainer& box, float width,
                       float height, std::vector<EnvelopeGraph*>& graphs) {
    const PageProfile& profile = plan.profile;
    const CRect pageRect(0.0f, kEnvelopePageTop, width, height);
    const float pageHeight = pageRect.getHeight();
    // Drops whatever the caller's vector held and gives it one slot per envelope, so the indexed
    // writes below are within bounds.
    graphs.assign(std::size_t(kLayerEnvelopes), nullptr);
    for (std::int32_t e = 0; e < kLayerEnvelopes; ++e) {
        nPage* page = addPage(box, pageRect, kit.frame, profile.layerEnvPageTag, e);
        // The id of this envelope's attack time. The stage offsets are added to this id and not to
        // a column, which relies on neighbouring columns having neighbouring ids.
        const std::int32_t b = plan.envelopeId(kLayerColEnv1AtkTime, e);
        // The graph carries the tag of the stage sub-pages, so a choice made in the graph and the
        // page shown below it belong to the same control. The gap of 57 puts its lower edge 5
        // units above the band of rows, which starts 52 from the bottom.
        EnvelopeGraph* graph =
            addGraph(kit, *page, width, pageHeight, 57.0f, profile.layerEnvParamPageTag);
        for (const EnvelopeStage& stage : kEnvelopeStages) {
            const bool level = stage.offsets[1] >= 0;
            // A stage without a level passes -1 as the level's id and 0 as its last value, so the
            // release point has only a time to edit.
            graph->addPoint(b + stage.offsets[0], level ? b + stage.offsets[1] : -1, 0.0f, 0.0f,
                            kFifth, level ? 1.0f : 0.0f);
        }
        // The graph is already in the page's view tree; the vector only gives the caller a second
        // way to reach it.
        graphs[std::size_t(e)] = graph;
        const CRect band(0.0f, pageHeight - 52.0f, width, pageHeight - 12.0f);
        // Page 0 has no rows and stands for no stage, so the stages count from 1: attack is page 1
        // and release page 5. All six pages occupy the same band.
        addPage(*page, band, kit.frame, profile.layerEnvParamPageTag, 0);
        int number = 1;
        for (const EnvelopeStage& stage : kEnvelopeStages) {
            nPage* sub = addPage(*page, band, kit.frame, profile.layerEnvParamPageTag, number++);
            for (int i = 0; i < 2; ++i) {
                // Release has no second parameter; without this check its null caption would reach
                // snprintf and -1 would be added to the id.
                if (stage.offsets[i] < 0) continue;
                char caption[64];
                std::snprintf(caption, sizeof caption, "ENV %d %s", int(e + 1), stage.captions[i]);
                const std::int32_t id = b + stage.offsets[i];
                // The time goes on the first line and the level on the second. These captions are
                // longer than the table ones, so a caption width is passed where other rows pass
                // 0.
                sub->addView(makeRow(kit, rectAt(0.0f, kRowHeight * float(i), width, kRowHeight),
                                     caption, id, kNumber, nullptr, kEnvelopeCaptionWidth, id));
            }
        }
    }
}

// The boxes with a strip: one sub-page per strip button.
void addSubPages(const Kit& kit, const LayerPlan& plan, CViewContainer& box, const Box& boxPlan,
                 float width, float height) {
    // One tag for the whole set; the running number gives the sub-pages their place behind the
    // strip's buttons, starting at 0.
    const std::int32_t tag = plan.stripTag(boxPlan.strip);
    const CRect subRect(0.0f, kSubPageTop, width, height);
    int number = 0;
    for (const SubPage& sub : boxPlan.subPages) {
        nPage* subPage = addPage(box, subRect, kit.frame, tag, number++);
        if (!sub.nestedEnvelopeRows) {
            addRows(kit, *subPage, kSubPageRowTop, width, sub.rows, plan.ids());
            continue;
        }
        // Follows the envelope chosen in the envelope box.
        for (std::int32_t e = 0; e < kLayerEnvelopes; ++e) {
            // Uses the envelope strip's tag and not this box's own, so one choice switches the
            // graph page in the envelope box and these rows together. The rectangle starts at 0, 0
            // because it is relative to the sub-page.
            nPage* nested = addPage(*subPage, CRect(0, 0, width, subRect.getHeight()), kit.frame,
                                    plan.profile.layerEnvPageTag, e);
            addEnvelopeModRows(kit, plan, *nested, width, e);
        }
    }
}

// ---- The insert-effect section -----------------------------------------------------------------

// Parameter kinds of the algorithms and the controls they get.
struct InsertKind {
    // Matched against the display code that getInsertFXDisplayCode returns for a parameter.
    std::int32_t kind;
    RowKind row;
    const char* labels;
};
// The labels are in value order, so they must not be sorted or turned round: kind 23 has ON first.
// The number kinds need no labels.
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
    // The first match wins, so a kind listed twice would use only its earlier entry.
    for (const InsertKind& entry : kInsertKinds)
        if (entry.kind == kind) return entry;
    return {kind, kNumberUnit, nullptr};
}

}  // namespace

}  // namespace pagesections

using namespace pagesections;

// Builds the complete view tree for all layers at once; switching layers later only changes the
// page shown. `graphs` receives one vector per layer, filled while the envelope box is built. The
// returned container is attached to nothing here, which is left to the caller.
CView* PageEditor::buildLayerEditSection(const PageProfile& profile, const CRect& size,
                                         CControlListener* listener, TrueTypeFont* font,
                                         VGEditor* editor, CFrame* frame, DevicePlug* plug,
                                         std::array<std::vector<EnvelopeGraph*>, kLayers>& graphs) {
    const Kit kit = kitOf(listener, font, editor, frame, plug);
    CGViewContainer* section = sectionContainer(size, frame);
    const float width = size.getWidth();
    const float height = size.getHeight();
    for (std::int32_t layer = 0; layer < kLayers; ++layer) {
        const LayerPlan plan{profile, layer};
        // The page number is the zero-based layer, so the control behind selectedLayerTag has to
        // deliver zero-based values as well.
        nPage* page =
            addPage(*section, CRect(0, 0, width, height), frame, profile.selectedLayerTag, layer);
        for (int i = 0; i < int(std::size(kLayerBoxes)); ++i) {
            const Box& boxPlan = kLayerBoxes[i];
            const CRect r = boxRect(width, height, 4, i);
            roundEdgedFrame* box =
                addBox(kit, *page, r, boxPlan.title, profile.layerSectionMenuFirstTag + i);
            // Taken from the rectangle and not computed again, because boxRect stretches the last
            // column and the lower row.
            const float w = r.getWidth();
            const float h = r.getHeight();
            if (boxPlan.strip != Strip::None)
                addStrip(kit, *box, w, plan.stripTag(boxPlan.strip), boxPlan.stripLabels);
            // The envelope test has to come first: that box also has no sub-pages, so the second
            // branch would accept it and add its empty row list, leaving only the strip.
            if (boxPlan.strip == Strip::Envelope)
                addLayerEnvelopes(kit, plan, *box, w, h, graphs[std::size_t(layer)]);
            else if (boxPlan.subPages.empty())
                addRows(kit, *box, kFirstRowTop, w, boxPlan.rows, plan.ids());
            else
                addSubPages(kit, plan, *box, boxPlan, w, h);
        }
    }
    return section;
}

// Builds one page per algorithm with one row per parameter. `rowKinds` and, if given, `rowTags`
// get one entry per row in build order, so the same index means the same row in both. They are
// appended to and not cleared, so the caller decides what they hold beforehand.
CView* PageEditor::buildInsertFXSection(const PageProfile& profile, const CRect& size,
                                        CControlListener* listener, TrueTypeFont* font,
                                        VGEditor* editor, CFrame* frame, DevicePlug* plug,
                                        std::vector<bool>& rowKinds, bool sound,
                                        std::vector<std::int32_t>* rowTags) {
    const Kit kit = kitOf(listener, font, editor, frame, plug);
    CGViewContainer* section = sectionContainer(size, frame);
    const CRect pageRect(0, 0, size.getWidth(), size.getHeight());
    const int side = sound ? 1 : 0;
    const std::int32_t tag = profile.insertAlgoTags[side];
    const std::int32_t firstId = profile.insertFXLearn[side].firstTag;
    // An algorithm menu whose first entry is "none" delivers the algorithm plus one: its page 0
    // stays empty.
    const auto& none = profile.algorithmMenus;
    // Shifts the page numbers to suit the menu: algorithm 4 goes on page 5 if the tag is among
    // those with a "none" entry, and on page 4 if not.
    const int firstPage = std::find(none.begin(), none.end(), tag) != none.end() ? 1 : 0;
    if (firstPage == 1) addPage(*section, pageRect, frame, tag, 0);
    for (std::int32_t algorithm = 0; algorithm < kNumInsertFXAlgorithms; ++algorithm) {
        nPage* page = addPage(*section, pageRect, frame, tag, firstPage + algorithm);
        const std::int32_t count = getInsertFXParamCount(algorithm);
        for (std::int32_t i = 0; i < count; ++i) {
            // The algorithms' parameters lie one after another, so an id is the block's first id
            // plus the algorithm's start plus the index. With a first id of 500, a start of 12 and
            // i = 3 that is 515.
            const std::int32_t id = firstId + getInsertFXAlgorithmStart(algorithm) + i;
            // Starts as an empty string, so without a plug the row gets an empty caption and
            // toUpper still finds a terminator.
            char name[256] = "";
            if (plug) plug->getParameterName(id, name, sizeof name);
            toUpper(name);
            const InsertKind kind = insertKindOf(getInsertFXDisplayCode(algorithm, i));
            nQorControlText* row =
                makeRow(kit, rectAt(0.0f, kRowHeight * float(i), pageRect.getWidth(), kRowHeight),
                        name, id, kind.row, kind.labels, 0.0f, -1);
            // Only some value controls are text fields; for the others the cast gives null and
            // there is no typing to turn off.
            if (auto* text = dynamic_cast<CTTText*>(row->getValueControl()))
                text->setTextEntryDisabled(true);
            page->addView(row);
            // True only for the plain value texts, the fallback for kinds missing from
            // kInsertKinds. Adding a kind to that table as a menu, button or number thus also
            // turns its entry here to false.
            rowKinds.push_back(kind.row == kNumberUnit);
            if (rowTags) rowTags->push_back(id);
        }
    }
    return section;
}
