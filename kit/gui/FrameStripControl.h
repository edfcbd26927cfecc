#pragma once
// The part the kit's strip-drawn controls share: a background strip of subPixmaps frames, each
// heightOfOneImage pixels high, of which the one nearest to the value's place in the range is
// shown (frame 0 at the minimum, the last at the maximum). It adds no type name of its own:
// isTypeOf answers as CControl until a concrete class names itself.

#include <cstdint>

#include "kit/gui/CControl.h"

class FrameStripControl : public CControl {
public:
    std::int32_t getNumSubPixmaps() const { return subPixmaps; }
    float getHeightOfOneImage() const { return heightOfOneImage; }
    // The frame that shows the current value (0 when the strip has at most one frame).
    int getFrame() const;

protected:
    // Frames as high as the view, as many as the bitmap holds.
    FrameStripControl(const CRect& size, CControlListener* listener, std::int32_t tag,
                      CBitmap* background, const CPoint& offset);
    // subPixmaps frames (none when negative) of heightOfOneImage pixels.
    FrameStripControl(const CRect& size, CControlListener* listener, std::int32_t tag,
                      std::int32_t subPixmaps, float heightOfOneImage, CBitmap* background,
                      const CPoint& offset);

    // Draws the frame of the current value; nothing when the strip has no frames.
    void drawValueFrame(CDrawContext* context);

    std::int32_t subPixmaps;
    float heightOfOneImage;
};
