/*
 * Checks the exact bytes that the rack's dump and message builders write, and what the System
 * parser and the record maps make of them, with a table model standing in for the plug. A test
 * sets plain values on the model, builds a message and compares it whole, or unpacks the words it
 * cares about. The System tests also go the other way: the dump is reduced to its body and parsed
 * into a second model that holds no values yet. Refusal tests reuse one prefilled buffer or one
 * receiving model over several calls, so a single stray write shows.
 */
#include "rack/RackSysex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "device/DumpTestModel.h"
#include "rack/RackDumpMaps.h"
#include "rack/RackParamIds.h"
#include "rack/RackParams.h"
#include "support/DumpMessageBody.h"

namespace {

using namespace tobrace;
using namespace tobrace;
using Bytes = std::vector<std::uint8_t>;

// The two numbers become bytes 3 and 4 of a message, so the expected bytes here start F0 0F 09 00
// 05.
constexpr SysexHeader kDevice5{0, 5};

// The System parameters' ranges and defaults.
struct SystemRow {
    std::int32_t id;
    double min, max, def;
};
// The 25 rows match the 25 entries expected of systemParamMap and the 25 values a parsed dump
// applies; a new System parameter has to change all three.
constexpr SystemRow kSystemRows[] = {
    {kSysPBDownRange, 0, 24, 10}, {kSysPBUpRange, 0, 24, 10},   {kSysFineTune, -50, 49, 0},
    {kSysPitchTable, 0, 45, 0},   {kSysTempo, 25, 250, 120},    {kSysClockSource, 0, 1, 0},
    {kSysAuditionMode, 0, 37, 0}, {kSysWakeUpMode, 0, 3, 0},    {kSysWriteProtect, 0, 1, 0},
    {kSysStakChan, 0, 15, 0},     {kSysCtrl1, 0, 119, 0},       {kSysCtrl2, 0, 119, 0},
    {kSysCtrl3, 0, 119, 0},       {kSysCtrl4, 0, 119, 0},       {kSysAllNotesOffRcv, 0, 1, 1},
    {kSysSysexRcv, 0, 1, 1},      {kSysBankProgRcv, 0, 1, 1},   {kSysPartParamReset, 0, 1, 1},
    {kSysPerfProgRcv, 0, 1, 1},   {kSysAutoSelFXBus, 0, 1, 1},  {kSysResetCtrlRcv, 0, 1, 1},
    {kSysSysexID, 0, 127, 0},     {kSysStakCoherence, 0, 1, 1}, {kSysPBMode, 0, 2, 0},
    {kSysAuxToMain, 0, 2, 2},
};

// Without defaults the model gets its ranges but no values, so whatever a test finds there after
// parsing came from the dump body and not from this table.
DumpTestModel systemModel(bool defaults = true) {
    DumpTestModel model;
    for (const SystemRow& r : kSystemRows) {
        model.setRange(r.id, r.min, r.max);
        if (defaults) model.plain[r.id] = r.def;
    }
    return model;
}

// Gives the unpacked body, whose byte offsets the tests below index directly. An empty result
// means the built message could not be parsed, which is reported here rather than as a confusing
// failure later.
Bytes systemBody(const DumpTestModel& model) {
    Bytes msg;
    buildSystemDump(msg, kDevice5, model);
    Bytes body = testsupport::bodyOfDump(msg);
    EXPECT_FALSE(body.empty()) << "the System dump does not parse";
    return body;
}

// After a nine-byte head, each four-byte word travels as five 7-bit bytes, lowest bits first: 1C
// 00 00 00 00 is the body length, 28. The body follows as 35 packed bytes, beginning with its own
// length word, again 28. The two bytes before F7 are the sum of those 35 bytes: 428 = 44 + 3 *
// 128, sent as 2C 03. Editing a data byte here therefore means working out the sum again.
const Bytes kDefaultSystemDump = {0xF0, 0x0F, 0x09, 0x00, 0x05, 0x02, 0x00, 0x00, 0x00, 0x1C, 0x00,
                                  0x00, 0x00, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x00, 0x31, 0x18, 0x09,
                                  0x3A, 0x04, 0x00, 0x00, 0x08, 0x10, 0x00, 0x00, 0x00, 0x60, 0x03,
                                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x00,
                                  0x02, 0x00, 0x04, 0x00, 0x00, 0x2C, 0x03, 0xF7};

TEST(RackSystemDump, DefaultSystemGoldenBytes) {
    const DumpTestModel model = systemModel();
    Bytes msg = {0x11, 0x22};  // replaced, not appended to
    buildSystemDump(msg, kDevice5, model);
    EXPECT_EQ(msg, kDefaultSystemDump);

    // The chunk is the dump without its nine-byte head, the five bytes of body length and the
    // closing F7. The two sum bytes belong to it.
    Bytes chunk;
    appendSystemChunk(chunk, model);
    EXPECT_EQ(chunk, Bytes(kDefaultSystemDump.begin() + 14, kDefaultSystemDump.end() - 1));
}

TEST(RackSystemDump, FieldEncodings) {
    DumpTestModel model = systemModel();
    model.plain[kSysPBDownRange] = 2;
    // 300 lies above the table's maximum of 250 and is still written as it is; it also needs both
    // tempo bytes, which 120 would not.
    model.plain[kSysTempo] = 300;
    model.plain[kSysFineTune] = -1;
    // The loop takes the receive switches as one run of identifiers, so they have to stay
    // consecutive.
    for (std::int32_t id = kSysAllNotesOffRcv; id <= kSysResetCtrlRcv; ++id) model.plain[id] = 0;
    model.plain[kSysSysexRcv] = 1;
    model.plain[kSysResetCtrlRcv] = 1;
    const Bytes body = systemBody(model);
    ASSERT_EQ(body.size(), 28u);
    // The bend range is stored as its distance from 12: 12 - 2 = 10.
    EXPECT_EQ(body[8], 10);
    // Fine tune is not a plain signed byte: -1 is stored as FD, which is -3, and the parser has to
    // turn it back into -1.
    EXPECT_EQ(body[10], 0xFD);
    // Tempo is big-endian over bytes 12 and 13: 300 = 1 * 256 + 44, so 01 2C.
    EXPECT_EQ(body[12], 0x01);
    EXPECT_EQ(body[13], 0x2C);
    // All the receive switches share byte 23. With every one on it is 7F, as in the default dump;
    // the two left on here give 42.
    EXPECT_EQ(body[23], 0x42);
}

TEST(RackSystemDump, ReceivedFieldsSetTheirParameters) {
    Bytes body = systemBody(systemModel());
    body[8] = 0;      // pitch-bend down range 12 - 0
    body[10] = 0xFD;  // fine tune -1
    body[23] = 0x42;  // System Exclusive and Reset Controller receive only
    body[24] = 0x7F;
    // The tempo checked below was not edited in the body, so 120 shows that untouched fields are
    // applied as well.
    DumpTestModel received = systemModel(false);
    ASSERT_TRUE(parseSystemDump(body.data(), body.size(), received));
    EXPECT_EQ(received.plain[kSysPBDownRange], 12);
    EXPECT_EQ(received.plain[kSysFineTune], -1);
    EXPECT_EQ(received.plain[kSysSysexID], 127);
    EXPECT_EQ(received.plain[kSysTempo], 120);
    for (std::int32_t id = kSysAllNotesOffRcv; id <= kSysResetCtrlRcv; ++id)
        EXPECT_EQ(received.plain[id], (id == kSysSysexRcv || id == kSysResetCtrlRcv) ? 1 : 0) << id;
    EXPECT_EQ(received.applied, 25);
}

// Each row is tried at three values, and all 25 parameters are compared after each round trip, so
// a field that spills into a neighbour's byte or flag fails even when its own value survives. The
// middle is cut to a whole number: tempo gives 137 from 137.5, and an on/off switch gives 0 again.
TEST(RackSystemDump, EveryParameterSurvivesWriteAndParseAtMinimumMiddleAndMaximum) {
    for (const SystemRow& row : kSystemRows) {
        for (double value :
             {row.min, row.max, static_cast<double>(static_cast<int>((row.min + row.max) / 2))}) {
            DumpTestModel model = systemModel();
            model.plain[row.id] = value;
            const Bytes body = systemBody(model);
            DumpTestModel received = systemModel(false);
            ASSERT_TRUE(parseSystemDump(body.data(), body.size(), received)) << row.id;
            for (const SystemRow& r : kSystemRows)
                EXPECT_EQ(received.plain[r.id], model.plain[r.id])
                    << "parameter " << r.id << " after setting " << row.id << " to " << value;
        }
    }
}

TEST(RackSystemDump, TruncatedOrOverlongBodiesAreRefusedWhole) {
    const Bytes body = systemBody(systemModel());
    // One model receives every refused body, so the final check that nothing was applied covers
    // all of them: the parser has to judge the whole body before it sets its first parameter.
    DumpTestModel received = systemModel(false);
    for (std::size_t n = 0; n < body.size(); ++n) {
        // Exact-size copies: a read past the end would be caught by the address sanitizer.
        const Bytes cut(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(parseSystemDump(cut.data(), cut.size(), received)) << n;
    }
    for (std::size_t extra : {1u, 4u, 100u}) {
        Bytes longer = body;
        longer.resize(body.size() + extra, 0);
        EXPECT_FALSE(parseSystemDump(longer.data(), longer.size(), received)) << extra;
    }
    Bytes wrongLength = body;
    // Byte 3 is the low byte of the body's big-endian length word. It now claims 29 while 28 bytes
    // are passed, so the field has to agree with the real size.
    wrongLength[3] = 29;
    EXPECT_FALSE(parseSystemDump(wrongLength.data(), wrongLength.size(), received));
    Bytes wrongTag = body;
    // Byte 7 is the last character of the tag that follows the length word; the size is still
    // right, so only the tag can cause the refusal.
    wrongTag[7] = '2';
    EXPECT_FALSE(parseSystemDump(wrongTag.data(), wrongTag.size(), received));
    EXPECT_FALSE(parseSystemDump(nullptr, 28, received));
    EXPECT_EQ(received.applied, 0);
}

// Walks each map against the length of the record it describes. Every field has to lie inside the
// record and past any chunk header, no byte may belong to two fields unless both are single-bit
// flags, and no identifier may appear twice.
TEST(RackRecordMaps, FieldsFitTheirRecordsAndShareBytesOnlyAsFlags) {
    struct MapCase {
        const char* name;
        const DumpRecordMap& map;
        std::size_t entries;
        std::size_t record;
    };
    const MapCase maps[] = {
        {"system", systemParamMap, 25, kSystemChunkLength},
        {"performance common", performanceCommonParamMap, 2, kPerformanceChunkLength},
        {"part", partParamMap, 50, kPartRecordSize},
        {"performance effects", performanceFXParamMap, 63, kPerformanceChunkLength},
        {"drum kit common", drumKitCommonParamMap, 1, 412},
        {"drum key", drumKeyParamMap, 6, kDrumKeyRecordSize},
        {"sound common", soundCommonParamMap, 9, 36},
        {"sound effects", soundFXParamMap, 42, 42 + 2 * 32},
        {"layer", layerParamMap, 114, kLayerRecordSize},
    };
    for (const MapCase& m : maps) {
        EXPECT_EQ(m.map.entries().size(), m.entries) << m.name;
        EXPECT_LE(m.map.extent(), m.record) << m.name;
        // One cell per record byte: -1 is free, -2 is held by flags, and anything else is the
        // identifier of the field that owns it.
        std::vector<int> owner(m.record, -1);
        for (const DumpMapEntry& e : m.map.entries()) {
            // Part and drum key records sit inside a larger chunk and have no header of their own,
            // so their fields may start at 0. The two are told apart from the rest by record
            // length alone.
            EXPECT_GE(e.field.offset,
                      static_cast<int>(kDumpChunkHeaderSize) *
                          (m.record == kPartRecordSize || m.record == kDrumKeyRecordSize ? 0 : 1))
                << m.name << " " << e.id;
            for (int b = 0; b < e.field.width; ++b) {
                int& o = owner[static_cast<std::size_t>(e.field.offset + b)];
                const bool flag = e.conversion == DumpConversion::Bit;
                // A flag may join a byte that already holds flags, but a flag on a whole field's
                // byte, or a whole field on a flag byte, is an overlap.
                EXPECT_TRUE(o == -1 || (flag && o == -2))
                    << m.name << ": " << e.id << " overlaps at " << e.field.offset + b;
                o = flag ? -2 : e.id;
            }
            // Comparing addresses rather than contents catches duplicates: of two entries with the
            // same identifier, a lookup can return only one.
            EXPECT_EQ(m.map.find(e.id), &e) << m.name << ": " << e.id << " twice";
        }
    }
    // Instances count from 0, so 15 is layer 16 and 63 is drum key 64. Names and waveforms have
    // their own runs of identifiers, apart from the other layer parameters, and are checked
    // separately.
    EXPECT_EQ(layerInstanceId(kLayer1Name, 15), kLayer16Name);
    EXPECT_EQ(layerInstanceId(kLayer1Waveform, 15), kLayer16Waveform);
    EXPECT_EQ(layerInstanceId(kLayer1UseLayer + 111, 15), kLayerParams.idOf(15, 111));
    EXPECT_EQ(partParamMap.idOf(kPart1MIDIChan + 49, 15), kPartParams.idOf(15, 49));
    EXPECT_EQ(drumKeyParamMap.idOf(kDrumKey1Bank + 5, 63), kDrumKeyParams.idOf(63, 5));
}

// These are the bytes of a record that are kept beside the parameters; the sizes are fixed here as
// 19, 48 and 8.
TEST(RackRecordMaps, PreservedBytesStartAtZero) {
    const PreservedDumpBytes kept;
    for (const auto& part : kept.performancePart)
        for (std::uint8_t b : part) EXPECT_EQ(b, 0);
    for (const auto& layer : kept.soundLayer)
        for (std::uint8_t b : layer) EXPECT_EQ(b, 0);
    EXPECT_EQ(
        kept.performanceHeader.size() + kept.performanceEffects.size() + kept.soundCommon.size(),
        19u + 48u + 8u);
}

// ---- Parameter messages ----

Bytes message(const DumpTestModel& model, int kind, int bank, int program, std::int32_t id) {
    Bytes out;
    EXPECT_TRUE(buildMessage(out, kDevice5, kSysexParameter, kind, bank, program, id, model)) << id;
    return out;
}

// Bytes 6 to 8 hold object, program and bank, in that order although the call passes the bank
// first. Three packed words follow the next three bytes: address at 12, width at 17 and value at
// 22. The value is left-aligned in its word, so the byte FF is FF000000 and packs to 00 00 00 78
// 0F.
TEST(RackParameterMessages, PartParameterGoldenBytes) {
    DumpTestModel model;
    // Part 3's pitch-bend up range 15: 14 - 15 wrapped to FF, at 25 + 2 * 42 + 44.
    model.plain[kPart1MIDIChan + 2 * kPartParams.stride + 35] = 15;
    EXPECT_EQ(
        message(model, kObjectPerformance, 127, 127, kPart1MIDIChan + 2 * kPartParams.stride + 35),
        (Bytes{0xF0, 0x0F, 0x09, 0x00, 0x05, 0x05, 0x02, 0x7F, 0x7F, 0x00,
               0x00, 0x00, 0x19, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
               0x00, 0x00, 0x00, 0x00, 0x00, 0x78, 0x0F, 0xF7}));

    // Part 1's receive flags: program change, data entry and pan on make the byte 85.
    model.plain[kPart1MIDIChan + 5] = 1;
    model.plain[kPart1MIDIChan + 7] = 1;
    model.plain[kPart1MIDIChan + 12] = 1;
    const Bytes flags = {0xF0, 0x0F, 0x09, 0x00, 0x05, 0x05, 0x02, 0x00, 0x01, 0x00,
                         0x00, 0x00, 0x32, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
                         0x00, 0x00, 0x00, 0x00, 0x00, 0x28, 0x08, 0xF7};
    // Asking for a flag sends its whole byte, so an identifier that is off (+9) gives the same
    // message as one that is on (+7). Both name object 2, although the sound was asked for.
    EXPECT_EQ(message(model, kObjectSound, 1, 0, kPart1MIDIChan + 7), flags);
    EXPECT_EQ(message(model, kObjectSound, 1, 0, kPart1MIDIChan + 9), flags);  // same byte
}

TEST(RackParameterMessages, LayerParameterGoldenBytes) {
    DumpTestModel model;
    // The layer count has to be set first, as a layer beyond it builds nothing. Layer 3 goes out
    // as index 2 in byte 10, and the address, 50, stays relative to the layer's record; a part's
    // address, by contrast, includes the part's position.
    model.plain[kSoundNumLayers] = 3;
    const std::int32_t keyTrack3 = kLayer1UseLayer + 2 * kLayerParams.stride + 21;
    model.plain[keyTrack3] = 15;  // 15 - 16 goes out as the byte FF
    EXPECT_EQ(message(model, kObjectSound, 2, 10, keyTrack3),
              (Bytes{0xF0, 0x0F, 0x09, 0x00, 0x05, 0x05, 0x01, 0x0A, 0x02, 0x02,
                     0x02, 0x00, 0x32, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x78, 0x0F, 0xF7}));

    // Layer 2's pitch-bend and sustain enables share byte 101; with kind 2 the object is 2.
    model.plain[kLayer1UseLayer + kLayerParams.stride + 54] = 1;
    model.plain[kLayer1UseLayer + kLayerParams.stride + 55] = 1;
    const Bytes both =
        message(model, kObjectPerformance, 0, 0, kLayer1UseLayer + kLayerParams.stride + 54);
    EXPECT_EQ(Bytes(both.begin() + 6, both.begin() + 12), (Bytes{2, 0, 0, 2, 1, 0}));
    EXPECT_EQ(unpackWord(both.data() + 12), 101u);
    EXPECT_EQ(unpackWord(both.data() + 22), 3u << 24);

    // A layer the sound does not use builds nothing.
    Bytes out = {0xAA};
    // With two layers in use, layer 3 is refused for its ordinary parameters and equally for its
    // name and waveform, whose identifiers lie elsewhere. The AA shows that a refusal leaves the
    // buffer alone.
    model.plain[kSoundNumLayers] = 2;
    EXPECT_FALSE(buildMessage(out, kDevice5, kSysexParameter, 1, 0, 0, keyTrack3, model));
    EXPECT_FALSE(buildMessage(out, kDevice5, kSysexParameter, 1, 0, 0, kLayer1Name + 2, model));
    EXPECT_FALSE(buildMessage(out, kDevice5, kSysexParameter, 1, 0, 0, kLayer1Waveform + 2, model));
    EXPECT_EQ(out, Bytes{0xAA});
}

// A key is found by address alone: 1014 plus 6 bytes for each key before it, plus the field's
// offset. Key 64 therefore adds 63 * 6 = 378. The volume -10 goes out as the byte F6.
TEST(RackParameterMessages, DrumKeyGoldenBytes) {
    DumpTestModel model;
    model.plain[kDrumKey1Bank + 8] = -10;  // key 2's volume, at 3 + 6 + 1014
    EXPECT_EQ(message(model, kObjectPerformance, 1, 0, kDrumKey1Bank + 8),
              (Bytes{0xF0, 0x0F, 0x09, 0x00, 0x05, 0x05, 0x02, 0x00, 0x01, 0x00,
                     0x00, 0x00, 0x7F, 0x07, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x0F, 0xF7}));
    // Key 64's FX bus at 5 + 378 + 1014.
    const Bytes last = message(model, kObjectPerformance, 1, 0, kDrumKeyParams.idOf(63, 5));
    EXPECT_EQ(unpackWord(last.data() + 12), 5u + 378 + 1014);
}

TEST(RackParameterMessages, NamesAndWaveformsGoldenBytes) {
    DumpTestModel model;
    // A name takes 16 bytes, filled up with zeros, so it needs four packed words and the message
    // is 22 + 20 + 1 = 43 bytes long.
    model.names[kSoundName] = "Grand";
    EXPECT_EQ(message(model, kObjectSound, 2, 10, kSoundName),
              (Bytes{0xF0, 0x0F, 0x09, 0x00, 0x05, 0x05, 0x01, 0x0A, 0x02, 0x01, 0x00,
                     0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00,
                     0x6E, 0x42, 0x49, 0x3B, 0x04, 0x00, 0x00, 0x00, 0x20, 0x06, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7}));

    model.plain[kSoundNumLayers] = 1;
    // The pair shares one four-byte field: two bytes for the first number, one for the second and
    // a zero, giving 12 34 56 00.
    model.waveforms[kLayer1Waveform] = {0x1234, 0x0056};
    EXPECT_EQ(message(model, kObjectSound, 2, 10, kLayer1Waveform),
              (Bytes{0xF0, 0x0F, 0x09, 0x00, 0x05, 0x05, 0x01, 0x0A, 0x02, 0x02,
                     0x00, 0x00, 0x4C, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x2C, 0x51, 0x11, 0x01, 0xF7}));

    model.plain[kSoundNumLayers] = 16;
    model.names[kLayer16Name] = "Pad";
    const Bytes layer = message(model, kObjectPerformance, 2, 10, kLayer16Name);
    ASSERT_EQ(layer.size(), 43u);
    // Asked for as part of a performance, the layer's name still goes out under object 1, the
    // sound, with index 15 in byte 10.
    EXPECT_EQ(Bytes(layer.begin() + 6, layer.begin() + 12), (Bytes{1, 10, 2, 2, 15, 0}));
    EXPECT_EQ(unpackWord(layer.data() + 12), 32u);
    EXPECT_EQ(unpackWord(layer.data() + 22), 0x50616400u);

    model.names[kPerformanceName] = "Show";
    const Bytes performance = message(model, kObjectPerformance, 127, 127, kPerformanceName);
    EXPECT_EQ(Bytes(performance.begin() + 6, performance.begin() + 12),
              (Bytes{2, 127, 127, 0, 0, 0}));
    EXPECT_EQ(unpackWord(performance.data() + 22), 0x53686F77u);
}

// The same sound identifier can lead to different places: the FX bus is a sound field when the
// sound is asked for, and the performance's field at 29 when the performance is.
TEST(RackParameterMessages, SoundCommonAndEffectTargets) {
    DumpTestModel model;
    model.plain[kSoundPBUpRange] = 2;
    const Bytes range = message(model, kObjectSound, 0, 0, kSoundPBUpRange);
    EXPECT_EQ(Bytes(range.begin() + 6, range.begin() + 12), (Bytes{1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(unpackWord(range.data() + 12), 25u);
    // The bend range is again 12 minus the value, 12 - 2 = 10, in the top byte of the word.
    EXPECT_EQ(unpackWord(range.data() + 22), 10u << 24);

    const Bytes busSound = message(model, kObjectSound, 0, 0, kSFXProgFXBus);
    EXPECT_EQ(Bytes(busSound.begin() + 6, busSound.begin() + 12), (Bytes{1, 0, 0, 1, 0, 0}));
    const Bytes busPerformance = message(model, kObjectPerformance, 0, 0, kSFXProgFXBus);
    EXPECT_EQ(Bytes(busPerformance.begin() + 6, busPerformance.begin() + 12),
              (Bytes{2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(unpackWord(busPerformance.data() + 12), 29u);

    // The sound's chorus mix goes out at the performance's field (774, two bytes).
    model.plain[kSFXChorusMix] = 100;
    const Bytes mix = message(model, kObjectPerformance, 127, 127, kSFXChorusMix);
    EXPECT_EQ(unpackWord(mix.data() + 12), 774u);
    EXPECT_EQ(unpackWord(mix.data() + 17), 2u);
    // A two-byte value fills the upper half of the word, hence the shift by 16 where one-byte
    // values are shifted by 24.
    EXPECT_EQ(unpackWord(mix.data() + 22), 100u << 16);

    Bytes out;
    EXPECT_FALSE(
        buildMessage(out, kDevice5, kSysexParameter, kObjectSound, 0, 0, kSFXChorusMix, model));
    EXPECT_FALSE(
        buildMessage(out, kDevice5, kSysexParameter, kObjectSound, 0, 0, kSFXInsertFXAlgo, model));
    EXPECT_TRUE(out.empty());
}

// The kind, bank and program passed in have no effect: bank 5 and program 5 appear nowhere, and
// the result equals the default dump byte for byte.
TEST(RackParameterMessages, SystemParametersGoAsTheWholeSystemDump) {
    DumpTestModel model = systemModel();
    EXPECT_EQ(message(model, kObjectSound, 5, 5, kSysTempo), kDefaultSystemDump);
}

TEST(RackParameterMessages, IdentifiersWithoutAFieldBuildNoMessage) {
    DumpTestModel model;
    // The last two entries are the edges of the identifier range: kNumParams lies one past the end
    // and -1 before the start.
    const std::int32_t ids[] = {kSoundNumLayers, kPerfDumpBank, kKeyboardChan,
                                kDrumKitName,    kNumParams,    -1};
    for (const std::int32_t id : ids) {
        Bytes out = {0xAA};
        EXPECT_FALSE(buildMessage(out, kDevice5, kSysexParameter, kObjectSound, 0, 0, id, model))
            << id;
        EXPECT_EQ(out, Bytes{0xAA}) << id;
    }
}

TEST(RackMessages, RequestsCommandsAndRefusals) {
    DumpTestModel model;
    Bytes out;
    ASSERT_TRUE(buildMessage(out, kDevice5, kSysexRequest, kObjectPerformance, 5, 3, 0, model));
    // Bank 5 and program 3 of a performance request go out as 23 01, which is 35 + 1 * 128 = 163 =
    // 5 * 32 + 3. The sound command below sends program 12 and bank 3 as separate bytes, 0C 03,
    // and its last argument, 1, as 01 00.
    EXPECT_EQ(out, (Bytes{0xF0, 0x0F, 0x09, 0x00, 0x05, 0x03, 0x02, 0x23, 0x01, 0xF7}));
    out.clear();
    ASSERT_TRUE(buildMessage(out, kDevice5, kSysexCommand, kObjectSound, 3, 12, 1, model));
    EXPECT_EQ(out, (Bytes{0xF0, 0x0F, 0x09, 0x00, 0x05, 0x07, 0x01, 0x0C, 0x03, 0x01, 0x00, 0xF7}));

    // All the refusals below share this buffer: object kinds out of range, a dump asked for
    // through this call, an unknown message type and the insert-effect fields.
    out = {0xAA};
    EXPECT_FALSE(buildMessage(out, kDevice5, kSysexRequest, 4, 0, 0, 0, model));
    EXPECT_FALSE(buildMessage(out, kDevice5, kSysexRequest, -1, 0, 0, 0, model));
    EXPECT_FALSE(buildMessage(out, kDevice5, kSysexDump, 0, 0, 0, 0, model));
    EXPECT_FALSE(buildMessage(out, kDevice5, 9, 0, 0, 0, 0, model));
    // Insert-effect fields whose value the algorithm decides are not built here.
    EXPECT_FALSE(buildMessage(out, kDevice5, kSysexParameter, 2, 0, 0, kFXInsertFXAlgo, model));
    EXPECT_FALSE(buildMessage(out, kDevice5, kSysexParameter, 2, 0, 0, kFXInsertFXParam1, model));
    EXPECT_EQ(out, Bytes{0xAA});
}

}  // namespace
