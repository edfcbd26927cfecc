#pragma once
// A knob drawn as one frame of a bitmap strip: the frame nearest to the value's place in its
// range (frame 0 at the minimum, the last at the maximum). Mouse and wheel as CKnob.

#include <cstdint>

#include "kit/gui/CKnob.h"

class CAnimKnob : public CKnob {
public:
    // Frames as high as the view, as many as the bitmap holds.
    CAnimKnob(const CRect& size, CControlListener* listener, std::int32_t tag, CBitmap* background,
              const CPoint& offset = CPoint());
    // subPixmaps frames of heightOfOneImage pixels.
    CAnimKnob(const CRect& size, CControlListener* listener, std::int32_t tag,
              std::int32_t subPixmaps, float heightOfOneImage, CBitmap* background,
              const CPoint& offset = CPoint());

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;

    std::int32_t getNumSubPixmaps() const { return subPixmaps; }
    float getHeightOfOneImage() const { return heightOfOneImage; }
    // The frame drawn for the current value.
    int getFrame() const;

protected:
    std::int32_t subPixmaps;
    float heightOfOneImage;
};
