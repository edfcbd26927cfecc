// The kit's text renderer over the TrueType fonts: widths, placement, clipping and colour of the
// drawn text, its fallbacks, hostile numbers, and its installation by the editor base. Open Sans
// Regular is embedded as ("OpenSans-Regular", "ttf"); the merged Montserrat Bold of the build as
// ("Montserrat-Bold", "ttf") in a table of its own.

#include "editor/TrueTypeTextRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "editor/CDIB.h"
#include "editor/EditorCaches.h"
#include "editor/PngWriter.h"
#include "editor/TrueTypeFont.h"
#include "editor/VGEditor.h"
#include "kit/gui/CBitmap.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/CTextEdit.h"
#include "kit/gui/CTextLabel.h"
#include "kit/gui/PixelBlend.h"
#include "kit/gui/TextRenderer.h"
#include "kit/vst2/AudioEffect.h"
#include "platform/Resources.h"

const platform::ResourceTable& fontTestResources();
const platform::ResourceTable& mergedFontTestResources();

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// Opaque white makes the four bytes of a pixel drawn over transparent black all equal to the
// text's coverage there.
constexpr CColor kWhite{255, 255, 255, 255};

// The fonts of one resource table for the length of a test; the font cache empty before and
// after.
class TextRendering : public ::testing::Test {
protected:
    void SetUp() override { useFonts(&fontTestResources()); }
    void TearDown() override { useFonts(nullptr); }
    // The cache is cleared first because a cached font keeps being returned after its table has
    // gone. Tests call this again to change tables halfway, and TearDown's null leaves neither
    // fonts nor a table behind.
    static void useFonts(const platform::ResourceTable* table) {
        clearFontCache();
        platform::setModuleResources(table);
    }
    // Looked up on each call rather than kept, so a change of tables in between cannot leave an
    // old pointer in use.
    static TrueTypeFont* openSans() { return getTrueTypeFont(kDefaultFontName); }

    TrueTypeTextRenderer renderer;
};

// The rows and columns holding any ink (alpha above 0); empty when there is none.
struct InkBox {
    // The reversed start values let the first inked pixel set all four edges, and they make
    // empty() true until then.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;  // inclusive
    double alphaSum = 0.0, rowMoment = 0.0, columnMoment = 0.0;
    bool empty() const { return left > right; }
    // The mean row weighted by alpha. The half is added because row y covers y to y + 1: ink in
    // row 10 alone centres at 10.5. Without ink this divides zero by zero, so check empty() first.
    double centreRow() const { return rowMoment / alphaSum + 0.5; }
    double centreColumn() const { return columnMoment / alphaSum + 0.5; }
};

InkBox inkOf(const CBitmap& bitmap) {
    InkBox box;
    const std::uint8_t* p = bitmap.getPixels();
    for (int y = 0; y < bitmap.getHeight(); ++y)
        for (int x = 0; x < bitmap.getWidth(); ++x) {
            // Alpha is the fourth byte of a pixel. The index takes rows to be exactly width * 4
            // bytes, without padding.
            const int a =
                p[(std::size_t(y) * std::size_t(bitmap.getWidth()) + std::size_t(x)) * 4 + 3];
            if (a == 0) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
            box.alphaSum += a;
            box.rowMoment += double(a) * y;
            box.columnMoment += double(a) * x;
        }
    return box;
}

// A copy of all rows, taken so that two bitmaps, or one before and after drawing, can be compared
// byte by byte.
std::vector<std::uint8_t> pixelsOf(const CBitmap& bitmap) {
    const std::uint8_t* p = bitmap.getPixels();
    return std::vector<std::uint8_t>(p, p + std::size_t(bitmap.getStride()) * bitmap.getHeight());
}

// The right and bottom of a clip are exclusive, so the width and height cover the last column and
// row.
TextClip wholeOf(const CBitmap& bitmap) {
    return TextClip{0, 0, bitmap.getWidth(), bitmap.getHeight()};
}

