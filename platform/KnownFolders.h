#pragma once
// The user's folders and the spelling of paths.

#include <string>
#include <string_view>

namespace platform {

// Longest path we hand to the file system, in bytes. Longer paths are refused, never cut.
constexpr std::size_t kMaxPathBytes = 4095;

// The user's documents folder, ending in "/". Linux: XDG_DOCUMENTS_DIR from
// <config home>/user-dirs.dirs (read as data, never run), else ~/Documents. Windows: the shell's
// known Documents folder.
std::string documentsFolder();

// Creates the folder and every missing parent. True when the folder exists afterwards.
bool createFolderChain(const std::string& path);

// Turns a "\"-separated path as the products write it into the system's spelling
// ("/"-separated; Windows takes both separators).
std::string toNativePath(std::string_view path);

}  // namespace platform
