/*
 * Selects the vertical axis for PositionSwitch, which receives all other arguments unchanged and
 * supplies the switching behaviour.
 */
#include "kit/gui/CVerticalSwitch.h"

#include <cstring>

CVerticalSwitch::CVerticalSwitch(const CRect& size, CControlListener* listener, std::int32_t tag,
                                 CBitmap* background, const CPoint& offset)
    : PositionSwitch(kVertical, size, listener, tag, background, offset) {}

CVerticalSwitch::CVerticalSwitch(const CRect& size, CControlListener* listener, std::int32_t tag,
                                 std::int32_t subPixmaps, float heightOfOneImage,
                                 std::int32_t iMaxPositions, CBitmap* background,
                                 const CPoint& offset)
    : PositionSwitch(kVertical, size, listener, tag, subPixmaps, heightOfOneImage, iMaxPositions,
                     background, offset) {}

// The lookup goes on at CControl directly, so PositionSwitch is not asked; a type name added there
// would need this call changed.
bool CVerticalSwitch::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CVerticalSwitch") == 0) || CControl::isTypeOf(name);
}
