// The "uiprefs" store: values moving between a settings tree and the default-state file.

#include "framework/UiPrefsStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "TestProduct.h"
#include "core/ZipEnvelope.h"

namespace qoredtest {
namespace {

JsonPtr json(const char* text) {
    JsonPtr tree = parseJson(text);
    EXPECT_TRUE(tree) << text;
    return tree;
}

std::string compact(const cJSON* tree) {
    return printJson(tree, false);
}

// ---- The JSON functions -----------------------------------------------------------------------

TEST(UiPrefsJson, MergeMovesOnlyValuesOfItemsBothSidesHold) {
    JsonPtr source = json(R"({"A":{"x":{"value":3}},"B":{"x":{"value":9}}})");
    JsonPtr target = json(R"({"A":{"x":{"value":1},"y":{"value":2}}})");
    mergeJsonObject(source.get(), target.get());
    EXPECT_EQ(compact(target.get()), R"({"A":{"x":{"value":3},"y":{"value":2}}})");

    mergeJsonObject(nullptr, target.get());
    mergeJsonObject(source.get(), nullptr);
    EXPECT_EQ(compact(target.get()), R"({"A":{"x":{"value":3},"y":{"value":2}}})");
}

TEST(UiPrefsJson, ItemsPairByNameWhateverTheOrderOrCase) {
    struct Case {
        const char* source;
        const char* target;
        const char* expected;
    };
    const Case cases[] = {
        // Same order, exact names.
        {R"({"a":{"value":5},"b":{"value":6}})", R"({"a":{"value":0},"b":{"value":0}})",
         R"({"a":{"value":5},"b":{"value":6}})"},
        // Another order, and names in other capitals.
        {R"({"B":{"value":6},"A":{"value":5}})", R"({"a":{"value":0},"b":{"value":0}})",
         R"({"a":{"value":5},"b":{"value":6}})"},
        // The member after the previous match is tried first, but only when its name is the
        // same: here it is "c", so "b" is found by searching.
        {R"({"a":{"value":5},"c":{"value":7},"b":{"value":6}})",
         R"({"a":{"value":0},"b":{"value":0},"c":{"value":0}})",
         R"({"a":{"value":5},"b":{"value":6},"c":{"value":7}})"},
        // Groups that are arrays pair their items by position.
        {R"([{"value":1},{"value":2}])", R"([{"value":0},{"value":0},{"value":0}])",
         R"([{"value":1},{"value":2},{"value":0}])"},
        // Only numbers move, into items that hold a number; nothing is added.
        {R"({"a":{"value":"7"},"b":{"value":8},"c":{"value":9}})",
         R"({"a":{"value":1},"b":{"other":1},"c":{"value":"x"}})",
         R"({"a":{"value":1},"b":{"other":1},"c":{"value":"x"}})"},
        // A value too large for a double reads as infinity and is not taken.
        {R"({"a":{"value":1e999},"b":{"value":-2}})", R"({"a":{"value":1},"b":{"value":1}})",
         R"({"a":{"value":1},"b":{"value":-2}})"},
        // Items that are no objects are passed over.
        {R"({"a":5,"b":{"value":6}})", R"({"a":{"value":1},"b":4})", R"({"a":{"value":1},"b":4})"},
    };
    for (const Case& c : cases) {
        JsonPtr source = json(c.source);
        JsonPtr target = json(c.target);
        copyItemValues(source.get(), target.get());
        EXPECT_EQ(compact(target.get()), c.expected) << c.source << " into " << c.target;
    }
}

TEST(UiPrefsJson, ACopiedValueKeepsItsIntegerPartAsTheInteger) {
    JsonPtr source = json(R"({"a":{"value":7.75}})");
    JsonPtr target = json(R"({"a":{"value":0}})");
    copyItemValues(source.get(), target.get());
    const cJSON* value = cJSON_GetObjectItem(cJSON_GetObjectItem(target.get(), "a"), "value");
    EXPECT_DOUBLE_EQ(value->valuedouble, 7.75);
    EXPECT_EQ(value->valueint, 7);
}

// ---- Category propagation ---------------------------------------------------------------------

class UiPrefsCategoryTest : public ::testing::Test {
protected:
    TestProduct product;
    JsonPtr tree = json(R"({
        "G1": {"a": {"category": 1, "value": 5}, "b": {"category": 2}, "n": {"value": 8}},
        "G2": {"c": {"category": 1, "value": 0}, "d": {"category": 2, "value": 7},
               "e": {"category": 1}, "f": {"category": 1.5, "value": 0}},
        "G3": {"g": {"category": 1, "value": 0}, "h": {"category": "1", "value": 0}}})");
    UiPrefsStore store{*product.plug, tree.get()};
    cJSON* group(const char* name) { return cJSON_GetObjectItem(tree.get(), name); }
    double value(const char* g, const char* item) {
        return cJSON_GetObjectItem(cJSON_GetObjectItem(group(g), item), "value")->valuedouble;
    }
};

TEST_F(UiPrefsCategoryTest, EveryOtherGroupTakesTheValuesOfTheSameCategory) {
    store.propagateCategoryValue(group("G1"));
    EXPECT_EQ(value("G2", "c"), 5);
    EXPECT_EQ(value("G3", "g"), 5);
    EXPECT_EQ(value("G2", "d"), 0);  // "b" has no value: its category gets 0
    EXPECT_EQ(cJSON_GetObjectItem(cJSON_GetObjectItem(group("G2"), "e"), "value"), nullptr);
    EXPECT_EQ(value("G2", "f"), 0);  // 1.5 is no category
    EXPECT_EQ(value("G3", "h"), 0);  // nor is a text
    EXPECT_EQ(value("G1", "a"), 5);  // the group itself is left as it is
}

TEST_F(UiPrefsCategoryTest, OnlyTheNamedGroupWhenOneIsGiven) {
    store.propagateCategoryValue(group("G1"), group("G3"));
    EXPECT_EQ(value("G2", "c"), 0);
    EXPECT_EQ(value("G2", "d"), 7);
    EXPECT_EQ(value("G3", "g"), 5);
}

// ---- The default-state file -------------------------------------------------------------------

class UiPrefsFileTest : public ::testing::Test {
protected:
    // The file's folder exists, so a test can write the file itself.
    void SetUp() override { ::mkdir(product.home.dir().file("defaults").c_str(), 0700); }

