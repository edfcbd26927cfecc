/*
 * Tests building and parsing a performance dump, its link container and the insert-effect
 * parameter messages. The dump tests share one chain: performanceModel supplies seeded values,
 * performanceBody builds the message and unpacks its body, and Received::parse applies that body
 * to its own model, links and kept bytes, which the test then inspects. The message series use the
 * same offsets as their addresses, so 830 and 850 mean the same places in both. Offsets and bytes
 * are expected as literals, so a shifted layout fails here even when builder and parser still
 * agree with each other.
 */
#include "rack/RackPerformanceDump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RackDumpTestModel.h"
#include "core/JsonText.h"
#include "rack/RackDrumKitDump.h"
#include "rack/RackInsertFXMessages.h"
#include "rack/RackSoundDump.h"

namespace {

using namespace rack_dump_test;
using Bytes = std::vector<std::uint8_t>;

constexpr SysexHeader kDevice{0, 1};
const TestInsertFXMapping kMapping;

// Fixes the few values the tests depend on and leaves the rest to the seed. With the bank switch
// at 0 the message goes to address 7F 7F, and destination 1 is one that the round trip can return
// unchanged for each algorithm tried.
EffectTestModel performanceModel(int algorithm, std::uint32_t seed = 11) {
    EffectTestModel model = rackModel(seed);
    model.plain[kFXInsertFXAlgo] = algorithm;
    model.plain[kFXModDest] = 1;
    model.plain[kPerfDumpUseBankProg] = 0;
    return model;
}

// Without a second argument the kept bytes are those of a fresh PreservedDumpBytes, which are
// zero.
Bytes performanceMessage(const EffectTestModel& model, const PreservedDumpBytes& kept = {}) {
    Bytes msg;
    buildPerformanceDump(msg, kDevice, model, kMapping, kept);
    return msg;
}

Bytes performanceBody(const EffectTestModel& model, const PreservedDumpBytes& kept = {}) {
    return bodyOfDump(performanceMessage(model, kept));
}

struct Received : ReceivedDump {
    // The same model fills both model parameters of the parser, so what was there before the call
    // and what the body brings can be compared in one place.
    bool parse(const Bytes& body) {
        return parsePerformanceDump(body.data(), body.size(), model, model, kMapping, links, kept);
    }
};

TEST(RackPerformanceDump, RoundTripOfAllPartsEffectsAndKeptBytes) {
    for (int algorithm : {0, kTestGatedReverb, kTestEightVoiceChorus, kTestRotarySpeaker, 39}) {
        SCOPED_TRACE(algorithm);
        const EffectTestModel sent = performanceModel(algorithm);
        PreservedDumpBytes kept;
        fillKeptBytes(kept, 3);
        const Bytes msg = performanceMessage(sent, kept);
        // The size does not depend on the algorithm: a smaller effect leaves slots unused instead
        // of shortening the body.
        ASSERT_EQ(msg.size(), 1767u);
        DumpMessage parsed;
        ASSERT_EQ(parseDumpMessage(msg.data(), msg.size(), parsed), DumpMessageError::None);
        ASSERT_EQ(parsed.body.size(), 1398u);

        Received r;
        ASSERT_TRUE(r.parse(parsed.body));
        for (std::int32_t id : r.model.touched) {
            // The category is left out because the embedded kit brings its own value, checked
            // below; only ids below kNumParams are compared as plain values.
            if (id < kNumParams && id != kDrumKitFinderCat) {
                EXPECT_EQ(r.model.plain[id], sent.plain[id]) << "id " << id;
            }
        }
        // Comparing touched ids alone would miss a field the parser forgot, so this loop asks for
        // each id of the parts and effects.
        for (std::int32_t id = kPart1MIDIChan; id <= kFXReverbDef; ++id) {
            // Parameters past the algorithm's count have no slot to come from. With a count of 5,
            // parameters 1 to 5 are applied and 6 to 32 must stay untouched.
            const bool slotBeyondCount =
                id >= kFXInsertFXParam1 + TestInsertFXMapping::kCounts[algorithm] &&
                id <= kFXInsertFXParam32;
            EXPECT_EQ(r.model.touched.count(id), slotBeyondCount ? 0u : 1u) << id;
        }
        EXPECT_EQ(r.model.names[kPerformanceName], sent.names.at(kPerformanceName));
        // The embedded kit is written under a fixed name and category 38, whatever the sending
        // model holds.
        EXPECT_EQ(r.model.names[kDrumKitName], "PerfEditKit");
        EXPECT_EQ(r.model.plain[kDrumKitFinderCat], 38);
        EXPECT_EQ(r.kept.performanceHeader, kept.performanceHeader);
        EXPECT_EQ(r.kept.performancePart, kept.performancePart);
        EXPECT_EQ(r.kept.performanceEffects, kept.performanceEffects);
        // A performance has no sound bytes to keep, so these must still be in their initial state.
        EXPECT_EQ(r.kept.soundCommon, PreservedDumpBytes{}.soundCommon);

        // Everything but the edit kit's name and category is carried: the same model builds the
        // same message again.
        r.model.names[kDrumKitName] = sent.names.at(kDrumKitName);
        r.model.plain[kDrumKitFinderCat] = sent.plain[kDrumKitFinderCat];
        EXPECT_EQ(performanceMessage(r.model, r.kept), msg);
    }
}

TEST(RackPerformanceDump, AddressAndSizeWhateverTheSettings) {
    EffectTestModel model = performanceModel(kTestStereoChorus);
    Bytes msg = performanceMessage(model);
    // Byte 5 is the message kind and bytes 6 to 8 the address: object 2, then 7F 7F while the bank
    // switch is off.
    EXPECT_EQ(Bytes(msg.begin() + 5, msg.begin() + 9), (Bytes{2, 2, 0x7F, 0x7F}));
    model.plain[kPerfDumpUseBankProg] = 1;
    model.plain[kPerfDumpBank] = 5;
    model.plain[kPerfDumpProg] = 3;
    msg = performanceMessage(model);
    // Bank 5, program 3 is number 5 * 32 + 3 = 163, sent as two 7-bit halves with the low one
    // first: 163 = 1 * 128 + 35, giving 23 01.
    EXPECT_EQ(Bytes(msg.begin() + 5, msg.begin() + 9), (Bytes{2, 2, 0x23, 0x01}));
    EXPECT_EQ(msg.size(), 1767u);
    EXPECT_EQ(unpackWord(&msg[9]), 1398u);
    // 127 for both gives 7F 7F again, not the 5F 20 that the bank arithmetic would yield for 127 *
    // 32 + 127 = 4191.
    model.plain[kPerfDumpBank] = 127;
    model.plain[kPerfDumpProg] = 127;
    EXPECT_EQ(performanceDumpAddress(model), (SysexAddress{2, 0x7F, 0x7F}));
}

TEST(RackPerformanceDump, PartFieldsAndFixedBlocks) {
    EffectTestModel model = performanceModel(kTestStereoChorus);
    model.plain[kPartParams.idFor(2, kPart1Pan)] = 0;
    // These eight switches share one byte, so all are cleared first; otherwise seeded values would
    // add bits to the one checked below.
    for (std::int32_t c = 5; c <= 12; ++c) model.plain[kPartParams.idOf(0, c)] = 0;
    model.plain[kPartParams.idFor(0, kPart1ProgRcv)] = 1;
    model.plain[kPartParams.idOf(0, 12)] = 1;  // kPart1PanRcv
    const Bytes body = performanceBody(model);
    // Part records start at 44 and are 42 bytes long, so the third begins at 44 + 84 = 128. Pan is
    // at byte 5 of it, and plain 0 is stored as 64.
    EXPECT_EQ(body[44 + 84 + 5], 64);
    // Byte 6 of the first part: just the two switches set above show, as bits 7 and 0.
    EXPECT_EQ(body[50], 0x81);
    EXPECT_EQ(std::string(body.begin() + 716, body.begin() + 720), "EFX1");
    // Four big-endian offsets counted from the effect block at 716, not from the body start: 716 +
    // 30 = 746, then 830, 914 and 950, where the four effect records checked below begin.
    EXPECT_EQ(Bytes(body.begin() + 730, body.begin() + 746),
              (Bytes{0, 0, 0, 30, 0, 0, 0, 114, 0, 0, 0, 198, 0, 0, 0, 234}));
    EXPECT_EQ(Bytes(body.begin() + 746, body.begin() + 750), (Bytes{0, 0x1A, 0, 0}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&body[750])), "System Shell");
    EXPECT_EQ(Bytes(body.begin() + 830, body.begin() + 834), (Bytes{0, 4, 0, 1}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&body[834])), "Stereo Chorus");
    EXPECT_EQ(Bytes(body.begin() + 914, body.begin() + 918), (Bytes{0, 4, 0, 0}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&body[918])), "Global Chorus");
    EXPECT_EQ(Bytes(body.begin() + 950, body.begin() + 954), (Bytes{0, 1, 0, 0}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&body[954])), "Global Reverb");
    // The edit kit closes the body in its fixed-name form.
    EXPECT_EQ(std::string(body.begin() + 990, body.begin() + 994), "DRM1");
    EXPECT_EQ(Bytes(body.begin() + 994, body.begin() + 1010),
              (Bytes{'P', 'e', 'r', 'f', 'E', 'd', 'i', 't', 'K', 'i', 't', 0x9C, 0, 0, 0, 0}));
    // Byte 24 of the kit, which starts at 986.
    EXPECT_EQ(body[1010], 38);
}

