#pragma once
// A dial drawn with antialiased points into an image of its own: a grey track of 270 degrees
// from the lower left over the top to the lower right, and a white pointer with grey edges from
// the centre towards the value. The mouse is the kit knob's.

#include <cstdint>
#include <memory>

#include "faces/CHighlightControl.h"
#include "kit/gui/CKnob.h"

class CDIB;

class CLineDial : public CKnob, public CHighlightControl {
public:
    CLineDial(const CRect& size, CControlListener* listener, std::int32_t tag);
    ~CLineDial() override;

    void draw(CDrawContext* context) override;

    CDIB* getCanvas() const { return canvas.get(); }

protected:
    std::int32_t pixelWidth;
    std::int32_t pixelHeight;
    std::int32_t stride;
    std::unique_ptr<CDIB> canvas;
    std::unique_ptr<CDIB> backgroundImage;
};
