/*
 * Gives views their base behaviour: default event answers, background drawing, and the links to
 * parent and frame. A view's rectangle is in its parent's coordinates, so anything sent to the
 * frame is first shifted through the chain of containers. attached sets the links and removed
 * clears them; repaint requests made without them are dropped.
 */
#include "kit/gui/CView.h"

#include "kit/gui/CBitmap.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"

#include <atomic>
#include <cstring>

namespace {

// One counter for the whole process. The release in noteChange pairs with the acquire in
// changeCount, so a thread that sees a new count also sees the writes made before it.
std::atomic<std::uint64_t> changes{0};

}  // namespace

std::uint64_t CView::changeCount() {
    return changes.load(std::memory_order_acquire);
}

void CView::noteChange() {
    changes.fetch_add(1, std::memory_order_acq_rel);
}

// mouseableArea starts equal to size; setViewSize relies on that equality to keep the two
// together.
CView::CView(const CRect& size) : size(size), mouseableArea(size) {}

CView::~CView() {
    // Applies to a view destroyed while still attached; after removed the pointer is null and the
    // frame is not told twice.
    if (parentFrame) parentFrame->viewRemoved(this);
    if (background) background->forget();
}

void CView::draw(CDrawContext* context) {
    if (background && context) {
        if (transparent)
            background->drawTransparent(context, size, backOffset);
        else
            background->draw(context, size, backOffset);
    }
    setDirty(false);
}

void CView::drawRect(CDrawContext* context, const CRect& /*update*/) { draw(context); }

void CView::invalid() { invalidRect(size); }

// Takes a rectangle in the parent's coordinates, like size. Shifting the corner is enough, as the
// conversion only moves points and does not scale.
void CView::invalidRect(const CRect& rect) {
    if (!parentFrame || !parentView) return;
    CPoint topLeft(rect.left, rect.top);
    localToFrame(topLeft);
    parentFrame->invalidRect(CRect(topLeft, rect.width(), rect.height()));
}

CMouseEventResult CView::onMouseDown(CPoint&, const std::int32_t&) {
    return kMouseEventNotImplemented;
}
CMouseEventResult CView::onMouseUp(CPoint&, const std::int32_t&) {
    return kMouseEventNotImplemented;
}
CMouseEventResult CView::onMouseMoved(CPoint&, const std::int32_t&) {
    return kMouseEventNotImplemented;
}
CMouseEventResult CView::onMouseEntered(CPoint&, const std::int32_t&) {
    return kMouseEventNotImplemented;
}
CMouseEventResult CView::onMouseExited(CPoint&, const std::int32_t&) {
    return kMouseEventNotImplemented;
}

bool CView::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                    const std::int32_t& buttons) {
    // Only the vertical axis reaches the overload without an axis, so a view overriding just that
    // one ignores horizontal wheel movement.
    if (axis == kMouseWheelAxisY) return onWheel(where, distance, buttons);
    return false;
}

bool CView::onWheel(const CPoint&, const float&, const std::int32_t&) { return false; }

bool CView::onDrop(CDragContainer*, const CPoint&) { return false; }
void CView::onDragEnter(CDragContainer*, const CPoint&) {}
void CView::onDragLeave(CDragContainer*, const CPoint&) {}
void CView::onDragMove(CDragContainer*, const CPoint&) {}

CBitmap* CView::getDragImage() { return nullptr; }

const std::vector<std::int32_t>& CView::getAcceptedDropKinds() {
    // Built once, on first use; static initialisation is thread-safe.
    static const std::vector<std::int32_t> kinds{kDropText, kDropFile, kDropBinary};
    return kinds;
}

std::int32_t CView::onKeyDown(VstKeyCode&) { return -1; }
std::int32_t CView::onKeyUp(VstKeyCode&) { return -1; }

bool CView::attached(CView* parent) {
    parentView = parent;
    if (parent && !parentFrame) parentFrame = parent->getFrame();
    return true;
}

bool CView::removed(CView* /*parent*/) {
    // The frame is told while both links still stand; they are cleared afterwards.
    if (parentFrame) parentFrame->viewRemoved(this);
    parentView = nullptr;
    parentFrame = nullptr;
    return true;
}

// Starts from the parent's coordinates, so the view's own corner is not added. In a container at
// (10, 20) inside another at (5, 5), the point (1, 1) becomes (16, 26).
CPoint& CView::localToFrame(CPoint& point) const {
    // Each container up to (not including) the frame shifts by its top-left corner.
    for (const CView* p = parentView; p && p->parentView; p = p->parentView)
        point.offset(p->size.left, p->size.top);
    return point;
}

CPoint& CView::frameToLocal(CPoint& point) const {
    for (const CView* p = parentView; p && p->parentView; p = p->parentView)
        point.offset(-p->size.left, -p->size.top);
    return point;
}

void CView::setViewSize(const CRect& rect, bool invalidate) {
    // The mouse area follows the view only while it equals the old size; one set separately stays
    // where it was. The test must precede the assignment to size.
    if (mouseableArea == size) mouseableArea = rect;
    // Invalidated before and after the change, so both the area left behind and the new one are
    // repainted.
    if (invalidate) invalid();
    size = rect;
    if (invalidate) invalid();
    setDirty();
}

CRect CView::getVisibleSize() const {
    // Cut by every ancestor's own area, working outwards, then shift back to the parent's space.
    CRect r = size;
    // Sums the shifts so the result can be moved back. A view spanning x 50 to 150 in a container
    // 100 wide at x 30 is cut to 50 to 100, shifted to 80 to 130, cut by a frame 120 wide to 80 to
    // 120, and returned as 50 to 90.
    CPoint shift;
    for (const CView* p = parentView; p; p = p->parentView) {
        r.bound(CRect(0, 0, p->size.width(), p->size.height()));
        if (!p->parentView) break;  // the frame: its rectangle is its window, at (0, 0)
        r.offset(p->size.left, p->size.top);
        shift.offset(p->size.left, p->size.top);
    }
    return r.offset(-shift.x, -shift.y);
}

bool CView::hitTest(const CPoint& where, const std::int32_t&) {
    return mouseableArea.pointInside(where);
}

void CView::setVisible(bool value) {
    if (visible == value) return;
    visible = value;
    setDirty(true);
    // Asks for a repaint on hiding as well, so what lies beneath the view appears again.
    if (parentFrame && parentView) {
        CPoint topLeft(size.left, size.top);
        localToFrame(topLeft);
        parentFrame->invalidRect(CRect(topLeft, size.width(), size.height()));
    }
}

void CView::setBackground(CBitmap* bitmap) {
    // Without this return, setting the same bitmap would mark the view dirty for nothing.
    if (bitmap == background) return;
    if (bitmap) bitmap->remember();
    if (background) background->forget();
    background = bitmap;
    setDirty(true);
}

CMessageResult CView::notify(CView*, const char*) { return kMessageUnknown; }

bool CView::isTypeOf(const char* name) const { return name && std::strcmp(name, "CView") == 0; }

CView* CView::newCopy() const { return nullptr; }
