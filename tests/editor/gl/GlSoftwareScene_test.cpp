// One scene drawn by the OpenGL context and by the software context into a bitmap: fills and
// bitmaps must agree to a step of rounding, lines, frames and polygons nearly, texts in their
// ink box and coverage. Both pictures are always written (gl-scene.png, software-scene.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "GlFixture.h"

namespace {

using gltest::rgb;

// Larger than the fixture's 200 x 120 buffer, so the test makes its own GL context of this size.
constexpr int kSceneWidth = 320;
constexpr int kSceneHeight = 240;
constexpr float kTextSize = 16.0f;

// Half-open like the loops that walk it: right and bottom are the first column and row outside, so
// neighbouring areas may share an edge without counting a pixel twice.
struct Area {
    int left, top, right, bottom;
    int pixels() const { return (right - left) * (bottom - top); }
};

// Regions of the scene, each holding one kind of drawing (with a pixel of margin).
constexpr Area kFills{8, 8, 96, 64};
constexpr Area kBitmaps{200, 8, 312, 64};
constexpr Area kFrames{104, 8, 192, 64};
constexpr Area kLines{8, 72, 96, 136};
constexpr Area kPolygons{104, 72, 192, 136};
constexpr Area kPolyline{200, 72, 312, 136};
constexpr Area kAsciiText{8, 144, 312, 184};
constexpr Area kOtherText{8, 190, 312, 232};

constexpr const char* kAscii = "Mixer Level 42 (dB)";
// UTF-8 bytes. The literal is split before the "e" because a hex escape takes every hex digit that
// follows: "\x9Fe" would be read as one escape.
constexpr const char* kNonAscii =
    "Gr\xC3\xBC\xC3\x9F"
    "e \xE2\x80\x93 Ma\xC3\x9F";

// Colours are premultiplied when alpha is set. At x = 10, y = 10 the alpha is 75 and red is 100 *
// 75 / 255 = 29; without alpha, red stays 100.
std::unique_ptr<CDIB> gradientBitmap(bool alpha) {
    auto b = std::make_unique<CDIB>(40, 24, alpha);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            // With alpha, runs from 15 at x = 0 to 249 at x = 39, so it fits a byte and no column
            // is fully clear or fully opaque.
            const unsigned a = alpha ? std::uint32_t(x * 6 + 15) : 0u;  // noAlpha: alpha bytes 0
            const unsigned level = alpha ? a : 255u;
            const unsigned red = std::uint32_t(y * 10) * level / 255;
            const unsigned green = std::uint32_t(200) * level / 255;
            const unsigned blue = std::uint32_t(x * 6) * level / 255;
            b->setPixel(x, y, a << 24 | red << 16 | green << 8 | blue);
        }
    return b;
}

