#include "platform/KnownFolders.h"

// windows.h first: the shell's headers build on it.
// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include "platform/win32/WideText.h"

namespace platform {

namespace {

std::string shellDocumentsFolder() {
    PWSTR found = nullptr;
    std::string folder;
    if (SUCCEEDED(
            ::SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DONT_VERIFY, nullptr, &found)) &&
        found != nullptr && !win32::toUtf8(found, folder))
        folder.clear();
    ::CoTaskMemFree(found);
    return folder;
}

}  // namespace

std::string systemDocumentsFolder() {
    std::string folder = shellDocumentsFolder();
    if (folder.empty()) {
        // The shell could not say (no profile loaded): where Windows keeps it by default.
        wchar_t user[257] = {};
        DWORD length = 257;
        std::string name;
        if (!::GetUserNameW(user, &length) || !win32::toUtf8(user, name) || name.empty())
            name = "Default";
        folder = "C:\\Users\\" + name + "\\Documents";
    }
    return withTrailingSeparator(toNativePath(folder));
}

bool createFolderChain(const std::string& path) {
    std::wstring wide;
    if (path.empty() || path.size() > kMaxPathBytes || !win32::toWidePath(path, wide)) return false;
    // The parts that cannot be made: a drive ("C:"), a share ("\\server\share"), the root.
    std::size_t start = 0;
    if (wide.size() >= 2 && wide[1] == L':') {
        start = 2;
    } else if (wide.rfind(L"\\\\", 0) == 0) {
        const std::size_t server = wide.find(L'\\', 2);
        const std::size_t share =
            server == std::wstring::npos ? std::wstring::npos : wide.find(L'\\', server + 1);
        start = share == std::wstring::npos ? wide.size() : share;
    }
    for (std::size_t i = start; i <= wide.size(); ++i) {
        if (i < wide.size() && wide[i] != L'\\') continue;
        const std::wstring partial = wide.substr(0, i);
        if (partial.size() <= start || partial.back() == L'\\') continue;
        if (!::CreateDirectoryW(partial.c_str(), nullptr) &&
            ::GetLastError() != ERROR_ALREADY_EXISTS) {
            // A part that exists but cannot be made (a drive's root, a protected parent) is
            // fine; anything else ends the chain here.
            const DWORD attributes = ::GetFileAttributesW(partial.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
                return false;
        }
    }
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string toNativePath(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

char pathSeparator() {
    return '\\';
}

bool isPathSeparator(char c) {
    return c == '\\' || c == '/';
}

std::string defaultInstallFolder(std::string_view vendor) {
    return "C:\\Program Files\\" + std::string(vendor) + "\\";
}

std::string installFolderWithoutKey(std::string_view) {
    return {};
}

}  // namespace platform
