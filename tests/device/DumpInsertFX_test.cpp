#include "device/DumpInsertFX.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DumpModelTestDoubles.h"
#include "device/InsertFX.h"
#include "device/InsertFXBlockMapping.h"
#include "device/InsertFXBlocks.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A small model of one insert effect: modulation 10-15, mixes 16-18, algorithm 19, parameters
// 100-131 (held as normalised values in 128 steps, like the destination range).
constexpr InsertFXIds kIds{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 100};
const TestInsertFXMapping kMapping;

EffectTestModel effectModel(int algorithm) {
    EffectTestModel model;
    model.setRange(kIds.algorithm, -1, 39);
    model.setRange(kIds.modDestMin, 0, 128);
    model.setRange(kIds.modDestMax, 0, 128);
    for (int j = 0; j < 32; ++j) model.setRange(kIds.firstParameter + j, 0, 128);
    model.plain[kIds.algorithm] = algorithm;
    model.plain[kIds.modSource] = 3;
    model.plain[kIds.modDest] = 2;
    model.plain[kIds.modSourceMin] = 300;
    model.plain[kIds.modSourceMax] = 1000;
    model.plain[kIds.modDestMin] = 10;  // parameter 2 spans 0..128: stored as 10
    model.plain[kIds.modDestMax] = 120;
    model.plain[kIds.chorusMix] = 0x1FF;  // one byte: low 8 bits
    model.plain[kIds.reverbAmount] = 40;
    model.plain[kIds.inputMix] = 50;
    for (int j = 0; j < 32; ++j) model.plain[kIds.firstParameter + j] = 1 + j;
    return model;
}

Bytes chunkOf(const EffectTestModel& model) {
    Bytes body;
    appendInsertFXChunk(body, insertFXAlgorithmIndex(model.plain[kIds.algorithm]), kIds, model,
                        kMapping);
    return body;
}

int slotValue(const Bytes& chunk, int s) {
    return static_cast<std::int16_t>((chunk[42 + 2 * s] << 8) | chunk[43 + 2 * s]);
}

EffectTestModel received() {
    EffectTestModel model = effectModel(0);
    for (std::int32_t id = 0; id < 200; ++id) model.plain[id] = 0;
    model.applied = 0;
    return model;
}

TEST(InsertFXChunk, LayoutOfStereoChorus) {
    const Bytes chunk = chunkOf(effectModel(kTestStereoChorus));
    ASSERT_EQ(chunk.size(), 52u);
    EXPECT_EQ(Bytes(chunk.begin(), chunk.begin() + 8), (Bytes{0, 0, 0, 52, 'I', 'F', 'X', '1'}));
    EXPECT_EQ(chunk[8], 3);
    EXPECT_EQ(chunk[9], 2);  // no order list: parameter 2 in slot 2
    EXPECT_EQ(Bytes(chunk.begin() + 10, chunk.begin() + 18),
              (Bytes{0x01, 0x2C, 0x03, 0xE8, 0, 10, 0, 120}));
    EXPECT_EQ(Bytes(chunk.begin() + 18, chunk.begin() + 26), (Bytes{0xFF, 40, 50, 5, 0, 4, 0, 1}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&chunk[26]), 16),
              std::string("Stereo Chorus\0\0\0", 16));
    // Even parameters span 0..128, odd ones -64..64.
    for (int s = 0; s < 5; ++s) EXPECT_EQ(slotValue(chunk, s), 1 + s - (s % 2 ? 64 : 0)) << s;

    EXPECT_EQ(insertFXChunkLength(-1), 0u);
    EXPECT_EQ(insertFXChunkLength(40), 0u);
    EXPECT_EQ(insertFXChunkLength(kTestRotarySpeaker), 106u);
    EXPECT_TRUE(chunkOf(effectModel(-1)).empty());
}

TEST(InsertFXChunk, EveryValueComesBackFromTheChunk) {
    for (int algorithm = 0; algorithm < kInsertFXAlgorithmCount; ++algorithm) {
        if (algorithm == kTestGuitarAmp) continue;  // two parameters share a slot: see below
        const EffectTestModel sent = effectModel(algorithm);
        const Bytes chunk = chunkOf(sent);
        ASSERT_EQ(insertFXChunkExtent(chunk.data(), chunk.size(), 0), chunk.size()) << algorithm;
        EffectTestModel model = received();
        readInsertFXChunk(chunk.data(), 0, kIds, kMapping, model);
        for (std::int32_t id = 10; id <= 19; ++id)
            if (id != kIds.chorusMix) {
                EXPECT_EQ(model.plain[id], sent.plain[id]) << algorithm << " " << id;
            }
        EXPECT_EQ(model.plain[kIds.chorusMix], 0xFF);
        for (int j = 0; j < 32; ++j)
            EXPECT_EQ(model.plain[kIds.firstParameter + j],
                      j < TestInsertFXMapping::kCounts[algorithm] ? 1 + j : 0)
                << algorithm << " parameter " << j;
    }
}

