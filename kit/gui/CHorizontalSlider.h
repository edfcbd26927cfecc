#pragma once

#include <cstdint>

#include "kit/gui/CSlider.h"

// A CSlider with the horizontal bit in its style (origin at the left unless kRight is given).
class CHorizontalSlider : public CSlider {
public:
    CHorizontalSlider(const CRect& size, CControlListener* listener, std::int32_t tag,
                      std::int32_t iMinPos, std::int32_t iMaxPos, CBitmap* handle,
                      CBitmap* background, const CPoint& offset = CPoint(),
                      std::int32_t style = kLeft);
    CHorizontalSlider(const CRect& size, CControlListener* listener, std::int32_t tag,
                      const CPoint& offsetHandle, float rangeHandle, CBitmap* handle,
                      CBitmap* background, const CPoint& offset = CPoint(),
                      std::int32_t style = kLeft);
    bool isTypeOf(const char* name) const override;
};
