/*
 * Exercises a registry that maps parameter names to ids, filled from comma-separated text and read
 * by name, by id or by position. Entries stay registered from one test to the next, so tests that
 * check positions or counts measure them against the count they find. The last test looks names up
 * on one thread while another registers more.
 */
#include "core/ParamNameRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// The registry is process-wide; each test uses names of its own.

TEST(ParamNameRegistry, RunningIdsBlanksAndExplicitValues) {
    // An explicit value restarts the running id: kRegB follows 5 and gets 6, then kRegC goes back
    // to 2 and kRegD gets 3. The blanks around kRegB are not part of its name.
    loadParamNames("kRegA=5, kRegB ,kRegC=2,kRegD");
    struct Case {
        const char* name;
        int id;
    };
    for (const Case c : {Case{"kRegA", 5}, Case{"kRegB", 6}, Case{"kRegC", 2}, Case{"kRegD", 3}})
        EXPECT_EQ(paramIdForName(c.name), c.id) << c.name;
}

TEST(ParamNameRegistry, NamesMatchExactlyAndCaseMatters) {
    loadParamNames("kSysPBDownRange=0,kSysPBUpRange,kSysFineTune");
    EXPECT_EQ(paramIdForName("kSysPBDownRange"), 0);
    EXPECT_EQ(paramIdForName("kSysFineTune"), 2);
    // One character short: a prefix of a registered name is not a match.
    EXPECT_EQ(paramIdForName("kSysPBDownRang"), -1);
    EXPECT_EQ(paramIdForName("ksyspbdownrange"), -1);
    EXPECT_EQ(paramIdForName(nullptr), -1);
}

TEST(ParamNameRegistry, FirstRegistrationWinsAndPositionsFollowOrder) {
    const int before = paramNameCount();
    loadParamNames("kFirstTag=900001,kSecondTag");
    // kShadowTag reuses id 900001. Looking up the id still gives kFirstTag, but the new name keeps
    // a position of its own, before + 2, and resolves to the shared id.
    loadParamNames("kShadowTag=900001,kNumThings=1");
    EXPECT_STREQ(paramNameForId(900001), "kFirstTag");
    EXPECT_EQ(paramIndexForId(900001), before);
    EXPECT_STREQ(paramNameAt(before + 1), "kSecondTag");
    EXPECT_EQ(paramIdAt(before + 2), 900001);
    EXPECT_EQ(paramIdForName("kShadowTag"), 900001);
    EXPECT_EQ(paramNameAt(-1), nullptr);
    EXPECT_EQ(paramIdAt(paramNameCount()), -1);
    EXPECT_EQ(paramNameForId(-77777), nullptr);
    EXPECT_EQ(paramIndexForId(-77777), -1);
}

TEST(ParamNameRegistry, RegisteringTheSameTextAgainChangesNothing) {
    const char* text = "kAgainA=700000,kAgainB";
    loadParamNames(text);
    const int count = paramNameCount();
    const char* name = paramNameForId(700001);
    loadParamNames(text);
    // Equal text at another address, so a repeat cannot be recognised by the pointer alone.
    loadParamNames(std::string(text).c_str());
    loadParamNames(nullptr);
    EXPECT_EQ(paramNameCount(), count);
    EXPECT_EQ(paramNameForId(700001), name);  // same pointer: names never move
}

TEST(ParamNameRegistry, LookupsWhileAnotherInstanceRegisters) {
    loadParamNames("kStableName=800000");
    const char* stable = paramNameForId(800000);
    std::thread writer([] {
        for (int t = 0; t < 200; ++t) {
            std::string text = "kBulk" + std::to_string(t) + "=" + std::to_string(810000 + t * 10);
            // The nine names without a value take the ids after the explicit one: for t = 199 that
            // is 811990, so kBulk199_9 gets 811999.
            for (int i = 1; i < 10; ++i) text += ",kBulk" + std::to_string(t) + "_" + std::to_string(i);
            loadParamNames(text.c_str());
        }
    });
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(paramIdForName("kStableName"), 800000);
        ASSERT_EQ(paramNameForId(800000), stable);
    }
    // Only after the join is the last batch certain to be registered.
    writer.join();
    EXPECT_EQ(paramIdForName("kBulk199_9"), 810000 + 1990 + 9);
}

}  // namespace
