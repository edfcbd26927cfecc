#include "standalone/program/DialogUnits.h"

#include <cmath>

#include "kit/gui/TextRenderer.h"

namespace standalone {

namespace {

// units x base / divisor, rounded half away from zero (what the window system's mapping does).
int scale(int units, int base, int divisor) {
    const long long product = static_cast<long long>(units) * base;
    const long long half = divisor / 2;
    return int(product >= 0 ? (product + half) / divisor : -((-product + half) / divisor));
}

}  // namespace

DialogBaseUnits dialogBaseUnits() {
    static constexpr const char* kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const float width = textRenderer().stringWidth(kLetters, kDialogFontName, kDialogFontSize);
    DialogBaseUnits units;
    units.averageWidth = int((std::lround(width) + 26) / 52);
    if (units.averageWidth < 1) units.averageWidth = 1;
    units.lineHeight = int(std::lround(kDialogFontSize * 1.3f));
    return units;
}

int dialogUnitsToPixelsX(int units, const DialogBaseUnits& base) {
    return scale(units, base.averageWidth, 4);
}

int dialogUnitsToPixelsY(int units, const DialogBaseUnits& base) {
    return scale(units, base.lineHeight, 8);
}

CRect dialogRect(int x, int y, int width, int height, const DialogBaseUnits& units) {
    // Both edges are mapped, so neighbouring controls meet where their units meet.
    const int left = dialogUnitsToPixelsX(x, units);
    const int top = dialogUnitsToPixelsY(y, units);
    const int right = dialogUnitsToPixelsX(x + width, units);
    const int bottom = dialogUnitsToPixelsY(y + height, units);
    return CRect(float(left), float(top), float(right), float(bottom));
}

}  // namespace standalone
