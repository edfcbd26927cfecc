/*
 * Scrolls by moving the child views themselves: no offset is added at draw time, so the children's
 * rectangles and the fractions scrollX and scrollY must change together. Dragging, the wheel and
 * the setters leave a requested fraction and a raised flag, and drawRect turns it into a
 * whole-pixel move before the children are drawn. The bars come last, because whether they show
 * follows from the content size, and that choice feeds the hidden range of the next update. The
 * content size is cached, with 0 for unknown, and is measured from where the children stand.
 */
#include "tables/nScrollBox.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/EditorGlobals.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"

namespace {

// The insert marker stays put sideways: it always spans the visible width.
bool isInsertMarker(const CView* view) {
    // Matched by type name, so the box needs no header of the marker's class.
    return view->isTypeOf("nTableInsert");
}

// The mouseable area is taken before the resize: the kit's setViewSize moves an area that
// covered the whole view along, and it must move by delta once.
void moveView(CView* view, float dx, float dy) {
    CRect mouseable = view->getMouseableArea();
    mouseable.offset(dx, dy);
    CRect rect = view->getViewSize();
    rect.offset(dx, dy);
    view->setViewSize(rect, true);
    view->setMouseableArea(mouseable);
}

// 1.3 gives 1 and -0.2 gives 0, but a NaN passes through because both comparisons are false. The
// update methods therefore test for a finite target before they clamp.
float clamp01(float value) {
    return std::min(std::max(value, 0.0f), 1.0f);
}

}  // namespace

nScrollBox::nScrollBox(const CRect& size, CFrame* frame, std::int32_t tag,
                       CControlListener* contentListener, bool horizontalScrolling)
    : nPage(size, frame, tag, 0, nullptr, 0),
      horizontalScrolling(horizontalScrolling),
      contentListener(contentListener) {}

nScrollBox::~nScrollBox() = default;

// ---- kit operations ---------------------------------------------------------------------------

void nScrollBox::drawRect(CDrawContext* context, const CRect& update) {
    // The children must stand at their new places before the container draws them. Both updates
    // work with the bar state of the previous draw; drawScrollBars refreshes it at the end and
    // paints the thumbs over the children.
    updateScrollX();
    updateScrollY();
    if (!hidden) CGViewContainer::drawRect(context, update);
    drawScrollBars(context);
}

CMouseEventResult nScrollBox::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    const float W = size.getWidth();
    const float H = size.getHeight();
    const float vbw = verticalBarShown ? float(barWidth) : 0.0f;
    const float hbw = horizontalBarShown ? float(barWidth) : 0.0f;
    // Both flags start afresh, so a drag whose release was not delivered here cannot continue into
    // this press.
    draggingHorizontalBar = false;
    draggingVerticalBar = false;
    // A track of no length has no position to follow: such a press starts no drag.
    if (where.y >= size.bottom - float(barWidth) && where.x < size.right - vbw)
        draggingHorizontalBar =
            horizontalScrolling && contentWidth > W - vbw && W - vbw - 8.0f > 0.0f;
    if (where.x >= size.right - float(barWidth))
        draggingVerticalBar = verticalScrolling && contentHeight > H - hbw && H - 8.0f > 0.0f;
    // Handling the press as a move makes the content jump to the pressed spot at once. The call is
    // virtual: nTable's override sees it first and hands it back because a drag flag is set.
    if (draggingHorizontalBar || draggingVerticalBar) return onMouseMoved(where, buttons);
    return nPage::onMouseDown(where, buttons);
}

CMouseEventResult nScrollBox::onMouseUp(CPoint& where, const std::int32_t& buttons) {
    draggingHorizontalBar = false;
    draggingVerticalBar = false;
    return nPage::onMouseUp(where, buttons);
}

