#pragma once
// A rotary control. The value's range is an arc of 270 degrees running clockwise from the lower
// left (value 0) over the top (the middle) to the lower right (value 1).
//
// The mouse follows the process-wide knob mode (getKnobModeGlobal) read at each press:
// - kLinearMode: a drag right or up raises the value, left or down lowers it, by the whole range
//   per `range` pixels (200); Shift makes it zoomFactor (10) times finer;
// - kCircularMode: the value is the angle of the pointer around the centre (a pointer in the
//   gap at the bottom takes the nearer end);
// - kRelativCircularMode: the value turns by the angle the pointer turns around the centre.
// A drag is one edit gesture; the listener hears each change of the value. Control + left sets
// the default value. The view draws the background from the offset, then the handle bitmap
// centred on the arc (or, without a handle bitmap, a line from the centre).

#include <cstdint>

#include "kit/gui/CControl.h"

class CKnob : public CControl {
public:
    // handle may be null; both bitmaps are remembered.
    CKnob(const CRect& size, CControlListener* listener, std::int32_t tag, CBitmap* background,
          CBitmap* handle, const CPoint& offset = CPoint());
    ~CKnob() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    // value += distance x wheel increment (Shift: a tenth of that).
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    bool isTypeOf(const char* name) const override;

    // Remembers the new handle and forgets the old one; null removes it.
    void setHandleBitmap(CBitmap* bitmap);
    CBitmap* getHandleBitmap() const { return handle; }
    void setColorHandle(const CColor& colour) { colorHandle = colour; }
    const CColor& getColorHandle() const { return colorHandle; }
    // Pixels of a linear drag that cover the whole range.
    void setRange(float pixels) { range = pixels > 1.0f ? pixels : 1.0f; }
    float getRange() const { return range; }
    void setZoomFactor(float factor) { zoomFactor = factor > 1.0f ? factor : 1.0f; }
    float getZoomFactor() const { return zoomFactor; }

    // Angle (radians, counter-clockwise from the right, y up) of the fraction f of the range.
    static float angleOf(float fraction);

protected:
    // The pointer's angle around the view's centre (radians, as angleOf).
    float angleAt(const CPoint& where) const;
    // The fraction of the range at the pointer's angle (circular mode).
    float fractionAtAngle(float angle) const;
    // Restarts a drag at where from the current value.
    void anchor(const CPoint& where, std::int32_t buttons);

    CBitmap* handle = nullptr;
    CColor colorHandle = kWhiteCColor;
    float range = 200.0f;
    float zoomFactor = 10.0f;
    // The running drag.
    std::int32_t dragMode = -1;  // the knob mode of the press; -1 while no drag runs
    bool dragFine = false;
    CPoint firstPoint;
    float startValue = 0.0f;
    float lastAngle = 0.0f;
};