TEST(RackPerformanceDump, EightVoiceChorusParameterFiveInSlotThirteen) {
    EffectTestModel model = performanceModel(kTestEightVoiceChorus);
    model.plain[kFXInsertFXParam1 + 5] = 100;  // odd: -64 .. 64, stored 36
    const Bytes body = performanceBody(model);
    // Slots start at 850 and take two bytes each, so slot 13 is at 850 + 26 = 876. The model's
    // parameter order and the slot order differ, and the mapping has to be applied in both
    // directions.
    EXPECT_EQ(Bytes(body.begin() + 876, body.begin() + 878), (Bytes{0, 36}));
    EXPECT_EQ(Bytes(body.begin() + 866, body.begin() + 868), (Bytes{0, 0}));  // slot 8
    Received r;
    ASSERT_TRUE(r.parse(body));
    EXPECT_EQ(r.model.plain[kFXInsertFXParam1 + 5], 100);
}

TEST(RackPerformanceDump, WithoutEffectBlockOnlyNameAndPartsAreApplied) {
    PreservedDumpBytes kept;
    fillKeptBytes(kept, 9);
    Bytes body = performanceBody(performanceModel(kTestStereoChorus), kept);
    // Only the tag changes, so the length still fits and the parser has to decide by the tag
    // alone.
    std::memcpy(&body[716], "EFX0", 4);
    Received r;
    // A different fill from the sender's, so kept bytes that were replaced, cleared or left alone
    // can be told apart.
    fillKeptBytes(r.kept, 50);
    r.model.plain[kFXReverbDef] = 7;
    r.model.plain[kDrumKey1Vol] = 9;
    ASSERT_TRUE(r.parse(body));
    EXPECT_EQ(r.model.plain[kFXReverbDef], 7);
    EXPECT_EQ(r.model.plain[kDrumKey1Vol], 9);
    EXPECT_EQ(r.model.touched.count(kFXInsertFXAlgo), 0u);
    EXPECT_EQ(r.model.touched.count(kPartParams.idOf(15, 49)), 1u);
    // The old effect bytes are cleared, not retained: they belonged to a performance that has been
    // replaced.
    EXPECT_EQ(r.kept.performanceEffects, PreservedDumpBytes{}.performanceEffects);
    EXPECT_EQ(r.kept.performanceHeader, kept.performanceHeader);
}

