#include "support/SystemTestSupport.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>

#include "platform/SettingsStore.h"

namespace testsupport {

#ifdef _WIN32

namespace {

// Test code: text that is not UTF-8 is a fault of the test.
std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                        static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                              static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                        nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                              nullptr, nullptr);
    return out;
}

}  // namespace

std::optional<std::string> environmentVariable(const std::string& name) {
    const wchar_t* value = ::_wgetenv(wide(name).c_str());
    if (!value) return std::nullopt;
    return utf8(value);
}

void setEnvironmentVariable(const std::string& name, const std::string& value) {
    // An empty value would remove the variable: Windows keeps no empty ones.
    ::_wputenv_s(wide(name).c_str(), wide(value).c_str());
}

void unsetEnvironmentVariable(const std::string& name) {
    ::_wputenv_s(wide(name).c_str(), L"");
}

void removeSettingsKeys(const std::string& prefix) {
    if (prefix.empty()) return;  // never the real keys
    const std::wstring key = wide(prefix);
    // Only this home's own key goes: the tests' common parent stays, because test programs
    // running beside this one create their keys below it, and a parent deleted between their
    // creating it and creating their own key below it fails their write.
    for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        ::RegDeleteTreeW(hive, key.c_str());
        ::RegDeleteKeyW(hive, key.c_str());
    }
}

bool writeMachineSetting(const std::string& keyPath, const std::string& name,
                         const std::string& value) {
    const auto store = platform::SettingsStore::fromEnvironment();
    const std::string path = platform::SettingsStore::keyFolder(store.machineRoot(), keyPath);
    if (path.empty()) return false;
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, wide(path).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                          nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const std::wstring text = wide(value);
    const bool ok =
        ::RegSetValueExW(key, wide(name).c_str(), 0, REG_SZ,
                         reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    ::RegCloseKey(key);
    return ok;
}

#else

std::optional<std::string> environmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

void setEnvironmentVariable(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
}

void unsetEnvironmentVariable(const std::string& name) {
    ::unsetenv(name.c_str());
}

void removeSettingsKeys(const std::string&) {}

bool writeMachineSetting(const std::string& keyPath, const std::string& name,
                         const std::string& value) {
    // The machine root is a folder like the user's: a store whose user root it is writes there.
    const auto store = platform::SettingsStore::fromEnvironment();
    platform::SettingsStore machine(store.machineRoot(), store.machineRoot());
    return machine.writeString(keyPath, name, value);
}

#endif

}  // namespace testsupport
