#pragma once
// Where the XDG base directory rules put the user's folders on Linux.

#include <string>
#include <string_view>

namespace platform {

// $HOME, else the password database's home folder; no trailing "/".
std::string homeFolder();

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config; always ends in "/".
std::string configHome();

// Reads XDG_DOCUMENTS_DIR out of the text of a user-dirs.dirs file. Accepts only the forms the
// file format allows ("$HOME/..." or an absolute path, in double quotes); empty when absent.
std::string parseDocumentsDir(std::string_view userDirsText, const std::string& home);

}  // namespace platform
