#pragma once
// The switch of several positions that CHorizontalSwitch and CVerticalSwitch both are, along
// its axis: a press, and a drag while the left button is held, select the position under the
// pointer (the left or top first); the value is the position's place in the range (first
// position the minimum, last the maximum). The background strip shows the frame nearest to that
// place. A press and its drag are one edit gesture; the listener hears each change. The wheel
// steps one position. It adds no type name of its own: the concrete switch names itself.

#include <cstdint>

#include "kit/gui/ControlStyles.h"
#include "kit/gui/FrameStripControl.h"

class PositionSwitch : public FrameStripControl {
public:
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;

    std::int32_t getMaxPositions() const { return iMaxPositions; }
    // The position the value stands for (0 .. positions - 1).
    int getPosition() const;

protected:
    // axis: kHorizontal (positions side by side) or kVertical (one below the other).
    // Frames and positions: as many frames as high as the view as the bitmap holds.
    PositionSwitch(CControlStyle axis, const CRect& size, CControlListener* listener,
                   std::int32_t tag, CBitmap* background, const CPoint& offset);
    // subPixmaps frames of heightOfOneImage pixels, iMaxPositions positions.
    PositionSwitch(CControlStyle axis, const CRect& size, CControlListener* listener,
                   std::int32_t tag, std::int32_t subPixmaps, float heightOfOneImage,
                   std::int32_t iMaxPositions, CBitmap* background, const CPoint& offset);

    // Sets the value to a position (clamped).
    void setPosition(int position);

    std::int32_t iMaxPositions;
    bool dragging = false;

private:
    bool vertical;
};
