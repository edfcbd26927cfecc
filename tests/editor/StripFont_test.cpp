/*
 * Checks how a font cut from a bitmap strip finds, measures and draws its glyphs. The tests paint
 * a strip in memory, hand its raw pointer to a StripFont and keep the strip in a local while the
 * font is used. Measuring tests compare returned widths with sums worked out from the painted ink.
 * Drawing tests take a target of known pixels, draw into it and compare the set of changed
 * positions, or single pixel words, with what the strip should give. The last one repeats the
 * drawing at the target's edges and at the limits of int.
 */
#include "editor/StripFont.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "PixelProbe.h"
#include "editor/CDIB.h"

using namespace pixelprobe;

namespace {

// A strip of `glyphs` cells of `cell` pixels, `height` rows; glyph i has ink (the pixel word
// `ink`) in its first inkWidth(i) columns of every row.
std::unique_ptr<CDIB> makeStrip(int cell, int height, int glyphs,
                                const std::function<int(int)>& inkWidth,
                                std::uint32_t ink = 0xFFFFFFFFu) {
    auto strip = std::make_unique<CDIB>(cell * glyphs, height, true);
    // Glyph i starts at column i * cell, so inkWidth must not exceed cell or the ink runs into the
    // next glyph and changes its measured width.
    for (int i = 0; i < glyphs; ++i)
        for (int x = 0; x < inkWidth(i); ++x)
            for (int y = 0; y < height; ++y) strip->setPixel(i * cell + x, y, ink);
    return strip;
}

// Neighbouring glyphs differ in width, so reading the wrong cell shows up in the sums: '0' (index
// 0) is 1 wide, '6' is 7 and 'A' (index 10) is 1 + 10 % 7 = 4.
int widthOfGlyph(int i) {
    return 1 + i % 7;
}  // 1..7 pixels

// Height 9 selects 7-pixel cells, and 70 cells cover the whole glyph set, whose last character '/'
// has index 69.
std::unique_ptr<CDIB> standardStrip() {
    return makeStrip(7, 9, 70, widthOfGlyph);
}

// Only for characters of the glyph set: for others strchr returns null and the subtraction has no
// meaning.
int glyphOf(char c) {
    return int(std::strchr(StripFont::kGlyphSet, c) - StripFont::kGlyphSet);
}

TEST(StripFont, StripHeightChoosesTheCellSize) {
    struct Case {
        int height, cell, rows, spacing;
    };
    // Of these heights only 11 selects the wide cells. 10 and 12 stand on either side of it to
    // show that the height must match exactly and is not a threshold.
    for (const Case c : {Case{11, 9, 11, 2}, Case{9, 7, 9, 1}, Case{5, 7, 9, 1}, Case{12, 7, 9, 1},
                         Case{1, 7, 9, 1}, Case{10, 7, 9, 1}}) {
        SCOPED_TRACE(c.height);
        auto strip = std::make_unique<CDIB>(100, c.height, true);
        StripFont font(strip.get());
        EXPECT_EQ(font.getCellWidth(), c.cell);
        EXPECT_EQ(font.getGlyphRows(), c.rows);
        EXPECT_EQ(font.getSpacing(), c.spacing);
        EXPECT_EQ(font.getSpaceWidth(), 3);
        EXPECT_FALSE(font.getFixedWidth());
        // Columns that make no full cell are dropped: 100 / 9 gives 11 glyphs with one column
        // over, 100 / 7 gives 14 with two over.
        EXPECT_EQ(font.getGlyphCount(), 100 / c.cell);
    }
}

TEST(StripFont, MapsTheFirstGlyphCountCharactersOfTheGlyphSet) {
    ASSERT_EQ(std::strlen(StripFont::kGlyphSet), std::size_t(StripFont::kGlyphSetSize));
    auto full = standardStrip();
    StripFont font(full.get());
    for (int i = 0; i < StripFont::kGlyphSetSize; ++i)
        EXPECT_EQ(font.glyphIndex(static_cast<unsigned char>(StripFont::kGlyphSet[i])), i);
    // The zero character matters because it ends the glyph set string: a plain strchr lookup would
    // find it at index 70. The bytes above 0x7F must not turn into negative indices.
    for (unsigned char c : {' ', '!', '@', '_', '\0', '\xE9', '\xFF'})
        EXPECT_EQ(font.glyphIndex(c), StripFont::kNoGlyph) << int(c);

    auto narrow = makeStrip(7, 9, 12, widthOfGlyph);  // digits, A and B
    StripFont partial(narrow.get());
    // Twelve cells hold indices 0 to 11, so 'B' is the last character with a glyph. 'C' and '/'
    // are in the set but have no cell in this strip.
    EXPECT_EQ(partial.glyphIndex('B'), 11);
    EXPECT_EQ(partial.glyphIndex('C'), StripFont::kNoGlyph);
    EXPECT_EQ(partial.glyphIndex('/'), StripFont::kNoGlyph);

    // Ten cells more than the set has characters. They count as glyphs, but no character maps to
    // them and their width is 0, as index 70 shows.
    auto wide = makeStrip(7, 9, 80, widthOfGlyph);
    StripFont more(wide.get());
    EXPECT_EQ(more.getGlyphCount(), 80);
    EXPECT_EQ(more.glyphIndex('/'), 69);
    EXPECT_EQ(more.glyphWidth(69), widthOfGlyph(69));
    EXPECT_EQ(more.glyphWidth(70), 0);
}

TEST(StripFont, GlyphWidthIsTheRightmostColumnWithRedInk) {
    struct Case {
        const char* what;
        int height;
        std::function<void(CDIB&)> paint;  // glyph 0's cell
        int expected;
    };
    // The width is the index of the last column with red ink plus one, and 1 for a cell without
    // any. Ink in column 4 gives 5. In 0xFF00FFFF the red byte is 0, so that pixel counts as empty
    // although its other three bytes are full.
    const Case cases[] = {
        {"no ink", 9, [](CDIB&) {}, 1},
        {"ink in column 4", 9, [](CDIB& s) { s.setPixel(4, 8, 0x00010000u); }, 5},
        {"full cell", 9, [](CDIB& s) { s.setPixel(6, 0, 0x00FF0000u); }, 7},
        {"blue and green ink do not count", 9, [](CDIB& s) { s.setPixel(5, 3, 0xFF00FFFFu); }, 1},
        {"rows below the glyph rows do not count", 12,
         [](CDIB& s) { s.setPixel(5, 10, 0xFFFFFFFFu); }, 1},
        {"a strip lower than the glyph reads what it has", 4,
         [](CDIB& s) { s.setPixel(3, 3, 0xFFFFFFFFu); }, 4},
        {"wide cells", 11, [](CDIB& s) { s.setPixel(8, 10, 0xFFFFFFFFu); }, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 36 columns make four cells of 9 pixels at height 11 and five of 7 at the other heights,
        // so glyph 0 is there in each case.
        CDIB strip(9 * 4, c.height, true);
        c.paint(strip);
        StripFont font(&strip);
        EXPECT_EQ(font.glyphWidth(0), c.expected);
    }
}

TEST(StripFont, StringWidthSumsGlyphsSpacesAndSpacing) {
    auto strip = standardStrip();
    StripFont font(strip.get());
    const int w1 = widthOfGlyph(glyphOf('1'));
    const int wA = widthOfGlyph(glyphOf('A'));
    struct Case {
        const char* text;
        int expected;
    };
    // Each drawn glyph adds its width plus the spacing, the last one included, and a space adds 3
    // + 1. With '1' 2 wide and 'A' 4 wide, "1A 1" is 3 + 5 + 4 + 3 = 15. A character without a
    // glyph adds nothing, not even spacing.
    for (const Case c :
         {Case{"  ", 8}, Case{"", 0}, Case{"1", w1 + 1}, Case{"1A 1", w1 + 1 + wA + 1 + 4 + w1 + 1},
          Case{"!?\xE9", 0}, Case{"1!1", 2 * (w1 + 1)}}) {
        EXPECT_EQ(font.getStringWidth(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(font.getStringWidth(nullptr), 0);
    font.setFixedWidth(true);
    // Fixed width gives each glyph the full cell, 7 + 1, whatever its ink; the space keeps its own
    // width of 3 + 1.
    EXPECT_EQ(font.getStringWidth("1A 1"), 8 + 8 + 4 + 8);
    font.setSpaceWidth(5);
    EXPECT_EQ(font.getStringWidth(" "), 6);

    CDIB tall(9 * 70, 11, true);
    StripFont wide(&tall);
    EXPECT_EQ(wide.getStringWidth("  "), 10);  // spacing 2
    EXPECT_EQ(wide.getStringWidth("00"), 6);   // no ink: width 1 each
}

TEST(StripFont, AFontWithoutStripDrawsNothing) {
    // A bitmap of no size must behave like a null strip: no glyphs, and no division or pixel
    // access that relies on there being some.
    CDIB empty(0, 0, true);
    for (const CDIB* strip :
         {static_cast<const CDIB*>(nullptr), static_cast<const CDIB*>(&empty)}) {
        StripFont font(strip);
        EXPECT_EQ(font.getGlyphCount(), 0);
        EXPECT_EQ(font.glyphIndex('0'), StripFont::kNoGlyph);
        // Only the space counts, 3 + 1; the two characters have no glyph without a strip.
        EXPECT_EQ(font.getStringWidth("0 A"), 4);
        auto target = patterned(8, 12);
        const Pixels before = snapshot(*target);
        EXPECT_EQ(font.drawChar(target.get(), 0, 0, '0', 0xFFFFFF, 1), 0);
        font.drawString(target.get(), 0, 0, "0A", 0xFFFFFF, 1);
        EXPECT_EQ(changed(*target, before).size(), 0u);
    }
}

TEST(StripFont, DrawCharBlendsEachChannelByTheGlyphsSameChannel) {
    struct Case {
        const char* what;
        std::uint32_t ink;  // glyph pixel word
        std::uint32_t colour;
        float opacity;
        std::uint32_t expected;  // over 0x40102030
    };
    const Case cases[] = {
        {"full ink gives the colour, alpha kept", 0xFFFFFFFFu, 0xC86432, 1, 0x40C86432u},
        // v + 128/255 x (colour - v), truncated: red 16 + 92.4, green 32 + 34.1, blue 48 + 1.0.
        {"half ink", 0xFF808080u, 0xC86432, 1, 0x406C4231u},
        // red 16 + 0.6 x 184 = 126.4, green 32 + 40.8, blue 48 + 1.2.
        {"opacity 0.6", 0xFFFFFFFFu, 0xC86432, 0.6f, 0x407E4831u},
        {"red ink moves red only", 0x00FF0000u, 0xC86432, 1, 0x40C82030u},
        {"no opacity", 0xFFFFFFFFu, 0xC86432, 0, 0x40102030u},
        {"opacity above 1 counts as 1", 0xFFFFFFFFu, 0xC86432, 9, 0x40C86432u},
        {"opacity not a number", 0xFFFFFFFFu, 0xC86432, std::nanf(""), 0x40102030u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All glyphs are 3 wide here, so the advance is 3 + 1 whichever cell 'Q' has.
        auto strip = makeStrip(
            7, 9, 70, [](int) { return 3; }, c.ink);
        StripFont font(strip.get());
        // The alpha of 0x40 is neither 0 nor full, so a blend that wrote alpha would be noticed.
        auto target = filled(10, 12, 0x40102030u);
        const Pixels before = snapshot(*target);
        EXPECT_EQ(font.drawChar(target.get(), 2, 1, 'Q', c.colour, c.opacity), 3 + 1);
        std::set<Spot> glyph;
        for (int y = 1; y < 10; ++y)
            for (int x = 2; x < 5; ++x) glyph.insert({x, y});
        // With opacity 0 or NaN the target stays as it was and the set of changed pixels is empty,
        // so only the pixel word is compared below.
        if (c.expected != 0x40102030u) {
            EXPECT_EQ(changed(*target, before), glyph);
        }
        EXPECT_EQ(target->getPixel(3, 5), c.expected) << std::hex << target->getPixel(3, 5);
    }
}

TEST(StripFont, DrawStringTakesAKitColourAndAdvancesGlyphByGlyph) {
    auto strip = standardStrip();
    StripFont font(strip.get());
    auto target = filled(40, 10, 0xFF000000u);
    // Kit colour red (red in the low byte) draws red pixels.
    font.drawString(target.get(), 1, 0, "6 6", 0x0000FF, 1);
    // With w6 = 7 the first '6' covers columns 1 to 7 and its spacing is column 8. The space takes
    // 9 to 12 and the second '6' covers 13 to 19. The loops probe the first and last inked column
    // of each glyph and the empty columns 0, 8, 12 and 21.
    const int w6 = widthOfGlyph(glyphOf('6'));
    for (int x : {1, 1 + w6 - 1, 1 + w6 + 1 + 4, 1 + w6 + 1 + 4 + w6 - 1})
        EXPECT_EQ(target->getPixel(x, 4), 0xFFFF0000u) << x;
    for (int x : {0, 1 + w6, 1 + w6 + 1 + 3, 1 + 2 * (w6 + 1) + 4})
        EXPECT_EQ(target->getPixel(x, 4), 0xFF000000u) << x;
    // drawChar itself takes the pixel word's order: 0xFF0000 is red too.
    auto other = filled(10, 10, 0xFF000000u);
    font.drawChar(other.get(), 0, 0, '6', 0xFF0000, 1);
    EXPECT_EQ(other->getPixel(0, 0), 0xFFFF0000u);
}

TEST(StripFont, SpaceAndMissingGlyphsAdvanceWithoutDrawing) {
    auto strip = standardStrip();
    StripFont font(strip.get());
    auto target = patterned(20, 10);
    const Pixels before = snapshot(*target);
    EXPECT_EQ(font.drawChar(target.get(), 3, 0, ' ', 0xFFFFFF, 1), 4);
    EXPECT_EQ(font.drawChar(target.get(), 3, 0, '!', 0xFFFFFF, 1), 0);
    // At or past the right edge the result is 0, not the glyph's advance, unlike a glyph left of
    // the image, which still advances.
    EXPECT_EQ(font.drawChar(target.get(), 20, 0, '0', 0xFFFFFF, 1), 0);  // right of the row
    EXPECT_EQ(changed(*target, before).size(), 0u);
}

TEST(StripFont, FixedWidthCentresTheGlyphInItsCell) {
    auto strip = makeStrip(7, 9, 70, [](int) { return 3; });
    StripFont font(strip.get());
    font.setFixedWidth(true);
    auto target = filled(12, 10, 0);
    // The advance is the cell plus spacing, 7 + 1, not the 3 columns of ink.
    EXPECT_EQ(font.drawChar(target.get(), 1, 0, 'K', 0xFFFFFF, 1), 8);
    std::set<Spot> drawn;
    for (int y = 0; y < 9; ++y)
        for (int x = 3; x < 6; ++x) drawn.insert({x, y});  // (7 - 3) / 2 = 2 in
    EXPECT_EQ(changed(*target, Pixels(120, 0)), drawn);
}

TEST(StripFontFix, TextStartingLeftOfTheImageKeepsItsSpacing) {
    auto strip = standardStrip();
    StripFont font(strip.get());
    const int w = widthOfGlyph(glyphOf('6'));  // 7
    ASSERT_EQ(w, 7);
    auto target = filled(30, 10, 0);
    font.drawString(target.get(), -3, 0, "66", 0xFFFFFF, 1);
    // First glyph: columns 3..6 of it at 0..3. Second glyph at -3 + 7 + 1 = 5, not squeezed to
    // the cut first glyph's end.
    std::set<Spot> drawn;
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 4; ++x) drawn.insert({x, y});
        for (int x = 5; x < 12; ++x) drawn.insert({x, y});
    }
    EXPECT_EQ(changed(*target, Pixels(300, 0)), drawn);
    EXPECT_EQ(font.drawChar(target.get(), -3, 0, '6', 0xFFFFFF, 1), 8);
    // Wholly left of the image nothing is drawn, yet the full 7 + 1 comes back. Without it the
    // later glyphs of a string could not reach their places inside the image.
    EXPECT_EQ(font.drawChar(target.get(), -30, 0, '6', 0xFFFFFF, 1), 8);
}

TEST(StripFontFix, AStripLowerThanItsGlyphRowsDrawsOnlyTheRowsItHas) {
    auto strip = makeStrip(7, 4, 70, [](int) { return 2; });  // 9 glyph rows, 4 in the strip
    StripFont font(strip.get());
    auto target = filled(6, 12, 0);
    EXPECT_EQ(font.drawChar(target.get(), 1, 2, '0', 0xFFFFFF, 1), 3);
    std::set<Spot> drawn;
    // Drawn from y = 2, the strip's four rows land on 2 to 5; the other five glyph rows have no
    // source pixels and must not be read.
    for (int y = 2; y < 6; ++y)
        for (int x = 1; x < 3; ++x) drawn.insert({x, y});
    EXPECT_EQ(changed(*target, Pixels(72, 0)), drawn);
}

TEST(StripFont, ClipsAtEveryEdgeOfTheTarget) {
    // One height for each cell size, as the row count and spacing that enter the clipping differ
    // between them.
    for (const int height : {9, 11}) {
        SCOPED_TRACE(height);
        auto strip = makeStrip(height == 11 ? 9 : 7, height, 70, widthOfGlyph);
        StripFont font(strip.get());
        const Spot origins[] = {{-5, -4}, {3, -8}, {2, 2},   {4, 7},
                                {-40, 3}, {-2, 9}, {5, -20}, {1, 4}};
        for (auto [x, y] : origins) {
            // The callback adds dx and dy to the origin, so the same text can be drawn at a
            // shifted place and compared with the clipped drawing.
            EXPECT_TRUE(clipsLikeCrop(6, 5, 40,
                                      [&](CDIB& image, int dx, int dy) {
                                          font.drawString(&image, x + dx, y + dy, "0aZ9%/ m",
                                                          0xFFFFFF, 0.75f);
                                      }))
                << x << "," << y;
        }
        for (auto [w, h] : {Spot{1, 1}, Spot{2, 1}, Spot{1, 2}}) {
            auto target = filled(w, h, 0);
            font.drawString(target.get(), 0, 0, "MM", 0xFFFFFF, 1);
            // The target starts at 0 and drawing keeps its alpha, so full white ink gives
            // 0x00FFFFFF.
            EXPECT_EQ(target->getPixel(0, 0), 0xFFFFFFu);
        }
        // Adding a glyph's width or height to INT_MAX overflows, which is undefined for int, so
        // the bounds have to be settled without such sums.
        for (auto [x, y] : {Spot{INT_MIN, INT_MIN}, Spot{INT_MAX, INT_MAX}, Spot{INT_MIN, 0},
                            Spot{0, INT_MAX}, Spot{INT_MAX, 0}, Spot{0, INT_MIN}}) {
            auto target = patterned(6, 5);
            const Pixels before = snapshot(*target);
            font.drawString(target.get(), x, y, "MMMM MMMM", 0xFFFFFF, 1);
            font.drawChar(target.get(), x, y, 'M', 0xFFFFFF, 1);
            EXPECT_EQ(changed(*target, before).size(), 0u);
        }
        // No expectations follow: a null target or a null text only has to return without being
        // dereferenced.
        font.drawString(nullptr, 0, 0, "M", 0xFFFFFF, 1);
        auto target = patterned(6, 5);
        font.drawString(target.get(), 0, 0, nullptr, 0xFFFFFF, 1);
    }
}

}  // namespace
