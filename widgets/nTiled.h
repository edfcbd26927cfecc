#pragma once
// A plain control that repeats its background bitmap across its width, left to right; the last
// copy is cut at the view's right edge. A click-through one takes no presses at all.

#include <cstdint>

#include "kit/gui/CControl.h"

class nTiled : public CControl {
public:
    // No listener. The bitmap is remembered as the background.
    nTiled(const CRect& size, std::int32_t tag, CBitmap* bitmap, bool clickThrough);

    // Nothing without a background, or for a background or view without width.
    void draw(CDrawContext* context) override;
    // Every press is taken (3) and does nothing.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    bool isTypeOf(const char* name) const override;
    // The same size, tag, bitmap and click-through setting, unattached.
    CView* newCopy() const override;

    bool isClickThrough() const { return clickThrough; }

private:
    bool clickThrough;
};
