/*
 * Keeps child views in a doubly linked list whose order is the drawing order: head_ is drawn
 * first, tail_ last and on top, so drawing walks forward and searches under a point walk backward.
 * Points and rectangles come in the parent's coordinates and are shifted by the container's corner
 * before a child sees them. A press remembers its child in mouseDownView_ and a drag in dragView_,
 * and later events of the same gesture depend on these. Adding and removing views must keep the
 * list, both pointers, the frame pointers of the subtree and the tree generation in step.
 */
#include "kit/gui/CViewContainer.h"

#include <cstring>

#include "kit/gui/CBitmap.h"
#include "kit/gui/CControl.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"

CViewContainer::CViewContainer(const CRect& size, CFrame* frame, CBitmap* bitmap) : CView(size) {
    // Set before there is any parent, so that views added to a container that is not attached yet
    // already get this frame through adopt().
    parentFrame = frame;
    if (bitmap) setBackground(bitmap);
}

CViewContainer::~CViewContainer() {
    // Virtual calls made from a destructor stop at this class, so overrides of removeAll or
    // removeView in derived classes do not run here.
    removeAll(true);
}

// Passes the frame down the whole subtree but leaves parent links alone: a panel that was filled
// before being added brings its children into the frame too. The cast relies on isContainer()
// being true only for classes derived from CViewContainer.
void CViewContainer::adopt(CView* view) {
    view->setParentFrame(parentFrame);
    if (view->isContainer()) {
        auto* container = static_cast<CViewContainer*>(view);
        for (CCView* n = container->head_; n; n = n->pNext) container->adopt(n->pView);
    }
}

// Looks at this container and all its ancestors first: one with private children anywhere on the
// way up keeps the change out of the count. Otherwise exactly one counter goes up.
void CViewContainer::noteTreeChanged() {
    for (const CView* v = this; v; v = v->getParentView())
        if (v->isContainer() && static_cast<const CViewContainer*>(v)->childrenPrivate_) return;
    // The frame is its own parent frame; a container not in a frame (yet) counts for itself.
    CViewContainer* root = getFrame();
    ++(root ? root : this)->treeGeneration_;
}

bool CViewContainer::addView(CView* view) {
    return addView(view, nullptr);
}

bool CViewContainer::addView(CView* view, CView* before) {
    // A view sits in one container at a time, so it has to be removed from its old one before it
    // can be added here.
    if (!view || view->getParentView() || view == this) return false;
    auto* node = new CCView{view, nullptr, nullptr};
    CCView* at = nullptr;
    // With a null before the loop does not run and at stays null, which leads to the append below,
    // as does a before that is not in the list.
    for (CCView* n = head_; before && n; n = n->pNext)
        if (n->pView == before) {
            at = n;
            break;
        }
    // Links the node in front of at. With children A, B and before = B, the new X gives A, X, B: X
    // is drawn over A and under B, and B gets the press where X and B overlap.
    if (at) {
        node->pNext = at;
        node->pPrevious = at->pPrevious;
        if (at->pPrevious)
            at->pPrevious->pNext = node;
        else
            head_ = node;
        at->pPrevious = node;
    } else {
        node->pPrevious = tail_;
        if (tail_)
            tail_->pNext = node;
        else
            head_ = node;
        tail_ = node;
    }
    // The frame goes in before attached(), because a container hands its parentFrame on to its own
    // children there. The repaint is asked for last, once the view has its place in the tree.
    adopt(view);
    noteTreeChanged();
    view->attached(this);
    view->setDirty(true);
    view->invalid();
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget) {
    for (CCView* n = head_; n; n = n->pNext) {
        if (n->pView != view) continue;
        if (n->pPrevious)
            n->pPrevious->pNext = n->pNext;
        else
            head_ = n->pNext;
        if (n->pNext)
            n->pNext->pPrevious = n->pPrevious;
        else
            tail_ = n->pPrevious;
        // Only the list node goes here; the view itself lives on unless withForget is set, and
        // then belongs to the caller.
        delete n;
        noteTreeChanged();
        // A press or drag in progress must not reach a view that has left, so both pointers are
        // dropped before the view can be deleted.
        if (mouseDownView_ == view) mouseDownView_ = nullptr;
        if (dragView_ == view) dragView_ = nullptr;
        // Asked for before removed(), while the view still knows its frame and can have its old
        // place repainted.
        view->invalid();
        view->removed(this);
        if (withForget) delete view;
        return true;
    }
    return false;
}

// Goes from the top child down. Each removeView call has to unlink tail_, or the loop would not
// end; an override must keep to that.
bool CViewContainer::removeAll(bool withForget) {
    while (tail_) removeView(tail_->pView, withForget);
    return true;
}

