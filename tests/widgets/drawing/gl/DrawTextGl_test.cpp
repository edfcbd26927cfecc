// drawText on the OpenGL context: the direct path without a slot, and the cached bitmaps with
// their textures when the pixel scale changes. Read back from Mesa's software renderer.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "editor/StaticTextLabelCache.h"
#include "editor/gl/GlFixture.h"
#include "widgets/DrawingServices.h"

namespace {

using gltest::inkIn;

struct EntryView {
    float size;
    int count;
};

std::vector<EntryView> entries() {
    StaticTextLabelCache& cache = StaticTextLabelCache::instance();
    std::lock_guard guard(cache);
    std::vector<EntryView> out;
    for (const auto& e : cache.entries()) out.push_back({e.size, e.refCount});
    return out;
}

class DrawTextGl : public gltest::GlFixture {
protected:
    void TearDown() override {
        if (slot_) {
            if (context_) context_->releaseTexture(slot_);
            StaticTextLabelCache::instance().releaseLocked(slot_);
        }
        GlFixture::TearDown();
    }
    CDIB* slot_ = nullptr;
};

TEST_F(DrawTextGl, WithoutASlotTheContextDrawsTheTextAlignedAndNoBitmapIsCached) {
    struct Case {
        int align;
        int inkLeft, inkRight;  // where the ink must lie (columns)
    };
    const CRect rect(40, 20, 160, 60);
    for (const Case c : {Case{kTextLeft, 40, 100}, Case{kTextRight, 100, 160}}) {
        SCOPED_TRACE(c.align);
        gl_->beginFrame(0xFF000000u);
        const float w = drawText(context_.get(), rect, font_, "Tone", 18.0f, c.align, true,
                                 0xFFFFFFFFu, nullptr);
        ASSERT_GT(w, 20.0f);
        ASSERT_LT(w, 60.0f);
        const CDIB& p = picture();
        EXPECT_GT(inkIn(p, c.inkLeft, 20, c.inkRight, 60), 30);
        EXPECT_EQ(inkIn(p, 0, 0, kWidth, kHeight), inkIn(p, c.inkLeft, 20, c.inkRight, 60));
        EXPECT_TRUE(entries().empty());
    }
}

TEST_F(DrawTextGl, APixelScaleChangeMakesANewEntryAndReleasesTheOldTexture) {
    const CRect rect(10, 10, 190, 60);
    const float w1 =
        drawText(context_.get(), rect, font_, "Scale", 14.0f, kTextLeft, true, 0xFFFFFFFFu, &slot_);
    ASSERT_GT(w1, 0.0f);
    CDIB* first = slot_;
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_EQ(entries()[0].size, 14.0f);
    EXPECT_EQ(context_->cachedTextureCount(), 1u);
    EXPECT_NE(context_->cachedTexture(first), 0u);
    EXPECT_GT(inkIn(picture(), 10, 10, 190, 60), 20);

    // The same label again: same bitmap, no upload.
    const auto uploads = context_->uploadCount();
    drawText(context_.get(), rect, font_, "Scale", 14.0f, kTextLeft, true, 0xFFFFFFFFu, &slot_);
    EXPECT_EQ(slot_, first);
    EXPECT_EQ(context_->uploadCount(), uploads);

    // Twice the device pixels: a new key; the old bitmap's texture and entry go.
    context_->setPixelScale(2.0f);
    gl_->beginFrame(0xFF000000u);
    const float w2 =
        drawText(context_.get(), rect, font_, "Scale", 14.0f, kTextLeft, true, 0xFFFFFFFFu, &slot_);
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_EQ(entries()[0].size, 28.0f);
    EXPECT_EQ(context_->cachedTextureCount(), 1u);
    EXPECT_NE(context_->cachedTexture(slot_), 0u);
    // Drawn at the same size in points.
    EXPECT_NEAR(w2, w1, 2.0f);
    EXPECT_GT(inkIn(picture(), 10, 10, 190, 60), 20);
}

}  // namespace
