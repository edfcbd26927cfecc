/*
 * Shows a control's value as one picture from a background strip: the value is scaled to its
 * range, turned into a frame index, and that frame is drawn in the view.
 */
#include "kit/gui/FrameStripControl.h"

#include <algorithm>

#include "kit/gui/ControlFrames.h"

FrameStripControl::FrameStripControl(const CRect& size, CControlListener* listener,
                                     std::int32_t tag, CBitmap* background, const CPoint& offset)
    : FrameStripControl(size, listener, tag, kitcontrols::framesIn(background, size.height()),
                        size.height(), background, offset) {}

// A negative count is stored as 0, and drawValueFrame then draws nothing. The shorter constructor
// delegates here, so the count it takes from the bitmap passes the same limit.
FrameStripControl::FrameStripControl(const CRect& size, CControlListener* listener,
                                     std::int32_t tag, std::int32_t subPixmaps,
                                     float heightOfOneImage, CBitmap* background,
                                     const CPoint& offset)
    : CControl(size, listener, tag, background),
      subPixmaps(std::max(0, subPixmaps)),
      heightOfOneImage(heightOfOneImage) {
    setBackOffset(offset);
}

int FrameStripControl::getFrame() const {
    return kitcontrols::frameIndex(kitcontrols::normalized(value, vmin, vmax), subPixmaps);
}

void FrameStripControl::drawValueFrame(CDrawContext* context) {
    if (subPixmaps > 0)
        kitcontrols::drawFrame(context, background, size, backOffset, getFrame(), heightOfOneImage);
}
