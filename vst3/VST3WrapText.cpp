/*
 * Converts text between UTF-8 and zero-terminated UTF-16 fields. Each direction works one code
 * point at a time, so surrogate pairs are built and read whole, and malformed input becomes a
 * replacement character instead of stopping the conversion. Null inputs give empty strings, and
 * null or zero-sized outputs are left untouched.
 */
#include "vst3/VST3WrapText.h"

#include <cstdint>

#include "platform/Utf8.h"

namespace Steinberg::Vst {

namespace {
constexpr std::uint32_t kReplacement = 0xFFFD;
}

void utf8ToUtf16(std::string_view utf8, TChar* out, std::size_t units) {
    if (out == nullptr || units == 0) return;
    std::size_t n = 0;
    while (!utf8.empty()) {
        std::uint32_t cp = 0;
        std::size_t used = platform::decodeUtf8(utf8, cp);
        // Skipping one byte guarantees progress; with used at 0 the loop would never end.
        if (used == 0) {
            cp = kReplacement;
            used = 1;
        }
        if (cp == 0) break;
        const std::size_t need = cp >= 0x10000 ? 2 : 1;
        // One unit is kept for the terminator, and a pair that doesn't fit is left out whole.
        if (n + need > units - 1) break;
        if (need == 2) {
            // U+1F600 gives v = 0xF600, hence D83D and DE00.
            const std::uint32_t v = cp - 0x10000;
            out[n++] = static_cast<TChar>(0xD800 + (v >> 10));
            out[n++] = static_cast<TChar>(0xDC00 + (v & 0x3FF));
        } else {
            out[n++] = static_cast<TChar>(cp);
        }
        utf8.remove_prefix(used);
    }
    out[n] = 0;
}

std::string utf16ToUtf8(const TChar* in, std::size_t maxUnits) {
    std::string text;
    if (in == nullptr) return text;
    for (std::size_t i = 0; i < maxUnits && in[i] != 0; ++i) {
        std::uint32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 < maxUnits && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
                // The inverse: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00u);
                ++i;
            } else {
                cp = kReplacement;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        char bytes[4];
        text.append(bytes, platform::encodeUtf8(cp, bytes));
    }
    return text;
}

void utf16ToUtf8(const TChar* in, std::size_t maxUnits, char* out, std::size_t size) {
    if (out == nullptr || size == 0) return;
    const std::string text = utf16ToUtf8(in, maxUnits);
    // Cut at a character boundary: never before a continuation byte.
    std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    text.copy(out, n);
    out[n] = '\0';
}

std::string utf16ToAscii(const TChar* in, std::size_t maxUnits) {
    std::string text;
    if (in == nullptr) return text;
    // Works per unit, so a surrogate pair becomes two question marks.
    for (std::size_t i = 0; i < maxUnits && in[i] != 0; ++i)
        text.push_back(in[i] < 128 ? static_cast<char>(in[i]) : '?');
    return text;
}

}  // namespace Steinberg::Vst
