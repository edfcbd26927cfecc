#include "kit/gui/CFrame.h"

#include "kit/gui/CBitmap.h"
#include "kit/gui/CControl.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CTextEdit.h"
#include "kit/gui/EntryField.h"
#include "kit/gui/FrameDrag.h"
#include "kit/gui/KitMessageBox.h"
#include "kit/gui/VSTGUIEditorInterface.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

std::mutex openFramesLock;
std::vector<CFrame*>& openFrameList() {
    static std::vector<CFrame*> frames;
    return frames;
}

platform::WindowRect toWindowRect(const CRect& r) {
    const int left = int(std::floor(r.left));
    const int top = int(std::floor(r.top));
    return {left, top, int(std::ceil(r.right)) - left, int(std::ceil(r.bottom)) - top};
}

}  // namespace

CFrame::CFrame(const CRect& size, void* parent, VSTGUIEditorInterface* editor, bool)
    : CViewContainer(CRect(0, 0, size.width(), size.height()), this), editor_(editor) {
    if (parent) openWindow(*static_cast<const platform::WindowParent*>(parent));
    invalid();
}

CFrame::~CFrame() {
    std::lock_guard guard(viewLock_);
    // A wheel gesture open on one of our controls is ended by that control's destructor.
    if (runLoop_ && wheelTimer_) runLoop_->removeTimer(wheelTimer_);
    wheelTimer_ = 0;
    releasePendingPress();
    closeWindow();
    // The children go while the frame's own members are still alive.
    removeAll(true);
    focusView_ = modalView_ = mouseOverView_ = dragSourceView_ = nullptr;
    parentFrame = nullptr;  // the base destructors must not call back into this frame
}

bool CFrame::openWindow(const platform::WindowParent& parent) {
    connection_ = platform::openWindowConnection();
    if (!connection_) return false;
    platform::WindowOptions options;
    options.parent = parent.window;
    options.rect = toWindowRect(size);
    if (parent.window == 0) {
        // A top-level window starts where its program wants it.
        options.rect.x = windowX_ = parent.x;
        options.rect.y = windowY_ = parent.y;
    }
    options.title = parent.title;
    options.resourceName = parent.resourceName;
    options.resourceClass = parent.resourceClass;
    options.transientFor = parent.transientFor;
    window_ = connection_->createWindow(options);
    if (!window_) {
        connection_.reset();
        return false;
    }
    window_->onEvent = [this](const platform::WindowEvent& event) { handleWindowEvent(event); };
    window_->show();
    {
        std::lock_guard guard(openFramesLock);
        openFrameList().push_back(this);
    }
    setRunLoop(parent.loop);
    // The kit's warning box can now show on this connection.
    KitMessageBox::frameOpened(this);
    return true;
}

