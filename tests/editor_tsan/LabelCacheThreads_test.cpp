// Two editors' frames drawing their labels at once (each OpenGL frame draws on its own render
// thread), sharing the process-wide label cache. Run under ThreadSanitizer.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "editor/CDIB.h"
#include "editor/EditorCaches.h"
#include "editor/StaticTextLabelCache.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CDrawContext.h"
#include "platform/Resources.h"
#include "widgets/DrawingServices.h"

const platform::ResourceTable& fontTestResources();

namespace {

TEST(LabelCacheThreads, TwoFramesDrawingTheSameLabelsKeepCountsEqualToTheirSlots) {
    platform::setModuleResources(&fontTestResources());
    const TrueTypeFont* font = getTrueTypeFont("OpenSans-Regular");
    ASSERT_NE(font, nullptr);
    constexpr int kSlots = 12;
    constexpr int kRounds = 40;
    const std::array<const char*, 5> texts = {"Cutoff", "Reso", "Attack", "Decay", "Level"};
    std::array<std::array<CDIB*, kSlots>, 2> slots{};

    auto drawFrames = [&](int editor) {
        CDIB target(160, 24, true);
        CDrawContext context(&target);
        for (int round = 0; round < kRounds; ++round)
            for (int i = 0; i < kSlots; ++i) {
                // Each slot moves between texts, so entries are made, shared and removed.
                const char* text = texts[std::size_t(i + round * (editor + 1)) % texts.size()];
                drawText(&context, CRect(0, 0, 160, 24), font, text, 14.0f, kTextLeft, true,
                         0xFFFFFFFFu, &slots[std::size_t(editor)][std::size_t(i)]);
            }
    };
    std::thread other(drawFrames, 1);
    drawFrames(0);
    other.join();

    // Every entry is held exactly by the slots pointing at its bitmap.
    std::map<CDIB*, int> held;
    for (const auto& editorSlots : slots)
        for (CDIB* s : editorSlots) ++held[s];
    {
        StaticTextLabelCache& cache = StaticTextLabelCache::instance();
        std::lock_guard guard(cache);
        ASSERT_EQ(cache.entries().size(), held.size());
        for (const auto& e : cache.entries()) EXPECT_EQ(e.refCount, held[e.bitmap]) << e.text;
    }
    std::thread releaser([&] {
        for (CDIB* s : slots[1]) StaticTextLabelCache::instance().releaseLocked(s);
    });
    for (CDIB* s : slots[0]) StaticTextLabelCache::instance().releaseLocked(s);
    releaser.join();
    {
        StaticTextLabelCache& cache = StaticTextLabelCache::instance();
        std::lock_guard guard(cache);
        EXPECT_TRUE(cache.entries().empty());
    }
    clearFontCache();
    platform::setModuleResources(nullptr);
}

}  // namespace
