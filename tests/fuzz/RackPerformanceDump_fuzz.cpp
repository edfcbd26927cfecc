// Feeds arbitrary and patched Performance bodies to the parser. A refused body changes nothing;
// an accepted one sets only the performance's own parameters and names, agrees with the
// bank-list name, and builds again into a body the parser accepts.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "DumpFuzzInput.h"
#include "RackDumpFuzzBodies.h"

namespace {

using namespace rack_dump_fuzz;

const TestInsertFXMapping kMapping;

const std::vector<std::uint8_t>& validBody() {
    static const std::vector<std::uint8_t> body = [] {
        SysexBytes body = performanceBody(performanceFuzzModel(), kMapping);
        if (body.empty()) __builtin_trap();
        return body;
    }();
    return body;
}

bool ownedByPerformance(std::int32_t id) {
    return (id >= kPart1MIDIChan && id <= kFXReverbDef) || id == kDrumKitFinderCat ||
           id == kPerformanceName || id == kDrumKitName;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> body = fuzzDumpBody(data, size, validBody());

    ReceivedDump received;
    auto& [model, links, kept] = received;
    const bool ok =
        parsePerformanceDump(body.data(), body.size(), model, model, kMapping, links, kept);
    if (ok != readPerformanceName(body.data(), body.size()).has_value()) __builtin_trap();
    if (!ok) {
        if (model.applied != 0 || links.changes != 0) __builtin_trap();
        return 0;
    }
    for (std::int32_t id : model.touched)
        if (!ownedByPerformance(id)) __builtin_trap();

    SysexBytes again;
    buildPerformanceDump(again, {}, model, kMapping, kept);
    if (again.size() != 1767) __builtin_trap();
    const SysexBytes rebuilt = bodyOfDump(again);
    EffectTestModel reread = emptyRackModel();
    if (!parsePerformanceDump(rebuilt.data(), rebuilt.size(), reread, reread, kMapping, links,
                              kept))
        __builtin_trap();
    return 0;
}
