/*
 * Draws an editor's views through OpenGL and feeds window input back to them in layout
 * coordinates. The frame adds a hidden render view to itself; that view's render() prepares the GL
 * state and calls drawFrame, which takes over changed scales, draws the view tree and then paints
 * the open entry field on top. The view lock keeps drawing, input and resizing from touching the
 * views at once. Handlers convert a position exactly once before passing it to the kit, and the
 * render thread has to end before the views are removed.
 */
#include "editor/OGLFrame.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "editor/CGLContext.h"
#include "editor/TrueTypeFont.h"
#include "editor/VGEditor.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/CTextEdit.h"
#include "kit/gui/EntryField.h"
#include "platform/Window.h"

namespace {

// The overlay's text: the kit's entry-field font size, in pixels.
constexpr float kOverlayTextSize = 15.0f;

std::atomic<OGLFrame::SecondsClock> secondsClock{nullptr};

std::int64_t calendarSeconds() {
    if (OGLFrame::SecondsClock clock = secondsClock.load()) return clock();
    return static_cast<std::int64_t>(std::time(nullptr));
}

// OpenGL frames alive: while any is, open entry fields leave their painting to the overlay.
std::mutex liveFramesLock;
// Guarded by liveFramesLock. Each constructed frame adds one and each destroyed frame takes one
// away; at 0 the entry fields paint themselves again.
int liveFrames = 0;

bool finitePositive(float v) {
    return std::isfinite(v) && v > 0.0f;
}

}  // namespace

// ---- OGLRender -----------------------------------------------------------------------------

OGLRender::OGLRender(const CRect& size, OGLFrame* frame, const TrueTypeFont* defaultFont,
                     std::int32_t sampleCount)
    : OpenGLView(size, sampleCount), frame_(frame), defaultFont_(defaultFont) {}

// Rendering has to stop in this destructor: once it has finished, virtual calls from the base
// class no longer reach this class's methods, and its members are gone.
OGLRender::~OGLRender() {
    stopRendering();
}

