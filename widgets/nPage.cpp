#include "widgets/nPage.h"

#include <algorithm>

#include "kit/gui/CBitmap.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"

// ---- nPage ---------------------------------------------------------------------------------

nPage::nPage(const CRect& size, CFrame* frame, std::int32_t tag, int pageNumber,
             CBitmap* background, std::uint32_t colour)
    : CGViewContainer(size, frame, background), pageNumber(pageNumber) {
    this->tag = tag;
    value = 0.0f;
    viewRect = size;
    hidden = pageNumber != 0;
    CView::setVisible(pageNumber == 0);
    if (colour != 0) {
        setBackgroundColor(CColor::fromUint32(colour));
        CView::setDirty(true);
    } else {
        setTransparency(true);
    }
}

nPage::~nPage() = default;

void nPage::setValue(float newValue) {
    value = newValue;
    setHidden(newValue != float(pageNumber));
    setDirty(true);
}

void nPage::setPageNumber(int number) {
    pageNumber = number;
    setValue(value);
}

void nPage::drawBackgroundRect(CDrawContext* context, const CRect& update) {
    if (getBackground()) {
        CViewContainer::drawBackgroundRect(context, update);
        return;
    }
    if (getTransparency() && getBackgroundColor().alpha == 255) return;
    context->setFillColor(getBackgroundColor());
    context->fillRect(CRect(0, 0, size.getWidth(), size.getHeight()));
}

void nPage::draw(CDrawContext* context) {
    if (!hidden) drawRect(context, size);
}

void nPage::setDirty(bool dirtyNow) {
    CGViewContainer::setDirty(dirtyNow);
}

void nPage::setViewSize(const CRect& rect, bool invalidate) {
    CGViewContainer::setViewSize(rect, invalidate);
}

void nPage::setMouseableArea(const CRect& rect) {
    CGViewContainer::setMouseableArea(rect);
}

void nPage::setBackground(CBitmap* bitmap) {
    CGViewContainer::setBackground(bitmap);
}

// ---- nPageR --------------------------------------------------------------------------------

nPageR::nPageR(const CRect& size, CFrame* frame, std::int32_t tag, int pageNumber)
    : nPage(size, frame, tag, pageNumber, nullptr, 0) {}

void nPageR::setViewSize(const CRect& rect, bool invalidate) {
    nPage::setViewSize(rect, invalidate);
    if (CView* first = getView(0)) {
        const CRect& was = first->getViewSize();
        first->setViewSize(
            CRect(was.left, was.top, was.left + rect.getWidth(), was.top + rect.getHeight()), true);
    }
}

void nPageR::setMouseableArea(const CRect& rect) {
    nPage::setMouseableArea(rect);
    if (CView* first = getView(0)) {
        const CRect& was = first->getMouseableArea();
        first->setMouseableArea(
            CRect(was.left, was.top, was.left + rect.getWidth(), was.top + rect.getHeight()));
    }
}

// ---- nDraggablePageTiled -------------------------------------------------------------------

nDraggablePageTiled::nDraggablePageTiled(const CRect& size, CFrame* frame, std::int32_t tag,
                                         int pageNumber, CBitmap* background)
    : nPage(size, frame, tag, pageNumber, background, 0) {}

CMouseEventResult nDraggablePageTiled::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (hidden) return kMouseEventNotHandled;
    const CMouseEventResult result = CGViewContainer::onMouseDown(where, buttons);
    if (result != kMouseEventNotHandled) return result;
    dragging = true;
    lastPoint = where;
    return kMouseEventHandled;
}

CMouseEventResult nDraggablePageTiled::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    if (hidden) return kMouseEventNotHandled;
    if (!dragging) return CGViewContainer::onMouseMoved(where, buttons);
    const int dx = int(where.x - lastPoint.x);
    const int dy = int(where.y - lastPoint.y);
    lastPoint = where;
    CRect moved = size;
    moved.offset(float(dx), float(dy));
    const float width = moved.getWidth();
    const float height = moved.getHeight();
    if (CFrame* frame = getFrame()) {
        const float frameWidth = frame->getViewSize().getWidth();
        const float frameHeight = frame->getViewSize().getHeight();
        if (moved.left + kKeepInside > frameWidth) {
            moved.left = frameWidth - kKeepInside;
            moved.right = moved.left + width;
        }
        if (moved.right < kKeepInside) {
            moved.right = kKeepInside;
            moved.left = kKeepInside - width;
        }
        if (moved.top + kKeepInside > frameHeight) {
            moved.top = frameHeight - kKeepInside;
            moved.bottom = moved.top + height;
        }
        if (moved.top < 0.0f) {
            moved.top = 0.0f;
            moved.bottom = height;
        }
    }
    setViewSize(moved, true);
    setMouseableArea(moved);
    if (CFrame* frame = getFrame()) frame->invalid();
    return kMouseEventHandled;
}

CMouseEventResult nDraggablePageTiled::onMouseUp(CPoint& where, const std::int32_t& buttons) {
    if (hidden) return kMouseEventNotHandled;
    if (!dragging) return CGViewContainer::onMouseUp(where, buttons);
    dragging = false;
    return kMouseEventHandled;
}

void nDraggablePageTiled::drawBackgroundRect(CDrawContext* context, const CRect& update) {
    CBitmap* bitmap = getBackground();
    const int bitmapWidth = bitmap ? bitmap->getWidth() : 0;
    const int bitmapHeight = bitmap ? bitmap->getHeight() : 0;
    // The middle strip is bitmapHeight - 100 rows: without any, the tiling could not advance.
    if (bitmapWidth <= 0 || bitmapHeight <= 2 * kEdgeRows) {
        nPage::drawBackgroundRect(context, update);
        return;
    }
    const CRect savedClip = context->getClipRect();
    CRect clip = update;
    clip.bound(savedClip);
    context->setClipRect(clip);

    const float w = float(bitmapWidth);
    const float h = size.getHeight();
    const float edge = float(kEdgeRows);
    const float strip = float(bitmapHeight - 2 * kEdgeRows);
    bitmap->draw(context, CRect(0, 0, w, edge), CPoint(0, 0));
    for (float y = edge; y < h - edge; y += strip)
        bitmap->draw(context, CRect(0, y, w, std::min(y + strip, h - edge)), CPoint(0, edge));
    bitmap->draw(context, CRect(0, h - edge, w, h), CPoint(0, float(bitmapHeight - kEdgeRows)));

    context->setClipRect(savedClip);
}
