// The small faces and the page decoration, probed by pixel.

#include "widgets/DrawingExtras.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "editor/CDIB.h"
#include "editor/EditorCaches.h"
#include "editor/PixelProbe.h"
#include "editor/StaticTextLabelCache.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CDrawContext.h"
#include "platform/Resources.h"

// Draws into small in-memory pictures through the software context and checks single pixels
// against colours worked out beforehand. The page decoration and the two fill helpers need no
// font, so they run as plain tests. The text and framed faces run in a fixture that installs the
// font resources, looks the font up and holds the label slots between draws. Text is judged by hue
// and not by exact value, because antialiased glyphs rarely reach the full colour.
const platform::ResourceTable& drawingTestFonts();

namespace {

// Whether the picture's brightest pixel has the colour's hue: text pixels are the colour scaled
// by the glyph coverage, which peaks a little below full.
bool holds(const CDIB& p, std::uint32_t rgb) {
    std::uint32_t best = 0;
    // Starting below zero makes the first pixel count even when it is black, so best always comes
    // from the picture. An all-black picture then ends with bestMax 0 and is refused by the
    // coverage test.
    int bestSum = -1;
    for (int y = 0; y < p.getHeight(); ++y)
        for (int x = 0; x < p.getWidth(); ++x) {
            const std::uint32_t v = p.getPixel(x, y);
            const int sum = int((v >> 16) & 0xFF) + int((v >> 8) & 0xFF) + int(v & 0xFF);
            if (sum > bestSum) {
                bestSum = sum;
                best = v;
            }
        }
    const int colourMax =
        std::max({int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)});
    const int bestMax =
        std::max({int((best >> 16) & 0xFF), int((best >> 8) & 0xFF), int(best & 0xFF)});
    // The zero test also guards the division below. For 0x848484 the largest channel is 132, so
    // the brightest pixel needs at least 99: 99 * 4 = 396 equals 132 * 3 and passes, 98 does not.
    if (colourMax == 0 || bestMax * 4 < colourMax * 3) return false;  // coverage well below full
    for (int shift : {16, 8, 0}) {
        // Scales the wanted colour down to the brightness found and allows 3 steps for rounding.
        // For 0x8B3A0F (139, 58, 15) and a peak of 130, the pixel should be near (130, 54, 14).
        const double expected = double((rgb >> shift) & 0xFF) * bestMax / colourMax;
        if (std::abs(double((best >> shift) & 0xFF) - expected) > 3.0) return false;
    }
    return true;
}

// The multiplication copies g into red, green and blue: 51 is 0x33 and gives 0xFF333333. g must
// stay within 0 to 255, or it carries into the neighbouring channel.
std::uint32_t grey(int g) {
    return 0xFF000000u | std::uint32_t(g) * 0x010101u;
}

TEST(PageDecoration, VeilLinesAndShadedEnds) {
    constexpr int W = 40, H = 30;
    auto picture = pixelprobe::filled(W, H, 0xFF000000u);
    CDrawContext context(picture.get());
    drawPageDecoration(&context, W, H);
    struct Probe {
        int x, y;
        std::uint32_t pixel;
    };
    // The right side mirrors the left, x becoming 39 - x: column 5 pairs with 34, and 7 with 32.
    // Near the bottom the ends step inwards one column per row, from column 5 in row 23 to column
    // 7 in row 25.
    const Probe probes[] = {
        {5, 0, grey(51)},         {W - 6, 0, grey(51)}, {5, 5, grey(64)},
        {W - 6, 5, grey(64)},     {5, 6, grey(65)},     {5, H - 8, grey(65)},
        {W - 6, 12, grey(65)},    {8, H - 5, grey(65)}, {W - 9, H - 5, grey(65)},
        {5, H - 7, grey(60)},     {6, H - 7, grey(0)},  {6, H - 6, grey(38)},
        {7, H - 6, grey(0)},      {7, H - 5, grey(59)}, {W - 6, H - 7, grey(60)},
        {W - 8, H - 5, grey(59)},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(picture->getPixel(p.x, p.y), p.pixel) << p.x << "," << p.y;
    // The veil: (18, 18, 18) at half opacity over black.
    const std::uint32_t veil = picture->getPixel(20, 12);
    EXPECT_NEAR(double(veil & 0xFF), 9.0, 1.0);
    // Column 4 lies just outside the lines that start at column 5, so it must show the bare veil.
    EXPECT_EQ(picture->getPixel(4, 12), veil);
}

TEST(GreyPixelAndBox, FillExactlyTheirPixels) {
    // The patterned ground and the snapshot let the test count the pixels that changed, which also
    // catches a write outside the target.
    auto picture = pixelprobe::patterned(10, 10);
    const auto before = pixelprobe::snapshot(*picture);
    CDrawContext context(picture.get());
    drawGreyPixel(&context, 3, 4, 77);
    EXPECT_EQ(picture->getPixel(3, 4), grey(77));
    EXPECT_EQ(pixelprobe::changed(*picture, before), (std::set<pixelprobe::Spot>{{3, 4}}));
    context.setFillColor(CColor(0, 0, 255, 255));
    fillBoxAt(&context, 6, 1, 2, 3);
    // One grey pixel plus a box of 2 by 3. The box covers columns 6 to 7 and rows 1 to 3, clear of
    // the pixel at (3, 4), so the counts add up; (7, 3) is its last corner.
    EXPECT_EQ(pixelprobe::changed(*picture, before).size(), 1u + 6u);
    EXPECT_EQ(picture->getPixel(7, 3), 0xFF0000FFu);
}

class Faces : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setModuleResources(&drawingTestFonts());
        font = getTrueTypeFont("OpenSans-Regular");
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override {
        // Undoes the set-up in reverse: labels first, then the fonts, then the resource table.
        // This also runs when the font lookup fails, with both slots still null.
        for (CDIB*& s : slots) StaticTextLabelCache::instance().releaseLocked(s);
        clearFontCache();
        platform::setModuleResources(nullptr);
    }
    TrueTypeFont* font = nullptr;
    CDIB* slots[2] = {};
};

