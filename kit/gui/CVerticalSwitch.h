#pragma once
// A switch of several positions stacked one below the other: a press, and a drag while the left
// button is held, select the position under the pointer (the top first); the value is the
// position's place in the range (first position the minimum, last the maximum). The background
// strip shows the frame nearest to that place. A press and its drag are one edit gesture; the
// listener hears each change. The wheel steps one position.

#include <cstdint>

#include "kit/gui/PositionSwitch.h"

class CVerticalSwitch : public PositionSwitch {
public:
    // Frames and positions: as many frames as high as the view as the bitmap holds.
    CVerticalSwitch(const CRect& size, CControlListener* listener, std::int32_t tag,
                    CBitmap* background, const CPoint& offset = CPoint());
    // subPixmaps frames of heightOfOneImage pixels, iMaxPositions positions.
    CVerticalSwitch(const CRect& size, CControlListener* listener, std::int32_t tag,
                    std::int32_t subPixmaps, float heightOfOneImage, std::int32_t iMaxPositions,
                    CBitmap* background, const CPoint& offset = CPoint());

    bool isTypeOf(const char* name) const override;
};
