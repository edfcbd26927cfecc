/*
 * Tests building and parsing a sound dump, the short summary for bank lists and the sound's link
 * container. soundModel fixes the layer count and algorithm, which decide the body's size, and
 * soundBody builds and unpacks the message; Received::parse then applies it to a separate model,
 * links and kept bytes. The body is a fixed part of 140 bytes, one 180-byte record per layer and
 * an optional effect block, found through big-endian offsets in the fixed part. Many tests patch
 * those offsets or single bytes by position and expect either one exact change or a refusal that
 * applies nothing.
 */
#include "rack/RackSoundDump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RackDumpTestModel.h"

namespace {

using namespace rack_dump_test;
using Bytes = std::vector<std::uint8_t>;

constexpr SysexHeader kDevice{0, 3};
const TestInsertFXMapping kMapping;

// Overwrites four bytes in place, high byte first; the body must already reach at least to at + 4.
void putWord(Bytes& b, std::size_t at, std::uint32_t v) {
    writeBigEndian(b.data() + at, v, 4);
}

// A sound of `layers` layers and the algorithm (-1: none), every other value from the seed.
EffectTestModel soundModel(int layers, int algorithm, std::uint32_t seed = 7) {
    EffectTestModel model = rackModel(seed);
    model.plain[kSoundNumLayers] = layers;
    model.plain[kSFXInsertFXAlgo] = algorithm;
    model.plain[kSFXModDest] = 1;  // a parameter every algorithm has, in a slot of its own
    model.plain[kSoundDumpProg] = 12;
    model.plain[kSoundDumpBank] = 2;
    return model;
}

// The defaulted argument stands for a sound that was never received, so its kept bytes are zero.
Bytes soundMessage(const EffectTestModel& model, const PreservedDumpBytes& kept = {}) {
    Bytes msg;
    buildSoundDump(msg, kDevice, model, kMapping, kept);
    return msg;
}

Bytes soundBody(const EffectTestModel& model, const PreservedDumpBytes& kept = {}) {
    return bodyOfDump(soundMessage(model, kept));
}

struct Received : ReceivedDump {
    bool parse(const Bytes& body) {
        return parseSoundDump(body.data(), body.size(), model, kMapping, links, kept);
    }
};

TEST(RackSoundDump, RoundTripsWithOneFourAndSixteenLayersWithAndWithoutInsertEffect) {
    struct Case {
        int layers;
        int algorithm;
    };
    // The algorithms differ in slot count and the layer counts include both ends of the range, so
    // each variable piece of the body is tried with and without the other.
    const Case cases[] = {{1, -1},
                          {1, kTestStereoChorus},
                          {4, -1},
                          {4, kTestGatedReverb},
                          {16, -1},
                          {16, kTestRotarySpeaker},
                          {16, kTestEightVoiceChorus}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layers << " layers, algorithm " << c.algorithm);
        const EffectTestModel sent = soundModel(c.layers, c.algorithm);
        PreservedDumpBytes kept;
        fillKeptBytes(kept, 40);
        const Bytes msg = soundMessage(sent, kept);
        DumpMessage parsed;
        ASSERT_EQ(parseDumpMessage(msg.data(), msg.size(), parsed), DumpMessageError::None);
        EXPECT_EQ(parsed.address, (SysexAddress{kObjectSound, 12, 2}));
        // The effect block is 42 bytes plus two per slot, and absent for -1. Sixteen layers with a
        // 32-slot effect give 140 + 2880 + 106 = 3126 bytes.
        const std::size_t fx =
            c.algorithm < 0 ? 0 : 42 + 2u * insertFXDeviceColumns[c.algorithm].slotCount;
        EXPECT_EQ(parsed.body.size(), 140 + 180u * static_cast<unsigned>(c.layers) + fx);
        EXPECT_EQ(parsed.body.size(), soundBodyLength(c.layers, c.algorithm));

        Received r;
        // Program and bank travel in the message address, not in the body, so the receiver needs
        // them set by hand before its rebuilt message can match.
        r.model.plain[kSoundDumpProg] = 12;
        r.model.plain[kSoundDumpBank] = 2;
        ASSERT_TRUE(r.parse(parsed.body));
        for (std::int32_t id : r.model.touched)
            if (id < kNumParams) {
                EXPECT_EQ(r.model.plain[id], sent.plain[id]) << "id " << id;
            }
        // Layers beyond the received count must not be written at all. Column 111 is the last
        // field of a layer, so this also shows that a used record was read to its end.
        for (int layer = 0; layer < kNumLayers; ++layer) {
            const bool used = layer < c.layers;
            EXPECT_EQ(r.model.touched.count(kLayerParams.idOf(layer, 111)), used ? 1u : 0u);
            EXPECT_EQ(r.model.touched.count(kLayer1Name + layer), used ? 1u : 0u);
        }
        // Building again from what was received gives the same message: every name, waveform,
        // kept byte and effect slot came back.
        EXPECT_EQ(soundMessage(r.model, r.kept), msg);
    }
}

