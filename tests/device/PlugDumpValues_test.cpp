// The rack model and its dumps: the default dump files written at construction, received dumps
// applied to a model (without echo and without undo) and the link containers.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "PlugTestModel.h"
#include "PlugTestSupport.h"
#include "core/QorGlobalPreferences.h"
#include "device/LinkSysexContainer.h"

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
    // The size in the dump also tells where the link container begins. The links member holds a
    // valid message only when hasLinks is true.
    DumpMessage dump;
    LinkContainerMessage links;
    bool hasLinks = false;
};
// No bytes after the dump is a valid file without links. Otherwise the rest must be one link
// container that ends exactly with the file, so trailing bytes make the split fail.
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
        // The number of whole values in the range, both ends included: 0 to 124 gives 125. The
        // remainder taken below is then 0 to 124, so the value cannot leave the range.
        const auto span =
            static_cast<std::uint32_t>(plug.getParameterMax(id) - plug.getParameterMin(id)) + 1;
        // Unsigned arithmetic wraps, so the product is defined for large ids and a given seed
        // produces the same values on each run.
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
    // The sound file is the two messages back to back, so appending the links to a freshly built
    // dump must reproduce it byte for byte.
    sound.insert(sound.end(), soundLinks.begin(), soundLinks.end());
    EXPECT_EQ(readFileBytes(userData + "DefaultSound.syx"), sound);
    SysexBytes performance;
    plug->buildPerformanceDump(performance);
    EXPECT_EQ(performance.size(), 1767u);
}

TEST_F(PlugTest, WithoutSaveLinksTheDefaultFilesHoldTheDumpsOnly) {
    QorGlobalPreferences& prefs = plugtest::preferences();
    prefs.loadText("{}");  // settings of an earlier run, without the schema's defaults
    // The files are written while the model is constructed, so the preference has to be set before
    // that.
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
    // The fill comes first, because it could overwrite the particular settings made after it.
    fillValues(*sent, kSoundPitchTable, kSFXInsertFXParam32, 11);
    setPlain(*sent, kSoundNumLayers, 3);
    // Algorithm 8 spreads 17 parameters over slots 0 to 17 and leaves slot 2 free, so a mapping
    // error would move or lose values.
    setPlain(*sent, kSFXInsertFXAlgo, 8);  // "Gated Reverb": slot order and a spare slot
    // Normalised values from 0 to 31 / 40 = 0.775, each different, so that two exchanged slots do
    // not look alike.
    for (std::int32_t j = 0; j < 32; ++j)
        sent->setParameter(kSFXInsertFXParam1 + j, static_cast<float>(j) / 40.0f);
    setPlain(*sent, kSFXModDest, 16);
    sent->setParameter(kSFXModDestMax, 0.3f);
    sent->setNameValue(kSoundName, "Glass Pad");
    // Layers count from zero here, so + 2 names the third layer, the last of the three in use.
    sent->setNameValue(kLayer1Name + 2, "Top");
    sent->setLayerWaveform(1, 0x0102, 0x0304, "");
    SysexBytes message;
    sent->buildSoundDump(message);

    auto received = plugtest::makeTestPlug();
    // History and pending changes from construction are emptied first, so that anything found
    // after the dump comes from applying it.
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
    // The second number passed to setLayerWaveform forms the high half and the first the low half:
    // 0x0102 and 0x0304 give 0x03040102.
    EXPECT_EQ(received->getLayerWaveform(1).code(), 0x03040102u);
    // Nothing goes back to the device, and the history holds nothing of it.
    EXPECT_TRUE(takeDirty(*received).empty());
    EXPECT_TRUE(takeChangedWaveforms(*received).empty());
    EXPECT_FALSE(received->canUndo());
    // The state used while applying must have been left again, or later edits would not reach the
    // device.
    EXPECT_TRUE(received->isEchoToDevice());
    EXPECT_FALSE(received->isApplyingDump());

    // What came in is everything the dump carries: the same dump comes out again.
    SysexBytes again;
    received->buildSoundDump(again);
    // Byte equality also covers the fields that are not compared one by one above, such as the
    // effect slots.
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
    // Descending from 32 / 40 = 0.8 to 1 / 40 = 0.025, so the slots differ and none is zero, which
    // a lost value could be mistaken for.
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
    // A sample of parts, drum keys and effects; the comparison of the rebuilt dump below covers
    // the rest of what it carries.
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
    // Parts and layers are linked at indexes 0 and 15, which catches a container range that is too
    // short at either end.
    for (const std::int32_t id :
         std::initializer_list<std::int32_t>{kPart1Vol, kPartParams.idFor(15, kPart1Enable)})
        sent->setParamLinked(id, true);
    sent->setParameter(kPart1LinkGrp + 3, 1.0f);
    for (const std::int32_t id : std::initializer_list<std::int32_t>{
             kLayer1Filt1Cutoff, kLayerParams.idFor(15, kLayer1Pan)})
        sent->setParamLinked(id, true);
    sent->setParamLinked(kLayer1Waveform + 9, true);
    sent->setParameter(kLayer1LinkGrp + 12, 1.0f);  // beyond the sound's layers: kept all the same

    // Takes one container through its whole path: built by one model, parsed, and its text read by
    // the other. EXPECT is used because a failing ASSERT returns without a value, which a lambda
    // that returns bool cannot do.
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
    // Performance and sound links travel in separate containers, so the flags of the whole
    // parameter range can match only after both transfers.
    EXPECT_EQ(received->getLinkFlagBits(0, kNumParams), sent->getLinkFlagBits(0, kNumParams));
    EXPECT_TRUE(received->getPartLinkGroup(3));
    EXPECT_TRUE(received->isParamLinked(kLayer1Waveform + 9));
    // Index 12 lies beyond the layers in use, so the count is raised before its group is asked
    // for.
    setPlain(*received, kSoundNumLayers, 16);
    EXPECT_TRUE(received->getLayerLinkGroup(12));

    // The refused text must not clear the links taken over before.
    EXPECT_FALSE(received->readSoundLinks("not json"));
    EXPECT_TRUE(received->isParamLinked(kLayer1Filt1Cutoff));

    // A received sound clears the links of its layers.
    SysexBytes dump;
    sent->buildSoundDump(dump);
    DumpMessage parsed;
    ASSERT_EQ(parseDumpMessage(dump.data(), dump.size(), parsed), DumpMessageError::None);
    // The sender still has its layer links, but the sound dump does not bring them along. A link
    // container therefore has to be applied after its dump, which is also their order in the
    // files. Part links are not the sound's and stay.
    ASSERT_TRUE(received->parseSoundDump(parsed.body.data(), parsed.body.size()));
    EXPECT_FALSE(received->isParamLinked(kLayer1Filt1Cutoff));
    EXPECT_TRUE(received->isParamLinked(kPart1Vol));
}

}  // namespace