TEST(RackPerformanceDump, ReceivedPerformanceClearsThePartLinks) {
    const Bytes body = performanceBody(performanceModel(0));
    Received r;
    for (std::int32_t id = 0; id < 1300; ++id) r.links.parameters[id] = true;
    for (auto& f : r.links.group) f = true;
    ASSERT_TRUE(r.parse(body));
    // The ids on both sides of the part range are checked too, since a range that is one too wide
    // would drop links belonging to other objects.
    EXPECT_TRUE(r.links.parameters[kPart1MIDIChan - 1]);
    EXPECT_FALSE(r.links.parameters[kPart1MIDIChan]);
    EXPECT_FALSE(r.links.parameters[kPartParams.idOf(15, 49)]);
    EXPECT_TRUE(r.links.parameters[kDrumKey1Bank]);
    for (bool f : r.links.group) EXPECT_FALSE(f);
}

TEST(RackPerformanceDump, MalformedBodiesAreRefusedWithNothingApplied) {
    const Bytes good = performanceBody(performanceModel(0));
    std::vector<std::pair<const char*, Bytes>> bad;
    Bytes b = good;
    // 1398 is 0x576, so changing the low byte to 0x75 makes the field say 1397 while the real size
    // stays the same.
    b[3] = 0x75;  // length field 1397
    bad.emplace_back("length field 1397", b);
    bad.emplace_back("1397 bytes", Bytes(good.begin(), good.end() - 1));
    b = good;
    b.push_back(0);
    bad.emplace_back("1399 bytes", b);
    b = good;
    b[4] = 'p';
    bad.emplace_back("wrong tag", b);
    // The cuts fall before, inside and right after the first eight bytes, within the parts, and at
    // 986, where the effects are complete but the edit kit is gone.
    for (std::size_t n : {0u, 7u, 8u, 500u, 986u})
        bad.emplace_back("cut", Bytes(good.begin(), good.begin() + n));
    for (const auto& [what, body] : bad) {
        Received r;
        EXPECT_FALSE(r.parse(body)) << what << " " << body.size();
        EXPECT_FALSE(readPerformanceName(body.data(), body.size())) << what;
        // Counting writes also catches a parser that applies some fields first and only then finds
        // the error.
        EXPECT_EQ(r.model.applied, 0) << what;
        EXPECT_EQ(r.links.changes, 0) << what;
    }
}

