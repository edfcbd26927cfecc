// The rack's state document: links, names, waveforms and both insert-effect blocks survive a
// round trip; partial documents; the "On Load" requests of the first state load.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PlugTestModel.h"
#include "PlugTestSupport.h"
#include "core/JsonText.h"
#include "rack/RackSysex.h"

namespace {

using namespace tobrace;
using plugtest::PlugTest;
using plugtest::preferences;

// Returns the plug's state as text, in the bank form unless isPreset is set. The bytes are copied
// by the size getChunk reports, not up to a terminator, so the string stays usable whatever the
// plug later does with its buffer.
std::string stateText(Plug& plug, bool isPreset = false) {
    void* data = nullptr;
    const VstInt32 size = plug.getChunk(&data, isPreset);
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// Loads text the way a host hands over a chunk. It works on a copy because setChunk is given a
// writable pointer, and the size includes the terminating null that std::string keeps behind its
// last character.
void loadText(Plug& plug, const std::string& text, bool isPreset = false) {
    std::string copy = text;
    plug.setChunk(copy.data(), static_cast<VstInt32>(copy.size() + 1), isPreset);
}

using PlugStateTest = PlugTest;

TEST_F(PlugStateTest, LinksNamesWaveformsAndBothInsertEffectBlocksSurviveARoundTrip) {
    auto source = plugtest::makeTestPlug();
    source->setCompressionLevel(0);
    // Links are stored 32 to a word, so 0 and 31 are the two ends of the first word and 32 opens
    // the second. The rest are spread over later words: 3125 is bit 21 of word 97.
    for (const std::int32_t id : {0, 31, 32, 75, 1281, 1393, 3125})
        source->setParamLinked(id, true);
    source->setParamLinked(kLayer1Waveform + 2, true);
    source->setParameter(kPart1LinkGrp, 1.0f);
    source->setParameter(kPart1LinkGrp + 15, 1.0f);
    source->setParameter(kLayer1LinkGrp + 4, 1.0f);
    source->setNameValue(kLayer1Name + 3, "Warm Pad");
    source->setNameValue(kPerformanceName, "Stage Split");
    source->setNameValue(kSoundName, "Brass Stack");
    source->setNameValue(kDrumKitName, "Room Kit");
    // Both numbers are needed to identify a waveform: code() puts the second above the low 16
    // bits, so this one becomes 86 * 65536 + 4660 = 5640756.
    source->setLayerWaveform(1, 4660, 86, "SINE");
    source->setLayerWaveform(7, 17, 3, "SAW");
    source->setParameter(kIFXAlgo1Param1 + 4, 0.25f);
    source->setParameter(kSIFXAlgo1Param1 + 800, 0.75f);
    const std::string text = stateText(*source);

    auto target = plugtest::makeTestPlug();
    loadText(*target, text);
    // Compares every id, not just the linked ones, so a bit that lands in the wrong word shows up
    // as well. ASSERT stops at the first mismatch, since one shifted word would otherwise report
    // many.
    for (std::int32_t id = 0; id < kNumParams; ++id)
        ASSERT_EQ(target->isParamLinked(id), source->isParamLinked(id)) << id;
    for (std::int32_t i = 0; i < kNumLayers; ++i) {
        EXPECT_EQ(target->isParamLinked(kLayer1Waveform + i),
                  source->isParamLinked(kLayer1Waveform + i));
        EXPECT_EQ(target->getPartLinkGroup(i), source->getPartLinkGroup(i));
        EXPECT_STREQ(target->getLayerName(i), source->getLayerName(i));
        const LayerWaveform a = target->getLayerWaveform(i), b = source->getLayerWaveform(i);
        EXPECT_EQ(a.waveLo, b.waveLo);
        EXPECT_EQ(a.waveHi, b.waveHi);
        EXPECT_EQ(a.name, b.name);
    }
    // Checked against a literal, because comparing source with target would also pass if both had
    // lost the link.
    EXPECT_TRUE(target->getPartLinkGroup(15));
    EXPECT_STREQ(target->getPerformanceName(), "Stage Split");
    EXPECT_STREQ(target->getSoundName(), "Brass Stack");
    EXPECT_STREQ(target->getDrumKitName(), "Room Kit");
    EXPECT_EQ(target->getLayerWaveform(1).code(), 86u * 65536u + 4660u);
    // Loaded values are quantised to their parameter's steps.
    EXPECT_NEAR(target->getParameter(kIFXAlgo1Param1 + 4), 0.25f, 0.01f);
    EXPECT_NEAR(target->getParameter(kSIFXAlgo1Param1 + 800), 0.75f, 0.01f);
    // An untouched neighbour must come back exactly equal, which shows that the changed value did
    // not spill into the next slot.
    EXPECT_EQ(target->getParameter(kIFXAlgo1Param1 + 5), source->getParameter(kIFXAlgo1Param1 + 5));
}

TEST_F(PlugStateTest, AnInsertEffectBlockAtItsDefaultsIsWrittenAsDefault) {
    auto plug = plugtest::makeTestPlug();
    // The chunk is handed straight to the JSON parser below, so it has to be uncompressed.
    plug->setCompressionLevel(0);
    // Only the sound's block is changed; the performance block keeps its defaults and should
    // shrink to a single word.
    plug->setParameter(kSIFXAlgo1Param1 + 10, 0.5f);
    const JsonPtr tree = parseJson(stateText(*plug, true));
    ASSERT_TRUE(tree);
    const cJSON* ifx = cJSON_GetObjectItem(tree.get(), "ifxParameters");
    ASSERT_TRUE(cJSON_IsString(ifx));
    EXPECT_STREQ(ifx->valuestring, "default");
    const cJSON* sound = cJSON_GetObjectItem(tree.get(), "soundIfxParameters");
    ASSERT_TRUE(cJSON_IsObject(sound));
    // One entry for the one changed value: parameters still at their defaults are left out of the
    // object.
    EXPECT_EQ(cJSON_GetArraySize(sound), 1);
    // The order of the preset form.
    std::vector<std::string> names;
    // cJSON keeps an object's members as a linked list in document order, so walking it gives the
    // order in which they were written.
    for (const cJSON* item = tree->child; item; item = item->next) names.emplace_back(item->string);
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[0], "parameters");
    EXPECT_EQ(names[1], "ifxParameters");
    EXPECT_EQ(names[2], "soundIfxParameters");
    EXPECT_EQ(names[3], "name");

    auto other = plugtest::makeTestPlug();
    // Reading "default" back must give the performance block the same values as a plug that never
    // changed it.
    loadText(*other, stateText(*plug, true), true);
    EXPECT_NEAR(other->getParameter(kSIFXAlgo1Param1 + 10), 0.5f, 0.01f);
    EXPECT_EQ(other->getParameter(kIFXAlgo1Param1 + 10), plug->getParameter(kIFXAlgo1Param1 + 10));
}

TEST_F(PlugStateTest, PerformanceBlocksFirstValueIsReadUnderTheOldNameToo) {
    auto source = plugtest::makeTestPlug();
    source->setCompressionLevel(0);
    // Moves the value at least 0.25 from where it starts, for example 0.6 to 0.25 or 0.3 to 0.75,
    // so that it differs from the default and is written out.
    source->setParameter(kIFXAlgo1Param1,
                         source->getParameter(kIFXAlgo1Param1) < 0.5f ? 0.75f : 0.25f);
    // Read back rather than assumed, since the stored value may be rounded to a parameter step.
    const float changed = source->getParameter(kIFXAlgo1Param1);
    const JsonPtr tree = parseJson(stateText(*source, true));
    ASSERT_TRUE(tree);
    const cJSON* ifx = cJSON_GetObjectItem(tree.get(), "ifxParameters");
    ASSERT_TRUE(cJSON_IsObject(ifx));
    const cJSON* written = cJSON_GetObjectItem(ifx, "kIFXAlgo1Param1");
    ASSERT_TRUE(cJSON_IsNumber(written)) << "written under its own name";
    // The documents below reuse the number exactly as the plug wrote it, so the test needs no
    // knowledge of the scale used in the file.
    const std::string value = std::to_string(written->valuedouble);

    struct Case {
        const char* what;
        std::string document;
        bool readsIt;
    };
    const Case cases[] = {
        {"its own name", R"({"ifxParameters":{"kIFXAlgo1Param1":)" + value + "}}", true},
        {"the name older states wrote",
         R"({"ifxParameters":{"kGUISaveDefaultSound":)" + value + "}}", true},
        // Exact, as every parameter name is.
        {"the old name in other case",
         R"({"ifxParameters":{"kguisavedefaultsound":)" + value + "}}", false},
        // The old name means nothing in the sound's block.
        {"the old name in the sound's block",
         R"({"soundIfxParameters":{"kGUISaveDefaultSound":)" + value + "}}", false},
    };
    for (const bool isPreset : {true, false}) {
        // A block without the value loads the block's default.
        auto reference = plugtest::makeTestPlug();
        loadText(*reference, R"({"ifxParameters":{},"soundIfxParameters":{}})", isPreset);
        const float unread = reference->getParameter(kIFXAlgo1Param1);
        const float soundUnread = reference->getParameter(kSIFXAlgo1Param1);
        // Each expectation below allows 0.01 either way, so the two possible results must be more
        // than 0.02 apart or a case could pass with the wrong one.
        ASSERT_GT(std::abs(unread - changed), 0.02f);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (isPreset ? ", preset" : ", bank"));
            auto target = plugtest::makeTestPlug();
            loadText(*target, c.document, isPreset);
            // Loaded values are quantised to their parameter's steps.
            EXPECT_NEAR(target->getParameter(kIFXAlgo1Param1), c.readsIt ? changed : unread, 0.01f);
            // The sound's first value stays at its default in all cases, including the one that
            // puts the old name into the sound's own block.
            EXPECT_EQ(target->getParameter(kSIFXAlgo1Param1), soundUnread);
        }
    }
}