bool CViewContainer::isChild(const CView* view) const {
    return isChild(view, false);
}

bool CViewContainer::isChild(const CView* view, bool deep) const {
    for (CCView* n = head_; n; n = n->pNext) {
        if (n->pView == view) return true;
        if (deep && n->pView->isContainer() &&
            static_cast<const CViewContainer*>(n->pView)->isChild(view, true))
            return true;
    }
    return false;
}

int CViewContainer::getNbViews() const {
    int count = 0;
    for (CCView* n = head_; n; n = n->pNext) ++count;
    return count;
}

// Index 0 is the bottom child. A negative index or one past the end runs through the list and
// gives null.
CView* CViewContainer::getView(int index) const {
    for (CCView* n = head_; n; n = n->pNext)
        if (index-- == 0) return n->pView;
    return nullptr;
}

// Searches from the top down. With mouseOnly a child counts by its mouseable area and must be
// mouse-enabled; without it the whole rectangle counts, mouse-enabled or not. hitTest() is not
// asked here, only for presses.
CView* CViewContainer::viewUnder(const CPoint& local, bool mouseOnly) const {
    for (CCView* n = tail_; n; n = n->pPrevious) {
        CView* v = n->pView;
        if (!v->isVisible()) continue;
        if (mouseOnly) {
            if (v->getMouseEnabled() && v->getMouseableArea().pointInside(local)) return v;
        } else if (v->getViewSize().pointInside(local)) {
            return v;
        }
    }
    return nullptr;
}

// For a container at (10, 20), where = (35, 50) becomes (25, 30). That is already in the
// coordinates the found child expects, so the deep search passes it on unchanged. If nothing lies
// under it inside that child, the child itself is the answer.
CView* CViewContainer::getViewAt(const CPoint& where, bool deep) const {
    const CPoint local = toChild(where);
    CView* v = viewUnder(local, false);
    if (v && deep && v->isContainer()) {
        CView* inner = static_cast<CViewContainer*>(v)->getViewAt(local, true);
        if (inner) return inner;
    }
    return v;
}

void CViewContainer::setBackgroundColor(const CColor& colour) {
    backgroundColour_ = colour;
    setDirty(true);
}

void CViewContainer::draw(CDrawContext* context) {
    drawRect(context, size);
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& update) {
    if (background) {
        CRect dest = update;
        // The source moves with the updated part, so a partial repaint meets the pixels around it:
        // with offset (5, 0), an update starting at (30, 10) reads the bitmap from (35, 10).
        CPoint source(update.left + backgroundOffset_.x, update.top + backgroundOffset_.y);
        background->draw(context, dest, source);
    } else if (!transparent) {
        context->setFillColor(backgroundColour_);
        context->fillRect(update);
    }
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& update) {
    if (!context) return;
    const CPoint savedOffset = context->getOffset();
    const CRect savedClip = context->getClipRect();

    // update is in the parent's space; the container draws in its own.
    CRect local = update;
    // Cut first, then shifted: with size (10, 20, 110, 70), an update of (0, 0, 60, 40) becomes
    // (10, 20, 60, 40) and then (0, 0, 50, 20).
    local.bound(size);
    local.offset(-size.left, -size.top);
    // Added to the offset already set, so that containers inside containers add up their corners.
    context->setOffset(CPoint(savedOffset.x + size.left, savedOffset.y + size.top));
    // The caller's clip is in the parent's coordinates and takes the same shift before it is met
    // with the update.
    CRect clip = savedClip;
    clip.offset(-size.left, -size.top);
    clip.bound(local);
    if (!clip.isEmpty()) {
        if (offscreen_) {
            // The picture is in container coordinates already.
            offscreen_->setOffset(CPoint());
            drawContents(offscreen_.get(), clip);
            // drawContents() set the clip of the picture's context only; the target needs its own
            // before the copy. Source and destination share the same corner because the picture is
            // in container coordinates.
            context->setClipRect(clip);
            if (CBitmap* picture = offscreen_->getBitmap())
                context->drawBitmap(*picture, clip, CPoint(clip.left, clip.top));
        } else {
            drawContents(context, clip);
        }
    }
    // The caller goes on drawing siblings with this context, so its offset and clip have to come
    // back even when nothing was drawn.
    context->setOffset(savedOffset);
    context->setClipRect(savedClip);
    setDirty(false);
}

