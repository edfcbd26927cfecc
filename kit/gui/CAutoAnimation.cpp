/*
 * Toggles an animation on each left click and draws its current frame only while it runs. The
 * position is kept in the control's value alone: a step reads the frame from it, and showFrame
 * writes the new one back. Stepping does not check windowOpened, so a stopped animation still
 * moves on, unseen.
 */
#include "kit/gui/CAutoAnimation.h"

#include <cstring>

#include "kit/gui/ControlFrames.h"

CAutoAnimation::CAutoAnimation(const CRect& size, CControlListener* listener, std::int32_t tag,
                               CBitmap* background, const CPoint& offset)
    : FrameStripControl(size, listener, tag, background, offset) {}

CAutoAnimation::CAutoAnimation(const CRect& size, CControlListener* listener, std::int32_t tag,
                               std::int32_t subPixmaps, float heightOfOneImage, CBitmap* background,
                               const CPoint& offset)
    : FrameStripControl(size, listener, tag, subPixmaps, heightOfOneImage, background, offset) {}

void CAutoAnimation::showFrame(int frame) {
    const float before = value;
    // Dividing by the count less one puts the last frame on vmax: with 5 frames over 0 to 1, frame
    // 2 gives 2/4 = 0.5. A single frame would divide by zero, so it takes vmin.
    value = subPixmaps > 1
                ? kitcontrols::denormalized(float(frame) / float(subPixmaps - 1), vmin, vmax)
                : vmin;
    if (value != before) invalid();
}

void CAutoAnimation::openWindow() {
    windowOpened = true;
    showFrame(0);
    // Needed besides showFrame, which asks for no redraw when the value already stood at the first
    // frame.
    invalid();
}

void CAutoAnimation::closeWindow() {
    windowOpened = false;
    invalid();
}

void CAutoAnimation::nextPixmap() {
    if (subPixmaps > 0) showFrame((getFrame() + 1) % subPixmaps);
}

void CAutoAnimation::previousPixmap() {
    // Adding the count keeps the remainder from going negative: from frame 0 of 5, (0 + 4) % 5 is
    // 4.
    if (subPixmaps > 0) showFrame((getFrame() + subPixmaps - 1) % subPixmaps);
}

void CAutoAnimation::draw(CDrawContext* context) {
    if (windowOpened) drawValueFrame(context);
    setDirty(false);
}

CMouseEventResult CAutoAnimation::onMouseDown(CPoint&, const std::int32_t& buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    if (windowOpened)
        closeWindow();
    else
        openWindow();
    // The state has already flipped, so a listener that asks isWindowOpened() gets the new one.
    beginEdit();
    if (listener) listener->valueChanged(this);
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool CAutoAnimation::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CAutoAnimation") == 0) || CControl::isTypeOf(name);
}
