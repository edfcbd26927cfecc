/*
 * A control with an empty rectangle, no frame and no listener, whose draw does nothing.
 */
#include "faces/CTagUpdate.h"

#include <cstring>

CTagUpdate::CTagUpdate(int tag, float value) : CControl(CRect(0, 0, 0, 0), nullptr, tag, nullptr) {
    setValue(value);
}

void CTagUpdate::draw(CDrawContext* /*context*/) {}

bool CTagUpdate::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CTagUpdate") == 0) || CControl::isTypeOf(name);
}

// The caller receives a new heap object with the same tag and value.
CView* CTagUpdate::newCopy() const {
    auto* copy = new CTagUpdate(getTag(), getValue());
    copyControlStateTo(*copy);
    return copy;
}
