#pragma once
// Helpers the kit's image controls share: the value as a fraction of its range, the frame of a
// bitmap strip that shows it, drawing that frame, and the press and wheel handling that several
// controls have alike.
//
// A strip holds its frames one below the other, each heightOfOneImage pixels high; the frame
// shown is taken from (offset.x, offset.y + frame x heightOfOneImage). A missing bitmap, or one
// without pixels (the products' bitmaps are 0 x 0), draws nothing.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kit/gui/CBitmap.h"
#include "kit/gui/CControl.h"
#include "kit/gui/CDrawContext.h"

namespace kitcontrols {

// The value's place in [min, max] as 0..1 (0 for an empty range).
inline float normalized(float value, float vmin, float vmax) {
    if (!(vmax > vmin)) return 0.0f;
    return std::clamp((value - vmin) / (vmax - vmin), 0.0f, 1.0f);
}

// The value at the fraction f of [min, max].
inline float denormalized(float f, float vmin, float vmax) {
    return vmin + f * (vmax - vmin);
}

// The frame (0 .. count - 1) that shows the fraction f, rounded to the nearest; 0 when the
// strip has at most one frame.
inline int frameIndex(float f, int count) {
    if (count <= 1 || !(f > 0.0f)) return 0;
    const int index = int(std::floor(f * float(count - 1) + 0.5f));
    return std::clamp(index, 0, count - 1);
}

// How many whole frames of heightOfOneImage pixels the bitmap holds.
inline int framesIn(const CBitmap* bitmap, float heightOfOneImage) {
    if (!bitmap || !bitmap->hasPixels() || !(heightOfOneImage >= 1.0f)) return 0;
    return int(float(bitmap->getHeight()) / heightOfOneImage);
}

// Draws frame `frame` of the strip into rect; nothing without a bitmap or a context.
inline void drawFrame(CDrawContext* context, CBitmap* bitmap, const CRect& rect,
                      const CPoint& offset, int frame, float heightOfOneImage) {
    if (!context || !bitmap || !bitmap->hasPixels()) return;
    bitmap->draw(context, rect, CPoint(offset.x, offset.y + float(frame) * heightOfOneImage));
}

// After a wheel step that moved the control's value from `before`: a step that changed it is
// reported to the listener inside the process's wheel-edit gesture.
inline void reportWheelStep(CControl* control, float before) {
    CControlListener* listener = control->getListener();
    if (!listener || control->getValue() == before) return;
    control->beginWheelEdit();
    listener->valueChanged(control);
    control->endWheelEdit();
}

// A wheel step of a continuous control (knob, slider): the value moves by distance x the
// control's wheel increment (Shift held: a tenth of that), kept inside the range; a change is
// redrawn and reported. Answers true (the wheel was taken).
bool stepByWheel(CControl* control, float distance, std::int32_t buttons);

// A press on an on/off button: a left press switches the value between the minimum and the
// maximum, redraws, and reports the change inside an edit gesture; it answers that no moves or
// release are wanted. Any other button is not taken.
CMouseEventResult togglePress(CControl* control, std::int32_t buttons);

// A wheel step on an on/off button: up switches it on (the maximum), down off (the minimum); a
// change is redrawn and reported. A zero step is not taken.
bool switchByWheel(CControl* control, float distance);

}  // namespace kitcontrols