TEST(RackPerformanceDump, AnEditKitThatFailsItsChecksIsLeftAlone) {
    Bytes body = performanceBody(performanceModel(0));
    // Unlike a wrong length or tag, a bad byte inside the embedded kit rejects the kit alone: the
    // parse succeeds and parts and effects are applied.
    body[986 + 26] = 63;
    Received r;
    r.model.plain[kDrumKey1Vol] = 5;
    ASSERT_TRUE(r.parse(body));
    EXPECT_EQ(r.model.plain[kDrumKey1Vol], 5);
    EXPECT_EQ(r.model.touched.count(kFXReverbDef), 1u);
}

TEST(RackPerformanceDump, NameForBankLists) {
    EffectTestModel model = performanceModel(0);
    model.names[kPerformanceName] = "Split Strings";
    const Bytes body = performanceBody(model);
    EXPECT_EQ(readPerformanceName(body.data(), body.size()), "Split Strings");
}

TEST(RackPerformanceLinks, PartSixteenEnableIsBit24OfElement25) {
    EffectTestModel model = performanceModel(0);
    model.plain[kPerfDumpUseBankProg] = 0;
    TestLinks sent;
    // Each array element holds 32 ids, lowest id in bit 0: 824 = 25 * 32 + 24. The 26 elements
    // therefore reach up to id 831.
    const std::int32_t part16Enable = kPartParams.idOf(15, 49);
    ASSERT_EQ(part16Enable, 824);
    sent.parameters[part16Enable] = true;
    sent.parameters[kDrumKey1Bank] = true;  // not carried
    sent.group[1] = true;
    const std::string text = linkContainerText(kPerformanceLinkLayout, sent);
    const JsonPtr json = parseJson(text);
    const cJSON* array = jsonArrayMember(json.get(), "linkArray");
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(cJSON_GetArraySize(array), 26);
    EXPECT_EQ(cJSON_GetArrayItem(array, 25)->valueint, 1 << 24);
    EXPECT_EQ(cJSON_GetArrayItem(array, 0)->valueint, 0);
    // Groups are one bit each, so group 1 alone gives 1 << 1 = 2.
    EXPECT_EQ(jsonNumberMember(json.get(), "linkGroup")->valueint, 2);
    EXPECT_EQ(jsonMember(json.get(), "waveformLinks"), nullptr);

    Bytes msg;
    ASSERT_TRUE(buildPerformanceLinksMessage(msg, model, sent));
    LinkContainerMessage parsed;
    ASSERT_TRUE(parseLinkContainer(msg.data(), msg.size(), parsed));
    EXPECT_EQ(parsed.address, (SysexAddress{kObjectPerformance, 0x7F, 0x7F}));
    TestLinks received;
    ASSERT_TRUE(readPerformanceLinks(parsed.text, received));
    EXPECT_TRUE(received.parameters[part16Enable]);
    // The drum key link was set on the sending side but is dropped when the container is written.
    EXPECT_FALSE(received.parameters[kDrumKey1Bank]);
    EXPECT_TRUE(received.group[1]);
}

// ---- Insert-effect message series ----

// The (address, width, value) of each parameter message in a series.
struct Sent {
    std::uint32_t address;
    std::uint32_t width;
    std::uint32_t value;
    // Lets a whole series be compared at once, including the order of its messages.
    bool operator==(const Sent&) const = default;
};

