/*
 * Maps a value between vmin and vmax to a handle position and a pointer position back to a value.
 * handleRect and fractionAt are inverses built on the same start, handle length and origin flip,
 * so a change to one needs the matching change in the other. A press opens the edit gesture and
 * calls anchor, moves compute the value from that anchor, and the release closes the gesture.
 * Changes made by the mouse handlers go through bounceValue before they are compared and reported.
 */
#include "kit/gui/CSlider.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit/gui/CBitmap.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/ControlFrames.h"

namespace {
float lengthOf(const CBitmap* handle, std::int32_t style) {
    if (!handle || !handle->hasPixels()) return 0.0f;
    return float((style & kVertical) ? handle->getHeight() : handle->getWidth());
}
}  // namespace

// Turns the two end positions into a track by adding the handle's length: 10 to 110 with a handle
// 20 long gives rangeHandle 120 and a travel of 100. The length is added once, so a later handle
// of another length changes the travel.
CSlider::CSlider(const CRect& size, CControlListener* listener, std::int32_t tag,
                 std::int32_t iMinPos, std::int32_t iMaxPos, CBitmap* handle, CBitmap* background,
                 const CPoint& offset, std::int32_t style)
    : CSlider(size, listener, tag,
              (style & kVertical) ? CPoint(0.0f, float(iMinPos)) : CPoint(float(iMinPos), 0.0f),
              float(iMaxPos - iMinPos) + lengthOf(handle, style), handle, background, offset,
              style) {}

CSlider::CSlider(const CRect& size, CControlListener* listener, std::int32_t tag,
                 const CPoint& offsetHandle, float rangeHandle, CBitmap* handle,
                 CBitmap* background, const CPoint& offset, std::int32_t style)
    : CControl(size, listener, tag, background),
      offsetHandle(offsetHandle),
      rangeHandle(rangeHandle),
      style(style) {
    setBackOffset(offset);
    setHandle(handle);
}

CSlider::~CSlider() {
    if (handle) handle->forget();
}

// The slider holds one reference on its handle, given back here on replacement or in the
// destructor. Passing the current handle again leaves the count alone.
void CSlider::setHandle(CBitmap* bitmap) {
    if (bitmap == handle) return;
    if (bitmap) bitmap->remember();
    if (handle) handle->forget();
    handle = bitmap;
    setDirty();
}

bool CSlider::originAtFarEnd() const {
    // Vertical coordinates grow downwards, so a vertical slider without kTop has its origin at the
    // far end.
    return isHorizontal() ? (style & kRight) != 0 : (style & kTop) == 0;
}

float CSlider::handleLength() const {
    return lengthOf(handle, style);
}

float CSlider::travel() const {
    // The floor of 1 keeps the divisions in fractionAt and onMouseMoved finite when the handle
    // fills its range.
    return std::max(1.0f, rangeHandle - handleLength());
}

CRect CSlider::handleRect() const {
    float f = kitcontrols::normalized(value, vmin, vmax);
    if (originAtFarEnd()) f = 1.0f - f;
    // With offset 10, range 120, handle 20 and f = 0.25 this gives 10 + 0.25 x 100 = 35; with the
    // origin at the far end f becomes 0.75 and the result 85.
    const float along = std::round((isHorizontal() ? offsetHandle.x : offsetHandle.y) +
                                   f * std::max(0.0f, rangeHandle - handleLength()));
    const float w = handle && handle->hasPixels() ? float(handle->getWidth()) : 0.0f;
    const float h = handle && handle->hasPixels() ? float(handle->getHeight()) : 0.0f;
    const float x = size.left + (isHorizontal() ? along : offsetHandle.x);
    const float y = size.top + (isHorizontal() ? offsetHandle.y : along);
    return CRect(x, y, x + w, y + h);
}

float CSlider::fractionAt(const CPoint& where) const {
    const float start = isHorizontal() ? size.left + offsetHandle.x : size.top + offsetHandle.y;
    const float at = (isHorizontal() ? where.x : where.y) - start - handleLength() * 0.5f;
    const float f = std::clamp(at / travel(), 0.0f, 1.0f);
    return originAtFarEnd() ? 1.0f - f : f;
}

void CSlider::anchor(const CPoint& where, std::int32_t buttons) {
    firstPoint = where;
    startValue = value;
    dragFine = (buttons & kShift) != 0;
}

void CSlider::draw(CDrawContext* context) {
    if (context) {
        if (background && background->hasPixels()) background->draw(context, size, backOffset);
        if (handle && handle->hasPixels()) handle->draw(context, handleRect());
    }
    setDirty(false);
}

CMouseEventResult CSlider::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    // Checked before the drag flag and beginEdit, so this early return leaves no drag running and
    // no gesture opened here.
    if (checkDefaultValue(buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    dragging = true;
    beginEdit();
    if (bFreeClick && !(buttons & kShift)) {
        const float before = value;
        value = kitcontrols::denormalized(fractionAt(where), vmin, vmax);
        bounceValue();
        if (value != before) invalid();
        if (value != before && listener) listener->valueChanged(this);
    }
    // Anchored after the jump, so the drag continues from the value just set.
    anchor(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    if (!dragging || !(buttons & kLButton)) return kMouseEventHandled;
    if (((buttons & kShift) != 0) != dragFine) anchor(where, buttons);
    const float before = value;
    float moved = (isHorizontal() ? where.x - firstPoint.x : where.y - firstPoint.y) / travel();
    if (originAtFarEnd()) moved = -moved;
    if (dragFine) moved /= zoomFactor;
    // Computed from startValue, not from the last value, so rounding does not build up. For a
    // range of 0 to 1 and a travel of 100, 25 pixels add 0.25, or 0.025 in a fine drag with
    // zoomFactor 10.
    value = startValue + moved * (vmax - vmin);
    bounceValue();
    if (value != before) invalid();
    if (value != before && listener) listener->valueChanged(this);
    return kMouseEventHandled;
}

// Ignores which button was released; the dragging flag makes sure endEdit matches the beginEdit of
// the press.
CMouseEventResult CSlider::onMouseUp(CPoint&, const std::int32_t&) {
    if (!dragging) return kMouseEventHandled;
    dragging = false;
    endEdit();
    return kMouseEventHandled;
}

bool CSlider::onWheel(const CPoint&, const float& distance, const std::int32_t& buttons) {
    return kitcontrols::stepByWheel(this, distance, buttons);
}

bool CSlider::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CSlider") == 0) || CControl::isTypeOf(name);
}
