#pragma once
// A kit container that can be hidden as a whole (a page, a box of controls) and lets the editor
// walk its children. A hidden container draws nothing and takes no mouse or wheel event; its
// children and their state stay as they are.

#include "faces/iCGinterface.h"
#include "kit/gui/CViewContainer.h"

class CGViewContainer : public CViewContainer, public iCGinterface {
public:
    CGViewContainer(const CRect& size, CFrame* frame, CBitmap* background = nullptr);
    ~CGViewContainer() override;

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& update) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    // The mouseable area with its edges.
    bool hitTest(const CPoint& where, const std::int32_t& buttons = -1) override;
    // To the child under the point (not deeper), shifted into the container; false when none.
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const std::int32_t& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    bool isTypeOf(const char* name) const override;

    // Hides or shows the container and redraws it.
    virtual void setHidden(bool hide);
    bool isHidden() const { return hidden; }

    CCView* getFirstView() override { return getFirstChild(); }

protected:
    bool hidden = false;
};
