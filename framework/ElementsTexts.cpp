// Texts, labels, pages, containers, faders, meters and markers of the framework's element set.

#include <cstdint>
#include <string>

#include "core/FrameworkTags.h"
#include "core/PlugBase.h"
#include "editor/EditorCaches.h"
#include "framework/Elements.h"
#include "framework/QorEd.h"
#include "kit/gui/ControlStyles.h"
#include "tables/nTableContainer.h"
#include "widgets/CMeterText.h"
#include "widgets/CNameTTText.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/CTTText.h"
#include "widgets/CVU.h"
#include "widgets/CaliperSlider.h"
#include "widgets/LineFader.h"
#include "widgets/nDarken.h"
#include "widgets/nFader.h"
#include "widgets/nPage.h"
#include "widgets/nPageSelect.h"
#include "widgets/nResizeBox.h"
#include "widgets/nSection.h"
#include "widgets/nSectionLabel.h"
#include "widgets/nSeparator.h"
#include "widgets/nTiled.h"
#include "widgets/nToolTips.h"
#include "widgets/roundEdgedFrame.h"

namespace {

// Resource ids of the bitmaps these elements always take, whatever their attributes.
constexpr std::int32_t kMeterFontBitmap = 101;
// The logo maker fetches this bitmap and the next one together and hands both to the view, so both
// ids have to exist in the resources.
constexpr std::int32_t kLogoBitmap = 910;
constexpr std::int32_t kLogoHiResBitmap = 911;

// Text colours are 0xAARRGGBB (alpha 0 counts as opaque); fill and line colours are kit words
// with red in the low byte.
constexpr std::uint32_t kLabelColour = 0xFFBE8F57u;
constexpr std::uint32_t kFaderBackColour = 0xFF090B0Du;
// As a kit word this is red 0xDD, green 0xA1, blue 0x50, an orange. Read in the text colours'
// order it would be a blue.
constexpr std::uint32_t kFaderLineColour = 0xFF50A1DDu;
constexpr std::uint32_t kMarkerColour = 0xFF0C214Au;
// This one is a text colour, so 0x48 is the red byte and the result is a dark red. A kit word for
// the same colour would be 0xFF131348, so the constant cannot be reused as a fill without swapping
// its bytes.
constexpr std::uint32_t kBypassTextColour = 0xFF481313u;
constexpr std::uint32_t kTableHeaderColour = 0xFF402E16u;
constexpr std::int32_t kVerticalFader = kBottom | kVertical;    // 0x42
constexpr std::int32_t kHorizontalFader = kLeft | kHorizontal;  // 9
constexpr float kDisplayTextSize = 12.0f;
// The alpha byte is 0, which counts as opaque for text, so this is solid white.
constexpr std::uint32_t kDisplayColour = 0xFFFFFFu;
constexpr const char* kVersion = "1.02";

// The label classes take a whole number for the size, so the cast drops any fraction of the shared
// setting. The size is asked for each time an element is made and is not stored here.
std::int32_t standard() {
    return static_cast<std::int32_t>(standardSize());
}
std::int32_t large() {
    return static_cast<std::int32_t>(largeSize());
}

// Only the text comes from the element. Alignment and colour are fixed, and the three makers
// differ in size and letter spacing alone.
CView* bigText(const ElementArgs& element, std::int32_t size, float letterSpacing) {
    return new CStaticTextLabel(element.rect, element.text("text"), elementFont(), 1, size,
                                0x484848u, letterSpacing, 0.0f);
}

CView* staticTextLabel(const ElementArgs& element, std::int32_t size) {
    // "align" goes to the label as written, with no shift, so a missing attribute means 0. Without
    // "col" the label takes kLabelColour.
    return new CStaticTextLabel(element.rect, element.text("text"), elementFont(),
                                element.integer("align"), size,
                                element.packedColour("col", kLabelColour), 0.0f, 0.0f);
}

CView* titleLabel(const ElementArgs& element, std::int32_t size) {
    // "hilit" is a second text with its own colour in "highCol". No default is given for either
    // colour, unlike "col" in staticTextLabel.
    return new CTitleLabel(element.rect, element.text("text"), element.text("hilit"), elementFont(),
                           size, element.packedColour("col"), element.packedColour("highCol"));
}

CView* lineFader(const ElementArgs& element, std::int32_t style) {
    // The style comes from the caller and not from the shape of the rectangle, so a tall element
    // made with the horizontal style stays horizontal.
    return new SLineFader(element.rect, element.listener, element.tag, nullptr, kFaderBackColour,
                          style, element.flag("bipolar"), kFaderLineColour);
}

// The caliper's range: the tag's plain values at normalised 0 and 1 (0 and 0 for a tag the
// plug-in object does not have).
template <typename Slider>
CView* caliperSlider(const ElementArgs& element) {
    // The editor is dereferenced without a test, so these sliders need an element with an editor.
    // A missing plug-in object is allowed for and gives a range of 0 to 0.
    PlugBase* plug = element.editor->getPlug();
    const float low = plug ? plug->normalizedToPlain(element.tag, 0.0f) : 0.0f;
    // For a tag whose plain values run from -60 to 12, low is -60 and high is 12. Both are plain
    // numbers read once, when the slider is made, so a later change of the parameter's range does
    // not reach them through here.
    const float high = plug ? plug->normalizedToPlain(element.tag, 1.0f) : 0.0f;
    // Both slider classes are built by this one call, so their constructors must keep taking the
    // same arguments in the same order.
    return new Slider(element.rect, element.listener, element.tag, element.editor, elementFont(),
                      low, high, element.integer("rtl") != 0, element.text("label"),
                      element.symbolicTag("zoomtag"));
}

CView* meter(const ElementArgs& element, std::int32_t zoomTag, bool gainReduction) {
    // The font bitmap is fetched by its fixed id, so a "background" or "font" attribute on a meter
    // has no effect. CMeterText uses the same bitmap, and replacing it changes both.
    return new CVU(element.rect, element.listener, element.tag, getCachedBitmap(kMeterFontBitmap),
                   zoomTag, gainReduction);
}

CView* textDisplay(const ElementArgs& element, const char* text) {
    // No listener is passed, only the tag. Size and colour are the same for plain displays and for
    // the about text, which share this function.
    return new nTextDisplay(element.rect, element.tag, text, elementFont(), kDisplayTextSize, 0, 0,
                            kDisplayColour);
}

}  // namespace