TEST_F(TextRendering, WidthIsTheMeasuredWidthOfTheNamedFontElseOfOpenSans) {
    struct Case {
        const char* font;
        // UTF-8. The umlaut's literal is split in two because the hex escape would otherwise take
        // in the "be" that follows as further digits.
        const char* text;
        float size;
    };
    // Every name here but Open Sans' own lacks a resource, so all measure in Open Sans.
    const Case cases[] = {
        {"OpenSans-Regular", "Hello, World", 12.0f},
        {"", "AVATAR", 15.0f},
        {"NoSuchFont", "Part mixer", 9.5f},
        {"Montserrat-Bold",
         "\xC3\xBC"
         "ber",
         30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.font) + " / " + c.text);
        float expected = -1.0f;
        measureText(openSans(), c.size, c.text, &expected, nullptr);
        // Without this a failed font lookup could give 0 on both sides and the comparison would
        // still pass.
        ASSERT_GT(expected, 0.0f);
        EXPECT_EQ(renderer.stringWidth(c.text, c.font, c.size), expected);
    }
    EXPECT_EQ(renderer.stringWidth("", kDefaultFontName, 12.0f), 0.0f);
    // Real glyph widths, not boxes: an "i" is far narrower than a "W".
    EXPECT_LT(renderer.stringWidth("iiii", "", 20.0f) * 2.0f,
              renderer.stringWidth("WWWW", "", 20.0f));
}

TEST_F(TextRendering, TheAlphaDrawnInOpaqueColourIsTheTextImagesCoverage) {
    // At a whole x the image is placed as it is: its row ascentPx + 1 on the baseline.
    const float size = 17.0f;
    // Letters with descenders and a comma, so rows below the baseline are compared too.
    const char* text = "Qwerty, fig";
    CBitmap target(200, 60);
    const float centreY = 30.0f;
    renderer.drawString(target, wholeOf(target), 12.0f, centreY, text, "", size, kWhite);

    int w = 0, h = 0;
    unsigned char* coverage = renderTextBitmap(openSans(), size, text, 0.0f, 0.0f, &w, &h, 0.0f);
    ASSERT_NE(coverage, nullptr);
    const int ascentPx = fontAscentPx(*openSans(), size);
    // The top of the line box is centreY - size / 2 and the baseline lies the ascent below it.
    // Here 30 - 8.5 + ascent rounds up to 22 + ascent, so the image's top row is 21 whatever the
    // ascent is.
    const int baseline = int(std::lround(centreY - size / 2.0f + float(ascentPx)));
    const int top = baseline - (ascentPx + 1);
    int mismatches = 0;
    for (int y = 0; y < target.getHeight(); ++y)
        for (int x = 0; x < target.getWidth(); ++x) {
            const int ix = x - 12, iy = y - top;
            // Outside the coverage image the target must still be 0, so stray ink anywhere in the
            // bitmap counts as a mismatch as well.
            const int expected =
                ix >= 0 && ix < w && iy >= 0 && iy < h ? coverage[std::size_t(iy * w + ix)] : 0;
            const std::uint8_t* px =
                target.getPixels() + (std::size_t(y) * 200 + std::size_t(x)) * 4;
            if (px[3] != expected || px[0] != expected || px[1] != expected || px[2] != expected)
                ++mismatches;
        }
    // The coverage buffer belongs to the caller and is given back with free, not delete.
    std::free(coverage);
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(target.isDirty());
}