TEST_F(PlugStateTest, PartialDocumentsSetWhatTheyHoldAndClearTheRest) {
    struct Case {
        const char* what;
        const char* text;
        std::int32_t linkedBelow;         // device ids below this are linked afterwards, no other
        std::vector<std::int32_t> parts;  // parts in the link group afterwards
    };
    // A word of -1 has all 32 bits set, so ten of them link ids 0 to 319. The group value 32769 is
    // 32768 + 1, which is bits 15 and 0, hence parts 0 and 15.
    const Case cases[] = {
        {"ten words link nothing above 319",
         R"({"parameterLinks":[-1,-1,-1,-1,-1,-1,-1,-1,-1,-1]})",
         320,
         {}},
        {"group bits", R"({"partLinkGroup":32769})", 0, {0, 15}},
        {"no JSON", "not a state", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto plug = plugtest::makeTestPlug();
        // Link 500 and part 3 are set beforehand and expected in no case, so they prove that a
        // load clears what the document omits, even when the text does not parse.
        plug->setParamLinked(500, true);
        plug->setParameter(kPart1LinkGrp + 3, 1.0f);
        loadText(*plug, c.text);
        for (std::int32_t id = 0; id < kNumParams; ++id)
            ASSERT_EQ(plug->isParamLinked(id), id < c.linkedBelow) << id;
        for (std::int32_t part = 0; part < kNumParts; ++part)
            EXPECT_EQ(plug->getPartLinkGroup(part),
                      std::find(c.parts.begin(), c.parts.end(), part) != c.parts.end())
                << part;
    }
}

TEST_F(PlugStateTest, AHostileDocumentIsReadWithoutHarm) {
    auto plug = plugtest::makeTestPlug();
    // Mixes wrong types, numbers far out of range and unknown names. Most of it only has to be
    // read to the end; the two expectations cover what must remain.
    loadText(*plug, R"({"parameterLinks":[1e300,"x",null,-5],"waves":{"A":1e20,"B":"x"},)"
                    R"("layerNames":[1,2,"a very long layer name indeed"],"perfName":7,)"
                    R"("layerReservedBytes":[[999999999999],"x"],"ifxParameters":{"nope":1}})");
    // Entries of the wrong type keep their place, so the third name still reaches layer 2, where
    // it is cut to 16 characters.
    EXPECT_STREQ(plug->getLayerName(2), "a very long laye");
    EXPECT_STREQ(plug->getPerformanceName(), "New Performance");
}

TEST_F(PlugStateTest, OnlyTheFirstStateLoadAsksTheDeviceForItsData) {
    struct Case {
        const char* system;
        const char* performance;
        const char* sound;
        std::vector<int> kinds;  // requests after the first load, in the pump's order
    };
    const Case cases[] = {
        {"Off", "On", "Off", {kObjectPerformance}},
        {"On", "On", "On", {kObjectPerformance, kObjectSound, kObjectSystem}},
        {"Off", "Off", "Off", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.performance);
        auto plug = plugtest::makeTestPlug();  // (its construction sets the store up afresh)
        preferences().setString("Send Sys Params On Load", c.system);
        preferences().setString("Send Perf On Load", c.performance);
        preferences().setString("Send Sound On Load", c.sound);
        std::vector<SysexBytes> written;
        // Collects each outgoing message in place of a real port.
        plug->setSysexPortWriter([&](std::span<const std::uint8_t> bytes) {
            written.emplace_back(bytes.begin(), bytes.end());
            return true;
        });
        // Without a pause between messages, the single pump call below can send all the requests.
        plug->sysexSender().setThrottleMs(0);
        // Drains the changes already pending, so that they do not appear among the requests
        // counted below.
        plugtest::takeDirty(*plug);
        const std::string text = stateText(*plug);
        loadText(*plug, text);
        plug->pumpSysexOutput();
        // Must hold before the loop, which indexes the expected kinds by message number.
        ASSERT_EQ(written.size(), c.kinds.size());
        for (std::size_t i = 0; i < written.size(); ++i) {
            ASSERT_GT(written[i].size(), 6u);
            // Byte 5 marks the message as a request and byte 6 names the object asked for, which
            // is why more than six bytes are required first.
            EXPECT_EQ(written[i][5], kSysexRequest);
            EXPECT_EQ(written[i][6], c.kinds[i]);
        }
        // A later load asks nothing, whatever the settings say now.
        preferences().setString("Send Sys Params On Load", "On");
        written.clear();
        loadText(*plug, text);
        plug->pumpSysexOutput();
        EXPECT_TRUE(written.empty());
    }
}

}  // namespace
