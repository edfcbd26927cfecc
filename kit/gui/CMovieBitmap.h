#pragma once
// A display of its value as one frame of a bitmap strip: the frame nearest to the value's place
// in its range. It takes no mouse or wheel input.

#include <cstdint>

#include "kit/gui/FrameStripControl.h"

class CMovieBitmap : public FrameStripControl {
public:
    // Frames as high as the view, as many as the bitmap holds.
    CMovieBitmap(const CRect& size, CControlListener* listener, std::int32_t tag,
                 CBitmap* background, const CPoint& offset = CPoint());
    CMovieBitmap(const CRect& size, CControlListener* listener, std::int32_t tag,
                 std::int32_t subPixmaps, float heightOfOneImage, CBitmap* background,
                 const CPoint& offset = CPoint());

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    bool isTypeOf(const char* name) const override;
};
