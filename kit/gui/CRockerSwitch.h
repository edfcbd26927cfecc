#pragma once
// A spring-loaded rocker: at rest in the middle of its range (min -1, max 1, value 0); a left
// press on one half tips it to that end for as long as the button is held (a drag over the
// middle line tips it over), and the release lets it back to the middle. Horizontal (the
// default): the left half is the minimum; vertical (kVertical): the top half is the maximum.
// The listener hears the tipped value and the middle. The background strip has three frames:
// minimum, middle, maximum.

#include <cstdint>

#include "kit/gui/CControl.h"
#include "kit/gui/ControlStyles.h"

class CRockerSwitch : public CControl {
public:
    // Frames as high as the view.
    CRockerSwitch(const CRect& size, CControlListener* listener, std::int32_t tag,
                  CBitmap* background, const CPoint& offset = CPoint(),
                  std::int32_t style = kHorizontal);
    CRockerSwitch(const CRect& size, CControlListener* listener, std::int32_t tag,
                  float heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(),
                  std::int32_t style = kHorizontal);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    // A wheel step tips the rocker towards its direction and lets it back (both reported).
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    bool isTypeOf(const char* name) const override;

    std::int32_t getStyle() const { return style; }
    float getHeightOfOneImage() const { return heightOfOneImage; }

protected:
    float middle() const { return (vmin + vmax) * 0.5f; }

    float heightOfOneImage;
    std::int32_t style;
    bool dragging = false;
};
