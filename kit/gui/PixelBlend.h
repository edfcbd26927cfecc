#pragma once
// Pixel arithmetic shared by the software drawing of the kit (draw context, box text renderer):
// colours premultiplied into the bitmap's byte order and blended source-over.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "kit/gui/GuiTypes.h"

namespace kitgui {

// v / 255 rounded to nearest, exact for 0 <= v <= 255 x 255 + 127.
constexpr std::uint8_t div255(unsigned v) {
    v += 128;
    return std::uint8_t((v + (v >> 8)) >> 8);
}

// A colour as the four bytes a pixel holds (blue, green, red, alpha), premultiplied.
struct PremultipliedPixel {
    std::uint8_t bytes[4] = {};
};

constexpr PremultipliedPixel premultiply(const CColor& c) {
    PremultipliedPixel p;
    p.bytes[0] = div255(unsigned(c.blue) * c.alpha);
    p.bytes[1] = div255(unsigned(c.green) * c.alpha);
    p.bytes[2] = div255(unsigned(c.red) * c.alpha);
    p.bytes[3] = c.alpha;
    return p;
}

// Source over: d = s + d x (255 - sa) / 255 for all four bytes. A source that is not truly
// premultiplied (a channel above its alpha) saturates at 255 instead of wrapping round.
inline void blendOver(std::uint8_t* d, const std::uint8_t* s) {
    const unsigned sa = s[3];
    if (sa == 255) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = 255;
        return;
    }
    const unsigned keep = 255 - sa;
    for (int c = 0; c < 4; ++c)
        d[c] = std::uint8_t(std::min(255u, unsigned(s[c]) + div255(d[c] * keep)));
}

// Blends colour into the pixels [left, right) x [top, bottom) of a top-down buffer of width x
// height pixels; the rectangle must already lie inside the buffer.
inline void blendSpan(std::uint8_t* pixels, int width, int left, int top, int right, int bottom,
                      const PremultipliedPixel& colour) {
    if (colour.bytes[3] == 0 && colour.bytes[0] == 0 && colour.bytes[1] == 0 &&
        colour.bytes[2] == 0)
        return;  // fully transparent: source over changes nothing
    for (int y = top; y < bottom; ++y) {
        std::uint8_t* p = pixels + (std::size_t(y) * std::size_t(width) + std::size_t(left)) * 4;
        for (int x = left; x < right; ++x, p += 4) blendOver(p, colour.bytes);
    }
}

}  // namespace kitgui
