/*
 * Fixes a slider's direction at construction and leaves everything else to CSlider. Both
 * constructors differ only in how the handle's travel is given.
 */
#include "kit/gui/CHorizontalSlider.h"

#include <cstring>

// The horizontal bit is set and the vertical one masked out, so even a caller's style holding
// kVertical ends up horizontal; the remaining bits pass through.
CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* listener,
                                     std::int32_t tag, std::int32_t iMinPos, std::int32_t iMaxPos,
                                     CBitmap* handle, CBitmap* background, const CPoint& offset,
                                     std::int32_t style)
    : CSlider(size, listener, tag, iMinPos, iMaxPos, handle, background, offset,
              (style | kHorizontal) & ~kVertical) {}

CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* listener,
                                     std::int32_t tag, const CPoint& offsetHandle,
                                     float rangeHandle, CBitmap* handle, CBitmap* background,
                                     const CPoint& offset, std::int32_t style)
    : CSlider(size, listener, tag, offsetHandle, rangeHandle, handle, background, offset,
              (style | kHorizontal) & ~kVertical) {}

// A null name skips strcmp, which must not receive one.
bool CHorizontalSlider::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CHorizontalSlider") == 0) || CSlider::isTypeOf(name);
}
