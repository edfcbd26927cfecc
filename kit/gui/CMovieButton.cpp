/*
 * Shows a two-state button from a strip of two frames and leaves its input to shared helpers. A
 * press goes through togglePress and the wheel through switchByWheel, both acting on this control;
 * draw then picks the frame from the value.
 */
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
    // Only exact equality with the maximum selects the second frame: with vmax at 1, a value of
    // 0.9 still shows frame 0.
    const int frame = value == vmax ? 1 : 0;
    kitcontrols::drawFrame(context, background, size, backOffset, frame, heightOfOneImage);
    setDirty(false);
}

CMouseEventResult CMovieButton::onMouseDown(CPoint&, const std::int32_t& buttons) {
    return kitcontrols::togglePress(this, buttons);
}

bool CMovieButton::onWheel(const CPoint&, const float& distance, const std::int32_t&) {
    return kitcontrols::switchByWheel(this, distance);
}

bool CMovieButton::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CMovieButton") == 0) || CControl::isTypeOf(name);
}
