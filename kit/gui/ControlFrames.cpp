/*
 * Turns presses and wheel steps into value changes on a control, followed by a redraw and a report
 * to its listener. A press reports each time; the wheel helpers leave it to reportWheelStep, which
 * stays silent when the value did not move.
 */
#include "kit/gui/ControlFrames.h"

namespace kitcontrols {

bool stepByWheel(CControl* control, float distance, std::int32_t buttons) {
    const float before = control->getValue();
    control->setValue(before +
                      distance * control->getWheelInc() * ((buttons & kShift) ? 0.1f : 1.0f));
    control->bounceValue();
    // Compared after bounceValue, so a step pulled back at the range's end is no change.
    if (control->getValue() != before) control->invalid();
    reportWheelStep(control, before);
    return true;
}

CMouseEventResult togglePress(CControl* control, std::int32_t buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    const bool on = control->getValue() == control->getMax();
    // A value between the ends counts as off and goes to the maximum.
    control->setValue(on ? control->getMin() : control->getMax());
    control->invalid();
    control->beginEdit();
    if (CControlListener* listener = control->getListener()) listener->valueChanged(control);
    control->endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool switchByWheel(CControl* control, float distance) {
    if (distance == 0.0f) return false;
    const float before = control->getValue();
    control->setValue(distance > 0.0f ? control->getMax() : control->getMin());
    if (control->getValue() != before) control->invalid();
    reportWheelStep(control, before);
    return true;
}

}  // namespace kitcontrols
