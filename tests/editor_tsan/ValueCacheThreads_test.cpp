// The framework editor's value cache under threads: parameter changes arrive from host,
// automation and device threads while the GUI thread runs idle cycles. Run under
// ThreadSanitizer.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "TestProduct.h"

namespace qoredtest {
namespace {

TEST(QorEdValueCacheThreads, EveryTagEndsShowingTheLastValueSetWhileCyclesRan) {
    TestProduct product;
    ASSERT_TRUE(product.open());
    product.idleCycle();  // the first cycle lays out and shows the plug-in object's values
    product.editor->clearShown();

    constexpr int kThreads = 4;
    constexpr int kSetsPerThread = 20000;
    // Thread t owns the tags that leave t modulo kThreads, so each tag has one last value.
    // The device parameters (a refresh sets them) and the framework tags (some of them ask
    // for a refresh when shown) are left out.
    const auto usable = [](std::int32_t tag) {
        return tag >= kNumTestParams && (tag < kGUISetup || tag > kHideTooltips) &&
               tag != kTestGUIFrame;
    };
    std::array<std::map<std::int32_t, float>, kThreads> lastSet;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(1234u + unsigned(t));
            std::uniform_int_distribution<std::int32_t> pick(0, kValueCacheSize / kThreads - 1);
            for (int k = 1; k <= kSetsPerThread; ++k) {
                const std::int32_t tag = pick(random) * kThreads + t;
                if (!usable(tag)) continue;
                const float value = float(k) / float(kSetsPerThread);
                product.editor->setParameter(tag, value);
                lastSet[std::size_t(t)][tag] = value;
            }
            --running;
        });
    }
    int cycles = 0;
    while (running.load() > 0) {
        product.idleCycle();
        ++cycles;
    }
    for (std::thread& thread : threads) thread.join();
    product.idleCycle();  // the one final cycle

    std::map<std::int32_t, float> lastShown;
    for (const auto& [tag, value] : product.editor->shown()) lastShown[tag] = value;
    std::size_t tags = 0;
    for (const auto& perThread : lastSet) {
        for (const auto& [tag, value] : perThread) {
            ++tags;
            auto shown = lastShown.find(tag);
            ASSERT_NE(shown, lastShown.end()) << "tag " << tag << " never shown";
            EXPECT_EQ(shown->second, value) << "tag " << tag;
        }
    }
    EXPECT_EQ(lastShown.size(), tags);  // nothing shown that no thread set
    for (std::int32_t tag = 0; tag < kValueCacheSize; ++tag)
        EXPECT_FALSE(product.editor->isValueDirty(tag)) << tag;
    RecordProperty("cycles", cycles);
}

}  // namespace
}  // namespace qoredtest
