#pragma once
// Scratch keyboard models for the tests of the receiver and the dump parsers: random models, and
// dump bodies and messages written from a model (a kit, to choose its insert effect and name,
// with the shared record writers).

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "device/DrumKitDump.h"
#include "device/DumpInsertFX.h"
#include "device/InsertFXBlockMapping.h"
#include "device/LinkSysexContainer.h"
#include "device/SoundDump.h"
#include "device/SysexCodec.h"
#include "keyboard/ParluneDumpMaps.h"
#include "keyboard/ParlunePlug.h"
#include "keyboard/ParluneReceive.h"
#include "keyboard/ParluneSysex.h"
#include "support/DumpMessageBody.h"

namespace parlune_dump_test {

using Bytes = std::vector<std::uint8_t>;

// A scratch model (no timer, editor, ports or settings, so a derived class is safe) that opens
// the switches and the kept bytes to the tests.
class ModelPlug : public parlune::DummyPlug {
public:
    KeptSoundBytes& kept() { return keptBytes; }
    const InsertFXBlock& kitBlock() const { return performanceIFX; }
    const InsertFXBlock& soundBlock() const { return soundIFX; }
    void setHandshake(bool on) {
        useHandshake = on;
        sysexSender().setHandshake(on);
    }
    void setSyncEditorDumps(bool on) { syncEditorDumps = on; }

    float plain(std::int32_t id) { return getParameterPlain(id); }
    void setPlain(std::int32_t id, float value) { setParameterPlain(id, value, true); }
    // An integer inside the parameter's range.
    void setRandom(std::int32_t id, std::mt19937& random) {
        const int min = static_cast<int>(getParameterMin(id));
        const int max = static_cast<int>(getParameterMax(id));
        setPlain(id, static_cast<float>(std::uniform_int_distribution<int>(min, max)(random)));
    }
};

inline std::string randomName(std::mt19937& random) {
    std::string name;
    const int length = std::uniform_int_distribution<int>(1, 16)(random);
    for (int i = 0; i < length; ++i)
        name += static_cast<char>(std::uniform_int_distribution<int>('!', '~')(random));
    return name;
}

// An algorithm whose parameters each have a slot of their own (35 names one slot twice).
inline int randomAlgorithm(std::mt19937& random) {
    int algorithm = 35;
    while (algorithm == 35) algorithm = std::uniform_int_distribution<int>(0, 39)(random);
    return algorithm;
}

// Random values for one side's insert effect (algorithm -1: none).
inline void randomizeEffect(ModelPlug& plug, const InsertFXIds& ids, const InsertFXBlock& block,
                            int algorithm, std::mt19937& random) {
    plug.setPlain(ids.algorithm, static_cast<float>(algorithm));
    for (std::int32_t id : {ids.modSource, ids.modSourceMin, ids.modSourceMax, ids.chorusMix,
                            ids.reverbAmount, ids.inputMix})
        plug.setRandom(id, random);
    if (algorithm < 0) return;
    const InsertFXBlockMapping mapping(block);
    const int count = mapping.parameterCount(algorithm);
    if (count > 0)
        plug.setPlain(ids.modDest,
                      static_cast<float>(std::uniform_int_distribution<int>(0, count - 1)(random)));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int j = 0; j < count; ++j)
        plug.setParameter(ids.firstParameter + j, static_cast<float>(unit(random)));
    plug.setParameter(ids.modDestMin, static_cast<float>(unit(random)));
    plug.setParameter(ids.modDestMax, static_cast<float>(unit(random)));
}

inline void randomizeSystem(ModelPlug& plug, std::mt19937& random) {
    for (std::int32_t id = 0; id <= parlune::kSysRewindSound; ++id) plug.setRandom(id, random);
}

// A random kit; `algorithm` -1 leaves it without insert effect.
inline void randomizeDrumKit(ModelPlug& plug, int algorithm, std::mt19937& random) {
    using namespace parlune;
    plug.setPlain(kDrumKitFinderCat,
                  static_cast<float>(std::uniform_int_distribution<int>(0, 37)(random)));
    plug.setName(kDrumKitName, randomName(random).c_str());
    for (std::int32_t id = kDrumKey1Bank; id < kKFXModSource; ++id) plug.setRandom(id, random);
    randomizeEffect(plug, kKitInsertFXIds, plug.kitBlock(), algorithm, random);
}

// A random sound of `layers` layers; `algorithm` -1 leaves it without insert effect. The kept
// bytes are random too.
inline void randomizeSound(ModelPlug& plug, int layers, int algorithm, std::mt19937& random) {
    using namespace parlune;
    std::uniform_int_distribution<int> byte(0, 255);
    plug.setPlain(kSoundNumLayers, static_cast<float>(layers));
    plug.setName(kSoundName, randomName(random).c_str());
    for (std::int32_t id = kSoundNumLayers + 1; id <= kSoundFinderCat; ++id)
        plug.setRandom(id, random);
    plug.setRandom(kSFXProgFXBus, random);
    for (std::int32_t id = kLayer1UseLayer; id <= kLayer16LFOTimebase; ++id)
        plug.setRandom(id, random);
    for (int layer = 0; layer < kNumLayers; ++layer) {
        plug.setName(kLayer1Name + layer, randomName(random).c_str());
        plug.setLayerWaveform(layer, byte(random) * 256 + byte(random),
                              byte(random) * 256 + byte(random), "");
    }
    for (auto& b : plug.kept().soundCommon) b = static_cast<std::uint8_t>(byte(random));
    for (auto& layer : plug.kept().layers)
        for (auto& b : layer) b = static_cast<std::uint8_t>(byte(random));
    randomizeEffect(plug, kSoundInsertFXIds, plug.soundBlock(), algorithm, random);
}

// The offset of the first byte in which two bodies differ (the shorter one's size when one is the
// start of the other); -1 when they are equal.
inline long firstDifference(const Bytes& a, const Bytes& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(common);
}

// ---- Bodies and messages written from a model ----

inline Bytes systemBody(ModelPlug& plug) {
    const parlune::SystemChunk chunk = parlune::systemChunk(plug);
    return Bytes(chunk.begin(), chunk.end());
}

// The kit with the insert effect of its algorithm when `withEffect` (and it has one), under the
// edit kit's name `editKitName` when given.
inline Bytes drumKitBody(ModelPlug& plug, bool withEffect, std::string_view editKitName = {}) {
    const int algorithm =
        withEffect ? insertFXAlgorithmIndex(plug.plainValue(parlune::kKFXInsertFXAlgo)) : -1;
    Bytes body;
    appendDrumKitChunk(body, parlune::kKeyboardDrumKitLayout, plug, editKitName,
                       static_cast<std::uint32_t>(insertFXChunkLength(algorithm)));
    appendInsertFXChunk(body, algorithm, parlune::kKitInsertFXIds, plug,
                        InsertFXBlockMapping(plug.kitBlock()));
    return body;
}

// The body of the model's own sound dump.
inline Bytes soundBody(ModelPlug& plug) {
    Bytes message;
    plug.buildSoundDump(message);
    return testsupport::bodyOfDump(message);
}

inline Bytes dumpMessage(int kind, int bank, int program, const Bytes& body,
                         std::uint8_t model = 2) {
    Bytes message;
    appendDumpMessage(message, {model, 0}, objectAddress(kind, bank, program), body.data(),
                      body.size());
    return message;
}

// The model's own links container (addressed at its kSoundDumpBank / kSoundDumpProg).
inline Bytes linksMessage(ModelPlug& plug) {
    Bytes message;
    plug.buildSoundLinksMessage(message);
    return message;
}

}  // namespace parlune_dump_test