// The scene's shapes and bitmaps in kit calls; text is drawn by the caller's function.
void drawScene(CDrawContext& c, CDIB& withAlpha, CDIB& opaque,
               const std::function<void(const char*, CPoint, std::uint32_t)>& text) {
    // Fills: opaque, then translucent over it and over the background.
    c.setFillColor(CColor(220, 40, 30));
    c.drawRect(CRect(10.0f, 10.0f, 60.0f, 40.0f), kDrawFilled);
    c.setFillColor(CColor(30, 90, 250, 128));
    c.drawRect(CRect(40.0f, 25.0f, 94.0f, 62.0f), kDrawFilled);
    // Frames.
    c.setFrameColor(CColor(255, 255, 255));
    // Corners at half coordinates put the stroke through pixel centres; on whole coordinates it
    // would run along the border between two pixels, where renderers may choose different sides.
    c.drawRect(CRect(106.5f, 10.5f, 150.5f, 40.5f), kDrawStroked);
    c.setFillColor(CColor(0, 160, 80));
    c.setFrameColor(CColor(250, 250, 0));
    c.drawRect(CRect(140.5f, 30.5f, 189.5f, 61.5f), kDrawFilledAndStroked);
    // Bitmaps with and without alpha, over a grey patch so the blend shows.
    c.setFillColor(CColor(128, 128, 128));
    c.drawRect(CRect(200.0f, 10.0f, 310.0f, 62.0f), kDrawFilled);
    c.drawBitmap(withAlpha, CRect(204.0f, 14.0f, 244.0f, 38.0f));
    c.drawBitmap(opaque, CRect(250.0f, 30.0f, 290.0f, 54.0f));
    // Lines.
    c.setFrameColor(CColor(255, 200, 100));
    c.moveTo(CPoint(10.5f, 74.5f));
    c.lineTo(CPoint(90.5f, 74.5f));
    c.moveTo(CPoint(12.5f, 80.5f));
    c.lineTo(CPoint(88.5f, 130.5f));
    c.moveTo(CPoint(50.5f, 80.5f));
    c.lineTo(CPoint(50.5f, 132.5f));
    // Polygons: filled, stroked.
    c.setFillColor(CColor(200, 60, 200));
    const CPoint triangle[] = {{106.0f, 74.0f}, {150.0f, 78.0f}, {120.0f, 130.0f}};
    c.drawPolygon(triangle, 3, kDrawFilled);
    c.setFrameColor(CColor(100, 255, 255));
    const CPoint diamond[] = {
        {170.5f, 76.5f}, {188.5f, 102.5f}, {170.5f, 128.5f}, {152.5f, 102.5f}};
    c.drawPolygon(diamond, 4, kDrawStroked);
    // A polyline partly outside the clip.
    c.setClipRect(CRect(200.0f, 72.0f, 300.0f, 136.0f));
    c.setFrameColor(CColor(255, 255, 255));
    // Each lineTo starts where the previous one ended, even outside the clip; the last returns to
    // the first point and closes the outline.
    c.moveTo(CPoint(210.5f, 80.5f));
    c.lineTo(CPoint(320.5f, 90.5f));
    c.lineTo(CPoint(310.5f, 130.5f));
    c.lineTo(CPoint(220.5f, 126.5f));
    c.lineTo(CPoint(210.5f, 80.5f));
    c.resetClipRect();
    // Texts.
    text(kAscii, CPoint(10.0f, 150.0f), 0xFFFFFFFFu);
    text(kNonAscii, CPoint(10.0f, 196.0f), 0xFFFFE080u);
}

struct Difference {
    int pixels = 0;     // pixels differing by more than 1 in a channel
    int worstStep = 0;  // the largest channel difference
};

// Both pictures must contain the whole area. Alpha is ignored. For 0x102030 against 0x102231 the
// channel steps are 0, 2 and 1: the pixel's step is 2, and it is counted.
Difference compare(const CDIB& a, const CDIB& b, const Area& area) {
    Difference d;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const std::uint32_t pa = rgb(a.getPixel(x, y)), pb = rgb(b.getPixel(x, y));
            int step = 0;
            for (int shift : {0, 8, 16})
                step =
                    std::max(step, std::abs(int((pa >> shift) & 0xFF) - int((pb >> shift) & 0xFF)));
            d.worstStep = std::max(d.worstStep, step);
            d.pixels += step > 1;
        }
    return d;
}

struct Ink {
    Area box{0, 0, 0, 0};
    double coverage = 0.0;  // the sum of the largest channel, in whole pixels
};

Ink inkOf(const CDIB& p, const Area& area) {
    Ink ink;
    // Starts inside out so that the first inked pixel sets all four sides. Without ink it stays
    // so, with left at the area's right edge.
    ink.box = {area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const std::uint32_t c = rgb(p.getPixel(x, y));
            const int level = int(std::max({c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF}));
            if (level == 0) continue;
            ink.coverage += level / 255.0;
            ink.box.left = std::min(ink.box.left, x);
            ink.box.top = std::min(ink.box.top, y);
            ink.box.right = std::max(ink.box.right, x + 1);
            ink.box.bottom = std::max(ink.box.bottom, y + 1);
        }
    return ink;
}

class GlAgainstSoftware : public gltest::GlFixture {};

