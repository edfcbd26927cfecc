// The font and bitmap caches filled from two threads at once (the GUI thread and a render
// thread do). Run under ThreadSanitizer.

#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "editor/CDIB.h"
#include "editor/EditorCaches.h"
#include "editor/TrueTypeFont.h"
#include "platform/Resources.h"

// Checks that two threads filling the font and bitmap caches together end up with the same record
// for the same key. Each round empties both caches, runs one fill on a second thread and one on
// the test's own thread, joins, and then compares the pointers each side was given. Every fill
// writes only the rows for its own t, so the result arrays need no lock, and they are read only
// after the join.
const platform::ResourceTable& fontTestResources();

namespace {

TEST(FontCacheThreads, TwoThreadsFillingBothCachesGetOneRecordPerKey) {
    platform::setModuleResources(&fontTestResources());
    const std::array<const char*, 3> names = {"OpenSans-Regular", "OPENSANS-REGULAR",
                                              "opensans-regular"};
    constexpr int kRounds = 20;
    constexpr int kIds = 16;
    for (int round = 0; round < kRounds; ++round) {
        clearFontCache();
        clearBitmapCache();
        std::array<std::array<TrueTypeFont*, 3>, 2> fonts{};
        std::array<std::array<CDIB*, kIds>, 2> bitmaps{};
        std::array<float, 2> widths{};
        auto fill = [&](int t) {
            for (int i = 0; i < kIds; ++i) {
                // The threads ask in opposite orders so that each finds some keys new.
                const int id = t == 0 ? i + 1 : kIds - i;
                bitmaps[t][std::size_t(id - 1)] = getCachedBitmap(id);
                // The threads start one name apart: at i = 0 thread 0 asks for names[0] and thread
                // 1 for names[1]. Sixteen steps over three names fill every slot, so fonts[t][0]
                // is set before measureText uses it.
                const std::size_t n = std::size_t((i + t) % 3);
                fonts[t][n] = getTrueTypeFont(names[n]);
            }
            measureText(fonts[t][0], 15.0f, "PART MIXER", &widths[t], nullptr);
        };
        std::thread other(fill, 1);
        fill(0);
        other.join();
        for (std::size_t n = 0; n < names.size(); ++n) {
            ASSERT_NE(fonts[0][n], nullptr);
            EXPECT_EQ(fonts[0][n], fonts[1][n]) << names[n];
            // Names that differ only in case are separate keys, so their records must differ.
            for (std::size_t m = 0; m < n; ++m) EXPECT_NE(fonts[0][n], fonts[0][m]);
        }
        for (int i = 0; i < kIds; ++i) {
            ASSERT_NE(bitmaps[0][std::size_t(i)], nullptr);
            EXPECT_EQ(bitmaps[0][std::size_t(i)], bitmaps[1][std::size_t(i)]) << i + 1;
        }
        EXPECT_GT(widths[0], 0.0f);
        EXPECT_EQ(widths[0], widths[1]);
    }
    clearFontCache();
    clearBitmapCache();
    platform::setModuleResources(nullptr);
}

}  // namespace
