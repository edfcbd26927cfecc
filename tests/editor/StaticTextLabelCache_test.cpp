// Giving label bitmaps back to the shared label cache.

#include "editor/StaticTextLabelCache.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "editor/CDIB.h"

namespace {

// Set in SetUp and cleared in TearDown. Label's destructor writes through it unchecked, so a Label
// has to be destroyed between the two.
std::set<std::string>* deletedLabels = nullptr;

// A bitmap that records its deletion by name.
class Label : public CDIB {
public:
    explicit Label(std::string name) : CDIB(2, 2, true), name_(std::move(name)) {}
    ~Label() override { deletedLabels->insert(name_); }

private:
    std::string name_;
};

// The cache's entries for a test, each with its own bitmap and count; emptied afterwards.
class LabelRelease : public ::testing::Test {
protected:
    StaticTextLabelCache& cache = StaticTextLabelCache::instance();
    std::set<std::string> deleted;

    void SetUp() override {
        deletedLabels = &deleted;
        std::lock_guard guard(cache);
        cache.entries().clear();
    }
    void TearDown() override {
        std::lock_guard guard(cache);
        // Deletes once per entry, so two entries still sharing a bitmap here would delete it
        // twice. It runs before deletedLabels is cleared because the destructors still write to
        // the set.
        for (auto& e : cache.entries()) delete e.bitmap;
        cache.entries().clear();
        deletedLabels = nullptr;
    }
    // Appends an entry without looking for the same text; passing a bitmap lets two entries share
    // it.
    CDIB* add(const std::string& text, int count, CDIB* bitmap = nullptr) {
        if (!bitmap) bitmap = new Label(text);
        StaticTextLabelCache::Entry e;
        e.text = text;
        e.bitmap = bitmap;
        e.refCount = count;
        cache.entries().push_back(e);
        return bitmap;
    }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (auto& e : cache.entries()) out.push_back(e.text + ":" + std::to_string(e.refCount));
        return out;
    }
};

TEST_F(LabelRelease, CountsDownThenDeletesAndRemovesOnlyThatEntry) {
    std::lock_guard guard(cache);
    add("A", 1);
    CDIB* shared = add("B", 2);
    add("C", 1);

    cache.release(shared);
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(texts(), (std::vector<std::string>{"A:1", "B:1", "C:1"}));

    cache.release(shared);
    EXPECT_EQ(deleted, std::set<std::string>{"B"});
    EXPECT_EQ(texts(), (std::vector<std::string>{"A:1", "C:1"}));

    // Nothing, and a bitmap the cache does not hold, change nothing.
    cache.release(nullptr);
    // On the stack, so a release that deleted it would be an invalid delete. Its own destructor
    // adds "stranger" to the set only after the checks below.
    Label stranger("stranger");
    cache.release(&stranger);
    EXPECT_EQ(texts(), (std::vector<std::string>{"A:1", "C:1"}));
    EXPECT_EQ(deleted, std::set<std::string>{"B"});
}

TEST_F(LabelRelease, ABitmapTwoEntriesHoldIsDeletedOnceAndLeavesNoEntryBehind) {
    std::lock_guard guard(cache);
    CDIB* bitmap = add("first", 3);
    add("other", 1);
    add("second", 1, bitmap);
    // One release uses up the second entry's count of 1 but not the first's 3. Both must still go,
    // since either would be left pointing at the deleted bitmap.
    cache.release(bitmap);
    EXPECT_EQ(deleted, std::set<std::string>{"first"});
    EXPECT_EQ(texts(), (std::vector<std::string>{"other:1"}));
}

TEST_F(LabelRelease, TheLockIsTakenAgainByItsHolderAndRefusedToOthers) {
    std::lock_guard guard(cache);
    ASSERT_TRUE(cache.try_lock());
    // Balances only the try_lock; the guard's own hold remains, which the thread below needs.
    cache.unlock();
    // Starts true so that the check fails unless the thread really was refused.
    bool other = true;
    std::thread([&] {
        other = cache.try_lock();
        if (other) cache.unlock();
    }).join();
    EXPECT_FALSE(other);
}

}  // namespace
