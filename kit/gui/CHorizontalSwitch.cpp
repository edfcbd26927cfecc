/*
 * Builds a position switch laid out along the horizontal: both constructors put kHorizontal before
 * the caller's arguments and add no state or steps of their own.
 */
#include "kit/gui/CHorizontalSwitch.h"

#include <cstring>

CHorizontalSwitch::CHorizontalSwitch(const CRect& size, CControlListener* listener,
                                     std::int32_t tag, CBitmap* background, const CPoint& offset)
    : PositionSwitch(kHorizontal, size, listener, tag, background, offset) {}

CHorizontalSwitch::CHorizontalSwitch(const CRect& size, CControlListener* listener,
                                     std::int32_t tag, std::int32_t subPixmaps,
                                     float heightOfOneImage, std::int32_t iMaxPositions,
                                     CBitmap* background, const CPoint& offset)
    : PositionSwitch(kHorizontal, size, listener, tag, subPixmaps, heightOfOneImage, iMaxPositions,
                     background, offset) {}

// The null test must stay ahead of strcmp; a name that doesn't match here is passed on to
// CControl.
bool CHorizontalSwitch::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CHorizontalSwitch") == 0) || CControl::isTypeOf(name);
}
