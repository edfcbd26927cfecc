#pragma once
// The user settings of a product: a settings schema (the "DEFAULTS" JSON resource) that names
// every setting with its page, data type, control and default, and the user's values, kept as one
// compact JSON document in the settings value "globals" under the product's key. Also the small
// UTF-8 helpers other code uses for its own values under that key.
//
// Thread safety: the user values are read from host and worker threads while the GUI thread
// writes them, so every access to them takes the store's lock and readers get copies, never
// pointers into the tree. The schema is parsed once and never changed afterwards; texts taken
// from it (names, control types, units, choices) stay valid for the life of the store.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/JsonText.h"

// One setting of the schema, read with the defaults that hold when a member is absent. A setting
// that does not exist answers the "absent" values (no name, page 0, data type -1, ...). Member
// names are compared without regard to case.
class PreferenceSetting {
public:
    enum Datatype : std::int32_t { kInteger = 0, kReal = 1, kText = 2, kArray = 3 };

    explicit PreferenceSetting(const cJSON* entry) : entry_(entry) {}

    bool exists() const { return entry_ != nullptr; }
    const char* name() const;         // null when absent
    std::int32_t page() const;        // 0 when absent
    std::int32_t datatype() const;    // -1 when absent
    const char* controlType() const;  // null when absent
    const char* unit() const;         // numbers only (datatypes 0, 1, 3); else null
    const char* tooltip() const;      // null when absent
    std::int32_t precision() const;   // datatype 1: 1, otherwise 0
    double dragScale() const;         // 1
    double increment() const;         // 1
    double fineIncrement() const;     // 0.1; a text setting 1
    std::int32_t law() const;         // datatype 1: 0, otherwise 4
    // Numbers: the first / last "values" entry (datatype 0 as an integer). Text settings: 0 and
    // the number of choices - 1. Absent: 0.
    double minimum() const;
    double maximum() const;
    // The default as a number; for a text setting its position among "values" (exact
    // comparison, 0 when it is none of them).
    double defaultValue() const;
    const cJSON* defaultItem() const;             // the "value" member, or null
    std::int32_t numValues() const;               // size of "values"
    const char* valueText(std::int32_t m) const;  // entry m of "values" when it is a text

private:
    const cJSON* member(const char* key) const;
    const cJSON* values() const;

    const cJSON* entry_;
};

class GlobalPreferences {
public:
    // Copies the key path (below the user hive) and loads "globals". At most bufferSize bytes
    // of "globals" are read, its terminating zero included.
    GlobalPreferences(const char* keyPath, std::int32_t bufferSize);
    virtual ~GlobalPreferences();
    GlobalPreferences(const GlobalPreferences&) = delete;
    GlobalPreferences& operator=(const GlobalPreferences&) = delete;

    const std::string& keyPath() const { return keyPath_; }
    std::int32_t bufferSize() const { return bufferSize_; }

    // --- user values (setting names compared without regard to case) ---

    // Drops the user values and parses "globals" again; they stay null when the value is missing,
    // empty, too long, not JSON or not a JSON object.
    void load();
    // The parse step of load, for a text that was read elsewhere (tests, fuzzing).
    void loadText(std::string_view globalsText);
    // Writes the user values into "globals" as compact JSON; nothing while they are null.
    void save();
    // Parses the schema unless one was parsed before (a text that is not a JSON object is
    // ignored); then, when no user values were loaded, builds them from the schema's defaults
    // and saves them.
    void initValues(std::string_view schemaText);

    // A copy of the user's item for the setting, else of the schema's default; null when no
    // user values are loaded or neither exists.
    JsonPtr findValueItem(const char* name) const;
    // The text of findValueItem, or nothing when it is missing or not a text.
    std::optional<std::string> getString(const char* name) const;
    // Whether that text equals `text` without regard to case (false when there is none).
    bool isText(const char* name, const char* text) const;
    // The user's integer value; -1 when no user values are loaded; when the user has no such
    // member: 0 without a schema, -2 when the schema lacks the setting, -3 when the setting has
    // no default, else the default's integer.
    std::int32_t getIntValue(const char* name) const;
    // The same lookup as findValueItem, answered through an out argument; true when the setting
    // was found with a value of that kind.
    bool lookupString(const char* name, std::string& out) const;
    bool lookupInt(const char* name, std::int32_t& out) const;

