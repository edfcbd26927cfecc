#pragma once
// The fuzz targets' assertion: a broken property stops the run at once, as a crash that the
// fuzzer keeps the input of.

namespace fuzztest {

inline void check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace fuzztest