void OGLRender::render() {
    const CRect r = getViewSize();
    const float width = r.width() * viewportScale;
    const float height = r.height() * viewportScale;
    // GL measures the viewport from the bottom edge, so a positive offset pushes the picture down:
    // scale 2 and offset 10 give y = -20.
    glViewport(0, static_cast<GLint>(-(viewportScale * verticalOffset)),
               static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Device pixels, y growing downward.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Passing the height as bottom and 0 as top is what turns GL's upward y axis over.
    glOrtho(0.0, width, height, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Every colour that reaches the screen is premultiplied.
    glEnable(GL_BLEND);
    // The source is added whole and the target keeps what the source alpha leaves: half-opaque
    // white, stored as 0.5 in all four channels, over black gives 0.5. With GL_SRC_ALPHA the alpha
    // would count twice and edges would darken.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    // Made on the first render and again after releaseGL, so it is created at a point where GL
    // calls are already being issued.
    if (!context_) context_ = new CGLContext(frame_, defaultFont_);
    // Textures of a bitmap cache made for the old size would be kept forever otherwise.
    if (resized_.exchange(false)) context_->releaseTextures();
    context_->setClipRect(frame_ ? frame_->getViewSize() : CRect(0, 0, 1000, 1000));

    const float content = contentScale.load();
    context_->setPixelScale(viewportScale);
    // The frame scale is the zoom with the base scale divided out: zoom 3, base 2 and content 2
    // give 3 / 2 * 2 = 3.
    context_->setDrawScale((frame_ ? frame_->getFrameScale() : 1.0f) * content);
    context_->setContentScale(content);
    context_->setBaseScale(baseScale.load());

    if (frame_) frame_->drawFrame(context_);
    // The batched quads go before the picture is shown (and read back by tests).
    flushGlDrawing();
    swapBuffers();
}

bool OGLRender::frameWanted() {
    return frame_ && frame_->frameWanted();
}

// Resetting the pointer lets a later render() build a new context instead of using the deleted
// one.
void OGLRender::releaseGL() {
    delete context_;
    context_ = nullptr;
}

// ---- OGLFrame ------------------------------------------------------------------------------

OGLFrame::OGLFrame(const CRect& size, void* parent, VSTGUIEditorInterface* editor,
                   bool platformFlag, iVSTFrameCallbackInterface* frameEventOwner,
                   std::int32_t sampleCount)
    : CGFrame(size, parent, editor, platformFlag, frameEventOwner),
      guiThread_(std::this_thread::get_id()) {
    {
        // Counted before the early return below, because the destructor takes one away for
        // windowless frames too.
        std::lock_guard guard(liveFramesLock);
        ++liveFrames;
    }
    textFont_ = getTrueTypeFont("OpenSans-Regular");
    // The GL window lives inside the frame's window: a frame without one (offscreen) draws
    // nothing through GL.
    if (!isOpen()) return;
    std::lock_guard guard(getViewLock());
    auto* view =
        new OGLRender(CRect(0, 0, size.width(), size.height()), this, textFont_, sampleCount);
    // The render view covers the whole frame but is no view of the layout: hidden, it is never
    // found under the pointer (a press on an empty spot would otherwise reach a control of
    // tag 0) nor drawn by the tree.
    view->setVisible(false);
    renderView_ = view;
    addView(view);
    // Read after addView, once the view is attached. On failure the pointer is cleared before the
    // view is removed, and the null render view is how createOglFrame learns that it must fall
    // back.
    if (!view->contextReady) {
        renderView_ = nullptr;
        removeView(view, true);
    }
}

// removeAll runs here because a call from a base destructor would not reach this class's override,
// which ends the render thread. The inner block releases the view lock before the base class is
// destroyed.
OGLFrame::~OGLFrame() {
    {
        std::lock_guard guard(getViewLock());
        removeAll(true);
    }
    std::lock_guard guard(liveFramesLock);
    if (--liveFrames == 0) CTextEdit::setEntryFieldDrawsItself(true);
}

bool OGLFrame::removeAll(bool withForget) {
    // The destructor already holds this lock when it calls here, so the view lock has to be
    // recursive.
    std::lock_guard guard(getViewLock());
    // The render thread draws the views: it ends before the first of them goes.
    if (renderView_) renderView_->stopThread();
    // The modal and focus views are dropped while they still exist, so neither pointer outlives
    // the views removed next.
    setModalView(nullptr);
    setFocusView(nullptr);
    const bool result = CGFrame::removeAll(withForget);
    // The view went with the others; from here on invalidRect and the scale getters take their
    // path without a render view.
    renderView_ = nullptr;
    return result;
}

float OGLFrame::renderBaseScale() const {
    return renderView_ ? renderView_->baseScale.load() : 1.0f;
}

float OGLFrame::getFrameScale() const {
    const float base = renderBaseScale();
    // A base scale that is zero, negative or not finite counts as 1, which keeps the division
    // finite for a finite zoom.
    return zoom_.load() / (finitePositive(base) ? base : 1.0f);
}

void OGLFrame::updateInverseScale() {
    const float scale = zoom_.load() * contentScale_.load();
    // A zoom or scale of 0 (or not a number) would make every position infinite.
    if (finitePositive(scale)) inverseScale_.store(1.0f / scale);
}

void OGLFrame::setZoom(float factor) {
    zoom_.store(factor);
    updateInverseScale();
}

// Answers the render view's base scale, or 1 without a view, and not the contentScale_ that
// setFrameContentScale stores.
float OGLFrame::getContentScale() const {
    return renderBaseScale();
}

void OGLFrame::setFrameContentScale(float scale) {
    contentScale_.store(scale);
    updateInverseScale();
}

void OGLFrame::windowToLayout(CPoint& where) const {
    // With base scale 1, zoom 1.5 and content scale 2 the factor is 1 / 3, so window x 300 becomes
    // layout x 100. Converting the same point twice would give 33.
    const float factor = renderBaseScale() * inverseScale_.load();
    where.x *= factor;
    where.y *= factor;
}

// ---- Drawing --------------------------------------------------------------------------------

void OGLFrame::drawRect(CDrawContext*, const CRect&) {}
// The rectangle is not needed: render() clears and redraws the whole picture each time.
void OGLFrame::invalidRect(const CRect&) {
    if (renderView_) renderView_->requestFrame();
}

void OGLFrame::invalidateDirtyViews() {
    std::lock_guard guard(getViewLock());
    if (renderView_) {
        renderView_->setDirty(false);
        renderView_->invalid();
    }
}

void OGLFrame::idle() {
    // Calls from other threads are ignored, since the work below handles window events and focus.
    if (std::this_thread::get_id() != guiThread_) return;
    std::lock_guard guard(getViewLock());
    // Not dispatched while modalDepth_ is above 0.
    if (connection_ && modalDepth_ == 0) connection_->dispatch();
    // The focus goes back only after the entry field has closed; until then the request stays
    // pending for a later idle call.
    if (focusReturnPending_ && !entryField_) {
        focusReturnPending_ = false;
        if (window_) window_->giveBackFocus();
    }
}

void OGLFrame::drawFrame(CDrawContext* context) {
    std::lock_guard guard(getViewLock());
    if (renderView_) {
        const float content = renderView_->contentScale.load();
        const float base = renderView_->baseScale.load();
        if (content != contentScale_.load() || base != baseScale_.load()) {
            // Stored before the editor is called, so the same change is not taken over again by
            // the next frame.
            contentScale_.store(content);
            baseScale_.store(base);
            // The new base scale is divided out of the zoom: zoom 3 at base 2 becomes 1.5.
            if (finitePositive(base)) zoom_.store(zoom_.load() / base);
            updateInverseScale();
            // The editor derives the frame's and the view's content scale and the window size.
            if (auto* editor = dynamic_cast<VGEditor*>(getEditor())) editor->setZoom(content);
        }
    }
    // A call without a context still takes over the scales above; it only draws nothing.
    if (!context) return;
    // Named with its class because this class's own drawRect is empty and would draw no view.
    CFrame::drawRect(context, getViewSize());
    // Remembered for frameWanted, which compares it with the current state; typing, a moved
    // selection or a caret blink then asks for a new picture.
    drawnOverlay_ = currentOverlay();
    drawTextEntryOverlay(context, drawnOverlay_);
}

bool OGLFrame::frameWanted() {
    std::lock_guard guard(getViewLock());
    if (renderView_ && (renderView_->contentScale.load() != contentScale_.load() ||
                        renderView_->baseScale.load() != baseScale_.load()))
        return true;
    return currentOverlay() != drawnOverlay_;
}

OGLFrame::Overlay OGLFrame::currentOverlay() const {
    Overlay overlay;
    auto* edit = dynamic_cast<const CTextEdit*>(getFocusView());
    EntryField::State state;
    // Without a focused text edit that has an open field, the overlay keeps a null edit and
    // nothing is painted for it.
    if (!edit || !edit->getEntryFieldState(state)) return overlay;
    overlay.edit = edit;
    overlay.text = std::move(state.text);
    overlay.selectionStart = state.selectionStart;
    overlay.selectionEnd = state.selectionEnd;
    // Odd seconds show the caret and even ones hide it: 101 is on, 102 is off.
    overlay.caretOn = (calendarSeconds() & 1) != 0;
    return overlay;
}

void OGLFrame::drawTextEntryOverlay(CDrawContext* context, const Overlay& overlay) {
    const CTextEdit* edit = overlay.edit;
    auto* gl = dynamic_cast<CGLContext*>(context);
    if (!edit || !gl) return;
    // Quads batched so far are drawn first, so the box below lands on top of them.
    flushGlDrawing();
    // From now on the field leaves its painting to this overlay.
    CTextEdit::setEntryFieldDrawsItself(false);

    CRect box = edit->getViewSize();
    CPoint topLeft(box.left, box.top);
    // The view's position is relative to its parent; the box moves to frame coordinates and keeps
    // its size.
    edit->localToFrame(topLeft);
    box.moveTo(topLeft.x, topLeft.y);

    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl->setLineWidth(1.0f);
    gl->setFillColor(CColor(0, 0, 0, 255));
    gl->setFrameColor(CColor(255, 255, 255, 255));
    gl->drawRect(box, kDrawFilledAndStroked);

    // Byte positions into the UTF-8 text, on character boundaries.
    const std::string& text = overlay.text;
    // The selection may run backwards or past the text: from 7 to 3 in a text of 5 bytes gives
    // start 3 and end 5, which keeps substr in range.
    const std::size_t start =
        std::min(std::min(overlay.selectionStart, overlay.selectionEnd), text.size());
    const std::size_t end =
        std::min(std::max(overlay.selectionStart, overlay.selectionEnd), text.size());
    const auto width = [&](const std::string& part) {
        float w = 0.0f;
        measureText(textFont_, kOverlayTextSize, part.c_str(), &w, nullptr);
        return w;
    };
    // Caret offset and selection width are cut to whole pixels, 12.7 to 12.
    const float p = std::trunc(width(text.substr(0, start)));
    const float s = end > start ? std::trunc(width(text.substr(start, end - start))) : 0.0f;
    float textWidth = 0.0f;
    float textHeight = 0.0f;
    measureText(textFont_, kOverlayTextSize, text.c_str(), &textWidth, &textHeight);
    // An empty field still has a line for its caret.
    if (textWidth == 0.0f && textHeight == 0.0f)
        measureText(textFont_, kOverlayTextSize, "-", nullptr, &textHeight);

    // Centres the text: 40 wide in a box of 100 starts 30 from the left. Text wider than the box
    // gets a negative offset and sticks out equally on both sides.
    const float x0 = box.left + (box.width() - textWidth) * 0.5f;
    const float y0 = box.top + (box.height() - textHeight + 1.0f) * 0.5f;
    // A visible selection replaces the caret, and it is filled before the text so that the glyphs
    // stay on top.
    if (s > 0.0f) {
        gl->setFillColor(CColor(0x7F, 0x7F, 0x7F, 0xFF));
        gl->drawRect(CRect(x0 + p, y0, x0 + p + s, y0 + kOverlayTextSize), kDrawFilled);
    } else if (overlay.caretOn) {
        // The caret blinks: one second on, one second off.
        gl->setFrameColor(CColor(255, 255, 255, 255));
        gl->moveTo(CPoint(x0 + p, y0));
        gl->lineTo(CPoint(x0 + p, y0 + kOverlayTextSize));
    }
    // White glyph coverage over the black box (and the grey selection). The context takes text
    // colours with their alpha as opacity (premultiplied there): opaque white.
    if (!text.empty())
        gl->drawFontString(text.c_str(), CPoint(x0, y0), textFont_, 0xFFFFFFFFu, kOverlayTextSize,
                           0);
}

void OGLFrame::setSecondsClockForTesting(SecondsClock clock) {
    secondsClock.store(clock);
}

// ---- Input ---------------------------------------------------------------------------------

CMouseEventResult OGLFrame::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    std::lock_guard guard(getViewLock());
    windowToLayout(where);
    return CGFrame::onMouseDown(where, buttons);
}

CMouseEventResult OGLFrame::onMouseUp(CPoint& where, const std::int32_t& buttons) {
    std::lock_guard guard(getViewLock());
    windowToLayout(where);
    return CGFrame::onMouseUp(where, buttons);
}

CMouseEventResult OGLFrame::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    std::lock_guard guard(getViewLock());
    windowToLayout(where);
    return CGFrame::onMouseMoved(where, buttons);
}

