#pragma once
// A slider: a handle bitmap that travels along one axis over a background.
//
// Geometry (view coordinates, i.e. from the view's top-left corner): along the axis the handle's
// leading edge (its left or top) moves between minPos (value 0, or 1 when the origin is the far
// end) and maxPos = minPos + rangeHandle - the handle's length; across the axis it sits at
// offsetHandle. Styles: ControlStyles.h (kHorizontal / kVertical; the origin kLeft, kRight,
// kTop or kBottom; default left and bottom).
//
// Mouse: Control + left sets the default value. A left press starts a drag; with free click on
// (the default) and no Shift the value first jumps to the press (the handle centred under the
// pointer); the drag then moves the value by the pointer's movement along the axis, one whole
// range per travel of the handle, zoomFactor (10) times finer while Shift is held (pressing or
// releasing Shift during the drag starts it afresh from the current value). Without free click
// every drag is relative. A drag is one edit gesture; the listener hears each change of the
// value. Wheel: value += distance x wheel increment (Shift: a tenth).

#include <cstdint>

#include "kit/gui/CControl.h"
#include "kit/gui/ControlStyles.h"

class CSlider : public CControl {
public:
    // The handle's leading edge travels from iMinPos to iMaxPos (view coordinates along the axis).
    CSlider(const CRect& size, CControlListener* listener, std::int32_t tag, std::int32_t iMinPos,
            std::int32_t iMaxPos, CBitmap* handle, CBitmap* background,
            const CPoint& offset = CPoint(), std::int32_t style = kLeft | kHorizontal);
    // The handle's track starts at offsetHandle and is rangeHandle pixels long, handle included.
    CSlider(const CRect& size, CControlListener* listener, std::int32_t tag,
            const CPoint& offsetHandle, float rangeHandle, CBitmap* handle, CBitmap* background,
            const CPoint& offset = CPoint(), std::int32_t style = kLeft | kHorizontal);
    ~CSlider() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    bool isTypeOf(const char* name) const override;

    // Remembers the new handle and forgets the old one; null removes it (nothing is drawn then).
    virtual void setHandle(CBitmap* bitmap);
    CBitmap* getHandle() const { return handle; }
    void setOffsetHandle(const CPoint& value) { offsetHandle = value; }
    const CPoint& getOffsetHandle() const { return offsetHandle; }
    void setHandleRange(float pixels) { rangeHandle = pixels; }
    float getHandleRange() const { return rangeHandle; }
    void setStyle(std::int32_t value) { style = value; }
    std::int32_t getStyle() const { return style; }
    void setFreeClick(bool value) { bFreeClick = value; }
    bool getFreeClick() const { return bFreeClick; }
    void setZoomFactor(float factor) { zoomFactor = factor > 1.0f ? factor : 1.0f; }
    float getZoomFactor() const { return zoomFactor; }

    bool isHorizontal() const { return (style & kVertical) == 0; }
    // Whether value 0 is at the right (horizontal) or the bottom (vertical) end.
    bool originAtFarEnd() const;
    // The handle's length along the axis (0 without a handle).
    float handleLength() const;
    // Pixels the handle's leading edge travels (at least 1).
    float travel() const;
    // The handle's rectangle for the current value (parent coordinates, like the view's size).
    CRect handleRect() const;

protected:
    // The fraction of the range at a point along the axis, the handle centred on it.
    float fractionAt(const CPoint& where) const;
    // Restarts a drag at where from the current value.
    void anchor(const CPoint& where, std::int32_t buttons);

    CBitmap* handle = nullptr;
    CPoint offsetHandle;
    float rangeHandle;
    std::int32_t style;
    bool bFreeClick = true;
    float zoomFactor = 10.0f;
    // The running drag.
    bool dragging = false;
    bool dragFine = false;
    CPoint firstPoint;
    float startValue = 0.0f;
};
