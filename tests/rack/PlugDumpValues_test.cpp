// The rack model and its dumps: the default dump files written at construction, received dumps
// applied to a model (without echo and without undo) and the link containers.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PlugTestModel.h"
#include "PlugTestSupport.h"
#include "core/QorGlobalPreferences.h"
#include "device/DumpInsertFX.h"
#include "device/LinkSysexContainer.h"
#include "rack/RackSysex.h"
#include "support/DumpRoundTrip.h"

namespace {

using namespace tobrace;
using plugtest::PlugTest;
using plugtest::setPlain;
using plugtest::takeChangedWaveforms;
using plugtest::takeDirty;
using testsupport::readFileBytes;

// The messages of a file: a dump, then optionally a link container; false when anything else
// is there.
struct DumpFile {
    DumpMessage dump;
    LinkContainerMessage links;
    bool hasLinks = false;
};
bool splitDumpFile(const SysexBytes& bytes, DumpFile& file) {
    if (parseDumpMessage(bytes.data(), bytes.size(), file.dump) != DumpMessageError::None)
        return false;
    const std::size_t rest = bytes.size() - file.dump.size;
    if (rest == 0) return true;
    file.hasLinks = parseLinkContainer(bytes.data() + file.dump.size, rest, file.links);
    return file.hasLinks && file.links.size == rest;
}

// Every id of [first, last] at a plain value inside its range that depends on the id and `seed`.
void fillValues(Plug& plug, std::int32_t first, std::int32_t last, std::uint32_t seed) {
    for (std::int32_t id = first; id <= last; ++id) {
        // The layer's use-layer field is written but not read back (the device sets it).
        if (kLayerParams.columnOf(id) == 0) continue;
        const auto span =
            static_cast<std::uint32_t>(plug.getParameterMax(id) - plug.getParameterMin(id)) + 1;
        const std::uint32_t pick = (static_cast<std::uint32_t>(id) * 2654435761u + seed) >> 7;
        setPlain(plug, id, plug.getParameterMin(id) + static_cast<float>(pick % span));
    }
}

TEST_F(PlugTest, TheDefaultDumpFilesHoldTheDumpsAndTheirLinks) {
    auto plug = plugtest::makeTestPlug();
    const struct {
        const char* file;
        std::uint8_t kind;
    } files[] = {{"DefaultSound.syx", kObjectSound},
                 {"DefaultPerformance.syx", kObjectPerformance}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        DumpFile file;
        ASSERT_TRUE(splitDumpFile(readFileBytes(userData + f.file), file));
        EXPECT_EQ(file.dump.address.kind, f.kind);
        ASSERT_TRUE(file.hasLinks);
        EXPECT_EQ(file.links.address.kind, f.kind);
    }
    SysexBytes sound, soundLinks;
    plug->buildSoundDump(sound);
    plug->buildSoundLinksMessage(soundLinks);
    sound.insert(sound.end(), soundLinks.begin(), soundLinks.end());
    EXPECT_EQ(readFileBytes(userData + "DefaultSound.syx"), sound);
    SysexBytes performance;
    plug->buildPerformanceDump(performance);
    EXPECT_EQ(performance.size(), 1767u);
}

// Every instance reads the default files at start: one made after they exist starts where the
// first did, at every default (the performance's insert destination maximum at 100 %, not at
// what a lossy reading of its device value would give).
TEST_F(PlugTest, AnInstanceMadeAfterTheDefaultFilesExistStartsAtEveryDefault) {
    auto first = plugtest::makeTestPlug();
    ASSERT_FALSE(readFileBytes(userData + "DefaultPerformance.syx").empty());
    ASSERT_FALSE(readFileBytes(userData + "DefaultSound.syx").empty());
    auto later = plugtest::makeTestPlug();
    // The insert effects' generic slots start at the selected algorithm's rows, not at their
    // table defaults: for them the first instance is the reference.
    const auto generic = [](std::int32_t id) {
        return (id >= kFXInsertFXParam1 && id <= kFXInsertFXParam32) ||
               (id >= kSFXInsertFXParam1 && id <= kSFXInsertFXParam32);
    };
    std::string changed;
    for (std::int32_t id = 0; id < kNumParams; ++id)
        if (later->getParameter(id) != first->getParameter(id) ||
            (!generic(id) && later->getParameter(id) != later->getParameterDefault(id)))
            changed += std::to_string(id) + " ";
    EXPECT_EQ(changed, "");
    EXPECT_EQ(later->getParameterPlain(kFXModDestMax), 100.0f);
}

TEST_F(PlugTest, WithoutSaveLinksTheDefaultFilesHoldTheDumpsOnly) {
    QorGlobalPreferences& prefs = plugtest::preferences();
    prefs.loadText("{}");  // settings of an earlier run, without the schema's defaults
    prefs.setString("Save Links", "Off");
    auto plug = plugtest::makeTestPlug();
    for (const char* name : {"DefaultSound.syx", "DefaultPerformance.syx"}) {
        DumpFile file;
        ASSERT_TRUE(splitDumpFile(readFileBytes(userData + name), file)) << name;
        EXPECT_FALSE(file.hasLinks) << name;
    }
}

TEST_F(PlugTest, AReceivedSoundIsAppliedWholeWithoutEchoOrUndo) {
    auto sent = plugtest::makeTestPlug();
    fillValues(*sent, kSoundPitchTable, kSFXInsertFXParam32, 11);
    setPlain(*sent, kSoundNumLayers, 3);
    setPlain(*sent, kSFXInsertFXAlgo, 8);  // "Gated Reverb": slot order and a spare slot
    for (std::int32_t j = 0; j < 32; ++j)
        sent->setParameter(kSFXInsertFXParam1 + j, static_cast<float>(j) / 40.0f);
    setPlain(*sent, kSFXModDest, 16);
    sent->setParameter(kSFXModDestMax, 0.3f);
    sent->setNameValue(kSoundName, "Glass Pad");
    sent->setNameValue(kLayer1Name + 2, "Top");
    sent->setLayerWaveform(1, 0x0102, 0x0304, "");
    SysexBytes message;
    sent->buildSoundDump(message);

    auto received = plugtest::makeTestPlug();
    received->clearUndoHistory();
    takeDirty(*received);
    DumpMessage parsed;
    ASSERT_EQ(parseDumpMessage(message.data(), message.size(), parsed), DumpMessageError::None);
    ASSERT_TRUE(received->parseSoundDump(parsed.body.data(), parsed.body.size()));

    EXPECT_FLOAT_EQ(received->getParameterPlain(kSoundNumLayers), 3.0f);
    EXPECT_FLOAT_EQ(received->getParameterPlain(kSFXInsertFXAlgo), 8.0f);
    const std::int32_t cutoff = kLayerParams.idFor(2, kLayer1Filt1Cutoff);
    EXPECT_FLOAT_EQ(received->getParameterPlain(cutoff), sent->getParameterPlain(cutoff));
    EXPECT_FLOAT_EQ(received->getParameterPlain(kSFXModDest), 16.0f);
    EXPECT_STREQ(received->getSoundName(), "Glass Pad");
    EXPECT_STREQ(received->getLayerName(2), "Top");
    EXPECT_EQ(received->getLayerWaveform(1).code(), 0x03040102u);
    // Nothing goes back to the device, and the history holds nothing of it.
    EXPECT_TRUE(takeDirty(*received).empty());
    EXPECT_TRUE(takeChangedWaveforms(*received).empty());
    EXPECT_FALSE(received->canUndo());
    EXPECT_TRUE(received->isEchoToDevice());
    EXPECT_FALSE(received->isApplyingDump());

    // What came in is everything the dump carries: the same dump comes out again.
    SysexBytes again;
    received->buildSoundDump(again);
    EXPECT_EQ(again, message);

    // A body that fails the checks changes nothing.
    EXPECT_FALSE(received->parseSoundDump(parsed.body.data(), parsed.body.size() - 1));
    EXPECT_FALSE(received->parseSoundDump(nullptr, 0));
    EXPECT_FLOAT_EQ(received->getParameterPlain(kSoundNumLayers), 3.0f);
}

TEST_F(PlugTest, AReceivedPerformanceIsAppliedWholeWithoutEchoOrUndo) {
    auto sent = plugtest::makeTestPlug();
    fillValues(*sent, kPart1MIDIChan, kFXReverbDef, 5);
    setPlain(*sent, kFXInsertFXAlgo, 8);  // "Gated Reverb": slot order and a spare slot
    for (std::int32_t j = 0; j < 32; ++j)
        sent->setParameter(kFXInsertFXParam1 + j, static_cast<float>(32 - j) / 40.0f);
    sent->setNameValue(kPerformanceName, "Split Stage");
    SysexBytes message;
    sent->buildPerformanceDump(message);

    auto received = plugtest::makeTestPlug();
    received->clearUndoHistory();
    takeDirty(*received);
    DumpMessage parsed;
    ASSERT_EQ(parseDumpMessage(message.data(), message.size(), parsed), DumpMessageError::None);
    ASSERT_TRUE(received->parsePerformanceDump(parsed.body.data(), parsed.body.size()));

    EXPECT_STREQ(received->getPerformanceName(), "Split Stage");
    EXPECT_STREQ(received->getDrumKitName(), "PerfEditKit");
    for (const std::int32_t id :
         std::initializer_list<std::int32_t>{kPartParams.idFor(7, kPart1Pan), kDrumKey1Vol + 6 * 40,
                                             kFXChorusLFORate, kFXModSourceMax})
        EXPECT_FLOAT_EQ(received->getParameterPlain(id), sent->getParameterPlain(id)) << id;
    EXPECT_TRUE(takeDirty(*received).empty());
    EXPECT_FALSE(received->canUndo());

    SysexBytes again;
    received->buildPerformanceDump(again);
    EXPECT_EQ(again, message);

    // A drum kit of a bank slot carries its own name.
    setPlain(*sent, kDrumKitDumpUseBankProg, 1);
    setPlain(*sent, kDrumKitDumpBank, 5);
    sent->setNameValue(kDrumKitName, "Brushes");
    SysexBytes kit;
    sent->buildDrumKitDump(kit);
    DumpMessage kitMessage;
    ASSERT_EQ(parseDumpMessage(kit.data(), kit.size(), kitMessage), DumpMessageError::None);
    EXPECT_TRUE(received->parseDrumKitDump(kitMessage.body.data(), kitMessage.body.size(), 0));
    EXPECT_STREQ(received->getDrumKitName(), "Brushes");
}

TEST_F(PlugTest, LinkContainersCarryTheLinksOfPartsAndLayers) {
    auto sent = plugtest::makeTestPlug();
    for (const std::int32_t id :
         std::initializer_list<std::int32_t>{kPart1Vol, kPartParams.idFor(15, kPart1Enable)})
        sent->setParamLinked(id, true);
    sent->setParameter(kPart1LinkGrp + 3, 1.0f);
    for (const std::int32_t id : std::initializer_list<std::int32_t>{
             kLayer1Filt1Cutoff, kLayerParams.idFor(15, kLayer1Pan)})
        sent->setParamLinked(id, true);
    sent->setParamLinked(kLayer1Waveform + 9, true);
    sent->setParameter(kLayer1LinkGrp + 12, 1.0f);  // beyond the sound's layers: kept all the same

    const auto transfer = [](Plug& from, Plug& to, bool sound) {
        SysexBytes bytes;
        if (sound)
            from.buildSoundLinksMessage(bytes);
        else
            from.buildPerformanceLinksMessage(bytes);
        LinkContainerMessage message;
        EXPECT_TRUE(parseLinkContainer(bytes.data(), bytes.size(), message));
        return sound ? to.readSoundLinks(message.text) : to.readPerformanceLinks(message.text);
    };
    auto received = plugtest::makeTestPlug();
    ASSERT_TRUE(transfer(*sent, *received, false));
    ASSERT_TRUE(transfer(*sent, *received, true));
    EXPECT_EQ(received->getLinkFlagBits(0, kNumParams), sent->getLinkFlagBits(0, kNumParams));
    EXPECT_TRUE(received->getPartLinkGroup(3));
    EXPECT_TRUE(received->isParamLinked(kLayer1Waveform + 9));
    setPlain(*received, kSoundNumLayers, 16);
    EXPECT_TRUE(received->getLayerLinkGroup(12));

    EXPECT_FALSE(received->readSoundLinks("not json"));
    EXPECT_TRUE(received->isParamLinked(kLayer1Filt1Cutoff));

    // A received sound clears the links of its layers.
    SysexBytes dump;
    sent->buildSoundDump(dump);
    DumpMessage parsed;
    ASSERT_EQ(parseDumpMessage(dump.data(), dump.size(), parsed), DumpMessageError::None);
    ASSERT_TRUE(received->parseSoundDump(parsed.body.data(), parsed.body.size()));
    EXPECT_FALSE(received->isParamLinked(kLayer1Filt1Cutoff));
    EXPECT_TRUE(received->isParamLinked(kPart1Vol));
}

// ---- Every value through every dump --------------------------------------------------------
//
// Each device parameter a dump carries is set to a value other than its default, the dump is
// built and read into another model, and every value must come back exactly (normalised, as
// the model keeps it): the default dump files are read by every new instance, so a value the
// encoding changes would change every instance made afterwards. The insert effects run through
// every algorithm, since the meaning of their generic parameters depends on it.

namespace roundtrip {

using ::roundtrip::addEffectIds;
using ::roundtrip::differences;
using ::roundtrip::idRange;
using ::roundtrip::otherPlain;

// The insert effect of `fx`: the algorithm, the destination range, then a destination inside
// the algorithm (which moves the range to what the device holds of it in the destination's
// range), and every generic parameter, at normalised values that are no steps of any range
// (the model keeps what the device holds).
void fillEffect(Plug& plug, const InsertFXIds& fx, int algorithm, std::uint32_t seed) {
    setPlain(plug, fx.algorithm, static_cast<float>(algorithm));
    const int count = algorithm < 0 ? 0 : getInsertFXParamCount(algorithm);
    plug.setParameterAutomated(fx.modDestMin, 0.13f);
    plug.setParameterAutomated(fx.modDestMax, algorithm % 2 == 0 ? 1.0f : 0.87f);
    if (count > 0) setPlain(plug, fx.modDest, static_cast<float>((algorithm + seed) % count));
    for (std::int32_t j = 0; j < kInsertFXGenericParameters; ++j)
        plug.setParameterAutomated(
            fx.firstParameter + j,
            static_cast<float>((static_cast<std::uint32_t>(j) * 37 + seed) % 1001) / 1000.0f);
}

// Every id of `ids` at another plain value.
void fill(Plug& plug, const std::vector<std::int32_t>& ids, std::uint32_t seed) {
    for (const std::int32_t id : ids) setPlain(plug, id, otherPlain(plug, id, seed));
}

DumpMessage parsed(const SysexBytes& message) {
    DumpMessage dump;
    EXPECT_EQ(parseDumpMessage(message.data(), message.size(), dump), DumpMessageError::None);
    return dump;
}

constexpr InsertFXIds kPerformanceFX{kFXModSource,       kFXModDest,         kFXModSourceMin,
                                     kFXModSourceMax,    kFXModDestMin,      kFXModDestMax,
                                     kFXInsertChorusMix, kFXInsertReverbAmt, kFXInsertInputMix,
                                     kFXInsertFXAlgo,    kFXInsertFXParam1};
constexpr InsertFXIds kSoundFX{kSFXModSource,    kSFXModDest,       kSFXModSourceMin,
                               kSFXModSourceMax, kSFXModDestMin,    kSFXModDestMax,
                               kSFXChorusMix,    kSFXReverbAmt,     kSFXInsertInputMix,
                               kSFXInsertFXAlgo, kSFXInsertFXParam1};

// The performance effect's plain fields at other values, then the effect itself.
void fillPerformanceEffect(Plug& plug, int algorithm, std::uint32_t seed) {
    fill(plug,
         {kFXModSource, kFXModSourceMin, kFXModSourceMax, kFXInsertChorusMix, kFXInsertReverbAmt,
          kFXInsertInputMix},
         seed);
    fillEffect(plug, kPerformanceFX, algorithm, seed);
}

bool isEffectId(const InsertFXIds& fx, std::int32_t id) {
    return (id >= fx.modSource && id <= fx.modDestMax) || id == fx.chorusMix ||
           id == fx.reverbAmount || id == fx.inputMix || id == fx.algorithm ||
           (id >= fx.firstParameter && id < fx.firstParameter + kInsertFXGenericParameters);
}

}  // namespace roundtrip

TEST_F(PlugTest, EverySystemValueComesBackThroughTheSystemDump) {
    auto sent = plugtest::makeTestPlug();
    const auto ids = roundtrip::idRange(kSysPBDownRange, kSysAuxToMain);
    std::string failures;
    auto received = plugtest::makeTestPlug();
    for (const std::uint32_t seed : {3u, 4u, 5u}) {
        roundtrip::fill(*sent, ids, seed);
        SysexBytes message;
        buildSystemDump(message, sent->sysexHeader(), *sent);
        const DumpMessage dump = roundtrip::parsed(message);
        ASSERT_TRUE(parseSystemDump(dump.body.data(), dump.body.size(), *received));
        failures += roundtrip::differences(*sent, *received, ids);
    }
    EXPECT_EQ(failures, "");
}

// The 16 parts, the 64 keys of the performance's kit and the performance effects.
TEST_F(PlugTest, EveryPerformanceValueComesBackThroughThePerformanceDump) {
    std::vector<std::int32_t> plainIds =
        roundtrip::idRange(kPart1MIDIChan, kDrumKey1Bank + 6 * 64 - 1);
    plainIds.push_back(kFXInsertCtrlPart);
    for (std::int32_t id = kFXModSource; id <= kFXReverbDef; ++id)
        if (!roundtrip::isEffectId(roundtrip::kPerformanceFX, id)) plainIds.push_back(id);
    auto sent = plugtest::makeTestPlug();
    auto received = plugtest::makeTestPlug();
    std::string failures;
    for (int algorithm = 0; algorithm < kNumInsertFXAlgorithms; ++algorithm) {
        const auto seed = static_cast<std::uint32_t>(7 + algorithm);
        roundtrip::fill(*sent, plainIds, seed);
        roundtrip::fillPerformanceEffect(*sent, algorithm, seed);
        SysexBytes message;
        sent->buildPerformanceDump(message);
        const DumpMessage dump = roundtrip::parsed(message);
        ASSERT_TRUE(received->parsePerformanceDump(dump.body.data(), dump.body.size()));
        std::vector<std::int32_t> ids = plainIds;
        roundtrip::addEffectIds(ids, roundtrip::kPerformanceFX, algorithm);
        const std::string d = roundtrip::differences(*sent, *received, ids);
        if (!d.empty()) failures += "algorithm " + std::to_string(algorithm) + ":\n" + d;
    }
    EXPECT_EQ(failures, "");
}

// The kit's keys and category, and the performance insert effect its dump carries while the
// insert control part plays the kit.
TEST_F(PlugTest, EveryDrumKitValueComesBackThroughTheDrumKitDump) {
    std::vector<std::int32_t> plainIds =
        roundtrip::idRange(kDrumKey1Bank, kDrumKey1Bank + 6 * 64 - 1);
    plainIds.push_back(kDrumKitFinderCat);
    auto sent = plugtest::makeTestPlug();
    auto received = plugtest::makeTestPlug();
    std::string failures;
    for (int algorithm = 0; algorithm < kNumInsertFXAlgorithms; ++algorithm) {
        const auto seed = static_cast<std::uint32_t>(11 + algorithm);
        roundtrip::fill(*sent, plainIds, seed);
        roundtrip::fillPerformanceEffect(*sent, algorithm, seed);
        // A stored kit, played by the insert control part, with a key on the insert bus.
        setPlain(*sent, kDrumKitDumpUseBankProg, 1);
        setPlain(*sent, kDrumKitDumpBank, 3);
        setPlain(*sent, kDrumKitDumpProg, 7);
        for (Plug* plug : {sent.get(), received.get()}) {
            setPlain(*plug, kFXInsertCtrlPart, 2);
            setPlain(*plug, kPartParams.idFor(1, kPart1Bank), 10);
            setPlain(*plug, kPartParams.idFor(1, kPart1Prog), 0);
        }
        setPlain(*sent, kDrumKey1FXBus, 0);
        setPlain(*sent, kDrumKey1Bank, 1);
        setPlain(*sent, kDrumKey1Prog, 4);
        SysexBytes message;
        sent->buildDrumKitDump(message);
        const DumpMessage dump = roundtrip::parsed(message);
        ASSERT_TRUE(received->parseDrumKitDump(dump.body.data(), dump.body.size(), 0));
        std::vector<std::int32_t> ids = plainIds;
        roundtrip::addEffectIds(ids, roundtrip::kPerformanceFX, algorithm);
        const std::string d = roundtrip::differences(*sent, *received, ids);
        if (!d.empty()) failures += "algorithm " + std::to_string(algorithm) + ":\n" + d;
    }
    EXPECT_EQ(failures, "");
}

// The sound common values, 16 layers and the sound's insert effect (none, then each algorithm).
TEST_F(PlugTest, EverySoundValueComesBackThroughTheSoundDump) {
    std::vector<std::int32_t> plainIds;
    for (std::int32_t id = kSoundPitchTable; id <= kSFXInsertFXParam32; ++id)
        if (!roundtrip::isEffectId(roundtrip::kSoundFX, id)) plainIds.push_back(id);
    auto sent = plugtest::makeTestPlug();
    auto received = plugtest::makeTestPlug();
    std::string failures;
    for (int algorithm = -1; algorithm < kNumInsertFXAlgorithms; ++algorithm) {
        const auto seed = static_cast<std::uint32_t>(5 + algorithm);
        roundtrip::fill(*sent, plainIds, seed);
        roundtrip::fill(*sent,
                        {kSFXModSource, kSFXModSourceMin, kSFXModSourceMax, kSFXChorusMix,
                         kSFXReverbAmt, kSFXInsertInputMix},
                        seed);
        setPlain(*sent, kSoundNumLayers, 16);
        roundtrip::fillEffect(*sent, roundtrip::kSoundFX, algorithm, seed);
        SysexBytes message;
        sent->buildSoundDump(message);
        const DumpMessage dump = roundtrip::parsed(message);
        ASSERT_TRUE(received->parseSoundDump(dump.body.data(), dump.body.size()));
        std::vector<std::int32_t> ids = plainIds;
        ids.push_back(kSoundNumLayers);
        roundtrip::addEffectIds(ids, roundtrip::kSoundFX, algorithm);
        const std::string d = roundtrip::differences(*sent, *received, ids);
        if (!d.empty()) failures += "algorithm " + std::to_string(algorithm) + ":\n" + d;
    }
    EXPECT_EQ(failures, "");
}

}  // namespace