CMouseEventResult OGLFrame::onMouseEntered(CPoint& where, const std::int32_t&) {
    // No view is touched, so no lock is taken, and the kit's handler is not called.
    windowToLayout(where);
    return kMouseEventNotImplemented;
}

CMouseEventResult OGLFrame::onMouseExited(CPoint& where, const std::int32_t& buttons) {
    std::lock_guard guard(getViewLock());
    windowToLayout(where);
    return CGFrame::onMouseExited(where, buttons);
}

bool OGLFrame::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                       const std::int32_t& buttons) {
    std::lock_guard guard(getViewLock());
    // The caller's point is const, so a copy is converted.
    CPoint p = where;
    windowToLayout(p);
    return CGFrame::onWheel(p, axis, distance, buttons);
}

bool OGLFrame::onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) {
    std::lock_guard guard(getViewLock());
    CPoint p = where;
    windowToLayout(p);
    // Qualified: the axis form of this class would convert the point a second time.
    return CGFrame::onWheel(p, kMouseWheelAxisY, distance, buttons);
}

bool OGLFrame::onDrop(CDragContainer* drag, const CPoint& where) {
    std::lock_guard guard(getViewLock());
    CPoint p = where;
    windowToLayout(p);
    return CGFrame::onDrop(drag, p);
}