void CFrame::closeWindow() {
    if (!window_) return;
    KitMessageBox::frameClosed(this);
    {
        std::lock_guard guard(openFramesLock);
        auto& list = openFrameList();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    unwatchConnection();
    window_.reset();
    connection_.reset();
}

void CFrame::unwatchConnection() {
    if (runLoop_ && watchedFd_ >= 0) runLoop_->unwatchFd(watchedFd_);
    watchedFd_ = -1;
}

std::vector<CFrame*> CFrame::openFrames() {
    std::lock_guard guard(openFramesLock);
    return openFrameList();
}

void CFrame::setRunLoop(platform::RunLoop* loop) {
    if (runLoop_ == loop) return;
    unwatchConnection();
    if (runLoop_ && wheelTimer_) {
        runLoop_->removeTimer(wheelTimer_);
        wheelTimer_ = 0;
    }
    runLoop_ = loop;
    if (runLoop_ && connection_ && connection_->fd() >= 0) {
        watchedFd_ = connection_->fd();
        if (!runLoop_->watchFd(watchedFd_, [this] {
                if (!connection_) return;
                connection_->dispatch();
                // A connection whose server went away has no descriptor any more; the old one
                // stays readable and would spin the loop.
                if (connection_->fd() != watchedFd_) {
                    unwatchConnection();
                    return;
                }
                idle();
                // The idle's requests may have read events off the descriptor (Xlib does while
                // it waits for a reply): the watch would not see those until more came, so a
                // click without a move after it would wait. A few rounds at most: what is still
                // queued then goes with the next idle.
                for (int round = 0; round < 4 && connection_ && connection_->hasQueuedEvents();
                     ++round)
                    idle();
            }))
            watchedFd_ = -1;
    }
}

void CFrame::startWheelGestureTimer() {
    if (!runLoop_ || wheelTimer_) return;
    wheelTimer_ = runLoop_->addTimer(10, [this] {
        if (!CControl::checkWheelGestureEnd() && wheelTimer_) {
            runLoop_->removeTimer(wheelTimer_);
            wheelTimer_ = 0;
        }
    });
}

unsigned long CFrame::getSystemWindow() const { return window_ ? window_->id() : 0; }

// -- focus ------------------------------------------------------------------------------------

void CFrame::setFocusView(CView* view) {
    if (view && !view->wantsFocus()) return;
    if (view == focusView_) return;
    CView* old = focusView_;
    focusView_ = view;
    if (old) old->looseFocus();
    // looseFocus may have moved the focus on; only a view still chosen takes it.
    if (focusView_ == view && view) view->takeFocus();
}

bool CFrame::advanceNextFocusView(CView* oldFocus, bool reverse) {
    std::lock_guard guard(viewLock_);
    if (modalView_ && modalView_->isContainer())
        return static_cast<CViewContainer*>(modalView_)->advanceNextFocusView(oldFocus, reverse);
    return CViewContainer::advanceNextFocusView(oldFocus, reverse);
}

CMessageResult CFrame::notify(CView* sender, const char* message) {
    if (message && std::strcmp(message, kMsgLooseFocus) == 0) {
        setFocusView(nullptr);
        return kMessageNotified;
    }
    return CViewContainer::notify(sender, message);
}

void CFrame::viewRemoved(CView* view) {
    if (!view) return;
    // Its wheel gesture ends while it can still reach the editor.
    CControl::endWheelGestureOf(view);
    if (focusView_ == view) focusView_ = nullptr;
    if (modalView_ == view) modalView_ = nullptr;
    if (mouseOverView_ == view) mouseOverView_ = nullptr;
    if (dragSourceView_ == view) dragSourceView_ = nullptr;
    if (modalPressView_ == view) {
        modalPressView_ = nullptr;
        pressPending_ = false;
    }
    if (mouseDownView_ == view) pressPending_ = false;
    // The field of a text edit leaving the tree closes without commit.
    if (entryField_ && &entryField_->getOwner() == view) entryField_->focusLost();
}

void CFrame::setEntryField(EntryField* field) {
    entryField_ = field;
    if (field) {
        focusReturnPending_ = false;
        if (window_) window_->takeFocus();
    } else {
        focusReturnPending_ = true;
    }
}

// -- drawing ----------------------------------------------------------------------------------

void CFrame::invalid() { invalidRect(size); }

void CFrame::invalidRect(const CRect& rect) {
    CRect r = rect;
    r.bound(CRect(0, 0, size.width(), size.height()));
    if (r.isEmpty()) return;
    invalidArea_.unite(r);
}

void CFrame::invalidateDirtyViews() {
    struct Walk {
        // Answers how many dirty views it found (and invalidated).
        static int run(CFrame* frame, CViewContainer* c) {
            int found = 0;
            for (CCView* n = c->getFirstChild(); n; n = n->pNext) {
                CView* v = n->pView;
                if (!v->isVisible()) {
                    // A view that was hidden since it was drawn leaves its area to repaint.
                    if (v->CView::isDirty()) {
                        v->invalid();
                        v->CView::setDirty(false);
                        ++found;
                    }
                    continue;
                }
                if (v->isContainer()) {
                    if (v->CView::isDirty() || v->hasPendingDrawing()) {
                        v->invalid();
                        v->CView::setDirty(false);
                        ++found;
                    } else {
                        found += run(frame, static_cast<CViewContainer*>(v));
                    }
                } else if (v->isDirty() || v->hasPendingDrawing()) {
                    v->invalid();
                    v->setDirty(false);
                    ++found;
                }
            }
            return found;
        }
    };
    int found = 0;
    if (CView::isDirty()) {
        invalid();
        CView::setDirty(false);
        ++found;
    }
    found += Walk::run(this, this);
    walkFoundDirty_ = found > 0;
}

void CFrame::drawRect(CDrawContext* context, const CRect& update) {
    CViewContainer::drawRect(context, update);
}

void CFrame::drawInto(CDrawContext* context) {
    std::lock_guard guard(viewLock_);
    CViewContainer::drawRect(context, size);
}

void CFrame::idle() {
    std::lock_guard guard(viewLock_);
    // Xlib may have read events off the connection while waiting for a reply, so the
    // descriptor's watch alone does not see them. What they expose is shown at the end of this
    // idle, with what it draws: shown now, the old picture would be sent to the server and then
    // most of it again once drawn anew.
    if (connection_ && modalDepth_ == 0) {
        const bool deferring = deferExposures_;
        deferExposures_ = true;
        connection_->dispatch();
        deferExposures_ = deferring;
    }
    if (focusReturnPending_ && !entryField_) {
        focusReturnPending_ = false;
        if (window_) window_->giveBackFocus();
    }
    drawChanges();
}

void CFrame::drawChanges() {
    // A tree can only turn dirty through a counted change (CView::changeCount): while none
    // happened since the last walk and that walk left nothing dirty behind (what it found is
    // drawn below; a view whose drawing leaves it dirty is found again), the walk would find
    // nothing.
    const std::uint64_t changes = CView::changeCount();
    if (changes != walkedChanges_ || walkFoundDirty_) {
        walkedChanges_ = changes;
        ++dirtyWalks_;
        invalidateDirtyViews();
    }
    if (invalidArea_.isEmpty() || !sizeBackBuffer()) {
        presentDirty();
        return;
    }
    const CRect area = invalidArea_;
    invalidArea_ = CRect();
    {
        CDrawContext context(backBuffer_.get());
        context.setClipRect(area);
        CViewContainer::drawRect(&context, area);
    }
    presentRects_.push_back(area);
    presentDirty();
}

void CFrame::presentDirty() {
    // An exposure before the first drawing shows the empty buffer (the next idle draws it all).
    if (!window_ || presentRects_.empty() || (!backBuffer_ && !sizeBackBuffer())) {
        presentRects_.clear();
        return;
    }
    std::vector<platform::WindowRect> rects;
    for (const CRect& r : presentRects_) rects.push_back(toWindowRect(r));
    presentRects_.clear();
    // A rectangle inside another one is sent once (an exposure and the drawing after it are
    // often the whole window each).
    const auto inside = [](const platform::WindowRect& a, const platform::WindowRect& b) {
        return a.x >= b.x && a.y >= b.y && a.x + a.width <= b.x + b.width &&
               a.y + a.height <= b.y + b.height;
    };
    for (std::size_t i = 0; i < rects.size();) {
        bool covered = false;
        for (std::size_t j = 0; j < rects.size() && !covered; ++j)
            covered = j != i && inside(rects[i], rects[j]) && (!inside(rects[j], rects[i]) || j < i);
        if (covered)
            rects.erase(rects.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
    window_->present(backBuffer_->getPixels(), backBuffer_->getWidth(), backBuffer_->getHeight(),
                     backBuffer_->getStride(), rects);
    connection_->flush();
}

bool CFrame::sizeBackBuffer() {
    // Made at the first drawing or exposure and again only for another size: a frame is sized
    // several times to the same size while it opens.
    const int width = int(size.width());
    const int height = int(size.height());
    if (backBuffer_ && backBuffer_->getWidth() == width && backBuffer_->getHeight() == height)
        return true;
    backBuffer_ = std::make_unique<CBitmap>(width, height);
    backBuffer_->setNoAlpha(true);
    if (!backBuffer_->getPixels()) {
        backBuffer_.reset();
        return false;
    }
    // Nothing of the picture is in a new buffer.
    invalidArea_ = CRect(0, 0, float(width), float(height));
    return true;
}

// -- window -----------------------------------------------------------------------------------

bool CFrame::setSize(float width, float height) {
    std::lock_guard guard(viewLock_);
    if (width < 1 || height < 1) return false;
    // The size it has: the picture stays as it is (editors set their size again after every
    // layout pass, and a full redraw of an unchanged window is the start's slowest frame).
    if (width != size.width() || height != size.height()) {
        CViewContainer::setViewSize(CRect(0, 0, width, height), false);
        invalidArea_ = CRect();
        invalid();
    }
    if (window_) window_->setRect({windowX_, windowY_, int(width), int(height)});
    return true;
}

bool CFrame::setPosition(float x, float y) {
    std::lock_guard guard(viewLock_);
    if (!window_) return false;
    windowX_ = int(x);
    windowY_ = int(y);
    window_->setRect({windowX_, windowY_, int(size.width()), int(size.height())});
    return true;
}

void CFrame::getCurrentMouseLocation(CPoint& where) const {
    int x = 0, y = 0;
    std::int32_t buttons = 0;
    // While a drag holds the pointer, every frame reports the drag's pointer (the grab keeps
    // the events from the other frames' windows).
    if (currentDragPointer(x, y, buttons)) {
        where = CPoint(float(x - originX_.load()), float(y - originY_.load()));
        return;
    }
    if (connection_) {
        connection_->lastPointer(x, y, buttons);
        where = CPoint(float(x - originX_.load()), float(y - originY_.load()));
        return;
    }
    where = lastWhere_;
}

std::int32_t CFrame::getCurrentMouseButtons() const {
    int x = 0, y = 0;
    std::int32_t buttons = 0;
    if (currentDragPointer(x, y, buttons)) return buttons;
    if (connection_) {
        connection_->lastPointer(x, y, buttons);
        return buttons;
    }
    return lastButtons_;
}

void CFrame::setCursor(CCursorType type) {
    cursorType_ = type;
    if (!window_ || cursorCount_ < 0) return;
    switch (type) {
        case kCursorHSize: window_->setPointerShape(platform::PointerShape::HorizontalSize); break;
        case kCursorSizeAll: window_->setPointerShape(platform::PointerShape::Move); break;
        default: window_->setPointerShape(platform::PointerShape::Default); break;
    }
}

int CFrame::showCursor(bool show) {
    const bool wasHidden = cursorCount_ < 0;
    cursorCount_ += show ? 1 : -1;
    const bool hidden = cursorCount_ < 0;
    if (hidden != wasHidden && window_) {
        if (hidden)
            window_->setPointerShape(platform::PointerShape::Hidden);
        else
            setCursor(cursorType_);
    }
    return cursorCount_;
}

bool CFrame::getScreenMouseLocation(int& x, int& y) const {
    if (!connection_) return false;
    std::int32_t buttons = 0;
    connection_->lastPointer(x, y, buttons);
    return true;
}

void CFrame::setScreenMouseLocation(int x, int y) {
    if (!window_) return;
    window_->warpPointer(x - originX_.load(), y - originY_.load());
}

CRect CFrame::getMonitorRect() const {
    if (!connection_ || !window_) return size;
    const platform::WindowRect w = window_->screenRect();
    const platform::WindowRect m =
        connection_->monitorAt(w.x + int(size.width()) / 2, w.y + int(size.height()) / 2);
    return CRect(float(m.x), float(m.y), float(m.x + m.width), float(m.y + m.height));
}

CPoint CFrame::getScreenPosition() const {
    if (!window_) return CPoint();
    const platform::WindowRect w = window_->screenRect();
    return CPoint(float(w.x), float(w.y));
}

// -- drag and drop ----------------------------------------------------------------------------

CBitmap* CFrame::getDragImage() {
    return dragSourceView_ ? dragSourceView_->getDragImage() : CView::getDragImage();
}

const std::vector<std::int32_t>& CFrame::getAcceptedDropKinds() {
    return dragSourceView_ ? dragSourceView_->getAcceptedDropKinds()
                           : CView::getAcceptedDropKinds();
}

// -- events -----------------------------------------------------------------------------------

void CFrame::updateMouseOver(const CPoint& where, std::int32_t buttons) {
    CView* v = getViewAt(where, true);
    if (v == this) v = nullptr;
    if (modalView_ && v && v != modalView_ &&
        !(modalView_->isContainer() && static_cast<CViewContainer*>(modalView_)->isChild(v, true)))
        v = nullptr;
    if (v == mouseOverView_) return;
    if (CView* old = mouseOverView_) {
        mouseOverView_ = nullptr;
        CPoint p = where;
        old->frameToLocal(p);
        old->onMouseExited(p, buttons);
    }
    mouseOverView_ = v;
    if (v) {
        CPoint p = where;
        v->frameToLocal(p);
        v->onMouseEntered(p, buttons);
    }
}

CMouseEventResult CFrame::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    std::lock_guard guard(viewLock_);
    // A second press while one is held: the first one ends here, so it gets its one release.
    if (pressPending_) releasePendingPress();
    lastWhere_ = where;
    lastButtons_ = buttons;
    if (focusView_ && focusView_->isTypeOf("CTextEdit")) setFocusView(nullptr);
    updateMouseOver(where, buttons);

    CMouseEventResult result = kMouseEventNotHandled;
    if (modalView_) {
        CPoint local = where;
        modalView_->frameToLocal(local);
        if (modalView_->isVisible() && modalView_->getMouseEnabled() &&
            modalView_->hitTest(local, buttons)) {
            result = modalView_->onMouseDown(local, buttons);
            if (result == kMouseEventHandled) modalPressView_ = modalView_;
        }
    } else {
        result = CViewContainer::onMouseDown(where, buttons);
    }
    pressPending_ = result == kMouseEventHandled && (modalPressView_ || mouseDownView_);
    return result;
}

CMouseEventResult CFrame::onMouseUp(CPoint& where, const std::int32_t& buttons) {
    std::lock_guard guard(viewLock_);
    lastWhere_ = where;
    lastButtons_ = buttons;
    pressPending_ = false;
    CMouseEventResult result = kMouseEventNotHandled;
    if (CView* v = modalPressView_) {
        modalPressView_ = nullptr;
        CPoint local = where;
        v->frameToLocal(local);
        result = v->onMouseUp(local, buttons);
    } else {
        result = CViewContainer::onMouseUp(where, buttons);
    }
    updateMouseOver(where, buttons & ~kButtonMask);
    return result;
}

CMouseEventResult CFrame::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    std::lock_guard guard(viewLock_);
    lastWhere_ = where;
    lastButtons_ = buttons;
    if (!pressPending_) updateMouseOver(where, buttons);
    if (CView* v = modalPressView_) {
        CPoint local = where;
        v->frameToLocal(local);
        const CMouseEventResult result = v->onMouseMoved(local, buttons);
        if (result != kMouseEventHandled && result != kMouseEventNotImplemented) {
            modalPressView_ = nullptr;
            pressPending_ = false;
        }
        return result;
    }
    if (!mouseDownView_) {
        pressPending_ = false;
        return kMouseEventNotHandled;
    }
    const CMouseEventResult result = CViewContainer::onMouseMoved(where, buttons);
    if (!mouseDownView_) pressPending_ = false;
    return result;
}

void CFrame::releasePendingPress() {
    std::lock_guard guard(viewLock_);
    if (!pressPending_) return;
    CPoint where = lastWhere_;
    const std::int32_t buttons = lastButtons_ & ~kDoubleClick;
    onMouseUp(where, buttons);
}

void CFrame::onMouseLeftWindow() {
    std::lock_guard guard(viewLock_);
    if (pressPending_) return;  // the press holder keeps the pointer until its release
    if (CView* old = mouseOverView_) {
        mouseOverView_ = nullptr;
        CPoint p = lastWhere_;
        old->frameToLocal(p);
        old->onMouseExited(p, lastButtons_);
    }
}

bool CFrame::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                     const std::int32_t& buttons) {
    std::lock_guard guard(viewLock_);
    if (modalView_) {
        CPoint local = where;
        modalView_->frameToLocal(local);
        return modalView_->onWheel(local, axis, distance, buttons);
    }
    return CViewContainer::onWheel(where, axis, distance, buttons);
}

