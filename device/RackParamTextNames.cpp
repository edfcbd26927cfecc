// Sound and wave names from the bank lists' numbering and the JSON resources.

#include <cstdint>
#include <optional>

#include "device/RackParamText.h"

namespace tobrace {
namespace {

// The first run of decimal digits in a member name ("ROM004" -> 4), or nothing when the name
// has none or the run does not fit a bank number.
std::optional<std::int64_t> firstNumberIn(const char* name) {
    if (!name) return std::nullopt;
    const char* p = name;
    while (*p && (*p < '0' || *p > '9')) ++p;
    if (!*p) return std::nullopt;
    std::int64_t number = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        number = number * 10 + (*p - '0');
        if (number > INT32_MAX) return std::nullopt;
    }
    return number;
}

bool isNumberEqualTo(const cJSON* item, double value) {
    return item && cJSON_IsNumber(item) && item->valuedouble == value;
}

}  // namespace

bool isUserSoundBank(std::int32_t bank) {
    return bank == 1 || (bank >= 96 && bank <= 127);
}

std::string factoryProgramName(const cJSON* factoryBanks, std::int32_t bank, std::int32_t program) {
    if (!cJSON_IsObject(factoryBanks)) return {};
    for (const cJSON* bankItem = factoryBanks->child; bankItem; bankItem = bankItem->next) {
        if (!cJSON_IsObject(bankItem) || firstNumberIn(bankItem->string) != bank) continue;
        for (const cJSON* sound = bankItem->child; sound; sound = sound->next) {
            // A drum kit is an object whose first member holds the program number.
            const cJSON* number = cJSON_IsObject(sound) ? sound->child : sound;
            if (sound->string && isNumberEqualTo(number, program)) return sound->string;
        }
    }
    return {};
}

std::string findWaveName(const cJSON* waves, std::int32_t waveLo, std::int32_t waveHi) {
    if (!cJSON_IsObject(waves)) return {};
    const double code = static_cast<double>(waveLo) + static_cast<double>(waveHi) * 65536.0;
    for (const cJSON* set = waves->child; set; set = set->next) {
        if (!cJSON_IsObject(set)) continue;
        for (const cJSON* category = set->child; category; category = category->next) {
            if (!cJSON_IsObject(category)) continue;
            for (const cJSON* wave = category->child; wave; wave = wave->next)
                if (wave->string && isNumberEqualTo(wave, code)) return wave->string;
        }
    }
    return {};
}

}  // namespace tobrace