// ---- Value and label texts
// -------------------------------------------------------------------------

CView* ElementFactory::makeCTTText(const ElementArgs& element) {
    // "aligntype" is passed on unshifted here, whereas the buttons add one to it through
    // alignmentOf. Any shift added here would have to take the helper's own reading of the value
    // into account.
    return makeTTTextElement(element.rect, element.listener, element.tag, element.editor,
                             element.integer("aligntype"), element.integer("isText"),
                             element.step(), element.numSteps());
}
CView* ElementFactory::makeCTTTextMini(const ElementArgs& element) {
    // Takes no alignment and no step values, so those attributes are ignored on the mini form.
    return makeTTTextMiniElement(element.rect, element.listener, element.tag, element.editor);
}
CView* ElementFactory::makeTextParam(const ElementArgs& element) {
    return makeTextParamElement(element.rect, element.listener, element.tag, element.editor,
                                element.integer("align"));
}
CView* ElementFactory::makeBigText(const ElementArgs& element) {
    // The first and third big texts share the size 26 and differ in letter spacing, 0 against -1.
    // The second is one unit smaller with normal spacing.
    return bigText(element, 26, 0.0f);
}
CView* ElementFactory::makeBigText2(const ElementArgs& element) {
    return bigText(element, 25, 0.0f);
}
CView* ElementFactory::makeBigText3(const ElementArgs& element) {
    return bigText(element, 26, -1.0f);
}
CView* ElementFactory::makeStaticTextLabel(const ElementArgs& element) {
    return staticTextLabel(element, large());
}
CView* ElementFactory::makeStaticTextLabelFS2(const ElementArgs& element) {
    return staticTextLabel(element, standard());
}
CView* ElementFactory::makeStaticTextLabelW(const ElementArgs& element) {
    // Alignment and colour are fixed, so "align" and "col" are not read as they are in
    // staticTextLabel. The colour has alpha 0 and still draws opaque.
    return new CStaticTextLabel(element.rect, element.text("text"), elementFont(), 0, large(),
                                0xE0E0E0u, 0.0f, 0.0f);
}
CView* ElementFactory::makeStaticTextLabelMini(const ElementArgs& element) {
    // Despite the name the size is the large one. What sets it apart from the W form is alignment
    // 1 and a darker grey.
    return new CStaticTextLabel(element.rect, element.text("text"), elementFont(), 1, large(),
                                0x848484u, 0.0f, 0.0f);
}
CView* ElementFactory::makeStaticTitleLabel(const ElementArgs& element) {
    return titleLabel(element, large());
}
CView* ElementFactory::makeStaticTitleLabelFS2(const ElementArgs& element) {
    return titleLabel(element, standard());
}
CView* ElementFactory::makeSectionLabel(const ElementArgs& element) {
    // "colour" is read as hexadecimal here, while nSection and nSeparator read the attribute of
    // the same name as decimal. The same digits therefore mean different colours in the two
    // places.
    return new nSectionLabel(element.rect, element.listener, element.tag, element.integer("value"),
                             element.text("text"), elementFont(),
                             static_cast<std::uint32_t>(element.hex("colour")));
}
CView* ElementFactory::makeNTextDisplay(const ElementArgs& element) {
    return textDisplay(element, element.text("text"));
}
CView* ElementFactory::makeAboutText(const ElementArgs& element) {
    // Without `text` the line after name and version stays empty.
    const std::string text =
        aboutText(element.editor->productName().c_str(), kVersion, element.text("text"));
    // The characters belong to the local string, which is destroyed when this function returns.
    // They are valid during the constructor call but not after it.
    return textDisplay(element, text.c_str());
}
CView* ElementFactory::makeToolTips(const ElementArgs& element) {
    auto* view = new nToolTips(element.rect, element.tag, elementFont());
    // The editor is told of the view as well as the caller receiving it. The reference means that
    // an editor must be present.
    recordToolTips(*element.editor, view);
    return view;
}

