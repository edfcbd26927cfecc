/*
 * Converts between UTF-8 bytes and code points, one sequence at a time, and counts UTF-16 units
 * with the same strict decoder. The encoder checks nothing and relies on its caller for a code
 * point in range.
 */
#include "platform/Utf8.h"

namespace platform {

std::size_t decodeUtf8(std::string_view utf8, std::uint32_t& cp) {
    if (utf8.empty()) return 0;
    const unsigned char c = static_cast<unsigned char>(utf8[0]);
    std::size_t n;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // Keeps the loop below inside the text. When a later check fails, cp already holds partial
    // bits, so only the returned length tells whether it counts.
    if (n > utf8.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char cc = static_cast<unsigned char>(utf8[k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    static const std::uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // The bytes C0 80 decode to 0, below kMin[2] = 0x80, and are refused as overlong.
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

std::size_t utf8Bytes(std::uint32_t cp) {
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

std::size_t encodeUtf8(std::uint32_t cp, char* out) {
    const std::size_t n = utf8Bytes(cp);
    if (n == 1) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    static const unsigned char kLead[5] = {0, 0, 0xC0, 0xE0, 0xF0};
    // Fills from the last byte back, so the bits left in cp fit beside the lead marker: U+20AC
    // gives AC, 82, then E2.
    for (std::size_t k = n; k-- > 1;) {
        out[k] = static_cast<char>(0x80 | (cp & 0x3F));
        cp >>= 6;
    }
    out[0] = static_cast<char>(kLead[n] | cp);
    return n;
}

long utf16Length(std::string_view utf8) {
    long units = 0;
    while (!utf8.empty()) {
        std::uint32_t cp = 0;
        const std::size_t n = decodeUtf8(utf8, cp);
        if (!n) return -1;
        // Code points past U+FFFF take a surrogate pair.
        units += cp >= 0x10000 ? 2 : 1;
        utf8.remove_prefix(n);
    }
    return units;
}

}  // namespace platform
