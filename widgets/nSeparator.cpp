/*
 * Draws single straight lines in the context's frame colour and clears the dirty mark afterwards.
 * The horizontal one spans the view's width, the vertical one its height.
 */
#include "widgets/nSeparator.h"

#include <cstring>

#include "editor/CGLContext.h"
#include "kit/gui/CDrawContext.h"

// The casts keep the low byte of each shift, so bits above the red byte are ignored: 0x8BAFC6
// gives red 0x8B, green 0xAF and blue 0xC6.
nSeparator::nSeparator(const CRect& size, std::uint32_t colour)
    : CControl(size, nullptr, -1, nullptr),
      lineColour(static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                 static_cast<std::uint8_t>(colour), 255) {}

void nSeparator::draw(CDrawContext* context) {
    context->setFrameColor(lineColour);
    context->moveTo(CPoint(size.left, size.top + 1.0f));
    context->lineTo(CPoint(size.right, size.top + 1.0f));
    setDirty(false);
}

bool nSeparator::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "nSeparator") == 0) || CControl::isTypeOf(name);
}

CView* nSeparator::newCopy() const {
    // The constructor wants a packed colour, so a placeholder 0 goes in and the finished CColor
    // replaces it.
    auto* copy = new nSeparator(size, 0);
    copy->lineColour = lineColour;
    return copy;
}

nVerticalMarker::nVerticalMarker(const CRect& size, const CColor& colour)
    : CControl(size, nullptr, 0, nullptr), lineColour(colour) {
    setMouseEnabled(false);
}

void nVerticalMarker::draw(CDrawContext* context) {
    const auto* gl = dynamic_cast<const CGLContext*>(context);
    // A context that is not a CGLContext counts as scale 1, which puts the line exactly on
    // size.left; at scale 2 it moves right by 0.5.
    const float s = gl ? gl->getPixelScale() : 1.0f;
    const float x = size.left + (s - 1.0f) * 0.5f;
    context->setFrameColor(lineColour);
    context->moveTo(CPoint(x, size.top));
    context->lineTo(CPoint(x, size.bottom));
    setDirty(false);
}

bool nVerticalMarker::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "nVerticalMarker") == 0) || CControl::isTypeOf(name);
}

CView* nVerticalMarker::newCopy() const {
    return new nVerticalMarker(size, lineColour);
}
