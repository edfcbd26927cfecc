/*
 * Finds the user's folders from environment variables, the password database and the XDG
 * user-dirs.dirs file, and builds folder chains. The lookups feed each other: homeFolder supplies
 * the fallback for configHome, which locates the file that parseDocumentsDir reads for
 * systemDocumentsFolder. Home comes without a trailing slash, except for the root, whereas the
 * configuration and documents folders end in one, so callers can append a name directly.
 */
#include "platform/KnownFolders.h"
#include "platform/linux/XdgFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform {

// A relative or unset HOME is passed over for the password entry. Trailing slashes go, so
// "/home/u//" gives "/home/u", but "/" stays. The result is empty when neither source has an
// answer.
std::string homeFolder() {
    std::string home;
    if (const char* env = std::getenv("HOME"); env && *env == '/') {
        home = env;
    } else {
        std::vector<char> buf(16384);
        passwd pw{};
        passwd* result = nullptr;
        if (getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result &&
            result->pw_dir)
            home = result->pw_dir;
    }
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return home;
}

std::string configHome() {
    std::string dir;
    if (const char* env = std::getenv("XDG_CONFIG_HOME"); env && *env == '/') dir = env;
    else dir = homeFolder() + "/.config";
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

// The last valid line wins, and an empty result means there was none.
std::string parseDocumentsDir(std::string_view text, const std::string& home) {
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR";
    std::string found;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (line.substr(0, kKey.size()) != kKey) continue;
        line.remove_prefix(kKey.size());
        // Requires the equals sign right after the key, so a longer key with the same beginning is
        // skipped.
        if (line.empty() || line.front() != '=') continue;
        line.remove_prefix(1);
        if (line.size() < 2 || line.front() != '"') continue;
        // Searching from the end keeps escaped quotes inside the value. Position 0 means the
        // opening quote is the only one.
        const std::size_t close = line.rfind('"');
        if (close == 0) continue;
        std::string_view raw = line.substr(1, close - 1);
        std::string value;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size()) ++i;  // a backslash quotes the next char
            value += raw[i];
        }
        constexpr std::string_view kHome = "$HOME";
        // The character after $HOME must end the name: with home "/home/u", "$HOME/Docs" becomes
        // "/home/u/Docs", while "$HOMEX" is ignored.
        if (value.compare(0, kHome.size(), kHome) == 0 &&
            (value.size() == kHome.size() || value[kHome.size()] == '/')) {
            found = home + value.substr(kHome.size());
        } else if (!value.empty() && value.front() == '/') {
            found = value;
        }
        // Any other form is not valid in this file and is ignored; a later line may still set it.
    }
    return found;
}

std::string systemDocumentsFolder() {
    const std::string home = homeFolder();
    std::string dir;
    const std::string file = configHome() + "user-dirs.dirs";
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
        // Reading stops once 65536 bytes are held, which bounds the memory used for an oversized
        // file.
        std::string text;
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < 65536) text.append(buf, n);
        std::fclose(f);
        dir = parseDocumentsDir(text, home);
    }
    // "$HOME/" alone means the user switched the folder off; use the usual one then.
    if (dir.empty() || dir == home || dir == home + "/") dir = home + "/Documents";
    if (dir.back() != '/') dir += '/';
    return dir;
}

bool createFolderChain(const std::string& path) {
    if (path.empty() || path.size() > kMaxPathBytes) return false;
    std::string partial;
    partial.reserve(path.size());
    // Runs one step past the end so the last component is made too: "/a/b" creates "/a" and then
    // "/a/b".
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!partial.empty() && partial != "/") {
                if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
            }
        }
        if (i < path.size()) partial += path[i];
    }
    struct stat st {};
    // EEXIST above also covers names that are not folders, so the final path is checked.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string toNativePath(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

char pathSeparator() {
    return '/';
}

bool isPathSeparator(char c) {
    return c == '/';
}

std::string defaultInstallFolder(std::string_view vendor) {
    return "/opt/" + std::string(vendor) + "/";
}

std::string installFolderWithoutKey(std::string_view vendor) {
    return defaultInstallFolder(vendor);
}

}  // namespace platform