std::int32_t CFrame::onKeyDown(VstKeyCode& keyCode) {
    std::lock_guard guard(viewLock_);
    std::int32_t result = -1;
    if (focusView_) result = focusView_->onKeyDown(keyCode);
    if (result == -1 && modalView_ && modalView_ != focusView_)
        result = modalView_->onKeyDown(keyCode);
    if (result == -1 && keyCode.virt == VKEY_TAB)
        result = advanceNextFocusView(focusView_, (keyCode.modifier & MODIFIER_SHIFT) != 0) ? 1 : -1;
    if (result == -1 && editor_) result = editor_->onFrameKeyDown(keyCode);
    return result;
}

std::int32_t CFrame::deliverKeyDown(VstKeyCode& keyCode, const std::string& text) {
    std::lock_guard guard(viewLock_);
    if (entryField_ && entryField_->onKeyDown(keyCode, text) == 1) return 1;
    return onKeyDown(keyCode);
}

std::int32_t CFrame::onKeyUp(VstKeyCode& keyCode) {
    std::lock_guard guard(viewLock_);
    std::int32_t result = -1;
    if (focusView_) result = focusView_->onKeyUp(keyCode);
    if (result == -1 && modalView_ && modalView_ != focusView_)
        result = modalView_->onKeyUp(keyCode);
    if (result == -1 && editor_) result = editor_->onFrameKeyUp(keyCode);
    return result;
}

