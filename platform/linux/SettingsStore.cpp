/*
 * Keeps string settings on disk as one folder per key, with the key's values in a JSON object file
 * in that folder. A key path is checked and turned into a folder by keyFolder(), under the user's
 * root or the machine's; changes go to the user's root only. Reads take no lock and rely on the
 * file being replaced whole by a rename. Changes go through updateValues(), which holds the store
 * lock while it loads the values, lets a callback edit them and writes the file back.
 */
#include "platform/SettingsStore.h"

#include <cjson/cJSON.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/KnownFolders.h"
#include "platform/linux/XdgFolders.h"
#include "platform/ReplaceFile.h"

namespace platform {

namespace {

// Frees the whole tree, so an item found inside the object dies with its JsonPtr and must not be
// kept longer.
struct JsonDeleter {
    void operator()(cJSON* j) const { cJSON_Delete(j); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

constexpr const char* kValuesFile = "values.json";

// A negative length from utf16Length() refuses the name, and so does a zero byte, because cJSON
// names are C strings and would end there.
bool nameAcceptable(std::string_view name) {
    const long units = utf16Length(name);
    return units >= 0 && static_cast<std::size_t>(units) <= SettingsStore::kMaxValueNameUnits &&
           name.find('\0') == std::string_view::npos;
}

// Refuses the chunk that would pass limit before adding it: with a limit of 10000, a second full
// chunk is turned down because 16384 is more. After a failure out may hold part of the file.
bool readWholeFile(const std::string& path, std::string& out, std::size_t limit) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    char buf[8192];
    std::size_t n;
    bool ok = true;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (out.size() + n > limit) { ok = false; break; }
        out.append(buf, n);
    }
    // fread() returns 0 both at the end of the file and on an error; only ferror() tells them
    // apart.
    if (std::ferror(f)) ok = false;
    std::fclose(f);
    return ok;
}

// The values of a key, or an empty object when the file is missing or unreadable.
JsonPtr loadValues(const std::string& folder, bool* corrupt = nullptr) {
    std::string text;
    // Every value is limited, so a sane file is at most a small multiple of that.
    if (readWholeFile(folder + "/" + kValuesFile, text, 64 * SettingsStore::kMaxValueBytes)) {
        // Text that was read but is not a JSON object sets corrupt; a missing file does not.
        JsonPtr json(cJSON_ParseWithLength(text.data(), text.size()));
        if (json && cJSON_IsObject(json.get())) return json;
        if (corrupt) *corrupt = true;
    }
    return JsonPtr(cJSON_CreateObject());
}

// Ignores case; the first match wins. Lengths are compared first because strncasecmp() looks at
// name.size() characters only, and "Volume2" would otherwise match "Volume". The item still
// belongs to values.
cJSON* findValue(cJSON* values, std::string_view name) {
    for (cJSON* item = values ? values->child : nullptr; item; item = item->next) {
        if (item->string && std::string_view(item->string).size() == name.size() &&
            strncasecmp(item->string, name.data(), name.size()) == 0)
            return item;
    }
    return nullptr;
}

// Holds the store-wide lock file exclusively for its lifetime.
class StoreLock {
public:
    // Waits until the lock is free. flock() ties the lock to this one open of the file, so it also
    // keeps out other threads of the process, and a second StoreLock in a thread that already
    // holds one would wait forever. Callers must check held(), which is false when the folder or
    // lock file could not be had.
    explicit StoreLock(const std::string& root) {
        if (!createFolderChain(root)) return;
        fd_ = ::open((root + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            int rc;
            do { rc = ::flock(fd_, LOCK_EX); } while (rc != 0 && errno == EINTR);
            if (rc != 0) { ::close(fd_); fd_ = -1; }
        }
    }
    ~StoreLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

bool writeFileAtomically(const std::string& folder, const std::string& text) {
    if (!writeFileReplacing(folder + "/" + kValuesFile, text.data(), text.size(), kPrivateFileMode))
        return false;
    // The rename is only durable once the folder is flushed too.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// What a change did to the values it was given.
enum class Changed { Failed, Nothing, Values };

// Reads, changes and writes back the values of a key under the store lock. A change that left
// the values as they were writes nothing: each write flushes the file and its folder to the
// disk, and the programs set some values to what they already hold at every start.
template <class Change>
bool updateValues(const std::string& root, const std::string& folder, Change change) {
    // Taken before loading: two writers starting from the same old values would otherwise lose one
    // of the changes. The change callback must not call the store's writing methods, which want
    // this same lock.
    StoreLock lock(root);
    if (!lock.held() || !createFolderChain(folder)) return false;
    bool corrupt = false;
    JsonPtr values = loadValues(folder, &corrupt);
    if (corrupt) {
        // Keep what could not be read for the user to look at, rather than losing it.
        const std::string path = folder + "/" + kValuesFile;
        ::rename(path.c_str(), (path + ".unreadable").c_str());
    }
    if (!values) return false;
    const Changed result = change(values.get());
    if (result == Changed::Failed) return false;
    // After a corrupt file even Nothing goes on to write, so that an empty object takes the place
    // of the file moved aside above.
    if (result == Changed::Nothing && !corrupt) return true;
    char* printed = cJSON_PrintUnformatted(values.get());
    if (!printed) return false;
    const std::string text(printed);
    cJSON_free(printed);
    return writeFileAtomically(folder, text);
}

}  // namespace

SettingsStore::SettingsStore(std::string userRoot, std::string machineRoot)
    : userRoot_(std::move(userRoot)), machineRoot_(std::move(machineRoot)) {}

SettingsStore SettingsStore::fromEnvironment() {
    std::string machine;
    // A variable set to empty text counts as not set.
    if (const char* env = std::getenv("QORVANE_SYSTEM_SETTINGS_DIR"); env && *env) machine = env;
    else machine = "/etc/xdg/qorvane-settings";
    return SettingsStore(configHome() + "qorvane-settings", machine);
}

std::string SettingsStore::keyFolder(const std::string& root, std::string_view keyPath) {
    const long units = utf16Length(keyPath);
    // The empty result is the refusal that the callers test for.
    if (root.empty() || units <= 0 || static_cast<std::size_t>(units) > kMaxKeyPathUnits)
        return {};
    std::string folder = root;
    std::size_t start = 0;
    // The bound includes the size itself so that a trailing backslash is noticed: for "a\" the
    // second pass starts at 2, finds an empty segment and refuses the path.
    while (start <= keyPath.size()) {
        std::size_t end = keyPath.find('\\', start);
        if (end == std::string_view::npos) end = keyPath.size();
        const std::string_view segment = keyPath.substr(start, end - start);
        // Dot segments and slashes would let a key path reach folders outside its own place under
        // the root.
        if (segment.empty() || segment == "." || segment == ".." ||
            segment.size() > kMaxKeyNameBytes || segment.find('/') != std::string_view::npos ||
            segment.find('\0') != std::string_view::npos)
            return {};
        folder += '/';
        // Lowers ASCII letters only, so "Software\Kit" and "software\KIT" share the folder
        // software/kit.
        for (char c : segment) folder += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        start = end + 1;
    }
    return folder;
}

bool SettingsStore::readString(Hive hive, std::string_view keyPath, std::string_view valueName,
                               std::string& out, std::size_t maxBytes) const {
    if (!nameAcceptable(valueName)) return false;
    const std::string folder =
        keyFolder(hive == Hive::CurrentUser ? userRoot_ : machineRoot_, keyPath);
    if (folder.empty()) return false;
    JsonPtr values = loadValues(folder);
    const cJSON* item = findValue(values.get(), valueName);
    if (!item || !cJSON_IsString(item) || !item->valuestring) return false;
    const std::string_view text(item->valuestring);
    // An oversized value is refused, not cut, and out stays as it was.
    if (text.size() > maxBytes || text.size() > kMaxValueBytes) return false;
    out.assign(text);
    return true;
}

bool SettingsStore::writeString(std::string_view keyPath, std::string_view valueName,
                                std::string_view text) {
    if (!nameAcceptable(valueName) || text.size() > kMaxValueBytes ||
        text.find('\0') != std::string_view::npos || utf16Length(text) < 0)
        return false;
    const std::string folder = keyFolder(userRoot_, keyPath);
    if (folder.empty()) return false;
    const std::string name(valueName);
    const std::string value(text);
    return updateValues(userRoot_, folder, [&](cJSON* values) {
        cJSON* old = findValue(values, name);
        // Type and text must both match; a stored number, say, is replaced by the string.
        if (old && cJSON_IsString(old) && old->valuestring && value == old->valuestring)
            return Changed::Nothing;
        cJSON* fresh = cJSON_CreateString(value.c_str());
        if (!fresh) return Changed::Failed;
        if (old) {
            // Keep the stored spelling of the name, as the registry does.
            const std::string stored(old->string);
            // Frees old and gives fresh to values.
            cJSON_ReplaceItemInObjectCaseSensitive(values, stored.c_str(), fresh);
        } else {
            cJSON_AddItemToObject(values, name.c_str(), fresh);
        }
        return Changed::Values;
    });
}

bool SettingsStore::deleteValue(std::string_view keyPath, std::string_view valueName) {
    if (!nameAcceptable(valueName)) return false;
    const std::string folder = keyFolder(userRoot_, keyPath);
    if (folder.empty()) return false;
    // Without this check updateValues() would create the folder of a missing key just to delete
    // nothing from it.
    if (!keyExists(Hive::CurrentUser, keyPath)) return true;
    const std::string name(valueName);
    return updateValues(userRoot_, folder, [&](cJSON* values) {
        cJSON* old = findValue(values, name);
        if (!old) return Changed::Nothing;
        cJSON_Delete(cJSON_DetachItemViaPointer(values, old));
        return Changed::Values;
    });
}

bool SettingsStore::createKey(std::string_view keyPath) {
    const std::string folder = keyFolder(userRoot_, keyPath);
    if (folder.empty()) return false;
    StoreLock lock(userRoot_);
    return lock.held() && createFolderChain(folder);
}

bool SettingsStore::keyExists(Hive hive, std::string_view keyPath) const {
    const std::string folder =
        keyFolder(hive == Hive::CurrentUser ? userRoot_ : machineRoot_, keyPath);
    struct stat st {};
    // The folder alone makes the key, so one from createKey() exists before it has any values.
    return !folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
