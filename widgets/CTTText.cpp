/*
 * Lets the user read and change one numeric parameter as text, by vertical drag, wheel, default
 * click or typed entry. The value lives in the control, while the wording comes from the editor,
 * asked by tag each time setValue runs. Drag and wheel work out a new value, limit it, tell the
 * listener if the value counts as changed, and only then call setValue to renew the text. Typed
 * entry goes from the double-click through the key handler to looseFocus, which alone decides
 * whether the text is applied or dropped. Drawing splits the text into number and unit and clears
 * the dirty state that the reports test.
 */
#include "widgets/CTTText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "editor/EditorGlobals.h"
#include "editor/StaticTextLabelCache.h"
#include "editor/TrueTypeFont.h"
#include "editor/VGEditor.h"
#include "kit/gui/CFrame.h"
#include "widgets/DrawingServices.h"
#include "widgets/FrameBounds.h"

namespace {

// Right and bottom edges count as inside, so a point at x == r.right still hits.
bool insideInclusive(const CRect& r, const CPoint& p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

}  // namespace

CTTText::CTTText(const CRect& size, CControlListener* listener, std::int32_t tag, VGEditor* editor,
                 TrueTypeFont* font, std::int32_t alignment, std::int32_t fontSize,
                 std::uint32_t numberColour, bool toggleWithLast, double coarseScale,
                 double fineScale, std::uint32_t unitColour, float stepSize, std::int32_t stepCount,
                 bool twoPart)
    : CTextEdit(size, nullptr, tag, nullptr, nullptr, 0),
      editor(editor),
      font(font),
      ownListener(listener),
      alignment(alignment),
      textSize(fontSize),
      numberColour(numberColour),
      unitColour(unitColour),
      toggleWithLast(toggleWithLast),
      coarseScale(coarseScale),
      fineScale(fineScale),
      stepSize(stepSize),
      stepCount(stepCount),
      twoPart(twoPart) {
    // keepCursorInFrame does nothing unless this flag is set.
    hideMouse = true;
    entryCommitted_ = false;
    // Pixels of drag per step: 8 steps give 400 / 8 = 50. A count of 0 would divide by zero, so it
    // gets 0, and the drag code then takes its continuous branch.
    stepThreshold = stepCount != 0 ? kDragPixels / float(stepCount) : 0.0f;
    fillTextFromEditor();
    // The size of "88" becomes the smallest mouse area, so a one-digit text still leaves a target
    // two digits wide. Without a font the default of 10 by 10 stays.
    if (font) {
        float w = 0.0f;
        float h = 0.0f;
        measureText(font, float(textSize), "88", &w, &h);
        minimumTextSize = CPoint(w, h);
    }
}

CTTText::~CTTText() {
    {
        // The slots belong to the shared label cache and are released under its lock. The inner
        // block ends the lock before the entry field is closed.
        StaticTextLabelCache& cache = StaticTextLabelCache::instance();
        std::lock_guard guard(cache);
        cache.release(numberSlot);
        cache.release(unitSlot);
        numberSlot = nullptr;
        unitSlot = nullptr;
    }
    // Closes the field directly instead of through looseFocus, so a half-typed text is dropped and
    // no edit is started from the destructor.
    if (isEntryFieldOpen()) {
        entryCommitted_ = false;
        closeEntryField();
    }
}

// ---- text ---------------------------------------------------------------------------------------

void CTTText::fillTextFromEditor() {
    if (!editor) return;
    char buffer[kTextBufferBytes] = {};
    editor->getParameterDisplayText(tag, buffer, sizeof buffer, displayMode, -1);
    // Guarantees a terminated string even if the editor filled the whole buffer.
    buffer[sizeof buffer - 1] = 0;
    setText(buffer);
}

// Also the way to renew the text for an unchanged value: several methods call setValue(value) for
// that alone. The mouse area is refitted afterwards because it depends on the new text's width.
void CTTText::setValue(float newValue) {
    CTextEdit::setValue(newValue);
    fillTextFromEditor();
    if (mouseOnTextOnly) fitMouseAreaToText();
}

bool CTTText::isNumericChar(char c) const {
    return (c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' || c == '.';
}

CTTText::TextParts CTTText::splitText() const {
    return splitText(text);
}

// Examples: "12.5 dB" gives "12.5" and " dB"; "1:4" stays whole as the number; "Off" has no
// numeric prefix and ends up as the number too. A null source counts as empty text and gives two
// empty parts.
CTTText::TextParts CTTText::splitText(const char* source) const {
    TextParts parts;
    const std::string whole = source ? source : "";
    // Without the "1:" test a ratio such as "1:4" would be cut after the "1" and drawn in two
    // colours.
    if (numberSplit && whole.compare(0, 2, "1:") != 0) {
        std::size_t n = 0;
        while (n < whole.size() && isNumericChar(whole[n])) ++n;
        parts.number = whole.substr(0, n);
        parts.unit = whole.substr(n);
    } else {
        parts.number = whole;
    }
    // A text without a numeric prefix ("Off") is all number, so hiding the unit keeps it.
    if (parts.number.empty()) std::swap(parts.number, parts.unit);
    if (hideUnit) parts.unit.clear();
    return parts;
}

void CTTText::stateColours(std::uint32_t& number, std::uint32_t& unit) const {
    number = numberColour;
    unit = unitColour;
    // Later states win: disabled over MIDI learn over linked.
    if (linked) number = unit = kLinkedColour;
    if (midiLearn) number = unit = kMidiLearnColour;
    if (disabled) number = unit = disabledColour;
}

// Places the area where the text is drawn: for a view 100 wide and a text 40 wide, it starts at
// the left edge, 30 in from it, or 60 in from it for left, centred and right alignment. Vertically
// it is centred.
void CTTText::fitMouseAreaToText() {
    float measuredW = 0.0f;
    float measuredH = 0.0f;
    measureText(font, float(textSize), text, &measuredW, &measuredH);
    const float w = std::max(minimumTextSize.x, measuredW);
    const float h = std::max(minimumTextSize.y, measuredH);
    float x = 0.0f;
    switch (alignment) {
        case 0:
            x = size.left;
            break;
        case 1:
            x = size.left + (size.width() - w) * 0.5f;
            break;
        case 2:
            x = size.right - w;
            break;
        default:
            break;
    }
    const float y = size.top + (size.height() - h) * 0.5f;
    setMouseableArea(CRect(x, y, x + w, y + h));
}

// ---- drawing ------------------------------------------------------------------------------------

void CTTText::draw(CDrawContext* context) {
    // While the field is open the base draws, and neither the label slots nor the dirty state are
    // touched here.
    if (isEntryFieldOpen()) {
        CTextEdit::draw(context);
        return;
    }
    const TextParts parts = splitText();
    std::uint32_t numberInk = 0;
    std::uint32_t unitInk = 0;
    stateColours(numberInk, unitInk);
    const float fontSize = float(textSize);
    const CRect& r = size;

    if (!twoPart) {
        // One colour for the whole text (the unit stays hidden when it is hidden).
        const std::string whole = parts.number + parts.unit;
        ::drawText(context, r, font, whole.c_str(), fontSize, alignment, true, numberInk,
                   &numberSlot);
    } else if (alignment == kTextRight) {
        // The unit goes first because its drawn width decides where the number ends: a unit 20
        // wide moves the number's rectangle 20 to the left.
        const float unitWidth = ::drawText(context, r, font, parts.unit.c_str(), fontSize,
                                           kTextRight, true, unitInk, &unitSlot);
        CRect left = r;
        left.offset(-unitWidth, 0.0f);
        ::drawText(context, left, font, parts.number.c_str(), fontSize, kTextRight, true, numberInk,
                   &numberSlot);
    } else if (alignment == kTextLeft) {
        // The mirror case: the number is drawn first and its width pushes the unit to the right.
        const float numberWidth = ::drawText(context, r, font, parts.number.c_str(), fontSize,
                                             kTextLeft, true, numberInk, &numberSlot);
        CRect right = r;
        right.offset(numberWidth, 0.0f);
        ::drawText(context, right, font, parts.unit.c_str(), fontSize, kTextLeft, true, unitInk,
                   &unitSlot);
    } else if (parts.unit.empty()) {
        ::drawText(context, r, font, parts.number.c_str(), fontSize, alignment, true, numberInk,
                   &numberSlot);
    } else {
        // Both widths are needed before anything is drawn, so that the pair is centred as one. In
        // a view 100 wide, with a number of 30 and a unit of 20, the number starts at 25 and the
        // unit at 55, both left-aligned.
        float numberWidth = 0.0f;
        float unitWidth = 0.0f;
        measureText(font, fontSize, parts.number.c_str(), &numberWidth, nullptr);
        measureText(font, fontSize, parts.unit.c_str(), &unitWidth, nullptr);
        const float x = r.left + (r.width() - numberWidth - unitWidth) * 0.5f;
        ::drawText(context, CRect(x, r.top, r.right, r.bottom), font, parts.number.c_str(),
                   fontSize, kTextLeft, true, numberInk, &numberSlot);
        ::drawText(context, CRect(x + numberWidth, r.top, r.right, r.bottom), font,
                   parts.unit.c_str(), fontSize, kTextLeft, true, unitInk, &unitSlot);
    }
    // The drag, wheel and default-click code test isDirty before reporting, so this marks the
    // current value as the one already shown.
    setDirty(false);
}

// ---- mouse --------------------------------------------------------------------------------------

CMouseEventResult CTTText::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (disabled) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (mouseOnTextOnly && !insideInclusive(mouseableArea, where)) return kMouseEventNotHandled;
    // Stays 0 unless the press becomes a drag, which stores its buttons further down.
    lastButtons = 0;
    mouseDownPoint = where;
    if (buttons & kApple) return kMouseEventNotImplemented;

    // Needs left button, shift and control together. It is tested before the default modifier, so
    // this combination wins even if that modifier shares one of its keys.
    if ((buttons & (kLButton | kShift | kControl)) == (kLButton | kShift | kControl)) {
        displayMode = displayMode ? 0 : 1;
        setValue(value);
        setDirty();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if ((buttons & kLButton) && (buttons & defaultValueModifier.load())) {
        onDefaultClick(where, buttons);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    CFrame* frame = getFrame();
    if ((buttons & kDoubleClick) && !textEntryDisabled && frame && frame->getFocusView() != this) {
        beginEdit();
        if (editor) {
            // The text offered for editing: the display text in the plain wording.
            char buffer[kTextBufferBytes] = {};
            editor->getParameterDisplayText(tag, buffer, sizeof buffer, 0, -1);
            buffer[sizeof buffer - 1] = 0;
            setText(buffer);
        }
        // Offers only the digits for typing: "12.5 dB" becomes "12.5" and "1:4" becomes "4". A
        // text such as "Off" leaves an empty field.
        if (numberSplit) {
            const char* from = text;
            if (from[0] == '1' && from[1] == ':') from += 2;
            std::size_t n = 0;
            while (from[n] && isNumericChar(from[n])) ++n;
            // The temporary string copies the characters first, since from points into the very
            // text that setText replaces.
            setText(std::string(from, n));
        }
        takeFocus();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (!(buttons & (kLButton | kRButton))) return kMouseEventNotHandled;

    // keepCursorInFrame restarts the drag from this point.
    dragStartPoint = where;
    lastY = where.y;
    lastButtons = buttons;
    dragAccumulator = 0.0f;
    beginEdit();
    setMouseVisible(false, true);
    onMouseEntered(where, buttons);
    // A fine or right-button press stops here. A coarse press runs through onMouseMoved once with
    // a distance of 0, as lastY was just set, so the drag itself changes nothing yet.
    if ((buttons & fineModifier.load()) || (buttons & kRButton)) return kMouseEventHandled;
    return onMouseMoved(where, buttons);
}

CMouseEventResult CTTText::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    if (disabled) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (!(buttons & (kLButton | kRButton)) || keepCursorInFrame(where, buttons))
        return kMouseEventHandled;

    // Downward movement is positive and lowers the value. Moving up 40 pixels gives -0.1, which
    // adds 0.1 at a scale of 1.0 and 0.01 at a scale of 0.1.
    const float d = float((double(where.y) - double(lastY)) / double(kDragPixels));
    lastY = where.y;
    lastButtons = buttons;
    if (d != 0.0f) {
        const bool fine = (buttons & fineModifier.load()) || (buttons & kRButton);
        if (stepSize == 0.0f || stepCount == 0) {
            value = float(double(value) - double(d) * (fine ? fineScale : coarseScale));
        } else {
            // Collects distance regardless of direction; at sensitivity 1 this is plain pixels,
            // and a fine drag counts a quarter as much. With a threshold of 50, a single upward
            // move of 120 pixels gives 2 steps, and the remaining 20 pixels are dropped.
            dragAccumulator += std::fabs(d * stepSensitivity * (fine ? 100.0f : kDragPixels));
            std::int32_t n = 1;
            if (dragAccumulator > stepThreshold) {
                n = std::int32_t(dragAccumulator / stepThreshold);
                dragAccumulator = 0.0f;
            }
            // An accumulator of 0 signals that the threshold was just passed. Otherwise t is 0 and
            // the value stays where it is, within the range. The latest movement alone decides the
            // direction.
            const std::int32_t t = dragAccumulator == 0.0f ? (d > 0.0f ? -n : n) : 0;
            value = steppedValue(value, t);
        }
    }
    bounceValue();
    // The listener hears of the change before setValue, because the display text is fetched by tag
    // and not from this control's value. The press that starts a drag has not moved from
    // mouseDownPoint, so it reports nothing.
    if (isDirty() && (where.x != mouseDownPoint.x || where.y != mouseDownPoint.y) && ownListener)
        ownListener->valueChanged(this);
    setValue(value);
    return kMouseEventHandled;
}

CMouseEventResult CTTText::onMouseUp(CPoint& where, const std::int32_t& buttons) {
    if (disabled) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    onMouseExited(where, buttons);
    // Ends the edit that onMouseDown began for the drag.
    endEdit();
    setMouseVisible(true, true);
    return kMouseEventHandled;
}

// Callers must rule out a step size of 0, which is the divisor. With vmin 0, step 0.25 and 4
// steps, 0.5 moved by 1 gives 0.75, and moved by 5 stops at 1.0. A value between steps keeps its
// offset: 0.3 moved by 1 gives 0.55.
float CTTText::steppedValue(float from, std::int32_t t) const {
    const double steps = (double(from) - double(vmin)) / double(stepSize) + double(t);
    const double clamped = std::min(std::max(0.0, steps), double(stepCount));
    return float(double(vmin) + double(stepSize) * clamped);
}

bool CTTText::keepCursorInFrame(CPoint& where, std::int32_t /*buttons*/) {
    if (!hideMouse || !isOutsideFrame(*this, where)) return false;
    restoreMousePosition();
    // The pointer is back at the press position, so the next distance must be measured from there;
    // otherwise the jump itself would count as a drag.
    lastY = dragStartPoint.y;
    return true;
}

bool CTTText::onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) {
    if (disabled || !insideInclusive(size, where)) return false;
    const bool fine = (buttons & fineModifier.load()) != 0;
    if (stepSize == 0.0f || stepCount == 0) {
        // wheelInc is a percentage of the scale: at 5, a distance of 1 moves the value by 0.05
        // with a coarse scale of 1.0.
        value = float(double(value) + double(distance) * (fine ? fineScale : coarseScale) *
                                          double(wheelInc) * 0.01);
    } else {
        // Small movements add up until they make a whole step. With 20 steps, wheelInc 2 and
        // sensitivity 1, each distance of 1 is worth 0.4, so the third one reaches 1.2 and moves
        // one step. Fine mode needs ten times as much.
        wheelAccumulator += std::fabs(distance);
        const std::int32_t n = std::int32_t(std::fabs(wheelAccumulator) * (fine ? 0.1f : 1.0f) *
                                            stepSensitivity * wheelInc * 0.01f * float(stepCount));
        if (n >= 1) {
            wheelAccumulator = 0.0f;
            value = steppedValue(value, distance > 0.0f ? n : -n);
        }
    }
    bounceValue();
    if (isDirty() && ownListener) {
        // The gesture surrounds the report alone, so a wheel movement too small to change anything
        // opens no edit.
        beginWheelEdit();
        ownListener->valueChanged(this);
        endWheelEdit();
    }
    setValue(value);
    return true;
}

// With toggling, a value of 0.7 and a default of 0.5, the first click remembers 0.7 and sets 0.5,
// and the next brings 0.7 back.
bool CTTText::onDefaultClick(CPoint& /*where*/, std::int32_t /*buttons*/) {
    beginEdit();
    if (!toggleWithLast) {
        value = defaultValue;
    } else if (value != defaultValue) {
        lastValue = value;
        value = defaultValue;
    } else if (lastValue == -1.0f) {
        lastValue = defaultValue;
    } else {
        value = lastValue;
    }
    setValue(value);
    if (isDirty() && ownListener) ownListener->valueChanged(this);
    endEdit();
    return true;
}

// ---- keys and entry -----------------------------------------------------------------------------

std::int32_t CTTText::onKeyDown(VstKeyCode& keyCode) {
    switch (keyCode.virt) {
        case VKEY_ESCAPE:
            // The commit flag is not set on this path, so looseFocus drops the typed text and
            // shows the current value again.
            looseFocus();
            return 1;
        case VKEY_TAB:
        case VKEY_RETURN:
        case VKEY_ENTER:
            // Only notes the wish to commit. The text is applied in looseFocus, and -1 leaves the
            // key unhandled so that it can still have its usual effect.
            entryCommitted_ = true;
            return -1;
        default:
            return -1;
    }
}

// Runs in two passes when this view still has the focus: the first gives the focus up, which calls
// this method again, and the second closes the field and settles the text. The check for an open
// field makes extra calls harmless to the value.
void CTTText::looseFocus() {
    if (!isEntryFieldOpen()) return;
    setMouseVisible(true, true);
    CFrame* frame = getFrame();
    if (frame && frame->getFocusView() == this) {
        frame->setFocusView(nullptr);  // comes back here once the focus is gone
        return;
    }
    // A copy of the text from before the field closes, to be compared with the text afterwards.
    const std::string offered = text;
    closeEntryField();
    if (!entryCommitted_) {
        setValue(value);
        setDirty();
        return;
    }
    // Cleared at once so that the next entry starts as uncommitted.
    entryCommitted_ = false;
    // Unchanged text is not sent to the editor: the offered digits may be rounded, and parsing
    // them could shift the value. Only the full display text is restored.
    if (offered == text) {
        setValue(value);
        return;
    }
    // The commit's own gesture must not pull the focus back here: Tab has just given it to the
    // next view.
    const bool wanted = wantsFocus();
    setWantsFocus(false);
    beginEdit();
    setWantsFocus(wanted);
    if (editor) {
        const std::string typed = text;
        editor->setParameterFromText(tag, typed.c_str());
        // Reads back what the editor made of the text, which need not equal what was typed.
        value = editor->getParameter(tag);
        // A typed text that stood for nothing changed nothing, and no new value comes back to
        // replace it: show the value as it is.
        fillTextFromEditor();
    } else if (ownListener) {
        ownListener->valueChanged(this);
    }
    endEdit();
}

// ---- settings -----------------------------------------------------------------------------------

void CTTText::setHideUnit(bool on) {
    // splitText reads this at each draw. The view is not marked dirty here, so the change shows at
    // the next redraw.
    hideUnit = on;
}

void CTTText::setDragScales(double coarse, double fine) {
    coarseScale = coarse;
    fineScale = fine;
}

void CTTText::setStepMode(float size, std::int32_t count, float sensitivity) {
    stepSize = size;
    stepCount = count;
    stepSensitivity = sensitivity;
    // Same rule as in the constructor; it must follow every change of the count, since the drag
    // code divides by it.
    stepThreshold = count != 0 ? kDragPixels / float(count) : 0.0f;
}

void CTTText::setDisplayMode(std::uint8_t mode) {
    displayMode = mode;
    // The value is unchanged, but this fetches the text again in the new mode's wording.
    setValue(value);
    setDirty();
}

void CTTText::setTextEntryDisabled(bool on) {
    textEntryDisabled = on;
}

void CTTText::setDisabledColour(std::uint32_t colour) {
    disabledColour = colour;
}

void CTTText::setNumberSplit(bool on) {
    numberSplit = on;
}

void CTTText::setMouseOnTextOnly(bool on) {
    mouseOnTextOnly = on;
    // Fitted at once, then again by each setValue while the mode is on.
    if (on)
        fitMouseAreaToText();
    else
        setMouseableArea(size);
}

void CTTText::setTextColour(std::uint32_t colour) {
    numberColour = colour;
    setDirty();
}

void CTTText::setDisabled(bool on) {
    disabled = on;
    // Keeps a disabled control from taking the focus; enabling it allows that again.
    setWantsFocus(!on);
    setDirty();
}

void CTTText::setMIDILearn(bool on) {
    midiLearn = on;
    setDirty();
}

void CTTText::setLinked(bool on) {
    linked = on;
    setDirty();
}

// ---- layout elements ----------------------------------------------------------------------------

CTTText* makeTTTextElement(const CRect& size, CControlListener* listener, std::int32_t tag,
                           VGEditor* editor, std::int32_t aligntype, std::int32_t isText,
                           float stepSize, std::int32_t stepCount) {
    // Without steps both step arguments are passed as 0, which selects continuous dragging.
    const bool stepped = stepCount != 0;
    // The attribute is shifted by one to the control's alignment: -1 is left, 0 centred and 1
    // right. The scales 1.0 and 0.1 make a 400-pixel drag cover 1.0 of value, or 0.1 in fine mode.
    return new CTTText(size, listener, tag, editor, getTrueTypeFont("Montserrat-Bold"),
                       aligntype + 1, std::int32_t(largeTextSize.load()), 0xFF8BAFC6u, false, 1.0,
                       0.1, isText != 0 ? 0xFF8BAFC6u : 0xFF4CA0DFu, stepped ? stepSize : 0.0f,
                       stepped ? stepCount : 0, true);
}

CTTText* makeTTTextMiniElement(const CRect& size, CControlListener* listener, std::int32_t tag,
                               VGEditor* editor) {
    auto* control = new CTTText(size, listener, tag, editor, getTrueTypeFont("Montserrat-Bold"), 1,
                                10, 0x4E9ACCu, false, 1.0, 0.1, 0x2E6288u, 0.0f, 0, true);
    // Drops units such as " dB" but keeps a text without digits, which splitText treats as the
    // number.
    control->setHideUnit(true);
    return control;
}
