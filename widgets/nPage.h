#pragma once
// Pages: containers that show only while their tag's value equals their page number, so that
// several pages under one tag form a group of which the editor shows one by setting the tag.
// A hidden page keeps its children and their state; it neither draws nor takes the mouse or the
// wheel.
//
// nPageR resizes its first child along with itself; nDraggablePageTiled is a page the user drags
// around the frame, drawn over a background cut into a top, a tiled middle and a bottom.

#include <cstdint>

#include "faces/CGViewContainer.h"
#include "faces/iControl.h"

class CBitmap;

// A layout colour written 0xRRGGBB as the opaque kit colour word 0xFFBBGGRR.
constexpr std::uint32_t opaqueKitColour(std::uint32_t rrggbb) {
    return 0xFF000000u | ((rrggbb & 0xFFu) << 16) | (rrggbb & 0xFF00u) | ((rrggbb >> 16) & 0xFFu);
}

class nPage : public CGViewContainer, public iControl {
public:
    // colour: the kit colour word (red in bits 0-7) the page is filled with; 0 leaves the page
    // transparent. Page 0 starts shown, every other page hidden.
    nPage(const CRect& size, CFrame* frame, std::int32_t tag, int pageNumber,
          CBitmap* background = nullptr, std::uint32_t colour = 0);
    ~nPage() override;

    // Shows the page when value equals the page number, hides it otherwise; redraws.
    void setValue(float value) override;
    virtual void setPageNumber(int number);
    int getPageNumber() const { return pageNumber; }

    // The background bitmap; else the fill colour unless the page is transparent.
    void drawBackgroundRect(CDrawContext* context, const CRect& update) override;
    // Through drawRect, so the pages' own drawing runs for a whole draw too.
    void draw(CDrawContext* context) override;

    // The view's operations and the tag face's at once.
    void setDirty(bool value = true) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    void setMouseableArea(const CRect& rect) override;
    void setBackground(CBitmap* background) override;
    // The tag face's rectangle: the size the page was built with. (The view's present size:
    // CView::getViewSize.)
    CRect& getViewSize() override { return viewRect; }

protected:
    int pageNumber;
};

class nPageR : public nPage {
public:
    nPageR(const CRect& size, CFrame* frame, std::int32_t tag, int pageNumber);

    // The first child keeps its top-left corner and takes the page's new width and height.
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    void setMouseableArea(const CRect& rect) override;
};

class nDraggablePageTiled : public nPage {
public:
    // Edge heights of the background's top and bottom parts, in rows, and how much of the page
    // stays inside the frame while it is dragged, in points.
    static constexpr int kEdgeRows = 50;
    static constexpr float kKeepInside = 100.0f;

    nDraggablePageTiled(const CRect& size, CFrame* frame, std::int32_t tag, int pageNumber,
                        CBitmap* background);

    // A press on no child starts a drag; moves drag the page (kept partly inside the frame).
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    // The background's top 50 rows, its middle rows repeated down the page, its bottom 50 rows.
    // Without a background of more than 100 rows (the middle would be empty): nPage's.
    void drawBackgroundRect(CDrawContext* context, const CRect& update) override;

    bool isDragging() const { return dragging; }

protected:
    bool dragging = false;
    CPoint lastPoint;
};
