#pragma once
// The editor's frame drawn through OpenGL. OGLFrame is the framework's frame with one OGLRender
// over its whole window: a GL window (a child of the frame's window that takes no input) whose
// render thread runs the editor's idle about every 16 ms and redraws the whole view tree when
// anything changed (OpenGLView: a view marked dirty, a control's value written, an exposure; and
// here an invalidation, a change of the scales, the text-entry overlay's text, selection or
// caret blink). The kit's paint machinery is idle on this frame: its own drawing does nothing
// and an invalidation only asks for a frame.
//
// Scales. contentScale is device pixels per layout unit of the host and the window (the X
// resource Xft.dpi / 96 times the host's content scale); baseScale stays 1 on X11; zoom is the
// user's zoom. The views are laid out in layout units; the window is zoom x contentScale times
// larger. Pointer, wheel and drag positions arrive in window pixels and are divided by
// zoom x contentScale (times baseScale) before they reach the views.
//
// Threads: the render thread draws with the frame's view lock held; every event and every size
// change takes the same lock. The scale fields are atomics, so queries need no lock.
//
// createOglFrame, drawBitmapWithGL and scaleFramePointToWindow are the hooks through which the
// framework editor chooses this path (EditorGlobals.h, COptionMenu.h).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "editor/CGFrame.h"
#include "editor/OpenGLView.h"

class OGLFrame;
class CGLContext;
class CTextEdit;
class VGEditor;
struct TrueTypeFont;

// The view that draws its frame's tree into a CGLContext once per frame.
class OGLRender : public OpenGLView {
public:
    OGLRender(const CRect& size, OGLFrame* frame, const TrueTypeFont* defaultFont,
              std::int32_t sampleCount);
    // Stops rendering while this object is whole, so releaseGL frees the context's textures.
    ~OGLRender() override;

    // Viewport, projection and blending for the frame, then the frame's drawFrame and the swap.
    void render() override;
    // Deletes the drawing context (its textures and fonts) with the GL context current.
    void releaseGL() override;
    // The next frame empties the context's bitmap-texture cache.
    void setResized() { resized_.store(true); }

protected:
    // What the frame shows beyond the views changed (OGLFrame::frameWanted).
    bool frameWanted() override;

public:
    // The drawing context, made by the first frame (render thread; null before).
    CGLContext* getContext() const { return context_; }

private:
    OGLFrame* frame_;
    const TrueTypeFont* defaultFont_;
    CGLContext* context_ = nullptr;
    std::atomic<bool> resized_{false};
};

class OGLFrame : public CGFrame {
public:
    // The frame over size; a render view over the whole frame with sampleCount samples. When its
    // GL context cannot be made, or the frame has no window, there is no render view
    // (getRenderView() is null).
    OGLFrame(const CRect& size, void* parent, VSTGUIEditorInterface* editor, bool platformFlag,
             iVSTFrameCallbackInterface* frameEventOwner, std::int32_t sampleCount);
    // Stops the render thread before any view goes.
    ~OGLFrame() override;

    OGLRender* getRenderView() const { return renderView_; }

    // Everything of one frame (render thread, view lock held): follows a change of the render
    // view's scales (telling the editor), draws the tree, then the text-entry overlay.
    void drawFrame(CDrawContext* context);

    // Whether a frame must be drawn for what the views do not report (render thread, view lock
    // held): the render view's scales differ from the frame's, or the text-entry overlay would
    // look different (its field, text, selection or caret phase).
    bool frameWanted();

    // zoom / the render view's baseScale (1 without one).
    float getFrameScale() const override;
    // The user's zoom as the frame draws it: zoom := factor, the inverse scales follow.
    void setZoom(float factor);
    float getZoom() const { return zoom_.load(); }
    // The render view's baseScale, 1 without a render view.
    float getContentScale() const;
    // The render view's content scale as the frame last saw it (set by drawFrame and the
    // editor's setZoom); the inverse scales follow.
    void setFrameContentScale(float scale);
    float getFrameContentScale() const { return contentScale_.load(); }
    float getFrameBaseScale() const { return baseScale_.load(); }
    // 1 / (zoom x contentScale): layout units per window pixel (the same for x and y).
    float getInverseScale() const { return inverseScale_.load(); }

