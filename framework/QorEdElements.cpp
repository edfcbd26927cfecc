// The framework's own elements: the name table, the shared attribute readers and the views the
// editor keeps of its layout. The makers live with their kind (Elements*.cpp, QorEdSettings.cpp).

#include <strings.h>

#include "core/PlugBase.h"
#include "editor/EditorGlobals.h"
#include "editor/TrueTypeFont.h"
#include "framework/Elements.h"
#include "framework/QorEd.h"

namespace {

// Turns the element names of a layout into views. QorEd::createControl looks the name up in this
// table, packs the arguments it was given into an ElementArgs and hands that to the maker found;
// an unknown name yields a null view. Makers can read attributes through the ElementArgs readers,
// which pass the attribute array to the editor's own parsers, so the editor pointer must be set
// before a reader runs. Rows are tried from the top without regard to case, so a row whose name
// differs from an earlier one only by case would never be reached.
const ElementFactory::Element kElements[] = {
    {"ControlBlock", &ElementFactory::makeControlBlock},
    {"ControlText", &ElementFactory::makeControlText},
    {"ControlNameText", &ElementFactory::makeControlNameText},
    {"MultiLineControlNameText", &ElementFactory::makeMultiLineControlNameText},
    {"ControlButton", &ElementFactory::makeControlButton},
    {"ControlMenu", &ElementFactory::makeControlMenu},
    {"DynamicControlMenu", &ElementFactory::makeDynamicControlMenu},
    {"DualControlText", &ElementFactory::makeDualControlText},
    {"LinkedControlText", &ElementFactory::makeLinkedControlText},
    {"SnappedLinkedControlText", &ElementFactory::makeSnappedLinkedControlText},
    {"ControlFader", &ElementFactory::makeControlFader},
    {"FilterControlBlock", &ElementFactory::makeFilterControlBlock},
    {"FilterControlBlock2", &ElementFactory::makeFilterControlBlock2},
    {"CTextValueButton", &ElementFactory::makeCTextValueButton},
    {"CTextValueButton2", &ElementFactory::makeCTextValueButton2},
    {"CTextValueButtonD", &ElementFactory::makeCTextValueButtonD},
    {"nStrokedTextValueButton", &ElementFactory::makeNStrokedTextValueButton},
    {"nStrokedTextValueButtonFS1", &ElementFactory::makeNStrokedTextValueButtonFS1},
    {"nStrokedTextValueButtonFS2", &ElementFactory::makeNStrokedTextValueButtonFS2},
    {"QorSelectorButtonStripFS1", &ElementFactory::makeQorSelectorButtonStripFS1},
    {"QorSelectorButtonStripFS2", &ElementFactory::makeQorSelectorButtonStripFS2},
    {"nBypassButton", &ElementFactory::makeNBypassButton},
    {"CTextValueKickButton", &ElementFactory::makeCTextValueKickButton},
    {"DashSeparatedValues", &ElementFactory::makeDashSeparatedValues},
    {"CTTText", &ElementFactory::makeCTTText},
    {"CTTTextMini", &ElementFactory::makeCTTTextMini},
    {"TextParam", &ElementFactory::makeTextParam},
    {"nOptionMenu", &ElementFactory::makeNOptionMenu},
    {"DynamicMenu", &ElementFactory::makeDynamicMenu},
    {"DynamicHeaderMenu", &ElementFactory::makeDynamicHeaderMenu},
    {"DragButton", &ElementFactory::makeDragButton},
    {"nSCListenSelector", &ElementFactory::makeNSCListenSelector},
    {"nFader", &ElementFactory::makeNFader},
    {"nFaderH", &ElementFactory::makeNFaderH},
    {"nTiled", &ElementFactory::makeNTiled},
    {"BigText", &ElementFactory::makeBigText},
    {"BigText2", &ElementFactory::makeBigText2},
    {"BigText3", &ElementFactory::makeBigText3},
    {"nLinkButton", &ElementFactory::makeNLinkButton},
    {"StaticTextLabel", &ElementFactory::makeStaticTextLabel},
    {"StaticTextLabelFS2", &ElementFactory::makeStaticTextLabelFS2},
    {"StaticTextLabelW", &ElementFactory::makeStaticTextLabelW},
    {"StaticTextLabelMini", &ElementFactory::makeStaticTextLabelMini},
    {"StaticTitleLabel", &ElementFactory::makeStaticTitleLabel},
    {"StaticTitleLabelFS2", &ElementFactory::makeStaticTitleLabelFS2},
    {"nDarken", &ElementFactory::makeNDarken},
    {"nDraggablePage", &ElementFactory::makeNDraggablePage},
    {"nTextDisplay", &ElementFactory::makeNTextDisplay},
    {"nPageR", &ElementFactory::makeNPageR},
    {"CPresetMenu", &ElementFactory::makeCPresetMenu},
    {"CPresetSubMenu", &ElementFactory::makeCPresetSubMenu},
    {"CTTPresetMenu", &ElementFactory::makeCTTPresetMenu},
    {"nKickButton2", &ElementFactory::makeNKickButton2},
    {"nTTKickButton", &ElementFactory::makeNTTKickButton},
    {"nTTLabelledKickButton", &ElementFactory::makeNTTLabelledKickButton},
    {"nStrokedTTKickButton", &ElementFactory::makeNStrokedTTKickButton},
    {"tiledButton", &ElementFactory::makeTiledButton},
    {"tiledMenu", &ElementFactory::makeTiledMenu},
    {"tiledKickButton", &ElementFactory::makeTiledKickButton},
    {"tiledMSButton", &ElementFactory::makeTiledMSButton},
    {"tiledSCMenu", &ElementFactory::makeTiledSCMenu},
    {"tiledSCMenuNM", &ElementFactory::makeTiledSCMenuNM},
    {"SOptionMenu", &ElementFactory::makeSOptionMenu},
    {"CopyToMenu", &ElementFactory::makeCopyToMenu},
    {"Section", &ElementFactory::makeSection},
    {"Separator", &ElementFactory::makeSeparator},
    {"SectionLabel", &ElementFactory::makeSectionLabel},
    {"nResizeBox", &ElementFactory::makeNResizeBox},
    {"nResizeBoxXY", &ElementFactory::makeNResizeBoxXY},
    {"LineFader", &ElementFactory::makeLineFader},
    {"VLineFader", &ElementFactory::makeVLineFader},
    {"MuteButton", &ElementFactory::makeMuteButton},
    {"CaliperSlider", &ElementFactory::makeCaliperSlider},
    {"TintableCaliperSlider", &ElementFactory::makeTintableCaliperSlider},
    {"CMeterText", &ElementFactory::makeCMeterText},
    {"CVU", &ElementFactory::makeCVU},
    {"CVUGR", &ElementFactory::makeCVUGR},
    {"CVUOut", &ElementFactory::makeCVUOut},
    {"AboutText", &ElementFactory::makeAboutText},
    {"RedLine", &ElementFactory::makeRedLine},
    {"nLogo", &ElementFactory::makeNLogo},
    {"nGrey", &ElementFactory::makeNGrey},
    {"ToolTips", &ElementFactory::makeToolTips},
    {"MouseoverTooltip", &ElementFactory::makeMouseoverTooltip},
    {"SliderTooltip", &ElementFactory::makeSliderTooltip},
    {"nRoundFrame", &ElementFactory::makeNRoundFrame},
    {"MidiPortSelect", &ElementFactory::makeMidiPortSelect},
    {"TableContainer", &ElementFactory::makeTableContainer},
    {"SetupWindow", &ElementFactory::makeSetupWindow},
    {"Preferences", &ElementFactory::makePreferences},
    {"CMovieButton3", &ElementFactory::makeCMovieButton3},
    {"nPage", &ElementFactory::makeNPage},
    {"nPageSelect", &ElementFactory::makeNPageSelect},
};

}  // namespace