    TestProduct product;
    std::string path() const { return product.plug->getDefaultStatePath(); }
    std::string fileText() const { return testsupport::readFile(path()); }

    JsonPtr tree = json(R"({
        "Colours": {"hue": {"value": 1, "category": 3}, "dark": {"value": 0}},
        "Sizes": {"text": {"value": 14}}})");
    int changes = 0;
    UiPrefsStore store{*product.plug, tree.get(), [this] { ++changes; }};

    cJSON* item(cJSON* from, const char* group, const char* name) {
        return cJSON_GetObjectItem(cJSON_GetObjectItem(from, group), name);
    }
    double treeValue(const char* group, const char* name) {
        return cJSON_GetObjectItem(item(tree.get(), group, name), "value")->valuedouble;
    }
    void setTreeValue(const char* group, const char* name, double v) {
        cJSON_SetNumberValue(cJSON_GetObjectItem(item(tree.get(), group, name), "value"), v);
    }
};

TEST_F(UiPrefsFileTest, AMissingFileIsCreatedFromTheCurrentStateFirst) {
    struct stat st {};
    ASSERT_NE(::stat(path().c_str(), &st), 0);
    JsonPtr document = readDefaultState(*product.plug);
    ASSERT_TRUE(document);
    // The whole state: the editor's window state is part of it.
    EXPECT_TRUE(jsonObjectMember(document.get(), "settings"));
    EXPECT_EQ(::stat(path().c_str(), &st), 0);
}