    // Set or add a member and save; nothing for a null name or text or while no user values
    // are loaded. A real number also carries its integer part.
    void setIntValue(const char* name, std::int32_t value);
    void setFloatValue(const char* name, double value);
    void setString(const char* name, const char* text);

    // --- schema queries by setting position n (0-based, schema order) ---

    PreferenceSetting setting(std::int32_t n) const;
    std::int32_t getNumSettings() const;
    const char* getSettingName(std::int32_t n) const { return setting(n).name(); }
    std::int32_t getSettingPage(std::int32_t n) const { return setting(n).page(); }
    std::int32_t getSettingDatatype(std::int32_t n) const { return setting(n).datatype(); }
    const char* getSettingControlType(std::int32_t n) const { return setting(n).controlType(); }
    const char* getSettingUnit(std::int32_t n) const { return setting(n).unit(); }
    std::int32_t getSettingPrecision(std::int32_t n) const { return setting(n).precision(); }
    double getSettingDragScale(std::int32_t n) const { return setting(n).dragScale(); }
    double getSettingIncrement(std::int32_t n) const { return setting(n).increment(); }
    double getSettingFineIncrement(std::int32_t n) const { return setting(n).fineIncrement(); }
    std::int32_t getSettingLaw(std::int32_t n) const { return setting(n).law(); }
    double getSettingMinimum(std::int32_t n) const { return setting(n).minimum(); }
    double getSettingMaximum(std::int32_t n) const { return setting(n).maximum(); }
    double getSettingDefault(std::int32_t n) const { return setting(n).defaultValue(); }
    std::int32_t countSettingsOnPage(std::int32_t page) const;
    // Size of "values" and its entry m as text (0 and null when absent).
    virtual std::int32_t getNumValues(std::int32_t n) const;
    virtual const char* getValueText(std::int32_t n, std::int32_t m) const;

    // --- UTF-8 values under the user hive ---

    // Reads a text value into buffer (size bytes). True only when the value exists and both its
    // UTF-16 form and its UTF-8 form, each with a terminating zero, fit into size characters /
    // bytes. False also for a null argument, a zero size, a key path longer than 259 UTF-16
    // units or a value name of 16383 units or more. On failure buffer holds an empty text.
    bool readRegistryString(const char* name, char* buffer, std::size_t size) const;
    static bool readRegistryStringAt(const char* keyPath, const char* name, char* buffer,
                                     std::size_t size);
    // Stores a text value, creating the key when missing. Nothing happens for a null argument
    // or a key path or name beyond the limits above; failures are silent.
    void writeRegistryString(const char* name, const char* text) const;
    static void writeRegistryStringAt(const char* keyPath, const char* name, const char* text);

    // Reads a file of the product's data folder: the value "Path" of the store's key, else the
    // product's installed data folder (/opt/<vendor>/<product>/; on Windows
    // C:\Program Files\<vendor>\<product>\ ), with the system's separator added when missing. pathOut receives the folder followed by fileName; dataOut the whole file.
    // Answers the file size, or 0 when there is no file name or the file cannot be read.
    std::size_t readDataFolderFile(const char* fileName, std::string_view vendor,
                                   std::string_view product, std::string& pathOut,
                                   std::vector<std::uint8_t>& dataOut) const;
    // The same operation under the name the keyboard product's code uses.
    std::size_t readInstallFile(const char* fileName, std::string_view vendor,
                                std::string_view product, std::string& pathOut,
                                std::vector<std::uint8_t>& dataOut) const {
        return readDataFolderFile(fileName, vendor, product, pathOut, dataOut);
    }

private:
    const cJSON* schemaRoot() const;
    // The user's own item for a setting, unless its type does not fit the setting's datatype.
    const cJSON* userItemLocked(const char* name) const;
    const cJSON* findValueItemLocked(const char* name) const;
    void setItem(const char* name, JsonPtr item);
    // Writes text as "globals" (called with saveMutex_ held, mutex_ released).
    void storeGlobals(const std::string& text) const;

    const std::string keyPath_;
    const std::int32_t bufferSize_;

    // Serialises whole saves, so "globals" is written in the order the changes were made.
    // Taken before mutex_, never after it.
    std::mutex saveMutex_;
    // Guards userValues_ and the publication of schema_.
    mutable std::mutex mutex_;
    JsonPtr userValues_;
    JsonPtr schema_;
};