    // A window pixel position as a layout position.
    void windowToLayout(CPoint& where) const;
    void windowPointToFrame(CPoint& where) const override { windowToLayout(where); }

    // -- the kit's operations ------------------------------------------------------------------
    // Nothing: the render thread draws the whole tree whenever it draws.
    void drawRect(CDrawContext* context, const CRect& update) override;
    // Asks the render view for a frame.
    void invalidRect(const CRect& rect) override;
    // Clears the render view's dirty state; nothing is painted by the kit.
    void invalidateDirtyViews() override;
    // On the GUI thread: the connection's events and the keyboard focus given back after an
    // entry field closed. No painting; on any other thread (the render thread's editor idle)
    // nothing at all, since the frame's connection belongs to the GUI thread.
    void idle() override;

    // The GL window draws nothing while a modal loop holds the view lock (the render thread
    // waits for it): on the GUI thread one frame is rendered and swapped now.
    void showAgainAfterModalWindow(const CRect& area) override;
    // Likewise when a view changed since the last frame rendered in the modal loop.
    void showChangesInModalLoop() override;

    // Window pixels in; the kit's handling with the layout position.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseEntered(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const std::int32_t& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const std::int32_t& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    void onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    void onDragMove(CDragContainer* drag, const CPoint& where) override;
    // The kit's pointer position, in layout units.
    void getCurrentMouseLocation(CPoint& where) const override;

    // Stops the render thread, clears the modal and focus views, then removes every child.
    bool removeAll(bool withForget = true) override;
    // width x height layout units: the window becomes contentScale times that, the render view
    // follows and its texture cache is emptied at the next frame.
    bool setSize(float width, float height) override;
    // Moves the frame's window in its parent; the GL window stays at the frame window's origin
    // (it is a child of that window).
    bool setPosition(float x, float y) override;

    bool isTypeOf(const char* name) const override;

    // The calendar time in whole seconds the overlay's caret blinks by (tests set it; null
    // restores the system's).
    using SecondsClock = std::int64_t (*)();
    static void setSecondsClockForTesting(SecondsClock clock);

private:
    // What the text-entry overlay shows.
    struct Overlay {
        const CTextEdit* edit = nullptr;  // null: no overlay
        std::string text;
        std::size_t selectionStart = 0;
        std::size_t selectionEnd = 0;
        bool caretOn = false;  // the blink's phase
        bool operator==(const Overlay&) const = default;
    };
    Overlay currentOverlay() const;
    void drawTextEntryOverlay(CDrawContext* context, const Overlay& overlay);
    void updateInverseScale();
    float renderBaseScale() const;

    OGLRender* renderView_ = nullptr;
    const TrueTypeFont* textFont_ = nullptr;
    std::atomic<float> zoom_{1.0f};
    // The zoom of the last setSize (GUI thread, view lock held).
    float sizedZoom_ = 1.0f;
    std::atomic<float> inverseScale_{1.0f};
    std::atomic<float> contentScale_{1.0f};
    std::atomic<float> baseScale_{1.0f};
    std::thread::id guiThread_;
    Overlay drawnOverlay_;  // as the last frame drew it (render thread)
    // CView::changeCount when the GUI thread last rendered a frame within a modal loop.
    std::uint64_t modalRenderedChanges_ = 0;
};

// The frame factory of the OpenGL path: installs scaleFramePointToWindow as the pop-up position
// hook, then makes an OGLFrame, or a CGFrame when the OpenGL frame cannot draw (no window, no
// GLX, GL 1.x, no config). Never null.
CFrame* createOglFrame(VGEditor* editor, const CRect& rect, void* parent, bool platformFlag);

// The bitmap drawer of the OpenGL path: on a CGLContext the bitmap goes through the context's
// texture cache (alpha 255, scale 1) and the answer is true; on any other context false, and the
// caller draws through the kit.
bool drawBitmapWithGL(CBitmap* bitmap, CDrawContext* context, const CRect& dest,
                      const CPoint& offset);

// Pop-up position hook: a point of an OGLFrame's layout becomes its window pixel position
// (x getFrameScale() x contentScale); any other frame's point stays.
void scaleFramePointToWindow(CFrame* frame, CPoint& point);
