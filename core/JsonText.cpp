/*
 * Parses, prints and searches cJSON trees. Printing works on a deep copy whose numbers are first
 * turned into raw text, so the caller's tree stays untouched and cJSON's own number printing is
 * bypassed. The typed lookups go through jsonMember and then check the type, so a null object
 * simply yields null and lookups can be nested without tests in between.
 */
#include "core/JsonText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

JsonPtr parseJson(std::string_view text) {
    if (!text.data()) return nullptr;
    return JsonPtr(cJSON_ParseWithLength(text.data(), text.size()));
}

std::string formatJsonNumber(double value) {
    if (!std::isfinite(value)) return "null";
    char buffer[400];  // "%.0f" of the largest double has 309 digits
    std::to_chars_result r{};
    const double magnitude = std::fabs(value);
    if (value == std::trunc(value)) {
        // The range test must come before the cast, because converting a double outside the 32-bit
        // range is undefined. 3000000000 therefore takes the fixed form, and -0.0 comes out as
        // "0".
        if (value >= std::numeric_limits<std::int32_t>::min() &&
            value <= std::numeric_limits<std::int32_t>::max())
            r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int32_t>(value));
        else
            r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
    } else if (magnitude < 1.0e-6 || magnitude > 1.0e9) {
        // 0.0000005 becomes "5.000000e-07".
        r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 6);
    } else {
        // 0.5 becomes "0.5000000000"; trailing zeros are kept.
        r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 10);
    }
    if (r.ec != std::errc()) return "null";
    return std::string(buffer, r.ptr);
}

namespace {

// Turns every number of a (copied) tree into raw text in our own format, so cJSON prints it as
// it stands instead of with its own "%g" forms.
bool formatNumbers(cJSON* item) {
    // The loop covers siblings and the recursion covers children, so the call depth equals the
    // nesting depth.
    for (; item; item = item->next) {
        if (cJSON_IsNumber(item)) {
            const std::string text = formatJsonNumber(item->valuedouble);
            // cJSON_Delete later releases this text with cJSON's own free function, so it must
            // come from cJSON_malloc, not from new.
            char* raw = static_cast<char*>(cJSON_malloc(text.size() + 1));
            if (!raw) return false;
            std::memcpy(raw, text.c_str(), text.size() + 1);
            item->type = cJSON_Raw;
            item->valuestring = raw;
        } else if (item->child && !formatNumbers(item->child)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string printJson(const cJSON* item, bool formatted) {
    if (!item) return {};
    JsonPtr copy(cJSON_Duplicate(item, true));
    if (!copy) return {};
    // The copy is a single item: its siblings in the source stay out of the walk.
    copy->next = copy->prev = nullptr;
    // A failure may leave the copy half converted; it is dropped whole and the caller gets an
    // empty text.
    if (!formatNumbers(copy.get())) return {};
    char* printed = formatted ? cJSON_Print(copy.get()) : cJSON_PrintUnformatted(copy.get());
    if (!printed) return {};
    std::string text(printed);
    cJSON_free(printed);
    return text;
}

const cJSON* jsonMember(const cJSON* object, const char* name) {
    if (!cJSON_IsObject(object) || !name) return nullptr;
    return cJSON_GetObjectItem(object, name);  // case-blind lookup
}

const cJSON* jsonNumberMember(const cJSON* object, const char* name) {
    const cJSON* m = jsonMember(object, name);
    return cJSON_IsNumber(m) ? m : nullptr;
}

const cJSON* jsonStringMember(const cJSON* object, const char* name) {
    const cJSON* m = jsonMember(object, name);
    return cJSON_IsString(m) && m->valuestring ? m : nullptr;
}

const cJSON* jsonArrayMember(const cJSON* object, const char* name) {
    const cJSON* m = jsonMember(object, name);
    return cJSON_IsArray(m) ? m : nullptr;
}

const cJSON* jsonObjectMember(const cJSON* object, const char* name) {
    const cJSON* m = jsonMember(object, name);
    return cJSON_IsObject(m) ? m : nullptr;
}
