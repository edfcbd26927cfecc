#include "core/JsonText.h"

#include <charconv>
#include <cmath>
#include <cstring>

std::string formatJsonNumber(double value) {
    if (!std::isfinite(value)) return "null";
    char buf[400];
    std::to_chars_result r;
    const double magnitude = std::fabs(value);
    if (value == std::floor(value)) {
        if (value >= -2147483648.0 && value <= 2147483647.0) {
            r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
        } else {
            r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0);
        }
    } else if (magnitude < 0.000001 || magnitude > 1e9) {
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 6);
    } else {
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 10);
    }
    if (r.ec != std::errc()) return "null";
    return std::string(buf, r.ptr);
}

namespace {

void printString(std::string& out, const char* s) {
    out += '"';
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s ? s : ""); *p; ++p) {
        switch (*p) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (*p < 0x20) {
                    char esc[8];
                    std::snprintf(esc, sizeof esc, "\\u%04x", *p);
                    out += esc;
                } else {
                    out += static_cast<char>(*p);
                }
        }
    }
    out += '"';
}

bool printValue(std::string& out, const cJSON* item, bool formatted, int depth) {
    if (depth > 512) return false;  // far deeper than any document the products write
    const auto indent = [&](int n) {
        if (formatted) out.append(static_cast<std::size_t>(n), '\t');
    };
    switch (item->type & 0xFF) {
        case cJSON_NULL: out += "null"; return true;
        case cJSON_False: out += "false"; return true;
        case cJSON_True: out += "true"; return true;
        case cJSON_Number: out += formatJsonNumber(item->valuedouble); return true;
        case cJSON_String: printString(out, item->valuestring); return true;
        case cJSON_Raw:
            if (!item->valuestring) return false;
            out += item->valuestring;
            return true;
        case cJSON_Array: {
            out += '[';
            for (const cJSON* c = item->child; c; c = c->next) {
                if (!printValue(out, c, formatted, depth + 1)) return false;
                if (c->next) out += formatted ? ", " : ",";
            }
            out += ']';
            return true;
        }
        case cJSON_Object: {
            out += '{';
            if (formatted) out += '\n';
            for (const cJSON* c = item->child; c; c = c->next) {
                indent(depth + 1);
                printString(out, c->string);
                out += formatted ? ":\t" : ":";
                if (!printValue(out, c, formatted, depth + 1)) return false;
                if (c->next) out += ',';
                if (formatted) out += '\n';
            }
            indent(depth);
            out += '}';
            return true;
        }
        default: return false;
    }
}

}  // namespace

std::string printJson(const cJSON* json, bool formatted) {
    std::string out;
    if (!json || !printValue(out, json, formatted, 0)) return {};
    return out;
}

JsonPtr parseJson(const char* text, std::size_t size) {
    if (!text) return nullptr;
    const std::size_t len = strnlen(text, size);
    return JsonPtr(cJSON_ParseWithLength(text, len));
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
