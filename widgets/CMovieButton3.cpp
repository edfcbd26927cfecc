/*
 * Sorts presses before the kit button sees them: modifier clicks go to the listener, other Apple
 * presses are declined, and the rest toggle.
 */
#include "widgets/CMovieButton3.h"

CMovieButton3::CMovieButton3(const CRect& size, CControlListener* listener, std::int32_t tag,
                             CBitmap* background)
    : CMovieButton(size, listener, tag, size.height(), background, CPoint()) {}

CMouseEventResult CMovieButton3::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if ((buttons & kRButton) || ((buttons & kLButton) && (buttons & kApple))) {
        if (listener) listener->controlModifierClicked(this, buttons);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (buttons & kApple) return kMouseEventNotImplemented;
    // Stored before the base press, so code called from there already reads the new state.
    altAtPress = (buttons & kAlt) != 0;
    return CMovieButton::onMouseDown(where, buttons);
}
