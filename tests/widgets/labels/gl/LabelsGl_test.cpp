// Labels and the vertical marker drawn by the OpenGL context, read back from Mesa's software
// renderer.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "editor/StaticTextLabelCache.h"
#include "editor/gl/GlFixture.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/nSeparator.h"

namespace {

using gltest::inkIn;
using gltest::rgb;

std::size_t cacheEntries() {
    StaticTextLabelCache& cache = StaticTextLabelCache::instance();
    std::lock_guard guard(cache);
    return cache.entries().size();
}

using LabelsGl = gltest::GlFixture;

TEST_F(LabelsGl, ANewTextReleasesTheOldBitmapsTextureAndEntry) {
    auto label = std::make_unique<CStaticTextLabel>(CRect(10, 10, 190, 60), "First", font_, 0, 16,
                                                    0xFFFFFFFFu);
    label->draw(context_.get());
    CDIB* first = label->getCacheSlot();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(context_->cachedTexture(first), 0u);
    EXPECT_GT(inkIn(picture(), 10, 10, 190, 60), 20);

    label->setLabelText("Second");
    gl_->beginFrame(0xFF000000u);
    label->draw(context_.get());
    CDIB* second = label->getCacheSlot();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(cacheEntries(), 1u);
    EXPECT_EQ(context_->cachedTextureCount(), 1u);
    EXPECT_NE(context_->cachedTexture(second), 0u);
    if (second != first) {
        EXPECT_EQ(context_->cachedTexture(first), 0u);
    }
    EXPECT_GT(inkIn(picture(), 10, 10, 190, 60), 20);

    // The destructor gives the entry back.
    context_->releaseTexture(second);
    label.reset();
    EXPECT_EQ(cacheEntries(), 0u);
}

// A one-point line at pixel scale s is s device pixels wide: moved (s - 1) / 2 points right it
// covers the device pixels of the point column at its left edge instead of straddling two.
TEST_F(LabelsGl, AtPixelScale2TheMarkerCoversTheDevicePixelsOfItsLeftPointColumn) {
    struct Case {
        float scale;
        int first, last;  // the device columns with ink (at scale 1 GL may take either side)
    };
    for (const Case c : {Case{1.0f, 19, 20}, Case{2.0f, 40, 41}}) {
        SCOPED_TRACE(c.scale);
        context_->setDrawScale(c.scale);
        context_->setPixelScale(c.scale);
        gl_->beginFrame(0xFF000000u);
        nVerticalMarker marker(CRect(20, 10, 40, 50), CColor(255, 255, 255, 255));
        marker.draw(context_.get());
        const CDIB& p = picture();
        const int top = int(12 * c.scale), bottom = int(48 * c.scale);
        int columns = 0;
        for (int x = 0; x < kWidth; ++x) {
            const int ink = inkIn(p, x, top, x + 1, bottom);
            if (!ink) continue;
            ++columns;
            EXPECT_GE(x, c.first);
            EXPECT_LE(x, c.last);
            EXPECT_EQ(ink, bottom - top) << "column " << x;
        }
        EXPECT_EQ(columns, int(c.scale));
    }
}

}  // namespace
