/*
 * Keeps two parameter texts and the label between them side by side as their contents change
 * width. The constructor builds the children from measured text, attached hands them to the
 * container, and drawRect corrects their positions before painting. The mouse handlers do not move
 * anything themselves; they set flags that relayout reads to decide whether it may run and whether
 * it may narrow. The font is shared by the children and by the measuring.
 */
#include "widgets/nDualCTTText.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "editor/EditorGlobals.h"
#include "editor/VGEditor.h"
#include "kit/gui/CFrame.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/CTTText.h"
#include "widgets/TextFit.h"

namespace {
constexpr std::uint32_t kNumberColour = 0xFF8BAFC6u;
constexpr std::uint32_t kSeparatorColour = 0xFF4CA0DFu;

CTTText* makeValueText(const CRect& r, CControlListener* listener, std::int32_t tag,
                       VGEditor* editor, TrueTypeFont* font) {
    // Coarse scale 0: a plain drag changes nothing; toggle with last for the default click.
    return new CTTText(r, listener, tag, editor, font, 0, std::int32_t(standardTextSize.load()),
                       kNumberColour, true, 0.0, 0.1, 0x00000000u, 0.0f, 0, true);
}

float widthOf(const TrueTypeFont* font, float size, const char* text) {
    return textWidth(font, size, text ? std::string(text) : std::string());
}
}  // namespace

nDualCTTText::nDualCTTText(const CRect& size, CControlListener* listener, std::int32_t firstTag,
                           std::int32_t secondTag, CFrame* frame, VGEditor* editor,
                           TrueTypeFont* font, const char* separator)
    : CGViewContainer(size, frame), font(font) {
    hidden = false;
    setTransparency(true);
    // The font member must be set by now because build measures with it. A virtual call from a
    // constructor stays in this class, so an override of build in a derived class is not reached
    // from here.
    build(size, listener, firstTag, secondTag, frame, editor, separator);
}

nDualCTTText::~nDualCTTText() {
    // Once attached has added the children, the container is responsible for them and deleting
    // them here would free them twice.
    if (!childrenAdded) {
        delete separatorLabel;
        delete firstText;
        delete secondText;
    }
}

CTTText* nDualCTTText::build(const CRect& size, CControlListener* listener, std::int32_t firstTag,
                             std::int32_t secondTag, CFrame*, VGEditor* editor,
                             const char* separator) {
    const float h = size.getHeight();
    const float w = size.getWidth();
    char text[256] = "";
    if (editor) editor->getParameterDisplayText(firstTag, text, sizeof text, 0, -1);
    // Only a starting width, measured at the large text size; relayout measures at the standard
    // size and corrects it on a later draw.
    const float wA = widthOf(font, largeTextSize.load(), text);
    firstText = makeValueText(CRect(0, 0, wA, h), listener, firstTag, editor, font);

    const char* sep = separator ? separator : " = ";
    const std::int32_t standard = std::int32_t(standardTextSize.load());
    // Measured at the same whole-number size that the label is given, so the label's width matches
    // its text.
    const float wS = widthOf(font, float(standard), sep);
    separatorLabel =
        new CStaticTextLabel(CRect(wA, 0, wA + wS, h), sep, font, 1, standard, kSeparatorColour);
    separatorLabel->setMouseEnabled(false);

    // Takes whatever width remains: with wA 40, wS 20 and w 120 it spans 60 to 120.
    secondText = makeValueText(CRect(wA + wS, 0, w, h), listener, secondTag, editor, font);
    return secondText;
}

bool nDualCTTText::attached(CView* parent) {
    CGViewContainer::attached(parent);
    if (!childrenAdded) {
        // Guards against adding the same children again when the container is attached a second
        // time.
        childrenAdded = true;
        addView(separatorLabel);
        addView(firstText);
        addView(secondText);
    }
    return true;
}

