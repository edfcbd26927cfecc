#pragma once
// Thin lines: a horizontal separator one point below the top edge, and a vertical marker at the
// left edge placed on a whole device pixel.

#include <cstdint>

#include "kit/gui/CControl.h"

class nSeparator : public CControl {
public:
    // colour 0xRRGGBB; drawn opaque. Tag -1.
    nSeparator(const CRect& size, std::uint32_t colour);

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    const CColor& getLineColour() const { return lineColour; }

private:
    CColor lineColour;
};

class nVerticalMarker : public CControl {
public:
    // Tag 0, takes no mouse.
    nVerticalMarker(const CRect& size, const CColor& colour);

    // At pixel scale s the line runs (s - 1) / 2 points right of the left edge, so a one-point
    // line covers whole device pixels.
    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    const CColor& getLineColour() const { return lineColour; }

private:
    CColor lineColour;
};
