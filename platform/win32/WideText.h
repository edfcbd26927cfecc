#pragma once
// Text at the Windows calls: the program's UTF-8 becomes UTF-16 on the way in, and what Windows
// answers becomes UTF-8 on the way out. Text that is not valid (broken UTF-8, a lone surrogate,
// a zero inside) is refused rather than passed on in some altered form, which would name another
// file or another value.

#include <string>
#include <string_view>

namespace platform::win32 {

// False for text that is not valid UTF-8 or holds a zero character.
bool toWide(std::string_view utf8, std::wstring& out);
// False for UTF-16 with a lone surrogate or a zero character.
bool toUtf8(std::wstring_view wide, std::string& out);

// A UTF-8 path with every "/" made a "\", as some Windows calls (the find functions with a
// pattern, the shell) want it; false as toWide.
bool toWidePath(std::string_view utf8, std::wstring& out);

}  // namespace platform::win32
