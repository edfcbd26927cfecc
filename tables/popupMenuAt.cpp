#include "tables/popupMenuAt.h"

#include "kit/gui/COptionMenu.h"
#include "kit/gui/CViewContainer.h"

CMouseEventResult popupMenuAt(CViewContainer* container, COptionMenu* menu, CPoint& point) {
    if (!container || !menu) return kMouseEventNotHandled;
    const CRect& box = container->getViewSize();
    point.x -= box.left;
    point.y -= box.top;
    if (!container->addView(menu)) return kMouseEventNotHandled;
    const CRect at(point.x, point.y, point.x + 1, point.y + 1);
    menu->setViewSize(at, false);
    menu->setMouseableArea(at);
    const CMouseEventResult result = menu->onMouseDown(point, kLButton);
    // Taken out again without giving up the caller's reference: the table keeps its menu.
    container->removeView(menu, false);
    return result;
}
