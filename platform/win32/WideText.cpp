#include "platform/win32/WideText.h"

#include <cstdint>

#include "platform/Utf8.h"

namespace platform::win32 {

bool toWide(std::string_view utf8, std::wstring& out) {
    std::wstring wide;
    wide.reserve(utf8.size());
    while (!utf8.empty()) {
        std::uint32_t cp = 0;
        const std::size_t n = decodeUtf8(utf8, cp);
        if (n == 0 || cp == 0) return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            wide += static_cast<wchar_t>(0xD800 + (cp >> 10));
            wide += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
        } else {
            wide += static_cast<wchar_t>(cp);
        }
        utf8.remove_prefix(n);
    }
    out = std::move(wide);
    return true;
}

bool toUtf8(std::wstring_view wide, std::string& out) {
    std::string utf8;
    utf8.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        std::uint32_t cp = static_cast<std::uint16_t>(wide[i]);
        if (cp == 0 || (cp >= 0xDC00 && cp <= 0xDFFF)) return false;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 == wide.size()) return false;
            const std::uint32_t low = static_cast<std::uint16_t>(wide[i + 1]);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }
        char bytes[4];
        utf8.append(bytes, encodeUtf8(cp, bytes));
    }
    out = std::move(utf8);
    return true;
}

bool toWidePath(std::string_view utf8, std::wstring& out) {
    if (!toWide(utf8, out)) return false;
    for (wchar_t& c : out)
        if (c == L'/') c = L'\\';
    return true;
}

}  // namespace platform::win32
