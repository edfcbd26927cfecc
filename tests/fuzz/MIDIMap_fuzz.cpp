// Feeds arbitrary bytes as a stored "MIDIMap" text: every entry read must be a parameter id or
// -1, and a table written back must read the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "device/MIDIMap.h"

using fuzztest::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks the product's parameter count: the rack's, the keyboard's or a small
    // one that most numbers fall outside of.
    constexpr std::int32_t kCounts[] = {3126, 2308, 40};
    if (size == 0) return 0;
    const std::int32_t numParams = kCounts[data[0] % 3];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const MIDIMap::Table table = MIDIMap::parseTable(text, numParams);
    for (const std::int32_t id : table) check(id == -1 || (id >= 0 && id < numParams));
    check(MIDIMap::parseTable(MIDIMap::formatTable(table), numParams) == table);
    return 0;
}