void nDualCTTText::relayout() {
    // Moving a text while its entry field is open, or about to open, would separate the two.
    // Returning before layoutBusy is set also means that flag cannot be left on.
    if (entryPending || firstText->isEntryFieldOpen() || secondText->isEntryFieldOpen()) return;
    // Only signals that a re-layout is running, for isLayoutBusy; the result is ignored because
    // the view-tree lock does the excluding.
    layoutBusy.testAndSet();
    const float standard = standardTextSize.load();
    const float wA = widthOf(font, standard, firstText->getText());
    CRect first = firstText->getViewSize();
    const float f = wA - first.getWidth();
    // The tolerance ignores rounding differences, and during a press only a positive difference
    // passes. If the first text grows from 40 to 46, f is 6 and a separator at 40 to 60 moves to
    // 46 to 66.
    if (std::fabs(f) > 0.001f && (!mouseDown || f > 0)) {
        first.right = first.left + wA;
        firstText->setViewSize(first, true);
        firstText->setMouseableArea(first);

        CRect sep = separatorLabel->getViewSize();
        sep.offset(f, 0);
        separatorLabel->setViewSize(sep, true);
        separatorLabel->setMouseableArea(sep);

        const float wB = widthOf(font, standard, secondText->getText());
        CRect second = secondText->getViewSize();
        second.offset(f, 0);
        // The shift may push the right edge past the container, so it is cut back: 60 to 120 moved
        // by 6 in a container 120 wide ends as 66 to 120.
        if (second.right > getViewSize().getWidth()) second.right = getViewSize().getWidth();
        secondText->setViewSize(second, true);
        // The mouse area covers just the measured text, so the blank space to its right does not
        // react to the pointer.
        secondText->setMouseableArea(
            CRect(second.left, second.top, second.left + wB, second.bottom));
    }
    layoutBusy.testAndClear();
}

void nDualCTTText::drawRect(CDrawContext* context, const CRect& update) {
    {
        // The view-tree lock is recursive: the GUI thread's draw already holds it, the OpenGL
        // render thread takes it here if it does not.
        std::unique_lock<std::recursive_timed_mutex> lock;
        // Without a frame the lock stays empty and the re-layout runs unguarded. The braces
        // release the lock before the children are painted.
        if (CFrame* frame = getFrame()) lock = std::unique_lock(frame->getViewLock());
        relayout();
    }
    if (!hidden) CGViewContainer::drawRect(context, update);
}

CMouseEventResult nDualCTTText::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    mouseDown = true;
    // The re-layout runs under the view-tree lock this press holds, so none is running now;
    // entryPending keeps the next draws still until the child has opened its entry field.
    if (buttons & kDoubleClick) entryPending = true;
    const CMouseEventResult r =
        hidden ? kMouseEventNotHandled : CGViewContainer::onMouseDown(where, buttons);
    // These presses are treated as having no release to wait for. Leaving mouseDown set would stop
    // the texts from narrowing on later draws.
    if (r == kMouseDownEventHandledButDontNeedMovedOrUpEvents || (buttons & kRButton) ||
        ((buttons & kLButton) && (buttons & kApple)))
        mouseDown = false;
    // Cleared only after the child has handled the press; from then on isEntryFieldOpen holds the
    // re-layout back.
    entryPending = false;
    return r;
}

CMouseEventResult nDualCTTText::onMouseUp(CPoint& where, const std::int32_t& buttons) {
    // Cleared ahead of the hidden test, so a release ends the press even if the view was hidden
    // meanwhile.
    mouseDown = false;
    if (hidden) return kMouseEventNotHandled;
    return CGViewContainer::onMouseUp(where, buttons);
}

void nDualCTTText::setValueStep(float stepSize, std::int32_t stepCount) {
    firstText->setStepMode(stepSize, stepCount, 1.0f);
    secondText->setStepMode(stepSize, stepCount, 1.0f);
}

void nDualCTTText::setValues(float value) {
    // Both texts get the same value; any change in width is picked up by the next drawRect.
    firstText->setValue(value);
    secondText->setValue(value);
}

void nDualCTTText::setDefaultValues(float value) {
    firstText->setDefaultValue(value);
    secondText->setDefaultValue(value);
}

bool nDualCTTText::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "nDualCTTText") == 0) || CGViewContainer::isTypeOf(name);
}
