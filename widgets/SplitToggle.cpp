/*
 * Turns a left press into either a step between four states or a value of 0 reported under another
 * tag.
 */
#include "widgets/SplitToggle.h"

#include "faces/CTagUpdate.h"

SplitToggle::SplitToggle(const CRect& size, CControlListener* listener, std::int32_t tag,
                         std::int32_t firstAlternativeTag, std::int32_t secondAlternativeTag)
    : CControl(size, listener, tag, nullptr),
      firstAlternativeTag(firstAlternativeTag),
      secondAlternativeTag(secondAlternativeTag) {}

CMouseEventResult SplitToggle::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    // Alt is tested first, so Alt at value 4 still picks the first tag. This path leaves the
    // control's own value alone and opens no edit gesture.
    if ((buttons & kAlt) || value == 4.0f) {
        CTagUpdate update((buttons & kAlt) ? firstAlternativeTag : secondAlternativeTag, 0.0f);
        if (listener) listener->valueChanged(&update);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // The left half gives 3 - old and the right half swaps 0 with 2 and 1 with 3, so a second
    // press in the same half undoes the first: from 1, left gives 2, then 1 again.
    static constexpr float kLeftHalf[4] = {3, 2, 1, 0};
    static constexpr float kRightHalf[4] = {2, 3, 0, 1};
    // A value outside the four states counts as the nearest one (NaN as 0).
    const int old = value >= 3.0f ? 3 : value > 0.0f ? int(value) : 0;
    const bool left = where.x < size.left + size.getWidth() / 2.0f;
    value = left ? kLeftHalf[old] : kRightHalf[old];
    beginEdit();
    if (listener) listener->valueChanged(this);
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}