CMouseEventResult nScrollBox::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    if (!draggingHorizontalBar && !draggingVerticalBar) return nPage::onMouseMoved(where, buttons);
    if (draggingHorizontalBar) {
        const double vbw = verticalBarShown ? double(barWidth) : 0.0;
        // The track leaves 4 pixels free at either end. With width 221 and a 13 pixel vertical bar
        // it is 200 long, so x = left + 104 requests (104 - 4) / 200 = 0.5.
        const double track = double(size.getWidth()) - vbw - 8.0;
        if (track > 0.0)
            setScrollPositionX(float((double(where.x) - double(size.left) - 4.0) / track));
    }
    if (draggingVerticalBar) {
        // The width of the horizontal bar is not subtracted, which matches the track drawn by
        // drawVerticalBar.
        const double track = double(size.getHeight()) - 8.0;
        if (track > 0.0)
            setScrollPositionY(float((double(where.y) - double(size.top) - 4.0) / track));
    }
    return kMouseEventHandled;
}

bool nScrollBox::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                         const std::int32_t& buttons) {
    if (!horizontalScrolling && !verticalScrolling) {
        // nTable::getViewAt answers with the table itself unless this flag is set, so without it a
        // hit test would not reach the rows.
        forwardingWheel = true;
        const bool result = CGViewContainer::onWheel(where, axis, distance, buttons);
        forwardingWheel = false;
        return result;
    }
    // An open entry field would otherwise scroll away from its text control.
    if (CFrame* frame = getFrame()) {
        if (CView* focus = frame->getFocusView()) {
            // Two levels are searched: the direct children, then the children of those that are
            // containers, such as the cells of a table row.
            bool ours = isChild(focus, false);
            for (CCView* node = head_; node && !ours; node = node->pNext)
                if (node->pView->isContainer() &&
                    static_cast<const CViewContainer*>(node->pView)->isChild(focus, false))
                    ours = true;
            if (ours) focus->looseFocus();
        }
    }
    // An infinite or NaN distance requests no position, yet the two known axes still report the
    // event as consumed, just as the switch below does.
    if (!std::isfinite(distance)) return axis == kMouseWheelAxisX || axis == kMouseWheelAxisY;
    // From an applied position of 0.5, a distance of 1 requests 0.4, or 0.499 with the modifier
    // held. The base is the position last applied, not one still pending.
    const float step = (buttons & fineModifier.load()) != 0 ? kFineWheelStep : kWheelStep;
    switch (axis) {
        case kMouseWheelAxisX:
            setScrollPositionX(scrollX - distance * step);
            return true;
        case kMouseWheelAxisY:
            setScrollPositionY(scrollY - distance * step);
            return true;
        default:
            return false;
    }
}

bool nScrollBox::onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) {
    if (horizontalScrolling || verticalScrolling)
        return onWheel(where, kMouseWheelAxisY, distance, buttons);
    forwardingWheel = true;
    // A hidden box that does not scroll leaves the event unconsumed. The flag has to drop on this
    // exit too, or later hit tests would still treat a wheel event as being forwarded.
    if (hidden) {
        forwardingWheel = false;
        return false;
    }
    const bool result = onWheel(where, kMouseWheelAxisY, distance, buttons);
    forwardingWheel = false;
    return result;
}

void nScrollBox::setViewSize(const CRect& rect, bool invalidate) {
    // These are requests only: scrollX, scrollY and the children keep their scrolled state until
    // the next draw applies them.
    setScrollPositionX(0.0f);
    setScrollPositionY(0.0f);
    nPage::setViewSize(rect, invalidate);
}

CView* nScrollBox::getViewAt(const CPoint& where, bool deep) const {
    // The bars are painted, not views of their own, so the box answers for their strips; otherwise
    // a child lying under a bar would be found instead.
    if (horizontalBarShown && where.y > size.bottom - float(barWidth))
        return const_cast<nScrollBox*>(this);
    if (verticalBarShown && where.x > size.right - float(barWidth))
        return const_cast<nScrollBox*>(this);
    return nPage::getViewAt(where, deep);
}

bool nScrollBox::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "nScrollBox") == 0) || nPage::isTypeOf(name);
}

// ---- own operations ---------------------------------------------------------------------------

