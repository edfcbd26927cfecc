/*
 * Writes and reads single members of a cJSON state document: flag words, waves, byte arrays and
 * names. Writers attach the new array or object to its parent before filling it, so the parent's
 * tree owns it from the start. Readers of numbers go through stateInteger, so one bad element
 * becomes 0 or is skipped and the rest still loads.
 */
#include "device/StateDocument.h"

#include <algorithm>
#include <cmath>

bool stateInteger(const cJSON* item, std::int64_t& value) {
    // The finite test is needed beside the range test: a NaN compares false with any limit and
    // would reach the cast, which is undefined for it.
    if (!cJSON_IsNumber(item) || !std::isfinite(item->valuedouble) ||
        std::fabs(item->valuedouble) > 9.0e15)
        return false;
    value = static_cast<std::int64_t>(item->valuedouble);
    return true;
}

// A word of 0xFFFFFFFF is written as -1, and readLinkWords turns -1 back into the same 32 bits.
void writeLinkWords(cJSON* parent, const char* name, std::span<const std::uint32_t> words) {
    cJSON* array = cJSON_AddArrayToObject(parent, name);
    for (const std::uint32_t word : words)
        cJSON_AddItemToArray(array, cJSON_CreateNumber(static_cast<std::int32_t>(word)));
}

std::optional<std::vector<std::uint32_t>> readLinkWords(const cJSON* parent, const char* name,
                                                        std::size_t maxWords) {
    const cJSON* array = cJSON_GetObjectItem(parent, name);
    if (!cJSON_IsArray(array)) return std::nullopt;
    std::vector<std::uint32_t> words;
    for (const cJSON* item = array->child; item && words.size() < maxWords; item = item->next) {
        std::int64_t value = 0;
        words.push_back(stateInteger(item, value) ? static_cast<std::uint32_t>(value) : 0u);
    }
    return words;
}

void writeWaves(cJSON* parent, const char* name, std::span<const LayerWaveform> waves,
                WaveCodeForm form) {
    cJSON* object = cJSON_AddObjectToObject(parent, name);
    for (const LayerWaveform& wave : waves) {
        const std::uint32_t code = wave.code();
        // For waveHi 0x8000 and waveLo 1 the unsigned form is 2147483649 and the signed form
        // -2147483647. The masks in readWaves take the same two halves from either, so it needs no
        // form argument.
        const double value = form == WaveCodeForm::Signed
                                 ? static_cast<double>(static_cast<std::int32_t>(code))
                                 : static_cast<double>(code);
        cJSON_AddItemToObject(object, wave.name.c_str(), cJSON_CreateNumber(value));
    }
}

void readWaves(const cJSON* parent, const char* name, std::span<LayerWaveform> waves) {
    const cJSON* object = cJSON_GetObjectItem(parent, name);
    if (!cJSON_IsObject(object)) return;
    std::size_t layer = 0;
    // Walks the members by position, since a lookup by key would find only the first of two layers
    // that play the same wave.
    for (const cJSON* item = object->child; item && layer < waves.size(); item = item->next) {
        std::int64_t code = 0;
        if (!stateInteger(item, code)) {
            ++layer;  // a member that is no wave code leaves its layer as it is
            continue;
        }
        LayerWaveform& wave = waves[layer++];
        wave.name = item->string ? item->string : "";
        wave.waveLo = static_cast<std::int32_t>(code & 0xFFFF);
        wave.waveHi = static_cast<std::int32_t>((code >> 16) & 0xFFFF);
    }
}

void writeByteArray(cJSON* parent, const char* name, std::span<const std::uint8_t> bytes) {
    cJSON* array = cJSON_AddArrayToObject(parent, name);
    for (const std::uint8_t byte : bytes) cJSON_AddItemToArray(array, cJSON_CreateNumber(byte));
}

void readByteRow(const cJSON* row, std::span<std::uint8_t> bytes) {
    if (!cJSON_IsArray(row)) {
        std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
        return;
    }
    const cJSON* item = row->child;
    for (std::uint8_t& byte : bytes) {
        std::int64_t value = 0;
        // When the elements run out, item stays null, which is no number, so the remaining bytes
        // become 0. A value of 300 is stored as 44.
        byte = stateInteger(item, value) ? static_cast<std::uint8_t>(value & 0xFF) : 0;
        if (item) item = item->next;
    }
}

bool readByteArray(const cJSON* parent, const char* name, std::span<std::uint8_t> bytes) {
    const cJSON* array = cJSON_GetObjectItem(parent, name);
    if (!cJSON_IsArray(array)) return false;
    readByteRow(array, bytes);
    return true;
}

void readName(const cJSON* parent, const char* name, char* buffer, std::size_t size) {
    const cJSON* item = cJSON_GetObjectItem(parent, name);
    if (cJSON_IsString(item)) vstCopyText(buffer, size, item->valuestring);
}
