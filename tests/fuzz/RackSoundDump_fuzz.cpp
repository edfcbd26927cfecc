// Feeds arbitrary and patched Sound bodies to the parser. A refused body changes nothing; an
// accepted one sets only device parameters, names and waveforms the sound owns, agrees with the
// bank-list summary, and builds again into a body the parser accepts.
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
        SysexBytes body = soundBody(soundFuzzModel(), kMapping);
        if (body.empty()) __builtin_trap();
        return body;
    }();
    return body;
}

bool ownedBySound(std::int32_t id) {
    return id == kSoundNumLayers || (id >= kSoundPitchTable && id <= kSoundFinderCat) ||
           kLayerParams.contains(id) || (id >= kSFXModSource && id <= kSFXInsertFXParam32) ||
           id == kSoundName || (id >= kLayer1Name && id <= kLayer16Name) ||
           (id >= kLayer1Waveform && id <= kLayer16Waveform);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> body = fuzzDumpBody(data, size, validBody());

    ReceivedDump received;
    auto& [model, links, kept] = received;
    const bool ok = parseSoundDump(body.data(), body.size(), model, kMapping, links, kept);
    const auto summary = readSoundSummary(body.data(), body.size());
    if (ok != summary.has_value()) __builtin_trap();
    if (!ok) {
        if (model.applied != 0 || links.changes != 0 ||
            kept.soundCommon != PreservedDumpBytes{}.soundCommon)
            __builtin_trap();
        return 0;
    }
    for (std::int32_t id : model.touched)
        if (!ownedBySound(id)) __builtin_trap();
    if (summary->layers != model.plain[kSoundNumLayers] || summary->layers < 1 ||
        summary->layers > 16 || summary->category > 38)
        __builtin_trap();

    SysexBytes again;
    buildSoundDump(again, {}, model, kMapping, kept);
    const SysexBytes rebuilt = bodyOfDump(again);
    EffectTestModel reread = emptyRackModel();
    if (!parseSoundDump(rebuilt.data(), rebuilt.size(), reread, kMapping, links, kept))
        __builtin_trap();
    return 0;
}
