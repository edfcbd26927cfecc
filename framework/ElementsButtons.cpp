// Buttons of the framework's own element set: text buttons in their plain, stroked and momentary
// forms, the selector strip, the icon buttons and the bitmap-faced buttons.

#include "editor/CDIB.h"
#include "framework/Elements.h"
#include "framework/QorEd.h"
#include "widgets/CMovieButton3.h"
#include "widgets/CTextValueButton.h"
#include "widgets/DrawingServices.h"
#include "widgets/MuteButton.h"
#include "widgets/QorSelectorButtonStrip.h"
#include "widgets/nDragButton.h"
#include "widgets/nKickButton.h"
#include "widgets/nSCListenSelector.h"
#include "widgets/nStrokedTTKickButton.h"
#include "widgets/nStrokedTextValueButton.h"
#include "widgets/nTiledButton.h"

namespace {

// Text colours are 0xAARRGGBB (the text drawing ignores the top byte).
constexpr std::uint32_t kValueColour = 0xFF8BAFC6u;
// Passed as the last colour of the buttons made by textValueButton and makeNLinkButton, and the
// default handed in for the "offcol" attribute in makeNTTKickButton. A change here shows in all
// three.
constexpr std::uint32_t kGreyColour = 0xFF808080u;
constexpr std::uint32_t kLightColour = 0xFFCCCCCCu;
constexpr std::uint32_t kPanelColour = 0xFF0B1720u;
// The top byte is 0 here, unlike in the constants above. Since the text drawing ignores that byte,
// 0x4A4A4A and 0xFF4A4A4A give the same grey.
constexpr std::uint32_t kDimOffColour = 0x4A4A4Au;
constexpr std::uint32_t kBypassTextColour = 0xC7C7C7u;
// The bypass button's fills are kit colour words (red in the low byte).
constexpr std::uint32_t kBypassOffFill = 0xFF134816u;
// Read with red in the low byte, 0xFF131348 is red 0x48, green 0x13, blue 0x13, a dark red. The
// off fill 0xFF134816 is red 0x16, green 0x48, blue 0x13, a dark green. Read in the text colours'
// order, the on fill would come out blue.
constexpr std::uint32_t kBypassOnFill = 0xFF131348u;
constexpr std::int32_t kBypassTextSize = 18;

// The resources give alignment as 0 left, 1 centre, 2 right minus one.
std::int32_t alignmentOf(const ElementArgs& element) {
    // Adding one maps -1 to 0 (left), 0 to 1 (centre) and 1 to 2 (right), so an element without
    // the attribute is centred. Nothing is clamped: a value outside -1 to 1 goes on to the widget
    // as it is, plus one.
    return element.integer("aligntype") + 1;
}

// An on/off text button whose off state has a colour of its own (dualColour) or the on colour.
CView* textValueButton(const ElementArgs& element, bool dualColour) {
    // "align" and "aligntype" are separate attributes and both are passed: the first as written,
    // the second through alignmentOf. The grey off colour is handed over whatever dualColour says;
    // the flag is the only thing the two callers set differently.
    return new CTextValueButton(element.rect, element.listener, element.tag, element.text("text"),
                                element.text("text2"), elementFont(),
                                element.integer("bright") != 0, element.integer("align"),
                                alignmentOf(element), element.packedColour("col", kValueColour),
                                dualColour, false, kGreyColour);
}

CView* strokedTextValueButton(const ElementArgs& element, std::int32_t fontSize) {
    // The text colour is fixed, so a "col" attribute has no effect here, while stroke and fill
    // come from the element as kit colour words. Any non-zero "highlight" is reduced to 1. The
    // font size is the caller's choice, because the three makers that share this function differ
    // only in that.
    return new nStrokedTextValueButton(
        element.rect, element.listener, element.tag, element.text("text"), element.text("text2"),
        elementFont(), element.integer("align"), alignmentOf(element), kValueColour,
        element.flag("dualcolour"), element.flag("toggleoff"), element.integer("sides"),
        element.integer("voff"), element.kitColour("stroke").toUint32(),
        element.kitColour("fill").toUint32(), kLightColour,
        element.integer("highlight") != 0 ? 1 : 0, fontSize);
}

CView* selectorButtonStrip(const ElementArgs& element, float fontSize) {
    // The size arrives as a float and the strip takes an integer, so the cast drops any fraction:
    // 13.5 would become 13. "text" is one string for the whole strip, with the number of buttons
    // given apart from it in "numButtons"; nothing here checks that the two agree.
    return new QorSelectorButtonStrip(element.rect, element.listener, element.tag,
                                      element.integer("numButtons"), element.text("text"),
                                      elementFont(), kLightColour, kValueColour, kPanelColour,
                                      element.flag("highlightTop") ? 1 : 0,
                                      static_cast<std::int32_t>(fontSize), 0.0f, kPanelColour);
}

// A size attribute whose 0 (or absence) means the element's default size.
float sizeOr(const ElementArgs& element, float fallback) {
    // An explicit 0 cannot be told from a missing attribute, so both give the fallback. A size of
    // 14 becomes 14.0f, and a negative one is passed on unchanged.
    const std::int32_t size = element.integer("fontsize");
    return size != 0 ? static_cast<float>(size) : fallback;
}

// The tiled buttons cut their faces from a cached image; anything else gives faceless buttons.
const CDIB* strip(const ElementArgs& element) {
    // The pointer form of dynamic_cast gives null instead of throwing when the bitmap is of
    // another class, and a null bitmap stays null. The tiled buttons must therefore accept a null
    // face.
    return dynamic_cast<const CDIB*>(element.bitmap("background"));
}

}  // namespace

