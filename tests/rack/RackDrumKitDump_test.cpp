/*
 * Checks the drum kit dump in both directions: a table model is built into a SysEx message, the
 * body is taken out of it, and that body is parsed into a second model or summarised.
 * kitMessage(), kitBody() and parse() carry this path, so the cases differ mainly in the model
 * values or body bytes they change first. The body has a 28-byte head and 64 key records of 6
 * bytes, and an insert effect chunk may follow. Parsing also consults the receiving model, so
 * cases about the effect must set its routing before they parse.
 */
#include "rack/RackDrumKitDump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RackDumpTestModel.h"

namespace {

using namespace rack_dump_test;
using Bytes = std::vector<std::uint8_t>;

constexpr SysexHeader kDevice{0, 9};
// Building and parsing share this mapping. rackModel() gives the effect slots its range of 0 to
// 128, so a slot value such as 77 comes back exact.
const TestInsertFXMapping kMapping;

// A stored kit (bank 3, program 7) whose keys all stay off the insert effect (effect bus 1).
EffectTestModel kitModel(std::uint32_t seed = 5) {
    EffectTestModel model = rackModel(seed);
    model.plain[kDrumKitDumpUseBankProg] = 1;
    model.plain[kDrumKitDumpBank] = 3;
    model.plain[kDrumKitDumpProg] = 7;
    // Seeded buses may be 0, which with a matching control part would add the effect chunk. Bus 1
    // on every key keeps the body at 412 bytes.
    for (int k = 0; k < kNumDrumKeys; ++k) model.plain[kDrumKeyParams.idFor(k, kDrumKey1FXBus)] = 1;
    model.plain[kFXInsertFXAlgo] = kTestStereoChorus;
    model.plain[kFXModDest] = 1;
    return model;
}

// The insert effect goes with the kit: the control part 2 plays bank 10 program 0 and key 5
// plays bank 1 program 4 through effect bus 0.
void routeKeyFiveThroughInsertEffect(EffectTestModel& model) {
    // The control part counts from 1, with 0 for none, while idFor() takes an index from 0: part 2
    // is index 1 and key 5 is index 4.
    model.plain[kFXInsertCtrlPart] = 2;
    // This is the address the edit kit is sent under, not the bank 3 program 7 that kitModel()
    // stores its kit at.
    model.plain[kPartParams.idFor(1, kPart1Bank)] = 10;
    model.plain[kPartParams.idFor(1, kPart1Prog)] = 0;
    model.plain[kDrumKeyParams.idFor(4, kDrumKey1FXBus)] = 0;
    model.plain[kDrumKeyParams.idFor(4, kDrumKey1Bank)] = 1;
    model.plain[kDrumKeyParams.idFor(4, kDrumKey1Prog)] = 4;
}

Bytes kitMessage(const EffectTestModel& model) {
    Bytes msg;
    buildDrumKitDump(msg, kDevice, model, kMapping);
    return msg;
}

Bytes kitBody(const EffectTestModel& model) {
    return bodyOfDump(kitMessage(model));
}

bool parse(const Bytes& body, EffectTestModel& model, std::size_t offset = 0) {
    // One model fills both model arguments, so the routing that decides about the effect is read
    // from the object that receives the values.
    return parseDrumKitDump(body.data(), body.size(), offset, model, model, kMapping);
}

TEST(RackDrumKitDump, RoundTripOfAll64Keys) {
    const EffectTestModel sent = kitModel();
    const Bytes msg = kitMessage(sent);
    DumpMessage parsed;
    ASSERT_EQ(parseDumpMessage(msg.data(), msg.size(), parsed), DumpMessageError::None);
    EXPECT_EQ(parsed.address, (SysexAddress{kObjectDrumKit, 7, 3}));
    ASSERT_EQ(parsed.body.size(), 412u);
    // The leading word counts the whole body, itself included: 28 + 64 * 6 = 412.
    EXPECT_EQ(wordAt(parsed.body, 0), 412u);

    EffectTestModel received = rackModel(0);
    // Parsing does not set the dump address, so it is set by hand; otherwise the message rebuilt
    // at the end would carry another address.
    received.plain[kDrumKitDumpUseBankProg] = 1;
    received.plain[kDrumKitDumpBank] = 3;
    received.plain[kDrumKitDumpProg] = 7;
    ASSERT_TRUE(parse(parsed.body, received));
    for (std::int32_t id = kDrumKey1Bank; id < kDrumKeyParams.first + 6 * kNumDrumKeys; ++id) {
        EXPECT_EQ(received.touched.count(id), 1u) << id;
        EXPECT_EQ(received.plain[id], sent.plain[id]) << id;
    }
    EXPECT_EQ(received.plain[kDrumKitFinderCat], sent.plain[kDrumKitFinderCat]);
    EXPECT_EQ(received.names[kDrumKitName], sent.names.at(kDrumKitName));
    // 384 key fields plus the category and the name. A higher count would mean that the dump had
    // changed something outside the kit.
    EXPECT_EQ(received.touched.size(), 6u * kNumDrumKeys + 2);
    EXPECT_EQ(kitMessage(received), msg);
}

TEST(RackDrumKitDump, KeyFieldsAndTheirRecordOrder) {
    EffectTestModel model = kitModel();
    model.plain[kDrumKeyParams.idFor(1, kDrumKey1Vol)] = 100;
    // A negative pan travels as a signed byte: 256 - 5 = 251, which is 0xFB.
    model.plain[kDrumKeyParams.idFor(1, kDrumKey1Pan)] = -5;
    model.plain[kDrumKitFinderCat] = 21;
    const Bytes body = kitBody(model);
    EXPECT_EQ(body[37], 100);   // kDrumKey2Vol: 28 + 6 + 3
    EXPECT_EQ(body[36], 0xFB);  // kDrumKey2Pan: 28 + 6 + 2
    // Byte 24 is the category, 26 the key count and 27 the record size. The parser refuses other
    // values in bytes 25 to 27, but not in byte 24.
    EXPECT_EQ(Bytes(body.begin() + 24, body.begin() + 28), (Bytes{21, 35, 64, 6}));
}

TEST(RackDrumKitDump, EditKitHasItsFixedNameAndAddress) {
    EffectTestModel model = kitModel();
    routeKeyFiveThroughInsertEffect(model);
    // The edit kit is reached with the switch off, or with it on and bank 10 program 0; both must
    // give the same dump.
    for (bool useBankProg : {false, true}) {
        model.plain[kDrumKitDumpUseBankProg] = useBankProg ? 1 : 0;
        model.plain[kDrumKitDumpBank] = 10;
        model.plain[kDrumKitDumpProg] = 0;
        const Bytes msg = kitMessage(model);
        EXPECT_EQ(Bytes(msg.begin() + 6, msg.begin() + 9), (Bytes{3, 0, 0x0A}));
        DumpMessage parsed;
        ASSERT_EQ(parseDumpMessage(msg.data(), msg.size(), parsed), DumpMessageError::None);
        // No insert effect with the edit kit.
        ASSERT_EQ(parsed.body.size(), 412u);
        // The name field takes 16 bytes, 8 to 23. The model's own name, "Kit 5", is not sent, and
        // the bytes from 0x9C on must not show up in the name read back.
        EXPECT_EQ(
            Bytes(parsed.body.begin() + 8, parsed.body.begin() + 25),
            (Bytes{'P', 'e', 'r', 'f', 'E', 'd', 'i', 't', 'K', 'i', 't', 0x9C, 0, 0, 0, 0, 38}));
        EffectTestModel received = rackModel(0);
        ASSERT_TRUE(parse(parsed.body, received));
        EXPECT_EQ(received.names[kDrumKitName], "PerfEditKit");
        EXPECT_EQ(received.plain[kDrumKitFinderCat], 38);
    }
}

TEST(RackDrumKitDump, InsertEffectFollowsTheKitOnlyWhenAKeyPlaysThroughIt) {
    EffectTestModel model = kitModel();
    routeKeyFiveThroughInsertEffect(model);
    Bytes body = kitBody(model);
    ASSERT_EQ(body.size(), 412u + 52);
    EXPECT_EQ(wordAt(body, 0), 412u + 52);
    EXPECT_EQ(wordAt(body, 412), 52u);
    EXPECT_EQ(std::string(body.begin() + 416, body.begin() + 420), "IFX1");
    EXPECT_EQ(Bytes(body.begin() + 412 + 21, body.begin() + 412 + 26), (Bytes{5, 0, 4, 0, 1}));

    struct Case {
        const char* what;
        void (*change)(EffectTestModel&);
    };
    // Each row breaks one condition for sending the effect. In the last, key 5 was the sole key on
    // bus 0, so moving it leaves none there.
    const Case without[] = {
        {"no control part", [](EffectTestModel& m) { m.plain[kFXInsertCtrlPart] = 0; }},
        {"control part on another program",
         [](EffectTestModel& m) { m.plain[kPartParams.idFor(1, kPart1Prog)] = 1; }},
        {"key on bank 18",
         [](EffectTestModel& m) { m.plain[kDrumKeyParams.idFor(4, kDrumKey1Bank)] = 18; }},
        {"key on program 127",
         [](EffectTestModel& m) { m.plain[kDrumKeyParams.idFor(4, kDrumKey1Prog)] = 127; }},
        {"key on effect bus 2",
         [](EffectTestModel& m) { m.plain[kDrumKeyParams.idFor(4, kDrumKey1FXBus)] = 2; }},
    };
    for (const Case& c : without) {
        // A fresh copy per case keeps the changes from adding up.
        EffectTestModel m = model;
        c.change(m);
        body = kitBody(m);
        EXPECT_EQ(body.size(), 412u) << c.what;
        EXPECT_EQ(wordAt(body, 0), 412u) << c.what;
    }
}

TEST(RackDrumKitDump, ReceivedInsertEffectIsAppliedOnlyWhileTheControlPartPlaysTheKit) {
    EffectTestModel sent = kitModel();
    routeKeyFiveThroughInsertEffect(sent);
    // Slot 5 is the last one "Stereo Chorus" uses, so a slot list read too short would show here.
    sent.plain[kFXInsertFXParam1 + 4] = 77;
    sent.plain[kFXInsertChorusMix] = 12;
    const Bytes body = kitBody(sent);

    EffectTestModel received = rackModel(0);
    routeKeyFiveThroughInsertEffect(received);
    ASSERT_TRUE(parse(body, received));
    EXPECT_EQ(received.plain[kFXInsertFXAlgo], kTestStereoChorus);
    EXPECT_EQ(received.plain[kFXInsertFXParam1 + 4], 77);
    EXPECT_EQ(received.plain[kFXInsertChorusMix], 12);
    EXPECT_EQ(received.plain[kFXModDest], 1);

    EffectTestModel other = rackModel(0);
    routeKeyFiveThroughInsertEffect(other);
    // With the control part on bank 11 the dump is still accepted and its keys applied; just the
    // effect is left out.
    other.plain[kPartParams.idFor(1, kPart1Bank)] = 11;
    ASSERT_TRUE(parse(body, other));
    EXPECT_EQ(other.touched.count(kFXInsertFXAlgo), 0u);
    EXPECT_EQ(other.touched.count(kDrumKeyParams.idOf(63, 5)), 1u);
}

TEST(RackDrumKitDump, MalformedChunksAreRefusedWithNothingApplied) {
    EffectTestModel model = kitModel();
    routeKeyFiveThroughInsertEffect(model);
    const Bytes withFX = kitBody(model);
    const Bytes plain = kitBody(kitModel());
    struct Case {
        const char* what;
        Bytes body;
    };
    std::vector<Case> cases;
    const auto changed = [](Bytes b, std::size_t at, std::uint8_t v) {
        b[at] = v;
        return b;
    };
    cases.push_back({"key count not 64", changed(plain, 26, 63)});
    cases.push_back({"byte 25 not 35", changed(plain, 25, 36)});
    cases.push_back({"record size not 6", changed(plain, 27, 7)});
    cases.push_back({"wrong tag", changed(plain, 7, '2')});
    // Byte 3 is the low byte of the length 0x019C. 0x9B makes it 411, one too few for 64 records;
    // 0xA0 makes it 416, four past the end.
    cases.push_back({"length 411", changed(plain, 3, 0x9B)});
    cases.push_back({"length past the end", changed(plain, 3, 0xA0)});
    Bytes longer = plain;
    longer.push_back(0);
    cases.push_back({"a byte beyond the length", longer});
    // The "IFX1" chunk names "RotarySpeaker" (32 slots) but brings the 5 of "Stereo Chorus".
    Bytes cut = withFX;
    cut[412 + 23] = 0x10;
    cut[412 + 25] = 0x00;
    cases.push_back({"effect slots past the end", cut});
    // 27 bytes stop just short of the full head and 411 just short of the last record's end.
    for (std::size_t n : {0u, 27u, 100u, 411u})
        cases.push_back({"cut", Bytes(plain.begin(), plain.begin() + n)});
    for (std::size_t n : {413u, 419u, 420u, 440u, 463u})
        cases.push_back({"effect cut", Bytes(withFX.begin(), withFX.begin() + n)});

    for (const Case& c : cases) {
        EffectTestModel received = rackModel(0);
        // The routing matches the dump, so an effect accepted by mistake would really be applied
        // and counted.
        routeKeyFiveThroughInsertEffect(received);
        received.applied = 0;
        EXPECT_FALSE(parse(c.body, received)) << c.what << " " << c.body.size();
        EXPECT_FALSE(readDrumKitSummary(c.body.data(), c.body.size())) << c.what;
        // A fault may sit in the last chunk, so checking has to finish before the first value is
        // written.
        EXPECT_EQ(received.applied, 0) << c.what;
    }
}

TEST(RackDrumKitDump, TrailingBytesThatAreNoEffectChunkAreIgnored) {
    EffectTestModel model = kitModel();
    routeKeyFiveThroughInsertEffect(model);
    Bytes body = kitBody(model);
    // The tag follows the chunk's length word at 412. Lengths stay valid, so an unknown tag is
    // skipped where a damaged "IFX1" chunk is refused.
    std::memcpy(&body[416], "IFX2", 4);
    EffectTestModel received = rackModel(0);
    routeKeyFiveThroughInsertEffect(received);
    ASSERT_TRUE(parse(body, received));
    EXPECT_EQ(received.touched.count(kFXInsertFXAlgo), 0u);
    EXPECT_EQ(received.touched.count(kDrumKey1Bank), 1u);
}

TEST(RackDrumKitDump, SummaryForBankLists) {
    EffectTestModel model = kitModel();
    model.names[kDrumKitName] = "Rock Kit";
    model.plain[kDrumKitFinderCat] = 38;
    Bytes body = kitBody(model);
    auto summary = readDrumKitSummary(body.data(), body.size());
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->name, "Rock Kit");
    EXPECT_TRUE(summary->isDrumKit);
    EXPECT_EQ(summary->layers, 0);
    EXPECT_EQ(summary->category, 38);
    EXPECT_FALSE(summary->hasFX);
    // The summary limits the category to 38 as well, so bank lists and a parsed kit agree.
    body[24] = 200;
    EXPECT_EQ(readDrumKitSummary(body.data(), body.size())->category, 38);

    routeKeyFiveThroughInsertEffect(model);
    body = kitBody(model);
    summary = readDrumKitSummary(body.data(), body.size());
    ASSERT_TRUE(summary);
    // The summary is given no model, so this flag can come from the body's bytes alone.
    EXPECT_TRUE(summary->hasFX);

    // A received category above 38 is set as 38.
    body[24] = 99;
    EffectTestModel received = rackModel(0);
    ASSERT_TRUE(parse(body, received));
    EXPECT_EQ(received.plain[kDrumKitFinderCat], 38);
}

}  // namespace
