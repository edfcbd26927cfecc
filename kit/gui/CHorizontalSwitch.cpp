#include "kit/gui/CHorizontalSwitch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit/gui/ControlFrames.h"

CHorizontalSwitch::CHorizontalSwitch(const CRect& size, CControlListener* listener,
                                     std::int32_t tag, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background),
      subPixmaps(kitcontrols::framesIn(background, size.height())),
      heightOfOneImage(size.height()),
      iMaxPositions(subPixmaps) {
    setBackOffset(offset);
}

CHorizontalSwitch::CHorizontalSwitch(const CRect& size, CControlListener* listener,
                                     std::int32_t tag, std::int32_t subPixmaps,
                                     float heightOfOneImage, std::int32_t iMaxPositions,
                                     CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background),
      subPixmaps(std::max(0, subPixmaps)),
      heightOfOneImage(heightOfOneImage),
      iMaxPositions(std::max(0, iMaxPositions)) {
    setBackOffset(offset);
}

int CHorizontalSwitch::getPosition() const {
    if (iMaxPositions <= 1) return 0;
    const float f = kitcontrols::normalized(value, vmin, vmax);
    return int(std::floor(f * float(iMaxPositions - 1) + 0.5f));
}

void CHorizontalSwitch::setPosition(int position) {
    const float before = value;
    if (iMaxPositions <= 1) {
        value = vmin;
    } else {
        position = std::clamp(position, 0, iMaxPositions - 1);
        value = kitcontrols::denormalized(float(position) / float(iMaxPositions - 1), vmin, vmax);
    }
    if (value != before) invalid();
}

void CHorizontalSwitch::draw(CDrawContext* context) {
    if (subPixmaps > 0) {
        const int frame =
            kitcontrols::frameIndex(kitcontrols::normalized(value, vmin, vmax), subPixmaps);
        kitcontrols::drawFrame(context, background, size, backOffset, frame, heightOfOneImage);
    }
    setDirty(false);
}

CMouseEventResult CHorizontalSwitch::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    dragging = true;
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CHorizontalSwitch::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    if (!dragging || !(buttons & kLButton)) return kMouseEventHandled;
    const float before = value;
    const float length = size.width();
    if (iMaxPositions > 0 && length > 0.0f)
        setPosition(int(std::floor((where.x - size.left) * float(iMaxPositions) / length)));
    if (value != before && listener) listener->valueChanged(this);
    return kMouseEventHandled;
}

CMouseEventResult CHorizontalSwitch::onMouseUp(CPoint&, const std::int32_t&) {
    if (!dragging) return kMouseEventHandled;
    dragging = false;
    endEdit();
    return kMouseEventHandled;
}

bool CHorizontalSwitch::onWheel(const CPoint&, const float& distance, const std::int32_t&) {
    if (distance == 0.0f) return false;
    const float before = value;
    setPosition(getPosition() + (distance > 0.0f ? 1 : -1));
    kitcontrols::reportWheelStep(this, before);
    return true;
}

bool CHorizontalSwitch::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CHorizontalSwitch") == 0) || CControl::isTypeOf(name);
}
