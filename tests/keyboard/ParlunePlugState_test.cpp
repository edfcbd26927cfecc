// The keyboard's state document: both insert-effect blocks with every program, links, names,
// waves and the kept sound-record bytes survive a round trip; older and partial documents load
// what they hold; a text that is no document changes no value.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/JsonText.h"
#include "device/DeviceEditor.h"
#include "keyboard/ParlunePlug.h"

namespace {

using namespace parlune;

// Compression is turned off first so that the chunk is plain JSON text that parseJson can read;
// the plug keeps that setting afterwards. The bytes are copied into a string at once, so the
// result doesn't depend on the plug's chunk buffer, and the pointer is never freed here.
std::string stateText(Plug& plug, bool isPreset = false) {
    plug.setCompressionLevel(0);
    void* data = nullptr;
    const VstInt32 size = plug.getChunk(&data, isPreset);
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// The text is copied because setChunk needs a writable buffer. The size includes the string's
// terminating null, so an empty text still arrives as a chunk of one byte.
void loadText(Plug& plug, const std::string& text, bool isPreset = false) {
    std::string copy = text;
    plug.setChunk(copy.data(), static_cast<VstInt32>(copy.size() + 1), isPreset);
}

JsonPtr stateTree(Plug& plug, bool isPreset = false) {
    JsonPtr tree = parseJson(stateText(plug, isPreset));
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    // After a failure the caller may therefore receive a tree that is null or no object.
    EXPECT_TRUE(cJSON_IsObject(tree.get()));
    return tree;
}

// Walks the child list directly, so names come out in document order and a repeated key appears as
// often as it was written. A null object gives an empty list, and an element without a key gives
// an empty string.
std::vector<std::string> memberNames(const cJSON* object) {
    std::vector<std::string> names;
    for (const cJSON* item = object ? object->child : nullptr; item; item = item->next)
        names.emplace_back(item->string ? item->string : "");
    return names;
}

// Block id of parameter `p` of algorithm `a` on the kit and the sound side.
std::int32_t kitId(std::int32_t a, std::int32_t p) {
    // Both indices count from 0 while the parameter names count from 1: soundId(39, 31) is the
    // parameter written as kSIFXAlgo40Param32.
    return insertFXParamId(kKIFXAlgo1Param1, a, p);
}
std::int32_t soundId(std::int32_t a, std::int32_t p) {
    return insertFXParamId(kSIFXAlgo1Param1, a, p);
}

TEST(ParlunePlugState, KitBlockAtItsDefaultsIsWrittenAsDefaultAndBothBlocksReadBack) {
    DummyPlug source;
    const float kitDefault = source.getParameter(kitId(3, 2));
    source.setParameter(soundId(0, 1), 0.25f);
    source.setParameter(soundId(39, 31), 0.75f);
    const JsonPtr tree = stateTree(source, true);

    // Preset form: the program's members first, in order.
    const std::vector<std::string> names = memberNames(tree.get());
    // ASSERT, because the next lines index the first three names.
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], "parameters");
    EXPECT_EQ(names[1], "kitIfxParameters");
    EXPECT_EQ(names[2], "soundIfxParameters");
    const cJSON* kit = cJSON_GetObjectItem(tree.get(), "kitIfxParameters");
    ASSERT_TRUE(cJSON_IsString(kit));
    // With no kit parameter changed, the whole block shrinks to this one string instead of an
    // object.
    EXPECT_STREQ(kit->valuestring, "default");
    const cJSON* sound = cJSON_GetObjectItem(tree.get(), "soundIfxParameters");
    ASSERT_TRUE(cJSON_IsObject(sound));
    // Only the two values that were set are listed. A parameter left out of the block therefore
    // means its default.
    EXPECT_EQ(memberNames(sound),
              (std::vector<std::string>{"kSIFXAlgo1Param2", "kSIFXAlgo40Param32"}));

    // A target whose kit block was changed gets its defaults back.
    DummyPlug target;
    // Moves the kit value away first, so that the check below shows the string "default" actively
    // resetting the block and not merely being skipped.
    target.setParameter(kitId(3, 2), 1.0f - kitDefault);
    loadText(target, stateText(source, true), true);
    EXPECT_EQ(target.getParameter(kitId(3, 2)), kitDefault);
    EXPECT_NEAR(target.getParameter(soundId(0, 1)), 0.25f, 0.01f);
    EXPECT_NEAR(target.getParameter(soundId(39, 31)), 0.75f, 0.01f);
    // This parameter isn't in the document, so both plugs must hold the same default and the
    // comparison can be exact.
    EXPECT_EQ(target.getParameter(soundId(5, 0)), source.getParameter(soundId(5, 0)));
}