CView* ElementFactory::makeCTextValueButton(const ElementArgs& element) {
    // True gives the off state a colour of its own, the grey set in textValueButton.
    return textValueButton(element, true);
}
CView* ElementFactory::makeCTextValueButton2(const ElementArgs& element) {
    return textValueButton(element, false);
}
CView* ElementFactory::makeCTextValueButtonD(const ElementArgs& element) {
    // None of the element's attributes are read: both texts are a single space and the alignment
    // is fixed to centred. The flag before the last colour is true here and false in
    // textValueButton, and that last colour is the dim grey.
    return new CTextValueButton(element.rect, element.listener, element.tag, " ", " ",
                                elementFont(), false, 0, kTextCentre, kValueColour, false, true,
                                kDimOffColour);
}
CView* ElementFactory::makeCTextValueKickButton(const ElementArgs& element) {
    return new CTextValueKickButton(element.rect, element.listener, element.tag,
                                    element.text("text"), element.text("text2"), elementFont(),
                                    alignmentOf(element));
}
CView* ElementFactory::makeDashSeparatedValues(const ElementArgs& element) {
    // The two value texts come from "text1" and "text2", not from "text" and "text2" as in the
    // other text buttons. The font size is fixed, so "fontsize" is not read.
    return new CDashSeparatedTextValueButton(
        element.rect, element.listener, element.tag, elementFont(), element.text("prefix"),
        element.text("text1"), element.text("text2"), standardSize(), element.integer("align"));
}
// Without `fontsize` the size is 0, as the resources have always had it.
CView* ElementFactory::makeNStrokedTextValueButton(const ElementArgs& element) {
    // The size is passed as written and does not go through sizeOr, so a 0 reaches the widget
    // instead of being replaced by a default.
    return strokedTextValueButton(element, element.integer("fontsize"));
}
CView* ElementFactory::makeNStrokedTextValueButtonFS1(const ElementArgs& element) {
    // The size is fixed to the large one, so a "fontsize" on this element is ignored. The cast
    // drops any fraction.
    return strokedTextValueButton(element, static_cast<std::int32_t>(largeSize()));
}
CView* ElementFactory::makeNStrokedTextValueButtonFS2(const ElementArgs& element) {
    return strokedTextValueButton(element, static_cast<std::int32_t>(standardSize()));
}
CView* ElementFactory::makeQorSelectorButtonStripFS1(const ElementArgs& element) {
    return selectorButtonStrip(element, largeSize());
}
CView* ElementFactory::makeQorSelectorButtonStripFS2(const ElementArgs& element) {
    return selectorButtonStrip(element, standardSize());
}
CView* ElementFactory::makeNBypassButton(const ElementArgs& element) {
    // Both text colour arguments are the same value, so the two fills are the only colours that
    // differ. Font size and colours are constants, which leaves no attribute to read.
    return new nBypassButton(element.rect, element.listener, element.tag, elementFont(),
                             kBypassTextSize, kBypassTextColour, kBypassTextColour, kBypassOffFill,
                             kBypassOnFill);
}
CView* ElementFactory::makeNLinkButton(const ElementArgs& element) {
    return new nLinkIconButton(element.rect, element.listener, element.tag, elementFont(),
                               kValueColour, kGreyColour);
}
// The editor is the drag's data source; the framework's own offers nothing, so no drag starts.
CView* ElementFactory::makeDragButton(const ElementArgs& element) {
    // The conversion from the editor pointer to its DropDataSource base happens in this
    // assignment, which needs the editor's full class definition from QorEd.h.
    DropDataSource* source = element.editor;
    return new nDragButton(element.rect, element.listener, element.tag, elementFont(),
                           element.text("text"), element.kitColour("stroke").toUint32(),
                           element.kitColour("fill").toUint32(), element.integer("voff"),
                           sizeOr(element, largeSize()), source);
}
CView* ElementFactory::makeNKickButton2(const ElementArgs& element) {
    // The bitmap goes in as it is, without the CDIB check that strip() makes for the tiled
    // buttons. The image height is written as an integer and widened to float.
    return new nKickButton(element.rect, element.listener, element.tag,
                           static_cast<float>(element.integer("heightOfOneImage")),
                           element.bitmap("background"));
}
CView* ElementFactory::makeNTTKickButton(const ElementArgs& element) {
    // Only "offcol" is given a default here; "col" is looked up without one. The fallback size is
    // the standard one, whereas the stroked and drag buttons fall back to the large size.
    return new nTTKickButton(element.rect, element.listener, element.tag, elementFont(),
                             element.text("text"), sizeOr(element, standardSize()),
                             element.packedColour("col"),
                             element.packedColour("offcol", kGreyColour), kTextCentre);
}
CView* ElementFactory::makeNTTLabelledKickButton(const ElementArgs& element) {
    // Both sizes are fixed, large for the text and standard for the label, so "fontsize" is not
    // read.
    return new nTTLabelledKickButton(element.rect, element.listener, element.tag, elementFont(),
                                     element.text("text"), largeSize(), element.text("label"),
                                     standardSize());
}
// `sides`, which the resources write on some of these, is not read.
CView* ElementFactory::makeNStrokedTTKickButton(const ElementArgs& element) {
    // "rcTag" is resolved through symbolicTag, so it names a tag and is not read as a plain
    // integer. The text colour attribute is "textcol" here, not "col".
    return new nStrokedTTKickButton(
        element.rect, element.listener, element.tag, elementFont(), element.text("text"),
        element.packedColour("textcol", kValueColour), element.kitColour("stroke").toUint32(),
        element.kitColour("fill").toUint32(), element.integer("voff"), element.symbolicTag("rcTag"),
        sizeOr(element, largeSize()), element.flag("sendValOnClick"));
}
CView* ElementFactory::makeTiledButton(const ElementArgs& element) {
    // "ontxt" is a second text beside "text". Any non-zero "invert" counts as true.
    return new tiledButton(element.rect, element.listener, element.tag, strip(element),
                           element.text("text"), elementFont(), element.integer("invert") != 0,
                           element.text("ontxt"));
}
CView* ElementFactory::makeTiledKickButton(const ElementArgs& element) {
    // Takes the same face and text as the tiled button above, but "invert" and "ontxt" have no
    // effect on this form.
    return new tiledKickButton(element.rect, element.listener, element.tag, strip(element),
                               element.text("text"), elementFont());
}
CView* ElementFactory::makeTiledMSButton(const ElementArgs& element) {
    // No text is read for this form; only the face comes from the attributes.
    return new tiledMSButton(element.rect, element.listener, element.tag, strip(element),
                             elementFont());
}
CView* ElementFactory::makeCMovieButton3(const ElementArgs& element) {
    return new CMovieButton3(element.rect, element.listener, element.tag,
                             element.bitmap("background"));
}
CView* ElementFactory::makeMuteButton(const ElementArgs& element) {
    return new MuteButton(element.rect, element.listener, element.tag, element.text("text"),
                          elementFont());
}
CView* ElementFactory::makeNSCListenSelector(const ElementArgs& element) {
    return new nSCListenSelector(element.rect, element.listener, element.tag, elementFont());
}
