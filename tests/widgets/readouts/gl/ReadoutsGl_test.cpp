// The pixel-font readout drawn by the OpenGL context with a synthetic font strip as bitmap 101,
// read back from Mesa's software renderer.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editor/PngWriter.h"
#include "editor/StripFont.h"
#include "editor/gl/GlFixture.h"
#include "widgets/CMeterText.h"
#include "widgets/GainReductionMeter.h"

namespace {

using gltest::inkIn;
using gltest::rgb;

// A strip of 7-pixel cells, 9 rows high, each glyph a white block 5 wide and 7 high: every
// character of the glyph set is 5 pixels wide plus 1 of spacing.
class ReadoutsGl : public gltest::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CDIB strip(StripFont::kGlyphSetSize * 7, 9, false);
        strip.fill(0x00000000u);
        for (int g = 0; g < StripFont::kGlyphSetSize; ++g)
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 5; ++x) strip.setPixel(g * 7 + x, y, 0xFFFFFFFFu);
        png_ = encodePng(strip);
        ASSERT_FALSE(png_.empty());
        const platform::ResourceTable& fonts = glTestFonts();
        entries_.assign(fonts.entries, fonts.entries + fonts.count);
        entries_.push_back({"101", "PNG", png_.data(), png_.size()});
        table_ = {entries_.data(), entries_.size()};
        platform::setModuleResources(&table_);
        clearBitmapCache();
    }

    std::vector<std::uint8_t> png_;
    std::vector<platform::ResourceEntry> entries_;
    platform::ResourceTable table_{};
};

TEST_F(ReadoutsGl, TheTextIsDrawnWhiteAndCentredInThePixelFont) {
    CMeterText text(CRect(20, 20, 120, 40), 1, getCachedBitmap(101));
    text.setText("88");
    ASSERT_EQ(text.getFont().getStringWidth("88"), 12);
    text.draw(context_.get());
    const CDIB& p = picture();
    // x = int((100 - 12) / 2 + 20) = 64, y = int((20 - 7) / 2) + 20 = 26; two 5 x 7 blocks.
    EXPECT_EQ(inkIn(p, 0, 0, kWidth, kHeight), inkIn(p, 64, 26, 75, 33));
    EXPECT_EQ(inkIn(p, 64, 26, 69, 33), 35);
    EXPECT_EQ(inkIn(p, 70, 26, 75, 33), 35);
    EXPECT_EQ(inkIn(p, 69, 26, 70, 33), 0);
    EXPECT_EQ(rgb(p.getPixel(66, 29)), 0xFFFFFFu);
}

TEST_F(ReadoutsGl, AnEmptyTextDrawsNothing) {
    CMeterText empty(CRect(20, 20, 120, 40), 1, getCachedBitmap(101));
    empty.draw(context_.get());
    EXPECT_EQ(inkIn(picture(), 0, 0, kWidth, kHeight), 0);
}

// The strip draws in its own coordinates through the context's offset, which it gives back.
TEST_F(ReadoutsGl, TheGainReductionStripDrawsItsBarsAtItsPlace) {
    GainReductionStrip strip(CRect(20, 30, 166, 50), nullptr, 1, font_);
    strip.setGain(0.5f);
    strip.setGain(0.75f);
    context_->setOffset(CPoint(4, 6));
    strip.draw(context_.get());
    EXPECT_EQ(context_->getOffset().x, 4.0f);
    EXPECT_EQ(context_->getOffset().y, 6.0f);
    const CDIB& p = picture();
    // int((1 - 0.5625) x 100) = 43 columns from x 24, rows 43..46; the hold line at x 24 + 75.
    EXPECT_EQ(rgb(p.getPixel(24, 43)), 0x8B3A0Fu);
    EXPECT_EQ(rgb(p.getPixel(66, 46)), 0x8B3A0Fu);
    EXPECT_EQ(inkIn(p, 24, 43, 67, 47), 43 * 4);
    EXPECT_EQ(inkIn(p, 67, 36, 99, 56), 0);
    EXPECT_EQ(inkIn(p, 99, 43, 100, 47), 4);
    EXPECT_EQ(inkIn(p, 0, 0, 24, kHeight), 0);
}

}  // namespace
