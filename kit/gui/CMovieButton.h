#pragma once
// An on/off button drawn from a strip of two frames: off (the minimum) first, on (the maximum)
// second. A left press toggles it inside an edit gesture and answers 3 (no moves or release
// wanted); the wheel switches it on (up) or off (down).

#include <cstdint>

#include "kit/gui/CControl.h"

class CMovieButton : public CControl {
public:
    // Frames as high as the view.
    CMovieButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                 CBitmap* background, const CPoint& offset = CPoint());
    CMovieButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                 float heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint());

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    bool isTypeOf(const char* name) const override;

    float getHeightOfOneImage() const { return heightOfOneImage; }

protected:
    float heightOfOneImage;
};