TEST(RackSoundDump, BodyLayoutOfFourLayersWithAndWithoutStereoChorus) {
    Bytes body = soundBody(soundModel(4, -1));
    ASSERT_EQ(body.size(), 860u);
    EXPECT_EQ(wordAt(body, 0), 860u);
    EXPECT_EQ(std::string(body.begin() + 4, body.begin() + 8), "PRG1");
    // An effect offset of 0 means that the sound has no insert effect.
    EXPECT_EQ(wordAt(body, 16), 0u);
    EXPECT_EQ(wordAt(body, 20), 32u);
    EXPECT_EQ(wordAt(body, 24), 68u);
    // Records follow each other without gaps from 140 on, 180 bytes apart; the twelve unused
    // entries of the table are zero.
    const std::uint32_t offsets[] = {140, 320, 500, 680};
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(wordAt(body, 76 + 4 * i), i < 4 ? offsets[i] : 0u) << i;
    for (std::uint32_t at : offsets) {
        EXPECT_EQ(wordAt(body, at), 180u);
        EXPECT_EQ(std::string(body.begin() + at + 4, body.begin() + at + 8), "LYR1");
        EXPECT_EQ(std::string(body.begin() + at + 164, body.begin() + at + 168), "LFO1");
    }

    body = soundBody(soundModel(4, kTestStereoChorus));
    ASSERT_EQ(body.size(), 912u);
    EXPECT_EQ(wordAt(body, 0), 912u);
    // The effect block comes after the last layer: 140 + 4 * 180 = 860. Its length of 52 is 42
    // plus two bytes for each of five slots.
    EXPECT_EQ(wordAt(body, 16), 860u);
    EXPECT_EQ(wordAt(body, 860), 52u);
    EXPECT_EQ(std::string(body.begin() + 864, body.begin() + 868), "IFX1");
    // Byte 21 holds the slot count, followed by the four-byte algorithm id and the name.
    EXPECT_EQ(body[860 + 21], 5);
    EXPECT_EQ(Bytes(body.begin() + 860 + 22, body.begin() + 860 + 26), (Bytes{0, 4, 0, 1}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&body[860 + 26])), "Stereo Chorus");
}

TEST(RackSoundDump, EveryLayerRecordByteIsHeaderTagFieldOrKept) {
    // Mark what the writer owns: fill every field and kept byte with 0xFF-ish values and see
    // that no byte of a layer record stays zero but for fields that hold zero by value.
    EffectTestModel model = soundModel(1, -1);
    PreservedDumpBytes kept;
    // A value that stands out from the zeros an unwritten byte would hold.
    for (auto& b : kept.soundLayer[0]) b = 0xA5;
    // Counts the claims on each byte of the record: 0 must turn out to be a kept byte, and more
    // than 1 means that two fields overwrite each other.
    std::vector<int> owner(180, 0);
    // The record's own length word and tag take the first eight bytes.
    for (int i = 0; i < 8; ++i) owner[static_cast<std::size_t>(i)]++;
    for (std::size_t tag : {104u, 124u, 144u, 164u})
        for (std::size_t i = 0; i < 4; ++i) owner[tag + i]++;
    for (const DumpMapEntry& e : layerParamMap.entries())
        for (int i = 0; i < e.field.width; ++i)
            if (e.conversion != DumpConversion::Bit || e.bit == 0)
                owner[static_cast<std::size_t>(e.field.offset + i)]++;
    const Bytes body = soundBody(model, kept);
    int keptBytes = 0;
    for (std::size_t i = 0; i < 180; ++i) {
        if (owner[i] == 0) {
            EXPECT_EQ(body[140 + i], 0xA5) << "byte " << i << " is neither field nor kept";
            ++keptBytes;
        }
        EXPECT_LE(owner[i], 1) << "byte " << i << " has two owners";
    }
    // Pins the number of kept bytes per layer, so adding a field to the map without shrinking the
    // kept set fails here.
    EXPECT_EQ(keptBytes, 23);
}

