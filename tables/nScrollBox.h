#pragma once
// A page whose children may be larger than the page itself. It keeps a horizontal and a vertical
// scroll position as fractions 0..1 of the hidden extent, moves its children when a position
// changes, and draws and handles its own scroll bars: a strip `barWidth` wide along the bottom
// edge (horizontal) and along the right edge (vertical), each with a filled thumb. The content
// scrolls by dragging a bar, by the mouse wheel, or on request by code.
//
// Position changes are requests: any thread may request a position at any time; the box applies
// the last pending request at the start of its next drawRect (on the render thread in the OpenGL
// path). The hand-over is lock-free: the position is exchanged atomically before the pending flag
// is raised (0 -> 1), and the drawing side clears the flag (1 -> 0) before it reads the position,
// so several requests between two draws collapse into the last one.
//
// Geometry: children are in the box's own coordinates (relative to its top-left corner); the
// box's rectangle and mouse points are in the parent's. W and H are the box's width and height;
// vbw (hbw) is `barWidth` while the vertical (horizontal) bar is shown, else 0. The hidden ranges
// are Rx = contentWidth - W + vbw - marginLeft and Ry = contentHeight - H + hbw - marginTop.
//
// Besides its children the box keeps horizontal followers: views outside the box (column
// headings) that move sideways with the content but not up and down. They are not owned.

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/AtomicFlag.h"
#include "widgets/nPage.h"

class CControlListener;
class CDrawContext;

class nScrollBox : public nPage {
public:
    // The thumbs' fill, a kit colour word (red in bits 0-7): red 22, green 46, blue 64.
    static constexpr std::uint32_t kBarColour = 0xff402e16u;
    // Position change per unit of wheel distance, and with the fine-adjustment modifier held.
    static constexpr float kWheelStep = 0.1f;
    static constexpr float kFineWheelStep = 0.001f;

    // No background bitmap, transparent, shown; the tag face gets the tag, value 0 and the
    // rectangle (page 0). contentListener is not used by the box: subclasses hand it to the
    // content's controls.
    nScrollBox(const CRect& size, CFrame* frame, std::int32_t tag,
               CControlListener* contentListener, bool horizontalScrolling);
    ~nScrollBox() override;

    // Applies pending requests (horizontal, then vertical), draws the children unless hidden,
    // then the bars.
    void drawRect(CDrawContext* context, const CRect& update) override;
    // A requested position not yet applied: a frame that draws only what changed draws the box.
    bool hasPendingDrawing() const override {
        return scrollXPending.isSet() || scrollYPending.isSet();
    }
    // A press in a bar strip of a scrollable direction starts dragging that bar (a press inside
    // both strips drags only the vertical bar) and is handled as a move; else the container's.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // Ends any bar drag, then the container's.
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    // While a bar is dragged, requests the position under the pointer along the track (not
    // clamped: the update clamps); else the container's.
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    // Axis 0 requests scrollX - distance x step, axis 1 scrollY - distance x step (step 0.1, or
    // 0.001 with fineModifier held); a focus view among the box's children (or their children)
    // loses the focus first. With both directions off the event goes to the child under the
    // point (forwardingWheel is set meanwhile).
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const std::int32_t& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    // Requests position 0 in both directions, then resizes. Serves the tag face too.
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    // The box itself for a point inside a shown bar's strip (y > B - barWidth for the
    // horizontal bar, x > R - barWidth for the vertical one); else the container's.
    CView* getViewAt(const CPoint& where, bool deep = false) const override;
    bool isTypeOf(const char* name) const override;

    // ---- own operations -----------------------------------------------------------------------
    virtual std::int32_t getScrollBarWidth() const;
    // Whether the bar was shown at the last draw.
    virtual bool hasHorizontalBar() const;
    virtual bool hasVerticalBar() const;
    // Requests the position that brings a direct child's left (top) edge to the left (top)
    // margin, as far as the range allows. Nothing for a view that is not a direct child.
    virtual void scrollChildIntoViewX(CView* view);
    virtual void scrollChildIntoViewY(CView* view);
    virtual void setHorizontalScrolling(bool on);
    virtual void setVerticalScrolling(bool on);
    virtual void setContentMargins(float left, float top, float right, float bottom);
    // Requests a position (fraction of the hidden range; clamped when applied).
    virtual void setScrollPositionX(float position);
    virtual void setScrollPositionY(float position);
    // Apply the pending request of one direction, if any.
    virtual void updateScrollX();
    virtual void updateScrollY();
    // Shows or hides each bar by the content's extent and draws the shown thumbs; a bar that
    // appears or disappears re-raises its direction's request for the next draw.
    virtual void drawScrollBars(CDrawContext* context);
    virtual void drawHorizontalBar(CDrawContext* context);
    virtual void drawVerticalBar(CDrawContext* context);
    // The content's extent: the largest right (bottom) edge of the visible children, at least 0,
    // plus the right (bottom) margin. Cached while not 0; a subclass resets it to 0 to recompute.
    virtual void computeContentWidth();
    virtual void computeContentHeight();
    // Whether the view is one of the box's own children (grandchildren do not count).
    virtual bool isDirectChild(const CView* view) const;

    // ---- followers and state ------------------------------------------------------------------
    // Appends a view that moves sideways with the content (not owned; ignored when null or
    // already listed).
    void addHorizontalFollower(CView* view);
    void removeHorizontalFollower(CView* view);
    const std::vector<CView*>& getHorizontalFollowers() const { return horizontalFollowers; }

    float getScrollX() const { return scrollX; }
    float getScrollY() const { return scrollY; }
    float getLastScrollDeltaY() const { return lastScrollDeltaY; }
    float getContentWidth() const { return contentWidth; }
    float getContentHeight() const { return contentHeight; }
    bool getHorizontalScrolling() const { return horizontalScrolling; }
    bool getVerticalScrolling() const { return verticalScrolling; }
    bool isDraggingHorizontalBar() const { return draggingHorizontalBar; }
    bool isDraggingVerticalBar() const { return draggingVerticalBar; }
    bool isForwardingWheel() const { return forwardingWheel; }
    float getMinimumThumbFraction() const { return minimumThumbFraction; }
    CControlListener* getContentListener() const { return contentListener; }

protected:
    // Rx and Ry with the bars as shown at the last draw.
    float hiddenRangeX() const;
    float hiddenRangeY() const;

    float contentWidth = 0.0f;   // 0: not yet computed
    float contentHeight = 0.0f;  // 0: not yet computed
    float scrollX = 0.0f;        // 0..1
    float scrollY = 0.0f;        // 0..1
    // The distance the children moved in the last vertical update; 0 when they did not move.
    float lastScrollDeltaY = 0.0f;
    bool horizontalScrolling;
    bool verticalScrolling = true;
    bool horizontalBarShown = false;
    bool verticalBarShown = false;
    bool draggingHorizontalBar = false;
    bool draggingVerticalBar = false;
    // True only while a wheel event is passed on to the children.
    bool forwardingWheel = false;
    std::int32_t barWidth = 13;
    float marginLeft = 0.0f;
    float marginRight = 0.0f;
    float marginTop = 0.0f;
    float marginBottom = 0.0f;
    // Smallest thumb length as a fraction of its track.
    float minimumThumbFraction = 0.2f;
    std::atomic<float> requestedScrollX{0.0f};
    std::atomic<float> requestedScrollY{0.0f};
    AtomicFlag scrollXPending;
    AtomicFlag scrollYPending;
    CControlListener* contentListener;
    std::vector<CView*> horizontalFollowers;
};
