#include <gtest/gtest.h>

#include <string>

#include "platform/Resources.h"

// The library's own font code brings the shared implementation; this test keeps a private copy.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

const platform::ResourceTable& tobraceResources();
const platform::ResourceTable& parluneResources();

namespace {

struct Product {
    const char* name;
    const platform::ResourceTable& (*table)();
};

const Product kProducts[] = {{"tobrace", tobraceResources}, {"parlune", parluneResources}};

// Font units of Montserrat Bold: an icon stands on the baseline as tall as a capital.
constexpr int kCapHeight = 700;

TEST(EmbeddedFonts, BothProductsCarryBothFontsAndStbTrueTypeReadsThem) {
    for (const Product& product : kProducts) {
        for (const char* font : {"MONTSERRAT-BOLD", "OPENSANS-REGULAR"}) {
            SCOPED_TRACE(std::string(product.name) + " " + font);
            const platform::ResourceView view =
                platform::findResource(product.table(), font, "TTF");
            ASSERT_TRUE(view.found);
            stbtt_fontinfo info;
            ASSERT_EQ(stbtt_GetFontOffsetForIndex(view.data, 0), 0);
            ASSERT_TRUE(stbtt_InitFont(&info, view.data, 0));
            for (int c = 0x20; c <= 0x7E; ++c) EXPECT_NE(stbtt_FindGlyphIndex(&info, c), 0) << c;
        }
        EXPECT_EQ(platform::findResource(product.table(), "OpenSans-Regular", "ttf").size, 217360u);
    }
}

TEST(EmbeddedFonts, IconsSitOnTheBaselineAtCapHeight) {
    const platform::ResourceView view =
        platform::findResource(tobraceResources(), "Montserrat-Bold", "ttf");
    ASSERT_TRUE(view.found);
    stbtt_fontinfo info;
    ASSERT_TRUE(stbtt_InitFont(&info, view.data, 0));
    // Icons whose Font Awesome outline spans its whole ascent from the baseline.
    for (int cp : {0x0104, 0xF0C7, 0xF114}) {
        SCOPED_TRACE(cp);
        const int glyph = stbtt_FindGlyphIndex(&info, cp);
        ASSERT_NE(glyph, 0);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ASSERT_TRUE(stbtt_GetGlyphBox(&info, glyph, &x0, &y0, &x1, &y1));
        EXPECT_LE(y1, kCapHeight + 1);
        EXPECT_GE(y1, kCapHeight * 3 / 4);
        EXPECT_GE(y0, -kCapHeight / 4);
        // A new glyph: no kerning pair reaches it.
        EXPECT_EQ(stbtt_GetGlyphKernAdvance(&info, stbtt_FindGlyphIndex(&info, 'A'), glyph), 0);
    }
}

}  // namespace