TEST(RackSoundDump, FieldEncodingsOfLayersAndCommon) {
    EffectTestModel model = soundModel(2, -1);
    model.plain[kLayerParams.idFor(1, kLayer1TrigMode)] = 1;
    model.plain[kLayerParams.idFor(0, kLayer1TrigMode)] = 0;
    model.plain[kLayerParams.idFor(1, kLayer1KeyTrack)] = 15;
    model.plain[kLayerParams.idFor(1, kLayer1UseLayer)] = 1;
    model.plain[kSoundPBUpRange] = 2;
    model.plain[kSoundFinderCat] = 7;
    model.names[kSoundName] = "AB";
    Bytes body = soundBody(model);
    const std::size_t layer2 = 320;
    // Trigger mode is stored as 90 for on and 80 for off. The second record starts at 140 + 180 =
    // 320.
    EXPECT_EQ(body[layer2 + 14], 0x90);
    EXPECT_EQ(body[140 + 14], 0x80);
    // Key track is stored 16 lower than the plain value, and -1 as a byte is FF.
    EXPECT_EQ(body[layer2 + 50], 0xFF);  // 15 - 16
    EXPECT_EQ(body[layer2 + 8], 0);      // use layer 1 - 1, 16 bits
    EXPECT_EQ(body[layer2 + 9], 0);
    // The bend range is stored inverted, counted down from 12.
    EXPECT_EQ(body[32 + 25], 10);  // 12 - 2
    EXPECT_EQ(body[32 + 35], 7);
    // A short name is filled up with zeros to its 16 bytes.
    EXPECT_EQ(Bytes(body.begin() + 40, body.begin() + 56),
              (Bytes{'A', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // A trigger-mode byte other than 90 turns the mode off.
    for (std::uint8_t raw : {0x80, 0x91, 0x10}) {
        body[layer2 + 14] = raw;
        Received r;
        ASSERT_TRUE(r.parse(body));
        EXPECT_EQ(r.model.plain[kLayerParams.idFor(1, kLayer1TrigMode)], 0) << int{raw};
    }
    body[layer2 + 14] = 0x90;
    Received r;
    ASSERT_TRUE(r.parse(body));
    EXPECT_EQ(r.model.plain[kLayerParams.idFor(1, kLayer1TrigMode)], 1);
}

TEST(RackSoundDump, ReceivedSoundReplacesOnlyItsOwnLayersLinksAndNames) {
    const Bytes body = soundBody(soundModel(3, kTestStereoChorus));
    Received r;
    // All links start out set, so each one found cleared was cleared by the parse.
    for (auto& f : r.links.group) f = true;
    for (auto& f : r.links.waveform) f = true;
    for (std::int32_t id = 0; id < DumpTestModel::kIdSpace; ++id) r.links.parameters[id] = true;
    for (int layer = 0; layer < kNumLayers; ++layer) r.model.names[kLayer1Name + layer] = "old";
    ASSERT_TRUE(r.parse(body));
    for (int layer = 0; layer < kNumLayers; ++layer) {
        const bool received = layer < 3;
        // Three layers arrive, so layers 0 to 2 lose their group and waveform links and their old
        // names, while 3 to 15 keep all three.
        EXPECT_EQ(r.links.group[layer], !received) << layer;
        EXPECT_EQ(r.links.waveform[layer], !received) << layer;
        EXPECT_EQ(r.model.names[kLayer1Name + layer] == "old", !received) << layer;
    }
    // The pairs below check the ends of the cleared range from both sides: the last id that
    // changes and its neighbour that does not.
    EXPECT_TRUE(r.links.parameters[kLayer1UseLayer - 1]);
    EXPECT_FALSE(r.links.parameters[kLayer1UseLayer]);
    EXPECT_FALSE(r.links.parameters[kSFXInsertFXParam31]);
    EXPECT_TRUE(r.links.parameters[kSFXInsertFXParam32]);
    EXPECT_EQ(r.model.plain[kSoundNumLayers], 3);
}

TEST(RackSoundDump, SoundWithoutInsertEffectTurnsItOff) {
    const Bytes body = soundBody(soundModel(2, -1));
    Received r;
    r.model.plain[kSFXInsertFXAlgo] = 5;
    // Set beforehand to show that only the algorithm is switched to -1; the parameters keep their
    // values.
    r.model.plain[kSFXInsertFXParam1] = 77;
    ASSERT_TRUE(r.parse(body));
    EXPECT_EQ(r.model.plain[kSFXInsertFXAlgo], -1);
    EXPECT_EQ(r.model.plain[kSFXInsertFXParam1], 77);
}

TEST(RackSoundDump, KeptBytesAreZeroUntilReceivedAndThenWrittenBack) {
    const PreservedDumpBytes none;
    Bytes body = soundBody(soundModel(2, -1), none);
    // Bytes 28 to 31, 59, 60, 62 and 63 are the eight kept bytes of the fixed part. The last two
    // positions are the first kept byte of layer 1 and the final byte of layer 2's record.
    for (std::size_t at : {28u, 29u, 30u, 31u, 59u, 60u, 62u, 63u, 140u + 29, 320u + 179})
        EXPECT_EQ(body[at], 0) << at;

    // Each byte gets its own position as its value, so a mix-up in the kept order shows in the
    // numbers below.
    for (std::size_t at : {28u, 31u, 59u, 63u}) body[at] = static_cast<std::uint8_t>(at);
    body[140 + 29] = 0x11;
    body[320 + 179] = 0x22;
    Received r;
    ASSERT_TRUE(r.parse(body));
    EXPECT_EQ(r.kept.soundCommon[0], 28);
    EXPECT_EQ(r.kept.soundCommon[3], 31);
    // Kept bytes are stored packed, without the fields between them: 28 to 31 take indexes 0 to 3,
    // and 59 is next at 4.
    EXPECT_EQ(r.kept.soundCommon[4], 59);
    EXPECT_EQ(r.kept.soundCommon[7], 63);
    EXPECT_EQ(r.kept.soundLayer[0][0], 0x11);
    // Byte 179 is the last of the layer's 23 kept bytes, hence index 22.
    EXPECT_EQ(r.kept.soundLayer[1][22], 0x22);
    // Built from a fresh model, so the marked bytes can only have come from r.kept.
    const Bytes again = soundBody(soundModel(2, -1), r.kept);
    for (std::size_t at : {28u, 31u, 59u, 63u, 140u + 29, 320u + 179})
        EXPECT_EQ(again[at], body[at]) << at;
}

TEST(RackSoundDump, FirstOffsetTableTaggedOfttIsAccepted) {
    Bytes body = soundBody(soundModel(1, -1));
    // Only the tag of the first table differs from what the builder writes; this second spelling
    // must be accepted as well.
    std::memcpy(&body[12], "OFTT", 4);
    Received r;
    EXPECT_TRUE(r.parse(body));
}

// Changes that make a body malformed; each must be refused with nothing applied.
struct Corruption {
    const char* what;
    void (*apply)(Bytes&);
};

// Each change is applied to a fresh 912-byte body of four layers and a 52-byte effect block, whose
// layer offsets start at 76. Several sit just over a limit: offset 912 - 179 = 733 would end a
// record at 913, one byte too far. The huge effect offset tests overflow: FFFFFFF0 plus 42 wraps
// to 26 in 32 bits, so a plain sum compared with the size would pass.
const Corruption kCorruptions[] = {
    {"first layer offset not 140", [](Bytes& b) { putWord(b, 76, 141); }},
    {"no layer offset",
     [](Bytes& b) {
         for (std::size_t i = 0; i < 16; ++i) putWord(b, 76 + 4 * i, 0);
     }},
    {"zero before a used layer", [](Bytes& b) { putWord(b, 80, 0); }},
    {"layer record past the end",
     [](Bytes& b) { putWord(b, 84, static_cast<std::uint32_t>(b.size()) - 179); }},
    {"layer offset inside the fixed part", [](Bytes& b) { putWord(b, 84, 8); }},
    {"layer offset beyond the body", [](Bytes& b) { putWord(b, 84, 0xFFFFFF00u); }},
    {"common offset not 32", [](Bytes& b) { putWord(b, 20, 33); }},
    {"layer table offset not 68", [](Bytes& b) { putWord(b, 24, 64); }},
    {"layer table length not 72", [](Bytes& b) { putWord(b, 68, 71); }},
    {"first table length 0", [](Bytes& b) { putWord(b, 8, 0); }},
    {"length field below the size",
     [](Bytes& b) { putWord(b, 0, static_cast<std::uint32_t>(b.size()) - 4); }},
    {"length field above the size",
     [](Bytes& b) { putWord(b, 0, static_cast<std::uint32_t>(b.size()) + 4); }},
    {"length field 0", [](Bytes& b) { putWord(b, 0, 0); }},
    {"wrong body tag", [](Bytes& b) { b[7] = '2'; }},
    {"wrong first table tag", [](Bytes& b) { b[15] = 'X'; }},
    {"wrong layer table tag", [](Bytes& b) { b[75] = 'X'; }},
    {"effect offset past the end",
     [](Bytes& b) { putWord(b, 16, static_cast<std::uint32_t>(b.size())); }},
    {"effect offset far beyond", [](Bytes& b) { putWord(b, 16, 0xFFFFFFF0u); }},
    {"effect offset inside the fixed part", [](Bytes& b) { putWord(b, 16, 40); }},
    {"effect slots cut by a larger algorithm",
     [](Bytes& b) {  // "Stereo Chorus" (5 slots) relabelled "RotarySpeaker" (32)
         // The block starts at 912 - 52 = 860. With 32 slots it would need 42 + 64 = 106 bytes,
         // but only 52 are left.
         const std::size_t fx = b.size() - 52;
         b[fx + 22] = 0x00, b[fx + 23] = 0x10, b[fx + 24] = 0x00, b[fx + 25] = 0x00;
     }},
};

TEST(RackSoundDump, MalformedBodiesAreRefusedWithNothingApplied) {
    const Bytes good = soundBody(soundModel(4, kTestStereoChorus));
    for (const Corruption& c : kCorruptions) {
        Bytes body = good;
        c.apply(body);
        Received r;
        // Without links set beforehand, a parser that cleared them before finding the error would
        // leave no trace in the flags.
        for (auto& f : r.links.group) f = true;
        EXPECT_FALSE(r.parse(body)) << c.what;
        // The summary reader must refuse the same bodies, since it may be the only one to look at
        // a dump shown in a list.
        EXPECT_FALSE(readSoundSummary(body.data(), body.size())) << c.what;
        EXPECT_EQ(r.model.applied, 0) << c.what;
        EXPECT_EQ(r.links.changes, 0) << c.what;
        EXPECT_EQ(r.kept.soundCommon, PreservedDumpBytes{}.soundCommon) << c.what;
    }
}

TEST(RackSoundDump, TruncatedAndOverlongBodiesAreRefused) {
    const Bytes good = soundBody(soundModel(2, kTestGatedReverb));
    // One receiver serves all the attempts, so the zero counts at the end cover every refusal in
    // this test.
    Received r;
    for (std::size_t n = 0; n < good.size(); ++n) {
        // Exact-size copies, so that a read past the end is caught by the address sanitizer.
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(r.parse(cut)) << n;
        // The plain cut already fails on its length field; correcting that field forces the parser
        // to find the missing data through its offsets.
        Bytes lying = cut;  // a length field that agrees with the cut size
        // Shorter cuts have no complete length field to overwrite.
        if (n >= 4) {
            putWord(lying, 0, static_cast<std::uint32_t>(n));
            EXPECT_FALSE(r.parse(lying)) << n;
        }
    }
    // One byte, one word and one whole layer record too many; the length field still gives the old
    // size.
    for (std::size_t extra : {1u, 4u, 180u}) {
        Bytes longer = good;
        longer.resize(good.size() + extra, 0);
        EXPECT_FALSE(r.parse(longer)) << extra;
    }
    // A null pointer has to be refused even when the size claims that there is data.
    EXPECT_FALSE(parseSoundDump(nullptr, 1000, r.model, kMapping, r.links, r.kept));
    EXPECT_EQ(r.model.applied, 0);
    EXPECT_EQ(r.links.changes, 0);
}

TEST(RackSoundDump, SummaryForBankLists) {
    EffectTestModel model = soundModel(5, kTestStereoChorus);
    model.names[kSoundName] = "Warm Pad";
    model.plain[kSoundFinderCat] = 12;
    Bytes body = soundBody(model);
    auto summary = readSoundSummary(body.data(), body.size());
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->name, "Warm Pad");
    EXPECT_EQ(summary->layers, 5);
    EXPECT_EQ(summary->category, 12);
    EXPECT_TRUE(summary->hasFX);
    EXPECT_FALSE(summary->isDrumKit);

    // Trailing spaces and a byte above 7E are trimmed; a category above 38 is shown as 38.
    std::memcpy(&body[40], "Lead \x9C  ", 8);
    body[32 + 35] = 60;
    summary = readSoundSummary(body.data(), body.size());
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->name, "Lead");
    EXPECT_EQ(summary->category, 38);

    body = soundBody(soundModel(1, -1));
    summary = readSoundSummary(body.data(), body.size());
    ASSERT_TRUE(summary);
    EXPECT_FALSE(summary->hasFX);
}

TEST(RackSoundLinks, ContainerCarriesLayerLinksWaveformLinksAndGroups) {
    EffectTestModel model = soundModel(2, -1);
    TestLinks sent;
    sent.parameters[kLayer1UseLayer] = true;
    // Layers have 112 ids each, so the last one is 1281 + 15 * 112 + 111 = 3072, alone in bit 0 of
    // element 96.
    sent.parameters[kLayerParams.idOf(15, 111)] = true;  // 3072, the last covered id
    sent.parameters[kSFXModSource] = true;               // not covered
    sent.waveform[3] = true;
    sent.group[15] = true;
    Bytes msg;
    ASSERT_TRUE(buildSoundLinksMessage(msg, model, sent));
    LinkContainerMessage parsed;
    ASSERT_TRUE(parseLinkContainer(msg.data(), msg.size(), parsed));
    EXPECT_EQ(parsed.address, (SysexAddress{kObjectSound, 12, 2}));
    EXPECT_EQ(parsed.size, msg.size());

    TestLinks received;
    // Set on the receiving side only, to show that reading a container does not clear links
    // outside its range.
    received.parameters[kSFXModSource + 1] = true;
    ASSERT_TRUE(readSoundLinks(parsed.text, received));
    EXPECT_TRUE(received.parameters[kLayer1UseLayer]);
    EXPECT_TRUE(received.parameters[3072]);
    EXPECT_FALSE(received.parameters[kSFXModSource]);
    EXPECT_TRUE(received.parameters[kSFXModSource + 1]);  // outside the container: untouched
    EXPECT_TRUE(received.waveform[3]);
    EXPECT_TRUE(received.group[15]);
    // A group that was not sent comes back cleared, as the container did carry a group mask.
    EXPECT_FALSE(received.group[0]);
}

TEST(RackSoundLinks, ShortLinkArrayLeavesTheRestUntouched) {
    std::string text = "{\"linkArray\": [";
    // 56 elements of 32 bits describe ids 0 to 1791 only, and -1 sets every bit of an element.
    for (int e = 0; e < 56; ++e) text += e == 0 ? "-1" : ", -1";
    text += "]}";
    TestLinks links;
    // These two lie past the end of the short array; a reader that took missing elements as zero
    // would clear them.
    links.parameters[1792] = true;
    links.parameters[3000] = true;
    links.group[2] = true;
    ASSERT_TRUE(readSoundLinks(text, links));
    EXPECT_TRUE(links.parameters[1281]);
    EXPECT_TRUE(links.parameters[1791]);
    EXPECT_TRUE(links.parameters[1792]);
    EXPECT_TRUE(links.parameters[3000]);
    // Id 1280 is bit 0 of element 40 and set in the text, yet ignored, while 1281 in bit 1 of the
    // same element is taken.
    EXPECT_FALSE(links.parameters[1280]);  // below the covered range
    EXPECT_TRUE(links.group[2]);           // no "linkGroup": unchanged
}

}  // namespace
