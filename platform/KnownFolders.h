#pragma once
// The user's folders and the spelling of paths.

#include <string>
#include <string_view>

namespace platform {

// Longest path we hand to the file system, in bytes. Longer paths are refused, never cut.
constexpr std::size_t kMaxPathBytes = 4095;

// The user's documents folder, ending in the system's separator. Linux: XDG_DOCUMENTS_DIR from
// <config home>/user-dirs.dirs (read as data, never run), else ~/Documents/. Windows: the
// shell's known Documents folder, else C:\Users\<user>\Documents\.
std::string documentsFolder();

// The system's answer for documentsFolder(), whatever a test has set.
std::string systemDocumentsFolder();

// Makes documentsFolder() answer folder (in the system's spelling, with a separator added at its
// end when missing) for the whole process instead of the system's folder; "" gives the system's
// back. For tests, which must keep
// out of the user's documents: under Wine the documents folder is the Linux user's home.
void setDocumentsFolderForTesting(const std::string& folder);

// Creates the folder and every missing parent. True when the folder exists afterwards.
bool createFolderChain(const std::string& path);

// Turns a path written with either separator into the system's spelling: "/" between the
// folders on Linux, "\" on Windows (where no name can hold a "/").
std::string toNativePath(std::string_view path);

// The separator of the system's paths: '/' on Linux, '\' on Windows.
char pathSeparator();

// Whether c ends a folder's name in a path of this system: '/' on Linux, '/' or '\' on Windows.
bool isPathSeparator(char c);

// path with the system's separator added at its end when it has none ("" stays "").
std::string withTrailingSeparator(std::string path);

// The folder below which a maker's products are installed when no setting names one, ending in
// the separator: /opt/<vendor>/ on Linux, C:\Program Files\<vendor>\ on Windows.
std::string defaultInstallFolder(std::string_view vendor);

// The installation folder the factory presets are looked for in when the machine's
// installation key names none: the default one on Linux, whose packages write no such key; none
// ("") on Windows, where the installer writes the key and a missing one means no presets.
std::string installFolderWithoutKey(std::string_view vendor);

}  // namespace platform