// ---- Attribute readers
// ---------------------------------------------------------------------------

const char* ElementArgs::text(const char* attribute) const {
    // Like the readers below, this uses editor unchecked: an ElementArgs built by hand needs both
    // editor and attributes filled in first.
    return editor->getAttribute(attributes, attribute);
}
std::int32_t ElementArgs::integer(const char* attribute) const {
    return editor->getIntAttribute(attributes, attribute);
}
std::int32_t ElementArgs::hex(const char* attribute) const {
    return editor->getHexAttribute(attributes, attribute);
}
bool ElementArgs::flag(const char* attribute) const {
    return editor->getBoolAttribute(attributes, attribute);
}
CBitmap* ElementArgs::bitmap(const char* attribute) const {
    return editor->getBitmapAttribute(attributes, attribute);
}
// Unpacks a red-green-blue number, red highest, into an opaque colour: 0x336699 gives red 0x33,
// green 0x66 and blue 0x99, with alpha fixed at 255.
CColor ElementArgs::kitColour(const char* attribute) const {
    // Unsigned, so the shifts below bring in zeros even when the top bit is set. The narrowing
    // casts then keep one byte each, and bits 24 to 31 are dropped: 0x80336699 gives the same
    // colour as 0x336699.
    const auto value = static_cast<std::uint32_t>(hex(attribute));
    return CColor(static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                  static_cast<std::uint8_t>(value), 255);
}
// Returns the number as it stands, top byte included, unlike kitColour, which drops that byte.
std::uint32_t ElementArgs::packedColour(const char* attribute, std::uint32_t absent) const {
    const auto value = static_cast<std::uint32_t>(hex(attribute));
    // Zero counts as not given, so an attribute that spells out 0 also gets the absent value.
    return value ? value : absent;
}
// For attributes that hold a tag's name rather than its number: the text goes through the editor's
// name lookup.
std::int32_t ElementArgs::symbolicTag(const char* attribute) const {
    return editor->tagForName(text(attribute));
}
// The normalized position of the first step above the parameter's minimum, or 0 when there is no
// plug-in object, no parameter tag or no steps. With a linear range from 0 to 4 and a step
// multiple of 1, the plain value is 1 and the result 0.25.
float ElementArgs::step() const {
    PlugBase* plug = editor->getPlug();
    // The order matters: the plug-in object is only asked about the tag once it is known to exist
    // and the tag is not negative.
    if (!plug || tag < 0 || plug->getParameterNumSteps(tag) == 0) return 0.0f;
    // The minimum is added because plainToNormalized takes a plain value, not a distance. For a
    // range starting at 10 with a multiple of 2 it is given 12, not 2.
    const float plain =
        plug->getParameterMin(tag) + static_cast<float>(plug->getParameterStepMultiple(tag));
    return plug->plainToNormalized(tag, plain);
}
// Answers 0 under the same conditions as step(), so a caller can treat 0 from either as no
// stepping.
std::int32_t ElementArgs::numSteps() const {
    PlugBase* plug = editor->getPlug();
    return plug && tag >= 0 ? plug->getParameterNumSteps(tag) : 0;
}

