/*
 * Tips a value to one end of its range while the left button is held and returns it to the middle
 * on release. A press opens the edit gesture and then takes the same path as a drag step, through
 * onMouseMoved; the release closes the gesture. The dragging flag links these calls and keeps the
 * wheel out meanwhile.
 */
#include "kit/gui/CRockerSwitch.h"

#include <cstring>

#include "kit/gui/ControlFrames.h"

CRockerSwitch::CRockerSwitch(const CRect& size, CControlListener* listener, std::int32_t tag,
                             CBitmap* background, const CPoint& offset, std::int32_t style)
    : CRockerSwitch(size, listener, tag, size.height(), background, offset, style) {}

CRockerSwitch::CRockerSwitch(const CRect& size, CControlListener* listener, std::int32_t tag,
                             float heightOfOneImage, CBitmap* background, const CPoint& offset,
                             std::int32_t style)
    : CControl(size, listener, tag, background), heightOfOneImage(heightOfOneImage), style(style) {
    setBackOffset(offset);
    vmin = -1.0f;
    vmax = 1.0f;
    value = 0.0f;
    defaultValue = 0.0f;
}

void CRockerSwitch::draw(CDrawContext* context) {
    const int frame = value < middle() ? 0 : value > middle() ? 2 : 1;
    kitcontrols::drawFrame(context, background, size, backOffset, frame, heightOfOneImage);
    setDirty(false);
}

CMouseEventResult CRockerSwitch::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    dragging = true;
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CRockerSwitch::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    if (!dragging || !(buttons & kLButton)) return kMouseEventHandled;
    const float before = value;
    // A point exactly on the middle line belongs to the right or the bottom half: in a view from 0
    // to 40, x = 20 gives vmax.
    if (style & kVertical)
        value = where.y < (size.top + size.bottom) * 0.5f ? vmax : vmin;
    else
        value = where.x < (size.left + size.right) * 0.5f ? vmin : vmax;
    if (value != before) {
        invalid();
        if (listener) listener->valueChanged(this);
    }
    return kMouseEventHandled;
}

CMouseEventResult CRockerSwitch::onMouseUp(CPoint&, const std::int32_t&) {
    if (!dragging) return kMouseEventHandled;
    dragging = false;
    // The return to the middle is reported before endEdit, so it belongs to the same gesture as
    // the tip.
    if (value != middle()) {
        value = middle();
        invalid();
        if (listener) listener->valueChanged(this);
    }
    endEdit();
    return kMouseEventHandled;
}

bool CRockerSwitch::onWheel(const CPoint&, const float& distance, const std::int32_t&) {
    if (distance == 0.0f || dragging) return false;
    // The value is set before each report, which is handed the value it had before: a step up goes
    // from 0 to 1, then from 1 to 0.
    value = distance > 0.0f ? vmax : vmin;
    kitcontrols::reportWheelStep(this, middle());
    value = middle();
    kitcontrols::reportWheelStep(this, distance > 0.0f ? vmax : vmin);
    invalid();
    return true;
}

bool CRockerSwitch::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CRockerSwitch") == 0) || CControl::isTypeOf(name);
}
