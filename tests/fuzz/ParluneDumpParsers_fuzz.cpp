// Feeds arbitrary and patched bodies to the keyboard's parsers; the first byte picks the parser
// (System, drum kit, sound, links text), the rest is a body as DumpFuzzInput makes it. A refused
// body changes nothing; slot mode accepts exactly what model mode accepts; an accepted body,
// written again from the model, is accepted again.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "DumpFuzzInput.h"
#include "device/InsertFXBlockMapping.h"
#include "keyboard/ParlunePlug.h"
#include "keyboard/ParluneReceive.h"
#include "keyboard/ParluneSysex.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the model's present state out as the bodies the parsers read. The same writers serve
// twice: for the valid bodies that get patched, and for the snapshots that show whether a refused
// body changed anything.
class FuzzPlug : public parlune::DummyPlug {
public:
    Bytes systemBody() {
        // The buffer has its full length, zeroed, before the record is written into it in place.
        Bytes body(parlune::kSystemChunkLength);
        writeChunkRecord(parlune::systemParamMap, "GBL1", *this, body.data(), body.size());
        return body;
    }
    Bytes drumKitBody() {
        // One algorithm index sets both the insert effect length given to the kit chunk and the
        // chunk appended behind it, so the two must come from the same reading.
        const int algorithm = insertFXAlgorithmIndex(plainValue(parlune::kKFXInsertFXAlgo));
        Bytes body;
        appendDrumKitChunk(body, parlune::kKeyboardDrumKitLayout, *this, {},
                           static_cast<std::uint32_t>(insertFXChunkLength(algorithm)));
        appendInsertFXChunk(body, algorithm, parlune::kKitInsertFXIds, *this,
                            InsertFXBlockMapping(performanceIFX));
        return body;
    }
    Bytes soundBody() {
        // The kept bytes are part of the body, so a refused sound that altered them shows up as a
        // difference too.
        return buildSoundBody(parlune::kKeyboardSoundLayout, *this, InsertFXBlockMapping(soundIFX),
                              keptBytes.soundCommon, keptBytes.layers);
    }
    std::string links() { return linkContainerText(parlune::kSoundLinkLayout, layerLinks()); }
};

FuzzPlug& model() {
    // One model serves the whole run, so each input starts from the state the last accepted body
    // left.
    static FuzzPlug plug;
    return plug;
}

const Bytes& validBody(int parser) {
    // All four bodies are built on the first call, which comes before any parse. Building one only
    // when its parser is first picked would capture values that earlier inputs had set.
    static const Bytes system = model().systemBody();
    static const Bytes kit = model().drumKitBody();
    static const Bytes sound = model().soundBody();
    static const Bytes links = [] {
        const std::string text = model().links();
        return Bytes(text.begin(), text.end());
    }();
    switch (parser) {
        case 0:
            return system;
        case 1:
            return kit;
        case 2:
            return sound;
        default:
            return links;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int parser = data[0] & 3;
    // For example, the input 02 01 00 05 7F picks the sound parser; 01 is odd, so 7F is written at
    // offset 5 of the valid sound body. An input of one byte gives an empty body.
    const Bytes body = fuzzDumpBody(data + 1, size - 1, validBody(parser));
    FuzzPlug& plug = model();

    switch (parser) {
        case 0: {
            const Bytes before = plug.systemBody();
            const bool ok = plug.parseSystemDump(body.data(), body.size());
            if (!ok && plug.systemBody() != before) __builtin_trap();
            if (ok) {
                // Only acceptance is checked, not equality with the input: this body is written
                // from what the model took over.
                const Bytes again = plug.systemBody();
                if (!plug.parseSystemDump(again.data(), again.size())) __builtin_trap();
            }
            break;
        }
        case 1: {
            BankSound slot;
            const bool inSlot = plug.parseDrumKitDump(body.data(), body.size(), &slot);
            const Bytes before = plug.drumKitBody();
            const bool ok = plug.parseDrumKitDump(body.data(), body.size());
            if (ok != inSlot) __builtin_trap();
            if (!ok && plug.drumKitBody() != before) __builtin_trap();
            if (ok) {
                // Both verdicts agree by now, so the slot has been filled.
                if (!slot.isDrumKit || slot.layers != 0 || slot.category >= kMaxFinderCategory)
                    __builtin_trap();
                const Bytes again = plug.drumKitBody();
                if (!plug.parseDrumKitDump(again.data(), again.size())) __builtin_trap();
            }
            break;
        }
        case 2: {
            BankSound slot;
            const bool inSlot = plug.parseSoundDump(body.data(), body.size(), &slot);
            const Bytes before = plug.soundBody();
            const bool ok = plug.parseSoundDump(body.data(), body.size());
            if (ok != inSlot) __builtin_trap();
            if (!ok && plug.soundBody() != before) __builtin_trap();
            if (ok) {
                // This ties the two modes together: the slot's layer count must match the one the
                // model has just taken over.
                if (slot.isDrumKit || slot.layers < 1 || slot.layers > kSoundMaxLayers ||
                    slot.layers != static_cast<int>(plug.plainValue(parlune::kSoundNumLayers)))
                    __builtin_trap();
                const Bytes again = plug.soundBody();
                if (!plug.parseSoundDump(again.data(), again.size())) __builtin_trap();
            }
            break;
        }
        default: {
            const std::string before = plug.links();
            // The view carries the length, since the body has no closing zero.
            const bool ok = plug.parseLinksJson(
                std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
            if (!ok && plug.links() != before) __builtin_trap();
            break;
        }
    }
    return 0;
}
