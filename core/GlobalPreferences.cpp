/*
 * Keeps preferences as two JSON trees: a schema that describes each setting and the user's values,
 * stored as one text under "globals" at a key path. The constructor loads the stored text;
 * initValues then takes the schema and, when nothing usable was loaded, builds and stores the
 * defaults. Lookups prefer a user value of the right type and fall back to the schema's default.
 * Setters change the tree under mutex_, then store its text with only saveMutex_ held; where both
 * locks are needed, saveMutex_ comes first. PreferenceSetting reads one schema entry and answers
 * fallbacks for missing members.
 */
#include "core/GlobalPreferences.h"

#include <strings.h>

#include <cstring>

#include "core/FileUtils.h"
#include "platform/KnownFolders.h"
#include "platform/SettingsStore.h"

namespace {

constexpr const char* kGlobalsValue = "globals";
constexpr const char* kPathValue = "Path";
constexpr std::size_t kPathBufferBytes = 2048;

double numberOf(const cJSON* item) {
    return cJSON_IsNumber(item) ? item->valuedouble : 0.0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// PreferenceSetting

const cJSON* PreferenceSetting::member(const char* key) const {
    // The cJSON type tests and cJSON_GetStringValue accept null, so a missing entry or key passes
    // through the accessors below and ends in their fallbacks.
    return entry_ ? cJSON_GetObjectItem(entry_, key) : nullptr;  // case-blind lookup
}

const cJSON* PreferenceSetting::values() const {
    const cJSON* v = member("values");
    return cJSON_IsArray(v) ? v : nullptr;
}

const char* PreferenceSetting::name() const {
    // The key of the entry in the schema object. The pointer belongs to the schema tree, as do the
    // other texts answered here, and must not be freed.
    return entry_ ? entry_->string : nullptr;
}

std::int32_t PreferenceSetting::page() const {
    const cJSON* p = member("page");
    return cJSON_IsNumber(p) ? p->valueint : 0;
}

std::int32_t PreferenceSetting::datatype() const {
    const cJSON* d = member("datatype");
    // -1 stands for a missing datatype; initValues creates no default value for such an entry.
    return cJSON_IsNumber(d) ? d->valueint : -1;
}

const char* PreferenceSetting::controlType() const {
    return cJSON_GetStringValue(member("controltype"));
}

const char* PreferenceSetting::unit() const {
    const std::int32_t d = datatype();
    // A text setting, or one without a known datatype, has no unit even when its entry carries
    // one.
    if (d != kInteger && d != kReal && d != kArray) return nullptr;
    return cJSON_GetStringValue(member("unit"));
}

const char* PreferenceSetting::tooltip() const {
    return cJSON_GetStringValue(member("tooltip"));
}

std::int32_t PreferenceSetting::precision() const {
    const cJSON* p = member("precision");
    if (cJSON_IsNumber(p)) return p->valueint;
    return datatype() == kReal ? 1 : 0;
}

double PreferenceSetting::dragScale() const {
    const cJSON* s = member("dragscale");
    return cJSON_IsNumber(s) ? s->valuedouble : 1.0;
}

double PreferenceSetting::increment() const {
    const cJSON* s = member("inc");
    return cJSON_IsNumber(s) ? s->valuedouble : 1.0;
}

double PreferenceSetting::fineIncrement() const {
    const cJSON* s = member("incfine");
    if (cJSON_IsNumber(s)) return s->valuedouble;
    // A text setting's number is the position of a choice, so its fine step is a whole position as
    // well.
    return datatype() == kText ? 1.0 : 0.1;
}

std::int32_t PreferenceSetting::law() const {
    const cJSON* l = member("law");
    if (cJSON_IsNumber(l)) return l->valueint;
    return datatype() == kReal ? 0 : 4;
}

// The first element of "values" is the lower end and the last is the upper end. For text the
// elements are the choices and the range is their positions: three choices give 0 to 2.
double PreferenceSetting::minimum() const {
    const cJSON* v = values();
    if (!v || datatype() == kText) return 0.0;
    const cJSON* first = v->child;
    if (datatype() == kInteger) return cJSON_IsNumber(first) ? first->valueint : 0;
    return numberOf(first);
}

double PreferenceSetting::maximum() const {
    const cJSON* v = values();
    if (!v) return 0.0;
    const int count = cJSON_GetArraySize(v);
    // An empty list would give -1, so it answers 0 instead.
    if (datatype() == kText) return count > 0 ? count - 1 : 0;
    const cJSON* last = count > 0 ? cJSON_GetArrayItem(v, count - 1) : nullptr;
    if (datatype() == kInteger) return cJSON_IsNumber(last) ? last->valueint : 0;
    return numberOf(last);
}

const cJSON* PreferenceSetting::defaultItem() const {
    return member("value");
}

// For text, turns the default string into its position among the choices: with "Off", "Low",
// "High" and the default "Low" it answers 1. The comparison is case-sensitive, and a default that
// is not among the choices answers 0.
double PreferenceSetting::defaultValue() const {
    const cJSON* d = defaultItem();
    if (datatype() == kText) {
        const char* text = cJSON_GetStringValue(d);
        const cJSON* v = values();
        if (!text || !v) return 0.0;
        std::int32_t position = 0;
        for (const cJSON* choice = v->child; choice; choice = choice->next, ++position) {
            const char* choiceText = cJSON_GetStringValue(choice);
            if (choiceText && std::strcmp(choiceText, text) == 0) return position;
        }
        return 0.0;
    }
    if (datatype() == kInteger) return cJSON_IsNumber(d) ? d->valueint : 0;
    return numberOf(d);
}

std::int32_t PreferenceSetting::numValues() const {
    const cJSON* v = values();
    return v ? cJSON_GetArraySize(v) : 0;
}

const char* PreferenceSetting::valueText(std::int32_t m) const {
    const cJSON* v = values();
    // Null also for a choice that is not a string, and for a position past the end.
    return v && m >= 0 ? cJSON_GetStringValue(cJSON_GetArrayItem(v, m)) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// GlobalPreferences

GlobalPreferences::GlobalPreferences(const char* keyPath, std::int32_t bufferSize)
    : keyPath_(keyPath ? keyPath : ""), bufferSize_(bufferSize) {
    load();
}

GlobalPreferences::~GlobalPreferences() = default;

void GlobalPreferences::load() {
    // At least one byte, so the buffer is never empty; with a size of 0 or less the read is
    // skipped and no text is parsed.
    std::vector<char> buffer(bufferSize_ > 0 ? static_cast<std::size_t>(bufferSize_) : 1);
    // A value that could not be read parses as no text (a null view), so the values go null.
    std::string_view text;
    if (bufferSize_ > 0 && readRegistryString(kGlobalsValue, buffer.data(), buffer.size()))
        text = buffer.data();
    loadText(text);
}

void GlobalPreferences::loadText(std::string_view globalsText) {
    JsonPtr parsed = parseJson(globalsText);
    // Valid JSON that is no object, such as "[1,2]", counts as no stored values, so a following
    // initValues builds the defaults.
    if (parsed && !cJSON_IsObject(parsed.get())) parsed.reset();
    // Parsing is done before the lock is taken, so readers wait only for the exchange. The old
    // tree is freed by it, which is why item pointers must not be kept past the lock.
    std::lock_guard lock(mutex_);
    userValues_ = std::move(parsed);
}

void GlobalPreferences::save() {
    // Held from printing to storing, so two savers cannot write their texts in the opposite order
    // and leave the older one in the store. mutex_ is released before the store is written, so
    // lookups do not wait for it.
    std::lock_guard saveLock(saveMutex_);
    std::string text;
    {
        std::lock_guard lock(mutex_);
        if (!userValues_) return;
        text = printJson(userValues_.get(), false);
    }
    storeGlobals(text);
}

void GlobalPreferences::storeGlobals(const std::string& text) const {
    // An empty text is not written, so it cannot wipe the values already stored.
    if (!text.empty()) writeRegistryString(kGlobalsValue, text.c_str());
}

void GlobalPreferences::initValues(std::string_view schemaText) {
    std::lock_guard saveLock(saveMutex_);
    std::string text;
    {
        std::lock_guard lock(mutex_);
        // The first schema that parses to an object stays; later calls do not replace it. That
        // keeps the pointers handed out by schemaRoot and setting valid.
        if (!schema_ && schemaText.data()) {
            JsonPtr parsed = parseJson(schemaText);
            if (cJSON_IsObject(parsed.get())) schema_ = std::move(parsed);
        }
        // Loaded user values are left as they are. Settings missing from them are not added;
        // findValueItemLocked answers their defaults from the schema.
        if (userValues_ || !schema_) return;
        JsonPtr values(cJSON_CreateObject());
        if (!values) return;
        for (const cJSON* entry = schema_->child; entry; entry = entry->next) {
            const PreferenceSetting s(entry);
            const cJSON* item = s.defaultItem();
            if (!item || s.datatype() < 0) continue;
            cJSON* copy = nullptr;
            switch (s.datatype()) {
                case PreferenceSetting::kInteger:
                    // Uses the integer part only, so a default of 2.7 for an integer setting is
                    // stored as 2. A default of the wrong JSON type leaves copy null and the
                    // setting out.
                    if (cJSON_IsNumber(item)) copy = cJSON_CreateNumber(item->valueint);
                    break;
                case PreferenceSetting::kReal:
                    if (cJSON_IsNumber(item)) copy = cJSON_CreateNumber(item->valuedouble);
                    break;
                case PreferenceSetting::kText:
                    if (cJSON_IsString(item)) copy = cJSON_CreateString(item->valuestring);
                    break;
                case PreferenceSetting::kArray:
                    // A deep copy, because the schema keeps its own item and each tree frees what
                    // it holds.
                    if (cJSON_IsArray(item)) copy = cJSON_Duplicate(item, true);
                    break;
                default:
                    break;
            }
            // The object owns the copy only once it was added; until then it must be freed here.
            if (copy && !cJSON_AddItemToObject(values.get(), entry->string, copy))
                cJSON_Delete(copy);
        }
        userValues_ = std::move(values);
        text = printJson(userValues_.get(), false);
    }
    storeGlobals(text);
}

// The lock covers only the reading of the pointer. Callers walk the tree without it, which relies
// on initValues setting the schema once and not changing it afterwards.
const cJSON* GlobalPreferences::schemaRoot() const {
    std::lock_guard lock(mutex_);
    return schema_.get();
}

namespace {

// Whether a stored value has the JSON type its setting's datatype asks for. A value of another
// type (a hand-edited or foreign "globals") is treated as missing, so its default answers.
bool fitsDatatype(const cJSON* item, std::int32_t datatype) {
    switch (datatype) {
        case PreferenceSetting::kInteger:
        case PreferenceSetting::kReal: return cJSON_IsNumber(item);
        case PreferenceSetting::kText: return cJSON_IsString(item);
        case PreferenceSetting::kArray: return cJSON_IsArray(item);
        // A setting with an unknown datatype accepts any stored value.
        default: return item != nullptr;
    }
}

}  // namespace

// The caller holds mutex_, and the item stays valid only that long. The name is matched without
// regard to case. A value whose name is not in the schema is answered unchecked.
const cJSON* GlobalPreferences::userItemLocked(const char* name) const {
    const cJSON* item = cJSON_GetObjectItem(userValues_.get(), name);
    if (!item || !schema_) return item;
    const cJSON* entry = cJSON_GetObjectItem(schema_.get(), name);
    if (!entry) return item;
    return fitsDatatype(item, PreferenceSetting(entry).datatype()) ? item : nullptr;
}

const cJSON* GlobalPreferences::findValueItemLocked(const char* name) const {
    // Without user values there is no answer at all, not even a schema default.
    if (!name || !userValues_) return nullptr;
    if (const cJSON* item = userItemLocked(name)) return item;
    return schema_ ? PreferenceSetting(cJSON_GetObjectItem(schema_.get(), name)).defaultItem()
                   : nullptr;
}

JsonPtr GlobalPreferences::findValueItem(const char* name) const {
    std::lock_guard lock(mutex_);
    const cJSON* item = findValueItemLocked(name);
    // Answers a deep copy that the caller owns, since a setter on another thread may free the
    // original as soon as the lock is gone.
    return item ? JsonPtr(cJSON_Duplicate(item, true)) : nullptr;
}

std::optional<std::string> GlobalPreferences::getString(const char* name) const {
    std::string text;
    if (!lookupString(name, text)) return std::nullopt;
    return text;
}

bool GlobalPreferences::isText(const char* name, const char* text) const {
    const auto value = getString(name);
    // Case-blind for ASCII letters. A missing setting, one that holds no string or a null text is
    // no match.
    return value && text && strcasecmp(value->c_str(), text) == 0;
}

bool GlobalPreferences::lookupString(const char* name, std::string& out) const {
    std::lock_guard lock(mutex_);
    const char* text = cJSON_GetStringValue(findValueItemLocked(name));
    // On false, out keeps what the caller put in it, so it can be preset with a fallback.
    // lookupInt does the same.
    if (!text) return false;
    out = text;
    return true;
}

bool GlobalPreferences::lookupInt(const char* name, std::int32_t& out) const {
    std::lock_guard lock(mutex_);
    const cJSON* item = findValueItemLocked(name);
    if (!cJSON_IsNumber(item)) return false;
    out = item->valueint;
    return true;
}

// Failures come back as numbers: -1 without user values, -2 for a name the schema lacks, -3 for an
// entry without a default. A stored -1 looks the same, so lookupInt is the one to use where that
// matters.
std::int32_t GlobalPreferences::getIntValue(const char* name) const {
    std::lock_guard lock(mutex_);
    if (!userValues_) return -1;
    if (!name) return 0;
    // A stored value that is no number is passed over, and the schema's default is tried next.
    if (const cJSON* item = userItemLocked(name); cJSON_IsNumber(item)) return item->valueint;
    if (!schema_) return 0;
    const cJSON* entry = cJSON_GetObjectItem(schema_.get(), name);
    if (!entry) return -2;
    const cJSON* item = PreferenceSetting(entry).defaultItem();
    if (!item) return -3;
    return item->valueint;
}

// Takes ownership of the item and stores the whole tree again after each change. The JSON type is
// not compared with the schema here; userItemLocked does that on reading.
void GlobalPreferences::setItem(const char* name, JsonPtr item) {
    if (!name || !item) return;
    std::lock_guard saveLock(saveMutex_);
    std::string text;
    {
        std::lock_guard lock(mutex_);
        // Before any values were loaded or built the change is dropped, and item frees itself.
        if (!userValues_) return;
        // From here the raw pointer must end up in the tree or be deleted, as no JsonPtr guards it
        // any more.
        cJSON* fresh = item.release();
        bool placed;
        if (cJSON* old = cJSON_GetObjectItem(userValues_.get(), name)) {
            // Keep the stored spelling of the name; the old item (and its name) goes away.
            const std::string stored(old->string);
            placed =
                cJSON_ReplaceItemInObjectCaseSensitive(userValues_.get(), stored.c_str(), fresh);
        } else {
            // A name not stored yet is added in the caller's spelling, whether or not the schema
            // knows it.
            placed = cJSON_AddItemToObject(userValues_.get(), name, fresh);
        }
        if (!placed) {
            cJSON_Delete(fresh);
            return;
        }
        text = printJson(userValues_.get(), false);
    }
    storeGlobals(text);
}

void GlobalPreferences::setIntValue(const char* name, std::int32_t value) {
    // A failed allocation gives a null item, which setItem ignores.
    setItem(name, JsonPtr(cJSON_CreateNumber(value)));
}

void GlobalPreferences::setFloatValue(const char* name, double value) {
    setItem(name, JsonPtr(cJSON_CreateNumber(value)));
}

void GlobalPreferences::setString(const char* name, const char* text) {
    if (!text) return;
    setItem(name, JsonPtr(cJSON_CreateString(text)));
}

PreferenceSetting GlobalPreferences::setting(std::int32_t n) const {
    const cJSON* schema = schemaRoot();
    // An index outside the schema gives a setting without an entry, whose accessors answer their
    // fallbacks. Settings count in the order of the schema text.
    return PreferenceSetting(schema && n >= 0 ? cJSON_GetArrayItem(schema, n) : nullptr);
}

std::int32_t GlobalPreferences::getNumSettings() const {
    const cJSON* schema = schemaRoot();
    return schema ? cJSON_GetArraySize(schema) : 0;
}

// An entry without a page number counts as page 0.
std::int32_t GlobalPreferences::countSettingsOnPage(std::int32_t page) const {
    const cJSON* schema = schemaRoot();
    std::int32_t count = 0;
    for (const cJSON* entry = schema ? schema->child : nullptr; entry; entry = entry->next)
        if (PreferenceSetting(entry).page() == page) ++count;
    return count;
}

std::int32_t GlobalPreferences::getNumValues(std::int32_t n) const {
    return setting(n).numValues();
}

const char* GlobalPreferences::getValueText(std::int32_t n, std::int32_t m) const {
    return setting(n).valueText(m);
}

// ---------------------------------------------------------------------------------------------
// Registry values

bool GlobalPreferences::readRegistryString(const char* name, char* buffer, std::size_t size) const {
    return readRegistryStringAt(keyPath_.c_str(), name, buffer, size);
}

bool GlobalPreferences::readRegistryStringAt(const char* keyPath, const char* name, char* buffer,
                                             std::size_t size) {
    // Cleared first, so the buffer holds an empty string after any failure, even when the caller
    // ignores the answer.
    if (buffer && size > 0) buffer[0] = '\0';
    if (!keyPath || !name || !buffer || size == 0) return false;
    std::string text;
    // The store refuses key paths and names past the registry's limits. The UTF-8 form is never
    // shorter than the UTF-16 one, so size - 1 bytes bound both, leaving room for the zero.
    if (!platform::SettingsStore::fromEnvironment().readString(platform::Hive::CurrentUser, keyPath,
                                                               name, text, size - 1))
        return false;
    // A hand-edited file may hold bytes that are not UTF-8; such a value is refused.
    if (platform::utf16Length(text) < 0) return false;
    // The extra byte copies the terminating zero; the limit of size - 1 given to the store leaves
    // room for it.
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

void GlobalPreferences::writeRegistryString(const char* name, const char* text) const {
    writeRegistryStringAt(keyPath_.c_str(), name, text);
}

void GlobalPreferences::writeRegistryStringAt(const char* keyPath, const char* name,
                                              const char* text) {
    if (!keyPath || !name || !text) return;
    // The store refuses key paths, names and texts it cannot take.
    platform::SettingsStore::fromEnvironment().writeString(keyPath, name, text);
}

// Answers the number of bytes read, so 0 stands for an empty file as well as for any failure.
// pathOut is set before the file is tried and can name it in a message; without a file name it
// stays as it was.
std::size_t GlobalPreferences::readDataFolderFile(const char* fileName, std::string_view vendor,
                                                  std::string_view product, std::string& pathOut,
                                                  std::vector<std::uint8_t>& dataOut) const {
    char buffer[kPathBufferBytes];
    std::string folder;
    // The stored "Path" value takes precedence; the default install folder with the product
    // appended is used only when that value cannot be read.
    if (readRegistryString(kPathValue, buffer, sizeof buffer)) {
        folder = platform::toNativePath(buffer);
    } else {
        folder = platform::defaultInstallFolder(vendor);
        folder.append(product);
    }
    // Either folder may come without a final separator, and the file name is appended directly.
    folder = platform::withTrailingSeparator(std::move(folder));
    if (!fileName || !*fileName) return 0;
    pathOut = folder + fileName;
    // Paths the file system cannot take are refused, never cut.
    if (pathOut.size() > platform::kMaxPathBytes) return 0;
    return readWholeFile(pathOut.c_str(), dataOut) == WholeFileRead::Read ? dataOut.size() : 0;
}
