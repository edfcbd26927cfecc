/*
 * Parses JSON resources built into the keyboard's table and checks the entries and order the tests
 * pin down. Each test fetches its resource by name and then follows cJSON's child and next links,
 * so the order of members in the text matters as much as their names. Two helpers read a bank
 * entry, which is either a bare program number or an object.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/JsonText.h"
#include "keyboard/ParluneParams.h"
#include "platform/Resources.h"

const platform::ResourceTable& parluneResources();

namespace {

// Null stands for a missing resource, so tests assert on the result before walking it. The view's
// length bounds the text, which needs no terminating zero.
JsonPtr parseResource(const char* name) {
    const platform::ResourceView view = platform::findResource(parluneResources(), name, "json");
    if (!view.found) return nullptr;
    return parseJson(std::string_view(reinterpret_cast<const char*>(view.data), view.size));
}

// A bare number is never a kit, and the flag must be JSON true: a 1 does not count.
bool isDrumKitEntry(const cJSON* member) {
    const cJSON* flag = cJSON_IsObject(member) ? jsonMember(member, "isDrumKit") : nullptr;
    return flag != nullptr && cJSON_IsTrue(flag);
}

// The program number of a factory entry: the number itself, or the object's first member.
int programOf(const cJSON* member) {
    if (cJSON_IsNumber(member)) return member->valueint;
    // Position matters: an object that starts with isDrumKit and has progNum second gives -1,
    // which the bank loop below reports.
    if (cJSON_IsObject(member) && member->child && cJSON_IsNumber(member->child) &&
        std::string(member->child->string) == "progNum")
        return member->child->valueint;
    return -1;
}

TEST(ParluneResources, WavesListStartsWithTheDefaultWave) {
    const JsonPtr waves = parseResource("vexawaves");
    ASSERT_NE(waves, nullptr);
    const cJSON* set = waves->child;
    ASSERT_NE(set, nullptr);
    const cJSON* category = set->child;
    ASSERT_NE(category, nullptr);
    const cJSON* first = category->child;
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->string, "GRAND PIANO");
    ASSERT_TRUE(cJSON_IsNumber(first));
    // Read from valuedouble because cJSON clamps valueint at INT_MAX, which would change a code
    // with the top bit set.
    EXPECT_EQ(static_cast<std::uint32_t>(first->valuedouble), parlune::kDefaultWaveCode);
    ASSERT_NE(category->next, nullptr);
    EXPECT_EQ(cJSON_GetArraySize(category->next), 2);
}

TEST(ParluneResources, FactoryBanksHoldTheEditKitsAndTheEntriesMenusNeed) {
    const JsonPtr banks = parseResource("vexafactorybanks");
    ASSERT_NE(banks, nullptr);

    const cJSON* edit = jsonObjectMember(banks.get(), "prf010");
    ASSERT_NE(edit, nullptr);
    // Exactly two members, so child and child->next below exist.
    ASSERT_EQ(cJSON_GetArraySize(edit), 2);
    EXPECT_STREQ(edit->child->string, "SongEditKit");
    EXPECT_EQ(programOf(edit->child), 0);
    EXPECT_TRUE(isDrumKitEntry(edit->child));
    EXPECT_STREQ(edit->child->next->string, "RthmEditKit");
    EXPECT_EQ(programOf(edit->child->next), 1);
    EXPECT_TRUE(isDrumKitEntry(edit->child->next));
    EXPECT_NE(jsonMember(banks.get(), "EXP024-WORLD"), nullptr);

    // The first bank holds a sound (not a kit) at program 11; two banks besides the edit kits'
    // hold drum kits.
    const cJSON* firstBank = banks->child;
    ASSERT_NE(firstBank, nullptr);
    bool soundAt11 = false;
    for (const cJSON* m = firstBank->child; m; m = m->next)
        soundAt11 = soundAt11 || (programOf(m) == 11 && !isDrumKitEntry(m));
    EXPECT_TRUE(soundAt11);
    int kitBanks = 0;
    for (const cJSON* bank = banks->child; bank; bank = bank->next) {
        // The edit kits' bank holds kits too and would raise the count to 3.
        if (std::string(bank->string) == "prf010") continue;
        bool kits = false;
        for (const cJSON* m = bank->child; m; m = m->next) {
            EXPECT_GE(programOf(m), 0) << bank->string << " " << m->string;
            kits = kits || isDrumKitEntry(m);
        }
        kitBanks += kits ? 1 : 0;
    }
    EXPECT_EQ(kitBanks, 2);
}

TEST(ParluneResources, DefaultsParse) {
    EXPECT_NE(parseResource("DEFAULTS"), nullptr);
}

}  // namespace
