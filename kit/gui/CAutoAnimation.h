#pragma once
// An animation of the frames of a bitmap strip that a click starts and the next click stops.
// While it runs (the "window" is open) it shows the frame of its value, and whoever drives the
// animation steps it with nextPixmap / previousPixmap (wrapping around); while stopped it draws
// nothing. Each click is reported to the listener inside an edit gesture; a start rewinds to the
// first frame.

#include <cstdint>

#include "kit/gui/FrameStripControl.h"

class CAutoAnimation : public FrameStripControl {
public:
    // Frames as high as the view, as many as the bitmap holds.
    CAutoAnimation(const CRect& size, CControlListener* listener, std::int32_t tag,
                   CBitmap* background, const CPoint& offset = CPoint());
    CAutoAnimation(const CRect& size, CControlListener* listener, std::int32_t tag,
                   std::int32_t subPixmaps, float heightOfOneImage, CBitmap* background,
                   const CPoint& offset = CPoint());

    void draw(CDrawContext* context) override;
    // Left: starts or stops the animation, answers 3.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    bool isTypeOf(const char* name) const override;

    void openWindow();
    void closeWindow();
    bool isWindowOpened() const { return windowOpened; }
    // One frame on / back, wrapping around; the value follows the frame.
    void nextPixmap();
    void previousPixmap();

protected:
    void showFrame(int frame);

    bool windowOpened = false;
};
