#include "kit/gui/CMovieButton.h"

#include <cstring>

#include "kit/gui/ControlFrames.h"

CMovieButton::CMovieButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                           CBitmap* background, const CPoint& offset)
    : CMovieButton(size, listener, tag, size.height(), background, offset) {}

CMovieButton::CMovieButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                           float heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), heightOfOneImage(heightOfOneImage) {
    setBackOffset(offset);
}

void CMovieButton::draw(CDrawContext* context) {
    const int frame = value == vmax ? 1 : 0;
    kitcontrols::drawFrame(context, background, size, backOffset, frame, heightOfOneImage);
    setDirty(false);
}

CMouseEventResult CMovieButton::onMouseDown(CPoint&, const std::int32_t& buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    value = value == vmax ? vmin : vmax;
    invalid();
    beginEdit();
    if (listener) listener->valueChanged(this);
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool CMovieButton::onWheel(const CPoint&, const float& distance, const std::int32_t&) {
    if (distance == 0.0f) return false;
    const float before = value;
    value = distance > 0.0f ? vmax : vmin;
    if (value != before) invalid();
    kitcontrols::reportWheelStep(this, before);
    return true;
}

bool CMovieButton::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CMovieButton") == 0) || CControl::isTypeOf(name);
}