std::int32_t nScrollBox::getScrollBarWidth() const {
    return barWidth;
}
bool nScrollBox::hasHorizontalBar() const {
    return horizontalBarShown;
}
bool nScrollBox::hasVerticalBar() const {
    return verticalBarShown;
}

void nScrollBox::scrollChildIntoViewX(CView* view) {
    // Passing this test also means the child list is not empty, which the use of head_ below
    // relies on.
    if (!isDirectChild(view)) return;
    computeContentWidth();
    // The distance is measured from the first child, so scrolling already applied cancels out: a
    // child at 300 with the first one at -100 and a range of 800 gives 400 / 800 = 0.5.
    const float range = hiddenRangeX();
    // Nothing hidden: the only position is the start.
    float position = 0.0f;
    if (range > 0.0f)
        position = clamp01((view->getViewSize().left - head_->pView->getViewSize().left) / range);
    setScrollPositionX(position);
}

void nScrollBox::scrollChildIntoViewY(CView* view) {
    if (!isDirectChild(view)) return;
    computeContentHeight();
    const float range = hiddenRangeY();
    float position = 0.0f;
    if (range > 0.0f)
        position = clamp01((view->getViewSize().top - head_->pView->getViewSize().top) / range);
    setScrollPositionY(position);
}

void nScrollBox::setHorizontalScrolling(bool on) {
    horizontalScrolling = on;
}
void nScrollBox::setVerticalScrolling(bool on) {
    verticalScrolling = on;
}

void nScrollBox::setContentMargins(float left, float top, float right, float bottom) {
    // The right and bottom margins are added into contentWidth and contentHeight when those are
    // computed, so a change to them shows only once the cached extents are 0 again. The left and
    // top ones enter the hidden range directly.
    marginLeft = left;
    marginTop = top;
    marginRight = right;
    marginBottom = bottom;
}

void nScrollBox::setScrollPositionX(float position) {
    requestedScrollX.exchange(position);
    scrollXPending.testAndSet();
    // Applied when the box is drawn next: a frame drawn on change must come.
    noteChange();
}

void nScrollBox::setScrollPositionY(float position) {
    requestedScrollY.exchange(position);
    scrollYPending.testAndSet();
    noteChange();
}

void nScrollBox::updateScrollX() {
    // Clearing before the load means a request that arrives in between raises the flag again and
    // is applied at the next draw instead of being lost.
    if (scrollXPending.testAndClear() != 1) return;
    const float target = requestedScrollX.load();
    computeContentWidth();
    // The request is dropped here but its value stays in requestedScrollX; when the bar appears,
    // drawScrollBars raises the flag again and the value is applied then.
    if (!horizontalBarShown || !head_) return;
    // A position that is no number moves nothing (and would poison every later delta).
    if (!std::isfinite(target)) return;
    const double visible = double(size.getWidth()) - (verticalBarShown ? barWidth : 0);
    // With a range of 800, going from 0.25 to 0.5 gives 800 * -0.25 = -200: the children move left
    // by 200.
    double delta = double(hiddenRangeX()) * (double(scrollX) - double(target));
    // Example: 400 visible, last right edge at 650, delta -300 and no margin would end at 350, so
    // 50 is given back and the move becomes -250.
    if (delta < 0.0) {
        // The last child's right edge plus the margin never comes inside the visible width.
        const double right = double(tail_->pView->getViewSize().right) + delta;
        if (visible > right + marginRight) delta += visible - right - marginRight;
    } else if (delta > 0.0) {
        // The first child never starts right of the left margin.
        const double left = double(head_->pView->getViewSize().left) + delta;
        if (left - marginLeft > 0.0) delta -= left - marginLeft;
    }
    // Children move by whole pixels. A range of 800 and a change of 0.0005 give 0.4, which rounds
    // to no move, and scrollX then keeps its value so that it still describes the rectangles.
    const float moved = float(std::round(delta));
    if (moved == 0.0f) return;
    for (CCView* node = head_; node; node = node->pNext)
        if (!isInsertMarker(node->pView)) moveView(node->pView, moved, 0.0f);
    // The followers take the same rounded distance as the children, which keeps headings in line
    // with their columns.
    for (CView* follower : horizontalFollowers) moveView(follower, moved, 0.0f);
    // Drags and wheel steps may request values outside 0..1; they are cut to the range here.
    scrollX = clamp01(target);
    invalid();
    setDirty(true);
}

