#pragma once
// A button that switches between its minimum (off) and maximum (on) at each left press. The
// background is a strip of two frames, each as high as the view: off above, on below.

#include <cstdint>

#include "kit/gui/CControl.h"

class COnOffButton : public CControl {
public:
    COnOffButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                 CBitmap* background, std::int32_t style = 0);

    // Kept for the layouts that give one; every style looks and acts the same.
    void setStyle(std::int32_t value) { style = value; }
    std::int32_t getStyle() const { return style; }

    void draw(CDrawContext* context) override;
    // Left: toggles inside an edit gesture and answers 3; anything else answers 2.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // Up: on, down: off.
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    bool isTypeOf(const char* name) const override;

protected:
    std::int32_t style;
};
