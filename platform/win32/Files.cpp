/*
 * Gives the program its file operations on Windows, with paths in UTF-8 that are converted to
 * UTF-16 for the system calls. A path that is empty or cannot be converted is refused before the
 * system is asked, except that folderWritable takes an empty one as the current folder. Failures
 * come back as a result value, and openFile also sets errno as fopen would. Functions that fill a
 * caller's vector collect into a local one first, so a failure halfway leaves the caller's data as
 * it was.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/win32/WideText.h"

namespace platform {

namespace {

using win32::toUtf8;
using win32::toWide;

FileKind kindOf(DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return FileKind::Other;
    return FileKind::Regular;
}

// The attributes of what a reparse point (a symbolic link, a junction) leads to.
bool followLink(const std::wstring& path, FileInfo& info) {
    // Access 0 asks for attributes only, so a target that may not be read can still be described.
    // Without FILE_FLAG_BACKUP_SEMANTICS the call would fail for folders. CreateFileW follows the
    // link because FILE_FLAG_OPEN_REPARSE_POINT is not given.
    HANDLE file =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION data{};
    const bool ok = ::GetFileInformationByHandle(file, &data) != 0;
    ::CloseHandle(file);
    if (!ok) return false;
    info.kind = kindOf(data.dwFileAttributes);
    if (info.kind == FileKind::Regular)
        info.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

// Must run directly after the failed call, before another system call replaces the last error.
// Errors not listed become EIO.
void setErrnoFromLastError() {
    switch (::GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
            errno = ENOENT;
            break;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            errno = EEXIST;
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            errno = EACCES;
            break;
        default:
            errno = EIO;
            break;
    }
}

// fopen's mode for "x": a file created here and now, or nothing. The C library of the system
// knows no "x", so the file is made with CREATE_NEW and handed to a stream.
std::FILE* createExclusive(const std::wstring& path, const std::string& mode) {
    // The mode comes from openFile, already without its "x" and starting with "w" or "a": "w+x"
    // arrives as "w+" and asks for reading as well.
    const bool update = mode.find('+') != std::string::npos;
    const bool append = mode[0] == 'a';
    const bool text = mode.find('t') != std::string::npos;
    const DWORD access = GENERIC_WRITE | (update ? GENERIC_READ : 0);
    HANDLE file = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        setErrnoFromLastError();
        return nullptr;
    }
    int flags =
        (update ? _O_RDWR : _O_WRONLY) | (append ? _O_APPEND : 0) | (text ? _O_TEXT : _O_BINARY);
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), flags);
    // Until _open_osfhandle succeeds the handle is ours to close; afterwards the descriptor owns
    // it and _close closes both. The handle does not share deletion, so it is closed before
    // DeleteFileW, which keeps a failed call from leaving an empty file behind.
    if (fd < 0) {
        ::CloseHandle(file);
        ::DeleteFileW(path.c_str());
        errno = EMFILE;
        return nullptr;
    }
    std::FILE* stream = ::_fdopen(fd, mode.c_str());
    if (stream == nullptr) {
        // Closing and deleting may change errno, so the cause of the failure is kept across them.
        const int error = errno;
        ::_close(fd);
        ::DeleteFileW(path.c_str());
        errno = error;
    }
    return stream;
}

}  // namespace

// An empty FileInfo answers for a path that is empty, not convertible, absent or not accessible.
FileInfo fileInfo(const std::string& path, bool followLinks) {
    std::wstring wide;
    if (path.empty() || !toWide(path, wide)) return {};
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return {};
    // GetFileAttributesExW describes the link itself, so its target needs the separate look in
    // followLink.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        if (!followLinks) return {FileKind::Link, 0};
        FileInfo info;
        if (!followLink(wide, info)) return {};  // a link to nothing
        return info;
    }
    FileInfo info;
    info.kind = kindOf(data.dwFileAttributes);
    // The size comes in two 32-bit halves: high 1 and low 5 make 4294967301 bytes. Other kinds
    // keep the default size.
    if (info.kind == FileKind::Regular)
        info.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return info;
}

std::FILE* openFile(const std::string& path, const char* mode) {
    std::wstring wide;
    if (mode == nullptr || *mode == '\0' || !toWide(path, wide) || wide.empty()) {
        // A bad mode is reported ahead of a bad path when both are wrong.
        errno = mode == nullptr || *mode == '\0' ? EINVAL : ENOENT;
        return nullptr;
    }
    std::string plain;
    bool exclusive = false;
    // The "x" may stand anywhere in the mode: "wbx" and "wxb" both become "wb" with exclusive set.
    for (const char* c = mode; *c; ++c) {
        if (*c == 'x')
            exclusive = true;
        else
            plain += *c;
    }
    // "x" alone leaves nothing to open with, and "rx" is refused because reading never creates a
    // file.
    if (plain.empty() || (plain[0] != 'r' && plain[0] != 'w' && plain[0] != 'a') ||
        (exclusive && plain[0] == 'r')) {
        errno = EINVAL;
        return nullptr;
    }
    if (exclusive) return createExclusive(wide, plain);
    std::wstring wideMode;
    if (!toWide(plain, wideMode)) {
        errno = EINVAL;
        return nullptr;
    }
    return ::_wfopen(wide.c_str(), wideMode.c_str());
}

FileRead readRegularFile(const std::string& path, std::vector<std::uint8_t>& out,
                         std::size_t maxBytes) {
    std::wstring wide;
    if (path.empty() || !toWide(path, wide)) return FileRead::Failed;
    HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // Missing lets a caller tell a file that is not there from one that exists but cannot be
        // read.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileRead::Missing
                                                                              : FileRead::Failed;
    }
    // A pipe or a device is refused, never waited on.
    BY_HANDLE_FILE_INFORMATION info{};
    bool ok = ::GetFileType(file) == FILE_TYPE_DISK && ::GetFileInformationByHandle(file, &info) &&
              !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    // data never holds more than maxBytes, so the subtraction below cannot wrap. With maxBytes
    // 20000, a first chunk of 16384 leaves 3616, and a second chunk of 4000 is refused; a file of
    // exactly maxBytes is accepted.
    std::vector<std::uint8_t> data;
    while (ok) {
        std::uint8_t chunk[16384];
        DWORD n = 0;
        if (!::ReadFile(file, chunk, sizeof chunk, &n, nullptr)) {
            ok = false;
            break;
        }
        // A successful read of zero bytes is the end of the file.
        if (n == 0) break;
        // Checked as it grows, so a file that grows while it is read is refused too.
        if (n > maxBytes - data.size()) {
            ok = false;
            break;
        }
        data.insert(data.end(), chunk, chunk + n);
    }
    ::CloseHandle(file);
    if (!ok) return FileRead::Failed;
    out = std::move(data);
    return FileRead::Read;
}

bool listFolder(const std::string& path, std::vector<std::string>& names) {
    std::wstring pattern;
    if (path.empty() || !win32::toWidePath(path, pattern)) return false;
    // A separator is added only where none is needed twice: "C:\data" becomes "C:\data\*", while
    // "C:" becomes "C:*", the current folder of that drive.
    const wchar_t last = pattern.back();
    if (last != L'\\' && last != L':') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW entry{};
    HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                     FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        // A drive's root may hold nothing at all, not even "." and "..".
        return ::GetLastError() == ERROR_FILE_NOT_FOUND && fileInfo(path).kind == FileKind::Folder;
    }
    std::vector<std::string> found;
    do {
        const std::wstring_view name = entry.cFileName;
        // In a do-while loop, continue goes to the condition, so the next entry is still fetched.
        if (name == L"." || name == L"..") continue;
        std::string utf8;
        // A name that is no valid text (a lone surrogate) cannot be named back to the system
        // through UTF-8: it is left out rather than altered into the name of another file.
        if (toUtf8(name, utf8)) found.push_back(std::move(utf8));
    } while (::FindNextFileW(find, &entry));
    // FindNextFileW returns zero both at the end and on an error, and only the last error tells
    // them apart. It is read before FindClose can change it.
    const bool complete = ::GetLastError() == ERROR_NO_MORE_FILES;
    ::FindClose(find);
    if (!complete) return false;
    // The names are added after what the caller's vector already holds.
    names.insert(names.end(), found.begin(), found.end());
    return true;
}

bool makeFolder(const std::string& path) {
    std::wstring wide;
    if (path.empty() || !toWide(path, wide)) return false;
    // Only the last part of the path is made, so a missing parent is a failure. A second call for
    // the same folder returns true.
    return ::CreateDirectoryW(wide.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

bool removeFile(const std::string& path) {
    std::wstring wide;
    if (path.empty() || !toWide(path, wide)) return false;
    // These are the attributes of the path itself: a link to a file is deleted without touching
    // its target, and a link to a folder is refused like a folder.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    return ::DeleteFileW(wide.c_str()) != 0;
}

bool folderWritable(const std::string& folder) {
    // Windows answers whether a file may be made only by making one: a probe that is gone
    // again when its handle closes.
    std::wstring wide;
    if (!folder.empty() && !toWide(folder, wide)) return false;
    if (!folder.empty() && fileInfo(folder).kind != FileKind::Folder) return false;
    if (!wide.empty() && wide.back() != L'\\' && wide.back() != L'/') wide += L'\\';
    std::random_device random;
    // Another round is worth it only when the probe's name is already taken; other errors answer
    // the question with no.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::wstring probe = wide + L".writable-" + std::to_wstring(::GetCurrentProcessId()) +
                                   L"-" + std::to_wstring(random()) + L".tmp";
        HANDLE file = ::CreateFileW(
            probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            ::CloseHandle(file);
            return true;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
}

bool sameFileExtension(std::string_view a, std::string_view b) {
    // Identical bytes match even when they are not valid UTF-8, which the conversion below would
    // refuse.
    if (a == b) return true;
    std::wstring wideA, wideB;
    if (!toWide(a, wideA) || !toWide(b, wideB)) return false;
    // The file system's own rule: ordinal, with the system's upper-case table.
    return ::CompareStringOrdinal(wideA.c_str(), int(wideA.size()), wideB.c_str(),
                                  int(wideB.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace platform