// Cuts the bytes into 28-byte messages: kind at 5, object address at 6, then three words of five
// 7-bit bytes each at 12, 17 and 22, and the end byte at 27. The input must be whole messages, as
// the loop steps by 28 without checking the remainder.
std::vector<Sent> splitMessages(const Bytes& bytes) {
    std::vector<Sent> out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        EXPECT_EQ(bytes[i + 5], kSysexParameter);
        EXPECT_EQ(Bytes(bytes.begin() + i + 6, bytes.begin() + i + 12),
                  (Bytes{2, 127, 127, 0, 0, 0}));
        out.push_back(
            {unpackWord(&bytes[i + 12]), unpackWord(&bytes[i + 17]), unpackWord(&bytes[i + 22])});
        EXPECT_EQ(bytes[i + 27], kSysexEnd);
        i += 28;
    }
    return out;
}

TEST(RackInsertFXMessages, WholeInsertEffectsAsParameterMessages) {
    EffectTestModel model = performanceModel(kTestStereoChorus);
    // Giving each field a value derived from its own id makes a swap between two fields visible in
    // the series.
    for (std::int32_t id : {kSFXModSource, kSFXModSourceMin, kSFXModSourceMax, kSFXChorusMix,
                            kSFXReverbAmt, kSFXInsertInputMix})
        model.plain[id] = id - 3000;
    model.plain[kSFXInsertFXAlgo] = kTestStereoChorus;
    model.plain[kSFXModDest] = 3;
    model.plain[kSFXModDestMin] = 64;
    model.plain[kSFXModDestMax] = 128;
    for (int j = 0; j < 32; ++j) model.plain[kSFXInsertFXParam1 + j] = 10 + j;

    Bytes bytes;
    buildSoundInsertFXMessages(bytes, kDevice, model, kMapping);
    // The algorithm goes first, then its slots, then the other fields. The sound's effect is
    // addressed with performance body offsets, so 830 is the algorithm id seen in the body test.
    std::vector<Sent> expected = {{830, 4, 0x00040001}};
    // Odd parameters are stored 64 lower: j = 1 gives 11 - 64 = -53, which wraps in unsigned
    // arithmetic and leaves FFCB in the upper half after the shift.
    for (std::uint32_t j = 0; j < 5; ++j)
        expected.push_back({850 + 2 * j, 2, (10 + j - (j % 2 ? 64 : 0)) << 16});
    // Values sit at the top of the 32-bit word, so a one-byte field is shifted by 24 and a
    // two-byte field by 16.
    const auto word = [](std::uint32_t v, int width) { return width == 1 ? v << 24 : v << 16; };
    expected.push_back({720, 1, word(73, 1)});
    expected.push_back({721, 1, word(3, 1)});
    expected.push_back({722, 2, word(75, 2)});
    expected.push_back({724, 2, word(76, 2)});
    expected.push_back({726, 2, word(0, 2)});   // parameter 3: -64 + 64
    expected.push_back({728, 2, word(64, 2)});  // -64 + 128
    expected.push_back({792, 2, word(82, 2)});
    expected.push_back({774, 2, word(80, 2)});
    expected.push_back({778, 2, word(81, 2)});
    EXPECT_EQ(splitMessages(bytes), expected);

    // No sound insert effect: nothing.
    model.plain[kSFXInsertFXAlgo] = -1;
    bytes.clear();
    buildSoundInsertFXMessages(bytes, kDevice, model, kMapping);
    EXPECT_TRUE(bytes.empty());

    // The performance's own series: the same fields of the kFX parameters.
    bytes.clear();
    buildPerformanceInsertFXMessages(bytes, kDevice, model, kMapping);
    const std::vector<Sent> performance = splitMessages(bytes);
    // One algorithm message, five slots for this algorithm and nine further fields.
    ASSERT_EQ(performance.size(), 1 + 5 + 9u);
    EXPECT_EQ(performance[0], (Sent{830, 4, 0x00040001}));
    EXPECT_EQ(performance.back().address, 778u);

    // Sound fields go only to the performance object.
    bytes.clear();
    EXPECT_FALSE(appendInsertFXFieldMessage(bytes, kDevice, kObjectSound, 0, 0, kSFXModDest, model,
                                            kMapping));
    // The performance's own parameter is not accepted as a sound field, even with the right
    // object.
    EXPECT_FALSE(appendInsertFXFieldMessage(bytes, kDevice, kObjectPerformance, 0, 0, kFXModSource,
                                            model, kMapping));
    EXPECT_TRUE(bytes.empty());
}

}  // namespace
