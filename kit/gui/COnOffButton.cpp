/*
 * Draws a two-frame button from its value and hands presses and wheel steps to the shared
 * kitcontrols helpers, which get the control itself to work on.
 */
#include "kit/gui/COnOffButton.h"

#include <cstring>

#include "kit/gui/ControlFrames.h"

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                           CBitmap* background, std::int32_t style)
    : CControl(size, listener, tag, background), style(style) {}

void COnOffButton::draw(CDrawContext* context) {
    // The comparison is exact: a value just under the maximum, such as 0.99 with vmax 1, still
    // shows frame 0.
    const int frame = value == vmax ? 1 : 0;
    kitcontrols::drawFrame(context, background, size, backOffset, frame, size.height());
    setDirty(false);
}

CMouseEventResult COnOffButton::onMouseDown(CPoint&, const std::int32_t& buttons) {
    return kitcontrols::togglePress(this, buttons);
}

bool COnOffButton::onWheel(const CPoint&, const float& distance, const std::int32_t&) {
    return kitcontrols::switchByWheel(this, distance);
}

bool COnOffButton::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "COnOffButton") == 0) || CControl::isTypeOf(name);
}
