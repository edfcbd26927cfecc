/*
 * Paints an opaque panel that can be dimmed below its header. The mouse, hit test and wheel
 * handlers ask veiled first and pass an event to the container only if the point is not covered,
 * so what looks dimmed and what refuses input follow the same boundary. Resizing can also restack
 * the children evenly, if distribute is set.
 */
#include "widgets/nSection.h"

#include "editor/CGLContext.h"
#include "kit/gui/CDrawContext.h"

nSection::nSection(const CRect& size, CFrame* frame, std::uint32_t rgb, std::int32_t tag)
    : nPage(size, frame, tag, 0, nullptr, 0),
      colour(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 255) {}

void nSection::drawBackgroundRect(CDrawContext* context, const CRect& /*update*/) {
    context->setFillColor(colour);
    // Fills from 0, in the panel's own coordinates, whereas the veil in drawRect uses the
    // parent's.
    context->fillRect(CRect(0, 0, size.getWidth(), size.getHeight()));
}

void nSection::drawRect(CDrawContext* context, const CRect& update) {
    if (!context) return;
    // The children must be drawn first, or the veil would lie beneath them. Its alpha of 153 out
    // of 255 is 60 percent black.
    CGViewContainer::drawRect(context, update);
    if (darkened) {
        context->setFillColor(CColor(0, 0, 0, 153));
        fillRectBlended(context,
                        CRect(size.left, size.top + kHeaderHeight, size.right, size.bottom));
    }
}

bool nSection::veiled(const CPoint& where) const {
    // Only y counts, and the boundary belongs to the header: with size.top at 100, y = 124 is
    // still live and 124.5 is veiled.
    return darkened && where.y > size.top + kHeaderHeight;
}

CMouseEventResult nSection::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (hidden || veiled(where)) return kMouseEventNotHandled;
    return CGViewContainer::onMouseDown(where, buttons);
}

CMouseEventResult nSection::onMouseUp(CPoint& where, const std::int32_t& buttons) {
    if (hidden || veiled(where)) return kMouseEventNotHandled;
    return CGViewContainer::onMouseUp(where, buttons);
}

CMouseEventResult nSection::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    if (hidden || veiled(where)) return kMouseEventNotHandled;
    return CGViewContainer::onMouseMoved(where, buttons);
}

bool nSection::hitTest(const CPoint& where, const std::int32_t& buttons) {
    if (hidden || veiled(where)) return false;
    return CGViewContainer::hitTest(where, buttons);
}

bool nSection::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                       const std::int32_t& buttons) {
    if (veiled(where)) return false;
    return CGViewContainer::onWheel(where, axis, distance, buttons);
}

bool nSection::onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) {
    if (hidden || veiled(where)) return false;
    return onWheel(where, kMouseWheelAxisY, distance, buttons);
}

void nSection::setViewSize(const CRect& rect, bool invalidate) {
    nPage::setViewSize(rect, invalidate);
    if (!distribute) return;
    const int count = getNbViews();
    // Guards the division by count below.
    if (count <= 0) return;
    const float height = size.getHeight();
    for (int i = 0; i < count; ++i) {
        CView* child = getView(i);
        const CRect& was = child->getViewSize();
        // With a height of 328 and three children the pitch is (328 - 28) / 3 = 100, giving tops
        // of 30, 130 and 230. Each child keeps its height and horizontal position, so tall ones
        // may overlap.
        const float top = 30.0f + float(i) * (height - 28.0f) / float(count);
        const CRect placed(was.left, top, was.right, top + was.getHeight());
        child->setViewSize(placed, true);
        // The mouse area is set separately so that clicks follow the child to its new place.
        child->setMouseableArea(placed);
    }
}

void nSection::setDarkened(bool on) {
    darkened = on;
    setDirty(true);
}