// Serves both the direct and the offscreen way of drawing; the caller sets the context's offset
// beforehand.
void CViewContainer::drawContents(CDrawContext* context, const CRect& clip) {
    context->setClipRect(clip);
    drawBackgroundRect(context, clip);
    for (CCView* n = head_; n; n = n->pNext) {
        CView* v = n->pView;
        if (!v->isVisible() || !v->checkUpdate(clip)) continue;
        CRect childClip = clip;
        childClip.bound(v->getViewSize());
        // Skips a child with no part inside clip, but a child whose own rectangle is empty still
        // gets its drawRect call if its checkUpdate agreed.
        if (childClip.isEmpty() && !v->getViewSize().isEmpty()) continue;
        context->setClipRect(childClip);
        // The child receives the container's clip as the update, in the coordinates it expects;
        // the narrower childClip set on the context is what keeps it inside its rectangle.
        v->drawRect(context, clip);
        context->setClipRect(clip);
    }
}

namespace {
std::unique_ptr<COffscreenContext> blackPicture(const CRect& size) {
    // The conversion to int drops fractions: a width of 100.6 gives 100 pixels.
    auto picture = std::make_unique<COffscreenContext>(int(size.getWidth()), int(size.getHeight()));
    picture->setFillColor(kBlackCColor);
    picture->fillRect(CRect(0, 0, size.getWidth(), size.getHeight()));
    return picture;
}
}  // namespace

void CViewContainer::setOffscreenDrawing(bool on) {
    // Switching on twice keeps the present picture and what has been drawn into it.
    if (on == (offscreen_ != nullptr)) return;
    if (on)
        offscreen_ = blackPicture(size);
    else
        offscreen_.reset();
    setDirty(true);
}

