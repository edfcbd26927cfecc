#pragma once
// The per-user settings store of the products: the registry on Windows, and on Linux a store of
// files that stands where the registry stands.
//
// A key path such as "SOFTWARE\Qorvane\Tobrace" names a key below a hive; key segments and value
// names are compared without regard to ASCII case; values are texts (UTF-8 here, REG_SZ in the
// registry). Writes go to the user's hive and create the key when it is missing; the machine-wide
// hive is only read. The limits and refusals below hold on both systems.
//
// Windows: the hives are HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE. The two roots are key prefixes:
// empty for the products' real keys, or a key path that every key of the store goes below
// (HKEY_CURRENT_USER\<userRoot>\<key path>, HKEY_LOCAL_MACHINE\<machineRoot>\<key path>).
// fromEnvironment() takes both from QORVANE_SETTINGS_KEY (unset or empty: the real keys), which
// tests point at a key of their own and delete afterwards.
//
// Linux: a key is a chain of folders below the store's root folder; each key folder holds one
// file, "values.json", mapping value names to texts. Writes are atomic (temporary file, fsync,
// rename) and serialised between processes by a lock file, so the plug-in and the standalone
// program of one product can write the same key. The user root is
// $XDG_CONFIG_HOME/qorvane-settings (default ~/.config/qorvane-settings); the machine-wide root is
// $QORVANE_SYSTEM_SETTINGS_DIR, else /etc/xdg/qorvane-settings.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Utf8.h"  // utf16Length, which the store's limits count in

namespace platform {

enum class Hive { CurrentUser, LocalMachine };

class SettingsStore {
public:
    // Longest key path, in UTF-16 units (the registry's limit).
    static constexpr std::size_t kMaxKeyPathUnits = 259;
    // Longest name of one key in the path, in bytes (a file name on Linux, a key's name in the
    // registry).
    static constexpr std::size_t kMaxKeyNameBytes = 255;
    // Longest value name, in UTF-16 units.
    static constexpr std::size_t kMaxValueNameUnits = 16382;
    // Largest value text we store, in bytes (without a terminating zero).
    static constexpr std::size_t kMaxValueBytes = 1024 * 1024;

    SettingsStore(std::string userRoot, std::string machineRoot);

    // The store the environment points at (read every call, so tests can move it).
    static SettingsStore fromEnvironment();

    const std::string& userRoot() const { return userRoot_; }
    const std::string& machineRoot() const { return machineRoot_; }

    // Reads a value. False when the key or value is missing, the key path or name is not
    // acceptable, or the text is longer than maxBytes.
    bool readString(Hive hive, std::string_view keyPath, std::string_view valueName,
                    std::string& out, std::size_t maxBytes = kMaxValueBytes) const;

    // Writes a value under the user hive, creating the key (and its parents) when missing.
    // False when the key path, name or text is not acceptable (invalid UTF-8, a zero character)
    // or the value cannot be written.
    bool writeString(std::string_view keyPath, std::string_view valueName, std::string_view text);

    // Removes a value; true when it is gone afterwards.
    bool deleteValue(std::string_view keyPath, std::string_view valueName);

    // Creates the key under the user hive when it is missing.
    bool createKey(std::string_view keyPath);
    bool keyExists(Hive hive, std::string_view keyPath) const;

    // Where a key is below root (Linux: its folder; Windows: the key path below the hive, root's
    // prefix included), or empty when the key path is not acceptable (too long, empty or "." /
    // ".." segments, "/" inside a segment, invalid UTF-8).
    static std::string keyFolder(const std::string& root, std::string_view keyPath);

private:
    std::string userRoot_;
    std::string machineRoot_;
};

}  // namespace platform
