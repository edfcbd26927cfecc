#include "platform/ReplaceFile.h"
#include "platform/TemporaryNames.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "platform/win32/WideText.h"

namespace platform {
namespace {

// Tries at a free temporary name before giving up; a clash needs the same pid and letters.
constexpr int kNameAttempts = 100;

// A reader that has the target open without sharing its deletion (most do), or a virus scanner
// looking at the new file, makes the replacing rename fail for a moment; it is tried again for
// about a second before the write fails.
constexpr int kRenameAttempts = 50;
constexpr DWORD kRenamePauseMs = 20;

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// Six letters that make a temporary name unique among those of one process.
std::string randomLetters() {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t x;
    try {
        std::random_device device;
        x = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (...) {
        // No system randomness: time and a counter will do, as creation checks for clashes.
        x = ::GetTickCount64() ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    }
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 29;
    return tempnames::lettersOf(x);
}

std::string temporaryName(const std::string& name) {
    return tempnames::temporaryName(name, ::GetCurrentProcessId(), randomLetters());
}

// The pid in entry when entry is a temporary file's name of the target called name, else 0.
DWORD temporaryOwner(std::string_view entry, std::string_view name) {
    return static_cast<DWORD>(tempnames::temporaryOwner(entry, name, 0xffffffffull));
}

// Whether a process of that id runs. A process that cannot be looked at (another user's) runs;
// one that has ended but is still held open by someone is dead.
bool processRuns(DWORD pid) {
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool runs = !::GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
    ::CloseHandle(process);
    return runs;
}

// folder is "" (the current folder) or ends in a separator.
void removeStaleTemporaries(const std::string& folder, const std::string& name) {
    std::wstring pattern;
    if (!win32::toWidePath(folder + "." + name + ".*.tmp", pattern))
        return;
    WIN32_FIND_DATAW entry{};
    HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                     FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return;
    const DWORD self = ::GetCurrentProcessId();
    std::vector<std::wstring> stale;
    do {
        // Only plain files: never a folder or a link that happens to have such a name.
        if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        std::string utf8;
        if (!win32::toUtf8(entry.cFileName, utf8)) continue;
        const DWORD owner = temporaryOwner(utf8, name);
        if (owner != 0 && owner != self && !processRuns(owner)) stale.emplace_back(entry.cFileName);
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    std::wstring wideFolder;
    if (!win32::toWide(folder, wideFolder)) return;
    for (const std::wstring& temp : stale) ::DeleteFileW((wideFolder + temp).c_str());
}

bool writeAll(HANDLE file, const std::uint8_t* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, bytes + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

bool moveOver(const std::wstring& from, const std::wstring& to) {
    for (int attempt = 0;; ++attempt) {
        if (::MoveFileExW(from.c_str(), to.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = ::GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) ||
            attempt + 1 == kRenameAttempts)
            return false;
        ::Sleep(kRenamePauseMs);
    }
}

}  // namespace

bool writeFileReplacing(const std::string& path, const void* data, std::size_t size,
                        FileMode mode) {
    return writeFileReplacing(path, data, size, mode, TemporaryKind::Named, nullptr);
}

// Windows has no unnamed files that a folder could take in later: every temporary file is named,
// and FileMode is left to the folder's access rules.
bool writeFileReplacing(const std::string& path, const void* data, std::size_t size,
                        FileMode /*mode*/, TemporaryKind /*first*/, TemporaryKind* used) {
    if (path.empty() || (size > 0 && !data) || isSeparator(path.back())) return false;
    std::size_t cut = path.size();
    while (cut > 0 && !isSeparator(path[cut - 1]) && path[cut - 1] != ':') --cut;
    const std::string folder = path.substr(0, cut);
    const std::string name = path.substr(cut);
    std::wstring target;
    if (name.empty() || name == "." || name == ".." || !win32::toWide(path, target)) return false;
    if (used) *used = TemporaryKind::Named;
    const DWORD existing = ::GetFileAttributesW(target.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY)) return false;
    removeStaleTemporaries(folder, name);

    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < kNameAttempts && file == INVALID_HANDLE_VALUE; ++attempt) {
        if (!win32::toWide(folder + temporaryName(name), temp)) return false;
        file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok =
        writeAll(file, static_cast<const std::uint8_t*>(data), size) && ::FlushFileBuffers(file);
    if (!::CloseHandle(file)) ok = false;
    if (ok) ok = moveOver(temp, target);
    if (!ok) ::DeleteFileW(temp.c_str());
    return ok;
}

}  // namespace platform
