// Writes the seed corpora of the rack dump, CDIB, kit bitmap, MIDI input and user-dirs fuzz
// targets into <corpus folder>/<target>/, so that each starts from valid input instead of from
// nothing.
//
// Dumps come from the product's dump writers: the device model's defaults and edits (DummyPlug),
// and the targets' own table models with other values, in both forms DumpFuzzInput.h reads (the
// body as it stands, and patches of the body the target starts from). Every dump seed is read
// back the way its target reads it and must be accepted, else nothing is written for it and the
// run fails. MIDI input streams carry SysEx messages from the SysEx writers, whole and in pieces.
//
// Usage, from the source folder after building the fuzz configuration:
//   build/fuzz/tests/fuzz/fuzz_seeds tests/fuzz/corpus
// Existing files of other names (found inputs, regression seeds) are left alone.

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CDIBFuzzInput.h"
#include "DumpFuzzInput.h"
#include "RackDumpFuzzBodies.h"
#include "device/MidiMessages.h"
#include "editor/CDIB.h"
#include "editor/PngWriter.h"
#include "kit/gui/CBitmap.h"
#include "platform/KnownFolders.h"
#include "platform/Resources.h"
#include "platform/linux/XdgFolders.h"
#include "rack/DummyPlug.h"

namespace {

using namespace rack_dump_fuzz;
using Bytes = std::vector<std::uint8_t>;

// The mapping the dump targets parse with.
const TestInsertFXMapping kMapping;

// Collects the outcome of the whole run while it writes the files. A failure is printed and
// remembered but stops nothing, so the remaining seeds are still tried and one run reports the
// problems of them all. Both counters live here because main reads them after the last seed
// function has returned.
class CorpusWriter {
public:
    explicit CorpusWriter(std::filesystem::path root) : root_(std::move(root)) {}

