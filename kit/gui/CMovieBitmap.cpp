/*
 * Shows a value as one frame of a bitmap strip and declines mouse presses. Both constructors pass
 * the strip's layout to FrameStripControl, whose drawValueFrame does the painting.
 */
#include "kit/gui/CMovieBitmap.h"

#include <cstring>

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, std::int32_t tag,
                           CBitmap* background, const CPoint& offset)
    : FrameStripControl(size, listener, tag, background, offset) {}

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, std::int32_t tag,
                           std::int32_t subPixmaps, float heightOfOneImage, CBitmap* background,
                           const CPoint& offset)
    : FrameStripControl(size, listener, tag, subPixmaps, heightOfOneImage, background, offset) {}

void CMovieBitmap::draw(CDrawContext* context) {
    drawValueFrame(context);
    // Clears the redraw mark once the frame for the current value is drawn.
    setDirty(false);
}

// Answering not handled for every button means a press neither changes the value nor starts an
// edit here.
CMouseEventResult CMovieBitmap::onMouseDown(CPoint&, const std::int32_t&) {
    return kMouseEventNotHandled;
}

bool CMovieBitmap::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CMovieBitmap") == 0) || CControl::isTypeOf(name);
}
