// TrueType fonts by name, text measuring and text bitmaps, over Open Sans Regular embedded as
// ("OpenSans-Regular", "ttf").

#include "editor/TrueTypeFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "editor/CDIB.h"
#include "editor/EditorCaches.h"
#include "platform/Resources.h"

const platform::ResourceTable& fontTestResources();

namespace {

constexpr const char* kFontName = "OpenSans-Regular";

// The test module's resources for the length of a test; the font cache empty before and after.
class TextFonts : public ::testing::Test {
protected:
    void SetUp() override {
        clearFontCache();
        platform::setModuleResources(&fontTestResources());
    }
    void TearDown() override {
        clearFontCache();
        platform::setModuleResources(nullptr);
    }
    TrueTypeFont* font() {
        TrueTypeFont* f = getTrueTypeFont(kFontName);
        EXPECT_NE(f, nullptr);
        return f;
    }
};

struct Coverage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bytes;
    int at(int x, int y) const {
        return x >= 0 && x < width && y >= 0 && y < height ? bytes[std::size_t(y * width + x)] : 0;
    }
};

Coverage render(const TrueTypeFont* font, float size, const char* text, float startX = 0.0f,
                float spacing = 0.0f) {
    Coverage c;
    unsigned char* buffer =
        renderTextBitmap(font, size, text, startX, 0.0f, &c.width, &c.height, spacing);
    if (buffer) {
        c.bytes.assign(buffer, buffer + std::size_t(c.width) * std::size_t(c.height));
        std::free(buffer);
    }
    return c;
}

float widthOf(const TrueTypeFont* font, float size, const char* text) {
    float w = -1.0f;
    measureText(font, size, text, &w, nullptr);
    return w;
}

TEST_F(TextFonts, FontsAreCachedPerSpellingAndRefilledAfterAClear) {
    TrueTypeFont* first = getTrueTypeFont(kFontName);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(getTrueTypeFont(kFontName), first);
    // Resources match without regard to case, the cache byte for byte: two records.
    TrueTypeFont* upper = getTrueTypeFont("OPENSANS-REGULAR");
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(upper, first);
    EXPECT_EQ(upper->size, first->size);
    EXPECT_EQ(first->data[first->size], 0);  // the private copy's terminating byte
    EXPECT_EQ(getTrueTypeFont("Montserrat-Bold"), nullptr);
    EXPECT_EQ(getTrueTypeFont(nullptr), nullptr);

    // A cleared cache no longer answers from memory: without resources the font is gone, and
    // with them it is read again.
    platform::setModuleResources(nullptr);
    EXPECT_EQ(getTrueTypeFont(kFontName), first);
    clearFontCache();
    EXPECT_EQ(getTrueTypeFont(kFontName), nullptr);
    platform::setModuleResources(&fontTestResources());
    TrueTypeFont* again = getTrueTypeFont(kFontName);
    ASSERT_NE(again, nullptr);
    EXPECT_GT(widthOf(again, 15.0f, "Text"), 0.0f);
}

TEST_F(TextFonts, DamagedFontResourcesAreRefused) {
    // Font files whose table directory or tables run past their end.
    static const unsigned char empty[1] = {0};
    static const unsigned char tiny[] = {0, 1, 0, 0, 0, 1};
    static const unsigned char manyTables[] = {0, 1, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 'c', 'm'};
    static const unsigned char longTable[] = {0,   1,   0, 0, 0, 1, 0, 0, 0, 0,  0, 0, 'h',  'e',
                                              'a', 'd', 0, 0, 0, 0, 0, 0, 0, 28, 0, 0, 0x10, 0};
    static const platform::ResourceEntry entries[] = {
        {"Empty", "ttf", empty, 0},
        {"Tiny", "ttf", tiny, sizeof tiny},
        {"ManyTables", "ttf", manyTables, sizeof manyTables},
        {"LongTable", "ttf", longTable, sizeof longTable},
        {"NotAFont", "ttf", longTable, 12},  // no tables at all
    };
    static const platform::ResourceTable table{entries, std::size(entries)};
    platform::setModuleResources(&table);
    for (const auto& entry : entries) EXPECT_EQ(getTrueTypeFont(entry.name), nullptr) << entry.name;
}