// ---- Pages and containers
// --------------------------------------------------------------------------

CView* ElementFactory::makeNPage(const ElementArgs& element) {
    // No fill leaves the page transparent (the page's colour 0).
    const std::uint32_t colour = element.hex("fill") ? element.kitColour("fill").toUint32() : 0;
    // A fill written as 0 counts as no fill, because the test is on its hexadecimal value. Such a
    // page is transparent, not black.
    auto* page = new nPage(element.rect, element.frame, element.tag, element.integer("pagenumber"),
                           nullptr, colour);
    // Only a page carrying the setup tag is recorded with the editor; other pages are just
    // returned. Because of the dereference, a setup page needs an editor.
    if (element.tag == kGUISetup) recordSetupPage(*element.editor, page);
    return page;
}
CView* ElementFactory::makeNPageR(const ElementArgs& element) {
    auto* page =
        new nPageR(element.rect, element.frame, element.tag, element.integer("pagenumber"));
    // The constructor is given no colour, so transparency is set in a separate step before the
    // page is handed out.
    page->setTransparency(true);
    return page;
}
CView* ElementFactory::makeNDraggablePage(const ElementArgs& element) {
    // The background is passed without a class check, and "fill" is not read for this kind of
    // page.
    return new nDraggablePageTiled(element.rect, element.frame, element.tag,
                                   element.integer("pagenumber"), element.bitmap("background"));
}
CView* ElementFactory::makeNPageSelect(const ElementArgs& element) {
    return new nPageSelect(element.rect, element.listener, element.tag, element.integer("val"));
}
CView* ElementFactory::makeSection(const ElementArgs& element) {
    // The colour is written as a decimal number (a hexadecimal one reads as 0, black).
    return new nSection(element.rect, element.frame,
                        static_cast<std::uint32_t>(element.integer("colour")), element.tag);
}
CView* ElementFactory::makeSeparator(const ElementArgs& element) {
    // Decimal here too: the colour 0x123456 has to be written as 1193046.
    return new nSeparator(element.rect, static_cast<std::uint32_t>(element.integer("colour")));
}
CView* ElementFactory::makeNRoundFrame(const ElementArgs& element) {
    // Stroke comes before fill in the argument list, and both are kit words of the same type, so
    // the compiler would not notice if they were swapped. "flags" and "radius" are passed
    // unchecked.
    return new roundEdgedFrame(
        element.rect, element.frame, element.tag, element.kitColour("stroke").toUint32(),
        element.kitColour("fill").toUint32(), element.integer("flags"), element.integer("radius"));
}
CView* ElementFactory::makeTableContainer(const ElementArgs& element) {
    // The measurements and the header colour are constants, so each table container made here
    // looks alike whatever its attributes say.
    return new nTableContainer(element.rect, element.frame, element.tag, element.listener,
                               elementFont(), 25.0f, 4.0f, kTableHeaderColour);
}
CView* ElementFactory::makeNTiled(const ElementArgs& element) {
    // "clickthru" is read with flag(), not as an integer compared with 0 like "invert" on the
    // tiled buttons.
    return new nTiled(element.rect, element.tag, element.bitmap("background"),
                      element.flag("clickthru"));
}
CView* ElementFactory::makeNDarken(const ElementArgs& element) {
    return new nDarken(element.rect, element.tag, element.listener, 0xCC, 0, true);
}
CView* ElementFactory::makeNGrey(const ElementArgs& element) {
    // The caption is fixed in the code, so translating or changing it means editing this line and
    // not the resources.
    return new nBypassOverlay(element.rect, element.tag, elementFont(), kBypassTextColour,
                              "BYPASSED", true);
}

