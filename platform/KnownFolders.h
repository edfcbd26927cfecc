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

// The system's answer for documentsFolder(), whatever a test has set.
std::string systemDocumentsFolder();

// Makes documentsFolder() answer folder (a "/" is added at its end when missing) for the whole
// process instead of the system's folder; "" gives the system's back. For tests, which must keep
// out of the user's documents: under Wine the documents folder is the Linux user's home.
void setDocumentsFolderForTesting(const std::string& folder);

// Creates the folder and every missing parent. True when the folder exists afterwards.
bool createFolderChain(const std::string& path);

// Turns a "\"-separated path as the products write it into the system's spelling
// ("/"-separated; Windows takes both separators).
std::string toNativePath(std::string_view path);

}  // namespace platform