void OGLFrame::onDragEnter(CDragContainer* drag, const CPoint& where) {
    std::lock_guard guard(getViewLock());
    CPoint p = where;
    windowToLayout(p);
    CGFrame::onDragEnter(drag, p);
}

void OGLFrame::onDragLeave(CDragContainer* drag, const CPoint& where) {
    std::lock_guard guard(getViewLock());
    CPoint p = where;
    windowToLayout(p);
    CGFrame::onDragLeave(drag, p);
}

void OGLFrame::onDragMove(CDragContainer* drag, const CPoint& where) {
    std::lock_guard guard(getViewLock());
    CPoint p = where;
    windowToLayout(p);
    CGFrame::onDragMove(drag, p);
}

void OGLFrame::getCurrentMouseLocation(CPoint& where) const {
    // The kit's answer is in window coordinates and needs the same conversion as an event
    // position.
    CGFrame::getCurrentMouseLocation(where);
    windowToLayout(where);
}

void OGLFrame::showAgainAfterModalWindow(const CRect& area) {
    if (std::this_thread::get_id() != guiThread_) return;
    std::lock_guard guard(getViewLock());
    if (!renderView_) {
        CGFrame::showAgainAfterModalWindow(area);
        return;
    }
    if (area.isEmpty()) return;
    // The count is taken before rendering, so a change made during the render still counts as new
    // for showChangesInModalLoop.
    modalRenderedChanges_ = CView::changeCount();
    renderView_->renderNow();
}