TEST_F(UiPrefsFileTest, SavedPreferencesComeBackAndTheRestOfTheFileStays) {
    store.saveAllUiPrefs();
    const std::string text = fileText();
    // Plain formatted text: no envelope, no terminating zero, which the plug-in object reads.
    ASSERT_FALSE(text.empty());
    EXPECT_FALSE(ZipEnvelope::hasMagic(text.data(), text.size()));
    EXPECT_NE(text.back(), '\0');
    EXPECT_NE(text.find('\n'), std::string::npos);
    EXPECT_TRUE(product.plug->acceptsChunk(text.data(), VstInt32(text.size()), false));
    JsonPtr saved = readDefaultState(*product.plug);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(jsonObjectMember(saved.get(), "settings"));
    EXPECT_EQ(compact(jsonObjectMember(saved.get(), "uiprefs")), compact(tree.get()));

    // A second save replaces "uiprefs" rather than adding another.
    setTreeValue("Sizes", "text", 16);
    store.saveAllUiPrefs();
    saved = readDefaultState(*product.plug);
    int members = 0;
    for (const cJSON* m = saved->child; m; m = m->next)
        members += std::string(m->string) == "uiprefs";
    EXPECT_EQ(members, 1);

    setTreeValue("Colours", "hue", 9);
    setTreeValue("Sizes", "text", 9);
    store.loadAllUiPrefs();
    EXPECT_EQ(treeValue("Colours", "hue"), 1);
    EXPECT_EQ(treeValue("Sizes", "text"), 16);
    EXPECT_EQ(changes, 1);
    // The tree still belongs to the store's owner: saving did not hand it to the document.
    EXPECT_EQ(cJSON_GetArraySize(tree.get()), 2);
}

TEST_F(UiPrefsFileTest, AFileWithoutPreferencesChangesNothing) {
    ASSERT_TRUE(readDefaultState(*product.plug));  // creates the file, without "uiprefs"
    const std::string before = fileText();
    setTreeValue("Sizes", "text", 20);
    store.loadAllUiPrefs();
    store.loadGroupUiPrefs(1);
    EXPECT_EQ(treeValue("Sizes", "text"), 20);
    EXPECT_EQ(changes, 0);
    // Saving one group needs "uiprefs" in the file already.
    store.saveGroupUiPrefs(1);
    EXPECT_EQ(fileText(), before);
}

TEST_F(UiPrefsFileTest, OneGroupIsSavedAndLoadedAlone) {
    store.saveAllUiPrefs();
    setTreeValue("Colours", "hue", 4);
    setTreeValue("Sizes", "text", 18);
    store.saveGroupUiPrefs(1);  // "Sizes"
    JsonPtr saved = readDefaultState(*product.plug);
    const cJSON* prefs = jsonObjectMember(saved.get(), "uiprefs");
    ASSERT_TRUE(prefs);
    EXPECT_EQ(compact(jsonMember(prefs, "Colours")),
              R"({"hue":{"value":1,"category":3},"dark":{"value":0}})");
    EXPECT_EQ(compact(jsonMember(prefs, "Sizes")), R"({"text":{"value":18}})");

    setTreeValue("Sizes", "text", 3);
    store.loadGroupUiPrefs(0);  // "Colours" comes back from the file, "Sizes" is not touched
    EXPECT_EQ(treeValue("Colours", "hue"), 1);
    EXPECT_EQ(treeValue("Sizes", "text"), 3);
    EXPECT_EQ(changes, 1);

    for (const std::int32_t index : {-1, 2, 1000}) {
        store.loadGroupUiPrefs(index);
        store.saveGroupUiPrefs(index);
    }
    EXPECT_EQ(changes, 1);
}

