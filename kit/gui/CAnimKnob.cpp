/*
 * Draws a knob by turning its value into a place in its range, that place into a frame number, and
 * the number into a slice of the bitmap strip. The constructors differ only in where the frame
 * count and height come from.
 */
#include "kit/gui/CAnimKnob.h"

#include <algorithm>
#include <cstring>

#include "kit/gui/ControlFrames.h"

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, std::int32_t tag,
                     CBitmap* background, const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset),
      subPixmaps(kitcontrols::framesIn(background, size.height())),
      heightOfOneImage(size.height()) {}

// A negative count becomes 0, which draw() treats as having no picture.
CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, std::int32_t tag,
                     std::int32_t subPixmaps, float heightOfOneImage, CBitmap* background,
                     const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset),
      subPixmaps(std::max(0, subPixmaps)),
      heightOfOneImage(heightOfOneImage) {}

int CAnimKnob::getFrame() const {
    return kitcontrols::frameIndex(kitcontrols::normalized(value, vmin, vmax), subPixmaps);
}

void CAnimKnob::draw(CDrawContext* context) {
    if (subPixmaps > 0)
        kitcontrols::drawFrame(context, background, size, backOffset, getFrame(), heightOfOneImage);
    // Cleared even when there was no frame to draw; otherwise the control would stay dirty after
    // each pass.
    setDirty(false);
}

bool CAnimKnob::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CAnimKnob") == 0) || CKnob::isTypeOf(name);
}
