#pragma once
// A panel drawn as a rounded frame: a filled box with a one-point outline whose top and/or
// bottom corners are rounded, rendered once into a bitmap at the context's pixel scale and
// blitted at each draw; its children draw inside the outline. A new size is held until the next
// draw, which applies it and renders the bitmap again (several resizes between two draws render
// once).

#include <cstdint>
#include <memory>

#include "widgets/nPage.h"

class CDIB;

class roundEdgedFrame : public nPage {
public:
    // stroke and fill: kit colour words (red in bits 0-7); the fill's alpha byte 0 is opaque,
    // the stroke is always opaque. cornerFlags: bit 0 rounds the top corners, bit 1 the bottom
    // ones. radius in points.
    roundEdgedFrame(const CRect& size, CFrame* frame, std::int32_t tag, std::uint32_t stroke,
                    std::uint32_t fill, std::int32_t cornerFlags, std::int32_t radius);
    ~roundEdgedFrame() override;

    // Keeps the size for the next draw (and asks for one).
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    // The size the frame has or will have at its next draw.
    CRect& getViewSize() override { return pendingSize; }

    void drawRect(CDrawContext* context, const CRect& update) override;
    // The bitmap is the background.
    void drawBackgroundRect(CDrawContext* context, const CRect& update) override;

    CDIB* getFrameBitmap() const { return frameBitmap.get(); }
    bool isSizePending() const { return sizePending; }
    std::uint32_t getStroke() const { return stroke; }
    std::uint32_t getFill() const { return fill; }
    std::int32_t getCornerFlags() const { return cornerFlags; }
    std::int32_t getRadius() const { return radius; }

protected:
    std::unique_ptr<CDIB> frameBitmap;
    std::uint32_t stroke;
    std::uint32_t fill;
    std::int32_t cornerFlags;
    std::int32_t radius;
    bool sizePending = false;
    CRect pendingSize;
};
