/*
 * Keeps one settings store per key path in a map that is built on first use under storesMutex and
 * registered with the process stores, so that a module's exit can free it. Callers that name no
 * key get the store of the module's key, which is set once under a mutex of its own; the two locks
 * are never held together.
 */
#include "core/QorGlobalPreferences.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/ProcessStores.h"
#include "platform/SettingsStore.h"

namespace {

// Only A to Z are lowered, so the result does not depend on the host's locale; a null path shares
// the entry of the empty one.
std::string foldedKey(const char* keyPath) {
    std::string key(keyPath ? keyPath : "");
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

struct ModuleKey {
    std::mutex mutex;
    std::string keyPath;  // guarded by mutex
    bool chosen = false;  // guarded by mutex
};

ModuleKey& moduleKey() {
    static ModuleKey key;
    return key;
}

// Creates the key under the user hive when it is missing (before the base loads from it).
const char* withKeyCreated(const char* keyPath) {
    if (keyPath) platform::SettingsStore::fromEnvironment().createKey(keyPath);
    return keyPath;
}

}  // namespace

QorGlobalPreferences::QorGlobalPreferences(const char* keyPath, std::int32_t bufferSize)
    : GlobalPreferences(withKeyCreated(keyPath), bufferSize) {}

namespace {

// Stores are never destroyed at process exit: host and worker threads may still read them while
// the process exits. A module's exit frees them (core/ProcessStores.h).
std::mutex storesMutex;
std::map<std::string, std::unique_ptr<QorGlobalPreferences>>* stores = nullptr;  // storesMutex

// Nulling the pointer lets a later instance() build a new map and register again; references
// handed out earlier are dead from here on.
void releaseStores() {
    std::lock_guard lock(storesMutex);
    delete stores;
    stores = nullptr;
}

}  // namespace

QorGlobalPreferences& QorGlobalPreferences::instance(const char* keyPath) {
    std::lock_guard lock(storesMutex);
    if (stores == nullptr) {
        stores = new std::map<std::string, std::unique_ptr<QorGlobalPreferences>>();
        registerProcessStore(&releaseStores);
    }
    std::unique_ptr<QorGlobalPreferences>& store = (*stores)[foldedKey(keyPath)];
    // The lookup has just added an empty entry for a new key. Should the constructor throw, the
    // entry stays empty and the next call tries again.
    if (!store) store = std::make_unique<QorGlobalPreferences>(keyPath ? keyPath : "");
    return *store;
}

QorGlobalPreferences& QorGlobalPreferences::instance() {
    std::string keyPath;
    {
        ModuleKey& module = moduleKey();
        std::lock_guard lock(module.mutex);
        keyPath = module.keyPath;
    }
    return instance(keyPath.c_str());
}

void QorGlobalPreferences::setModuleKeyPath(const char* keyPath) {
    ModuleKey& module = moduleKey();
    std::lock_guard lock(module.mutex);
    // A null path does not use up the one choice, so a later call can still set the key.
    if (module.chosen || !keyPath) return;
    module.keyPath = keyPath;
    module.chosen = true;
}

std::int32_t QorGlobalPreferences::getNumValues(std::int32_t n) const {
    return getSettingDatatype(n) == PreferenceSetting::kText ? GlobalPreferences::getNumValues(n)
                                                             : 0;
}

const char* QorGlobalPreferences::getValueText(std::int32_t n, std::int32_t m) const {
    return getSettingDatatype(n) == PreferenceSetting::kText ? GlobalPreferences::getValueText(n, m)
                                                             : nullptr;
}
