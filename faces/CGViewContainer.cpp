/*
 * A container whose hidden flag gates drawing, mouse and wheel before the kit's base class or a
 * child sees them. setHidden is where the flag changes, and it keeps the kit's visible state in
 * step.
 */
#include "faces/CGViewContainer.h"

#include <cstring>

CGViewContainer::CGViewContainer(const CRect& size, CFrame* frame, CBitmap* background)
    : CViewContainer(size, frame, background) {}

CGViewContainer::~CGViewContainer() = default;

// A full draw is a drawRect over the container's whole size.
void CGViewContainer::draw(CDrawContext* context) {
    if (!hidden) CViewContainer::drawRect(context, size);
}

void CGViewContainer::drawRect(CDrawContext* context, const CRect& update) {
    if (!hidden) CViewContainer::drawRect(context, update);
}

CMouseEventResult CGViewContainer::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (hidden) return kMouseEventNotHandled;
    return CViewContainer::onMouseDown(where, buttons);
}

CMouseEventResult CGViewContainer::onMouseUp(CPoint& where, const std::int32_t& buttons) {
    if (hidden) return kMouseEventNotHandled;
    return CViewContainer::onMouseUp(where, buttons);
}

CMouseEventResult CGViewContainer::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    if (hidden) return kMouseEventNotHandled;
    return CViewContainer::onMouseMoved(where, buttons);
}

// All four edges count as inside: with left 10 and right 20, both x = 10 and x = 20 hit. The
// buttons play no part.
bool CGViewContainer::hitTest(const CPoint& where, const std::int32_t& /*buttons*/) {
    if (hidden) return false;
    return where.x >= mouseableArea.left && where.x <= mouseableArea.right &&
           where.y >= mouseableArea.top && where.y <= mouseableArea.bottom;
}

bool CGViewContainer::onWheel(const CPoint& where, const CMouseWheelAxis& axis,
                              const float& distance, const std::int32_t& buttons) {
    if (hidden) return false;
    CView* child = getViewAt(where, false);
    if (!child) return false;
    CPoint local(where.x - size.left, where.y - size.top);
    return child->onWheel(local, axis, distance, buttons);
}

// A wheel event without an axis is treated as vertical and takes the path above.
bool CGViewContainer::onWheel(const CPoint& where, const float& distance,
                              const std::int32_t& buttons) {
    if (hidden) return false;
    return onWheel(where, kMouseWheelAxisY, distance, buttons);
}

bool CGViewContainer::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CGViewContainer") == 0) || CViewContainer::isTypeOf(name);
}

// Marks the container dirty even when the state did not change.
void CGViewContainer::setHidden(bool hide) {
    hidden = hide;
    setVisible(!hide);
    setDirty(true);
}