void nScrollBox::updateScrollY() {
    // Reset ahead of all the early returns, so a value left from an earlier draw is not taken for
    // a new move.
    lastScrollDeltaY = 0.0f;
    if (scrollYPending.testAndClear() != 1) return;
    const float target = requestedScrollY.load();
    computeContentHeight();
    if (!verticalBarShown || !head_) return;
    if (!std::isfinite(target)) return;
    const double visible = double(size.getHeight()) - (horizontalBarShown ? barWidth : 0);
    double delta = double(hiddenRangeY()) * (double(scrollY) - double(target));
    if (delta < 0.0) {
        const double bottom = double(tail_->pView->getViewSize().bottom) + delta;
        if (visible > bottom + marginBottom) delta += visible - bottom - marginBottom;
    } else if (delta > 0.0) {
        const double top = double(head_->pView->getViewSize().top) + delta;
        if (top - marginTop > 0.0) delta -= top - marginTop;
    }
    const float moved = float(std::round(delta));
    if (moved == 0.0f) return;
    // Up and down the insert marker moves with the other children, and the horizontal followers
    // stay where they are.
    for (CCView* node = head_; node; node = node->pNext) moveView(node->pView, 0.0f, moved);
    lastScrollDeltaY = moved;
    scrollY = clamp01(target);
    invalid();
    setDirty(true);
}

void nScrollBox::drawScrollBars(CDrawContext* context) {
    computeContentWidth();
    computeContentHeight();
    const bool hadHorizontal = horizontalBarShown;
    const bool hadVertical = verticalBarShown;
    const float W = size.getWidth();
    const float H = size.getHeight();
    const float vbw = hadVertical ? float(barWidth) : 0.0f;
    // The bars depend on each other: a vertical bar narrows the page. This test uses the vertical
    // bar of the last draw, while the vertical test below already uses the new horizontal one.
    // Content 195 wide in a box of 200 needs a bar only once 13 pixels are taken, as 195 > 187.
    horizontalBarShown = horizontalScrolling && contentWidth > W - vbw;
    if (horizontalBarShown) drawHorizontalBar(context);
    const float hbw = horizontalBarShown ? float(barWidth) : 0.0f;
    verticalBarShown = verticalScrolling && contentHeight > H - hbw;
    if (verticalBarShown) drawVerticalBar(context);
    // The geometry changed: the next draw re-applies the last requested position.
    if (hadHorizontal != horizontalBarShown) scrollXPending.testAndSet();
    if (hadVertical != verticalBarShown) scrollYPending.testAndSet();
}

void nScrollBox::drawHorizontalBar(CDrawContext* context) {
    if (!context) return;
    context->setFillColor(CColor::fromUint32(kBarColour));
    computeContentWidth();
    const float vbw = verticalBarShown ? float(barWidth) : 0.0f;
    const float W = size.getWidth();
    // With W 213, a 13 pixel vertical bar and content 800 wide, t is 200 / 800 = 0.25 and the
    // track 192. At scrollX 0.5 the thumb starts at 4 + 192 * 0.5 * 0.75 = 76 and is 48 long,
    // before the 4 pixel inset at each end.
    const float t = std::min(std::max(minimumThumbFraction, (W - vbw) / contentWidth), 1.0f);
    const float track = std::trunc(W - 8.0f - vbw);
    const float x0 = size.left + 4.0f + track * scrollX * (1.0f - t);
    const CRect thumb(x0 + 4.0f, size.bottom - float(barWidth) + 4.0f, x0 + track * t - 4.0f,
                      size.bottom - 4.0f);
    // A box too small for a thumb paints none rather than an inverted rectangle.
    if (thumb.right > thumb.left && thumb.bottom > thumb.top) context->drawRect(thumb, kDrawFilled);
}

