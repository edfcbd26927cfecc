#pragma once
// A toggle of four states (0-3) pressed in two halves: a press in the left half steps the value
// through 3, 2, 1, 0 by the old value (0 -> 3, 1 -> 2, 2 -> 1, 3 -> 0), one in the right half
// through 2, 3, 0, 1, each reported inside an edit gesture. Alt with the press, or a value of 4,
// reports the first or second alternative tag with value 0 instead (as a CTagUpdate).

#include <cstdint>

#include "kit/gui/CControl.h"

class SplitToggle : public CControl {
public:
    SplitToggle(const CRect& size, CControlListener* listener, std::int32_t tag,
                std::int32_t firstAlternativeTag, std::int32_t secondAlternativeTag);

    // Left button only (else 2); answers 3.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;

    std::int32_t getFirstAlternativeTag() const { return firstAlternativeTag; }
    std::int32_t getSecondAlternativeTag() const { return secondAlternativeTag; }

private:
    std::int32_t firstAlternativeTag;
    std::int32_t secondAlternativeTag;
};
