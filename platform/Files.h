#pragma once
// The file system calls the code above the platform layer makes: open, status, folder listing,
// create and remove. Paths are UTF-8 in the system's spelling (toNativePath); the Windows
// implementation hands them on as UTF-16.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class FileKind { Missing, Regular, Folder, Link, Other };

struct FileInfo {
    FileKind kind = FileKind::Missing;
    std::uint64_t size = 0;  // bytes of a regular file
};

// What is at path. followLinks false reports a symbolic link as Link rather than what it points
// to. Missing also stands for a path that cannot be looked at.
FileInfo fileInfo(const std::string& path, bool followLinks = true);

// fopen with a UTF-8 path. The mode is fopen's, with "x" (create only, failing with errno EEXIST
// when anything has the name) honoured on every system. Null on failure, with errno set.
std::FILE* openFile(const std::string& path, const char* mode);

// Reads a regular file whole. Missing: nothing has that name. Failed: it cannot be opened or
// read, it is not a regular file (a FIFO or device is refused, never waited on), or it holds
// more than maxBytes (also when it grows past that while it is read). out is set only on Read.
enum class FileRead { Read, Missing, Failed };
FileRead readRegularFile(const std::string& path, std::vector<std::uint8_t>& out,
                         std::size_t maxBytes);

// The names in a folder, without "." and "..". False when it cannot be listed.
bool listFolder(const std::string& path, std::vector<std::string>& names);

// Creates one folder; true when it was created or a folder or anything else of that name was
// there already (the caller looks at what is there).
bool makeFolder(const std::string& path);

// Removes a file (never a folder); true when it was removed.
bool removeFile(const std::string& path);

// True when a new file can be created in the folder ("" is the current folder).
bool folderWritable(const std::string& folder);

// Whether two file name extensions (UTF-8, without the dot) name the same kind of file on this
// system: the same bytes on Linux; on Windows, whose file names ignore case, the same text in
// either case ("ParlunePreset" and "parlunepreset"), as the file system compares names.
bool sameFileExtension(std::string_view a, std::string_view b);

// A std::filesystem path of a UTF-8 path and back: the standard library reads narrow strings
// in the system's code page, which on Windows is not UTF-8.
inline std::filesystem::path fsPath(std::string_view utf8) {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}
inline std::string utf8Path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace platform
