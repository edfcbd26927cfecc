#pragma once
// A coloured panel with a 24-point header. Darkened, everything below the header is veiled and
// takes neither the mouse nor the wheel, while the header (where its title and switch sit) still
// does.

#include <cstdint>

#include "widgets/nPage.h"

class nSection : public nPage {
public:
    static constexpr float kHeaderHeight = 24.0f;

    // colour: 0xRRGGBB, drawn opaque.
    nSection(const CRect& size, CFrame* frame, std::uint32_t colour, std::int32_t tag);

    void drawBackgroundRect(CDrawContext* context, const CRect& update) override;
    // The panel and its children, then the veil below the header when darkened.
    void drawRect(CDrawContext* context, const CRect& update) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    bool hitTest(const CPoint& where, const std::int32_t& buttons = -1) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const std::int32_t& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    // With distribute on, the children are spread down the panel below the header.
    void setViewSize(const CRect& rect, bool invalidate = true) override;

    virtual void setDarkened(bool on);
    bool isDarkened() const { return darkened; }
    const CColor& getColour() const { return colour; }

protected:
    // The point (parent coordinates) lies in the veiled part.
    bool veiled(const CPoint& where) const;

    CColor colour;
    bool distribute = false;
    bool darkened = false;
};
