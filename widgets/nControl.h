#pragma once
// A control that owns two offscreen images of its own size in whole pixels: a background,
// transparent black at first, that subclasses paint once, and a canvas that each draw starts
// from a copy of the background, draws into and shows at the control's size.

#include <cstdint>
#include <memory>

#include "editor/CDIB.h"
#include "kit/gui/CControl.h"

class nControl : public CControl {
public:
    nControl(const CRect& size, CControlListener* listener, int tag);
    ~nControl() override;

    // The background copied to the canvas and shown: what a subclass that draws nothing of its
    // own looks like.
    void draw(CDrawContext* context) override;
    // The copy has images of its own holding the same pixels.
    CView* newCopy() const override;

    CDIB* getCanvas() const { return canvas.get(); }
    CDIB* getBackgroundImage() const { return backgroundImage.get(); }
    int getPixelWidth() const { return pixelWidth; }
    int getPixelHeight() const { return pixelHeight; }

protected:
    // Copies the background's pixels into the canvas (stride x height bytes).
    void prepareCanvas();
    // Draws the canvas at the control's size.
    void showCanvas(CDrawContext* context);

    CRect pixelRect;
    std::int32_t pixelWidth;
    std::int32_t pixelHeight;
    std::int32_t stride;  // bytes per row of the background image
    std::unique_ptr<CDIB> canvas;
    std::unique_ptr<CDIB> backgroundImage;
};
