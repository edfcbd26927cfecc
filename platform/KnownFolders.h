#pragma once
// The user's folders and path spelling on Linux.

#include <string>
#include <string_view>

namespace platform {

// Longest path we hand to the file system, in bytes. Longer paths are refused, never cut.
constexpr std::size_t kMaxPathBytes = 4095;

// $HOME, else the password database's home folder; no trailing "/".
std::string homeFolder();

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config; always ends in "/".
std::string configHome();

// The user's documents folder, ending in "/": XDG_DOCUMENTS_DIR from
// <config home>/user-dirs.dirs (read as data, never run), else ~/Documents.
std::string documentsFolder();

// Reads XDG_DOCUMENTS_DIR out of the text of a user-dirs.dirs file. Accepts only the forms the
// file format allows ("$HOME/..." or an absolute path, in double quotes); empty when absent.
std::string parseDocumentsDir(std::string_view userDirsText, const std::string& home);

// Creates the folder and every missing parent. True when the folder exists afterwards.
bool createFolderChain(const std::string& path);

// Turns a "\"-separated path as the products write it into a "/"-separated one.
std::string toNativePath(std::string_view path);

}  // namespace platform
