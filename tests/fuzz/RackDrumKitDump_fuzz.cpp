// Feeds arbitrary and patched Drum Kit bodies to the parser, at the start and behind a prefix. A
// refused chunk changes nothing; an accepted one sets only the kit's parameters and name (and the
// performance's insert effect while the control part plays the kit), agrees with the bank-list
// summary, and builds again into a body the parser accepts.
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
        SysexBytes body = drumKitBody(drumKitFuzzModel(), kMapping);
        if (body.size() <= kDrumKitChunkLength) __builtin_trap();
        return body;
    }();
    return body;
}

bool ownedByKit(std::int32_t id) {
    return kDrumKeyParams.contains(id) || id == kDrumKitFinderCat || id == kDrumKitName ||
           (id >= kFXModSource && id <= kFXInsertFXParam32);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> body = fuzzDumpBody(data, size, validBody());
    // Odd sizes of the input also try the chunk behind a prefix, as inside a Performance.
    const std::size_t offset = size % 2 != 0 ? 5 : 0;
    if (offset != 0) body.insert(body.begin(), offset, 0x55);

    static const EffectTestModel empty = [] {
        EffectTestModel m = rackModel(0);
        routeThroughInsertEffect(m);
        return m;
    }();
    EffectTestModel model = empty;
    const bool ok = parseDrumKitDump(body.data(), body.size(), offset, model, model, kMapping);
    const auto summary = readDrumKitSummary(body.data() + offset, body.size() - offset);
    if (ok != summary.has_value()) __builtin_trap();
    if (!ok) {
        if (model.applied != 0) __builtin_trap();
        return 0;
    }
    for (std::int32_t id : model.touched)
        if (!ownedByKit(id)) __builtin_trap();
    if (summary->category > 38 || !summary->isDrumKit) __builtin_trap();

    SysexBytes again;
    buildDrumKitDump(again, {}, model, kMapping);
    const SysexBytes rebuilt = bodyOfDump(again);
    EffectTestModel reread = empty;
    if (!parseDrumKitDump(rebuilt.data(), rebuilt.size(), 0, reread, reread, kMapping))
        __builtin_trap();
    return 0;
}
