#include "kit/gui/CMovieBitmap.h"

#include <algorithm>
#include <cstring>

#include "kit/gui/ControlFrames.h"

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, std::int32_t tag,
                           CBitmap* background, const CPoint& offset)
    : CMovieBitmap(size, listener, tag, kitcontrols::framesIn(background, size.height()),
                   size.height(), background, offset) {}

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, std::int32_t tag,
                           std::int32_t subPixmaps, float heightOfOneImage, CBitmap* background,
                           const CPoint& offset)
    : CControl(size, listener, tag, background),
      subPixmaps(std::max(0, subPixmaps)),
      heightOfOneImage(heightOfOneImage) {
    setBackOffset(offset);
}

int CMovieBitmap::getFrame() const {
    return kitcontrols::frameIndex(kitcontrols::normalized(value, vmin, vmax), subPixmaps);
}

void CMovieBitmap::draw(CDrawContext* context) {
    if (subPixmaps > 0)
        kitcontrols::drawFrame(context, background, size, backOffset, getFrame(), heightOfOneImage);
    setDirty(false);
}

CMouseEventResult CMovieBitmap::onMouseDown(CPoint&, const std::int32_t&) {
    return kMouseEventNotHandled;
}

bool CMovieBitmap::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CMovieBitmap") == 0) || CControl::isTypeOf(name);
}
