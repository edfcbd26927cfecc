// Texts, labels, pages, containers, faders, meters and markers of the framework's element set.

#include "core/FrameworkTags.h"
#include "editor/framework/Elements.h"
#include "widgets/nPage.h"

// Makers that each take one layout element and give back a view pointer. makeNPage is the one that
// builds something: it turns the element's attributes into an nPage and, when the tag is the setup
// tag, has the page recorded with the editor before returning it. The other makers here ignore
// their argument and return null, so code calling a maker has to accept null as a result. The
// functions keep no state between calls; what makeNPage needs arrives in ElementArgs.
CView* ElementFactory::makeCTTText(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeCTTTextMini(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeTextParam(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeNFader(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeNFaderH(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeNTiled(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeBigText(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeBigText2(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeBigText3(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeStaticTextLabel(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeStaticTextLabelFS2(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeStaticTextLabelW(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeStaticTextLabelMini(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeStaticTitleLabel(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeStaticTitleLabelFS2(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeNDarken(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeNDraggablePage(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeNTextDisplay(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeNPageR(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeSection(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeSeparator(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeSectionLabel(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeNResizeBox(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeNResizeBoxXY(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeLineFader(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeVLineFader(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeCaliperSlider(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeTintableCaliperSlider(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeCMeterText(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeCVU(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeCVUGR(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeCVUOut(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeAboutText(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeRedLine(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeNLogo(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeNGrey(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeToolTips(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeNRoundFrame(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeTableContainer(const ElementArgs&) {
    return nullptr;
}
// The fill is read twice: hex decides whether there is one, and kitColour supplies the opaque
// colour that is packed for the page. Because hex gives 0 both for a missing attribute and for a
// written zero, a fill of 000000 also leaves the page transparent instead of black. A fill of
// FF8000 passes the test and becomes red 255, green 128, blue 0, alpha 255.
CView* ElementFactory::makeNPage(const ElementArgs& element) {
    // No fill leaves the page transparent (the page's colour 0).
    const std::uint32_t colour = element.hex("fill") ? element.kitColour("fill").toUint32() : 0;
    // A missing or unreadable pagenumber reads as 0, so pages without one all carry number 0.
    auto* page = new nPage(element.rect, element.frame, element.tag, element.integer("pagenumber"),
                           nullptr, colour);
    // The editor pointer is dereferenced here, so it must be set whenever the tag is kGUISetup;
    // ElementArgs starts with it null. If a layout holds two setup pages, the later one is the one
    // kept.
    if (element.tag == kGUISetup) recordSetupPage(*element.editor, page);
    return page;
}
CView* ElementFactory::makeNPageSelect(const ElementArgs&) {
    return nullptr;
}
