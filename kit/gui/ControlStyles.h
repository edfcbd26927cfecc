#pragma once
// Style bits of the kit's sliders, rocker switches and level meters.
//
// The axis: kHorizontal or kVertical. The end where the value is 0 (the origin): kLeft or kRight
// for a horizontal control, kTop or kBottom for a vertical one. Without an origin bit a
// horizontal control starts at the left and a vertical one at the bottom, so 9 (horizontal from
// the left) and 66 (vertical from the bottom) read the same as 1 and 2.

#include <cstdint>

enum CControlStyle : std::int32_t {
    kHorizontal = 1 << 0,
    kVertical = 1 << 1,
    kLeft = 1 << 3,
    kRight = 1 << 4,
    kTop = 1 << 5,
    kBottom = 1 << 6,
};