TEST_F(TextFonts, MeasuringEdgeCases) {
    TrueTypeFont* f = font();
    ASSERT_NE(f, nullptr);
    const int ascent15 = fontAscentPx(*f, 15.0f);
    EXPECT_GT(ascent15, 10);

    struct Case {
        const char* text;
        float size;
        bool empty;
        float height;  // < 0: below the baseline, more than ascentPx + 1
    };
    const Case cases[] = {
        {"", 15.0f, true, 0},
        {nullptr, 15.0f, true, 0},
        {"\x80\xBF", 15.0f, true, 0},              // only stray bytes: no code point
        {"-", 15.0f, false, float(ascent15 + 1)},  // the hyphen stays above the baseline
        {"g", 15.0f, false, -1},
        {"-", 0.0f, true, 0},
        {"-", -4.0f, true, 0},
        {"-", std::numeric_limits<float>::quiet_NaN(), true, 0},
        {"g", 1e30f, true, 0},  // pixel metrics beyond int
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        float w = -1.0f, h = -1.0f;
        measureText(f, c.size, c.text, &w, &h);
        if (c.empty) {
            EXPECT_EQ(w, 0.0f);
            EXPECT_EQ(h, 0.0f);
        } else if (c.height < 0) {
            EXPECT_GT(w, 0.0f);
            EXPECT_GT(h, float(ascent15 + 1));
        } else {
            EXPECT_GT(w, 0.0f);
            EXPECT_EQ(h, c.height);
        }
    }
    float w = -1.0f;
    measureText(nullptr, 15.0f, "-", &w, nullptr);
    EXPECT_EQ(w, 0.0f);
    measureText(f, 15.0f, "-", nullptr, nullptr);  // no outputs asked for

    // The bitmap is as wide as the measured line, rounded up, and two rows taller.
    for (const char* text : {"PART MIXER", "AVATAR", "gyp", "Wj"}) {
        float mw = 0, mh = 0;
        measureText(f, 17.0f, text, &mw, &mh);
        const Coverage c = render(f, 17.0f, text);
        EXPECT_EQ(c.width, int(std::ceil(mw))) << text;
        EXPECT_EQ(c.height, int(mh) + 2) << text;
    }
}

// Malformed UTF-8 measures as the text it reduces to.
TEST_F(TextFonts, Utf8DecodingSkipsStrayBytesAndStopsAtACutSequence) {
    TrueTypeFont* f = font();
    ASSERT_NE(f, nullptr);
    struct Case {
        const char* text;
        const char* sameAs;
    };
    const Case cases[] = {
        {"A\x80"
         "B",
         "AB"},  // stray continuation byte
        {"A\xBF\xBF"
         "B",
         "AB"},
        {"A\xF8"
         "B",
         "AB"},  // lead bytes no sequence has
        {"A\xFE\xFF"
         "B",
         "AB"},
        {"A\xC3", "A"},  // cut by the end of the text
        {"A\xE2\x82", "A"},
        {"A\xF0\x9F\x98", "A"},
        {"\xE0\x83\xA4", "\xC3\xA4"},  // following bytes are not checked: an overlong a-umlaut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sameAs);
        EXPECT_EQ(widthOf(f, 20.0f, c.text), widthOf(f, 20.0f, c.sameAs));
        const Coverage got = render(f, 20.0f, c.text);
        const Coverage want = render(f, 20.0f, c.sameAs);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.bytes, want.bytes);
    }
    // The decoded a-umlaut is its own glyph, not an 'a' or nothing.
    const Coverage umlaut = render(f, 20.0f, "\xC3\xA4");
    const Coverage plain = render(f, 20.0f, "a");
    ASSERT_FALSE(umlaut.bytes.empty());
    EXPECT_NE(umlaut.bytes, plain.bytes);
}

