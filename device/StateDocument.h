#pragma once
// The members a device model adds to its state document beside the value blocks: link words,
// flag groups, the layers' waves, kept dump bytes and names. Writers add one member to an
// object; readers take what they can and leave the target as it is when the member is missing
// or of another type, so a document of an older or damaged shape loads what it holds.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/JsonText.h"
#include "device/LayerWaveform.h"
#include "kit/vst2/AEffect.h"

// An element or member value as an integer, when it is a finite number that fits in a double's
// exact range (|value| <= 9e15; a fraction is cut toward zero).
bool stateInteger(const cJSON* item, std::int64_t& value);

// ---- Links -------------------------------------------------------------------------------------

// The link words (32 flags each) as an array of signed 32-bit integers.
void writeLinkWords(cJSON* parent, const char* name, std::span<const std::uint32_t> words);
// The first maxWords elements of the array member as words (an element that is no integer
// gives 0); nothing when the member is no array.
std::optional<std::vector<std::uint32_t>> readLinkWords(const cJSON* parent, const char* name,
                                                        std::size_t maxWords);

// Up to 32 flags as the bits of one integer: flag n in bit n.
template <class Flags, class Load>
std::uint32_t packFlagBits(const Flags& flags, Load load) {
    std::uint32_t bits = 0;
    for (std::size_t n = 0; n < flags.size() && n < 32; ++n)
        if (load(flags[n])) bits |= 1u << n;
    return bits;
}
// Each flag from its bit of the integer member; false, leaving the flags, when the member is
// no integer.
template <class Flags, class Store>
bool readFlagBits(const cJSON* parent, const char* name, Flags& flags, Store store) {
    std::int64_t bits = 0;
    if (!stateInteger(cJSON_GetObjectItem(parent, name), bits)) return false;
    for (std::size_t n = 0; n < flags.size() && n < 32; ++n)
        store(flags[n], ((bits >> n) & 1) != 0);
    return true;
}

// ---- Waves -------------------------------------------------------------------------------------

// How a document writes a wave code: the rack's as the unsigned number, the keyboard's as the
// signed 32-bit integer of the same bits (a waveHi of 0x8000 or more gives a negative value).
enum class WaveCodeForm { Unsigned, Signed };

// One member per layer in layer order: key the wave's name, value its code (waveHi * 65536 +
// waveLo) in the given form. Two layers playing the same wave give two members of the same key:
// the order, not the key, carries the layer.
void writeWaves(cJSON* parent, const char* name, std::span<const LayerWaveform> waves,
                WaveCodeForm form = WaveCodeForm::Unsigned);
// Member i (up to waves.size()) sets layer i's name to its key and its wave to the code's low
// and high 16 bits (a negative code is read as its 32-bit pattern); a member that is no integer
// leaves its layer as it is.
void readWaves(const cJSON* parent, const char* name, std::span<LayerWaveform> waves);

// ---- Kept bytes --------------------------------------------------------------------------------

// Bytes as an array of integers.
void writeByteArray(cJSON* parent, const char* name, std::span<const std::uint8_t> bytes);
// Fills every byte from its element (the low 8 bits; a missing element or one that is no
// integer gives 0); false, leaving the bytes, when the member is no array.
bool readByteArray(const cJSON* parent, const char* name, std::span<std::uint8_t> bytes);

// Rows of bytes as an array of arrays.
template <std::size_t N, std::size_t M>
void writeByteRows(cJSON* parent, const char* name,
                   const std::array<std::array<std::uint8_t, N>, M>& rows) {
    cJSON* array = cJSON_AddArrayToObject(parent, name);
    for (const auto& row : rows) {
        cJSON* element = cJSON_CreateArray();
        for (const std::uint8_t byte : row) cJSON_AddItemToArray(element, cJSON_CreateNumber(byte));
        cJSON_AddItemToArray(array, element);
    }
}
// One row: its bytes as readByteArray reads them, all 0 when the row is no array.
void readByteRow(const cJSON* row, std::span<std::uint8_t> bytes);
// Every row from its element as readByteArray does, a missing row or one that is no array
// giving zeros; the rows stay as they are when the member is no array.
template <std::size_t N, std::size_t M>
void readByteRows(const cJSON* parent, const char* name,
                  std::array<std::array<std::uint8_t, N>, M>& rows) {
    const cJSON* array = cJSON_GetObjectItem(parent, name);
    if (!cJSON_IsArray(array)) return;
    for (std::size_t r = 0; r < M; ++r)
        readByteRow(cJSON_GetArrayItem(array, static_cast<int>(r)), rows[r]);
}

// ---- Names -------------------------------------------------------------------------------------

// A string member into a buffer of `size` bytes: cut to size - 1 bytes and terminated. The
// buffer stays as it is when the member is no string.
void readName(const cJSON* parent, const char* name, char* buffer, std::size_t size);

// Names held in zero-terminated buffers (each element has data() and size(), the buffer's
// bytes), as an array of strings.
template <class Names>
void writeNameArray(cJSON* parent, const char* name, const Names& names) {
    cJSON* array = cJSON_AddArrayToObject(parent, name);
    for (const auto& text : names) cJSON_AddItemToArray(array, cJSON_CreateString(text.data()));
}
// Element i (up to the number of names) into name i, cut to its buffer's size - 1 bytes; an
// element that is no string leaves its name.
template <class Names>
void readNameArray(const cJSON* parent, const char* name, Names&& names) {
    const cJSON* array = cJSON_GetObjectItem(parent, name);
    if (!cJSON_IsArray(array)) return;
    std::size_t i = 0;
    for (const cJSON* item = array->child; item && i < std::size(names); item = item->next, ++i)
        if (cJSON_IsString(item)) vstCopyText(names[i].data(), names[i].size(), item->valuestring);
}