TEST_F(UiPrefsFileTest, AGroupTheFileLacksIsNotLoaded) {
    testsupport::writeFile(path(), R"({"uiprefs": {"Other": {"text": {"value": 40}}}})");
    store.loadGroupUiPrefs(1);
    EXPECT_EQ(treeValue("Sizes", "text"), 14);
    EXPECT_EQ(changes, 0);
    // loadAll runs whenever "uiprefs" is there, even when no value moves.
    store.loadAllUiPrefs();
    EXPECT_EQ(treeValue("Sizes", "text"), 14);
    EXPECT_EQ(changes, 1);
}

TEST_F(UiPrefsFileTest, ABrokenOrOversizedFileReadsAsNothingAndIsNotOverwritten) {
    const std::string valid = R"({"uiprefs": {"Sizes": {"text": {"value": 40}}}})";
    std::vector<std::uint8_t> envelope = ZipEnvelope::wrap(valid.c_str(), valid.size() + 1, 9);
    ASSERT_GT(envelope.size(), 8u);
    const std::string wrapped(envelope.begin(), envelope.end());
    // A stream that inflates past the state limit (a long run of spaces before the object).
    std::string bomb(PlugBaseJSON::kMaxStateBytes + 16, ' ');
    bomb += valid;
    std::vector<std::uint8_t> bombEnvelope = ZipEnvelope::wrap(bomb.c_str(), bomb.size() + 1, 9);
    ASSERT_LT(bombEnvelope.size(), PlugBaseJSON::kMaxStateBytes);

    struct Case {
        const char* what;
        std::string content;
    };
    const Case cases[] = {
        {"not JSON", "{\"uiprefs\": {"},
        {"an array", "[" + valid + "]"},
        {"a truncated envelope", wrapped.substr(0, wrapped.size() - 6)},
        {"an envelope of a bomb", std::string(bombEnvelope.begin(), bombEnvelope.end())},
        {"a file larger than a state", std::string(PlugBaseJSON::kMaxStateBytes, ' ') + valid},
        {"an empty file", ""},
    };
    for (const Case& c : cases) {
        testsupport::writeFile(path(), c.content);
        EXPECT_FALSE(readDefaultState(*product.plug)) << c.what;
        store.loadAllUiPrefs();
        store.loadGroupUiPrefs(1);
        store.saveAllUiPrefs();
        store.saveGroupUiPrefs(1);
        EXPECT_EQ(treeValue("Sizes", "text"), 14) << c.what;
        EXPECT_EQ(changes, 0) << c.what;
        EXPECT_EQ(fileText(), c.content) << c.what;
    }

    // The envelope that is whole is read.
    testsupport::writeFile(path(), wrapped);
    store.loadAllUiPrefs();
    EXPECT_EQ(treeValue("Sizes", "text"), 40);
}

TEST_F(UiPrefsFileTest, AFolderOrPipeInPlaceOfTheFileIsLeftAlone) {
    struct Case {
        const char* what;
        int (*make)(const char* path);
        bool (*is)(mode_t mode);
    };
    const Case cases[] = {
        {"folder", [](const char* p) { return ::mkdir(p, 0700); },
         [](mode_t m) { return S_ISDIR(m); }},
        // Opening a pipe would wait for a writer for ever.
        {"pipe", [](const char* p) { return ::mkfifo(p, 0600); },
         [](mode_t m) { return S_ISFIFO(m); }},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.make(path().c_str()), 0) << c.what;
        EXPECT_FALSE(readDefaultState(*product.plug)) << c.what;
        store.loadAllUiPrefs();
        store.saveAllUiPrefs();
        struct stat st {};
        ASSERT_EQ(::stat(path().c_str(), &st), 0) << c.what;
        EXPECT_TRUE(c.is(st.st_mode)) << c.what;
        EXPECT_EQ(changes, 0);
        ::remove(path().c_str());
    }
    // Nothing can be renamed over a folder.
    ASSERT_EQ(::mkdir(path().c_str(), 0700), 0);
    EXPECT_FALSE(writeDefaultState(*product.plug, tree.get()));
}

}  // namespace
}  // namespace qoredtest
