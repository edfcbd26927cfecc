#pragma once
// The few things the test helpers do differently on each system: environment variables (UTF-8
// on both), the settings keys of a test, and values of the machine-wide settings hive, which the
// settings store itself never writes.

#include <optional>
#include <string>

namespace testsupport {

std::optional<std::string> environmentVariable(const std::string& name);
void setEnvironmentVariable(const std::string& name, const std::string& value);
void unsetEnvironmentVariable(const std::string& name);

// Windows: deletes the keys below prefix (a registry key path that a test's settings store was
// pointed at) in both hives. Linux: nothing, the store's folders go with the test's folder.
void removeSettingsKeys(const std::string& prefix);

// Writes a text value into the machine-wide hive of the settings store the environment points
// at (SettingsStore::fromEnvironment); false when it cannot.
bool writeMachineSetting(const std::string& keyPath, const std::string& name,
                         const std::string& value);

}  // namespace testsupport