// ---- Faders, meters and markers
// --------------------------------------------------------------------

CView* ElementFactory::makeNFader(const ElementArgs& element) {
    // The style is fixed to vertical. The horizontal fader below is a class of its own and is
    // passed no style.
    return new nFader(element.rect, element.listener, element.tag, nullptr,
                      element.bitmap("background"), kVerticalFader, false);
}
CView* ElementFactory::makeNFaderH(const ElementArgs& element) {
    return new nFaderH(element.rect, element.listener, element.tag, element.bitmap("background"));
}
CView* ElementFactory::makeLineFader(const ElementArgs& element) {
    // Shares everything but the style with the vertical form, including the "bipolar" flag and
    // both colours.
    return lineFader(element, kHorizontalFader);
}
CView* ElementFactory::makeVLineFader(const ElementArgs& element) {
    return lineFader(element, kVerticalFader);
}
CView* ElementFactory::makeCaliperSlider(const ElementArgs& element) {
    return caliperSlider<CaliperSlider>(element);
}
CView* ElementFactory::makeTintableCaliperSlider(const ElementArgs& element) {
    // Uses the same range and attributes as the plain caliper slider; only the class differs.
    return caliperSlider<TintableCaliperSlider>(element);
}
CView* ElementFactory::makeCMeterText(const ElementArgs& element) {
    return new CMeterText(element.rect, element.tag, getCachedBitmap(kMeterFontBitmap));
}
CView* ElementFactory::makeCVU(const ElementArgs& element) {
    // Passes 0 as the zoom tag, so a "zoomtag" on this element is ignored. makeCVUOut makes
    // exactly the same call.
    return meter(element, 0, false);
}
CView* ElementFactory::makeCVUGR(const ElementArgs& element) {
    // The only meter that reads "zoomtag" and turns gain reduction on.
    return meter(element, element.symbolicTag("zoomtag"), true);
}
CView* ElementFactory::makeCVUOut(const ElementArgs& element) {
    return meter(element, 0, false);
}
CView* ElementFactory::makeRedLine(const ElementArgs& element) {
    // The constant is converted to a CColor because the marker takes one instead of a packed word.
    // Its bytes are red 0x4A, green 0x21, blue 0x0C. No tag or listener is passed.
    return new nVerticalMarker(element.rect, CColor::fromUint32(kMarkerColour));
}
CView* ElementFactory::makeNLogo(const ElementArgs& element) {
    // The logo takes both cached bitmaps, and no choice between them is made here. "val" is read
    // as an integer.
    return new nLogo(element.rect, element.listener, element.tag, element.integer("val"),
                     getCachedBitmap(kLogoBitmap), getCachedBitmap(kLogoHiResBitmap));
}
CView* ElementFactory::makeNResizeBox(const ElementArgs& element) {
    // The element's tag is not passed on, so the listener cannot tell this box by the tag written
    // in the resources. The XY form below is built the same way.
    return new nResizeBox(element.rect, element.listener);
}
CView* ElementFactory::makeNResizeBoxXY(const ElementArgs& element) {
    return new nResizeBoxXY(element.rect, element.listener);
}
