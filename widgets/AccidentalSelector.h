#pragma once
// Five cells for the five black keys, each showing the sharp or the flat name of its key. The
// value is a five-bit mask kept as a float: bit i set shows cell i's flat name.

#include "kit/gui/CControl.h"

class CDIB;
struct TrueTypeFont;

class AccidentalSelector : public CControl {
public:
    AccidentalSelector(const CRect& size, CControlListener* listener, std::int32_t tag,
                       const TrueTypeFont* font);
    ~AccidentalSelector() override;
    AccidentalSelector(const AccidentalSelector&) = delete;
    AccidentalSelector& operator=(const AccidentalSelector&) = delete;

    void draw(CDrawContext* context) override;
    // Any button flips the bit of the cell under the pointer (2 for a selector without width).
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    // The name cell (0-4) shows for the mask; empty for a cell out of range.
    static const char* cellName(int cell, int mask);
    const TrueTypeFont* getFont() const { return font; }

private:
    const TrueTypeFont* font;
    CDIB* labelBitmaps[5] = {};
};
