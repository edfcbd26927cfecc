/*
 * Draws a rounded face with a caption and runs a momentary press on it. onMouseDown opens an edit
 * and goes through onMouseMoved, which passes the buttons to the base class; onMouseUp reports,
 * returns the value to 0, closes the edit and restores the tag. The pressed flag pairs the two
 * ends. A new size is only stored, and the next draw applies it.
 */
#include "widgets/nStrokedTTKickButton.h"

#include "editor/CDIB.h"
#include "widgets/DrawingServices.h"

nStrokedTTKickButton::nStrokedTTKickButton(const CRect& size, CControlListener* listener,
                                           std::int32_t tag, const TrueTypeFont* font,
                                           const char* text, std::uint32_t textColour,
                                           std::uint32_t strokeColour, std::uint32_t fillColour,
                                           std::int32_t textOffset, std::int32_t rightClickTag,
                                           float fontSize, bool sendValueOnClick)
    : nTTKickButton(size, listener, tag, font, text, fontSize, textColour, 0x26282Bu, kTextCentre),
      strokeColour(strokeColour),
      fillColour(fillColour),
      textOffset(textOffset),
      sendValueOnClick(sendValueOnClick),
      pendingRect(size),
      rightClickTag(rightClickTag),
      normalTag(tag) {}

nStrokedTTKickButton::~nStrokedTTKickButton() = default;

void nStrokedTTKickButton::draw(CDrawContext* context) {
    bool resized = false;
    if (sizePending) {
        sizePending = false;
        // The face was made for the old size, so it goes first and the test further down builds
        // another.
        faceBitmap.reset();
        nTTKickButton::setViewSize(pendingRect, false);
        resized = true;
    }
    const float width = size.width(), height = size.height();
    if (context && width > 0.0f && height > 0.0f) {
        // The face is one point shorter than the view, which leaves room for the shift by 1 while
        // pressed: in a view 20 high it is 19 high and then ends at 20.
        if (!faceBitmap && height > 1.0f)
            faceBitmap.reset(createRoundedFrameBitmap(context, width, height - 1.0f, 0.0f,
                                                      fillColour, strokeColour, cornerFlags));
        CRect face = size;
        const bool down = active && value != 0.0f;
        if (down) face.offset(0.0f, 1.0f);
        if (faceBitmap) faceBitmap->draw(context, face, CPoint());
        CRect textRect = face;
        textRect.bottom += float(textOffset);
        std::uint32_t textColour = offColour;
        // Learning wins over the pressed and active colours; a button that is not active keeps the
        // off colour.
        if (midiLearn)
            textColour = 0x489660u;
        else if (active)
            textColour = down ? 0xFF8BAFC6u : colour;
        drawText(context, textRect, font, text.c_str(), fontSize, kTextCentre, true, textColour,
                 &labelBitmap);
    }
    // A size applied here leaves the view dirty, so the new size is drawn in full.
    setDirty(resized);
}

bool nStrokedTTKickButton::checkUpdate(const CRect& update) const {
    // The draw is what applies a waiting size, so it must be let through even when the update area
    // misses the old rectangle.
    return sizePending || update.rectOverlap(size);
}

std::int32_t nStrokedTTKickButton::asLeft(std::int32_t buttons) const {
    if (rightClickTag != -1 && (buttons & kRButton)) buttons |= kLButton;
    return buttons;
}

CMouseEventResult nStrokedTTKickButton::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    // The tag changes before beginEdit and goes back only after endEdit in onMouseUp, so the whole
    // gesture runs under one tag.
    if (rightClickTag != -1 && (buttons & kRButton)) setTag(rightClickTag);
    const std::int32_t effective = asLeft(buttons);
    if (!(effective & kLButton)) return kMouseEventNotHandled;
    fEntryState = value;
    pressed = true;
    beginEdit();
    onMouseMoved(where, effective);
    if (sendValueOnClick && value != 0.0f && listener) listener->valueChanged(this);
    return kMouseEventHandled;
}

CMouseEventResult nStrokedTTKickButton::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    const std::int32_t effective = asLeft(buttons);
    return nTTKickButton::onMouseMoved(where, effective);
}

CMouseEventResult nStrokedTTKickButton::onMouseUp(CPoint&, const std::int32_t&) {
    // A release without an accepted press stops here, so endEdit is not called without its
    // beginEdit.
    if (!pressed) return kMouseEventHandled;
    pressed = false;
    const float before = value;
    // Without sendValueOnClick the listener gets the non-zero value and then 0; with it, only the
    // 0, as the value went out at the press. If the value is already 0, the 0 alone is reported.
    if (!sendValueOnClick && value != 0.0f && listener) listener->valueChanged(this);
    value = 0.0f;
    if (listener) listener->valueChanged(this);
    if (value != before) invalid();
    endEdit();
    setTag(normalTag);
    return kMouseEventHandled;
}

void nStrokedTTKickButton::setViewSize(const CRect& rect, bool /*invalidate*/) {
    pendingRect = rect;
    sizePending = true;
}