TEST(ParlunePlugState, KitBlocksFirstValueIsWrittenUnderItsOwnNameAndReadUnderTheOldOneToo) {
    DummyPlug source;
    // The new value lies at least 0.25 from the default on either branch: a default of 0.4 gives
    // 0.75, one of 0.5 gives 0.25. It has to differ, since a value at its default would leave the
    // block written as "default" with no member to inspect.
    source.setParameter(kKIFXAlgo1Param1,
                        source.getParameter(kKIFXAlgo1Param1) < 0.5f ? 0.75f : 0.25f);
    const float changed = source.getParameter(kKIFXAlgo1Param1);
    const JsonPtr tree = stateTree(source, true);
    const cJSON* kit = cJSON_GetObjectItem(tree.get(), "kitIfxParameters");
    ASSERT_TRUE(cJSON_IsObject(kit));
    EXPECT_EQ(memberNames(kit), std::vector<std::string>{"kKIFXAlgo1Param1"});
    // The number exactly as the document holds it. It is put into the hand-made documents below,
    // so they use the writer's own scale whatever that is.
    const double written = cJSON_GetObjectItem(kit, "kKIFXAlgo1Param1")->valuedouble;

    struct Case {
        const char* what;
        std::string kitMembers;
        bool readsIt;
    };
    const std::string value = std::to_string(written);
    const Case cases[] = {
        {"its own name", R"("kKIFXAlgo1Param1":)" + value, true},
        {"the name older states wrote", R"("kGUISaveDefaultSound":)" + value, true},
        // Exact, as every parameter name is.
        {"the old name in other case", R"("kguisavedefaultsound":)" + value, false},
    };
    // cJSON_GetObjectItem ignores case, so a loader relying on it alone would accept the third
    // spelling; that case guards the exact match. Each case gets a new plug, so a value read in
    // one can't make the next pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DummyPlug target;
        const float before = target.getParameter(kKIFXAlgo1Param1);
        loadText(target, R"({"kitIfxParameters":{)" + c.kitMembers + "}}", true);
        // Loaded values are quantised to their parameter's steps.
        if (c.readsIt) {
            EXPECT_NEAR(target.getParameter(kKIFXAlgo1Param1), changed, 0.01f);
        } else {
            EXPECT_EQ(target.getParameter(kKIFXAlgo1Param1), before);
        }
    }

    // The old name means nothing in the sound's block.
    DummyPlug target;
    const float soundFirst = target.getParameter(kSIFXAlgo1Param1);
    loadText(target, R"({"soundIfxParameters":{"kGUISaveDefaultSound":)" + value + "}}", true);
    EXPECT_EQ(target.getParameter(kSIFXAlgo1Param1), soundFirst);
}