TEST_F(GlAgainstSoftware, OneSceneDrawnByBoth) {
    // The context goes before the GL context that holds its textures. The font from SetUp is kept
    // and serves both renderers.
    context_.reset();
    gl_.reset();  // one context current at a time
    gl_ = std::make_unique<GlTestContext>(kSceneWidth, kSceneHeight);
    ASSERT_TRUE(gl_->usable()) << gl_->skipReason();
    context_ = std::make_unique<CGLContext>(nullptr, font_);
    context_->setClipRect(CRect(0.0f, 0.0f, float(kSceneWidth), float(kSceneHeight)));
    gl_->beginFrame(0xFF000000u);

    const auto withAlpha = gradientBitmap(true);
    const auto opaque = gradientBitmap(false);
    drawScene(*context_, *withAlpha, *opaque,
              [&](const char* text, CPoint at, std::uint32_t colour) {
                  context_->drawFontString(text, at, font_, colour, kTextSize, 0);
              });
    // The reference is to the fixture's last picture and holds until picture() is called again.
    const CDIB& gl = picture();

    CDIB software(kSceneWidth, kSceneHeight, true);
    // The same opaque black the GL frame begins with, so untouched pixels agree and inkOf counts
    // only what was drawn.
    software.fill(0xFF000000u);
    CDrawContext kit(&software);
    // The software side renders each text to a bitmap and draws it at its own size with its
    // top-left corner at the given point, which the GL text is expected to match.
    drawScene(kit, *withAlpha, *opaque, [&](const char* text, CPoint at, std::uint32_t colour) {
        std::unique_ptr<CDIB> bitmap(
            createTextBitmap(font_, text, kTextSize, colour, 0, 0.0f, 0.0f));
        // Leaves only this lambda: the scene goes on without the text, and the coverage check
        // below then fails as well.
        ASSERT_NE(bitmap, nullptr);
        kit.drawBitmap(*bitmap, CRect(at, float(bitmap->getWidth()), float(bitmap->getHeight())));
    });

    CDIB glPicture(kSceneWidth, kSceneHeight, false);  // written opaque
    // Copies all rows at once, which relies on equal sizes and four bytes per pixel with no
    // padding between rows.
    std::memcpy(glPicture.getPixels(), gl.getPixels(), std::size_t(kSceneWidth) * kSceneHeight * 4);
    software.setNoAlpha(true);
    // Written before the comparisons, so the two pictures are there to look at when one fails.
    EXPECT_NE(writeGlTestPicture(glPicture, "gl-scene.png"), "");
    EXPECT_NE(writeGlTestPicture(software, "software-scene.png"), "");

    for (const auto& [name, area] : {std::pair{"fills", kFills}, std::pair{"bitmaps", kBitmaps}}) {
        const Difference d = compare(gl, software, area);
        EXPECT_LE(d.worstStep, 1) << name << ": " << d.pixels << " pixels differ";
    }
    for (const auto& [name, area] :
         {std::pair{"frames", kFrames}, std::pair{"lines", kLines},
          std::pair{"polygons", kPolygons}, std::pair{"polyline", kPolyline}}) {
        const Difference d = compare(gl, software, area);
        // Edge pixels may fall differently, so 2 percent of the area may differ by any amount: for
        // frames, 88 * 56 = 4928 pixels allow 98.
        EXPECT_LE(d.pixels, area.pixels() * 2 / 100) << name;
        // Two empty pictures would agree, so the software one must hold some ink.
        EXPECT_GT(inkOf(software, area).coverage, 20.0) << name << " drew nothing";
    }
    for (const auto& [name, area] :
         {std::pair{"ASCII text", kAsciiText}, std::pair{"other text", kOtherText}}) {
        const Ink a = inkOf(gl, area), b = inkOf(software, area);
        EXPECT_GT(b.coverage, 50.0) << name;
        EXPECT_NEAR(a.box.left, b.box.left, 1) << name;
        EXPECT_NEAR(a.box.top, b.box.top, 1) << name;
        EXPECT_NEAR(a.box.right, b.box.right, 1) << name;
        EXPECT_NEAR(a.box.bottom, b.box.bottom, 1) << name;
        // Glyph edges may be smoothed differently, so texts are not compared pixel by pixel: each
        // side of the box may move by one pixel and the total ink by 5 percent.
        EXPECT_NEAR(a.coverage, b.coverage, b.coverage * 0.05) << name;
    }
}

}  // namespace
