#pragma once
// Test helpers: a private temporary folder and environment variables that are put back.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder below $TMPDIR (or /tmp), removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Path without a trailing "/".
    const std::string& path() const { return path_; }
    std::string file(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
};

// Sets environment variables for its lifetime and restores the previous values afterwards.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    void set(const std::string& name, const std::string& value);
    void unset(const std::string& name);

private:
    void remember(const std::string& name);
    std::map<std::string, std::optional<std::string>> saved_;
};

// Points HOME, XDG_CONFIG_HOME and the machine settings folder at a private temporary folder,
// so no test touches the real ~/.config or ~/Documents; on Windows the settings store's keys go
// below a registry key of its own (QORVANE_SETTINGS_KEY), deleted again with the home.
class IsolatedHome {
public:
    IsolatedHome();
    ~IsolatedHome();
    IsolatedHome(const IsolatedHome&) = delete;
    IsolatedHome& operator=(const IsolatedHome&) = delete;
    const std::string& home() const { return home_; }
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    ScopedEnv env_;
    std::string home_;
    std::string settingsKey_;
};

void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
// The file's bytes; empty when it cannot be read (as readFile).
std::vector<std::uint8_t> readFileBytes(const std::string& path);

}  // namespace testsupport
