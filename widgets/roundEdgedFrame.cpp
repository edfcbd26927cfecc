/*
 * Paints a panel as one cached bitmap with its children clipped inside the outline. setViewSize
 * only records the rectangle; drawRect then applies it, drops the old bitmap, renders a new one
 * and blits the part under the update before the children draw. Until that draw, size and
 * pendingSize can differ, and getViewSize reports the pending one.
 */
#include "widgets/roundEdgedFrame.h"

#include "editor/CDIB.h"
#include "editor/CGLContext.h"
#include "kit/gui/CDrawContext.h"
#include "widgets/DrawingServices.h"

roundEdgedFrame::roundEdgedFrame(const CRect& size, CFrame* frame, std::int32_t tag,
                                 std::uint32_t stroke, std::uint32_t fill, std::int32_t cornerFlags,
                                 std::int32_t radius)
    : nPage(size, frame, tag, 0, nullptr, 0),
      stroke(stroke),
      fill(fill),
      cornerFlags(cornerFlags),
      radius(radius),
      pendingSize(size) {
    setTransparency(false);
}

roundEdgedFrame::~roundEdgedFrame() = default;

void roundEdgedFrame::setViewSize(const CRect& rect, bool /*invalidate*/) {
    sizePending = true;
    pendingSize = rect;
    // Nothing else draws the frame on a software frame; the draw applies the size.
    CView::setDirty(true);
}

void roundEdgedFrame::drawRect(CDrawContext* context, const CRect& update) {
    if (!context) return;
    if (sizePending) {
        sizePending = false;
        // The context must let go of its texture while the bitmap pointer is still valid, so this
        // precedes the reset.
        if (auto* gl = dynamic_cast<CGLContext*>(context); gl && frameBitmap)
            gl->releaseTexture(frameBitmap.get());
        frameBitmap.reset();
        // Qualified call: the override above would merely store the size again and leave it
        // pending.
        nPage::setViewSize(pendingSize, true);
    }
    // Tested after the pending size, so a hidden frame still takes its new bounds.
    if (hidden) return;
    const float width = size.getWidth();
    const float height = size.getHeight();
    if (width <= 0.0f || height <= 0.0f) return;
    if (!frameBitmap)
        frameBitmap.reset(createRoundedFrameBitmap(context, width, height, float(radius), fill,
                                                   stroke, cornerFlags));
    if (frameBitmap) {
        // The part of the bitmap under the update: a partial update shows the bitmap's pixels
        // of that place, not its top-left corner.
        CRect dest = update;
        dest.bound(size);
        if (!dest.isEmpty())
            frameBitmap->draw(context, dest, CPoint(dest.left - size.left, dest.top - size.top));
    }
    const CRect savedClip = context->getClipRect();
    CRect inner(size.left + 1.0f, size.top + 1.0f, size.right - 1.0f, size.bottom - 1.0f);
    // Intersecting with the caller's clip keeps children off the outline without widening the area
    // being updated.
    inner.bound(savedClip);
    context->setClipRect(inner);
    CViewContainer::drawRect(context, update);
    context->setClipRect(savedClip);
}

void roundEdgedFrame::drawBackgroundRect(CDrawContext* /*context*/, const CRect& /*update*/) {}
