/*
 * Draws a dialog's text lines and push buttons and turns mouse events into button clicks. A press
 * inside a button arms it, moves switch its sunk look on and off, and the release disarms it and
 * decides whether onClick runs. The mouse handlers only change state and call invalid(); draw
 * reads that state and ends by clearing the dirty mark.
 */
#include "standalone/program/DialogControls.h"

#include "kit/gui/CDrawContext.h"
#include "standalone/program/DialogUnits.h"

namespace standalone {

StaticText::StaticText(const CRect& size, std::string text) : CView(size), text_(std::move(text)) {}

void StaticText::draw(CDrawContext* context) {
    context->setFont(kDialogFontName, kDialogFontSize);
    context->setFontColor(kTextColour);
    context->drawString(text_.c_str(), size, kLeftText);
    setDirty(false);
}

PushButton::PushButton(const CRect& size, std::string title, int id, bool isDefault)
    : CView(size), title_(std::move(title)), id_(id), isDefault_(isDefault) {}

void PushButton::draw(CDrawContext* context) {
    context->setFillColor(kFaceColour);
    context->fillRect(size);
    CRect face = size;
    if (isDefault_) {
        context->setFrameColor(kTextColour);
        context->drawRect(CRect(size.left, size.top, size.right - 1, size.bottom - 1));
        // The face shrinks by one on each side to stay inside the outline: for a size of (0, 0,
        // 80, 20) the face is (1, 1, 79, 19) and the edge below ends at (78, 18).
        face = CRect(size.left + 1, size.top + 1, size.right - 1, size.bottom - 1);
    }
    // A raised edge, sunk while pressed.
    const CRect edge(face.left, face.top, face.right - 1, face.bottom - 1);
    context->setFrameColor(pressed_ ? kShadowColour : kLightColour);
    context->moveTo(CPoint(edge.left, edge.bottom));
    context->lineTo(CPoint(edge.left, edge.top));
    context->lineTo(CPoint(edge.right, edge.top));
    context->setFrameColor(pressed_ ? kLightColour : kShadowColour);
    // Continues from the upper right corner where the last line ended, so the order of these calls
    // matters.
    context->lineTo(CPoint(edge.right, edge.bottom));
    context->lineTo(CPoint(edge.left, edge.bottom));
    context->setFont(kDialogFontName, kDialogFontSize);
    context->setFontColor(kTextColour);
    CRect text = face;
    if (pressed_) text.offset(1, 1);
    context->drawString(title_.c_str(), text, kCenterText);
    setDirty(false);
}

CMouseEventResult PushButton::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if ((buttons & kLButton) == 0 || !size.pointInside(where)) return kMouseEventNotHandled;
    armed_ = pressed_ = true;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult PushButton::onMouseMoved(CPoint& where, const std::int32_t&) {
    if (!armed_) return kMouseEventNotHandled;
    // Leaving the button only lifts it; armed_ stays set, so dragging back in sinks it again.
    const bool inside = size.pointInside(where);
    if (inside != pressed_) {
        pressed_ = inside;
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult PushButton::onMouseUp(CPoint& where, const std::int32_t&) {
    if (!armed_) return kMouseEventNotHandled;
    // All state is settled before the handler runs, because no member may be touched after it.
    armed_ = false;
    const bool click = size.pointInside(where);
    pressed_ = false;
    invalid();
    // Last: the handler may end the dialog that holds this button.
    if (click && onClick) onClick(id_);
    return kMouseEventHandled;
}

}  // namespace standalone
