#pragma once
// cJSON trees owned by value, parsed from pointer + length, and printed with the number format
// every JSON text of the products uses: "%d" for integral numbers in the 32-bit range, "%.0f" for
// integral numbers beyond it, "%e" for magnitudes below 0.000001 or above 1e9, "%.10f" otherwise
// (always with a "." whatever the process locale).

#include <cjson/cJSON.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct JsonDeleter {
    void operator()(cJSON* item) const { cJSON_Delete(item); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

// Parses one JSON value from the first text.size() bytes and never reads past them; what follows
// the value (a terminating zero, say) is ignored. Null when no value can be read or text.data()
// is null.
JsonPtr parseJson(std::string_view text);

// One number as it is written into a JSON text ("null" for values JSON cannot hold).
std::string formatJsonNumber(double value);

// The item printed whole, compact or formatted; empty when it cannot be printed.
std::string printJson(const cJSON* item, bool formatted);

// Member lookup without regard to case; null when missing or of another type.
const cJSON* jsonMember(const cJSON* object, const char* name);
const cJSON* jsonNumberMember(const cJSON* object, const char* name);
const cJSON* jsonStringMember(const cJSON* object, const char* name);
const cJSON* jsonArrayMember(const cJSON* object, const char* name);
const cJSON* jsonObjectMember(const cJSON* object, const char* name);