TEST(InsertFXChunk, SlotOrdersWithEmptyAndSharedSlots) {
    // "Gated Reverb": the last parameter lives in slot 17; slot 2 belongs to nobody.
    Bytes chunk = chunkOf(effectModel(kTestGatedReverb));
    EXPECT_EQ(slotValue(chunk, 17), 17);
    EXPECT_EQ(slotValue(chunk, 2), 0);
    chunk[42 + 4] = 0x12;  // slot 2: skipped by the reader
    EffectTestModel model = received();
    readInsertFXChunk(chunk.data(), 0, kIds, kMapping, model);
    EXPECT_EQ(model.plain[kIds.firstParameter + 16], 17);
    for (int j = 0; j < 17; ++j) EXPECT_EQ(model.plain[kIds.firstParameter + j], 1 + j) << j;

    // "8-VoiceChorus": parameter 5 in slot 13 (bytes 68-69 of the chunk), slot 8 empty.
    chunk = chunkOf(effectModel(kTestEightVoiceChorus));
    EXPECT_EQ(slotValue(chunk, 13), 6 - 64);
    EXPECT_EQ(slotValue(chunk, 8), 0);

    // "Guitar Amp": parameters 0 and 10 both go to slot 5; the later one is what the slot
    // holds, slot 4 stays 0. Reading gives slot 5 to parameter 0; parameter 10 keeps its value.
    chunk = chunkOf(effectModel(kTestGuitarAmp));
    EXPECT_EQ(slotValue(chunk, 5), 11);
    EXPECT_EQ(slotValue(chunk, 4), 0);
    model = received();
    model.plain[kIds.firstParameter + 10] = 99;
    readInsertFXChunk(chunk.data(), 0, kIds, kMapping, model);
    EXPECT_EQ(model.plain[kIds.firstParameter + 0], 11);
    EXPECT_EQ(model.plain[kIds.firstParameter + 10], 99);
}

TEST(InsertFXChunk, DestinationRangeFollowsTheDestinationParameter) {
    EffectTestModel sent = effectModel(kTestGatedReverb);
    sent.plain[kIds.modDest] = 1;  // slot 7, range -64..64
    sent.plain[kIds.modDestMin] = 0;
    sent.plain[kIds.modDestMax] = 128;
    Bytes chunk = chunkOf(sent);
    EXPECT_EQ(chunk[9], 7);
    EXPECT_EQ(Bytes(chunk.begin() + 14, chunk.begin() + 18), (Bytes{0xFF, 0xC0, 0x00, 0x40}));
    EffectTestModel model = received();
    readInsertFXChunk(chunk.data(), 0, kIds, kMapping, model);
    EXPECT_EQ(model.plain[kIds.modDest], 1);
    EXPECT_EQ(model.plain[kIds.modDestMin], 0);
    EXPECT_EQ(model.plain[kIds.modDestMax], 128);

    // A destination slot no parameter occupies reads as -1 and brings no range.
    chunk[9] = 2;
    model = received();
    model.plain[kIds.modDestMin] = 33;
    readInsertFXChunk(chunk.data(), 0, kIds, kMapping, model);
    EXPECT_EQ(model.plain[kIds.modDest], -1);
    EXPECT_EQ(model.plain[kIds.modDestMin], 33);
    EXPECT_EQ(model.touched.count(kIds.modDestMin), 0u);

    // A destination past the algorithm's parameters writes a zero range.
    sent.plain[kIds.modDest] = 20;
    chunk = chunkOf(sent);
    EXPECT_EQ(chunk[9], 20);
    EXPECT_EQ(Bytes(chunk.begin() + 14, chunk.begin() + 18), (Bytes{0, 0, 0, 0}));
}

TEST(InsertFXChunk, UnknownIdentifierReadsAsTheFirstAlgorithm) {
    Bytes chunk = chunkOf(effectModel(kTestStereoChorus));
    chunk[22] = 0x55;
    EXPECT_EQ(readInsertFXAlgorithm(&chunk[22]), 0);
    // Algorithm 0 has 12 slots: the 52 bytes of the chunk do not hold them.
    EXPECT_FALSE(insertFXChunkExtent(chunk.data(), chunk.size(), 0));
    chunk.resize(42 + 24, 0);
    ASSERT_EQ(insertFXChunkExtent(chunk.data(), chunk.size(), 0), 66u);
    EffectTestModel model = received();
    model.plain[kIds.algorithm] = 7;
    readInsertFXChunk(chunk.data(), 0, kIds, kMapping, model);
    EXPECT_EQ(model.plain[kIds.algorithm], 0);
}

