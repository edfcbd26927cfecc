#pragma once
// The 40 insert-effect algorithms the products share: per algorithm its name, its parameters (name,
// unit, range, default, display code), where its parameters start in the 801-row parameter
// table, and the order in which the device records hold them; plus the value texts of the
// display codes.
//
// The performance and the sound insert effect run the same algorithms. The device only knows 32
// generic parameters per side whose meaning depends on the selected algorithm; the model keeps
// every parameter of every algorithm as one row of an 801-row table (parameter p of algorithm a
// is row first(a) + p), so each has its own name, range and display format.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/ParamInfo.h"
#include "device/DumpInsertFX.h"
#include "device/DumpRecord.h"

// ---- Insert-effect blocks --------------------------------------------------------------------
// Each side keeps the last value of every parameter of every one of the 40 algorithms: parameter
// p (0-based) of algorithm a is row insertFXAlgorithmStart(a) + p of the side's 801-row block.

inline constexpr std::int32_t kNumInsertFXAlgorithms = kInsertFXAlgorithmCount;
inline constexpr std::int32_t kInsertFXBlockSize = 801;
inline constexpr std::array<std::int32_t, kNumInsertFXAlgorithms> kInsertFXParamCounts = {
    12, 21, 21, 21, 12, 12, 21, 21, 17, 5,  13, 13, 15, 13, 12, 14, 13, 16, 16, 22,
    23, 22, 25, 23, 26, 27, 26, 13, 19, 31, 16, 20, 25, 32, 14, 31, 31, 32, 23, 32};

// First block row of an algorithm (0-39): the sum of the counts of all earlier algorithms.
constexpr std::int32_t insertFXAlgorithmStart(std::int32_t algorithm) {
    std::int32_t start = 0;
    for (std::int32_t a = 0; a < algorithm && a < kNumInsertFXAlgorithms; ++a)
        start += kInsertFXParamCounts[static_cast<std::size_t>(a)];
    return start;
}

// Id of parameter `param` (0-based) of `algorithm` (0-39) in the block whose first id (that of
// algorithm 0's first parameter) is `blockFirst`, or -1 when the algorithm has no such parameter.
constexpr std::int32_t insertFXParamId(std::int32_t blockFirst, std::int32_t algorithm,
                                       std::int32_t param) {
    if (algorithm < 0 || algorithm >= kNumInsertFXAlgorithms || param < 0 ||
        param >= kInsertFXParamCounts[static_cast<std::size_t>(algorithm)])
        return -1;
    return blockFirst + insertFXAlgorithmStart(algorithm) + param;
}

static_assert(insertFXAlgorithmStart(kNumInsertFXAlgorithms) == kInsertFXBlockSize);

// Generic parameters per side (the device's 32 insert-effect parameter slots); no algorithm has
// more parameters than this.
inline constexpr std::int32_t kNumInsertFXGenericParams = kInsertFXGenericParameters;

// Display codes 0-39 select how a parameter's plain value is shown (insertFXDisplayCodeText).
inline constexpr std::int32_t kNumInsertFXDisplayCodes = 40;

// One parameter of an algorithm. Every parameter is an integer (kind 4) except the two-state
// ones (kind 6), whose unit text names the two states.
struct InsertFXParamSpec {
    const char* name;
    const char* unit;  // "" when none
    std::int16_t min;
    std::int16_t max;
    std::int16_t value;  // default plain value
    std::int8_t displayCode;
    bool twoState = false;
};

struct InsertFXAlgorithm {
    const char* name;
    std::int32_t count;  // number of parameters, 5-32
    std::int32_t first;  // first row in the parameter table: the sum of the earlier counts
    std::span<const InsertFXParamSpec> params;  // `count` entries
    // Entry j is the slot of parameter j in the device records; empty: parameter j is in slot j.
    std::span<const std::int8_t> order;
};

// The algorithm table, indexed by the device's algorithm number 0-39.
const std::array<InsertFXAlgorithm, kNumInsertFXAlgorithms>& insertFXAlgorithms();

// The parameter table: 801 rows in algorithm order, in the layout of the device-parameter table,
// with the normalised default of every row filled in. Built on first use (thread-safe).
const std::array<ParamInfo, kInsertFXBlockSize>& insertFXParamInfo();

// Algorithm queries. An algorithm outside 0-39 (the sound's "no algorithm", -1, included) has
// no row: the name is "" and every number 0.
const char* getInsertFXAlgorithmName(std::int32_t algorithm);
std::int32_t getInsertFXParamCount(std::int32_t algorithm);
std::int32_t getInsertFXAlgorithmStart(std::int32_t algorithm);
// Display code of parameter n (taken modulo the count) of an algorithm; 0 for a negative n.
std::int32_t getInsertFXDisplayCode(std::int32_t algorithm, std::int32_t n);

// Between a parameter's index and its slot in the device records, for algorithms with an order
// list. Forward (inverse false): list[p] for 0 <= p < count. Inverse: for p from 0 to the
// largest entry of the list, the first position whose entry is p, or -1 when none is. Every
// other case (no list, algorithm outside 0-39, p outside those ranges) answers p.
std::int32_t mapInsertFXParamOrder(std::int32_t algorithm, std::int32_t p, bool inverse);

// The algorithm a row of the parameter table belongs to (the highest algorithm whose first row
// is not greater), or -1 outside 0..800.
std::int32_t insertFXAlgorithmOfRow(std::int32_t row);

// Value text of a plain value under a display code; `unit` is the row's unit text (codes 0 and
// 7 print it). Nothing for a code outside 0-39 or a value outside a code's label list.
std::optional<std::string> insertFXDisplayCodeText(std::int32_t code, float plain,
                                                   const char* unit);

// Value text of parameter `index` of `algorithm` for a plain value, by the parameter's display
// code, written into `text` (at most `size` bytes, always terminated). Answers false and leaves
// `text` untouched when the algorithm is outside 0-39, the index outside its parameters or the
// value has no text.
bool formatInsertFXParamValue(std::int32_t algorithm, std::int32_t index, float plain, char* text,
                              std::size_t size);