void nScrollBox::drawVerticalBar(CDrawContext* context) {
    if (!context) return;
    context->setFillColor(CColor::fromUint32(kBarColour));
    computeContentHeight();
    const float hbw = horizontalBarShown ? float(barWidth) : 0.0f;
    const float H = size.getHeight();
    // H 208 without a horizontal bar and content 2080 high give 0.1, raised to the default minimum
    // of 0.2. The thumb's travel is shortened by the same t, so at scrollY 1 it still ends within
    // the track.
    const float t = std::min(std::max(minimumThumbFraction, (H - hbw) / contentHeight), 1.0f);
    // The vertical track runs behind the horizontal strip.
    const float track = std::trunc(H - 8.0f);
    const float y0 = size.top + 4.0f + track * scrollY * (1.0f - t);
    const CRect thumb(size.right - float(barWidth) + 4.0f, y0 + 4.0f, size.right - 4.0f,
                      y0 + track * t - 4.0f);
    if (thumb.right > thumb.left && thumb.bottom > thumb.top) context->drawRect(thumb, kDrawFilled);
}

// Edges are read where the children stand now, so the cache may be zeroed only when they are back
// at their unscrolled places: scrolled left by 100, a right edge of 500 would count as 400.
// nTable::finishLayout resets extent and position together for this reason.
void nScrollBox::computeContentWidth() {
    if (contentWidth != 0.0f) return;
    float largestRight = 0.0f;
    float smallestLeft = 0.0f;
    for (CCView* node = head_; node; node = node->pNext) {
        const CRect& r = node->pView->getViewSize();
        if (!node->pView->hitTest(CPoint(r.left, r.top), -1)) continue;
        largestRight = std::max(largestRight, r.right);
        smallestLeft = std::min(smallestLeft, r.left);
    }
    // The leftmost edge cancels out: right 500, left -100 and margin 10 give 600 - 100 + 10 = 510.
    contentWidth = (largestRight - smallestLeft) + smallestLeft + marginRight;
}

void nScrollBox::computeContentHeight() {
    if (contentHeight != 0.0f) return;
    float largestBottom = 0.0f;
    float smallestTop = 0.0f;
    for (CCView* node = head_; node; node = node->pNext) {
        const CRect& r = node->pView->getViewSize();
        if (!node->pView->hitTest(CPoint(r.left, r.top), -1)) continue;
        largestBottom = std::max(largestBottom, r.bottom);
        smallestTop = std::min(smallestTop, r.top);
    }
    contentHeight = (largestBottom - smallestTop) + smallestTop + marginBottom;
}

bool nScrollBox::isDirectChild(const CView* view) const {
    return view != nullptr && isChild(view, false);
}

// ---- followers --------------------------------------------------------------------------------

void nScrollBox::addHorizontalFollower(CView* view) {
    if (!view) return;
    // A view listed twice would be moved twice per update and drift away from the content.
    if (std::find(horizontalFollowers.begin(), horizontalFollowers.end(), view) !=
        horizontalFollowers.end())
        return;
    horizontalFollowers.push_back(view);
}

// The list holds plain pointers that updateScrollX follows, so a follower has to be taken off
// before it is destroyed. An unlisted view changes nothing.
void nScrollBox::removeHorizontalFollower(CView* view) {
    horizontalFollowers.erase(
        std::remove(horizontalFollowers.begin(), horizontalFollowers.end(), view),
        horizontalFollowers.end());
}

float nScrollBox::hiddenRangeX() const {
    const float vbw = verticalBarShown ? float(barWidth) : 0.0f;
    // Content 1000 wide in a box of 213 with a 13 pixel vertical bar leaves 800 hidden. The result
    // is 0 or negative when everything fits, which callers that divide by it must test.
    return contentWidth - size.getWidth() + vbw - marginLeft;
}

float nScrollBox::hiddenRangeY() const {
    const float hbw = horizontalBarShown ? float(barWidth) : 0.0f;
    return contentHeight - size.getHeight() + hbw - marginTop;
}
