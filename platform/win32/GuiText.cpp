/*
 * Converts UTF-8 to UTF-16 in two calls, one to count the units and one to fill them.
 */
#include "platform/win32/GuiText.h"

#include <windows.h>

namespace platform::win32 {

std::wstring widen(std::string_view utf8) {
    // MultiByteToWideChar treats a length of zero as an error.
    if (utf8.empty()) return {};
    const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    if (count <= 0) return {};
    std::wstring out(std::size_t(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), count);
    return out;
}

}  // namespace platform::win32
