/*
 * Turns raw device values into display text and finds sound and wave names in JSON trees. Note,
 * bus and pitch-bend texts come from fixed tables; note and bus values are wrapped to the table
 * size first, while a bend index outside its list gives null. The name look-ups walk a tree in
 * document order and return the first match, or an empty string. Layer columns reuse the note
 * names, and nothing here keeps state between calls.
 */
#include "device/DeviceTexts.h"

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "device/ParamTableSupport.h"

namespace {

constexpr std::array<const char*, 12> kNoteNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                    "F#", "G",  "G#", "A",  "A#", "B"};

constexpr std::array<const char*, 6> kFXBusShort = {"Ins",   "Chor",  "Rev L",
                                                    "Rev M", "Rev W", "Dry"};
constexpr std::array<const char*, 6> kFXBusLong = {"Insert",        "Chorus",     "Light Reverb",
                                                   "Medium Reverb", "Wet Reverb", "Dry"};

// Both lists have OFF at index 12 and mirror each other around it: index 14 reads "2 UP" here and
// "2 DOWN" in the other.
constexpr std::array<const char*, 25> kBendDown = {
    "12 DOWN", "11 DOWN", "10 DOWN", "9 DOWN", "8 DOWN", "7 DOWN", "6 DOWN", "5 DOWN", "4 DOWN",
    "3 DOWN",  "2 DOWN",  "1 DOWN",  "OFF",    "1 UP",   "2 UP",   "3 UP",   "4 UP",   "5 UP",
    "6 UP",    "7 UP",    "8 UP",    "9 UP",   "10 UP",  "11 UP",  "12 UP"};
constexpr std::array<const char*, 25> kBendUp = {
    "12 UP",  "11 UP",  "10 UP",  "9 UP",   "8 UP",    "7 UP",    "6 UP",   "5 UP",   "4 UP",
    "3 UP",   "2 UP",   "1 UP",   "OFF",    "1 DOWN",  "2 DOWN",  "3 DOWN", "4 DOWN", "5 DOWN",
    "6 DOWN", "7 DOWN", "8 DOWN", "9 DOWN", "10 DOWN", "11 DOWN", "12 DOWN"};

// The value modulo `count`, never negative.
std::size_t wrapped(std::int32_t value, std::size_t count) {
    const auto n = static_cast<std::int64_t>(count);
    // In C++ % keeps the dividend's sign, so -1 % 12 is -1; adding 12 gives 11, the index of B.
    // The second % brings 9 + 12 back to 9.
    return static_cast<std::size_t>(((value % n) + n) % n);
}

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
        // Tested after each digit, so a long run stops before the 64-bit sum can overflow.
        if (number > INT32_MAX) return std::nullopt;
    }
    return number;
}

bool isNumberEqualTo(const cJSON* item, double value) {
    // The null test also covers a drum kit object without members, whose first child is null.
    return item && cJSON_IsNumber(item) && item->valuedouble == value;
}

}  // namespace

std::string noteName(std::int32_t note) {
    // Floor division keeps notes below 0 on the same scale.
    const std::int32_t octave = (note >= 0 ? note / 12 : (note - 11) / 12) - 1;
    return std::string(kNoteNames[wrapped(note, 12)]) + std::to_string(octave);
}

const char* fxBusName(std::int32_t bus, bool shortForm) {
    return (shortForm ? kFXBusShort : kFXBusLong)[wrapped(bus, 6)];
}

const char* pitchBendRangeText(bool upList, std::int32_t index) {
    if (index < 0 || index >= 25) return nullptr;
    return (upList ? kBendUp : kBendDown)[static_cast<std::size_t>(index)];
}

std::string factoryProgramName(const cJSON* factoryBanks, std::int32_t bank, std::int32_t program) {
    if (!cJSON_IsObject(factoryBanks)) return {};
    for (const cJSON* bankItem = factoryBanks->child; bankItem; bankItem = bankItem->next) {
        // A name without digits gives an empty optional, which is unequal to any bank. The search
        // goes on after a matching bank that lacks the program, so several members may share one
        // number.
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
    // Summed as double because the high part times 65536 can exceed 32 bits: waveLo 5 and waveHi 2
    // give 131077.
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

std::optional<std::string> layerColumnText(std::int32_t column, std::int32_t n) {
    const std::span<const ParamRowSpec> columns = layerParamColumns();
    if (column < 0 || static_cast<std::size_t>(column) >= columns.size()) return std::nullopt;
    const std::string_view identifier = columns[static_cast<std::size_t>(column)].identifier;
    // Columns are recognised by identifier, not by position. With n = 60, TrigCtrl gives "CC60"
    // and KbdLoThresh gives "C4".
    if (identifier == "TrigCtrl") return "CC" + std::to_string(n);
    for (const std::string_view keyColumn :
         {"KbdLoThresh", "KbdHiThresh", "Filt1Breakpoint", "Filt2Breakpoint", "RoloffKey"})
        if (identifier == keyColumn) return noteName(n);
    return std::nullopt;
}
