#include "rack/RackSysexReceiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "RackDumpTestModel.h"
#include "device/RecordingSysexTarget.h"
#include "rack/RackDrumKitDump.h"
#include "rack/RackInsertFXMessages.h"
#include "rack/RackSoundDump.h"

namespace {

using namespace rack_dump_test;
using Bytes = std::vector<std::uint8_t>;

constexpr SysexHeader kDevice{0, 1};
const TestInsertFXMapping kMapping;

// A receiver target that applies parameter messages to a table model as the rack does.
class ParameterTarget : public testsupport::RecordingSysexTarget {
public:
    void applyReceivedParameter(std::uint32_t address, std::uint32_t value, int width,
                                int kind) override {
        applyRackReceivedParameter(address, value, width, kind, model, kMapping, model);
    }
    EffectTestModel model = rackModel(0);
};

EffectTestModel receive(const Bytes& bytes, int kind) {
    ParameterTarget target;
    SysexReceiver receiver(rackSysexReceiverProduct(), target, {.kindFilter = kind});
    receiver.receive(bytes.data(), bytes.size());
    EXPECT_TRUE(target.events.empty());
    return target.model;
}

// Ids of one side's insert effect that an effect file carries, for an algorithm of `count`.
std::vector<std::int32_t> effectIds(const InsertFXIds& ids, int count) {
    std::vector<std::int32_t> out = {
        ids.algorithm,  ids.modSource,  ids.modDest,   ids.modSourceMin, ids.modSourceMax,
        ids.modDestMin, ids.modDestMax, ids.chorusMix, ids.reverbAmount, ids.inputMix};
    for (int j = 0; j < count; ++j) out.push_back(ids.firstParameter + j);
    return out;
}

TEST(RackReceivedParameter, AnInsertEffectFileReadsBackAsItWasWritten) {
    // Algorithms without a slot order, with an empty slot (Gated Reverb) and with a parameter
    // moved to a later slot (8-VoiceChorus: parameter 5 lives in slot 13).
    for (int algorithm :
         {kTestStereoChorus, kTestGatedReverb, kTestEightVoiceChorus, kTestRotarySpeaker}) {
        SCOPED_TRACE(algorithm);
        const int count = kMapping.parameterCount(algorithm);
        EffectTestModel sent = rackModel(17 + algorithm);
        sent.plain[kFXInsertFXAlgo] = algorithm;
        sent.plain[kSFXInsertFXAlgo] = algorithm;
        sent.plain[kFXModDest] = std::min(5, count - 1);
        sent.plain[kSFXModDest] = count - 1;

        Bytes performance;
        buildPerformanceInsertFXMessages(performance, kDevice, sent, kMapping);
        const EffectTestModel p = receive(performance, kObjectPerformance);
        for (std::int32_t id : effectIds(kPerformanceInsertFXIds, count))
            EXPECT_EQ(p.plain[id], sent.plain[id]) << id;

        Bytes sound;
        buildSoundInsertFXMessages(sound, kDevice, sent, kMapping);
        const EffectTestModel s = receive(sound, kObjectSound);
        for (std::int32_t id : effectIds(kSoundInsertFXIds, count))
            EXPECT_EQ(s.plain[id], sent.plain[id]) << id;
        // The sound's file changes nothing of the performance's effect.
        for (std::int32_t id : effectIds(kPerformanceInsertFXIds, count))
            EXPECT_EQ(s.plain[id], 0.0) << id;
    }
}

Bytes message(std::int32_t address, int width, std::int64_t value) {
    Bytes bytes;
    appendParameterMessage(bytes, kDevice, SysexTarget{2, 127, 127, 0, 0, 0}, address, width,
                           value);
    return bytes;
}

TEST(RackReceivedParameter, FieldsTheEffectDoesNotOwnAndUnknownAddressesAreLeftAlone) {
    // The shell's insert output (766) has no sound counterpart: a sound file sets it as it is.
    EXPECT_EQ(receive(message(766, 2, 40), kObjectSound).plain[kFXInsertOut], 40.0);
    // The input mix (792) is the sound's own.
    const EffectTestModel mix = receive(message(792, 2, 41), kObjectSound);
    EXPECT_EQ(mix.plain[kSFXInsertInputMix], 41.0);
    EXPECT_EQ(mix.plain[kFXInsertInputMix], 0.0);

    // Addresses inside the part records, of no field, or of fields past the effect block.
    for (std::int32_t address : {400, 719, 721 + 1000, 850 + 1, 986}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(receive(message(address, 2, 9), kObjectPerformance).touched.size(), 0u);
    }
    // An identifier of no algorithm is kept as the value.
    EXPECT_EQ(receive(message(830, 4, 0x00770077), kObjectPerformance).plain[kFXInsertFXAlgo],
              double{0x00770077});

    // Slots beyond the current algorithm's parameters, or no algorithm at all: ignored.
    ParameterTarget target;
    target.model.plain[kFXInsertFXAlgo] = kTestGatedReverb;
    SysexReceiver receiver(rackSysexReceiverProduct(), target, {.kindFilter = 2});
    for (const Bytes& bytes : {message(850 + 2 * 2, 2, 7),  // slot 2 holds no parameter
                               message(850 + 2 * 20, 2, 7)}) {
        receiver.receive(bytes.data(), bytes.size());
    }
    EXPECT_TRUE(target.model.touched.empty());
    target.model.plain[kFXInsertFXAlgo] = -1;
    const Bytes first = message(850, 2, 7);
    receiver.receive(first.data(), first.size());
    EXPECT_TRUE(target.model.touched.empty());
}

}  // namespace
