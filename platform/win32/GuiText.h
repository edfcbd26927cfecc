#pragma once
// UTF-8 inside the program, UTF-16 at every Windows call: the conversions the window code and
// the file dialogs need, for titles and text shown (invalid input becomes U+FFFD, which only
// shows) and for the names a dialog answers.

#include <string>
#include <string_view>

namespace platform::win32 {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace platform::win32