// Offers the press from the top child down. The first one that passes the tests ends the search,
// whatever it answers, so a child beneath it never hears of the press.
CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    mouseDownView_ = nullptr;
    CPoint local = toChild(where);
    for (CCView* n = tail_; n; n = n->pPrevious) {
        CView* v = n->pView;
        if (!v->isVisible() || !v->getMouseEnabled() || !v->hitTest(local, buttons)) continue;
        // When the modifier click is taken, the child's onMouseDown is not called and nobody holds
        // the press.
        if (offerModifierClick(v, buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        const CMouseEventResult result = v->onMouseDown(local, buttons);
        // Only this answer makes the child the holder. The result goes up unchanged, so that each
        // container above decides in the same way.
        if (result == kMouseEventHandled) mouseDownView_ = v;
        return result;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const std::int32_t& buttons) {
    CView* v = mouseDownView_;
    if (!v) return kMouseEventNotHandled;
    // Cleared before the call, so the press is already over here whatever the child does in its
    // handler. The release reaches the holder even when the point is outside it.
    mouseDownView_ = nullptr;
    CPoint local = toChild(where);
    v->onMouseUp(local, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    CView* v = mouseDownView_;
    if (!v) return kMouseEventNotHandled;
    CPoint local = toChild(where);
    const CMouseEventResult result = v->onMouseMoved(local, buttons);
    // A child that does not implement moves keeps the press; any other answer besides handled
    // gives it up. The not-handled answer then makes the parent container drop its holder by this
    // same test.
    if (result != kMouseEventHandled && result != kMouseEventNotImplemented) {
        // The child no longer wants the press.
        mouseDownView_ = nullptr;
        return kMouseEventNotHandled;
    }
    return kMouseEventHandled;
}

bool CViewContainer::onWheel(const CPoint& where, const CMouseWheelAxis& axis,
                             const float& distance, const std::int32_t& buttons) {
    const CPoint local = toChild(where);
    CView* v = viewUnder(local, true);
    return v ? v->onWheel(local, axis, distance, buttons) : false;
}

// Both forms end in the axis form here, while the base passes a vertical step the other way;
// overriding both keeps them from calling each other in a circle.
bool CViewContainer::onWheel(const CPoint& where, const float& distance,
                             const std::int32_t& buttons) {
    return onWheel(where, kMouseWheelAxisY, distance, buttons);
}

void CViewContainer::onDragEnter(CDragContainer* drag, const CPoint& where) {
    const CPoint local = toChild(where);
    dragView_ = viewUnder(local, false);
    if (dragView_) dragView_->onDragEnter(drag, local);
}

void CViewContainer::onDragMove(CDragContainer* drag, const CPoint& where) {
    const CPoint local = toChild(where);
    CView* v = viewUnder(local, false);
    // On a change of child the old one hears leave before the new one hears enter, and the new one
    // gets its first move only with the next call. Either may be null, over bare background.
    if (v != dragView_) {
        if (dragView_) dragView_->onDragLeave(drag, local);
        dragView_ = v;
        if (v) v->onDragEnter(drag, local);
    } else if (v) {
        v->onDragMove(drag, local);
    }
}

void CViewContainer::onDragLeave(CDragContainer* drag, const CPoint& where) {
    const CPoint local = toChild(where);
    if (dragView_) dragView_->onDragLeave(drag, local);
    dragView_ = nullptr;
}

bool CViewContainer::onDrop(CDragContainer* drag, const CPoint& where) {
    const CPoint local = toChild(where);
    CView* v = viewUnder(local, false);
    // The point may have left the last child since the latest move; that child still has to hear
    // that the drag is over.
    if (v != dragView_ && dragView_) {
        dragView_->onDragLeave(drag, local);
        dragView_ = nullptr;
    }
    bool taken = false;
    if (v) {
        taken = v->onDrop(drag, local);
        v->onDragLeave(drag, local);  // every drop ends the drag over that view
    }
    dragView_ = nullptr;
    return taken;
}

// Lists the candidates afresh on each call, then steps one place from oldFocus. It does not wrap
// round: with A, B, C, going forward from B gives C, and from C gives false, as does going back
// from A.
bool CViewContainer::advanceNextFocusView(CView* oldFocus, bool reverse) {
    // Depth-first list of the views that want focus, in drawing order.
    std::vector<CView*> order;
    struct Walk {
        static void run(const CViewContainer* c, std::vector<CView*>& out) {
            for (CCView* n = c->head_; n; n = n->pNext) {
                CView* v = n->pView;
                // A hidden container is skipped with everything in it.
                if (!v->isVisible()) continue;
                if (v->wantsFocus()) out.push_back(v);
                if (v->isContainer()) run(static_cast<CViewContainer*>(v), out);
            }
        }
    };
    Walk::run(this, order);
    if (order.empty()) return false;
    std::size_t next = 0;
    bool found = false;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] == oldFocus) {
            found = true;
            if (reverse) {
                if (i == 0) return false;
                next = i - 1;
            } else {
                if (i + 1 >= order.size()) return false;
                next = i + 1;
            }
            break;
        }
    // An oldFocus that is null or not in the list starts at the first view, or at the last in
    // reverse.
    if (!found) next = reverse ? order.size() - 1 : 0;
    if (parentFrame) parentFrame->setFocusView(order[next]);
    return true;
}

bool CViewContainer::attached(CView* parent) {
    CView::attached(parent);
    // Repeats the hand-down from parentFrame for the whole subtree. The children's own attached()
    // is not called, since their parent has not changed.
    for (CCView* n = head_; n; n = n->pNext) adopt(n->pView);
    return true;
}

bool CViewContainer::removed(CView* parent) {
    // The whole subtree leaves the frame: the frame forgets it, and it forgets the frame.
    struct Walk {
        static void run(CViewContainer* c, CFrame* frame) {
            for (CCView* n = c->head_; n; n = n->pNext) {
                if (frame) frame->viewRemoved(n->pView);
                if (n->pView->isContainer()) run(static_cast<CViewContainer*>(n->pView), frame);
                n->pView->setParentFrame(nullptr);
            }
        }
    };
    // Done before the base call, while parentFrame is still at hand. It is passed down as an
    // argument because the walk clears the pointer of each view it visits. This container itself
    // is left to the base.
    Walk::run(this, parentFrame);
    return CView::removed(parent);
}

void CViewContainer::setViewSize(const CRect& rect, bool invalidate) {
    CView::setViewSize(rect, invalidate);
    afterSizeChange();
}

void CViewContainer::afterSizeChange() {
    // The children's rectangles count from the container's corner and are not changed here; a
    // child that should follow the new size does so in parentSizeChanged().
    for (CCView* n = head_; n; n = n->pNext) n->pView->parentSizeChanged();
    if (offscreen_) offscreen_ = blackPicture(size);
}

bool CViewContainer::isDirty() const {
    if (CView::isDirty()) return true;
    // Hidden children are left out because drawContents() skips them: their flag would not be
    // cleared and the container would stay dirty.
    for (CCView* n = head_; n; n = n->pNext)
        if (n->pView->isVisible() && n->pView->isDirty()) return true;
    return false;
}

CMessageResult CViewContainer::notify(CView* sender, const char* message) {
    // Compares the text, not the pointer, so a sender may use its own copy of the string.
    if (message && std::strcmp(message, kMsgCheckIfViewContainer) == 0) return kMessageNotified;
    return CView::notify(sender, message);
}

bool CViewContainer::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CViewContainer") == 0) || CView::isTypeOf(name);
}
