#pragma once
// A switch of several positions stacked side by side: a press, and a drag while the left button is
// held, select the position under the pointer (the left first); the value is the position's
// place in the range (first position the minimum, last the maximum). The background strip shows
// the frame nearest to that place. A press and its drag are one edit gesture; the listener
// hears each change. The wheel steps one position.

#include <cstdint>

#include "kit/gui/CControl.h"

class CHorizontalSwitch : public CControl {
public:
    // Frames and positions: as many frames as high as the view as the bitmap holds.
    CHorizontalSwitch(const CRect& size, CControlListener* listener, std::int32_t tag,
                      CBitmap* background, const CPoint& offset = CPoint());
    // subPixmaps frames of heightOfOneImage pixels, iMaxPositions positions.
    CHorizontalSwitch(const CRect& size, CControlListener* listener, std::int32_t tag,
                      std::int32_t subPixmaps, float heightOfOneImage, std::int32_t iMaxPositions,
                      CBitmap* background, const CPoint& offset = CPoint());

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    bool isTypeOf(const char* name) const override;

    std::int32_t getNumSubPixmaps() const { return subPixmaps; }
    float getHeightOfOneImage() const { return heightOfOneImage; }
    std::int32_t getMaxPositions() const { return iMaxPositions; }
    // The position the value stands for (0 .. positions - 1).
    int getPosition() const;

protected:
    // Sets the value to a position (clamped).
    void setPosition(int position);

    std::int32_t subPixmaps;
    float heightOfOneImage;
    std::int32_t iMaxPositions;
    bool dragging = false;
};
