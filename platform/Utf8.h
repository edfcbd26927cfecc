#pragma once
// UTF-8 code points, one at a time. Valid UTF-8 here is what the registry and the file system
// take as text: no overlong forms, no surrogates (U+D800..U+DFFF), nothing past U+10FFFF.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// Decodes the code point at the start of utf8 into cp; answers the bytes it takes (1 to 4), or
// 0 when utf8 is empty or does not start with a valid sequence (a stray continuation byte, a
// sequence cut short, an overlong form, a surrogate, a value past U+10FFFF). A zero byte is
// the code point U+0000.
std::size_t decodeUtf8(std::string_view utf8, std::uint32_t& cp);

// Bytes of the UTF-8 form of cp (at most U+10FFFF): 1 to 4.
std::size_t utf8Bytes(std::uint32_t cp);

// Writes the UTF-8 form of cp (at most U+10FFFF) to out, which has room for 4 bytes; answers the
// bytes written (utf8Bytes(cp)).
std::size_t encodeUtf8(std::uint32_t cp, char* out);

// Number of UTF-16 units the UTF-8 text needs, or -1 when it is not valid UTF-8.
long utf16Length(std::string_view utf8);

}  // namespace platform