TEST(ParlunePlugState, LinksNamesWavesAndKeptBytesSurviveARoundTrip) {
    DummyPlug source;
    // Links are stored as 32-bit words, one bit per id. 31 and 32 are the last bit of word 0 and
    // the first of word 1; 2307 is bit 3 of word 72, the last word, which is why 73 words are
    // expected below.
    for (const std::int32_t id : {0, 31, 32, 466, 2257, 2307}) source.setParamLinked(id, true);
    source.setParamLinked(kLayer1Waveform + 2, true);
    ASSERT_TRUE(source.setName(kLayer1Name + 3, "Warm Pad"));
    ASSERT_TRUE(source.setName(kSoundName, "Brass Stack"));
    ASSERT_TRUE(source.setName(kDrumKitName, "Room Kit"));
    // Two layers playing the same wave give two members of the same key.
    source.setLayerWaveform(1, 4660, 86, "SINE");
    source.setLayerWaveform(7, 17, 3, "SINE");
    const std::string text = stateText(source);

    // The keyboard's members follow the base's, in this order.
    const JsonPtr tree = parseJson(text);
    ASSERT_TRUE(tree);
    std::vector<std::string> names = memberNames(tree.get());
    const std::vector<std::string> keyboardMembers = {"parameterLinks",
                                                      "layerLinkGroup",
                                                      "layerWaveformLinks",
                                                      "layerNames",
                                                      "soundName",
                                                      "kitName",
                                                      "waves",
                                                      "soundReservedBytes",
                                                      "soundProgReservedBytes",
                                                      "layerReservedBytes",
                                                      "versionNumber"};
    // The size is checked first because the erase below steps back that many places from the end
    // and would leave the vector if there were fewer.
    ASSERT_GE(names.size(), keyboardMembers.size());
    names.erase(names.begin(), names.end() - static_cast<long>(keyboardMembers.size()));
    EXPECT_EQ(names, keyboardMembers);
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItem(tree.get(), "parameterLinks")), 73);
    EXPECT_EQ(cJSON_GetObjectItem(tree.get(), "versionNumber")->valueint, 102);
    const cJSON* waves = cJSON_GetObjectItem(tree.get(), "waves");
    ASSERT_EQ(cJSON_GetArraySize(waves), 16);
    // Items are fetched by position because position is what ties a wave to its layer. A lookup by
    // key would find the first "SINE" both times. cJSON keeps object members in the same list as
    // array elements, so the index works here.
    EXPECT_STREQ(cJSON_GetArrayItem(waves, 1)->string, "SINE");
    EXPECT_STREQ(cJSON_GetArrayItem(waves, 7)->string, "SINE");

    DummyPlug target;
    // A link that the source doesn't have: the load must replace the target's links, not add to
    // them.
    target.setParamLinked(500, true);
    loadText(target, text);
    for (std::int32_t id = 0; id < kNumParams; ++id)
        ASSERT_EQ(target.isParamLinked(id), source.isParamLinked(id)) << id;
    for (std::int32_t layer = 0; layer < kNumLayers; ++layer) {
        EXPECT_EQ(target.isParamLinked(kLayer1Waveform + layer),
                  source.isParamLinked(kLayer1Waveform + layer));
        EXPECT_STREQ(target.getLayerName(layer), source.getLayerName(layer));
        EXPECT_EQ(target.getLayerWaveform(layer).code(), source.getLayerWaveform(layer).code());
        EXPECT_EQ(target.getLayerWaveform(layer).name, source.getLayerWaveform(layer).name);
    }
    EXPECT_EQ(target.getLayerWaveform(1).code(), 86u * 65536u + 4660u);
    EXPECT_EQ(target.getLayerWaveform(7).code(), 3u * 65536u + 17u);

    // The keyboard writes its codes as signed 32-bit integers: one with the top bit set is
    // negative, and it reads back as the same wave.
    DummyPlug high;
    high.setLayerWaveform(4, 0x0002, 0x8001, "HIGH");
    const std::string highText = stateText(high);
    const JsonPtr highTree = parseJson(highText);
    ASSERT_TRUE(highTree);
    const cJSON* highWave = cJSON_GetArrayItem(cJSON_GetObjectItem(highTree.get(), "waves"), 4);
    ASSERT_TRUE(cJSON_IsNumber(highWave));
    // The high half 0x8001 and low half 0x0002 form 0x80010002, or 2147549186 unsigned; less
    // 4294967296 that is -2147418110.
    EXPECT_EQ(highWave->valuedouble, -2147418110.0);
    DummyPlug highBack;
    loadText(highBack, highText);
    EXPECT_EQ(highBack.getLayerWaveform(4).code(), 0x80010002u);
    EXPECT_STREQ(target.getSoundName(), "Brass Stack");
    EXPECT_STREQ(target.getDrumKitName(), "Room Kit");

    // The kept bytes are written back as they were read.
    DummyPlug keeper;
    loadText(keeper, R"({"soundReservedBytes":[1,2,3,4],"soundProgReservedBytes":[5,6,7,8],)"
                     R"("layerReservedBytes":[[9,10],[],[11]]})");
    const JsonPtr kept = stateTree(keeper);
    // A missing array gives an empty vector, so the comparison fails with a readable message
    // instead of following a null pointer.
    const auto bytes = [&](const char* name) {
        std::vector<int> out;
        const cJSON* array = cJSON_GetObjectItem(kept.get(), name);
        for (const cJSON* item = array ? array->child : nullptr; item; item = item->next)
            out.push_back(item->valueint);
        return out;
    };
    EXPECT_EQ(bytes("soundReservedBytes"), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(bytes("soundProgReservedBytes"), (std::vector<int>{5, 6, 7, 8}));
    const cJSON* rows = cJSON_GetObjectItem(kept.get(), "layerReservedBytes");
    // Only three rows were loaded, yet one row per layer is written, each filled up to 23 bytes.
    ASSERT_EQ(cJSON_GetArraySize(rows), 16);
    std::vector<int> row0;
    for (const cJSON* item = cJSON_GetArrayItem(rows, 0)->child; item; item = item->next)
        row0.push_back(item->valueint);
    ASSERT_EQ(row0.size(), 23u);
    EXPECT_EQ(row0[0], 9);
    EXPECT_EQ(row0[1], 10);
    EXPECT_EQ(row0[2], 0);  // a missing element gives 0
    // The empty second row still takes its place, so 11 belongs to layer 2 and doesn't move up.
    EXPECT_EQ(cJSON_GetArrayItem(cJSON_GetArrayItem(rows, 2), 0)->valueint, 11);
    EXPECT_EQ(cJSON_GetArrayItem(cJSON_GetArrayItem(rows, 15), 22)->valueint, 0);
}

