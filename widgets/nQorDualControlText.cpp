/*
 * Builds one parameter row: a caption, one or two editable value texts and an optional link
 * button. The constructor creates every child at once and places it relative to half the row's
 * width, but the children only join the view tree when attached runs. From then on childrenAdded
 * tells the destructor to leave them alone. The three factory functions at the end differ only in
 * which of the link tag, snap tag and single arguments they fix, with -1 meaning that a tag is
 * absent.
 */
#include "widgets/nQorDualControlText.h"

#include <cstring>
#include <string>

#include "editor/EditorGlobals.h"
#include "editor/TrueTypeFont.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/CTTText.h"
#include "widgets/CTextValueButton.h"
#include "widgets/TextFit.h"
#include "widgets/nSnappedTTText.h"

namespace {
constexpr float kRowHeight = 20.0f;
// This limit is for the caption alone; the three bytes of the suffix are appended after the cut,
// so a long caption cannot push the colon out.
constexpr std::size_t kCaptionBytes = 251;

// A snapTag of -1 selects the plain text; any other value, 0 included, selects the snapped one.
// The caller owns the returned object.
CTTText* makeValueText(const CRect& r, CControlListener* listener, std::int32_t tag,
                       std::int32_t snapTag, VGEditor* editor, TrueTypeFont* font, bool toggleOff,
                       float stepSize, std::int32_t stepCount) {
    if (snapTag != -1)
        return new nSnappedTTText(r, listener, tag, snapTag, editor, font, toggleOff, stepSize,
                                  stepCount);
    return new CTTText(r, listener, tag, editor, font, 1, std::int32_t(standardTextSize.load()),
                       nQorDualControlText::kNumberColour, toggleOff, 1.0, 0.1,
                       nQorDualControlText::kUnitColour, stepSize, stepCount, false);
}
}  // namespace

nQorDualControlText::nQorDualControlText(const CRect& size, CControlListener* listener,
                                         std::int32_t tag, std::int32_t linkTag, CFrame* frame,
                                         VGEditor* editor, TrueTypeFont* font, const char* caption,
                                         bool toggleOff, float stepSize, std::int32_t stepCount,
                                         std::int32_t snapTag, bool single)
    : CGViewContainer(size, frame) {
    hidden = false;
    setTransparency(true);
    // Children are placed from 0, not from size.left, so they are relative to the row. With a
    // width of 200, h is 100: the first text spans 106 to 143, the button 143 to 161 and the
    // second text 161 to 197. Below a width of 194 the second text passes the row's right edge.
    const float h = size.getWidth() * 0.5f;
    firstText = makeValueText(CRect(h + 6, 0, h + 43, kRowHeight), listener, tag, snapTag, editor,
                              font, toggleOff, stepSize, stepCount);
    // Without a link tag the 18-point slot stays empty; the second text does not move left.
    if (linkTag != -1)
        linkButton = new nLinkIconButton(CRect(h + 43, 0, h + 61, kRowHeight), listener, linkTag,
                                         font, 0xFF8BAFC6u, 0xFF808080u);
    // A snap tag forces the second text even when single is true. The -1 must be passed on
    // unchanged: adding 1 to it would give 0, which makeValueText takes as a real snap tag.
    if (snapTag != -1 || !single)
        secondText = makeValueText(CRect(h + 61, 0, h + 97, kRowHeight), listener, tag + 1,
                                   snapTag != -1 ? snapTag + 1 : -1, editor, font, toggleOff,
                                   stepSize, stepCount);
    const std::string text = cutOnCharacter(caption, kCaptionBytes) + "  :";
    // A zero or negative width would turn the rectangle inside out, so the edges swap: a width of
    // -40 gives h = -20 and a caption from -20 to 0.
    const CRect captionRect = h <= 0 ? CRect(h, 0, 0, kRowHeight) : CRect(0, 0, h, kRowHeight);
    captionLabel = new CStaticTextLabel(captionRect, text.c_str(), font, 2,
                                        std::int32_t(standardTextSize.load()), kCaptionColour);
}

nQorDualControlText::~nQorDualControlText() {
    // Once the children are added, deleting them here would free them twice. The second text and
    // the button may be null, which delete ignores.
    if (!childrenAdded) {
        delete captionLabel;
        delete firstText;
        delete secondText;
        delete linkButton;
    }
}

bool nQorDualControlText::attached(CView* parent) {
    CGViewContainer::attached(parent);
    // A row can be attached more than once; the flag keeps the same pointers from being added
    // again.
    if (!childrenAdded) {
        childrenAdded = true;
        addView(captionLabel);
        addView(firstText);
        if (secondText) addView(secondText);
        if (linkButton) addView(linkButton);
    }
    return true;
}

void nQorDualControlText::setValueStep(float stepSize, std::int32_t stepCount) {
    // No null check is needed for the first text, since the constructor creates it in every mode.
    // This works before attaching too.
    firstText->setStepMode(stepSize, stepCount, 1.0f);
    if (secondText) secondText->setStepMode(stepSize, stepCount, 1.0f);
}

bool nQorDualControlText::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "nQorDualControlText") == 0) ||
           CGViewContainer::isTypeOf(name);
}

// ---- layout elements -------------------------------------------------------------------------

nQorDualControlText* makeDualControlTextElement(const CRect& size, CControlListener* listener,
                                                std::int32_t tag, CFrame* frame, VGEditor* editor,
                                                const char* label, bool toggleOff, float stepSize,
                                                std::int32_t stepCount) {
    // With single false, both texts exist even though there is no snap tag.
    return new nQorDualControlText(size, listener, tag, -1, frame, editor,
                                   getTrueTypeFont("Montserrat-Bold"), label, toggleOff, stepSize,
                                   stepCount, -1, false);
}

nQorDualControlText* makeLinkedControlTextElement(const CRect& size, CControlListener* listener,
                                                  std::int32_t tag, CFrame* frame, VGEditor* editor,
                                                  const char* label, bool toggleOff, float stepSize,
                                                  std::int32_t stepCount, std::int32_t linkTag,
                                                  bool single) {
    return new nQorDualControlText(size, listener, tag, linkTag, frame, editor,
                                   getTrueTypeFont("Montserrat-Bold"), label, toggleOff, stepSize,
                                   stepCount, -1, single);
}

nQorDualControlText* makeSnappedLinkedControlTextElement(
    const CRect& size, CControlListener* listener, std::int32_t tag, CFrame* frame,
    VGEditor* editor, const char* label, bool toggleOff, float stepSize, std::int32_t stepCount,
    std::int32_t linkTag, std::int32_t snapTag) {
    // Single is fixed to false, but a snapTag other than -1 would create the second text anyway.
    return new nQorDualControlText(size, listener, tag, linkTag, frame, editor,
                                   getTrueTypeFont("Montserrat-Bold"), label, toggleOff, stepSize,
                                   stepCount, snapTag, false);
}
