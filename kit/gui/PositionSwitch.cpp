/*
 * Turns pointer places and wheel steps into one of a fixed number of evenly spaced values. The
 * handlers all go through setPosition, which clamps, stores the value and invalidates the view on
 * a change; reporting that change is left to them. getPosition goes the other way, from the stored
 * value to the nearest position. onMouseDown opens the edit that onMouseUp closes, and dragging is
 * true in between.
 */
#include "kit/gui/PositionSwitch.h"

#include <algorithm>
#include <cmath>

#include "kit/gui/ControlFrames.h"

// The base is constructed first, so subPixmaps already holds its frame count here.
PositionSwitch::PositionSwitch(CControlStyle axis, const CRect& size, CControlListener* listener,
                               std::int32_t tag, CBitmap* background, const CPoint& offset)
    : FrameStripControl(size, listener, tag, background, offset),
      iMaxPositions(subPixmaps),
      vertical(axis == kVertical) {}

PositionSwitch::PositionSwitch(CControlStyle axis, const CRect& size, CControlListener* listener,
                               std::int32_t tag, std::int32_t subPixmaps, float heightOfOneImage,
                               std::int32_t iMaxPositions, CBitmap* background,
                               const CPoint& offset)
    : FrameStripControl(size, listener, tag, subPixmaps, heightOfOneImage, background, offset),
      iMaxPositions(std::max(0, iMaxPositions)),
      vertical(axis == kVertical) {}

int PositionSwitch::getPosition() const {
    if (iMaxPositions <= 1) return 0;
    const float f = kitcontrols::normalized(value, vmin, vmax);
    // Adding 0.5 before floor rounds to the nearest: with 4 positions, f = 0.5 gives floor(1.5 +
    // 0.5) = 2.
    return int(std::floor(f * float(iMaxPositions - 1) + 0.5f));
}

void PositionSwitch::setPosition(int position) {
    const float before = value;
    if (iMaxPositions <= 1) {
        value = vmin;
    } else {
        position = std::clamp(position, 0, iMaxPositions - 1);
        value = kitcontrols::denormalized(float(position) / float(iMaxPositions - 1), vmin, vmax);
    }
    if (value != before) invalid();
}

void PositionSwitch::draw(CDrawContext* context) {
    drawValueFrame(context);
    setDirty(false);
}

CMouseEventResult PositionSwitch::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    // Must precede the onMouseMoved call, which changes nothing while this is false.
    dragging = true;
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult PositionSwitch::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    if (!dragging || !(buttons & kLButton)) return kMouseEventHandled;
    const float before = value;
    const float length = vertical ? size.height() : size.width();
    const float along = vertical ? where.y - size.top : where.x - size.left;
    // Splits the length into equal bands: 4 positions over 100 pixels put 60 at floor(2.4) = 2. A
    // drag outside the view gives an index out of range, which setPosition clamps.
    if (iMaxPositions > 0 && length > 0.0f)
        setPosition(int(std::floor(along * float(iMaxPositions) / length)));
    if (value != before && listener) listener->valueChanged(this);
    return kMouseEventHandled;
}

CMouseEventResult PositionSwitch::onMouseUp(CPoint&, const std::int32_t&) {
    if (!dragging) return kMouseEventHandled;
    dragging = false;
    endEdit();
    return kMouseEventHandled;
}

bool PositionSwitch::onWheel(const CPoint&, const float& distance, const std::int32_t&) {
    if (distance == 0.0f) return false;
    const float before = value;
    // A step past either end is clamped, yet still counts as handled.
    setPosition(getPosition() + (distance > 0.0f ? 1 : -1));
    kitcontrols::reportWheelStep(this, before);
    return true;
}
