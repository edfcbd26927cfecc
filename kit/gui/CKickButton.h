#pragma once
// A momentary button: 1 while held with the pointer inside, 0 otherwise.
//
// - Left press: the value at the press is remembered, the edit begins, and the press counts as a
//   move (answers 1). Other buttons answer 2.
// - Move with the left button: the value is the opposite of the remembered one (1 for 0, else 0)
//   while the pointer is inside the view, the remembered one outside; the view is redrawn when it
//   changed. The listener hears nothing.
// - Release: a value that is not 0 is reported, then the value becomes 0 and is reported again;
//   redraw; the edit ends.
// The background is a strip of two frames: released, then pressed. A subclass that takes a press
// itself sets fEntryState and pressed before it hands moves and the release to this class.

#include <cstdint>

#include "kit/gui/CControl.h"

class CKickButton : public CControl {
public:
    // Frames as high as the view.
    CKickButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                CBitmap* background, const CPoint& offset = CPoint());
    CKickButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                float heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint());

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    bool isTypeOf(const char* name) const override;

    float getHeightOfOneImage() const { return heightOfOneImage; }

protected:
    float heightOfOneImage;
    float fEntryState = 0.0f;  // the value at the press
    bool pressed = false;      // between a left press and its release
};
