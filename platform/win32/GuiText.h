#pragma once
// Text the windows and dialogs show (titles, filter names) in UTF-16: broken UTF-8 shows as
// U+FFFD rather than as nothing. Names of files go through WideText.h, which refuses it.

#include <string>
#include <string_view>

namespace platform::win32 {

std::wstring widen(std::string_view utf8);

}  // namespace platform::win32