// Two W pulled 10 pixels into each other: the image is the sum of each W drawn alone at its
// place, limited to 255.
TEST_F(TextFonts, OverlappingGlyphsAddTheirCoverageSaturating) {
    TrueTypeFont* f = font();
    ASSERT_NE(f, nullptr);
    constexpr float kSize = 40.0f;
    constexpr float kSpacing = -10.0f;
    const int w = stbtt_FindGlyphIndex(&f->info, 'W');
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&f->info, w, &advance, &bearing);
    float secondPen = 0.0f;
    secondPen += float(stbtt_GetGlyphKernAdvance(&f->info, w, w) + advance) * fontScale(*f, kSize) +
                 kSpacing;

    const Coverage both = render(f, kSize, "WW", 0.0f, kSpacing);
    const Coverage first = render(f, kSize, "W");
    const Coverage second = render(f, kSize, "W", secondPen);
    // The spacing after the second W also narrows the image: it cuts that W's right edge.
    ASSERT_EQ(both.height, first.height);
    ASSERT_EQ(both.height, second.height);
    ASSERT_LT(first.width, both.width);
    int added = 0, saturated = 0;
    for (int y = 0; y < both.height; ++y)
        for (int x = 0; x < both.width; ++x) {
            const int a = first.at(x, y);
            const int b = second.at(x, y);
            ASSERT_EQ(both.at(x, y), std::min(255, a + b)) << x << "," << y;
            if (a > 0 && b > 0) ++(a + b > 255 ? saturated : added);
        }
    EXPECT_GT(added, 0);
    EXPECT_GT(saturated, 0);
}

TEST_F(TextFonts, RenderingRefusesWhatItCannotDraw) {
    TrueTypeFont* f = font();
    ASSERT_NE(f, nullptr);
    struct Case {
        const char* what;
        const TrueTypeFont* font;
        float size;
        const char* text;
        float spacing;
        bool sizesReported;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"no text", f, 15.0f, "", 0.0f, false},
        {"no font", nullptr, 15.0f, "A", 0.0f, false},
        {"size 0", f, 0.0f, "A", 0.0f, false},
        {"size NaN", f, nan, "A", 0.0f, false},
        {"spacing NaN", f, 15.0f, "A", nan, false},
        {"pen ends left of the start", f, 15.0f, "AB", -100.0f, false},
        {"far too large", f, 200000.0f, "A", 0.0f, true},
        {"too many pixels", f, 3000.0f, "WWWWWW", 0.0f, true},
        {"size beyond int pixel metrics", f, 1e30f, "g", 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int w = -1, h = -1;
        unsigned char* buffer =
            renderTextBitmap(c.font, c.size, c.text, 0.0f, 0.0f, &w, &h, c.spacing);
        EXPECT_EQ(buffer, nullptr);
        std::free(buffer);
        EXPECT_EQ(w > 0 && h > 0, c.sizesReported);
        EXPECT_EQ(createTextBitmap(c.font, c.text, c.size, 0xFFFFFFFF, 0, 0.0f, c.spacing),
                  nullptr);
    }
}

TEST_F(TextFonts, TextBitmapsArePremultipliedCoverageInTheColourWithAShadow) {
    TrueTypeFont* f = font();
    ASSERT_NE(f, nullptr);
    const Coverage coverage = render(f, 18.0f, "Hi");
    // The colour's alpha byte plays no part.
    for (std::uint32_t colour : {0x00FF8040u, 0x80FF8040u}) {
        std::unique_ptr<CDIB> bitmap(createTextBitmap(f, "Hi", 18.0f, colour, 0, 0.0f, 0.0f));
        ASSERT_NE(bitmap, nullptr);
        ASSERT_EQ(bitmap->getWidth(), coverage.width);
        ASSERT_EQ(bitmap->getHeight(), coverage.height);
        EXPECT_FALSE(bitmap->getNoAlpha());
        EXPECT_TRUE(bitmap->isDirty());
        bool inked = false;
        for (int y = 0; y < coverage.height; ++y)
            for (int x = 0; x < coverage.width; ++x) {
                const std::uint32_t k = std::uint32_t(coverage.at(x, y));
                const std::uint32_t want =
                    (k << 24) | ((k * 0xFF >> 8) << 16) | ((k * 0x80 >> 8) << 8) | (k * 0x40 >> 8);
                ASSERT_EQ(bitmap->getPixel(x, y), want) << x << "," << y;
                inked = inked || k > 0;
            }
        EXPECT_TRUE(inked);
    }
    std::unique_ptr<CDIB> shadowed(createTextBitmap(f, "Hi", 18.0f, 0xFFFFFF, 2, 0.0f, 0.0f));
    ASSERT_NE(shadowed, nullptr);
    EXPECT_EQ(shadowed->getWidth(), coverage.width + 4);
    EXPECT_EQ(shadowed->getHeight(), coverage.height + 4);
}

}  // namespace
