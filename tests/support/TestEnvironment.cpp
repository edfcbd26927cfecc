/*
 * Gives a test a private folder and private settings, and puts the environment back afterwards.
 * IsolatedHome combines the other two classes: its TempDir supplies the folder, and its ScopedEnv
 * points the home and settings variables into it. On destruction the settings keys go first; then
 * the members are destroyed in reverse order, so the variables are restored before the folder is
 * removed.
 */
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/Files.h"
#include "platform/KnownFolders.h"
#include "support/SystemTestSupport.h"

namespace testsupport {

TempDir::TempDir() {
    // TMPDIR on Linux, the user's temporary folder on Windows.
    std::string base =
        platform::toNativePath(platform::utf8Path(std::filesystem::temp_directory_path()));
    while (base.size() > 1 && platform::isPathSeparator(base.back())) base.pop_back();
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    // create_directory answers false without an error when the name is already taken, so another
    // name is tried; a real error ends the loop at once and leads to the throw.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "qvtest-";
        for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
        std::error_code ec;
        if (std::filesystem::create_directory(platform::fsPath(base + "/" + name), ec)) {
            path_ = base + "/" + name;
            return;
        }
        if (ec) break;
    }
    throw std::runtime_error("cannot make a temporary folder in " + base);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(platform::fsPath(path_), ec);
}

void ScopedEnv::remember(const std::string& name) {
    // Later changes to the same variable must not replace the value saved first. A variable that
    // was not set is saved as an empty optional, so the destructor unsets it again.
    if (saved_.count(name)) return;
    saved_[name] = environmentVariable(name);
}

void ScopedEnv::set(const std::string& name, const std::string& value) {
    remember(name);
    setEnvironmentVariable(name, value);
}

void ScopedEnv::unset(const std::string& name) {
    remember(name);
    unsetEnvironmentVariable(name);
}

ScopedEnv::~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
        if (value)
            setEnvironmentVariable(name, *value);
        else
            unsetEnvironmentVariable(name);
    }
}

IsolatedHome::IsolatedHome() {
    home_ = dir_.file("home");
    std::filesystem::create_directories(platform::fsPath(home_));
    env_.set("HOME", home_);
    env_.set("XDG_CONFIG_HOME", home_ + "/.config");
    env_.set("QORVANE_SYSTEM_SETTINGS_DIR", dir_.file("system-settings"));
    // Windows keeps settings in the registry: below a key of this home's own.
    const std::string& path = dir_.path();
    // The folder's random name becomes the key's name: /tmp/qvtest-ab12cd gives
    // SOFTWARE\QorvaneTests\qvtest-ab12cd.
    settingsKey_ = "SOFTWARE\\QorvaneTests\\" + path.substr(path.rfind('/') + 1);
    env_.set("QORVANE_SETTINGS_KEY", settingsKey_);
}

IsolatedHome::~IsolatedHome() {
    removeSettingsKeys(settingsKey_);
}

void writeFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(platform::fsPath(path).parent_path());
    std::ofstream out(platform::fsPath(path), std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
    std::ifstream in(platform::fsPath(path), std::ios::binary);
    std::stringstream ss;
    // A file that cannot be opened yields an empty string here, not an exception.
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::uint8_t> readFileBytes(const std::string& path) {
    const std::string text = readFile(path);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace testsupport