void CFrame::runModalRound(int timeoutMs) {
    std::lock_guard guard(viewLock_);
    if (!connection_) return;
    ++modalDepth_;
    connection_->waitAndDispatch(timeoutMs);
    // Other frames repaint what gets uncovered; one whose lock another thread holds waits.
    for (CFrame* other : openFrames()) {
        if (other == this) continue;
        std::unique_lock otherLock(other->viewLock_, std::try_to_lock);
        if (!otherLock.owns_lock() || !other->connection_) continue;
        ++other->modalDepth_;
        other->connection_->dispatch();
        --other->modalDepth_;
    }
    --modalDepth_;
}

void CFrame::showChangesInModalLoop() {
    std::lock_guard guard(viewLock_);
    drawChanges();
}

void CFrame::showAgainAfterModalWindow(const CRect& area) {
    std::lock_guard guard(viewLock_);
    if (area.isEmpty()) return;
    presentRects_.push_back(area);
    presentDirty();
}

void CFrame::handleWindowEvent(const platform::WindowEvent& event) {
    std::lock_guard guard(viewLock_);
    using T = platform::WindowEventType;
    if (modalDepth_ > 0) {
        // A modal job runs: the window only shows its picture again.
        if (event.type == T::Expose) {
            const platform::WindowRect& r = event.rect;
            presentRects_.push_back(
                CRect(float(r.x), float(r.y), float(r.x + r.width), float(r.y + r.height)));
            presentDirty();
        }
        return;
    }
    CPoint where(float(event.x), float(event.y));
    // What goes past the event operations (which convert for themselves) in tree positions.
    CPoint treeWhere = where;
    windowPointToFrame(treeWhere);
    const bool pointerEvent = event.type == T::ButtonDown || event.type == T::ButtonUp ||
                              event.type == T::Motion || event.type == T::Enter ||
                              event.type == T::Wheel;
    if (pointerEvent && connection_) {
        int x = 0, y = 0;
        std::int32_t b = 0;
        connection_->lastPointer(x, y, b);
        originX_.store(x - event.x);
        originY_.store(y - event.y);
    }
    switch (event.type) {
        case T::ButtonDown:
            // The entry field takes presses inside it as its own (caret and selection).
            if (!pressPending_ && entryField_ &&
                entryField_->onMouseDown(treeWhere, event.buttons)) {
                entryFieldPress_ = true;
                lastWhere_ = treeWhere;
                break;
            }
            onMouseDown(where, event.buttons);
            break;
        case T::ButtonUp:
            if (entryFieldPress_) {
                entryFieldPress_ = false;
                lastWhere_ = treeWhere;
                break;
            }
            onMouseUp(where, event.buttons);
            break;
        case T::Motion:
            if (entryFieldPress_) {
                lastWhere_ = treeWhere;
                if (entryField_) entryField_->onMouseMoved(treeWhere);
                break;
            }
            onMouseMoved(where, event.buttons);
            break;
        case T::Enter:
            lastWhere_ = treeWhere;
            if (!pressPending_) updateMouseOver(treeWhere, event.buttons);
            break;
        case T::Leave: onMouseLeftWindow(); break;
        case T::Wheel: {
            const auto axis = event.axis == 0 ? kMouseWheelAxisX : kMouseWheelAxisY;
            onWheel(where, axis, event.distance, event.buttons);
            break;
        }
        case T::KeyDown:
        case T::KeyUp: {
            VstKeyCode key{};
            key.character = std::int32_t(event.character);
            key.virt = static_cast<unsigned char>(event.virtualKey);
            if (event.buttons & kShift) key.modifier |= MODIFIER_SHIFT;
            if (event.buttons & kAlt) key.modifier |= MODIFIER_ALTERNATE;
            if (event.buttons & kApple) key.modifier |= MODIFIER_COMMAND;
            if (event.buttons & kControl) key.modifier |= MODIFIER_CONTROL;
            if (event.type == T::KeyDown)
                deliverKeyDown(key, event.text);
            else
                onKeyUp(key);
            break;
        }
        case T::FocusIn: windowActive_ = true; break;
        case T::FocusOut:
            windowActive_ = false;
            releasePendingPress();
            if (entryField_) entryField_->focusLost();
            break;
        case T::Expose: {
            const platform::WindowRect& r = event.rect;
            presentRects_.push_back(CRect(float(r.x), float(r.y), float(r.x + r.width),
                                          float(r.y + r.height)));
            if (!deferExposures_) presentDirty();
            break;
        }
        case T::Configure:
            if (event.rect.width > 0 && event.rect.height > 0 &&
                (event.rect.width != int(size.width()) || event.rect.height != int(size.height()))) {
                CViewContainer::setViewSize(
                    CRect(0, 0, float(event.rect.width), float(event.rect.height)), false);
                invalidArea_ = CRect();
                invalid();
            }
            break;
        case T::Close:
            releasePendingPress();
            if (onWindowClose) onWindowClose();
            break;
        case T::Unmap:
        case T::GrabLost: releasePendingPress(); break;
    }
}

bool CFrame::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CFrame") == 0) || CViewContainer::isTypeOf(name);
}
