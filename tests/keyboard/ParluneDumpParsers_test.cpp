// The keyboard's dump parsers and dispatcher: System, drum kit and sound bodies back into the
// model (or a bank slot's summary), link texts into the layers' flags, and where a received
// object came from.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ParluneDumpTestSupport.h"
#include "device/InsertFX.h"
#include "support/DumpRoundTrip.h"

namespace {

using namespace parlune;
using namespace parlune_dump_test;

// ---- Every value through every dump ----
//
// Each device parameter a dump carries is set to a value other than its default, the model's
// own dump is built and read into another model, and every value must come back exactly
// (normalised, as the model keeps it): the default kit and sound files are read by every new
// instance, so a value the encoding changes would change every instance made afterwards. The
// insert effects run through every algorithm, since the meaning of their generic parameters
// depends on it.

namespace roundtrip {

using ::roundtrip::addEffectIds;
using ::roundtrip::differences;
using ::roundtrip::idRange;
using ::roundtrip::otherPlain;

// Both ends of the range are included, so a caller that must stop short of a block passes the id
// before it, as the kit test does with kKFXModSource - 1. Ids are written in ascending order, and
// a value that must be fixed has to be set after this call or it is overwritten.
void fill(ModelPlug& plug, std::int32_t first, std::int32_t last, std::uint32_t seed) {
    for (std::int32_t id = first; id <= last; ++id) plug.setPlain(id, otherPlain(plug, id, seed));
}

// The effect's plain fields, then the algorithm, the destination range, a destination inside
// the algorithm (which moves the range to what the device holds of it in the destination's
// range) and every generic parameter, at normalised values that are no steps of any range (the
// model keeps what the device holds).
void fillEffect(ModelPlug& plug, const InsertFXIds& fx, int algorithm, std::uint32_t seed) {
    // These six fields are set through otherPlain whatever the algorithm, so they are also
    // exercised when there is no effect (-1).
    for (const std::int32_t id : {fx.modSource, fx.modSourceMin, fx.modSourceMax, fx.chorusMix,
                                  fx.reverbAmount, fx.inputMix})
        plug.setPlain(id, otherPlain(plug, id, seed));
    // The algorithm goes in before the destination and the generic parameters, because it decides
    // what they mean; set later, it would change the meaning of values already written.
    plug.setPlain(fx.algorithm, static_cast<float>(algorithm));
    // With -1 there is no parameter table to ask, so the count is 0 and the destination below
    // stays untouched.
    const int count = algorithm < 0 ? 0 : getInsertFXParamCount(algorithm);
    plug.setParameter(fx.modDestMin, 0.13f);
    // Even algorithms put the upper end at the very top of the range, odd ones inside it, so both
    // the limit and an in-between value are tried. For -1 the remainder is -1, not 0, which gives
    // 0.87.
    plug.setParameter(fx.modDestMax, algorithm % 2 == 0 ? 1.0f : 0.87f);
    // The remainder keeps the destination within 0 to count - 1 and varies it with the algorithm.
    // For algorithm 3 with seed 8 and a count of 8, 11 % 8 selects parameter 3.
    if (count > 0) plug.setPlain(fx.modDest, static_cast<float>((algorithm + seed) % count));
    // All generic parameters are written, including those past the algorithm's own count. The
    // values run from 0.000 to 1.000 in thousandths: with seed 5, parameter 1 gets 42 / 1000 =
    // 0.042, and parameter 27 wraps from 1004 to 3, giving 0.003. As 37 and 1001 share no factor,
    // neighbouring parameters do not repeat a value.
    for (std::int32_t j = 0; j < kInsertFXGenericParameters; ++j)
        plug.setParameter(
            fx.firstParameter + j,
            static_cast<float>((static_cast<std::uint32_t>(j) * 37 + seed) % 1001) / 1000.0f);
}

}  // namespace roundtrip

TEST(ParluneDumpRoundTrip, EverySystemValueComesBack) {
    // Both models are kept through the four seeds, so a field the parser skipped would still hold
    // the previous round's value and show up as a difference.
    ModelPlug sent, received;
    std::vector<std::int32_t> ids;
    // The record has no field for the pressure threshold (the parser sets it to 0).
    for (std::int32_t id = 0; id <= kSysRewindSound; ++id)
        if (id != kSysPressThresh) ids.push_back(id);
    std::string failures;
    for (const std::uint32_t seed : {3u, 4u, 5u, 6u}) {
        roundtrip::fill(sent, 0, kSysRewindSound, seed);
        const Bytes body = systemBody(sent);
        ASSERT_TRUE(received.parseSystemDump(body.data(), body.size()));
        // Differences are gathered as text and checked once after the loop, so a single run
        // reports the values that failed under every seed. Only a refused body ends the test at
        // once.
        failures += roundtrip::differences(sent, received, ids);
    }
    EXPECT_EQ(failures, "");
}

// The keys and category of a stored kit, with the kit's insert effect (none, then each
// algorithm); the edit kits carry no category of their own.
TEST(ParluneDumpRoundTrip, EveryDrumKitValueComesBack) {
    // The two models live through all algorithms, so each kit is read over the remains of the one
    // before, and leftovers of another algorithm's effect would show.
    ModelPlug sent, received;
    std::string failures;
    for (int algorithm = -1; algorithm < kNumInsertFXAlgorithms; ++algorithm) {
        // The seed starts at 8 for algorithm -1, so the cast to unsigned never sees a negative
        // number.
        const auto seed = static_cast<std::uint32_t>(9 + algorithm);
        // The range stops just before the effect's first id, because fillEffect sets those values
        // in the order they need. The single values fixed further down must come after this call.
        roundtrip::fill(sent, kDrumKey1Bank, kKFXModSource - 1, seed);
        // The categories 0-37; 38 is what the edit kits carry, read as 0 (below).
        sent.setPlain(kDrumKitFinderCat, static_cast<float>((algorithm + 38) % 38));
        roundtrip::fillEffect(sent, kKitInsertFXIds, algorithm, seed);
        // The value 2 addresses the dump to a stored kit. With 0 or 1 it would be an edit kit,
        // whose category byte is 38, and the category could not come back.
        sent.setPlain(kDrumKitDumpUseBankProg, 2);
        // A key on the insert bus, so that the effect goes with the kit.
        sent.setPlain(kDrumKey1FXBus, 0);
        sent.setPlain(kDrumKey1Bank, 3);
        sent.setPlain(kDrumKey1Prog, 4);
        Bytes message;
        sent.buildDrumKitDump(message);
        const Bytes body = testsupport::bodyOfDump(message);
        ASSERT_TRUE(received.parseDrumKitDump(body.data(), body.size()));
        std::vector<std::int32_t> ids = roundtrip::idRange(kDrumKey1Bank, kKFXModSource - 1);
        ids.push_back(kDrumKitFinderCat);
        roundtrip::addEffectIds(ids, kKitInsertFXIds, algorithm);
        const std::string d = roundtrip::differences(sent, received, ids);
        // The algorithm is named in front of its differences, since the same parameter id means
        // something else under another algorithm.
        if (!d.empty()) failures += "algorithm " + std::to_string(algorithm) + ":\n" + d;
    }
    EXPECT_EQ(failures, "");

    // An edit kit carries 38, which reads as category 0.
    for (const float target : {0.0f, 1.0f}) {
        // New models are used here, so nothing from the loop above can influence the category. The
        // two targets are the song edit kit (0) and the rhythm edit kit (1).
        ModelPlug fresh, reread;
        fresh.setPlain(kDrumKitDumpUseBankProg, target);
        Bytes message;
        fresh.buildDrumKitDump(message);
        const Bytes body = testsupport::bodyOfDump(message);
        ASSERT_EQ(body[24], 38);
        // The category starts at 5, so the 0 expected below can only come from the parser and not
        // from a value that was there already.
        reread.setPlain(kDrumKitFinderCat, 5);
        ASSERT_TRUE(reread.parseDrumKitDump(body.data(), body.size()));
        EXPECT_EQ(reread.plain(kDrumKitFinderCat), 0.0f);
    }
}

// A received kit's category byte is read modulo 38, into the model and into a bank slot alike:
// the edit kits' 38 becomes 0, and a byte past 38 wraps.
TEST(ParluneDrumKitParser, TheCategoryByteIsReadModulo38) {
    // The rows cover both sides of the wrap and the byte's upper end: 40 - 38 = 2, 127 - 3 * 38 =
    // 13 and 255 - 6 * 38 = 27.
    const struct {
        std::uint8_t byte;
        int category;
    } cases[] = {{0, 0}, {12, 12}, {37, 37}, {38, 0}, {40, 2}, {76, 0}, {127, 13}, {255, 27}};
    ModelPlug source;
    // One body serves all cases, with only its category byte at offset 24 replaced, so nothing
    // else can account for a different result.
    Bytes body = drumKitBody(source, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        body[24] = c.byte;
        ModelPlug target;
        target.setPlain(kDrumKitFinderCat, 5);
        ASSERT_TRUE(target.parseDrumKitDump(body.data(), body.size()));
        EXPECT_EQ(target.plain(kDrumKitFinderCat), static_cast<float>(c.category));
        BankSound slot;
        // With a slot as third argument the same body is read into the slot's summary. Checking
        // both forms on one body keeps their treatment of the category from drifting apart.
        ASSERT_TRUE(target.parseDrumKitDump(body.data(), body.size(), &slot));
        EXPECT_EQ(slot.category, c.category);
    }
}

// The sound common values, 16 layers and the sound's insert effect (none, then each algorithm).
TEST(ParluneDumpRoundTrip, EverySoundValueComesBack) {
    ModelPlug sent, received;
    std::string failures;
    for (int algorithm = -1; algorithm < kNumInsertFXAlgorithms; ++algorithm) {
        const auto seed = static_cast<std::uint32_t>(5 + algorithm);
        // The layer count is left out of this fill because it is fixed at 16 below.
        roundtrip::fill(sent, kSoundNumLayers + 1, kSoundFinderCat, seed);
        roundtrip::fill(sent, kLayer1UseLayer, kLayer16LFOTimebase, seed);
        roundtrip::fill(sent, kSFXProgFXBus, kSFXProgFXBus, seed);
        // All 16 layers must be in the dump, since the comparison covers the columns of every
        // layer. A smaller count would leave the upper layers out of the body and make them
        // differ.
        sent.setPlain(kSoundNumLayers, 16);
        roundtrip::fillEffect(sent, kSoundInsertFXIds, algorithm, seed);
        const Bytes body = soundBody(sent);
        ASSERT_TRUE(received.parseSoundDump(body.data(), body.size()));
        // This range starts at the layer count itself, unlike the fill above, so that the 16 is
        // compared too.
        std::vector<std::int32_t> ids = roundtrip::idRange(kSoundNumLayers, kSoundFinderCat);
        for (const std::int32_t id : roundtrip::idRange(kLayer1UseLayer, kLayer16LFOTimebase))
            ids.push_back(id);
        ids.push_back(kSFXProgFXBus);
        roundtrip::addEffectIds(ids, kSoundInsertFXIds, algorithm);
        const std::string d = roundtrip::differences(sent, received, ids);
        if (!d.empty()) failures += "algorithm " + std::to_string(algorithm) + ":\n" + d;
    }
    EXPECT_EQ(failures, "");
}

// ---- System ----

TEST(ParluneSystemParser, RandomModelsComeBackWhole) {
    // The fixed seed makes a failure repeatable with the same standard library. The distributions
    // may draw other values with a different one, so no expectation here may rely on a particular
    // random number.
    std::mt19937 random(11);
    for (int round = 0; round < 5; ++round) {
        ModelPlug source;
        randomizeSystem(source, random);
        const Bytes body = systemBody(source);
        ModelPlug target;
        // A value other than 0 is put in first, so that the check for 0 at the end proves the
        // parser wrote it.
        target.setPlain(kSysPressThresh, 5);

        ASSERT_TRUE(target.parseSystemDump(body.data(), body.size()));
        for (std::int32_t id = 0; id <= kSysRewindSound; ++id) {
            if (id == kSysPressThresh) continue;
            EXPECT_EQ(target.plain(id), source.plain(id)) << "round " << round << " id " << id;
        }
        // The record has no field for the pressure threshold.
        EXPECT_EQ(target.plain(kSysPressThresh), 0.0f);
        // Writing the received model out again must give the same bytes. This also covers what the
        // comparison by id cannot see, and -1 is firstDifference's answer for equal bodies.
        EXPECT_EQ(firstDifference(systemBody(target), body), -1);
    }
}

TEST(ParluneSystemParser, TheReceiveFlagsByteSetsAllFiveFlags) {
    ModelPlug plug;
    Bytes body = systemBody(plug);
    // 0x1F has its five lowest bits set, one for each flag. As all are set together, this test
    // does not tell which bit belongs to which flag.
    body[23] = 0x1F;
    ASSERT_TRUE(plug.parseSystemDump(body.data(), body.size()));
    for (std::int32_t id : {kSysAllNotesOffRcv, kSysBankProgRcv, kSysPartParamReset,
                            kSysAutoSelFXBus, kSysResetCtrlRcv})
        EXPECT_EQ(plug.plain(id), 1.0f) << id;
}

TEST(ParluneSystemParser, AnythingButAGlobalRecordChangesNothing) {
    ModelPlug source;
    std::mt19937 random(3);
    randomizeSystem(source, random);
    const Bytes good = systemBody(source);
    Bytes wrongTag = good;
    wrongTag[7] = 'X';
    Bytes wrongLength = good;
    // 0x27 makes the length field say 39 while the body keeps its real size, so the two no longer
    // agree.
    wrongLength[3] = 0x27;
    // Here it is the other way round: the length field is intact and the last byte is gone.
    Bytes truncated(good.begin(), good.end() - 1);
    ModelPlug plug;
    const Bytes before = systemBody(plug);
    for (const Bytes* body : {&wrongTag, &wrongLength, &truncated}) {
        EXPECT_FALSE(plug.parseSystemDump(body->data(), body->size()));
        EXPECT_EQ(firstDifference(systemBody(plug), before), -1);
    }
    // A null pointer has to be refused even with a size that is not zero, so the parser may not
    // read a header before checking the pointer.
    EXPECT_FALSE(plug.parseSystemDump(nullptr, 40));
}

// ---- Drum kit ----

TEST(ParluneDrumKitParser, KitsWithAndWithoutInsertEffectComeBackWhole) {
    std::mt19937 random(21);
    for (int round = 0; round < 6; ++round) {
        // Rounds 0, 2 and 4 carry an insert effect and rounds 1, 3 and 5 do not, so both body
        // lengths are read three times.
        const bool withEffect = round % 2 == 0;
        ModelPlug source;
        randomizeDrumKit(source, withEffect ? randomAlgorithm(random) : -1, random);
        const Bytes body = drumKitBody(source, withEffect);
        ModelPlug target;

        ASSERT_TRUE(target.parseDrumKitDump(body.data(), body.size())) << round;
        EXPECT_STREQ(target.getDrumKitName(), source.getDrumKitName());
        EXPECT_EQ(target.plain(kDrumKitFinderCat), source.plain(kDrumKitFinderCat));
        // ASSERT ends the test at the first wrong value, which keeps one shifted field from
        // printing a failure for every key that follows.
        for (std::int32_t id = kDrumKey1Bank; id < kKFXModSource; ++id)
            ASSERT_EQ(target.plain(id), source.plain(id)) << "round " << round << " id " << id;
        EXPECT_EQ(target.plain(kKFXInsertFXAlgo), withEffect ? source.plain(kKFXInsertFXAlgo) : -1);
        // The kit is written again with the same choice of effect as the original; a different
        // choice would change the length and fail for that reason alone.
        EXPECT_EQ(firstDifference(drumKitBody(target, withEffect), body), -1) << round;
    }
}

TEST(ParluneDrumKitParser, AKitWithoutInsertEffectResetsTheKitEffect) {
    std::mt19937 random(5);
    ModelPlug source;
    randomizeDrumKit(source, -1, random);
    Bytes exact = drumKitBody(source, false);
    // A record followed by eight bytes that are no effect chunk: 420 bytes in all.
    exact.resize(420, 0);
    // The length field has to follow the new size, or the body would be refused for its length and
    // never reach the effect check. 420 is 0x01A4, so byte 3 becomes 0xA4 and byte 2 becomes 1.
    exact[3] = static_cast<std::uint8_t>(420 & 0xFF);
    exact[2] = static_cast<std::uint8_t>(420 >> 8);
    Bytes plain = drumKitBody(source, false);

    for (const Bytes* body : {&plain, &exact}) {
        ModelPlug plug;
        // The model first gets algorithm 7 with random values, because on a new model a parser
        // that left the effect alone could pass.
        randomizeEffect(plug, kKitInsertFXIds, plug.kitBlock(), 7, random);
        // The source is set after the random fill, which could have drawn 0 and hidden a missing
        // reset.
        plug.setPlain(kKFXModSource, 3);
        ASSERT_TRUE(plug.parseDrumKitDump(body->data(), body->size())) << body->size();
        // The reset values are not all 0: the source range opens to 0-127, the destination range
        // to 0-100, and the algorithm becomes -1, which means none.
        const std::pair<std::int32_t, float> reset[] = {
            {kKFXInsertInputMix, 0}, {kKFXChorusMix, 0},    {kKFXReverbAmt, 0},
            {kKFXModSource, 0},      {kKFXModSourceMin, 0}, {kKFXModDest, 0},
            {kKFXModSourceMax, 127}, {kKFXModDestMin, 0},   {kKFXModDestMax, 100},
            {kKFXInsertFXAlgo, -1},
        };
        for (const auto& [id, value] : reset) EXPECT_EQ(plug.plain(id), value) << id;
    }
}

TEST(ParluneDrumKitParser, RefusedBodiesChangeNothing) {
    std::mt19937 random(8);
    ModelPlug source;
    randomizeDrumKit(source, randomAlgorithm(random), random);
    const Bytes good = drumKitBody(source, true);
    Bytes wrongTag = good;
    wrongTag[4] = 'X';
    Bytes wrongMarks = good;
    wrongMarks[26] = 0x41;
    Bytes shortLength = good;
    shortLength[2] = 1;  // 256 + ...: below 412
    // 0x9B is 155, so the field now says 411, one byte less than a kit record without effect
    // needs.
    shortLength[3] = 0x9B;
    // An effect chunk cut short is refused as a whole rather than read in part.
    Bytes truncatedEffect(good.begin(), good.end() - 2);
    // The length field is rewritten to match the shortened body. That way the length check passes,
    // and the refusal has to come from the incomplete effect chunk.
    truncatedEffect[2] = static_cast<std::uint8_t>(truncatedEffect.size() >> 8);
    truncatedEffect[3] = static_cast<std::uint8_t>(truncatedEffect.size() & 0xFF);

    ModelPlug plug;
    const Bytes before = drumKitBody(plug, false);
    for (const Bytes* body : {&wrongTag, &wrongMarks, &shortLength, &truncatedEffect}) {
        EXPECT_FALSE(plug.parseDrumKitDump(body->data(), body->size()));
        BankSound slot;
        EXPECT_FALSE(plug.parseDrumKitDump(body->data(), body->size(), &slot));
        // A refusal leaves the slot as it was created, so a caller may not take a partly filled
        // slot for a kit.
        EXPECT_EQ(slot.name, "");
    }
    // This comparison leaves the effect out of both bodies, which is why the algorithm is checked
    // on its own below.
    EXPECT_EQ(firstDifference(drumKitBody(plug, false), before), -1);
    EXPECT_EQ(plug.plain(kKFXInsertFXAlgo), -1.0f);
}

TEST(ParluneDrumKitParser, ASlotGetsTheKitsSummaryAndTheModelStaysAsItWas) {
    std::mt19937 random(9);
    ModelPlug source;
    randomizeDrumKit(source, randomAlgorithm(random), random);
    source.setName(kDrumKitName, "Kit 7");
    source.setPlain(kDrumKitFinderCat, 12);
    const Bytes withEffect = drumKitBody(source, true);
    const Bytes editKit = drumKitBody(source, false, "RthmEditKit");

    ModelPlug plug;
    const Bytes before = drumKitBody(plug, false);
    BankSound slot;
    // A kit has no layers, and the 4 put here beforehand shows that the parser clears a count left
    // by a sound.
    slot.layers = 4;
    ASSERT_TRUE(plug.parseDrumKitDump(withEffect.data(), withEffect.size(), &slot));
    EXPECT_EQ(slot.name, "Kit 7");
    EXPECT_EQ(slot.category, 12);
    EXPECT_EQ(slot.layers, 0);
    EXPECT_TRUE(slot.hasFX);
    EXPECT_TRUE(slot.isDrumKit);

    // The edit kit's 9C and zeros are trimmed off its name; its category 38 reads as 0.
    ASSERT_TRUE(plug.parseDrumKitDump(editKit.data(), editKit.size(), &slot));
    EXPECT_EQ(slot.name, "RthmEditKit");
    EXPECT_EQ(slot.category, 0);
    // The slot is reused from the kit with an effect, so the flag must really be switched from
    // true to false.
    EXPECT_FALSE(slot.hasFX);
    EXPECT_EQ(firstDifference(drumKitBody(plug, false), before), -1);
}

// ---- Sound ----

TEST(ParluneSoundParser, SoundsOfOneToSixteenLayersComeBackWhole) {
    std::mt19937 random(31);
    for (int layers = 1; layers <= 16; ++layers) {
        // Layer counts 3, 6, 9, 12 and 15 go without an insert effect, so sounds of both kinds
        // occur over the whole range of counts.
        const int algorithm = layers % 3 == 0 ? -1 : randomAlgorithm(random);
        ModelPlug source;
        randomizeSound(source, layers, algorithm, random);
        const Bytes body = soundBody(source);
        ModelPlug target;

        ASSERT_TRUE(target.parseSoundDump(body.data(), body.size())) << layers;
        EXPECT_EQ(target.plain(kSoundNumLayers), static_cast<float>(layers));
        EXPECT_STREQ(target.getSoundName(), source.getSoundName());
        for (int layer = 0; layer < layers; ++layer) {
            EXPECT_STREQ(target.getLayerName(layer), source.getLayerName(layer));
            // The random waveforms are set without a name, so they are compared by code.
            EXPECT_EQ(target.getLayerWaveform(layer).code(), source.getLayerWaveform(layer).code())
                << layer;
            // The kept bytes are random in the source and belong to no parameter id, so the column
            // loop below would not notice their loss.
            EXPECT_EQ(target.kept().layers[static_cast<std::size_t>(layer)],
                      source.kept().layers[static_cast<std::size_t>(layer)]);
            // Every column, the use-layer column (stored as value - 1) included.
            for (std::int32_t column = 0; column < kLayerParamCount; ++column) {
                const std::int32_t id = kLayerParams.idOf(layer, column);
                ASSERT_EQ(target.plain(id), source.plain(id))
                    << "layers " << layers << " layer " << layer << " column " << column;
            }
        }
        EXPECT_EQ(target.kept().soundCommon, source.kept().soundCommon);
        EXPECT_EQ(target.plain(kSFXInsertFXAlgo), static_cast<float>(algorithm));
        EXPECT_EQ(firstDifference(soundBody(target), body), -1) << layers;
    }
}

TEST(ParluneSoundParser, TheLayersBeyondTheCountKeepTheirKeptBytes) {
    std::mt19937 random(4);
    ModelPlug source;
    randomizeSound(source, 2, -1, random);
    const Bytes body = soundBody(source);
    ModelPlug plug;
    // Index 5 lies beyond the two layers of the received sound, and the fill gives its bytes a
    // pattern that would show any write. Index 1, the last layer received, must take over the
    // source's bytes instead.
    plug.kept().layers[5].fill(0xA5);
    ASSERT_TRUE(plug.parseSoundDump(body.data(), body.size()));
    EXPECT_EQ(plug.kept().layers[1], source.kept().layers[1]);
    for (std::uint8_t b : plug.kept().layers[5]) EXPECT_EQ(b, 0xA5);
}

TEST(ParluneSoundParser, RefusedBodiesChangeNothing) {
    std::mt19937 random(6);
    ModelPlug source;
    randomizeSound(source, 3, randomAlgorithm(random), random);
    const Bytes good = soundBody(source);
    // A layer table without a single layer.
    Bytes noLayers = good;
    // Bytes 76 to 139 are the layer table, and clearing all 64 leaves a sound with no layer, which
    // is refused rather than read as an empty one.
    for (std::size_t i = 76; i < 140; ++i) noLayers[i] = 0;
    Bytes wrongTag = good;
    wrongTag[4] = 'X';
    Bytes wrongCommonOffset = good;
    wrongCommonOffset[23] = 33;
    Bytes truncated(good.begin(), good.end() - 1);

    ModelPlug plug;
    // The pattern is in place before the reference body is taken, so a parser that copied the
    // common bytes and refused afterwards would be caught by the final comparison.
    plug.kept().soundCommon.fill(0x5A);
    const Bytes before = soundBody(plug);
    for (const Bytes* body : {&noLayers, &wrongTag, &wrongCommonOffset, &truncated}) {
        EXPECT_FALSE(plug.parseSoundDump(body->data(), body->size()));
        BankSound slot;
        EXPECT_FALSE(plug.parseSoundDump(body->data(), body->size(), &slot));
    }
    EXPECT_EQ(firstDifference(soundBody(plug), before), -1);
    EXPECT_FALSE(plug.parseSoundDump(nullptr, 0));
}

TEST(ParluneSoundParser, ASlotGetsTheSoundsSummaryAndTheModelStaysAsItWas) {
    std::mt19937 random(12);
    ModelPlug source;
    randomizeSound(source, 5, randomAlgorithm(random), random);
    source.setName(kSoundName, "Warm Pad");
    source.setPlain(kSoundFinderCat, 9);
    const Bytes body = soundBody(source);

    ModelPlug plug;
    const Bytes before = soundBody(plug);
    BankSound slot;
    // The flag is preset to true, so that a slot which held a kit is shown to become a sound.
    slot.isDrumKit = true;
    ASSERT_TRUE(plug.parseSoundDump(body.data(), body.size(), &slot));
    EXPECT_EQ(slot.name, "Warm Pad");
    EXPECT_EQ(slot.layers, 5);
    EXPECT_EQ(slot.category, 9);
    EXPECT_TRUE(slot.hasFX);
    EXPECT_FALSE(slot.isDrumKit);
    EXPECT_EQ(firstDifference(soundBody(plug), before), -1);
}

// ---- Insert-effect values ----

// Every whole value of a stepped effect parameter goes back out as it came in, although the model
// keeps it as a float (the lower edge of its band, which float rounding may put just below).
TEST(ParluneEffectValues, WholeValuesOfSteppedParametersGoOutAsTheyCameIn) {
    ModelPlug plug;
    const InsertFXBlockMapping mapping(plug.soundBlock());
    int checked = 0;
    for (int algorithm = 0; algorithm < kInsertFXAlgorithmCount; ++algorithm) {
        for (int j = 0; j < mapping.parameterCount(algorithm); ++j) {
            const ParamInfo& row = plug.soundBlock().row(getInsertFXAlgorithmStart(algorithm) + j);
            // Only the two integer curves have whole steps that can be compared for equality; the
            // other curves are left out.
            if (row.kind != kCurveInteger && row.kind != kCurveIntegerRounded) continue;
            for (int value = static_cast<int>(row.min); value <= static_cast<int>(row.max);
                 ++value) {
                // The narrowing to float is the point of the test, as it puts the value through
                // the precision the model stores. The mask gives a negative value its 16-bit form,
                // so -3 goes in as 0xFFFD, and deviceValue must still return -3.
                const double normalized = static_cast<float>(mapping.normalizedValue(
                    algorithm, j, static_cast<std::uint32_t>(value) & 0xFFFF));
                ASSERT_EQ(mapping.deviceValue(algorithm, j, normalized), value)
                    << "algorithm " << algorithm << " parameter " << j;
                ++checked;
            }
        }
    }
    // Without this check the test would pass with nothing compared if no row had a stepped curve.
    EXPECT_GT(checked, 0);
}

// ---- Links ----

TEST(ParluneLinksParser, LinkTextsComeBackAndAnEmptyArrayChangesNoLink) {
    std::mt19937 random(14);
    ModelPlug source;
    std::bernoulli_distribution coin(0.3);
    for (std::int32_t id = kLayer1UseLayer; id <= kLayer16LFOTimebase; ++id)
        if (coin(random)) source.setParamLinked(id, true);
    for (int layer = 0; layer < kNumLayers; ++layer) {
        // Group and waveform links have no parameter id in the loop above, so they are set
        // separately for each layer.
        source.layerLinks().setGroupLinked(layer, coin(random));
        source.layerLinks().setWaveformLinked(layer, coin(random));
    }
    // The text stands for the whole link state, so comparing it covers parameter, group and
    // waveform links at once.
    const std::string text = linkContainerText(kSoundLinkLayout, source.layerLinks());

    ModelPlug plug;
    ASSERT_TRUE(plug.parseLinksJson(text));
    EXPECT_EQ(linkContainerText(kSoundLinkLayout, plug.layerLinks()), text);

    // An empty array is valid and reported as success, while text that is no JSON is refused; in
    // both cases the links read before must survive.
    EXPECT_TRUE(plug.parseLinksJson(R"({"linkArray": []})"));
    EXPECT_EQ(linkContainerText(kSoundLinkLayout, plug.layerLinks()), text);
    EXPECT_FALSE(plug.parseLinksJson("not json"));
    EXPECT_EQ(linkContainerText(kSoundLinkLayout, plug.layerLinks()), text);
}

// ---- Dispatcher ----

TEST(ParluneDispatcher, AReceivedKitRecordsWhichKitItIs) {
    struct Case {
        int bank;
        int program;
        float useBankProg;
        float bankAfter;  // kDrumKitDumpBank / Prog after (5 / 7 before)
        float programAfter;
    };
    // In bank 10, programs 0 and 1 are the edit kits: the program number becomes the target and
    // the stored address stays. Program 2 in the same bank is recorded as a stored kit, so the
    // bank number alone does not decide.
    const Case cases[] = {
        {10, 1, 1, 5, 7},   // the rhythm edit kit
        {10, 0, 0, 5, 7},   // the song edit kit
        {10, 2, 2, 10, 2},  // a stored kit in bank 10
        {3, 0, 2, 3, 0},    // a stored kit
    };
    std::mt19937 random(2);
    ModelPlug source;
    randomizeDrumKit(source, -1, random);
    const Bytes body = drumKitBody(source, false);
    for (const Case& c : cases) {
        ModelPlug plug;
        // The address starts at 5 / 7, which no case uses, so an address left alone can be told
        // from one that was written.
        plug.setPlain(kDrumKitDumpBank, 5);
        plug.setPlain(kDrumKitDumpProg, 7);
        plug.setPlain(kDrumKitDumpUseBankProg, 2);
        plug.dispatchReceivedDump(body.data(), body.size(), kSysexDump, kObjectDrumKit, c.bank,
                                  c.program);
        EXPECT_STREQ(plug.getDrumKitName(), source.getDrumKitName());
        EXPECT_EQ(plug.plain(kDrumKitDumpUseBankProg), c.useBankProg) << c.bank << "/" << c.program;
        EXPECT_EQ(plug.plain(kDrumKitDumpBank), c.bankAfter) << c.bank << "/" << c.program;
        EXPECT_EQ(plug.plain(kDrumKitDumpProg), c.programAfter) << c.bank << "/" << c.program;
    }
}

TEST(ParluneDispatcher, ASoundRecordsItsProgramOnlyWhenAcceptedAndItsBankAlways) {
    std::mt19937 random(7);
    ModelPlug source;
    randomizeSound(source, 2, -1, random);
    const Bytes body = soundBody(source);
    ModelPlug plug;
    // The first dump arrives under the alternative dump kind and must be handled like the plain
    // kind used below.
    plug.dispatchReceivedDump(body.data(), body.size(), kSysexDumpAlt65, kObjectSound, 2, 17);
    EXPECT_EQ(plug.plain(kSoundDumpProg), 17.0f);
    EXPECT_EQ(plug.plain(kSoundDumpBank), 2.0f);

    Bytes refused = body;
    refused[4] = 'X';
    // The refused body names bank 1 and program 40. The bank moves from 2 to 1, while the program
    // stays at 17 and the model keeps the two layers of the sound before.
    plug.dispatchReceivedDump(refused.data(), refused.size(), kSysexDump, kObjectSound, 1, 40);
    EXPECT_EQ(plug.plain(kSoundDumpProg), 17.0f);
    EXPECT_EQ(plug.plain(kSoundDumpBank), 1.0f);
    EXPECT_EQ(plug.plain(kSoundNumLayers), 2.0f);
    // A refused dump must also leave the applying state and turn the echo back on, or later edits
    // would no longer reach the device.
    EXPECT_FALSE(plug.isApplyingDump());
    EXPECT_TRUE(plug.isEchoToDevice());
}

TEST(ParluneDispatcher, ASystemDumpIsOneUndoStepAndOtherDumpsClearTheHistory) {
    std::mt19937 random(13);
    ModelPlug source;
    randomizeSystem(source, random);
    source.setPlain(kSysBaseChan, 9);
    const Bytes system = systemBody(source);
    ModelPlug plug;
    plug.setPlain(kSysBaseChan, 2);
    // The entries are counted after the channel was set, so whatever that edit recorded is not
    // taken for part of the dump.
    const std::size_t before = plug.undoEntries().size();

    plug.dispatchReceivedDump(system.data(), system.size(), kSysexDump, kObjectSystem, 0, 0);
    EXPECT_EQ(plug.plain(kSysBaseChan), 9.0f);
    const auto entries = plug.undoEntries();
    // Four entries are the least a dump step can have: the two opening and the two closing marks.
    // They are nested, with the group outside and the dump inside, so the last two are read from
    // the end.
    ASSERT_GE(entries.size(), before + 4);
    EXPECT_EQ(entries[before].index, UndoEntry::kGroupOpen);
    EXPECT_EQ(entries[before + 1].index, UndoEntry::kDumpOpen);
    EXPECT_EQ(entries[entries.size() - 2].index, UndoEntry::kDumpClose);
    EXPECT_EQ(entries.back().index, UndoEntry::kGroupClose);

    randomizeSound(source, 1, -1, random);
    const Bytes sound = soundBody(source);
    plug.dispatchReceivedDump(sound.data(), sound.size(), kSysexDump, kObjectSound, 1, 0);
    // The sound dump removes the earlier system step as well, so the list must be empty and not
    // merely free of new entries.
    EXPECT_TRUE(plug.undoEntries().empty());
}

TEST(ParluneDispatcher, ABankFileRecordIsTakenAsWhatItIs) {
    std::mt19937 random(17);
    ModelPlug source;
    randomizeSound(source, 3, -1, random);
    randomizeDrumKit(source, -1, random);
    const Bytes sound = soundBody(source);
    const Bytes kit = drumKitBody(source, false);

    ModelPlug plug;
    // The record's kind is found from its body, since the call passes none. The last argument
    // becomes the program, and the bank is recorded as 1.
    EXPECT_EQ(plug.importSoundBankRecord(kit.data(), kit.size(), 4), kObjectDrumKit);
    EXPECT_EQ(plug.plain(kDrumKitDumpBank), 1.0f);
    EXPECT_EQ(plug.plain(kDrumKitDumpProg), 4.0f);
    EXPECT_EQ(plug.importSoundBankRecord(sound.data(), sound.size(), 6), kObjectSound);
    EXPECT_EQ(plug.plain(kSoundDumpProg), 6.0f);
    EXPECT_EQ(plug.plain(kSoundNumLayers), 3.0f);

    // Neither: refused before anything changes (the history included).
    plug.setPlain(kSysBaseChan, 4);
    // An accepted sound clears the history, so an unchanged list after the call shows that the
    // junk was turned away before that point.
    const auto undo = plug.undoEntries();
    Bytes junk = sound;
    junk[4] = 'X';
    EXPECT_EQ(plug.importSoundBankRecord(junk.data(), junk.size(), 9), kSysexNoKind);
    EXPECT_EQ(plug.plain(kSoundDumpBank), 1.0f);
    EXPECT_EQ(plug.plain(kSoundDumpProg), 6.0f);
    EXPECT_EQ(plug.undoEntries(), undo);
}

}  // namespace
