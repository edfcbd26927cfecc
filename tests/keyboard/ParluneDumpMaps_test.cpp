/*
 * Checks the tables that tie parameter identifiers to byte positions in dump records, using
 * literal expected values. The first test looks at each whole map: its number of entries, its
 * reach and the uniqueness of its keys. The second looks up chosen keys and compares offset, width
 * and bit. The third goes from a parameter identifier to the key the per-drum-key and per-layer
 * maps use, and back through idOf with a zero-based index.
 */
#include "keyboard/ParluneDumpMaps.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>

#include "keyboard/ParluneParamIds.h"

namespace {

using namespace parlune;

TEST(ParluneDumpMaps, EachMapHoldsItsEntriesInsideItsRecord) {
    struct Case {
        const char* name;
        const DumpRecordMap& map;
        std::size_t entries;
        std::size_t recordSize;  // 0: the record has no fixed size here
    };
    const Case cases[] = {
        {"system", systemParamMap, 31, kSystemChunkLength},
        {"drum kit common", drumKitCommonParamMap, 1, 0},
        {"drum key", drumKeyParamMap, 6, kDrumKeyRecordSize},
        {"drum kit FX", drumKitFXParamMap, 42, 0},
        {"sound common", soundCommonParamMap, 9, kSoundCommonChunkLength},
        {"sound FX", soundFXParamMap, 42, 0},
        {"layer", layerParamMap, 114, kLayerRecordSize},
    };
    // The lookup must return the address of the very entry being visited. If two entries had one
    // key, find could return only one of them, so the comparison would fail for the other.
    for (const Case& c : cases) {
        EXPECT_EQ(c.map.entries().size(), c.entries) << c.name;
        if (c.recordSize != 0) {
            // The bound is not an equality, so a record may end in bytes that no entry covers.
            EXPECT_LE(c.map.extent(), c.recordSize) << c.name;
        }
        // No key is listed twice.
        for (const DumpMapEntry& e : c.map.entries())
            EXPECT_EQ(c.map.find(e.id), &e) << c.name << " " << e.id;
    }
}

TEST(ParluneDumpMaps, FieldsOfTheRecords) {
    struct Probe {
        const char* map;
        const DumpRecordMap& records;
        std::int32_t key;
        std::optional<DumpField> field;  // nothing: the key has no field in that record
        std::uint8_t bit = 0;
    };
    // Several keys can share a byte: system keys 11, 13 and 15 are bits 0, 2 and 4 of byte 23.
    // Offsets need not follow key order, as layer key 466 + 53 is at 103 but 466 + 54 at 101. Both
    // FX records have the same spacing: 425 to 457 and 2268 to 2300 each span 82 bytes.
    const Probe probes[] = {
        {"system", systemParamMap, 20, std::nullopt},
        {"system", systemParamMap, 11, DumpField{23, 1}, 0},
        {"system", systemParamMap, 13, DumpField{23, 1}, 2},
        {"system", systemParamMap, 15, DumpField{23, 1}, 4},
        {"system", systemParamMap, 27, DumpField{38, 1}, 0},
        {"system", systemParamMap, 30, DumpField{38, 1}, 3},
        {"system", systemParamMap, 31, DumpField{39, 1}},
        {"system", systemParamMap, 21, DumpField{30, 1}},
        {"drum kit common", drumKitCommonParamMap, kDrumKitName, DumpField{8, 16}},
        // The key record puts Pan before Vol.
        {"drum key", drumKeyParamMap, kDrumKey1Pan, DumpField{2, 1}},
        {"drum key", drumKeyParamMap, kDrumKey1Vol, DumpField{3, 1}},
        {"drum key", drumKeyParamMap, kDrumKey1Bank + 6, std::nullopt},
        {"drum kit FX", drumKitFXParamMap, 425, DumpField{830, 20}},
        {"drum kit FX", drumKitFXParamMap, 424, DumpField{792, 2}},
        {"drum kit FX", drumKitFXParamMap, 457, DumpField{912, 2}},
        {"sound common", soundCommonParamMap, 2264, DumpField{29, 1}},
        {"sound common", soundCommonParamMap, 458, std::nullopt},
        {"sound common", soundCommonParamMap, kSoundName, DumpField{8, 16}},
        {"sound FX", soundFXParamMap, 2264, std::nullopt},
        {"sound FX", soundFXParamMap, 2268, DumpField{22, 20}},
        {"sound FX", soundFXParamMap, 2300, DumpField{104, 2}},
        {"layer", layerParamMap, 466 + 53, DumpField{103, 1}},
        {"layer", layerParamMap, 466 + 54, DumpField{101, 1}, 0},
        {"layer", layerParamMap, 466 + 55, DumpField{101, 1}, 1},
        {"layer", layerParamMap, 466 + 57, DumpField{109, 1}},
        {"layer", layerParamMap, 466 + 3, DumpField{13, 1}},
        {"layer", layerParamMap, 466 + 111, DumpField{178, 1}},
        {"layer", layerParamMap, kLayer1Name, DumpField{32, 16}},
        {"layer", layerParamMap, kLayer1Waveform, DumpField{76, 4}},
        {"layer", layerParamMap, kLayer1UseLayer + 112, std::nullopt},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::string(p.map) + " key " + std::to_string(p.key));
        const std::optional<DumpField> field = p.records.field(p.key);
        // Agreement on presence comes first because p.field is dereferenced below; an expected
        // absence ends at the continue.
        ASSERT_EQ(field.has_value(), p.field.has_value());
        if (!field) continue;
        EXPECT_EQ(field->offset, p.field->offset);
        EXPECT_EQ(field->width, p.field->width);
        const DumpMapEntry* entry = p.records.find(p.key);
        ASSERT_NE(entry, nullptr);
        if (entry->conversion == DumpConversion::Bit) {
            EXPECT_EQ(entry->bit, p.bit);
        } else {
            // An entry with another conversion has no bit to compare, so a probe that names a
            // non-zero bit fails here.
            EXPECT_EQ(p.bit, 0) << "expected a bit field";
        }
    }
}

TEST(ParluneDumpMaps, IdsTranslateToTheMapKeys) {
    struct Case {
        std::int32_t id;
        std::int32_t drumKey;
        std::int32_t layer;
    };
    // Drum keys repeat every 6 identifiers from 32 to 415: 413 is 381 past 32, which is 63 * 6 +
    // 3, giving 35. Layers repeat every 112 from 466 to 2257: 1138 is 6 * 112 past 466, giving
    // 466. Identifiers 3553 and 3633 come back 15 lower instead. Identifiers just outside a range
    // give -1.
    const Case cases[] = {
        {32, 32, -1},   {413, 35, -1},   {415, 37, -1},   {31, -1, -1},     {416, -1, -1},
        {466, -1, 466}, {1138, -1, 466}, {2257, -1, 577}, {3553, -1, 3538}, {3633, -1, 3618},
        {465, -1, -1},  {2258, -1, -1},  {3634, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(drumKeyParamKey(c.id), c.drumKey) << c.id;
        EXPECT_EQ(layerParamKey(c.id), c.layer) << c.id;
    }
    // Back from a key to layer 16's identifier.
    EXPECT_EQ(layerParamMap.idOf(466, 15), 2146);
    EXPECT_EQ(layerParamMap.idOf(kLayer1Name, 15), kLayer16Name);
    EXPECT_EQ(layerParamMap.idOf(kLayer1Waveform, 15), kLayer16Waveform);
    // Index 63 is the last drum key: 32 + 63 * 6 = 410.
    EXPECT_EQ(drumKeyParamMap.idOf(32, 63), 410);
}

}  // namespace
