// Baked glyph atlases: substitutions, the atlas layout, skipped bytes, widths, pixel-font strips.
#include "editor/BakedFont.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "GlFixture.h"

namespace {

using gltest::GlFixture;
using gltest::inkIn;

using BakedFonts = GlFixture;

// The atlas texture's texels as 32-bit words, rows from the first.
std::vector<std::uint32_t> atlasTexels(const BakedFont& font) {
    std::vector<std::uint32_t> texels(std::size_t(font.atlasWidth) * std::size_t(font.atlasHeight));
    // glGetTexImage reads whatever texture is bound, so the atlas must be bound first; binding 0
    // afterwards keeps it from leaking into later GL calls.
    glBindTexture(GL_TEXTURE_2D, font.texture);
    // Rows of 4-byte texels are already multiples of 4, so this alignment adds no padding and the
    // read fills exactly width times height words.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

TEST_F(BakedFonts, SubstitutesBulletAndArrowsForThreeCharacters) {
    const BakedFont baked(font_, 16.0f, 1.0f);
    const stbtt_fontinfo* info = &font_->info;
    EXPECT_EQ(baked.glyphFor('$').glyph, stbtt_FindGlyphIndex(info, 0x2022));
    // Rules out the font's own dollar glyph, which the check above alone would not do if both code
    // points mapped to one index.
    EXPECT_NE(baked.glyphFor('$').glyph, stbtt_FindGlyphIndex(info, '$'));
    // The test font has no arrows: '~' and 127 bake its .notdef.
    EXPECT_EQ(baked.glyphFor('~').glyph, stbtt_FindGlyphIndex(info, 0x2190));
    EXPECT_EQ(baked.glyphFor(127).glyph, stbtt_FindGlyphIndex(info, 0x2192));
    // Both arrows resolve to the same .notdef index, so the equalities cannot tell left from
    // right; this one at least proves that the real tilde was replaced.
    EXPECT_NE(baked.glyphFor('~').glyph, stbtt_FindGlyphIndex(info, '~'));
    EXPECT_EQ(baked.glyphFor('A').glyph, stbtt_FindGlyphIndex(info, 'A'));
}

TEST_F(BakedFonts, AtlasIsOneRowWithMarginAndGaps) {
    const BakedFont baked(font_, 20.0f, 1.5f);
    ASSERT_NE(baked.texture, 0u);
    // Glyphs are baked at size times oversampling, 20 x 1.5 = 30, so scale and ascent must match
    // that size and not 20.
    EXPECT_EQ(baked.scale, fontScale(*font_, 30.0f));
    EXPECT_EQ(baked.ascentPx, fontAscentPx(*font_, 30.0f));
    // pen predicts each box's left edge: a margin of 1, then two empty columns after each box. A
    // box from 1 to 11 puts the next one at 13.
    int pen = 1, tallest = 0;
    for (int ch = 32; ch < 128; ++ch) {
        const BakedGlyph& g = baked.glyphFor(ch);
        EXPECT_EQ(g.x0, pen) << ch;
        EXPECT_EQ(g.y0, 1) << ch;
        // y1 is exclusive and boxes start in row 1, so y1 - 1 is the height of the box.
        tallest = std::max(tallest, g.y1 - 1);
        pen = g.x1 + 2;
    }
    // The loop also adds the gap after the last glyph, so the final pen is the whole width; the
    // height is the tallest box plus one row above and one below.
    EXPECT_EQ(baked.atlasWidth, pen);
    EXPECT_EQ(baked.atlasHeight, tallest + 2);
    EXPECT_EQ(baked.glyphFor(' ').x1, baked.glyphFor(' ').x0);  // the space has no box
    EXPECT_GT(baked.glyphFor('W').x1 - baked.glyphFor('W').x0, 10);

    // Ink only inside the boxes: the margin and the gaps stay empty.
    const std::vector<std::uint32_t> texels = atlasTexels(baked);
    std::vector<bool> inBox(texels.size(), false);
    int boxInk = 0;
    for (int ch = 32; ch < 128; ++ch) {
        const BakedGlyph& g = baked.glyphFor(ch);
        for (int y = g.y0; y < g.y1; ++y)
            for (int x = g.x0; x < g.x1; ++x) {
                const std::size_t i = std::size_t(y) * std::size_t(baked.atlasWidth) + x;
                inBox[i] = true;
                boxInk += texels[i] != 0;
            }
    }
    int strayInk = 0;
    for (std::size_t i = 0; i < texels.size(); ++i) strayInk += !inBox[i] && texels[i] != 0;
    EXPECT_EQ(strayInk, 0);
    // An entirely blank atlas would pass the stray ink check, so the boxes must hold a fair amount
    // of ink.
    EXPECT_GT(boxInk, 500);
    // Premultiplied white: all four bytes of a texel equal.
    for (std::uint32_t t : texels) ASSERT_EQ(t, (t & 0xFFu) * 0x01010101u);
}

TEST_F(BakedFonts, BytesOutsideTheAtlasAreSkippedWithoutAdvance) {
    const BakedFont baked(font_, 18.0f, 1.0f);
    const CRect clip(0.0f, 0.0f, float(kWidth), float(kHeight));
    glColor4ub(255, 255, 255, 255);
    baked.drawString(10.0f, 10.0f, "HIH", clip, false, 0.0f, 1.0f, 1.0f, 0.0f);
    // The bytes from 0x80 up and 0x1F lie outside 32 to 127; without them this reads HIH again. A
    // letter directly after a hex escape must not be a hex digit, or the compiler would take it
    // into the escape.
    baked.drawString(10.0f, 60.0f, "H\xC3\xA4I\x80\xFFH\x1F", clip, false, 0.0f, 1.0f, 1.0f, 0.0f);
    const CDIB& p = picture();
    int differing = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < kWidth; ++x)
            differing += p.getPixel(x, 10 + y) != p.getPixel(x, 60 + y);
    EXPECT_EQ(differing, 0);
    // Two blank rows would also compare equal, so the first row must really show text.
    EXPECT_GT(inkIn(p, 0, 10, kWidth, 50), 30);
}

TEST_F(BakedFonts, StringWidthIsTheMeasuredWidthTruncated) {
    // Oversampling 2 must not show in the result: the expected width is measured at 13, not 26.
    const BakedFont baked(font_, 13.0f, 2.0f);
    for (const char* text : {"", "Width", "Mixer 1/2", "$~"}) {
        float w = 0.0f, h = 0.0f;
        measureText(font_, 13.0f, text, &w, &h);
        // Starting from -1 exposes an output that was never written.
        std::int32_t width = -1, height = -1;
        EXPECT_EQ(baked.getStringWidth(text, &width, &height), std::int32_t(w)) << text;
        EXPECT_EQ(width, std::int32_t(w)) << text;
        EXPECT_EQ(height, std::int32_t(h)) << text;
    }
}

TEST_F(BakedFonts, UnusableFontOrSizeGivesAnEmptyFont) {
    struct Case {
        const char* name;
        const TrueTypeFont* font;
        float size;
        float oversampling;
    };
    // NaN makes every ordered comparison false, so a guard written as size <= 0 would let it
    // through; it needs its own case.
    const Case cases[] = {
        {"no font", nullptr, 12.0f, 1.0f},
        {"zero size", font_, 0.0f, 1.0f},
        {"size not a number", font_, std::numeric_limits<float>::quiet_NaN(), 1.0f},
        {"atlas wider than a box coordinate holds", font_, 4000.0f, 1.0f},
    };
    for (const Case& c : cases) {
        const BakedFont baked(c.font, c.size, c.oversampling);
        EXPECT_EQ(baked.texture, 0u) << c.name;
        // Lookup must still work on an empty font and give a zeroed box.
        EXPECT_EQ(baked.glyphFor('A').x1, 0) << c.name;
        baked.drawString(0.0f, 0.0f, "A", CRect(0.0f, 0.0f, 100.0f, 100.0f), false, 0.0f, 1.0f,
                         1.0f, 0.0f);
    }
    // One check after the loop is enough, since all the cases draw into the same picture.
    EXPECT_EQ(inkIn(picture(), 0, 0, kWidth, kHeight), 0);
}

// A strip of the 70 cells; ink[i] = the number of inked columns at the left of cell i (rows
// 0 to inkRows - 1), red 255.
std::unique_ptr<CDIB> makeStrip(int height, int cell, const std::vector<int>& ink, int inkRows) {
    // Cells beyond the end of ink are never written, so the tests rely on a new bitmap starting
    // blank.
    auto strip = std::make_unique<CDIB>(cell * 70, height, true);
    for (std::size_t i = 0; i < ink.size(); ++i)
        for (int x = 0; x < ink[i]; ++x)
            for (int y = 0; y < inkRows && y < height; ++y)
                strip->setPixel(int(i) * cell + x, y, 0xFFFF0000u);
    return strip;
}

TEST_F(BakedFonts, PixelFontCellsFromTheStripHeight) {
    struct Case {
        const char* name;
        int height;
        int rows, cell, spacing;
    };
    const Case cases[] = {
        {"strip 11 high", 11, 11, 9, 2},
        {"strip 9 high", 9, 9, 7, 1},
    };
    for (const Case& c : cases) {
        // '0' has 5 inked columns, '1' none, '2' all; the rest none.
        const auto strip = makeStrip(c.height, c.cell, {5, 0, c.cell}, c.height);
        // Boxes and advances grow with the oversampling, while the cell metrics stay in strip
        // pixels.
        for (float o : {1.0f, 2.0f}) {
            // Deleted through the base: the destructor is virtual.
            std::unique_ptr<BakedFont> owned = std::make_unique<BakedPixelFont>(strip.get(), o);
            const auto& font = static_cast<const BakedPixelFont&>(*owned);
            EXPECT_EQ(font.glyphRows, c.rows) << c.name;
            EXPECT_EQ(font.cellWidth, c.cell) << c.name;
            EXPECT_EQ(font.spacing, c.spacing) << c.name;
            EXPECT_FALSE(font.kerning);
            EXPECT_NE(font.texture, 0u);
            EXPECT_EQ(font.atlasWidth, int(float(70 * c.cell) * o));
            EXPECT_EQ(font.atlasHeight, int(float(c.height) * o));
            const BakedGlyph& zero = font.glyphFor('0');
            EXPECT_EQ(zero.x0, 0);
            EXPECT_EQ(zero.x1, int(5 * o)) << c.name;
            // The advance is inked width plus spacing, then oversampled: for the strip 11 high at
            // 2, (5 + 2) x 2 = 14.
            EXPECT_EQ(zero.xAdvance, float(5 + c.spacing) * o);
            EXPECT_EQ(zero.y1, int(float(c.rows) * o));
            const BakedGlyph& one = font.glyphFor('1');  // empty cell: width 1
            EXPECT_EQ(one.x0, int(float(c.cell) * o));
            EXPECT_EQ(one.x1, int(float(c.cell + 1) * o)) << c.name;
            const BakedGlyph& two = font.glyphFor('2');
            EXPECT_EQ(two.x1 - two.x0, int(float(c.cell) * o)) << c.name;
            const BakedGlyph& slash = font.glyphFor('/');  // the 70th glyph
            EXPECT_EQ(slash.x0, int(float(69 * c.cell) * o));
            // A space advances as if it were a glyph three columns wide.
            EXPECT_EQ(font.glyphFor(' ').xAdvance, float(c.spacing + 3) * o);
            EXPECT_EQ(font.glyphFor('!').xAdvance, 0.0f);  // not in the strip's set
            // Widths are in device pixels whatever the oversampling.
            std::int32_t width = 0, height = 0;
            // For the strip 11 high this is 7 + 5 + 3 = 15, for the one 9 high 6 + 4 + 2 = 12; the
            // exclamation mark and the byte 0xC3 add nothing.
            EXPECT_EQ(font.getStringWidth("0 1!\xC3", &width, &height),
                      (5 + c.spacing) + (c.spacing + 3) + (1 + c.spacing))
                << c.name;
            EXPECT_EQ(height, c.rows);
        }
    }
}

TEST_F(BakedFonts, PixelFontLooksForInkOnlyInTheGlyphRows) {
    // 12 high is not 11: nine glyph rows; ink in row 10 alone does not count.
    auto strip = makeStrip(12, 7, {}, 0);
    // Column 3 of the first cell, below glyph rows 0 to 8; if it counted, the width of '0' would
    // be 4 instead of the 1 of an empty cell.
    strip->setPixel(3, 10, 0xFFFF0000u);
    const BakedPixelFont font(strip.get(), 1.0f);
    EXPECT_EQ(font.glyphRows, 9);
    EXPECT_EQ(font.glyphFor('0').x1, 1);
    // A strip narrower than its cells has glyphs only for the whole cells.
    CDIB cut(7 * 2 + 3, 9, true);
    // The strip is 17 wide: two whole cells of 7 and three spare columns. '1' fills 7 to 14, while
    // '2' would need columns up to 21 and so gets no box.
    cut.fill(0xFFFF0000u);
    const BakedPixelFont two(&cut, 1.0f);
    EXPECT_EQ(two.glyphFor('1').x1, 14);
    EXPECT_EQ(two.glyphFor('2').x1, 0);
}

TEST_F(BakedFonts, PixelFontDrawsItsGlyphsInTheCurrentColour) {
    const auto strip = makeStrip(11, 9, {4, 4}, 11);
    const BakedPixelFont font(strip.get(), 1.0f);
    glColor4ub(0, 255, 0, 255);
    // The clip rect is empty, yet with the flag set to true the text must appear in full.
    font.drawString(10.0f, 10.0f, "01", CRect(), true, 0.0f, 1.0f, 1.0f, 0.0f);
    const CDIB& p = picture();
    // '0' at 10..14, then '1' after its advance of 4 + 2.
    EXPECT_EQ(inkIn(p, 10, 10, 14, 21), 4 * 11);
    EXPECT_EQ(inkIn(p, 16, 10, 20, 21), 4 * 11);
    // The total equals the two glyph areas together, so nothing was drawn between or around them.
    EXPECT_EQ(inkIn(p, 0, 0, kWidth, kHeight), 8 * 11);
    // The strip's ink is red, so green here shows that it serves only as a mask for the current
    // colour.
    EXPECT_EQ(gltest::rgb(p.getPixel(11, 11)), 0x00FF00u);
}

}  // namespace
