/*
 * Reads and writes text values in the Windows registry, with names and texts in UTF-8 outside and
 * UTF-16 inside. Each operation converts the value name if it has one, builds the full key path
 * through keyFolder(), opens the key with just the access it needs and closes it on return through
 * Key. Reads can go to the user's hive or the machine's, each below its own root; writes,
 * deletions and key creation go to the user's hive alone. Failures come back as false, without the
 * system's error code.
 */
#include "platform/SettingsStore.h"

#include <windows.h>

#include <cstdlib>
#include <vector>

#include "platform/win32/WideText.h"

namespace platform {

namespace {

// The environment variable that moves every key of fromEnvironment() below a key of its own.
constexpr wchar_t kPrefixVariable[] = L"QORVANE_SETTINGS_KEY";

// False when the name does not convert or is longer than the limit, which counts UTF-16 units and
// not the bytes of the UTF-8 text.
bool nameAcceptable(std::string_view name, std::wstring& wide) {
    if (name.empty()) {
        wide.clear();  // the key's default value
        return true;
    }
    return win32::toWide(name, wide) && wide.size() <= SettingsStore::kMaxValueNameUnits;
}

// An open registry key, closed with the object.
class Key {
public:
    Key() = default;
    ~Key() {
        if (key_ != nullptr) ::RegCloseKey(key_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    // Receives the handle from the open and create calls. It does not close a key already held, so
    // use each object for one open only.
    HKEY* out() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

HKEY hiveKey(Hive hive) {
    return hive == Hive::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// An empty path from keyFolder() means a refused one. It must stop here, because opening an empty
// subkey would give the hive itself.
bool keyPathWide(const std::string& root, std::string_view keyPath, std::wstring& wide) {
    const std::string path = SettingsStore::keyFolder(root, keyPath);
    return !path.empty() && win32::toWide(path, wide);
}

bool openKey(Hive hive, const std::string& root, std::string_view keyPath, REGSAM access,
             Key& key) {
    std::wstring path;
    return keyPathWide(root, keyPath, path) &&
           ::RegOpenKeyExW(hiveKey(hive), path.c_str(), 0, access, key.out()) == ERROR_SUCCESS;
}

// Opens the key if it is there, else creates it together with any missing parents.
bool createUserKey(const std::string& root, std::string_view keyPath, REGSAM access, Key& key) {
    std::wstring path;
    return keyPathWide(root, keyPath, path) &&
           ::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             access, nullptr, key.out(), nullptr) == ERROR_SUCCESS;
}

}  // namespace

SettingsStore::SettingsStore(std::string userRoot, std::string machineRoot)
    : userRoot_(std::move(userRoot)), machineRoot_(std::move(machineRoot)) {}

// Both hives get the same prefix. Unset, empty or unconvertible, it leaves the roots empty, and
// key paths then start at the hive. Trailing backslashes go because keyFolder() puts in its own:
// "Test\" becomes "Test".
SettingsStore SettingsStore::fromEnvironment() {
    std::string prefix;
    if (const wchar_t* env = ::_wgetenv(kPrefixVariable); env && *env) {
        if (!win32::toUtf8(env, prefix)) prefix.clear();
        while (!prefix.empty() && prefix.back() == '\\') prefix.pop_back();
    }
    return SettingsStore(prefix, prefix);
}

std::string SettingsStore::keyFolder(const std::string& root, std::string_view keyPath) {
    // The length limit applies to keyPath alone, without the root; zero or a negative count is
    // refused.
    const long units = utf16Length(keyPath);
    if (units <= 0 || static_cast<std::size_t>(units) > kMaxKeyPathUnits) return {};
    std::size_t start = 0;
    // The bound includes size() so that a trailing backslash yields one last empty segment and is
    // refused: for "A\" the second round starts at 2, the size, and finds "".
    while (start <= keyPath.size()) {
        std::size_t end = keyPath.find('\\', start);
        if (end == std::string_view::npos) end = keyPath.size();
        const std::string_view segment = keyPath.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == ".." ||
            segment.size() > kMaxKeyNameBytes || segment.find('/') != std::string_view::npos ||
            segment.find('\0') != std::string_view::npos)
            return {};
        start = end + 1;
    }
    return root.empty() ? std::string(keyPath) : root + "\\" + std::string(keyPath);
}

bool SettingsStore::readString(Hive hive, std::string_view keyPath, std::string_view valueName,
                               std::string& out, std::size_t maxBytes) const {
    std::wstring name;
    Key key;
    if (!nameAcceptable(valueName, name) ||
        !openKey(hive, hive == Hive::CurrentUser ? userRoot_ : machineRoot_, keyPath,
                 KEY_QUERY_VALUE, key))
        return false;
    // Every UTF-16 unit is at least one byte of UTF-8: a longer text cannot fit.
    const std::size_t limit = std::min(maxBytes, kMaxValueBytes);
    // Room for limit units and a terminating zero: a limit of 100 gives 202 bytes. The check below
    // allows one unit more, so data that needs over 204 bytes is given up without being fetched.
    const std::size_t maxDataBytes = (limit + 1) * sizeof(wchar_t);
    std::vector<wchar_t> data(64);
    for (;;) {
        DWORD type = 0;
        DWORD bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        const LSTATUS status = ::RegQueryValueExW(key.get(), name.c_str(), nullptr, &type,
                                                  reinterpret_cast<BYTE*>(data.data()), &bytes);
        if (status == ERROR_MORE_DATA) {
            if (bytes > maxDataBytes + sizeof(wchar_t)) return false;
            // On ERROR_MORE_DATA bytes holds the size needed; 300 bytes give a buffer of 152
            // units, two to spare.
            data.resize(bytes / sizeof(wchar_t) + 2);
            continue;  // it may have grown meanwhile
        }
        // REG_EXPAND_SZ text is returned as stored, its %variables% not expanded.
        if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
        // Stored with its terminating zero or without; a string ends at its first zero.
        std::wstring_view text(data.data(), bytes / sizeof(wchar_t));
        if (const std::size_t zero = text.find(L'\0'); zero != std::wstring_view::npos)
            text = text.substr(0, zero);
        std::string utf8;
        // The limit is checked again on the converted text, since one UTF-16 unit can take up to
        // three bytes of UTF-8. out changes only on success.
        if (!win32::toUtf8(text, utf8) || utf8.size() > limit) return false;
        out = std::move(utf8);
        return true;
    }
}

bool SettingsStore::writeString(std::string_view keyPath, std::string_view valueName,
                                std::string_view text) {
    std::wstring name;
    std::wstring wide;
    // Empty text skips the conversion and is stored as a lone terminating zero, two bytes; "abc"
    // takes eight.
    if (!nameAcceptable(valueName, name) || text.size() > kMaxValueBytes ||
        (!text.empty() && !win32::toWide(text, wide)))
        return false;
    Key key;
    if (!createUserKey(userRoot_, keyPath, KEY_SET_VALUE, key)) return false;
    // REG_SZ holds its terminating zero.
    return ::RegSetValueExW(
               key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
               static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool SettingsStore::deleteValue(std::string_view keyPath, std::string_view valueName) {
    std::wstring name;
    // A malformed path is refused here; otherwise it would fail to open below and pass for a key
    // that is not there.
    if (!nameAcceptable(valueName, name) || keyFolder(userRoot_, keyPath).empty()) return false;
    Key key;
    // With no key there is no value left to delete, which counts as success. A key that opens for
    // reading but not for writing is a failure.
    if (!openKey(Hive::CurrentUser, userRoot_, keyPath, KEY_SET_VALUE, key))
        return !keyExists(Hive::CurrentUser, keyPath);
    const LSTATUS status = ::RegDeleteValueW(key.get(), name.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool SettingsStore::createKey(std::string_view keyPath) {
    Key key;
    return createUserKey(userRoot_, keyPath, KEY_QUERY_VALUE, key);
}

bool SettingsStore::keyExists(Hive hive, std::string_view keyPath) const {
    Key key;
    return openKey(hive, hive == Hive::CurrentUser ? userRoot_ : machineRoot_, keyPath,
                   KEY_QUERY_VALUE, key);
}

}  // namespace platform
