#pragma once
// A dot that lights while the control's value is non-zero: a large "." drawn in the dark red
// of the meters when lit, grey when not.

#include <cstdint>

#include "kit/gui/CControl.h"

class CDIB;
struct TrueTypeFont;

class ReleaseLED : public CControl {
public:
    // Value 0 (dark); the font is not owned.
    ReleaseLED(const CRect& size, CControlListener* listener, std::int32_t tag,
               const TrueTypeFont* font);
    // Gives the dot's cache slot back (under the label cache's lock).
    ~ReleaseLED() override;

    // The dot at size 32, centred in the view's rectangle with its top raised 22 pixels (the
    // glyph's dot sits at the baseline, far below the line's middle).
    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    // Same font and control fields, an empty cache slot.
    CView* newCopy() const override;

    const TrueTypeFont* getFont() const { return font; }
    CDIB* getCacheSlot() const { return labelBitmap; }

private:
    const TrueTypeFont* font;
    CDIB* labelBitmap = nullptr;
};