TEST(ParlunePlugState, PartialAndOversizedDocumentsSetWhatFitsAndLeaveTheRest) {
    std::string manyWaves = R"({"waves":{)";
    std::string manyNames = R"({"layerNames":[)";
    // Twenty entries for sixteen layers, so the last four must be dropped. Entry 3 reads
    // "W3":65539, which is high half 1 and low half 3.
    for (int i = 0; i < 20; ++i) {
        manyWaves += (i ? "," : "") + std::string(R"("W)") + std::to_string(i) + R"(":)" +
                     std::to_string(65536 + i);
        manyNames += (i ? "," : "") + std::string(R"("Name )") + std::to_string(i) + "\"";
    }
    manyWaves += "}}";
    manyNames += "]}";

    DummyPlug plug;
    plug.setParamLinked(466, true);
    plug.setParamLinked(kLayer1Waveform + 4, true);
    loadText(plug, manyWaves);
    // A document without "parameterLinks" leaves every link clear.
    EXPECT_FALSE(plug.isParamLinked(466));
    EXPECT_FALSE(plug.isParamLinked(kLayer1Waveform + 4));
    for (std::int32_t layer = 0; layer < kNumLayers; ++layer) {
        EXPECT_EQ(plug.getLayerWaveform(layer).name, "W" + std::to_string(layer));
        EXPECT_EQ(plug.getLayerWaveform(layer).code(), 65536u + static_cast<unsigned>(layer));
    }

    loadText(plug, manyNames);
    for (std::int32_t layer = 0; layer < kNumLayers; ++layer)
        EXPECT_EQ(std::string(plug.getLayerName(layer)), "Name " + std::to_string(layer));
    // Names take 16 characters.
    loadText(plug, R"({"soundName":"A sound name that is long","kitName":"Kit name of 17 ch",)"
                   R"("layerNames":["Seventeen chars!!"],"layerLinkGroup":65537,)"
                   R"("layerWaveformLinks":2,"parameterLinks":[-2147483648,1]})");
    EXPECT_STREQ(plug.getSoundName(), "A sound name tha");
    EXPECT_STREQ(plug.getDrumKitName(), "Kit name of 17 c");
    EXPECT_STREQ(plug.getLayerName(0), "Seventeen chars!");
    EXPECT_STREQ(plug.getLayerName(1), "Name 1");  // not in the array: unchanged
    // -2147483648 has only bit 31 set, giving id 31 in word 0, and the following 1 is bit 0 of
    // word 1, giving id 32. The waveform mask works alike: 2 is bit 1, so layer 1 is linked and
    // layer 0 isn't.
    EXPECT_TRUE(plug.isParamLinked(31));
    EXPECT_TRUE(plug.isParamLinked(32));
    EXPECT_FALSE(plug.isParamLinked(33));
    EXPECT_FALSE(plug.isParamLinked(kLayer1Waveform));
    EXPECT_TRUE(plug.isParamLinked(kLayer1Waveform + 1));
    EXPECT_FALSE(plug.isRestoringState());
}

TEST(ParlunePlugState, TextThatIsNoDocumentClearsTheLinksAndKeepsTheValues) {
    // Four ways to fail: plain words, an object cut off midway, valid JSON whose root is an array,
    // and nothing but the terminator.
    for (const char* text : {"not a state", R"({"soundName":)", "[1,2,3]", ""}) {
        SCOPED_TRACE(text);
        DummyPlug plug;
        ASSERT_TRUE(plug.setName(kSoundName, "Kept"));
        plug.setParamLinked(700, true);
        plug.setParameter(kSysBaseChan, 0.5f);
        const float value = plug.getParameter(kSysBaseChan);
        loadText(plug, text);
        // Links are cleared even when no document could be read, unlike names and parameter
        // values.
        EXPECT_FALSE(plug.isParamLinked(700));
        EXPECT_EQ(plug.getParameter(kSysBaseChan), value);
        EXPECT_STREQ(plug.getSoundName(), "Kept");
        EXPECT_FALSE(plug.isRestoringState());
    }
}

TEST(ParlunePlugState, HostileMembersAreReadWithoutHarm) {
    DummyPlug plug;
    loadText(plug, R"({"parameterLinks":[1e300,"x",null,-5],"waves":{"A":1e20,"B":"x"},)"
                   R"("layerNames":[1,2,"a very long layer name indeed"],"soundName":7,)"
                   R"("layerReservedBytes":[[999999999999],"x"],"soundReservedBytes":"x",)"
                   R"("kitIfxParameters":{"nope":1,"kSIFXAlgo1Param1":0.5},)"
                   R"("soundIfxParameters":[1]})");
    // The two numbers ahead of this entry are no names, but they neither stop the array nor shift
    // it; the third string still reaches layer 2, cut to 16 characters.
    EXPECT_STREQ(plug.getLayerName(2), "a very long laye");
    void* chunk = nullptr;
    // The plug must still be able to write a state after taking in these members.
    EXPECT_GT(plug.getChunk(&chunk), 0);
}

// An editor that keeps one member of its own in the document and records what it was handed.
class RecordingEditor : public DeviceEditor {
public:
    explicit RecordingEditor(Plug& plug) : DeviceEditor(nullptr, nullptr), plug_(plug) {}
    AEffEditor* effectEditor() override { return nullptr; }
    void setParameter(VstInt32, float) override {}
    void writeUiState(cJSON* document, bool) override {
        cJSON_AddStringToObject(document, "editorState", "tabs");
    }
    void readUiState(const cJSON* tree, bool) override {
        ++reads;
        sawTree = tree != nullptr;
        // Sampled during the call, because the flag is already down again once the load returns.
        restoringWhileRead = plug_.isRestoringState();
        const cJSON* state = tree ? cJSON_GetObjectItem(tree, "editorState") : nullptr;
        // The type check also covers a null item, so a missing document or member resets the text
        // to empty rather than keeping the one from an earlier read.
        editorState = cJSON_IsString(state) ? state->valuestring : "";
    }
    int reads = 0;
    bool sawTree = false;
    bool restoringWhileRead = false;
    std::string editorState;

protected:
    void openDevicePort(std::int32_t, const char*, bool) override {}

private:
    Plug& plug_;
};

// A scratch model with an editor attached.
class EditedPlug : public DummyPlug {
public:
    // The editor member is fully built before this body runs, so the base receives a pointer to a
    // finished object.
    EditedPlug() { plugEd = &editor; }
    // The editor is destroyed before the base class destructor runs; without this reset the base
    // would be left with a pointer to a dead object.
    ~EditedPlug() override { plugEd = nullptr; }
    RecordingEditor editor{*this};
};

TEST(ParlunePlugState, TheEditorWritesLastAndReadsWhileTheStateIsRestoredEvenWithoutADocument) {
    EditedPlug plug;
    const std::string text = stateText(plug);
    const JsonPtr tree = parseJson(text);
    ASSERT_TRUE(tree);
    EXPECT_EQ(memberNames(tree.get()).back(), "editorState");

    loadText(plug, text);
    // Exactly one read per load; the count rises to 2 below even though that text can't be parsed.
    EXPECT_EQ(plug.editor.reads, 1);
    EXPECT_TRUE(plug.editor.sawTree);
    EXPECT_TRUE(plug.editor.restoringWhileRead);
    EXPECT_EQ(plug.editor.editorState, "tabs");

    // Set so that the failed load has a link to clear.
    plug.setParamLinked(12, true);
    loadText(plug, "no document");
    EXPECT_EQ(plug.editor.reads, 2);
    EXPECT_FALSE(plug.editor.sawTree);
    EXPECT_FALSE(plug.isParamLinked(12));
    EXPECT_FALSE(plug.isRestoringState());
}

}  // namespace
