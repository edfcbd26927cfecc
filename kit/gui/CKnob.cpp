/*
 * Turns pointer movement into a value along an arc and draws that value as a handle bitmap or a
 * line. Drawing maps the value to a fraction, then to an angle; circular dragging runs the same
 * mapping backwards. A press fixes the drag mode and anchors the drag, each move derives a new
 * value from that state, and the release closes the edit. A dragMode below 0 marks that no drag is
 * running.
 */
#include "kit/gui/CKnob.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "kit/gui/CBitmap.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/ControlFrames.h"
#include "kit/gui/VSTGUIEditorInterface.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kStartAngle = 1.25f * kPi;  // value 0: lower left
constexpr float kArc = 1.5f * kPi;          // 270 degrees, clockwise
}  // namespace

CKnob::CKnob(const CRect& size, CControlListener* listener, std::int32_t tag, CBitmap* background,
             CBitmap* handle, const CPoint& offset)
    : CControl(size, listener, tag, background) {
    setBackOffset(offset);
    setHandleBitmap(handle);
}

// Balances the remember() made in setHandleBitmap.
CKnob::~CKnob() {
    if (handle) handle->forget();
}

void CKnob::setHandleBitmap(CBitmap* bitmap) {
    if (bitmap == handle) return;
    // The new bitmap is remembered before the old one is forgotten, so it stays alive even if the
    // old one held its last other reference.
    if (bitmap) bitmap->remember();
    if (handle) handle->forget();
    handle = bitmap;
    setDirty();
}

float CKnob::angleOf(float fraction) {
    return kStartAngle - fraction * kArc;
}

float CKnob::angleAt(const CPoint& where) const {
    const float cx = (size.left + size.right) * 0.5f;
    const float cy = (size.top + size.bottom) * 0.5f;
    // View y grows downwards, so it is subtracted from cy to make up positive.
    return std::atan2(cy - where.y, where.x - cx);
}

float CKnob::fractionAtAngle(float angle) const {
    // Clockwise distance from the start, 0 .. 2 pi.
    float turn = std::fmod(kStartAngle - angle, 2.0f * kPi);
    // fmod keeps the sign of its first operand, so a negative result is moved up by a full turn.
    if (turn < 0.0f) turn += 2.0f * kPi;
    const float f = turn / kArc;
    if (f <= 1.0f) return f;
    // In the gap at the bottom: the nearer end.
    const float gapMiddle = 1.0f + (2.0f * kPi / kArc - 1.0f) * 0.5f;
    // A full turn is 4/3 of the arc, so the gap spans 1 to 1.333 with its middle near 1.167: 1.1
    // gives 1, 1.25 gives 0.
    return f < gapMiddle ? 1.0f : 0.0f;
}

void CKnob::anchor(const CPoint& where, std::int32_t buttons) {
    firstPoint = where;
    startValue = value;
    lastAngle = angleAt(where);
    dragFine = (buttons & kShift) != 0;
}

void CKnob::draw(CDrawContext* context) {
    if (context) {
        if (background && background->hasPixels()) background->draw(context, size, backOffset);
        const float cx = (size.left + size.right) * 0.5f;
        const float cy = (size.top + size.bottom) * 0.5f;
        const float a = angleOf(kitcontrols::normalized(value, vmin, vmax));
        if (handle && handle->hasPixels()) {
            // The radius is reduced by half the handle's larger side to keep it within the view: a
            // 40 x 40 view and a 10 x 10 handle give 20 - 5 = 15.
            const float hw = float(handle->getWidth());
            const float hh = float(handle->getHeight());
            const float radius = std::max(
                0.0f, std::min(size.width(), size.height()) * 0.5f - std::max(hw, hh) * 0.5f);
            const float x = std::round(cx + radius * std::cos(a) - hw * 0.5f);
            const float y = std::round(cy - radius * std::sin(a) - hh * 0.5f);
            handle->draw(context, CRect(x, y, x + hw, y + hh));
        } else {
            const float radius = std::min(size.width(), size.height()) * 0.5f - 2.0f;
            if (radius > 0.0f) {
                context->setFrameColor(colorHandle);
                context->setLineWidth(1.0f);
                context->moveTo(CPoint(cx, cy));
                context->lineTo(CPoint(cx + radius * std::cos(a), cy - radius * std::sin(a)));
            }
        }
    }
    setDirty(false);
}

CMouseEventResult CKnob::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    // Tested before dragMode is set and the edit begins, so a press taken here leaves no drag for
    // later moves to continue.
    if (checkDefaultValue(buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    dragMode = getKnobModeGlobal();
    anchor(where, buttons);
    beginEdit();
    // Circular mode takes the angle of the press at once.
    if (dragMode == kCircularMode) return onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    if (dragMode < 0 || !(buttons & kLButton)) return kMouseEventHandled;
    const float before = value;
    const float span = vmax - vmin;
    if (dragMode == kLinearMode) {
        // When Shift changes during a drag, the drag restarts from the current value; otherwise
        // the new scale would apply to the distance already covered and the value would jump.
        if (((buttons & kShift) != 0) != dragFine) anchor(where, buttons);
        // Moving 50 pixels right and 50 up gives 100 / 200 = 0.5 of the range, or 0.05 with Shift.
        float delta = ((where.x - firstPoint.x) - (where.y - firstPoint.y)) / range;
        if (dragFine) delta /= zoomFactor;
        value = startValue + delta * span;
    } else if (dragMode == kRelativCircularMode) {
        const float a = angleAt(where);
        float turn = lastAngle - a;  // clockwise raises the value
        // atan2 jumps between pi and -pi at the left; going from -3.1 to 3.1 gives -6.2, which
        // becomes about 0.08, the short way round.
        if (turn > kPi) turn -= 2.0f * kPi;
        if (turn < -kPi) turn += 2.0f * kPi;
        lastAngle = a;
        value += turn / kArc * span;
    } else {
        value = kitcontrols::denormalized(fractionAtAngle(angleAt(where)), vmin, vmax);
    }
    bounceValue();
    if (value != before) invalid();
    if (value != before && listener) listener->valueChanged(this);
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseUp(CPoint&, const std::int32_t&) {
    // Without a running drag no edit was begun here, so none is ended.
    if (dragMode < 0) return kMouseEventHandled;
    dragMode = -1;
    endEdit();
    return kMouseEventHandled;
}

bool CKnob::onWheel(const CPoint&, const float& distance, const std::int32_t& buttons) {
    return kitcontrols::stepByWheel(this, distance, buttons);
}

bool CKnob::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CKnob") == 0) || CControl::isTypeOf(name);
}
