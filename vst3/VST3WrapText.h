#pragma once
// Texts between our side (UTF-8) and the host's fixed UTF-16 fields.

#include <cstddef>
#include <string>
#include <string_view>

#include "kit/vst3/Base.h"

namespace Steinberg::Vst {

// UTF-8 into a zero-terminated field of `units` UTF-16 units (128 for a String128): at most
// units - 1 units, never half a surrogate pair; invalid bytes become U+FFFD.
void utf8ToUtf16(std::string_view utf8, TChar* out, std::size_t units = 128);

// A UTF-16 text (ending at a zero unit or after `maxUnits`) as UTF-8 into `out` of `size`
// bytes, zero-terminated, cut only between characters; a lone surrogate becomes U+FFFD.
void utf16ToUtf8(const TChar* in, std::size_t maxUnits, char* out, std::size_t size);
std::string utf16ToUtf8(const TChar* in, std::size_t maxUnits);

// 8-bit text of the first `maxUnits` units: units below 128 kept, every other becomes '?'.
std::string utf16ToAscii(const TChar* in, std::size_t maxUnits);

}  // namespace Steinberg::Vst