TrueTypeFont* elementFont() {
    return getTrueTypeFont("Montserrat-Bold");
}
TrueTypeFont* tooltipFont() {
    return getTrueTypeFont("OpenSans-Regular");
}
// Loaded anew on each call, so a changed text size shows from the next call on; a caller that
// keeps the number keeps the old size.
float standardSize() {
    return standardTextSize.load();
}
float largeSize() {
    return largeTextSize.load();
}

// ---- The table
// -----------------------------------------------------------------------------------

const ElementFactory::Element* ElementFactory::elements() {
    // Together with elementCount() this lets other code walk the table, which is local to its
    // source file.
    return kElements;
}
std::size_t ElementFactory::elementCount() {
    // Counted from the array itself, so a new row needs no other change. It has to be done here,
    // where kElements is still an array; the pointer from elements() has lost the length.
    return sizeof kElements / sizeof kElements[0];
}
// A linear search comparing whole names: "cvu" finds CVU, while "CVUG" finds neither CVU nor
// CVUGR.
ElementFactory::Maker ElementFactory::find(const char* name) {
    // strcasecmp must not be given a null pointer, so a missing name is answered like an unknown
    // one.
    if (!name) return nullptr;
    for (const Element& element : kElements)
        if (strcasecmp(element.name, name) == 0) return element.make;
    return nullptr;
}

// This and the three recorders below each keep a single view per editor: recording a second one
// replaces the first.
void ElementFactory::recordSetupPage(QorEd& editor, nPage* page) {
    editor.setupPage = page;
}
void ElementFactory::recordToolTips(QorEd& editor, nToolTips* view) {
    editor.toolTipsView = view;
}
void ElementFactory::recordMouseoverTooltip(QorEd& editor, MouseoverTooltip* view) {
    editor.mouseoverTooltip = view;
}
void ElementFactory::recordSliderTooltip(QorEd& editor, SliderTooltip* view) {
    editor.sliderTooltip = view;
}

// The two unnamed points are not passed on, so a maker places its view by rect and whatever
// attributes it reads.
CView* QorEd::createControl(const char* name, const CRect& rect, CControlListener* listener,
                            std::int32_t tag, CFrame* frame, const CPoint&, const CPoint&,
                            char** attributes) {
    const ElementFactory::Maker make = ElementFactory::find(name);
    if (!make) return nullptr;  // unknown: the builder drops it and its children
    // Lives on the stack for this call only: a maker has to copy what its view needs later, not
    // keep the address of this object.
    ElementArgs element;
    element.editor = this;
    // The spelling from the layout, not the table's, so its case may differ from the row that
    // matched.
    element.name = name;
    element.rect = rect;
    element.listener = listener;
    // step() and numSteps() look up the parameter by this tag; a negative one makes both answer 0.
    element.tag = tag;
    element.frame = frame;
    // Only the pointer is handed on; the strings stay the caller's.
    element.attributes = attributes;
    // A null from the maker reaches the caller looking just like an unknown name.
    return make(element);
}
