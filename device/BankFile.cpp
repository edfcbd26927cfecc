// Bank records and the bank file: one JSON text, printed formatted and followed by a zero byte.
//
//   {"banks": [{"num", "name", "sounds": [...], "performances": [...]}, ...]}
//   sound:       "bank", "prog", "name", "layers", "category", "hasFX", "isDrumKit", "data"
//   performance: "bank", "prog", "name", "data"
//
// Members are read without regard to case. A file is taken whole or not at all: a list built from
// part of a file would be written back over the whole file when the device id is given up.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "device/Banks.h"

namespace {

constexpr int kMaxBankNumber = 127;  // bank numbers are 7-bit address bytes
constexpr std::size_t kTypeByteOffset = 5;
constexpr std::uint8_t kDumpTypeByte = 2;

// A number member in [low, high], truncated toward zero into `out`. An absent member leaves
// `out` as it is; one of another type or out of range is refused.
bool readNumber(const cJSON* object, const char* key, double low, double high, int& out) {
    const cJSON* item = jsonMember(object, key);
    if (!item) return true;
    if (!cJSON_IsNumber(item) || !(item->valuedouble >= low && item->valuedouble <= high))
        return false;
    out = static_cast<int>(item->valuedouble);
    return true;
}

bool readText(const cJSON* object, const char* key, std::string& out) {
    const cJSON* item = jsonMember(object, key);
    if (!item) return true;
    if (!cJSON_IsString(item)) return false;
    out = item->valuestring;
    return true;
}

// Written as true/false; read as true unless the value is false.
bool readFlag(const cJSON* object, const char* key) {
    return !cJSON_IsFalse(jsonMember(object, key));
}

// The slot's place: its bank (a bank number) and its program (a slot of that kind).
bool readPlace(const cJSON* object, int slotCount, std::uint8_t& bank, std::uint8_t& prog) {
    int b = 0;
    int p = 0;
    if (!readNumber(object, "bank", 0, kMaxBankNumber, b) ||
        !readNumber(object, "prog", 0, slotCount - 1, p))
        return false;
    bank = static_cast<std::uint8_t>(b);
    prog = static_cast<std::uint8_t>(p);
    return true;
}

// The stored message: an array of byte values. Its type byte is always stored as 2, whatever
// dump type the device sent.
bool readData(const cJSON* object, std::vector<std::uint8_t>& out) {
    const cJSON* array = jsonMember(object, "data");
    std::vector<std::uint8_t> data;
    if (array) {
        if (!cJSON_IsArray(array)) return false;
        data.reserve(static_cast<std::size_t>(cJSON_GetArraySize(array)));
        for (const cJSON* item = array->child; item; item = item->next) {
            if (!cJSON_IsNumber(item) || !(item->valuedouble >= 0 && item->valuedouble <= 255))
                return false;
            data.push_back(static_cast<std::uint8_t>(item->valuedouble));
        }
    }
    if (data.size() > kTypeByteOffset) data[kTypeByteOffset] = kDumpTypeByte;
    out = std::move(data);
    return true;
}

void addPlace(cJSON* object, std::uint8_t bank, std::uint8_t prog, const std::string& name) {
    cJSON_AddNumberToObject(object, "bank", bank);
    cJSON_AddNumberToObject(object, "prog", prog);
    cJSON_AddStringToObject(object, "name", name.c_str());
}

void addData(cJSON* object, const std::vector<std::uint8_t>& data) {
    cJSON* array = cJSON_AddArrayToObject(object, "data");
    if (!array) return;
    for (const std::uint8_t byte : data) cJSON_AddItemToArray(array, cJSON_CreateNumber(byte));
}

// Reads the array member `key` of slot objects, at most `slotCount` of them, into `slots`.
template <class Slot>
bool readSlots(const cJSON* bank, const char* key, int slotCount, std::vector<Slot>& slots) {
    const cJSON* array = jsonMember(bank, key);
    std::vector<Slot> read;
    if (array) {
        if (!cJSON_IsArray(array) || cJSON_GetArraySize(array) > slotCount) return false;
        read.resize(static_cast<std::size_t>(cJSON_GetArraySize(array)));
        std::size_t n = 0;
        for (const cJSON* item = array->child; item; item = item->next, ++n) {
            if (!cJSON_IsObject(item) || !read[n].fromJSON(item, slotCount)) return false;
        }
    }
    slots = std::move(read);
    return true;
}

}  // namespace

// ---- BankSound ----

void BankSound::clear() {
    name.clear();
    layers = 0;
    category = 0;
    hasFX = false;
    isDrumKit = false;
    data.clear();
}

