/*
 * Turns vertical drags and wheel turns into value changes and reports them under one of two tags.
 * onMouseMoved and onWheel choose the free or the snapped way from the buttons, and both leave
 * value and freeValue equal and within vmin to vmax, so changing ways in mid-drag goes on from the
 * current value. A drag works on the movement since the last event, kept in lastY; in the stepped
 * ways small movements gather in an accumulator until a step is due.
 */
#include "widgets/nSnappedTTText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/EditorGlobals.h"
#include "widgets/DrawingServices.h"

namespace {

bool insideInclusive(const CRect& r, const CPoint& p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

}  // namespace

nSnappedTTText::nSnappedTTText(const CRect& size, CControlListener* listener, std::int32_t tag,
                               std::int32_t secondTag, VGEditor* editor, TrueTypeFont* font,
                               bool toggleWithLast, float stepSize, std::int32_t stepCount)
    : CTTText(size, listener, tag, editor, font, kTextCentre, std::int32_t(standardTextSize.load()),
              0xFF8BAFC6u, toggleWithLast, 1.0, 0.1, 0xFF4CA0DFu, stepSize, stepCount, false),
      secondTag(secondTag) {}

void nSnappedTTText::setValue(float newValue) {
    CTTText::setValue(newValue);
    // Later calls leave the free value alone, as it then differs from the -1 mark.
    if (freeValue == -1.0f) freeValue = value;
}

float nSnappedTTText::clamped(float v) const {
    return std::min(std::max(v, vmin), vmax);
}

void nSnappedTTText::report(std::int32_t reportTag) {
    CControlListener* listener = getListener();
    if (!listener) return;
    const std::int32_t own = tag;
    // The tag is swapped only around the one call, so the listener finds reportTag on the control
    // while edit gestures made outside this method keep the own tag.
    tag = reportTag;
    listener->valueChanged(this);
    tag = own;
}

CMouseEventResult nSnappedTTText::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    if (disabled) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (!(buttons & (kLButton | kRButton)) || keepCursorInFrame(where, buttons))
        return kMouseEventHandled;
    lastButtons = buttons;
    // Moving up gives a negative d, which the code below subtracts, so up raises the value. A move
    // of kDragPixels makes d 1 in size.
    const float d = float((double(where.y) - double(lastY)) / double(kDragPixels));
    lastY = where.y;
    if (d == 0.0f) return kMouseEventHandled;

    const bool snapped = (buttons & fineModifier.load()) || (buttons & kRButton);
    if (!snapped) {
        freeValue = float(double(freeValue) - double(d) * coarseScale);
        value = clamped(freeValue);
        freeValue = value;
        report(secondTag);
        return kMouseEventHandled;
    }
    if (stepSize != 0.0f && stepCount != 0) {
        // Whole steps at the fine rate (no step sensitivity).
        dragAccumulator += std::fabs(d) * 100.0f;
        std::int32_t n = 1;
        // At 2.5 times the threshold n becomes 2 and the remaining half is dropped with the reset.
        if (dragAccumulator > stepThreshold) {
            n = std::int32_t(dragAccumulator / stepThreshold);
            dragAccumulator = 0.0f;
        }
        // Zero doubles as the sign that a step is due: d is not zero here and was just added, so
        // only the reset above can have cleared the accumulator. Otherwise t is 0.
        const std::int32_t t = dragAccumulator == 0.0f ? (d > 0.0f ? -n : n) : 0;
        value = steppedValue(value, t);
    } else {
        value = float(double(value) - double(d) * fineScale);
    }
    value = clamped(value);
    freeValue = value;
    if (isDirty()) report(tag);
    return kMouseEventHandled;
}

bool nSnappedTTText::onWheel(const CPoint& where, const float& distance,
                             const std::int32_t& buttons) {
    if (disabled || !insideInclusive(size, where)) return false;
    const bool fine = (buttons & fineModifier.load()) != 0;
    const bool snapped = fine || (buttons & kRButton);
    if (!snapped) {
        freeValue = clamped(
            float(double(freeValue) + double(distance) * coarseScale * double(wheelInc) * 0.01));
        value = freeValue;
        if (getListener()) {
            beginWheelEdit();
            report(secondTag);
            endWheelEdit();
        }
        return true;
    }
    if (stepSize == 0.0f || stepCount == 0) {
        // The right button alone selects this way but keeps the coarse scale; only the modifier
        // brings the fine one.
        value = float(double(value) + double(distance) * (fine ? fineScale : coarseScale) *
                                          double(wheelInc) * 0.01);
    } else {
        wheelAccumulator += std::fabs(distance);
        // With wheelInc 10 and stepCount 25, a distance of 1 gives 2.5, so 2 steps. With the fine
        // modifier it gives 0.25, so nothing moves until more distance has gathered. The
        // accumulator has no sign; the direction comes from the latest event.
        const std::int32_t n = std::int32_t(std::fabs(wheelAccumulator) * (fine ? 0.1f : 1.0f) *
                                            wheelInc * 0.01f * float(stepCount));
        if (n >= 1) {
            wheelAccumulator = 0.0f;
            value = steppedValue(value, distance > 0.0f ? n : -n);
        }
    }
    value = clamped(value);
    freeValue = value;
    if (isDirty() && getListener()) {
        beginWheelEdit();
        report(tag);
        endWheelEdit();
    }
    return true;
}

bool nSnappedTTText::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "nSnappedTTText") == 0) || CControl::isTypeOf(name);
}