TEST(InsertFXChunk, ExtentNeedsTheFixedPartAndTheAlgorithmsSlots) {
    const Bytes chunk = chunkOf(effectModel(kTestRotarySpeaker));
    for (std::size_t n = 0; n < chunk.size(); ++n) {
        const Bytes cut(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(insertFXChunkExtent(cut.data(), cut.size(), 0)) << n;
    }
    Bytes shifted(10, 0);
    shifted.insert(shifted.end(), chunk.begin(), chunk.end());
    EXPECT_EQ(insertFXChunkExtent(shifted.data(), shifted.size(), 10), chunk.size());
    EXPECT_FALSE(insertFXChunkExtent(shifted.data(), shifted.size(), shifted.size() - 41));
    EXPECT_FALSE(insertFXChunkExtent(shifted.data(), shifted.size(), SIZE_MAX));
    EXPECT_FALSE(insertFXChunkExtent(nullptr, 200, 0));
}

TEST(InsertFXFields, MessageValuesOfTheAlgorithmDependentFields) {
    constexpr InsertFXFieldOffsets fields{720, 830};
    EffectTestModel model = effectModel(kTestEightVoiceChorus);
    const auto value = [&](std::int32_t id) {
        const auto v = insertFXFieldValue(id, fields, kIds, model, kMapping);
        EXPECT_TRUE(v) << id;
        return v.value_or(InsertFXFieldValue{-1, -1, -1});
    };
    InsertFXFieldValue v = value(kIds.algorithm);
    EXPECT_EQ(v.offset, 830);
    EXPECT_EQ(v.width, 4);
    EXPECT_EQ(v.value, 0x00040002);
    model.plain[kIds.modDest] = 5;
    v = value(kIds.modDest);
    EXPECT_EQ(v.offset, 721);
    EXPECT_EQ(v.value, 13);
    v = value(kIds.modDestMax);  // parameter 5: -64..64
    EXPECT_EQ(v.offset, 728);
    EXPECT_EQ(v.value, 120 - 64);
    v = value(kIds.firstParameter + 5);
    EXPECT_EQ(v.offset, 850 + 2 * 13);
    EXPECT_EQ(v.width, 2);
    EXPECT_EQ(v.value, 6 - 64);
    v = value(kIds.firstParameter + 20);  // past the 13 parameters: 0 at its own slot
    EXPECT_EQ(v.offset, 850 + 40);
    EXPECT_EQ(v.value, 0);
    EXPECT_FALSE(insertFXFieldValue(kIds.modSource, fields, kIds, model, kMapping));
    EXPECT_FALSE(insertFXFieldValue(kIds.firstParameter + 32, fields, kIds, model, kMapping));
}

// What the model keeps of a value (heldValue) is what reading the device's field gives back,
// it goes to the device as the value did, and it is kept as itself: for every parameter of
// every algorithm, as a parameter and as an end of the destination range. A destination range
// at 1 (its default upper end) and at 0 stays where it is.
TEST(InsertFXBlockMapping, WhatTheModelKeepsIsWhatTheDeviceGivesBack) {
    const InsertFXBlock block;
    const InsertFXBlockMapping mapping(block);
    std::string wrong;
    for (int algorithm = 0; algorithm < kInsertFXAlgorithmCount; ++algorithm) {
        for (int j = 0; j < mapping.parameterCount(algorithm); ++j) {
            for (const bool range : {false, true}) {
                for (int k = 0; k <= 400; ++k) {
                    const float n = static_cast<float>(k) / 400.0f;
                    const std::int32_t device = mapping.deviceValue(algorithm, j, n);
                    const auto held = static_cast<float>(mapping.heldValue(algorithm, j, n, range));
                    const auto field = static_cast<std::uint32_t>(device) & 0xFFFF;
                    const auto read =
                        static_cast<float>(range ? mapping.normalizedRangeValue(algorithm, j, field)
                                                 : mapping.normalizedValue(algorithm, j, field));
                    if (read != held || mapping.deviceValue(algorithm, j, held) != device ||
                        static_cast<float>(mapping.heldValue(algorithm, j, held, range)) != held)
                        wrong += std::to_string(algorithm) + "/" + std::to_string(j) + " at " +
                                 std::to_string(n) + (range ? " (range)\n" : "\n");
                }
            }
            if (mapping.heldValue(algorithm, j, 1.0, true) != 1.0 ||
                mapping.heldValue(algorithm, j, 0.0, true) != 0.0)
                wrong += std::to_string(algorithm) + "/" + std::to_string(j) + " range ends\n";
        }
    }
    EXPECT_EQ(wrong, "");
}

}  // namespace
