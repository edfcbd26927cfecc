// The bitmap cache the editors share: one bitmap per identifier, kept until the last editor goes.

#include "editor/EditorCaches.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "editor/CDIB.h"
#include "editor/VGEditor.h"
#include "kit/vst2/AudioEffect.h"

namespace {

std::atomic<int> fontClears{0};
void countFontClear() {
    fontClears.fetch_add(1);
}

// A cached bitmap marked so a test can tell it from a freshly loaded one.
constexpr float kMarkedScale = 7.0f;

TEST(EditorCaches, OneBitmapPerIdentifierAndNoneForZero) {
    clearBitmapCache();
    EXPECT_EQ(getCachedBitmap(0), nullptr);
    CDIB* first = getCachedBitmap(4101);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(getCachedBitmap(4101), first);
    CDIB* other = getCachedBitmap(-3);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    // No picture of that name: an empty opaque bitmap, cached like any other, the cache holding
    // one reference besides its creator's.
    EXPECT_EQ(first->getWidth(), 0);
    EXPECT_EQ(first->getHeight(), 0);
    EXPECT_TRUE(first->getNoAlpha());
    EXPECT_FLOAT_EQ(first->getScale(), 1.0f);
    EXPECT_EQ(first->getSnapToPixels(), 0);
    EXPECT_EQ(first->getSnapOutward(), 0);
    EXPECT_EQ(first->getNbReference(), 2);
    // Cleared whatever the count: the next request loads anew.
    first->remember();
    first->setScale(kMarkedScale);
    clearBitmapCache();
    EXPECT_FLOAT_EQ(getCachedBitmap(4101)->getScale(), 1.0f);
    clearBitmapCache();
}

// An object with an editor of its own; destroying the object destroys the editor.
struct Instance {
    AudioEffect* effect = new AudioEffect(nullptr, 1, 1);
    Instance() { new VGEditor(effect); }
    ~Instance() { delete effect; }
};

TEST(EditorCaches, TheLastEditorToGoEmptiesTheCachesAndNoOtherDoes) {
    ASSERT_EQ(VGEditor::liveEditorCount(), 0);
    clearBitmapCache();
    setFontCacheClearer(&countFontClear);
    fontClears = 0;
    auto one = std::make_unique<Instance>();
    auto two = std::make_unique<Instance>();
    EXPECT_EQ(VGEditor::liveEditorCount(), 2);
    getCachedBitmap(12)->setScale(kMarkedScale);

    one.reset();
    EXPECT_EQ(VGEditor::liveEditorCount(), 1);
    EXPECT_EQ(fontClears.load(), 0);
    EXPECT_FLOAT_EQ(getCachedBitmap(12)->getScale(), kMarkedScale);

    two.reset();
    EXPECT_EQ(VGEditor::liveEditorCount(), 0);
    EXPECT_EQ(fontClears.load(), 1);
    // Refilled on demand for the next editor.
    EXPECT_FLOAT_EQ(getCachedBitmap(12)->getScale(), 1.0f);
    setFontCacheClearer(nullptr);
    clearFontCache();  // nothing installed: nothing happens
    EXPECT_EQ(fontClears.load(), 1);
    clearBitmapCache();
}

TEST(EditorCaches, EditorsBuildingAtOnceShareOneBitmapPerIdentifier) {
    clearBitmapCache();
    constexpr int kThreads = 4;
    constexpr int kIds = 40;
    std::vector<std::vector<CDIB*>> seen(kThreads, std::vector<CDIB*>(kIds));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &seen] {
            for (int i = 0; i < kIds; ++i) seen[t][i] = getCachedBitmap(1 + (i + t * 7) % kIds);
        });
    for (auto& thread : threads) thread.join();
    for (int i = 0; i < kIds; ++i) {
        CDIB* expected = getCachedBitmap(1 + i);
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(seen[t][(i - t * 7 + 7 * kIds) % kIds], expected) << t << " " << i;
    }
    clearBitmapCache();
}

}  // namespace
