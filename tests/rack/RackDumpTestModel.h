#pragma once
// A table model of the rack for dump tests: every device parameter with the range of the rack's
// table and an integral value inside it, names, waveforms and kept bytes from a seed.

#include <cstdint>
#include <string>

#include "device/DumpRecord.h"
#include "device/SysexCodec.h"
#include "rack/RackDumpMaps.h"
#include "rack/RackParamIds.h"
#include "rack/RackParams.h"
#include "tests/device/DumpModelTestDoubles.h"
#include "tests/support/DumpMessageBody.h"

namespace rack_dump_test {

using namespace tobrace;

// The insert-effect fields the model holds as normalised values span the test mapping's 128
// steps here, so that they survive a write and a read exactly.
inline bool heldNormalized(std::int32_t id) {
    return id == kFXModDestMin || id == kFXModDestMax || id == kSFXModDestMin ||
           id == kSFXModDestMax || (id >= kFXInsertFXParam1 && id <= kFXInsertFXParam32) ||
           (id >= kSFXInsertFXParam1 && id <= kSFXInsertFXParam32);
}

inline void useRackRanges(DumpTestModel& model) {
    const ParamInfo* table = rackParamTable();
    for (std::int32_t id = 0; id < kNumParams; ++id) {
        if (heldNormalized(id))
            model.setRange(id, 0, 128);
        else
            model.setRange(id, table[id].min, table[id].max);
    }
}

inline std::uint32_t nextRandom(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Every device parameter at a value inside its range; names and waveforms of every object.
inline void fillRackValues(DumpTestModel& model, std::uint32_t seed) {
    std::uint32_t state = seed;
    for (std::int32_t id = 0; id < kNumParams; ++id) {
        const DumpTestModel::Range& r = model.ranges[static_cast<std::size_t>(id)];
        const auto span = static_cast<std::uint32_t>(r.max - r.min) + 1;
        model.plain[static_cast<std::size_t>(id)] = r.min + nextRandom(state) % span;
    }
    const std::string tag = std::to_string(seed % 1000);
    model.names[kPerformanceName] = "Perf " + tag;
    model.names[kSoundName] = "Sound " + tag;
    model.names[kDrumKitName] = "Kit " + tag;
    for (int layer = 0; layer < kNumLayers; ++layer) {
        model.names[kLayer1Name + layer] = "Layer" + std::to_string(layer + 1) + "-" + tag;
        model.waveforms[kLayer1Waveform + layer] = {static_cast<std::uint16_t>(nextRandom(state)),
                                                    static_cast<std::uint16_t>(nextRandom(state))};
    }
}

inline void fillKeptBytes(PreservedDumpBytes& kept, std::uint8_t seed) {
    std::uint8_t v = seed;
    for (auto& b : kept.performanceHeader) b = ++v;
    for (auto& part : kept.performancePart)
        for (auto& b : part) b = ++v;
    for (auto& b : kept.performanceEffects) b = ++v;
    for (auto& b : kept.soundCommon) b = ++v;
    for (auto& layer : kept.soundLayer)
        for (auto& b : layer) b = ++v;
}

inline EffectTestModel rackModel(std::uint32_t seed) {
    EffectTestModel model;
    useRackRanges(model);
    if (seed != 0) fillRackValues(model, seed);
    return model;
}

using testsupport::bodyOfDump;

// The big-endian word at `at`; a word outside the bytes throws, which fails the test.
inline std::uint32_t wordAt(const SysexBytes& bytes, std::size_t at) {
    return readDumpField(bytes.data(), bytes.size(), {static_cast<std::int32_t>(at), 4}).value();
}

// A model with the rack's ranges and every value 0, made once.
inline const EffectTestModel& emptyRackModel() {
    static const EffectTestModel model = rackModel(0);
    return model;
}

// What a received dump changes: the model, its link flags and the kept bytes.
struct ReceivedDump {
    EffectTestModel model = emptyRackModel();
    TestLinks links;
    PreservedDumpBytes kept;
};

}  // namespace rack_dump_test
