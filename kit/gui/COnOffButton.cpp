#include "kit/gui/COnOffButton.h"

#include <cstring>

#include "kit/gui/ControlFrames.h"

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                           CBitmap* background, std::int32_t style)
    : CControl(size, listener, tag, background), style(style) {}

void COnOffButton::draw(CDrawContext* context) {
    const int frame = value == vmax ? 1 : 0;
    kitcontrols::drawFrame(context, background, size, backOffset, frame, size.height());
    setDirty(false);
}

CMouseEventResult COnOffButton::onMouseDown(CPoint&, const std::int32_t& buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    value = value == vmax ? vmin : vmax;
    beginEdit();
    invalid();
    if (listener) listener->valueChanged(this);
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool COnOffButton::onWheel(const CPoint&, const float& distance, const std::int32_t&) {
    if (distance == 0.0f) return false;
    const float before = value;
    value = distance > 0.0f ? vmax : vmin;
    if (value != before) invalid();
    kitcontrols::reportWheelStep(this, before);
    return true;
}

bool COnOffButton::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "COnOffButton") == 0) || CControl::isTypeOf(name);
}
