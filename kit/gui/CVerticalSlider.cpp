/*
 * Fixes CSlider to the vertical axis by adjusting the style; drawing, dragging and value mapping
 * stay in the base.
 */
#include "kit/gui/CVerticalSlider.h"

#include <cstring>

// The style is changed before the base constructor runs, because that one uses it to place iMinPos
// on the y axis and to measure the handle by its height.
CVerticalSlider::CVerticalSlider(const CRect& size, CControlListener* listener, std::int32_t tag,
                                 std::int32_t iMinPos, std::int32_t iMaxPos, CBitmap* handle,
                                 CBitmap* background, const CPoint& offset, std::int32_t style)
    : CSlider(size, listener, tag, iMinPos, iMaxPos, handle, background, offset,
              (style | kVertical) & ~kHorizontal) {}

CVerticalSlider::CVerticalSlider(const CRect& size, CControlListener* listener, std::int32_t tag,
                                 const CPoint& offsetHandle, float rangeHandle, CBitmap* handle,
                                 CBitmap* background, const CPoint& offset, std::int32_t style)
    : CSlider(size, listener, tag, offsetHandle, rangeHandle, handle, background, offset,
              (style | kVertical) & ~kHorizontal) {}

bool CVerticalSlider::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CVerticalSlider") == 0) || CSlider::isTypeOf(name);
}
