#pragma once
// Printing and reading JSON trees (cJSON) the way the products' files and state chunks want:
// numbers by the products' own rule, independent of the process locale.

#include <cjson/cJSON.h>

#include <cstddef>
#include <memory>
#include <string>

struct JsonDeleter {
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

// A number as the products write it: "%d" when integral within the 32-bit range, "%.0f" when
// integral beyond it, "%e" when its magnitude is below 0.000001 or above 1e9, else "%.10f".
// Not-a-number and infinities are written as null.
std::string formatJsonNumber(double value);

// Prints a tree: formatted (tab-indented, as the state document) or compact. Empty on failure.
std::string printJson(const cJSON* json, bool formatted);

// Parses exactly `size` bytes (a terminating zero inside ends the text); null when it is no JSON.
JsonPtr parseJson(const char* text, std::size_t size);

// Member lookup without regard to case; null when missing or of another type.
const cJSON* jsonMember(const cJSON* object, const char* name);
const cJSON* jsonNumberMember(const cJSON* object, const char* name);
const cJSON* jsonStringMember(const cJSON* object, const char* name);
const cJSON* jsonArrayMember(const cJSON* object, const char* name);
const cJSON* jsonObjectMember(const cJSON* object, const char* name);
