#pragma once
// A level meter of nbLed LEDs: the part of the view that the value lights (whole LEDs, rounded
// to the nearest) is drawn from the on bitmap, the rest from the off bitmap, each from the same
// place in its bitmap as in the view. Vertical (kVertical, the default) lights from the bottom,
// horizontal from the left. It has no listener or tag and takes no mouse or wheel input.

#include <cstdint>

#include "kit/gui/CControl.h"
#include "kit/gui/ControlStyles.h"

class CVuMeter : public CControl {
public:
    // Both bitmaps are remembered; either may be null.
    CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, std::int32_t nbLed,
             std::int32_t style = kVertical);
    ~CVuMeter() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    bool isTypeOf(const char* name) const override;

    CBitmap* getOnBitmap() const { return onBitmap; }
    CBitmap* getOffBitmap() const { return offBitmap; }
    std::int32_t getNbLed() const { return nbLed; }
    std::int32_t getStyle() const { return style; }
    // How many LEDs the value lights.
    int getLitLeds() const;

protected:
    CBitmap* onBitmap;
    CBitmap* offBitmap;
    std::int32_t nbLed;
    std::int32_t style;
};
