#pragma once
// Dialog units: dialogs are laid out in units of the dialog font, so they keep their proportions
// whatever the font measures. A horizontal unit is a quarter of the font's average character
// width, a vertical unit an eighth of its line height. The kit's dialog font stands for the
// 8-point shell dialog font of the original resources.

#include "kit/gui/GuiTypes.h"
#include "kit/gui/TextRenderer.h"

namespace standalone {

inline constexpr const char* kDialogFontName = kDefaultFontName;
inline constexpr float kDialogFontSize = 10.0f;  // pixels

// The dialog font's base units, in pixels: the average width of the 52 ASCII letters and the
// line height (1.3 font sizes, rounded).
struct DialogBaseUnits {
    int averageWidth = 0;
    int lineHeight = 0;
};
DialogBaseUnits dialogBaseUnits();

// A rectangle given in dialog units (left, top, width, height) in pixels, rounded to the nearest
// pixel as the units' fractions add up.
CRect dialogRect(int x, int y, int width, int height, const DialogBaseUnits& units);
int dialogUnitsToPixelsX(int units, const DialogBaseUnits& base);
int dialogUnitsToPixelsY(int units, const DialogBaseUnits& base);

}  // namespace standalone