TEST_F(TextRendering, InsideTheClipTheTextIsDrawnAsUnclippedAndNothingOutside) {
    // Text wider and taller than the inner clip, starting left of it.
    const char* text = "WMWMWMWMWMWMWMWM";
    // The same fractional x and size for each clip, so any difference from the unclipped drawing
    // comes from the clip alone.
    auto draw = [&](CBitmap& target, const TextClip& clip) {
        renderer.drawString(target, clip, -3.5f, 20.0f, text, "", 26.0f, kWhite);
    };
    CBitmap whole(100, 40);
    draw(whole, wholeOf(whole));
    const std::vector<std::uint8_t> unclipped = pixelsOf(whole);
    struct Case {
        const char* name;
        TextClip clip;
    };
    const Case cases[] = {
        {"inner", {10, 12, 60, 26}},
        {"one pixel", {30, 20, 31, 21}},
        {"larger than the bitmap", {-500, -500, 5000, 5000}},
        {"extreme", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
        {"empty", {40, 10, 40, 30}},
        {"inverted", {60, 30, 10, 10}},
        {"outside", {100, 0, 200, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBitmap target(100, 40);
        draw(target, c.clip);
        // The clip cut to the bitmap. For the empty, inverted and outside clips left is not below
        // right (100 and 100 for the last), so no pixel counts as inside and the whole target must
        // stay 0.
        const int left = std::max(c.clip.left, 0), top = std::max(c.clip.top, 0);
        const int right = std::min(c.clip.right, 100), bottom = std::min(c.clip.bottom, 40);
        int wrong = 0, inked = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 100; ++x) {
                const bool inside = x >= left && x < right && y >= top && y < bottom;
                const std::size_t i = (std::size_t(y) * 100 + std::size_t(x)) * 4;
                for (int b = 0; b < 4; ++b)
                    if (target.getPixels()[i + b] != (inside ? unclipped[i + b] : 0)) ++wrong;
                if (target.getPixels()[i + 3] != 0) ++inked;
            }
        EXPECT_EQ(wrong, 0);
        // The inner clip has 50 x 14 = 700 pixels. Asking for more than 100 with ink keeps the
        // test from passing on two blank drawings.
        if (std::string(c.name) == "inner") {
            EXPECT_GT(inked, 100);
        }
    }
}

TEST_F(TextRendering, TheLineBoxIsCentredOnCentreYAndTheBaselineOnItsRow) {
    // "H" stands on the baseline: its last row of ink is the row above it. Capitals of Open Sans
    // sit a little below the middle of the line box (ascent 2189, descent 600, caps 1462 units).
    for (float size : {7.0f, 9.0f, 12.0f, 15.0f, 16.5f, 24.0f, 33.0f, 48.0f, 80.0f}) {
        // Quarter steps of the centre cover both directions of the baseline's rounding.
        for (float centreY : {60.0f, 60.25f, 60.5f, 60.75f}) {
            SCOPED_TRACE("size " + std::to_string(size) + " centre " + std::to_string(centreY));
            CBitmap target(120, 120);
            renderer.drawString(target, wholeOf(target), 5.0f, centreY, "HHH", "", size, kWhite);
            const InkBox ink = inkOf(target);
            ASSERT_FALSE(ink.empty());
            // The baseline is rounded to the nearest row, halves upwards. For size 12 centred on
            // 60.5 it is 60.5 - 6 + ascent, rounded to 55 + ascent, so the last row of the "H" is
            // 54 + ascent.
            const double baseline =
                std::floor(double(centreY) - size / 2.0 + fontAscentPx(*openSans(), size) + 0.5);
            EXPECT_EQ(ink.bottom, int(baseline) - 1);
            // The slack holds the capitals' offset from the middle, about 0.023 size, and the
            // rounding to whole rows.
            EXPECT_NEAR(ink.centreRow(), centreY, 0.06 * size + 1.0);
            // Capitals over descenders ("A" to 1468 units, "g" from -492): the ink's box is
            // centred 0.11 size below centreY, Open Sans keeping room for accents above the
            // capitals (the baseline's rounding and partly covered rows give up to 1.5 pixels).
            CBitmap mixed(240, 120);
            renderer.drawString(mixed, wholeOf(mixed), 5.0f, centreY, "Ag", "", size, kWhite);
            const InkBox mixedInk = inkOf(mixed);
            // In font units the line box's middle is (2189 - 600) / 2 = 794.5 above the baseline
            // and the ink's is (1468 - 492) / 2 = 488. The 306.5 between them, over a line height
            // of 2789, give the 0.11.
            EXPECT_NEAR((mixedInk.top + mixedInk.bottom + 1) / 2.0, centreY + 0.11 * size, 1.5);
        }
    }
}

TEST_F(TextRendering, TheFractionOfXMovesTheGlyphsBySubPixels) {
    double previous = 0.0;
    // Runs from x = 10 to 11, so the step from the last fraction to the next whole pixel is
    // checked as well.
    for (int step = 0; step <= 4; ++step) {
        SCOPED_TRACE(step);
        const float x = 10.0f + 0.25f * float(step);
        CBitmap target(80, 40);
        renderer.drawString(target, wholeOf(target), x, 20.0f, "l", "", 30.0f, kWhite);
        const double centre = inkOf(target).centreColumn();
        // Placing glyphs on whole pixels would give steps of 0 or 1; each quarter of x has to move
        // the centre by about a quarter. The first position has nothing to be compared with.
        if (step > 0) {
            EXPECT_NEAR(centre - previous, 0.25, 0.08);
        }
        previous = centre;
    }
}

TEST_F(TextRendering, ColourIsBlendedPremultipliedWithItsAlpha) {
    struct Case {
        const char* name;
        CColor colour;
        std::uint32_t background;  // 0xAARRGGBB
    };
    const Case cases[] = {
        {"opaque over transparent", {200, 100, 50, 255}, 0x00000000u},
        {"half alpha over transparent", {200, 100, 50, 128}, 0x00000000u},
        {"half alpha over white", {0, 0, 255, 128}, 0xFFFFFFFFu},
        {"opaque over grey", {10, 240, 30, 255}, 0xFF808080u},
        {"transparent", {255, 0, 0, 0}, 0xFF336699u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDIB target(90, 60, true);
        target.fill(c.background);
        const std::vector<std::uint8_t> before = pixelsOf(target);
        // A heavy vertical stroke: its inner pixels are fully covered, its edges partly.
        renderer.drawString(target, wholeOf(target), 4.0f, 30.0f, "IIII", "", 50.0f, c.colour);
        // The expected colour under full coverage: the premultiplied ink blended once over the
        // background. A red of 200 at alpha 128 comes to about 100 when premultiplied.
        const kitgui::PremultipliedPixel ink = kitgui::premultiply(c.colour);
        std::uint8_t full[4];
        // The background is uniform, so its first pixel stands for all of them.
        for (int b = 0; b < 4; ++b) full[b] = before[std::size_t(b)];
        kitgui::blendOver(full, ink.bytes);
        int fullyCovered = 0, partly = 0;
        const std::uint8_t* p = target.getPixels();
        for (std::size_t i = 0; i < before.size(); i += 4) {
            // Sorts each pixel into untouched, fully covered, or in between. An edge pixel is
            // known only by being neither of the first two.
            bool same = true, asFull = true;
            for (int b = 0; b < 4; ++b) {
                same = same && p[i + b] == before[i + b];
                asFull = asFull && p[i + b] == full[b];
                // Premultiplied: no channel above the alpha.
                if (b < 3) {
                    EXPECT_LE(p[i + b], p[i + 3]) << i;
                }
            }
            if (asFull && !same)
                ++fullyCovered;
            else if (!same)
                ++partly;
        }
        // With alpha 0 the full blend equals the background, so no pixel can count as covered; the
        // bitmap must be unchanged instead.
        if (c.colour.alpha == 0) {
            EXPECT_EQ(pixelsOf(target), before);
        } else {
            EXPECT_GT(fullyCovered, 50);
            EXPECT_GT(partly, 10);
        }
    }
}

TEST_F(TextRendering, WithoutAnyFontTheTextIsDrawnAsBoxes) {
    // Takes away Open Sans as well, so neither the named font nor the default can be found.
    useFonts(nullptr);
    BoxTextRenderer boxes;
    EXPECT_EQ(renderer.stringWidth("Part mixer", "", 15.0f),
              boxes.stringWidth("Part mixer", "", 15.0f));
    EXPECT_EQ(renderer.stringWidth("x", "NoSuchFont", 15.0f), boxes.stringWidth("x", "", 15.0f));
    CBitmap drawn(120, 40), expected(120, 40);
    // The text starts at 3, left of the clip, so the clip has to reach the box renderer unchanged
    // for the pixels to match.
    const TextClip clip{5, 0, 100, 40};
    renderer.drawString(drawn, clip, 3.0f, 20.0f, "Mix it", "", 15.0f, kWhite);
    boxes.drawString(expected, clip, 3.0f, 20.0f, "Mix it", "", 15.0f, kWhite);
    // Guards against two blank bitmaps comparing equal.
    EXPECT_FALSE(inkOf(drawn).empty());
    EXPECT_EQ(pixelsOf(drawn), pixelsOf(expected));
}

TEST_F(TextRendering, HostileNumbersDrawNothing) {
    struct Case {
        const char* name;
        float x, centreY, size;
    };
    // 3e9 is finite but above INT_MAX (2147483647), so a test for finite values alone does not
    // stop it. Converting such a float to int is undefined, so the range must be checked before
    // the conversion.
    const Case cases[] = {
        {"NaN x", kNaN, 20.0f, 12.0f},
        {"infinite x", kInf, 20.0f, 12.0f},
        {"NaN centre", 5.0f, kNaN, 12.0f},
        {"minus infinite centre", 5.0f, -kInf, 12.0f},
        {"NaN size", 5.0f, 20.0f, kNaN},
        {"infinite size", 5.0f, 20.0f, kInf},
        {"zero size", 5.0f, 20.0f, 0.0f},
        {"negative size", 5.0f, 20.0f, -12.0f},
        {"huge size", 5.0f, 20.0f, 3e38f},
        {"size larger than any bitmap", 5.0f, 20.0f, 1e6f},
        {"huge x", 1e30f, 20.0f, 12.0f},
        {"huge negative x", -1e30f, 20.0f, 12.0f},
        {"x beyond int", 3e9f, 20.0f, 12.0f},
        {"huge centre", 5.0f, 1e30f, 12.0f},
        {"huge negative centre", 5.0f, -3e9f, 12.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBitmap target(64, 40);
        renderer.drawString(target, wholeOf(target), c.x, c.centreY, "Hostile", "", c.size, kWhite);
        EXPECT_TRUE(inkOf(target).empty());
        // Widths go into layout sums, so even a NaN or infinite size has to give a finite width
        // that is not negative.
        const float width = renderer.stringWidth("Hostile", "", c.size);
        EXPECT_TRUE(std::isfinite(width));
        EXPECT_GE(width, 0.0f);
    }
    // A bitmap without pixels is left alone.
    CBitmap none(0, 0);
    // The clip is larger than the bitmap, so clipping has to go by the bitmap's own size of 0.
    renderer.drawString(none, {0, 0, 10, 10}, 0.0f, 5.0f, "x", "", 12.0f, kWhite);
    // Widths keep growing with the size beyond what can be drawn.
    const float at100 = renderer.stringWidth("Hostile", "", 100.0f);
    // Width grows in proportion to size, so width per size unit is compared. The tolerance is a
    // thousandth of the expected value, as at100 * 1e-5 is 0.001 of at100 / 100.
    EXPECT_NEAR(renderer.stringWidth("Hostile", "", 1e6f) / 1e6f, at100 / 100.0f, at100 * 1e-5f);
    EXPECT_EQ(renderer.stringWidth("Hostile", "", kNaN), 0.0f);
    EXPECT_EQ(renderer.stringWidth("Hostile", "", -1.0f), 0.0f);
}

TEST_F(TextRendering, AnEditorInstallsItAndItStaysAfterTheLastEditorWent) {
    // Drops any renderer left installed, so the one found below can only come from the editor.
    setTextRenderer(nullptr);
    // The test needs its editor to be both the first and the last one alive; another live editor
    // would keep the font cache from being emptied.
    ASSERT_EQ(VGEditor::liveEditorCount(), 0);
    // Measured before the editor exists, through the fixture's own renderer, as the value both
    // later checks must reach.
    const float expected = renderer.stringWidth("Installed", "", 14.0f);
    {
        auto* effect = new AudioEffect(nullptr, 1, 1);
        new VGEditor(effect);  // owned by the object
        EXPECT_NE(dynamic_cast<TrueTypeTextRenderer*>(&textRenderer()), nullptr);
        EXPECT_EQ(textRenderer().stringWidth("Installed", "", 14.0f), expected);
        // Deletes the editor with it, which takes the live count back to zero.
        delete effect;
    }
    // The last editor emptied the font cache; the renderer reloads the font.
    EXPECT_NE(dynamic_cast<TrueTypeTextRenderer*>(&textRenderer()), nullptr);
    EXPECT_EQ(textRenderer().stringWidth("Installed", "", 14.0f), expected);
    CBitmap target(120, 30);
    textRenderer().drawString(target, wholeOf(target), 2.0f, 15.0f, "Installed", "", 14.0f, kWhite);
    EXPECT_FALSE(inkOf(target).empty());
    // Leaves no installed renderer behind for the tests that follow.
    setTextRenderer(nullptr);
}

// The folder named by QV_LOG_DIR, or the test framework's temporary folder if that is unset or
// empty. The folder is created if needed; create_directories throws when it cannot be.
std::string logFolder() {
    const char* configured = std::getenv("QV_LOG_DIR");
    std::string folder = configured && *configured ? configured : ::testing::TempDir();
    std::filesystem::create_directories(folder);
    return folder;
}

// The kit's text controls drawn with the renderer installed: every text inside its box and
// centred in it, written as a picture for a person to look at.
TEST_F(TextRendering, KitControlsShowTheirTextWholeAndCentredInTheirBoxes) {
    // The installed pointer refers to the fixture's member, so it has to be withdrawn before the
    // fixture is destroyed.
    setTextRenderer(&renderer);
    struct Row {
        float height;
        float fontSize;
    };
    const Row rows[] = {{16, 10}, {18, 12}, {20, 12}, {22, 14}, {26, 16}, {30, 20}};
    // Kind 2 has no constant of its own: it is the option menu in the last branch below.
    constexpr int kLabel = 0, kEdit = 1, kCount = 3;
    constexpr float kColumn = 170, kTop = 10;
    // The height is still 0 here; it is set once the rows have been laid out.
    CFrame frame(CRect(0, 0, 4 + kCount * kColumn, 0), nullptr, nullptr);
    struct Placed {
        CParamDisplay* view;
        CRect rect;
        float fontSize;
    };
    std::vector<Placed> placed;
    float y = kTop;
    for (const Row& row : rows) {
        for (int kind = 0; kind < kCount; ++kind) {
            // Boxes are 160 wide with gaps of 10: the first runs from 4 to 164, the second starts
            // at 174.
            const CRect rect(4 + kind * kColumn, y, (kind + 1) * kColumn - 6, y + row.height);
            CParamDisplay* view = nullptr;
            if (kind == kLabel) {
                view = new CTextLabel(rect, "PART MIXER", nullptr, kNoFrame);
            } else if (kind == kEdit) {
                view = new CTextEdit(rect, nullptr, 1, "INIT SOUND", nullptr, kNoFrame);
            } else {
                auto* menu = new COptionMenu(rect, nullptr, 2, nullptr, nullptr, kNoFrame);
                // A menu shows its current entry, so it needs one added and selected before it has
                // any text to draw.
                menu->addEntry("SAW WAVE");
                menu->setCurrent(0);
                view = menu;
            }
            view->setFontSize(row.fontSize);
            // Dark with a red of 30 against the text's 255; the ink search below relies on that
            // difference.
            view->setBackColor(CColor(30, 34, 40, 255));
            view->setFontColor(CColor(255, 255, 255, 255));
            frame.addView(view);
            placed.push_back({view, rect, row.fontSize});
        }
        y += row.height + 10;
    }
    // The rows add up to 132 plus six gaps of 10 and the top margin of 10, so the frame becomes
    // 514 by 202.
    frame.setSize(frame.getViewSize().getWidth(), y);
    CDIB picture(int(frame.getViewSize().getWidth()), int(y), false);
    {
        // The inner block ends the context before the picture is written and read.
        COffscreenContext context(&picture);
        frame.drawInto(&context);
    }
    // Withdrawn before the checks, because a failing ASSERT below leaves the test at once and
    // would skip it.
    setTextRenderer(nullptr);
    const std::string path = logFolder() + "/kit_text_controls.png";
    // Written before the checks too, so the picture is there to look at when one of them fails.
    EXPECT_TRUE(writePng(picture, path)) << path;
    std::printf("kit text controls: %s\n", path.c_str());

    for (const Placed& p : placed) {
        SCOPED_TRACE(std::string(p.view->getText()) + " at " + std::to_string(p.rect.top) +
                     ", size " + std::to_string(p.fontSize));
        InkBox ink;
        for (int py = int(p.rect.top); py < int(p.rect.bottom); ++py)
            for (int px = int(p.rect.left); px < int(p.rect.right); ++px) {
                // The picture is opaque, so alpha cannot tell text from background. Red above the
                // background's 30 serves as the ink's weight instead, from 1 to 225.
                const int red = int(picture.getPixel(px, py) >> 16 & 0xFF) - 30;
                if (red <= 0) continue;
                ink.left = std::min(ink.left, px);
                ink.right = std::max(ink.right, px);
                ink.top = std::min(ink.top, py);
                ink.bottom = std::max(ink.bottom, py);
                ink.alphaSum += red;
                // Column moments are not summed here, so only centreRow() of this box may be used.
                ink.rowMoment += double(red) * py;
            }
        ASSERT_FALSE(ink.empty());
        // Whole: a free row above and below the capitals, none cut by the box.
        EXPECT_GT(ink.top, int(p.rect.top));
        // The box's last row is bottom - 1, so ink there would leave no free row.
        EXPECT_LT(ink.bottom, int(p.rect.bottom) - 1);
        // Capitals of Open Sans centre 0.023 size below the line box's centre; the whole-pixel
        // ascent and the rounded baseline move them up to a pixel higher.
        const double centre = (p.rect.top + p.rect.bottom) / 2.0 + 0.023 * p.fontSize;
        // The first row's box runs from 10 to 26 at size 10, so its centre is expected at 18 +
        // 0.23 = 18.23. The middle of the ink's edges and its weighted mean row must both be near
        // it.
        EXPECT_NEAR((ink.top + ink.bottom + 1) / 2.0, centre, 1.5);
        EXPECT_NEAR(ink.centreRow(), centre, 1.5);
    }
}

// The icons the widgets draw from the merged Montserrat Bold, each with its caption, written as
// one PNG into the log folder so that a person can look at them.
struct Icon {
    std::uint32_t codePoint;
    // Drawn under the icon in the same merged font, so that font needs plain letters and digits
    // too.
    const char* caption;
};

const Icon kIcons[] = {
    {0x0103, "link"},         {0x0104, "bypass"},       {0x010A, "menu mark"},
    {0x010B, "heading mark"}, {0x0112, "mask off"},     {0x0113, "mask on"},
    {0x0145, "listen off"},   {0x0146, "listen low"},   {0x0147, "listen high"},
    {0xF0C7, "save bank"},    {0xF0CA, "section menu"}, {0xF0CB, "request bank"},
    {0xF0CC, "send bank"},    {0xF0CD, "check mark"},   {0xF114, "load bank"},
    {0xF129, "info"},         {0x0189, "logo left"},    {0x018A, "logo right"},
    {0x2026, "ellipsis"},     {0x2192, "listen arrow"},
};

// Encodes code points from 0x80 to 0xFFFF, which covers the table. 0x0103 becomes C4 83 and 0xF0C7
// becomes EF 83 87. Below 0x80 the two-byte form would be overlong, and above 0xFFFF a fourth byte
// would be needed.
std::string utf8Of(std::uint32_t cp) {
    std::string s;
    if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
    } else {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
    }
    s += char(0x80 | (cp & 0x3F));
    return s;
}

TEST_F(TextRendering, TheMergedIconsAllHaveInkAndAreWrittenAsOnePicture) {
    // Replaces the Open Sans table that SetUp registered; TearDown clears this one in turn.
    useFonts(&mergedFontTestResources());
    TrueTypeFont* font = getTrueTypeFont("Montserrat-Bold");
    ASSERT_NE(font, nullptr);
    constexpr int kColumns = 4, kCellWidth = 170, kCellHeight = 96;
    // Rounded up so that a last row that is not full still gets its place: 20 icons in 4 columns
    // need (20 + 3) / 4 = 5 rows.
    constexpr int kRows = (int(std::size(kIcons)) + kColumns - 1) / kColumns;
    CDIB sheet(kColumns * kCellWidth, kRows * kCellHeight, false);
    sheet.fill(0xFFFFFFFFu);
    // Takes over the bitmap and deletes it after blending. The ASSERT leaves only the lambda, not
    // the test, so the loop goes on after a failure.
    auto place = [&](CDIB* text, int centreX, int top) {
        ASSERT_NE(text, nullptr);
        std::unique_ptr<CDIB> owned(text);
        const int left = centreX - text->getWidth() / 2;
        text->blendTintedTo(&sheet, {left, top, left + text->getWidth(), top + text->getHeight()},
                            {0, 0}, 0xFFFFFF);
    };
    for (std::size_t i = 0; i < std::size(kIcons); ++i) {
        const Icon& icon = kIcons[i];
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", unsigned(icon.codePoint));
        SCOPED_TRACE(code);
        const std::string glyph = utf8Of(icon.codePoint);
        // Mapped, so not drawn as the missing-glyph box.
        EXPECT_NE(stbtt_FindGlyphIndex(&font->info, int(icon.codePoint)), 0);
        // A raw pointer that has to reach place() to be freed, so the checks after the null test
        // are EXPECTs, which do not return early.
        CDIB* drawn = createTextBitmap(font, glyph.c_str(), 44.0f, 0xFF202020u, 0, 0.0f, 0.0f);
        ASSERT_NE(drawn, nullptr);
        EXPECT_FALSE(inkOf(*drawn).empty());
        // At least twenty fully covered pixels' worth of alpha, so a few faint specks do not pass
        // for an icon.
        EXPECT_GT(inkOf(*drawn).alphaSum, 255.0 * 20);
        // Icon 5 falls in column 1 of row 1, its cell starting at (170, 96). The icon sits 6 rows
        // into the cell and the caption 68.
        const int cellX = int(i % kColumns) * kCellWidth, cellY = int(i / kColumns) * kCellHeight;
        place(drawn, cellX + kCellWidth / 2, cellY + 6);
        const std::string caption = std::string(code) + " " + icon.caption;
        place(createTextBitmap(font, caption.c_str(), 13.0f, 0xFF505050u, 0, 0.0f, 0.0f),
              cellX + kCellWidth / 2, cellY + 68);
    }
    const std::string path = logFolder() + "/merged_icons.png";
    EXPECT_TRUE(writePng(sheet, path)) << path;
    std::printf("merged icons: %s\n", path.c_str());
}

}  // namespace