void OGLFrame::showChangesInModalLoop() {
    if (std::this_thread::get_id() != guiThread_) return;
    std::lock_guard guard(getViewLock());
    if (!renderView_) {
        CGFrame::showChangesInModalLoop();
        return;
    }
    const std::uint64_t changes = CView::changeCount();
    // Nothing has changed since the last picture shown this way, so the modal loop is spared a
    // full render.
    if (changes == modalRenderedChanges_) return;
    modalRenderedChanges_ = changes;
    renderView_->renderNow();
}

// ---- Size and position -----------------------------------------------------------------------

bool OGLFrame::setSize(float width, float height) {
    std::lock_guard guard(getViewLock());
    const float scale = contentScale_.load();
    const float w = width * scale;
    const float h = height * scale;
    // The size and zoom it has keep the render view and its textures as they are.
    const float zoom = zoom_.load();
    // Worked out before CGFrame::setSize changes the view size. The zoom is compared too, because
    // the same size at another zoom still needs the textures redone. At content scale 2, a request
    // for 400 x 300 is compared as 800 x 600.
    const bool same =
        w == getViewSize().width() && h == getViewSize().height() && zoom == sizedZoom_;
    const bool result = CGFrame::setSize(w, h);
    if (result) sizedZoom_ = zoom;
    if (renderView_ && !same) {
        CRect r(0, 0, w, h);
        r.normalize();
        renderView_->setViewSize(r, true);
        renderView_->setResized();
    }
    return result;
}

bool OGLFrame::setPosition(float x, float y) {
    return CGFrame::setPosition(x, y);
}

bool OGLFrame::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "OGLFrame") == 0) || CGFrame::isTypeOf(name);
}

// ---- Hooks -----------------------------------------------------------------------------------

CFrame* createOglFrame(VGEditor* editor, const CRect& rect, void* parent, bool platformFlag) {
    // Installed even if the fallback below is taken; the hook leaves points of other frames alone.
    setPopupPositionHook(&scaleFramePointToWindow);
    auto* frame = new OGLFrame(rect, parent, editor, platformFlag, editor, 0);
    // Without a render view the GL frame would show nothing, so it is deleted and a plain kit
    // frame takes its place.
    if (frame->getRenderView()) return frame;
    delete frame;
    return new CGFrame(rect, parent, editor, platformFlag, editor);
}

bool drawBitmapWithGL(CBitmap* bitmap, CDrawContext* context, const CRect& dest,
                      const CPoint& offset) {
    auto* gl = dynamic_cast<CGLContext*>(context);
    if (!gl) return false;
    // A null bitmap on a GL context still answers true: there is nothing left for the kit to draw.
    if (bitmap) gl->drawBitmapTexture(bitmap, dest, offset, 1.0f, 255, 1.0f);
    return true;
}

void scaleFramePointToWindow(CFrame* frame, CPoint& point) {
    const auto* gl = dynamic_cast<const OGLFrame*>(frame);
    if (!gl) return;
    // The reverse of windowToLayout: zoom 1.5, base 1 and content scale 2 take layout x 100 to
    // window x 300.
    const float scale = gl->getFrameScale() * gl->getFrameContentScale();
    point.x *= scale;
    point.y *= scale;
}