JsonPtr BankSound::toJSON() const {
    JsonPtr object(cJSON_CreateObject());
    if (!object) return object;
    addPlace(object.get(), bank, prog, name);
    cJSON_AddNumberToObject(object.get(), "layers", layers);
    cJSON_AddNumberToObject(object.get(), "category", category);
    cJSON_AddBoolToObject(object.get(), "hasFX", hasFX);
    cJSON_AddBoolToObject(object.get(), "isDrumKit", isDrumKit);
    addData(object.get(), data);
    return object;
}

bool BankSound::fromJSON(const cJSON* object, int slotCount) {
    BankSound read;
    if (!cJSON_IsObject(object) || !readPlace(object, slotCount, read.bank, read.prog) ||
        !readText(object, "name", read.name) ||
        !readNumber(object, "layers", INT32_MIN, INT32_MAX, read.layers) ||
        !readNumber(object, "category", INT32_MIN, INT32_MAX, read.category) ||
        !readData(object, read.data))
        return false;
    read.hasFX = readFlag(object, "hasFX");
    read.isDrumKit = readFlag(object, "isDrumKit");
    *this = std::move(read);
    return true;
}

// ---- BankPerformance ----

void BankPerformance::clear() {
    name.clear();
    data.clear();
}

JsonPtr BankPerformance::toJSON() const {
    JsonPtr object(cJSON_CreateObject());
    if (!object) return object;
    addPlace(object.get(), bank, prog, name);
    addData(object.get(), data);
    return object;
}

bool BankPerformance::fromJSON(const cJSON* object, int slotCount) {
    BankPerformance read;
    if (!cJSON_IsObject(object) || !readPlace(object, slotCount, read.bank, read.prog) ||
        !readText(object, "name", read.name) || !readData(object, read.data))
        return false;
    *this = std::move(read);
    return true;
}

// ---- Bank ----

Bank::Bank(int number, std::string name, int soundSlots, int performanceSlots)
    : number(number), name(std::move(name)) {
    const auto bankByte = static_cast<std::uint8_t>(number);
    for (int p = 0; p < soundSlots; ++p)
        sounds.emplace_back(bankByte, static_cast<std::uint8_t>(p));
    for (int p = 0; p < performanceSlots; ++p)
        performances.emplace_back(bankByte, static_cast<std::uint8_t>(p));
}

void Bank::clearEntries() {
    for (BankSound& sound : sounds) sound.clear();
    for (BankPerformance& performance : performances) performance.clear();
}

JsonPtr Bank::toJSON(bool withPerformances) const {
    JsonPtr object(cJSON_CreateObject());
    if (!object) return object;
    cJSON_AddNumberToObject(object.get(), "num", number);
    cJSON_AddStringToObject(object.get(), "name", name.c_str());
    if (cJSON* array = cJSON_AddArrayToObject(object.get(), "sounds"))
        for (const BankSound& s : sounds) cJSON_AddItemToArray(array, s.toJSON().release());
    if (withPerformances) {
        if (cJSON* array = cJSON_AddArrayToObject(object.get(), "performances"))
            for (const BankPerformance& p : performances)
                cJSON_AddItemToArray(array, p.toJSON().release());
    }
    return object;
}

bool Bank::fromJSON(const cJSON* object, const BankProduct& product) {
    Bank read;
    if (!cJSON_IsObject(object) || !readNumber(object, "num", 0, kMaxBankNumber, read.number) ||
        !readText(object, "name", read.name) ||
        !readSlots(object, "sounds", product.soundSlots, read.sounds))
        return false;
    // A product without performances keeps none, whatever the file holds.
    if (product.performanceSlots > 0 &&
        !readSlots(object, "performances", product.performanceSlots, read.performances))
        return false;
    *this = std::move(read);
    return true;
}

// ---- The file ----

std::string bankFileText(const BankList& banks, const BankProduct& product) {
    JsonPtr root(cJSON_CreateObject());
    cJSON* array = root ? cJSON_AddArrayToObject(root.get(), "banks") : nullptr;
    if (!array) return {};
    for (const Bank& bank : banks)
        cJSON_AddItemToArray(array, bank.toJSON(product.performanceSlots > 0).release());
    std::string text = printJson(root.get(), true);
    if (text.empty()) return text;
    text.push_back('\0');
    return text;
}

bool readBankFile(const std::uint8_t* data, std::size_t size, const BankProduct& product,
                  BankList& banks) {
    if (!data) return false;
    const JsonPtr root = parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    const cJSON* array = cJSON_IsObject(root.get()) ? jsonMember(root.get(), "banks") : nullptr;
    // One bank per bank number at most.
    if (!cJSON_IsArray(array) || cJSON_GetArraySize(array) > kMaxBankNumber + 1) return false;
    BankList read(static_cast<std::size_t>(cJSON_GetArraySize(array)));
    std::size_t n = 0;
    for (const cJSON* item = array->child; item; item = item->next, ++n)
        if (!read[n].fromJSON(item, product)) return false;
    banks = std::move(read);
    return true;
}