TEST_F(Faces, TwoStateTextTakesTheStateColourByPrecedence) {
    struct Case {
        float value;
        FaceState state;
        std::uint32_t colour;
    };
    // The rows pin the order of the flags: the third alone gives 0x858132, the second overrides
    // it, and the first overrides both, even at value 0. With no flag set, the value alone picks
    // between 0x848484 and 0x4A4A4A.
    const Case cases[] = {
        {1, {}, 0x848484},
        {0, {}, 0x4A4A4A},
        {1, {false, false, true}, 0x858132},
        {1, {false, true, true}, 0x489660},
        {0, {true, true, true}, 0x8B3A0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        auto picture = pixelprobe::filled(120, 30, 0xFF000000u);
        CDrawContext context(picture.get());
        EXPECT_GT(drawTwoStateTextFace(&context, CRect(0, 0, 120, 30), font, c.value, "ON", "OFF",
                                       c.state, slots),
                  0.0f);
        EXPECT_TRUE(holds(*picture, c.colour));
    }
    // Without an "on" text the "off" text shows in both states, each through its own slot.
    auto picture = pixelprobe::filled(120, 30, 0xFF000000u);
    CDrawContext context(picture.get());
    const float off = drawTwoStateTextFace(&context, CRect(0, 0, 120, 30), font, 0, "", "Mute",
                                           FaceState{}, slots);
    const float on = drawTwoStateTextFace(&context, CRect(0, 0, 120, 30), font, 1, "", "Mute",
                                          FaceState{}, slots);
    // Both draws use the same text and font, so the widths agree, while the colour for each value
    // keeps the cached bitmaps apart.
    EXPECT_EQ(on, off);
    EXPECT_NE(slots[0], slots[1]);  // different colours
}

TEST_F(Faces, FramedFaceShowsTheColouredFaceWhenOn) {
    TwoStateFramedFace face;
    auto picture = pixelprobe::filled(40, 20, 0xFFFFFFFFu);
    CDrawContext context(picture.get());
    face.draw(&context, CRect(0, 0, 40, 20), font, 1, "", 0x0000FF00, FaceState{});
    EXPECT_EQ(picture->getPixel(20, 10), 0xFF00FF00u);
    EXPECT_EQ(picture->getPixel(20, 0), 0xFF1F1F1Fu);
    CDIB* built = face.face(1);
    // Draws over the green left by the first call, so black in the centre proves that the off face
    // was painted.
    face.draw(&context, CRect(0, 0, 40, 20), font, 0, "", 0x0000FF00, FaceState{});
    EXPECT_EQ(picture->getPixel(20, 10), 0xFF000000u);
    EXPECT_EQ(face.face(1), built);  // same size and colour: kept
    auto untouched = pixelprobe::filled(40, 20, 0xFFFFFFFFu);
    CDrawContext other(untouched.get());
    // A colour of -1 leaves the centre as it was, although the value is 1 as in the first draw. A
    // separate picture keeps the earlier faces out of the probe.
    face.draw(&other, CRect(0, 0, 40, 20), font, 1, "", -1, FaceState{});
    EXPECT_EQ(untouched->getPixel(20, 10), 0xFFFFFFFFu);
}

}  // namespace
