#pragma once

#include <cstdint>

#include "kit/gui/CSlider.h"

// A CSlider with the vertical bit in its style (origin at the bottom unless kTop is given).
class CVerticalSlider : public CSlider {
public:
    CVerticalSlider(const CRect& size, CControlListener* listener, std::int32_t tag,
                    std::int32_t iMinPos, std::int32_t iMaxPos, CBitmap* handle,
                    CBitmap* background, const CPoint& offset = CPoint(),
                    std::int32_t style = kBottom);
    CVerticalSlider(const CRect& size, CControlListener* listener, std::int32_t tag,
                    const CPoint& offsetHandle, float rangeHandle, CBitmap* handle,
                    CBitmap* background, const CPoint& offset = CPoint(),
                    std::int32_t style = kBottom);
    bool isTypeOf(const char* name) const override;
};
