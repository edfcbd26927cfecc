/*
 * Fills the view with side-by-side copies of the background, each drawn from the bitmap's left
 * edge, and does nothing else with a press than take it. A click-through one gives up the mouse in
 * its constructor.
 */
#include "widgets/nTiled.h"

#include <algorithm>
#include <cstring>

#include "kit/gui/CBitmap.h"

nTiled::nTiled(const CRect& size, std::int32_t tag, CBitmap* bitmap, bool clickThrough)
    : CControl(size, nullptr, tag, bitmap), clickThrough(clickThrough) {
    if (clickThrough) {
        setMouseEnabled(false);
        setMouseableArea(CRect());
    }
}

void nTiled::draw(CDrawContext* context) {
    if (context && background) {
        const float width = float(background->getWidth());
        if (width > 0.0f) {
            for (float x = size.left; x < size.right; x += width) {
                // A view 100 wide with a bitmap 30 wide gets copies at 0, 30, 60 and 90, the last
                // one 10 wide.
                const CRect dest(x, size.top, std::min(x + width, size.right), size.bottom);
                background->draw(context, dest, CPoint(0.0f, 0.0f));
                if (!(x + width > x)) break;  // a step lost to float precision would never end
            }
        }
    }
    setDirty(false);
}

CMouseEventResult nTiled::onMouseDown(CPoint&, const std::int32_t&) {
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool nTiled::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "nTiled") == 0) || CControl::isTypeOf(name);
}

CView* nTiled::newCopy() const {
    auto* copy = new nTiled(size, tag, background, clickThrough);
    // The constructor takes no value, so it is carried over separately.
    copy->setValue(value);
    return copy;
}
