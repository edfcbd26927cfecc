/*
 * Shows a control's value as a bar of LEDs made from two bitmaps, one with all LEDs lit and one
 * with all dark. draw() asks getLitLeds() how many are lit, splits the view's rectangle there and
 * takes each part from its own bitmap.
 */
#include "kit/gui/CVuMeter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit/gui/CBitmap.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/ControlFrames.h"

CVuMeter::CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, std::int32_t nbLed,
                   std::int32_t style)
    : CControl(size, nullptr, 0, nullptr),
      onBitmap(onBitmap),
      offBitmap(offBitmap),
      nbLed(std::max(0, nbLed)),
      style(style) {
    // Each remember() is paired with a forget() in the destructor, so the bitmaps outlast the
    // meter's use of them.
    if (onBitmap) onBitmap->remember();
    if (offBitmap) offBitmap->remember();
}

CVuMeter::~CVuMeter() {
    if (onBitmap) onBitmap->forget();
    if (offBitmap) offBitmap->forget();
}

int CVuMeter::getLitLeds() const {
    const float f = kitcontrols::normalized(value, vmin, vmax);
    // Rounds to the nearest LED: with 10 LEDs, 0.34 gives 3 and 0.36 gives 4.
    return std::clamp(int(std::floor(f * float(nbLed) + 0.5f)), 0, int(nbLed));
}

void CVuMeter::draw(CDrawContext* context) {
    if (context && nbLed > 0) {
        // Vertical wins when both flags are set, and also applies when neither is.
        const bool horizontal = (style & kVertical) == 0 && (style & kHorizontal) != 0;
        const float length = horizontal ? size.width() : size.height();
        // Three of 10 LEDs on a height of 101 give 30.3, rounded to 30.
        const float lit = std::round(length * float(getLitLeds()) / float(nbLed));
        // The lit part and the dark part, each drawn from the same place of its bitmap.
        CRect on = size;
        CRect off = size;
        if (horizontal) {
            on.right = off.left = size.left + lit;
        } else {
            on.top = off.bottom = size.bottom - lit;
        }
        const auto drawPart = [&](CBitmap* bitmap, const CRect& part) {
            if (!bitmap || !bitmap->hasPixels() || part.isEmpty()) return;
            bitmap->draw(context, part, CPoint(part.left - size.left, part.top - size.top));
        };
        drawPart(offBitmap, off);
        drawPart(onBitmap, on);
    }
    setDirty(false);
}

CMouseEventResult CVuMeter::onMouseDown(CPoint&, const std::int32_t&) {
    // Leaves the press unheld, so no moves or release follow.
    return kMouseEventNotHandled;
}

bool CVuMeter::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CVuMeter") == 0) || CControl::isTypeOf(name);
}
