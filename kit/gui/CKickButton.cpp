/*
 * Runs a momentary button whose value flips while the pointer is held inside and always drops to 0
 * on release. The press stores the entry value and opens the edit, moves choose between that value
 * and its opposite, and the release reports and closes the edit.
 */
#include "kit/gui/CKickButton.h"

#include <cstring>

#include "kit/gui/ControlFrames.h"

CKickButton::CKickButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                         CBitmap* background, const CPoint& offset)
    : CKickButton(size, listener, tag, size.height(), background, offset) {}

CKickButton::CKickButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                         float heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), heightOfOneImage(heightOfOneImage) {
    setBackOffset(offset);
}

void CKickButton::draw(CDrawContext* context) {
    kitcontrols::drawFrame(context, background, size, backOffset, value != 0.0f ? 1 : 0,
                           heightOfOneImage);
    setDirty(false);
}

CMouseEventResult CKickButton::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    fEntryState = value;
    pressed = true;
    beginEdit();
    // The move handler reads fEntryState and pressed, so both must be set before this call.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CKickButton::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    if (!pressed || !(buttons & kLButton)) return kMouseEventHandled;
    const float before = value;
    if (size.pointInside(where))
        value = fEntryState != 0.0f ? 0.0f : 1.0f;
    else
        value = fEntryState;
    if (value != before) invalid();
    return kMouseEventHandled;
}

// From an entry value of 0, a release inside reports 1 and then 0; if the pointer was dragged out
// first, only 0 is reported.
CMouseEventResult CKickButton::onMouseUp(CPoint&, const std::int32_t&) {
    if (!pressed) return kMouseEventHandled;
    pressed = false;
    if (value != 0.0f && listener) listener->valueChanged(this);
    value = 0.0f;
    if (listener) listener->valueChanged(this);
    invalid();
    endEdit();
    return kMouseEventHandled;
}

bool CKickButton::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CKickButton") == 0) || CControl::isTypeOf(name);
}