    // Writes one seed to <root>/<target>/<name>. The truncating open makes a second run replace a
    // seed of the same name instead of appending to it.
    void write(std::string_view target, std::string_view name, const Bytes& bytes) {
        const std::filesystem::path folder = root_ / target;
        std::error_code error;
        // The error code is not looked at here: when the folder could not be made, opening the
        // file in it fails too, and the stream test below reports that. Passing it also selects
        // the overload that does not throw for file system errors.
        std::filesystem::create_directories(folder, error);
        std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        // Closing comes before the test because the stream buffers: a full disk may show only when
        // the last bytes are flushed, and close() records that as a failed stream state. Tested
        // earlier, such a seed would count as written.
        file.close();
        if (!file) return fail(target, name, "cannot write the file");
        ++written_;
    }
    // Copies the characters without a terminating zero, so a text seed holds just the text and can
    // end without a newline.
    void write(std::string_view target, std::string_view name, std::string_view text) {
        write(target, name, Bytes(text.begin(), text.end()));
    }
    // The lengths go in as precisions because a string_view need not end in a zero. Setting
    // failed_ is what turns the exit code into 1; nothing resets it.
    void fail(std::string_view target, std::string_view name, const char* why) {
        std::fprintf(stderr, "%.*s/%.*s: %s\n", int(target.size()), target.data(), int(name.size()),
                     name.data(), why);
        failed_ = true;
    }
    bool failed() const { return failed_; }
    int written() const { return written_; }

private:
    std::filesystem::path root_;
    bool failed_ = false;
    int written_ = 0;
};

// ---- Dump inputs (DumpFuzzInput.h) ----

// The even form: a lead byte, then the body as it stands.
Bytes wholeBodyInput(const Bytes& body) {
    // With braces this is a vector holding the one byte 0, not an empty vector. The byte is even,
    // which selects the whole-body form, so a body of 400 bytes becomes an input of 401.
    Bytes input{0};
    input.insert(input.end(), body.begin(), body.end());
    return input;
}

// The odd form: the (offset high, offset low, value) triples that turn `valid` into `wanted`,
// then the size pair when `wanted` is shorter. Nothing when `wanted` is longer: the reader can
// only patch and cut.
std::optional<Bytes> patchInput(const Bytes& valid, const Bytes& wanted) {
    // Offsets and sizes travel as two bytes. The limit on the valid body also keeps withIdleTriple
    // right, which writes that body's size itself as an offset: 0xFFFF still fits, 0x10000 would
    // be cut to 0 and patch the first byte.
    if (wanted.size() > valid.size() || valid.size() > 0xFFFF) return std::nullopt;
    Bytes input{1};
    // Only positions inside the wanted body are compared; what the valid body has beyond them is
    // cut off by the size pair. A difference at offset 0x0123 with the wanted value 0x40 gives the
    // bytes 01 23 40.
    for (std::size_t at = 0; at < wanted.size(); ++at) {
        if (wanted[at] == valid[at]) continue;
        input.insert(input.end(), {std::uint8_t(at >> 8), std::uint8_t(at), wanted[at]});
    }
    // The two extra bytes are told from a triple by the length alone: after the lead byte, whole
    // triples leave a remainder of 0 modulo 3 and triples with a size pair leave 2. Cutting to 300
    // bytes appends 01 2C.
    if (wanted.size() < valid.size())
        input.insert(input.end(), {std::uint8_t(wanted.size() >> 8), std::uint8_t(wanted.size())});
    return input;
}

// Adds a triple whose offset is the body's size, which the reader skips: the same body from an
// input of the other length parity (the drum kit target reads odd lengths behind a prefix).
Bytes withIdleTriple(Bytes input, std::size_t validSize) {
    // Four triples make 13 bytes, and 12 % 3 is 0, so there is no size pair; with one the input
    // has 15 bytes, and 14 % 3 is 2. The idle triple has to go before the pair, which must stay
    // the last two bytes. Its three bytes turn an odd length into an even one and the reverse.
    const bool sizePair = (input.size() - 1) % 3 == 2;
    const Bytes idle{std::uint8_t(validSize >> 8), std::uint8_t(validSize), 0};
    input.insert(sizePair ? input.end() - 2 : input.end(), idle.begin(), idle.end());
    return input;
}

// Whether a target accepts the body it makes of an input.
using DumpCheck = bool (*)(const Bytes& input, const Bytes& valid);

// Makes the body with the same function the fuzz target uses, then parses it into a fresh
// ReceivedDump, so nothing left by an earlier seed can influence the answer. The structured
// binding names the members of received itself, not copies.
bool soundAccepts(const Bytes& input, const Bytes& valid) {
    const Bytes body = fuzzDumpBody(input.data(), input.size(), valid);
    ReceivedDump received;
    auto& [model, links, kept] = received;
    return parseSoundDump(body.data(), body.size(), model, kMapping, links, kept);
}

// Works like soundAccepts, except that the parser takes two model arguments here and the one
// received model serves as both.
bool performanceAccepts(const Bytes& input, const Bytes& valid) {
    const Bytes body = fuzzDumpBody(input.data(), input.size(), valid);
    ReceivedDump received;
    auto& [model, links, kept] = received;
    return parsePerformanceDump(body.data(), body.size(), model, model, kMapping, links, kept);
}

// The length of the input, not of the body, decides where the chunk starts. A whole-body input for
// an even body of 400 bytes has 401 bytes, so the body moves behind five filler bytes and is
// parsed from offset 5; an input of even length is parsed from 0.
bool drumKitAccepts(const Bytes& input, const Bytes& valid) {
    Bytes body = fuzzDumpBody(input.data(), input.size(), valid);
    const std::size_t offset = input.size() % 2 != 0 ? 5 : 0;  // as the target places the chunk
    body.insert(body.begin(), offset, 0x55);
    EffectTestModel model = rackModel(0);
    routeThroughInsertEffect(model);
    return parseDrumKitDump(body.data(), body.size(), offset, model, model, kMapping);
}

// Ties a corpus folder to the body its patches refer to and to its acceptance check. The valid
// body has to equal the one the fuzz target builds for itself, since a patch stores only
// differences: against another base the same triples would give another body.
struct DumpTarget {
    const char* name;
    Bytes valid;  // the body the target patches
    DumpCheck accepts;
};

// The last step for each dump seed, whole or patched. The check gets the finished input and not
// the wanted body, so it covers the encoding as well as the dump, and a refused seed leaves no
// file behind.
void addDumpSeed(CorpusWriter& out, const DumpTarget& target, const std::string& name,
                 const Bytes& input) {
    if (!target.accepts(input, target.valid))
        return out.fail(target.name, name, "the target's parser refuses this seed");
    out.write(target.name, name, input);
}

void addWholeBody(CorpusWriter& out, const DumpTarget& target, const std::string& name,
                  const Bytes& body) {
    // Caught here because an empty body would otherwise turn into a lone lead byte, and the
    // message would blame the parser instead of the writer.
    if (body.empty()) return out.fail(target.name, name, "the dump writer made no body");
    addDumpSeed(out, target, name, wholeBodyInput(body));
}

// A patch of the target's body into `wanted`; with `bothParities` also from an input of the
// other length.
void addPatch(CorpusWriter& out, const DumpTarget& target, const std::string& name,
              const Bytes& wanted, bool bothParities = false) {
    const auto input = patchInput(target.valid, wanted);
    if (!input) return out.fail(target.name, name, "longer than the body the target patches");
    // Runs the patch through the fuzz target's own reader. If patchInput and the reader disagreed
    // about the format, the result could still be a body the parser accepts, only not the one the
    // seed's name promises; the comparison catches that before the acceptance check.
    if (fuzzDumpBody(input->data(), input->size(), target.valid) != wanted)
        return out.fail(target.name, name, "the patch does not give the body back");
    addDumpSeed(out, target, name, *input);
    // Both inputs give the same body, so only a target that looks at the input's length treats
    // them differently. The second is tried even when the first was refused.
    if (bothParities)
        addDumpSeed(out, target, name + "_other_parity",
                    withIdleTriple(*input, target.valid.size()));
}

// The same bytes with the first occurrence of a four-letter chunk tag spoilt.
Bytes withoutTag(Bytes body, std::string_view tag) {
    // Written as at + 4 <= size because size - 4 would wrap around for a body shorter than four
    // bytes. A body without the tag comes back unchanged, and the patch made from it would then be
    // the same as patch_as_built.
    for (std::size_t at = 0; at + 4 <= body.size(); ++at) {
        if (std::equal(tag.begin(), tag.end(), body.begin() + static_cast<std::ptrdiff_t>(at))) {
            // Only the fourth letter changes, \"EFX1\" to \"EFXX\" or \"DRM1\" to \"DRMX\". The
            // length and all other bytes stay, so the resulting patch is a single triple.
            body[at + 3] = 'X';
            break;
        }
    }
    return body;
}

// Moves each parameter to one end of its own range, so the values stay within what the model
// allows. Names go to their extremes as well: empty, or 30 characters, which is more than the
// sixteen the text speaks of and makes the dump writer deal with an overlong name.
void setAllValues(EffectTestModel& model, bool highest) {
    for (std::int32_t id = 0; id < kNumParams; ++id) {
        const auto& range = model.ranges[static_cast<std::size_t>(id)];
        model.plain[static_cast<std::size_t>(id)] = highest ? range.max : range.min;
    }
    const char* name = highest ? "Longer than sixteen characters" : "";
    for (std::int32_t id : {kPerformanceName, kSoundName, kDrumKitName}) model.names[id] = name;
    // Names and waveforms are kept apart from the parameter values and are reached by the id of
    // layer 1 plus the layer index, so the loop over the ranges does not cover them.
    for (int layer = 0; layer < kNumLayers; ++layer) {
        model.names[kLayer1Name + layer] = name;
        model.waveforms[kLayer1Waveform + layer] =
            highest ? DumpWaveform{0xFFFF, 0xFFFF} : DumpWaveform{};
    }
}

// The table model comes first because it supplies the ranges that setAllValues reads. Its own
// values are then overwritten, including the layer count and the effect algorithm, so a caller
// that needs a particular setting has to apply it afterwards.
EffectTestModel extremeModel(bool highest) {
    EffectTestModel model = rackModel(0);
    setAllValues(model, highest);
    return model;
}

// The plug builds a complete dump message, while the parsers and the patches work on the body
// alone, so bodyOfDump takes it out. This and the two functions after it dump the plug's current
// state, so edits made between two calls show up in the second result.
Bytes plugSound(DummyPlug& plug) {
    SysexBytes msg;
    plug.buildSoundDump(msg);
    return bodyOfDump(msg);
}

Bytes plugPerformance(DummyPlug& plug) {
    SysexBytes msg;
    plug.buildPerformanceDump(msg);
    return bodyOfDump(msg);
}

Bytes plugDrumKit(DummyPlug& plug) {
    SysexBytes msg;
    plug.buildDrumKitDump(msg);
    return bodyOfDump(msg);
}

// Goes from whole bodies to patches: first the plug's own dumps, then table models with other
// values, then the ends of the ranges, and last small changes to the target's body. Each patch
// starts from a fresh soundFuzzModel, so it differs from that body by its own edit and not by
// those before it.
void soundSeeds(CorpusWriter& out) {
    // The same call with which the sound target builds the body it patches; the two have to stay
    // alike.
    const DumpTarget target{"fuzz_racksounddump", soundBody(soundFuzzModel(), kMapping),
                            soundAccepts};
    {
        DummyPlug plug;
        addWholeBody(out, target, "plug_defaults", plugSound(plug));
        // The edits go to the plug that has just been dumped with its defaults, so the second seed
        // shows the defaults plus these four changes.
        plug.setParameterPlain(kSoundNumLayers, 4, true);
        plug.setParameterPlain(kSoundFinderCat, 12, true);
        plug.setParameterPlain(kSFXInsertFXAlgo, 23, true);
        plug.setNameValue(kSoundName, "Warm Pad");
        addWholeBody(out, target, "plug_four_layers_effect", plugSound(plug));
    }
    struct Variant {
        const char* name;
        std::uint32_t seed;
        int layers;
        int algorithm;
    };
    // The first number seeds both the table model and the kept bytes, so each variant differs in
    // its values as well as in its layer count. An algorithm of -1 stands for no insert effect,
    // while 0 is an effect of its own, as the parametric EQ seeds further down show.
    for (const Variant& v : {Variant{"one_layer_no_effect", 7, 1, -1},
                             Variant{"two_layers_8voice_chorus", 2, 2, kTestEightVoiceChorus},
                             Variant{"five_layers_rotary_speaker", 5, 5, kTestRotarySpeaker},
                             Variant{"sixteen_layers_guitar_amp", 16, 16, kTestGuitarAmp}}) {
        EffectTestModel model = rackModel(v.seed);
        model.plain[kSoundNumLayers] = v.layers;
        model.plain[kSFXInsertFXAlgo] = v.algorithm;
        // Filled with a pattern instead of left at the defaults, so that the body also carries
        // non-default values in the bytes that the parser hands back as preserved.
        PreservedDumpBytes kept;
        fillKeptBytes(kept, static_cast<std::uint8_t>(v.seed));
        addWholeBody(out, target, v.name, soundBody(model, kMapping, kept));
    }
    addWholeBody(out, target, "lowest_values", soundBody(extremeModel(false), kMapping));
    addWholeBody(out, target, "highest_values", soundBody(extremeModel(true), kMapping));

    // Wanted and valid are the same here, so there are no triples and no size pair: the input is
    // the single byte 1.
    addPatch(out, target, "patch_as_built", target.valid);
    EffectTestModel renamed = soundFuzzModel();
    renamed.names[kSoundName] = "Renamed Sound";
    // The highest category the sound target lets through: it traps when the summary of an accepted
    // body reports more than 38.
    renamed.plain[kSoundFinderCat] = 38;
    addPatch(out, target, "patch_renamed", soundBody(renamed, kMapping));
    // Edits that lower the layer count or remove the effect can be sent as a patch because the
    // result may be shorter than the target's body. One that made the body longer would be
    // reported by addPatch and not written.
    EffectTestModel oneLayer = soundFuzzModel();
    oneLayer.plain[kSoundNumLayers] = 1;
    addPatch(out, target, "patch_one_layer", soundBody(oneLayer, kMapping));
    EffectTestModel noEffect = soundFuzzModel();
    noEffect.plain[kSFXInsertFXAlgo] = -1;
    addPatch(out, target, "patch_no_effect", soundBody(noEffect, kMapping));
    EffectTestModel chorus = soundFuzzModel();
    chorus.plain[kSFXInsertFXAlgo] = kTestStereoChorus;
    addPatch(out, target, "patch_stereo_chorus", soundBody(chorus, kMapping));
    // Layer 2 at the other end of every range.
    EffectTestModel layer = soundFuzzModel();
    // The ids of the layers lie in blocks of one stride, so the second layer starts one stride
    // after the first. A value at its maximum goes to the minimum and any other goes to the
    // maximum: in a range of 0 to 127, 127 becomes 0 and 64 becomes 127. Whenever a range has two
    // different ends, the value therefore changes.
    for (std::int32_t c = 0; c < kLayerParams.stride; ++c) {
        const auto id = static_cast<std::size_t>(kLayerParams.first + kLayerParams.stride + c);
        layer.plain[id] =
            layer.plain[id] == layer.ranges[id].max ? layer.ranges[id].min : layer.ranges[id].max;
    }
    addPatch(out, target, "patch_layer_two_extremes", soundBody(layer, kMapping));
}

// Follows the order of soundSeeds, with the Performance writer and parser. The last two patches
// spoil a chunk tag instead of changing a model, to reach paths that the dump writer's own output
// does not take.
void performanceSeeds(CorpusWriter& out) {
    const DumpTarget target{"fuzz_rackperformancedump",
                            performanceBody(performanceFuzzModel(), kMapping), performanceAccepts};
    {
        DummyPlug plug;
        addWholeBody(out, target, "plug_defaults", plugPerformance(plug));
        plug.setNameValue(kPerformanceName, "Split Strings");
        plug.setParameterPlain(kFXInsertCtrlPart, 2, true);
        plug.setParameterPlain(kFXInsertFXAlgo, 35, true);
        // One stride past the first part's block, so this is the first parameter of the second
        // part.
        plug.setParameterPlain(kPartParams.first + kPartParams.stride, 3, true);
        plug.setNameValue(kDrumKitName, "Edit Kit");
        addWholeBody(out, target, "plug_edited", plugPerformance(plug));
    }
    // As for sounds, the number seeds the values and the kept bytes alike, so all three bodies
    // differ beyond their effect algorithm.
    for (const auto& [name, seed, algorithm] :
         {std::tuple{"gated_reverb_kept_bytes", 4u, kTestGatedReverb},
          std::tuple{"guitar_amp", 35u, kTestGuitarAmp}, std::tuple{"parametric_eq", 8u, 0}}) {
        EffectTestModel model = rackModel(seed);
        model.plain[kFXInsertFXAlgo] = algorithm;
        PreservedDumpBytes kept;
        fillKeptBytes(kept, static_cast<std::uint8_t>(seed));
        addWholeBody(out, target, name, performanceBody(model, kMapping, kept));
    }
    addWholeBody(out, target, "lowest_values", performanceBody(extremeModel(false), kMapping));
    addWholeBody(out, target, "highest_values", performanceBody(extremeModel(true), kMapping));

    addPatch(out, target, "patch_as_built", target.valid);
    EffectTestModel renamed = performanceFuzzModel();
    renamed.names[kPerformanceName] = "Renamed Perf";
    addPatch(out, target, "patch_renamed", performanceBody(renamed, kMapping));
    EffectTestModel amp = performanceFuzzModel();
    amp.plain[kFXInsertFXAlgo] = kTestGuitarAmp;
    addPatch(out, target, "patch_guitar_amp", performanceBody(amp, kMapping));
    // The control part plays the edit kit, which the performance carries.
    EffectTestModel plays = performanceFuzzModel();
    routeThroughInsertEffect(plays);
    addPatch(out, target, "patch_part_plays_edit_kit", performanceBody(plays, kMapping));
    // Without the effect block the kept effect bytes are cleared; a spoilt edit kit is skipped.
    addPatch(out, target, "patch_no_effect_block", withoutTag(target.valid, "EFX1"));
    addPatch(out, target, "patch_spoilt_edit_kit", withoutTag(target.valid, "DRM1"));
}

// Unlike the two functions before it, this one has to mind the length of each input, because
// drumKitAccepts chooses the chunk's position by it. That is why the patches here ask for both
// parities.
void drumKitSeeds(CorpusWriter& out) {
    const DumpTarget target{"fuzz_rackdrumkitdump", drumKitBody(drumKitFuzzModel(), kMapping),
                            drumKitAccepts};
    {
        DummyPlug plug;
        addWholeBody(out, target, "plug_edit_kit", plugDrumKit(plug));
        // The dumps before and after these edits come from the same plug: first as the edit kit,
        // then with the bank and program settings switched on, which gives the stored form.
        plug.setParameterPlain(kDrumKitDumpUseBankProg, 1, true);
        plug.setParameterPlain(kDrumKitDumpBank, 2, true);
        plug.setParameterPlain(kDrumKitDumpProg, 5, true);
        plug.setNameValue(kDrumKitName, "Brush Kit");
        addWholeBody(out, target, "plug_stored_kit", plugDrumKit(plug));
    }
    // Kit bodies have even lengths, so whole bodies are read behind the target's prefix (as inside
    // a Performance); the patches below also come in the length that reads them at the start.
    for (const auto& [name, seed, algorithm] :
         {std::tuple{"stored_kit_gated_reverb", 5u, kTestGatedReverb},
          std::tuple{"stored_kit_8voice_chorus", 6u, kTestEightVoiceChorus},
          std::tuple{"stored_kit_parametric_eq", 9u, 0}}) {
        EffectTestModel model = rackModel(seed);
        routeThroughInsertEffect(model);
        model.plain[kFXInsertFXAlgo] = algorithm;
        addWholeBody(out, target, name, drumKitBody(model, kMapping));
    }
    EffectTestModel lowest = extremeModel(false);
    addWholeBody(out, target, "lowest_values", drumKitBody(lowest, kMapping));
    // Routing has to follow extremeModel, which overwrites every parameter and would undo it. The
    // lowest-value kit is left unrouted.
    EffectTestModel highest = extremeModel(true);
    routeThroughInsertEffect(highest);
    addWholeBody(out, target, "highest_values", drumKitBody(highest, kMapping));

    // The unchanged patch is one byte long, which is odd, so its chunk is read from offset 5. With
    // the idle triple it has four bytes and is read from offset 0. Patches with an even number of
    // triples and no size pair behave alike; an odd number swaps the two cases.
    addPatch(out, target, "patch_as_built", target.valid, true);
    EffectTestModel renamed = drumKitFuzzModel();
    renamed.names[kDrumKitName] = "Renamed Kit";
    renamed.plain[kDrumKitFinderCat] = 38;
    addPatch(out, target, "patch_renamed", drumKitBody(renamed, kMapping), true);
    EffectTestModel noEffect = drumKitFuzzModel();
    noEffect.plain[kDrumKey1FXBus] = 1;  // no key plays through the insert effect: no "IFX1"
    // Starts at 1 because the line above has set the first key. idFor turns the first key's
    // parameter id into that of key k, and a single key left on the insert effect would be enough
    // to defeat the purpose of the seed.
    for (int k = 1; k < kNumDrumKeys; ++k)
        noEffect.plain[static_cast<std::size_t>(kDrumKeyParams.idFor(k, kDrumKey1FXBus))] = 1;
    addPatch(out, target, "patch_no_effect_chunk", drumKitBody(noEffect, kMapping), true);
    EffectTestModel chorus = drumKitFuzzModel();
    chorus.plain[kFXInsertFXAlgo] = kTestStereoChorus;
    addPatch(out, target, "patch_stereo_chorus", drumKitBody(chorus, kMapping), true);
}

// ---- CDIB drawing programs (CDIBFuzzInput.h) ----

void text(cdib_fuzz::InputWriter& w, std::string_view s) {
    // Writes seven bytes whatever the length, so the arguments after the text stay in place:
    // \"Ab1\" becomes 41 62 31 and four zeros. Text beyond seven bytes is dropped.
    for (std::size_t i = 0; i < 7; ++i) w.byte(i < s.size() ? std::uint8_t(s[i]) : 0);
}

// Arguments of an operation, all near the images.
void plainArguments(cdib_fuzz::InputWriter& w, cdib_fuzz::Op op) {
    using namespace cdib_fuzz;
    const auto integers = [&w](std::initializer_list<int> values) {
        for (int v : values) w.integer(v);
    };
    const auto reals = [&w](std::initializer_list<float> values) {
        for (float f : values) w.real(f);
    };
    // The operations have no length field, so each case must write its arguments in the number and
    // order the reader expects; one value too few shifts everything after it. There is no default
    // case, which lets a compiler that warns about unhandled enumerators point out a newly added
    // operation.
    switch (op) {
        case kFill:
            integers({-1});
            break;
        case kRoundCorners:
            integers({15});
            break;
        case kShadeCorners:
        case kOpCount:
            break;
        case kApplyRoundMask:
            integers({3});
            w.byte(0);
            break;
        case kCopyRect:
            integers({0, 0, 3, 3, 1, 1});
            break;
        case kBlendTinted:
            integers({0, 0, 3, 3, 1, 1, 0xFFFFFF});
            break;
        case kDrawLine:
            integers({0, 0, 4, 2, 0xFF});
            break;
        case kBlendPointAA:
            reals({1.5f, 1.5f});
            integers({15, 15, 15});
            reals({0.0f, 0.0f, 0.0f});
            break;
        case kVLineAA:
        case kHLineAA:
            reals({1.5f, 0.0f, 3.0f, 1.0f});
            integers({15, 0, 0});
            w.real(1.0f);
            break;
        // The count comes first and must match the number of x, y pairs that follow, here three
        // pairs for a triangle. Colour and strength come after the points.
        case kFillPolygonAA:
            w.byte(3);
            reals({0.0f, 0.0f, 3.0f, 0.0f, 0.0f, 3.0f});
            integers({0, 15, 0});
            w.real(1.0f);
            break;
        case kDrawString:
            text(w, "Ab1");
            integers({0, 0, 0xFFFFFF});
            w.real(1.0f);
            break;
        case kTextShadow:
            w.byte(0);
            w.byte(2);
            break;
    }
}

// Each block writes one program in a fixed order: two images, two bytes for the size of the font
// strip, then the steps, each a pair of image numbers and an operation followed by its arguments.
// These programs are written without a check like the one dump seeds go through, so their layout
// rests on the calls being right.
void cdibSeeds(CorpusWriter& out) {
    using namespace cdib_fuzz;
    constexpr const char* kTarget = "fuzz_cdib";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    {  // Each operation once, inside the images.
        InputWriter w;
        w.image(6, 6, true, 3);
        w.image(5, 4, false, 9);
        w.byte(79);  // font strip: 79 x 11, 9-pixel cells
        w.byte(11);
        // The constant is larger than INT_MAX, so the cast turns it into a negative int with the
        // same bits.
        w.step(0, 1, kFill), w.integer(int(0x80FF8040u));
        w.step(0, 1, kRoundCorners), w.integer(15);
        w.step(1, 0, kShadeCorners);
        w.step(0, 1, kApplyRoundMask), w.integer(2), w.byte(0);
        w.step(0, 1, kCopyRect);
        for (int v : {1, 1, 4, 3, 0, 0}) w.integer(v);
        w.step(1, 0, kBlendTinted);
        for (int v : {0, 0, 5, 4, 1, 1}) w.integer(v);
        w.integer(0xFFFFFF);
        w.step(0, 1, kDrawLine);
        for (int v : {0, 0, 5, 5}) w.integer(v);
        w.integer(0x00FF00);
        w.step(0, 1, kBlendPointAA);
        for (float f : {2.25f, 1.5f}) w.real(f);
        for (int v : {12, 15, 3}) w.integer(v);
        for (float f : {0.0f, 5.0f, 15.75f}) w.real(f);
        w.step(0, 1, kVLineAA);
        for (float f : {2.5f, 0.25f, 5.75f, 1.5f}) w.real(f);
        for (int v : {15, 0, 7}) w.integer(v);
        w.real(0.75f);
        w.step(1, 0, kHLineAA);
        for (float f : {0.25f, 4.5f, 2.0f, 0.5f}) w.real(f);
        for (int v : {0, 15, 15}) w.integer(v);
        w.real(1.0f);
        w.step(0, 1, kFillPolygonAA), w.byte(4);
        for (float f : {0.5f, 0.5f, 5.5f, 1.0f, 4.75f, 5.25f, 1.0f, 4.0f}) w.real(f);
        for (int v : {15, 8, 0}) w.integer(v);
        w.real(1.0f);
        w.step(0, 1, kDrawString);
        text(w, "A1 b%");
        for (int v : {0, 0, 0xFFFFFF}) w.integer(v);
        w.real(1.0f);
        w.step(0, 1, kTextShadow), w.byte(1), w.byte(3);
        w.step(1, 0, kCopyRect);  // from the grown image back into the first
        for (int v : {0, 0, 6, 6, 3, 3}) w.integer(v);
        out.write(kTarget, "every_operation", w.bytes());
    }
    {  // Rectangles and lines that reach over every edge, an image drawn onto itself.
        InputWriter w;
        w.image(6, 5, true, 17);
        w.image(3, 6, true, 200);
        w.byte(40);
        w.byte(7);
        // Both numbers name the same image, so source and destination overlap. The rectangle from
        // (-2, -3) to (8, 9) reaches past all four edges of this 6 by 5 image.
        w.step(0, 0, kCopyRect);
        for (int v : {-2, -3, 8, 9, -1, 4}) w.integer(v);
        w.step(0, 1, kCopyRect);
        for (int v : {2, 2, 1, 1, 5, 4}) w.integer(v);  // right < left: nothing
        w.step(1, 0, kBlendTinted);
        for (int v : {-4, 2, 15, 15, -2, -8}) w.integer(v);
        w.integer(0x7F3FFF);
        w.step(0, 0, kBlendTinted);
        for (int v : {1, 1, 6, 5, 0, 0}) w.integer(v);
        w.integer(0);
        w.step(1, 1, kDrawLine);
        for (int v : {-8, 15, 15, -8}) w.integer(v);
        w.integer(-1);
        w.step(0, 1, kDrawLine);
        for (int v : {3, 3, 3, 3}) w.integer(v);
        w.integer(0x123456);
        w.step(1, 0, kApplyRoundMask), w.integer(15), w.byte(1);
        w.step(0, 0, kApplyRoundMask), w.integer(0), w.byte(0);
        out.write(kTarget, "clipped_copies_and_lines", w.bytes());
    }
    {  // Antialiased shapes at the edges and bottom rows, polygons of every size.
        InputWriter w;
        w.image(6, 6, false, 1);
        w.image(2, 1, true, 2);
        w.byte(0);
        w.byte(0);
        // The image has rows 0 to 5. The first three heights reach into its lowest rows, and -0.25
        // lies just above the top one, so the blending has neighbours that do not exist.
        for (float y : {4.0f, 4.75f, 5.5f, -0.25f}) {
            w.step(0, 1, kBlendPointAA);
            w.real(4.5f), w.real(y);
            for (int v : {15, 15, 15}) w.integer(v);
            for (float f : {15.75f, 0.25f, 8.0f}) w.real(f);
        }
        w.step(1, 0, kBlendPointAA);
        for (float f : {0.5f, 0.0f}) w.real(f);
        for (int v : {1, 2, 3}) w.integer(v);
        for (float f : {1.0f, 1.0f, 1.0f}) w.real(f);
        w.step(0, 1, kVLineAA);
        for (float f : {-0.5f, -2.0f, 9.0f, 3.0f}) w.real(f);
        for (int v : {15, 15, 0}) w.integer(v);
        w.real(0.5f);
        w.step(0, 1, kHLineAA);
        for (float f : {5.0f, 1.0f, 5.75f, 0.0f}) w.real(f);  // reversed ends, no thickness
        for (int v : {0, 0, 15}) w.integer(v);
        w.real(2.0f);
        // Starts at 0 so that polygons without an area, those of no, one and two points, are
        // covered before the real ones. The count byte and the inner loop use the same number, as
        // the reader needs.
        for (int points = 0; points <= 8; ++points) {
            w.step(0, 1, kFillPolygonAA), w.byte(std::uint8_t(points));
            for (int p = 0; p < points; ++p) {
                // Five points take double steps, at 0, 144, 288, 72 and 216 degrees, which draws a
                // star whose edges cross; the other counts go round once.
                const float angle = 6.2831853f * float(p) / float(points) * (points == 5 ? 2 : 1);
                // A radius of 3.5 around 3 spans -0.5 to 6.5, a little beyond the 6 by 6 image on
                // all sides. Rounding to quarters, for example 5.475 to 5.5, keeps small
                // differences between math libraries out of the seed.
                w.real(std::round((3.0f + 3.5f * std::cos(angle)) * 4.0f) / 4.0f);
                w.real(std::round((3.0f + 3.5f * std::sin(angle)) * 4.0f) / 4.0f);
            }
            for (int v : {15, 7, 1}) w.integer(v);
            w.real(points % 2 != 0 ? 1.0f : 0.5f);
        }
        out.write(kTarget, "antialiased_shapes", w.bytes());
    }
    {  // Text in both font modes and shadows, then drawing into the grown images.
        // The same program twice; only the height of the font strip differs, and that is what
        // selects the font mode.
        for (const auto& [name, stripHeight] :
             {std::pair{"text_and_shadows", 11}, std::pair{"text_small_cells", 9}}) {
            InputWriter w;
            w.image(6, 3, true, 5);
            w.image(4, 4, true, 6);
            w.byte(79);
            w.byte(std::uint8_t(stripHeight));
            w.step(0, 1, kDrawString);
            text(w, "0:9/Az#");
            for (int v : {-1, 0, 0xFFFFFF}) w.integer(v);
            w.real(0.5f);
            w.step(1, 0, kDrawString);
            text(w, " a \x7F\xC3\xA9.");
            for (int v : {2, -3, 0x00FF00}) w.integer(v);
            w.real(1.0f);
            w.step(0, 1, kTextShadow), w.byte(0), w.byte(4);
            w.step(0, 1, kTextShadow), w.byte(0), w.byte(2);  // a shadow around a shadow
            w.step(0, 1, kDrawString);
            text(w, "%+-,");
            for (int v : {3, 4, 0xFF}) w.integer(v);
            w.real(15.75f);
            w.step(0, 1, kRoundCorners), w.integer(9);
            w.step(0, 1, kApplyRoundMask), w.integer(6), w.byte(1);
            w.step(1, 0, kTextShadow), w.byte(1), w.byte(0);  // radius 0: unchanged
            out.write(kTarget, name, w.bytes());
        }
    }
    {  // Numbers from the far ends: huge coordinates, NaN and infinities.
        InputWriter w;
        w.image(6, 6, true, 11);
        w.image(1, 1, false, 12);
        w.byte(79);
        w.byte(12);
        w.step(0, 1, kFill), w.integer(INT_MIN);
        w.step(0, 1, kRoundCorners), w.integer(INT_MAX);
        w.step(0, 1, kApplyRoundMask), w.integer(INT_MIN), w.byte(1);
        w.step(0, 1, kCopyRect);
        // Right minus left is 2^32 - 1 here, which an int cannot hold, so the drawing code has to
        // clip before it works out a width.
        for (int v : {INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MIN}) w.integer(v);
        w.step(1, 0, kBlendTinted);
        for (int v : {INT_MAX - 1, 0, INT_MAX, 3, INT_MIN, INT_MIN}) w.integer(v);
        w.integer(INT_MAX);
        w.step(0, 1, kDrawLine);
        for (int v : {INT_MIN, INT_MIN, INT_MAX, INT_MAX}) w.integer(v);
        w.integer(0);
        w.step(0, 1, kBlendPointAA);
        // Comparisons such as less-than are false for NaN, so a range check written with them can
        // let it pass, and converting NaN, an infinity or a value far out of range to int is
        // undefined in C++.
        for (float f : {nan, inf}) w.real(f);
        for (int v : {INT_MAX, INT_MIN, 300}) w.integer(v);
        for (float f : {-inf, 1e30f, -1e-30f}) w.real(f);
        w.step(0, 1, kVLineAA);
        for (float f : {2.0f, -inf, inf, 1e30f}) w.real(f);
        for (int v : {256, -256, INT_MAX}) w.integer(v);
        w.real(nan);
        w.step(0, 1, kHLineAA);
        for (float f : {-1e30f, 1e30f, 2.0f, nan}) w.real(f);
        for (int v : {1, 1, 1}) w.integer(v);
        w.real(inf);
        w.step(0, 1, kFillPolygonAA), w.byte(3);
        for (float f : {1e30f, 0.0f, -1e30f, 1e30f, 0.0f, -1e30f}) w.real(f);
        for (int v : {15, 15, 15}) w.integer(v);
        w.real(1.0f);
        w.step(0, 1, kFillPolygonAA), w.byte(4);
        for (float f : {0.0f, 0.0f, nan, 1.0f, 4.0f, 4.0f, 0.0f, 4.0f}) w.real(f);
        for (int v : {15, 15, 15}) w.integer(v);
        w.real(-inf);
        w.step(0, 1, kDrawString);
        text(w, "WWWWWWW");
        // The text starts two pixels below INT_MAX, so the step to the second character already
        // goes beyond the range of int.
        for (int v : {INT_MAX - 2, INT_MIN, -1}) w.integer(v);
        w.real(nan);
        out.write(kTarget, "extreme_numbers", w.bytes());
    }
    {  // Images without pixels, a strip without pixels, and every operation on them.
        InputWriter w;
        w.image(0, 0, true, 0);
        w.image(0, 5, false, 1);
        w.byte(0);
        w.byte(11);
        // Walks through the operations by number, which relies on them running from 0 to kOpCount
        // - 1 without gaps. The lowest bit of the number picks the first image, so the two empty
        // images take turns while the second one stays image 0.
        for (int op = 0; op < kOpCount; ++op) {
            w.step(op & 1, 0, Op(op));
            plainArguments(w, Op(op));
        }
        out.write(kTarget, "empty_images", w.bytes());
    }
}

// ---- MIDI input streams ----

// The fuzz target's input: the SysEx size bound less 2, then pieces of one length byte and that
// many bytes. The target polls after each piece whose last byte is even.
class MidiStream {
public:
    // The default of 0xFF means a bound of 257 bytes; a stream made with 30 has a bound of 32.
    explicit MidiStream(std::uint8_t boundLessTwo = 0xFF) : bytes_{boundLessTwo} {}
    // The length is a single byte, so a piece may hold at most 255 bytes. With 256 the length
    // would be written as 0 and the data would then be read as further pieces.
    MidiStream& piece(const Bytes& b) {
        bytes_.push_back(static_cast<std::uint8_t>(b.size()));
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }
    // A message cut into pieces at the offsets given (ascending), with `between` after each piece
    // but the last.
    MidiStream& pieces(const Bytes& message, std::initializer_list<std::size_t> cuts,
                       const Bytes& between = {}) {
        // Four cuts give five pieces, with the bytes in between added four times. A cut at the
        // message's full size would leave an empty last piece.
        std::size_t from = 0;
        for (std::size_t cut : cuts) {
            piece(Bytes(message.begin() + std::ptrdiff_t(from),
                        message.begin() + std::ptrdiff_t(cut)));
            if (!between.empty()) piece(between);
            from = cut;
        }
        return piece(Bytes(message.begin() + std::ptrdiff_t(from), message.end()));
    }
    // A long message in pieces of at most 255 bytes.
    MidiStream& chunked(const Bytes& message, std::size_t size) {
        // A message of 450 bytes in steps of 200 becomes pieces of 200, 200 and 50. The size must
        // be from 1 to 255: with 0 the loop would not advance, and more does not fit the length
        // byte.
        for (std::size_t at = 0; at < message.size(); at += size)
            piece(Bytes(message.begin() + std::ptrdiff_t(at),
                        message.begin() + std::ptrdiff_t(std::min(message.size(), at + size))));
        return *this;
    }
    Bytes bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

Bytes parameterMessage(std::uint8_t deviceId, std::int32_t address, std::int64_t value) {
    SysexBytes m;
    appendParameterMessage(m, {0, deviceId}, {1, 5, 2, 0, 1, 0}, address, 2, value);
    return m;
}

void midiSeeds(CorpusWriter& out) {
    using namespace midi;
    constexpr const char* kTarget = "fuzz_midiinputqueue";
    // One-byte real-time messages, which MIDI allows even in the middle of a SysEx. All three are
    // even, so a piece made of one also makes the target poll. SysEx messages end in F7, which is
    // odd, so a closing clock is what gets them read.
    const Bytes clock{0xF8}, activeSensing{0xFE}, start{0xFA};

    SysexBytes request, command, named;
    appendDumpRequest(request, {0, 0}, kSysexRequest, objectAddress(kObjectPerformance, 2, 7));
    appendCommand(command, {0, 16}, kObjectSound, 1, 12, 0x2A5);
    appendNameParameterMessage(named, {0, 0}, {1, 5, 2, 0, 0, 0}, 0x40, "Grand Piano One");
    const Bytes parameter = parameterMessage(0, 0x123, -3);
    SysexBytes soundDump;
    {
        DummyPlug plug;
        plug.buildSoundDump(soundDump);
    }

    // The low four bits of a status byte are the channel, counted from 0, so kNoteOn | 9 plays on
    // channel 10. Pieces ending in an even byte, such as velocity 100, are polled at once; one
    // ending in 127 waits in the queue for a later poll.
    out.write(kTarget, "channel_messages",
              MidiStream()
                  .piece({kNoteOn, 60, 100})
                  .piece({kNoteOn | 9, 36, 127})
                  .piece({kNoteOff, 60, 64})
                  .piece({kControlChange, kModWheelController, 90})
                  .piece({kProgramChange | 3, 5})
                  .piece({kPitchBendChange, 0, 64})
                  .piece({kChannelPressure, 40})
                  .piece({kPolyPressure | 15, 60, 33})
                  .piece({kNoteOn, 62, 100, 0x80, 62, 0})  // two messages in one piece
                  .piece({kControlChange, kNrpnMsb, 1})
                  .piece({kControlChange, kNrpnLsb, 8})
                  .piece({kControlChange, kDataEntry, 64})
                  .bytes());
    // Running status: data bytes without a status byte of their own are stray and dropped.
    out.write(kTarget, "running_status",
              MidiStream()
                  .piece({kNoteOn, 60, 100})
                  .piece({62, 100})
                  .piece({64, 100})
                  .piece({kNoteOn, 60, 0})
                  .piece({62, 0, 64, 0})
                  .piece(clock)
                  .bytes());
    // None of the SysEx pieces causes a poll, so they gather in the queue and are read together
    // after the clock. F0 F7 is a SysEx without content.
    out.write(kTarget, "sysex_whole",
              MidiStream()
                  .piece(parameter)
                  .piece(request)
                  .piece(command)
                  .piece(named)
                  .piece({0xF0, 0xF7})
                  .piece(clock)
                  .bytes());
    // The clocks between the pieces also cause polls, so the queue is read while the message is
    // still incomplete. The cuts cover the edges: F0 alone in the first piece, and F7 alone in the
    // last.
    out.write(kTarget, "sysex_split_with_realtime",
              MidiStream()
                  .pieces(named, {1, 6, 20, named.size() - 1}, clock)
                  .pieces(parameter, {10}, activeSensing)
                  .pieces(request, {request.size() - 1})
                  .piece(start)
                  .bytes());
    // A SysEx cut off by a channel message or a new F0, and what was left of it (now stray).
    out.write(kTarget, "sysex_interrupted",
              MidiStream()
                  .piece(Bytes(parameter.begin(), parameter.begin() + 9))
                  .piece({kNoteOn, 60, 100})
                  .piece(Bytes(parameter.begin() + 9, parameter.end()))
                  .piece(Bytes(request.begin(), request.begin() + 4))
                  .piece(command)
                  .piece({0xF7})
                  .piece({0xF0})
                  .piece({0xF0, 0x01, 0x02})
                  .piece({0x03, 0xF7})
                  .piece(clock)
                  .bytes());
    // A dump longer than the bound, in pieces: dropped up to its F7, then input goes on.
    out.write(kTarget, "sysex_over_bound",
              MidiStream(30)
                  .piece(request)
                  .piece(named)
                  .piece({kNoteOn, 60, 100})
                  .chunked(soundDump, 200)
                  .piece(parameter)
                  .piece(clock)
                  .bytes());
    // The lead byte is the message length less 2, so the bound equals the length and the message
    // just fits. It comes whole, in halves, after an unfinished SysEx, and with a clock inside,
    // which show whether leftover or real-time bytes are counted towards the bound.
    out.write(kTarget, "sysex_at_bound",
              MidiStream(std::uint8_t(parameter.size() - 2))
                  .piece(parameter)
                  .pieces(parameter, {parameter.size() / 2})
                  .piece({0xF0, 0x10, 0x20})
                  .pieces(parameter, {1}, clock)
                  .piece(clock)
                  .bytes());
    {  // More messages than the queue holds, none polled until the end.
        MidiStream stream;
        // The velocity is 101 and not 100 as elsewhere: an odd last byte keeps the target from
        // polling, so the notes pile up. The parameter message ends in an odd byte too, and the
        // clock after it brings the first poll.
        for (int i = 0; i < 70; ++i) stream.piece({kNoteOn, std::uint8_t(i), 101});
        stream.piece(parameter).piece(clock);
        out.write(kTarget, "queue_full", stream.bytes());
    }
    {  // Empty pieces, stray bytes, and a last piece cut short by the end of the input.
        Bytes b = MidiStream()
                      .piece({})
                      .piece({0xF7})
                      .piece({0x00, 0x7F})
                      .piece({0xF9})
                      .piece({0xF0})
                      .piece({})
                      .piece({0xF7})
                      .bytes();
        // Added by hand because piece() would write the true length. The length byte promises 200
        // bytes, but only four follow.
        b.insert(b.end(), {200, 0xF0, 0x0F, 0x09, 0x00});
        out.write(kTarget, "stray_and_cut_short", b);
    }
}

// ---- user-dirs.dirs files ----

struct UserDirsSeed {
    const char* name;
    const char* text;
    const char* documents;  // what the parser reads with home "/home/u"; "" for nothing
};

constexpr UserDirsSeed kUserDirsSeeds[] = {
    {"as_written",
     "# Written by xdg-user-dirs-update; edit a line to move that folder.\n"
     "# Format: XDG_xxx_DIR=\"$HOME/yyy\" (yyy shell-escaped, relative to the home folder)\n"
     "# or XDG_xxx_DIR=\"/yyy\" (absolute).\n"
     "#\n"
     "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
     "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
     "XDG_TEMPLATES_DIR=\"$HOME/Templates\"\n"
     "XDG_PUBLICSHARE_DIR=\"$HOME/Public\"\n"
     "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
     "XDG_MUSIC_DIR=\"$HOME/Music\"\n"
     "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n"
     "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
     "/home/u/Documents"},
    {"absolute", "XDG_MUSIC_DIR=\"/srv/music\"\nXDG_DOCUMENTS_DIR=\"/srv/shared/Scores\"\n",
     "/srv/shared/Scores"},
    {"escaped", "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Sounds\\\" \\\\ Banks\\$\"\n",
     "/home/u/My \"Sounds\" \\ Banks$"},
    {"home_itself", "XDG_DOCUMENTS_DIR=\"$HOME\"\n", "/home/u"},
    {"home_slash", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "/home/u/"},
    {"later_line_wins",
     "XDG_DOCUMENTS_DIR=\"$HOME/Old\"\n"
     "XDG_DOCUMENTS_DIR=\"Relative/Path\"\n"
     "XDG_DOCUMENTS_DIR=$HOME/Unquoted\n"
     "XDG_DOCUMENTS_DIR=\"~/Tilde\"\n"
     "XDG_DOCUMENTS_DIR=\"$HOMEWORK/x\"\n"
     "XDG_DOCUMENTS_DIR=\"${HOME}/Braced\"\n"
     "XDG_DOCUMENTS_DIR=\"\"\n"
     "XDG_DOCUMENTS_DIR=\"$HOME/New\"\n"
     "XDG_DOCUMENTS_DIR=\"\n",
     "/home/u/New"},
    {"indented_crlf",
     "# comment\r\n\t  XDG_DOCUMENTS_DIR=\"$HOME/Work Files\"\r\nXDG_MUSIC_DIR=\"$HOME/M\"\r\n",
     "/home/u/Work Files"},
    {"commented_out",
     "#XDG_DOCUMENTS_DIR=\"$HOME/Hidden\"\n"
     "# XDG_DOCUMENTS_DIR=\"/hidden\"\n"
     "XDG_DOCUMENTS_DIRS=\"/wrong/key\"\n"
     "XDG_DOCUMENTS_DIR =\"/space/before/equals\"\n"
     "xdg_documents_dir=\"/lower/case\"\n",
     ""},
    {"utf8_without_newline", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente/Klänge – Übungen\"",
     "/home/u/Dokumente/Klänge – Übungen"},
    {"trailing_text", "XDG_DOCUMENTS_DIR=\"/data/docs\" # moved\nXDG_VIDEOS_DIR=\"/v\"\n",
     "/data/docs"},
};

void userDirsSeeds(CorpusWriter& out) {
    constexpr const char* kTarget = "fuzz_userdirs";
    for (const UserDirsSeed& seed : kUserDirsSeeds) {
        // Checked before writing, so a seed whose meaning has drifted from the parser's is
        // reported instead of stored. An expected empty string means that no usable line was
        // found, not that the parser failed.
        if (platform::parseDocumentsDir(seed.text, "/home/u") != seed.documents)
            out.fail(kTarget, seed.name, "the parser reads another folder than the seed means");
        else
            out.write(kTarget, seed.name, std::string_view(seed.text));
    }
}

}  // namespace

// ---- Kit bitmap PNG resources ----

// PNG files from the PNG writer, each checked to load as a kit bitmap of its size.
void kitBitmapSeeds(CorpusWriter& out) {
    constexpr const char* kTarget = "fuzz_kitbitmap";
    struct Seed {
        const char* name;
        int width, height;
        bool alpha;
    };
    for (const Seed& seed :
         {Seed{"rgba_gradient.png", 7, 5, true}, Seed{"rgb_opaque.png", 4, 9, false},
          Seed{"one_pixel.png", 1, 1, true}}) {
        CDIB image(seed.width, seed.height, seed.alpha);
        // Gives the pixels different values so that the PNG holds more than one flat colour. In
        // the 7 by 5 image the last pixel, x 6 and y 4, is 0xD8C87840: 216, 200, 120 and the
        // constant 0x40.
        for (int y = 0; y < seed.height; ++y)
            for (int x = 0; x < seed.width; ++x)
                image.setPixel(x, y,
                               std::uint32_t(x * 36) << 24 | std::uint32_t(y * 50) << 16 |
                                   std::uint32_t(x * 20) << 8 | 0x40u);
        const std::vector<std::uint8_t> png = encodePng(image);
        // The name \"1\" is the resource number that CBitmap is constructed with below. The entry
        // only points at the PNG bytes, so png has to outlive it.
        const platform::ResourceEntry entry{"1", "PNG", png.data(), png.size()};
        const platform::ResourceTable table{&entry, 1};
        platform::setModuleResources(&table);
        const CBitmap loaded(1);
        // The table, the entry and the bytes are locals of this loop pass. Taking the table out
        // again keeps the resource lookup from holding a pointer to them after they are gone, also
        // when the pass ends at the continue below.
        platform::setModuleResources(nullptr);
        // Compares the size only, not the pixels.
        if (loaded.getWidth() != seed.width || loaded.getHeight() != seed.height) {
            out.fail(kTarget, seed.name, "does not load back");
            continue;
        }
        out.write(kTarget, seed.name, png);
    }
}

// Returns 2 for a wrong call, 1 when at least one seed failed and 0 otherwise. The seed functions
// do not depend on one another and write to separate folders, so a failure in one leaves the
// others' files in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    CorpusWriter out(argv[1]);
    soundSeeds(out);
    performanceSeeds(out);
    drumKitSeeds(out);
    cdibSeeds(out);
    kitBitmapSeeds(out);
    midiSeeds(out);
    userDirsSeeds(out);
    // Counts successful writes only, so after a failure the number is lower than the number of
    // seeds tried.
    std::printf("%d seeds written to %s\n", out.written(), argv[1]);
    return out.failed() ? 1 : 0;
}
