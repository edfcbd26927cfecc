// The OpenGL context's batching: consecutive primitives of one kind (quads of one texture, small
// bitmaps sharing an atlas texture, untextured fills, lines of one width) go to GL as one draw
// call whatever their colours and opacities; anything of another kind in between ends the batch;
// and the picture is the one drawn operation by operation, each bitmap from its own texture.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "GlFixture.h"

namespace {

using gltest::GlFixture;
using gltest::inkIn;
using gltest::rgb;

using GlBatching = GlFixture;

// The pixels of the top-left width x height whose colours differ between the two pictures.
int differingPixels(const CDIB& a, const CDIB& b, int width, int height) {
    int different = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) different += rgb(a.getPixel(x, y)) != rgb(b.getPixel(x, y));
    return different;
}

// A strip of two 10 x 16 key faces (white and black with a grey edge; opaque, with alpha bytes
// of 0 inside the white key as some opaque pictures have), a label, a frame corner and a
// snapped picture of two texels per point, as an editor draws them.
struct Bitmaps {
    Bitmaps() : keys(20, 16, false), label(24, 8, true), corner(4, 4, true), snapped(9, 7, true) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool edge = x % 10 == 0 || y == 15;
                keys.setPixel(x, y, edge ? 0xFF808080u : (x < 10 ? 0x00F0F0F0u : 0xFF202020u));
            }
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 24; ++x)
                label.setPixel(x, y, (x + y) % 3 == 0 ? 0xFFFFC040u : 0x40102030u);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) corner.setPixel(x, y, x + y < 3 ? 0u : 0xC0A0A0A0u);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
                snapped.setPixel(x, y, 0xFF000000u | std::uint32_t(x * 28) << 16 | (y * 36u));
        snapped.setScale(2.0f);
        snapped.setSnapToPixels(1);
        snapped.setSnapOutward(1);
    }
    CDIB keys;
    CDIB label;
    CDIB corner;
    CDIB snapped;
};

// The scene: a panel, 14 keys from the strip, a label drawn four times, four frame corners at
// half opacity, part of the label scaled, a corner stretched (sampled far beyond its edge: its
// own texture), the snapped picture at a fractional place, a line of text, ended by a rect over
// part of it. (Where a pixel's centre falls exactly on a texel edge, as when a picture is drawn
// at half its texels, a lone texture's coordinates divided by its size may round to either
// texel; an atlas's side is a power of two and takes the exact one: the scene has no such
// place.) afterEach runs after every drawing operation. Answers the draw calls the batched
// context should need.
int drawScene(CGLContext& context, Bitmaps& b, const TrueTypeFont* font,
              const std::function<void()>& afterEach) {
    context.setFillColor(CColor(30, 40, 60));
    context.drawRect(CRect(2.0f, 2.0f, 198.0f, 118.0f), kDrawFilled);
    afterEach();
    for (int i = 0; i < 14; ++i) {
        const float x = 4.0f + float(i) * 11.0f;
        const CPoint source(float((i % 7 == 1 || i % 7 == 4) ? 10 : 0), 0.0f);
        context.drawBitmapTexture(&b.keys, CRect(x, 10.0f, x + 10.0f, 26.0f), source, 1.0f, 255,
                                  1.0f);
        afterEach();
    }
    for (int i = 0; i < 4; ++i) {
        const float y = 34.0f + float(i) * 10.0f;
        context.drawBitmap(b.label, CRect(10.0f, y, 34.0f, y + 8.0f));
        afterEach();
    }
    const CPoint corners[] = {{60.0f, 34.0f}, {120.0f, 34.0f}, {60.0f, 70.0f}, {120.0f, 70.0f}};
    for (const CPoint& c : corners) {
        context.drawBitmapTexture(&b.corner, CRect(c.x, c.y, c.x + 4.0f, c.y + 4.0f), CPoint(),
                                  1.0f, 128, 1.0f);
        afterEach();
    }
    // 1.5 texels per point from a quarter texel in, as tiled faces are drawn.
    context.drawBitmapTexture(&b.label, CRect(140.0f, 34.0f, 152.0f, 39.0f), CPoint(1.25f, 0.0f),
                              1.5f, 255, 1.0f);
    afterEach();
    context.drawBitmapTexture(&b.corner, CRect(150.0f, 50.0f, 154.0f, 70.0f), CPoint(), 1.0f, 255,
                              1.0f);
    afterEach();
    // One pixel wider and taller than the corner: its last column and row sampled twice.
    context.drawBitmapTexture(&b.corner, CRect(180.0f, 60.0f, 185.0f, 65.0f), CPoint(), 1.0f, 255,
                              1.0f);
    afterEach();
    // At twice the device pixels, where its texels are pixels.
    context.setDrawScale(2.0f);
    context.drawBitmap(b.snapped, CRect(85.3f, 20.6f, 89.8f, 24.1f));
    context.setDrawScale(1.0f);
    afterEach();
    context.drawFontString("KEYS 1-14", CPoint(40.0f, 80.0f), font, 0xFFFFFFFFu, 14.0f, 0);
    afterEach();
    // Over the keys and a label, clipped: the batches before it are drawn first.
    context.setClipRect(CRect(0.0f, 0.0f, 100.0f, 100.0f));
    context.setFillColor(CColor(200, 0, 0, 128));
    context.drawRect(CRect(30.0f, 20.0f, 130.0f, 40.0f), kDrawFilled);
    afterEach();
    context.resetClipRect();
    // panel, the atlas's quads, the stretched corner, the atlas's again, text, rect
    return 6;
}

TEST_F(GlBatching, SmallBitmapsOfAFrameAreOneDrawCallAndThePictureIsUnchanged) {
    Bitmaps bitmaps;
    // Operation by operation, each bitmap from its own texture, as before batching.
    context_->setUseAtlases(false);
    const std::uint64_t before = glDrawCallCount();
    drawScene(*context_, bitmaps, font_, [] { flushGlDrawing(); });
    const std::uint64_t unbatched = glDrawCallCount() - before;
    const std::unique_ptr<CDIB> expected = gl_->readPixels();

    context_->releaseTextures();
    context_->setUseAtlases(true);
    for (CDIB* b : {&bitmaps.keys, &bitmaps.label, &bitmaps.corner, &bitmaps.snapped})
        b->setDirty(true);
    gl_->beginFrame(0xFF000000u);
    const std::uint64_t start = glDrawCallCount();
    const int calls = drawScene(*context_, bitmaps, font_, [] {});
    flushGlDrawing();
    const std::uint64_t batched = glDrawCallCount() - start;
    EXPECT_EQ(unbatched, 1u + 14u + 4u + 4u + 4u + 1u + 1u);
    EXPECT_EQ(batched, std::uint64_t(calls));
    EXPECT_EQ(context_->atlasPageCount(), 1u);

    const CDIB& got = picture();
    EXPECT_EQ(differingPixels(got, *expected, kWidth, kHeight), 0);
    // The scene is there: keys (the white one opaque), labels, the stretched corner's edge
    // repeated, the snapped picture and the translucent rect over them.
    EXPECT_EQ(rgb(got.getPixel(6, 12)), 0xF0F0F0u);
    EXPECT_EQ(rgb(got.getPixel(17, 12)), 0x202020u);
    EXPECT_EQ(rgb(got.getPixel(152, 65)), 0xA7AAAFu);  // 0xC0A0A0A0 over the panel
    EXPECT_EQ(rgb(got.getPixel(184, 64)), 0xA7AAAFu);
    EXPECT_GT(inkIn(got, 170, 41, 179, 48), 50);
    EXPECT_GT(inkIn(got, 40, 80, 120, 100), 0);
}

// What ends a batch and what does not.
TEST_F(GlBatching, OnlyAChangeOfKindEndsTheBatch) {
    Bitmaps b;
    CDIB wide(600, 4, true);  // wider than an atlas takes
    wide.fill(0xFF30C030u);
    auto quad = [&](CDIB& bitmap, float x, int alpha = 255) {
        context_->drawBitmapTexture(&bitmap, CRect(x, 50.0f, x + 4.0f, 54.0f), CPoint(), 1.0f,
                                    alpha, 1.0f);
    };
    auto fill = [&](const CColor& colour, float x) {
        context_->setFillColor(colour);
        context_->drawRect(CRect(x, 10.0f, x + 3.0f, 13.0f), kDrawFilled);
    };
    auto line = [&](const CColor& colour, float x) {
        context_->setFrameColor(colour);
        context_->moveTo(CPoint(x, 20.0f));
        context_->lineTo(CPoint(x + 5.0f, 25.0f));
    };
    struct Case {
        const char* name;
        std::function<void()> draw;
        std::uint64_t calls;
    };
    const Case cases[] = {
        {"one texture, ten quads",
         [&] {
             for (int i = 0; i < 10; ++i) quad(b.corner, float(i) * 5.0f);
         },
         1},
        {"small bitmaps in turn share an atlas",
         [&] {
             for (int i = 0; i < 6; ++i) quad(i % 2 ? b.label : b.corner, float(i) * 5.0f);
         },
         1},
        {"opacities in turn",
         [&] {
             for (int i = 0; i < 4; ++i) quad(b.corner, float(i) * 5.0f, i % 2 ? 100 : 255);
         },
         1},
        {"a bitmap too wide for an atlas between small ones",
         [&] {
             quad(b.corner, 0.0f);
             quad(wide, 5.0f);
             quad(b.corner, 10.0f);
         },
         3},
        {"a bitmap sampled beyond its edge has its own texture",
         [&] {
             quad(b.corner, 0.0f);
             context_->drawBitmapTexture(&b.corner, CRect(5.0f, 50.0f, 25.0f, 54.0f), CPoint(),
                                         1.0f, 255, 1.0f);
             quad(b.corner, 30.0f);
         },
         3},
        {"fills of several colours",
         [&] {
             fill(CColor(255, 0, 0), 0.0f);
             fill(CColor(0, 255, 0, 128), 5.0f);
             fill(CColor(0, 0, 255), 10.0f);
         },
         1},
        {"lines of one width in several colours",
         [&] {
             line(CColor(255, 0, 0), 0.0f);
             line(CColor(0, 255, 0), 10.0f);
             oglDrawLine(context_.get(), 20.0f, 20.0f, 30.0f, 22.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f);
         },
         1},
        {"a wider line",
         [&] {
             line(CColor(255, 0, 0), 0.0f);
             context_->setLineWidth(3.0f);
             line(CColor(255, 0, 0), 10.0f);
             context_->setLineWidth(1.0f);
         },
         2},
        {"a fill, a line, a quad and text between one another",
         [&] {
             quad(b.corner, 0.0f);
             fill(CColor(255, 0, 0), 10.0f);
             oglDrawRect(context_.get(), CRect(20.0f, 10.0f, 25.0f, 15.0f), kDrawFilled,
                         CColor(0, 0, 255), CColor());
             quad(b.corner, 5.0f);
             line(CColor(0, 255, 0), 30.0f);
             context_->drawFontString("ab", CPoint(40.0f, 60.0f), font_, 0xFFFFFFFFu, 12.0f, 0);
             context_->drawFontString("cd", CPoint(60.0f, 60.0f), font_, 0xFF00FF00u, 12.0f, 0);
             quad(b.corner, 10.0f);
         },
         6},
        {"a stroked rect between fills",
         [&] {
             fill(CColor(255, 0, 0), 0.0f);
             context_->drawRect(CRect(10.0f, 10.0f, 14.0f, 14.0f), kDrawStroked);
             fill(CColor(255, 0, 0), 20.0f);
         },
         3},
        {"a clip change keeps the batch",
         [&] {
             quad(b.corner, 0.0f);
             context_->setClipRect(CRect(0.0f, 0.0f, 100.0f, 100.0f));
             quad(b.corner, 5.0f);
             context_->resetClipRect();
         },
         1},
        {"a released bitmap placed again",
         [&] {
             quad(b.corner, 0.0f);
             context_->releaseTexture(&b.corner);
             quad(b.corner, 5.0f);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gl_->beginFrame(0xFF000000u);
        const std::uint64_t start = glDrawCallCount();
        c.draw();
        flushGlDrawing();
        EXPECT_EQ(glDrawCallCount() - start, c.calls);
        flushGlDrawing();  // nothing waits: no call
        EXPECT_EQ(glDrawCallCount() - start, c.calls);
    }
}

// A bitmap whose pixels change while quads of it wait, or between its place in an atlas and a
// texture of its own: each quad shows the pixels as they were when it was drawn.
TEST_F(GlBatching, EachQuadShowsTheBitmapAsItWasWhenDrawn) {
    CDIB patch(4, 4, false);
    const auto atlasQuad = [&](float x) {
        context_->drawBitmap(patch, CRect(x, 10.0f, x + 4.0f, 14.0f));
    };
    // Sampled well beyond its edge: from its own texture.
    const auto ownQuad = [&](float x) {
        context_->drawBitmapTexture(&patch, CRect(x, 10.0f, x + 4.0f, 24.0f), CPoint(), 1.0f, 255,
                                    1.0f);
    };
    const std::uint64_t start = glDrawCallCount();
    patch.fill(0xFF00FF00u);
    atlasQuad(10.0f);
    patch.fill(0xFF0000FFu);
    atlasQuad(20.0f);  // in the atlas again: the waiting quad is drawn first
    ownQuad(30.0f);
    patch.fill(0xFFFF0000u);
    ownQuad(40.0f);
    atlasQuad(50.0f);  // the atlas's copy is the blue one: placed anew
    patch.fill(0xFFFFFFFFu);
    atlasQuad(60.0f);
    ownQuad(70.0f);  // its own texture has the red pixels
    const CDIB& p = picture();
    EXPECT_EQ(rgb(p.getPixel(12, 12)), 0x00FF00u);
    EXPECT_EQ(rgb(p.getPixel(22, 12)), 0x0000FFu);
    EXPECT_EQ(rgb(p.getPixel(32, 20)), 0x0000FFu);
    EXPECT_EQ(rgb(p.getPixel(42, 20)), 0xFF0000u);
    EXPECT_EQ(rgb(p.getPixel(52, 12)), 0xFF0000u);
    EXPECT_EQ(rgb(p.getPixel(62, 12)), 0xFFFFFFu);
    EXPECT_EQ(rgb(p.getPixel(72, 20)), 0xFFFFFFu);
    EXPECT_LE(glDrawCallCount() - start, 7u);
}

// A scale change discards the baked fonts (and their textures) while glyphs of one may wait:
// they are drawn first, as they were.
TEST_F(GlBatching, GlyphsWaitingWhenTheFontsGoAreDrawnFirst) {
    const auto text = [&] {
        context_->drawFontString("Batch 42", CPoint(20.0f, 40.0f), font_, 0xFFFFD020u, 16.0f, 0);
    };
    text();
    const std::unique_ptr<CDIB> expected = gl_->readPixels();
    ASSERT_GT(inkIn(*expected, 20, 40, 120, 70), 30);

    gl_->beginFrame(0xFF000000u);
    text();
    context_->setDrawScale(2.0f);
    context_->setDrawScale(1.0f);
    const CDIB& got = picture();
    EXPECT_EQ(differingPixels(got, *expected, kWidth, kHeight), 0);
}

// More small bitmaps than the atlases hold: what waits is drawn, the atlases are emptied and
// the rest placed anew; every bitmap shows its own colour.
TEST_F(GlBatching, FullAtlasesAreEmptiedAndEveryBitmapStillShows) {
    // 500 x 120 boxes: sixteen to an atlas of 1024, four atlases at most.
    constexpr int kCount = 70;
    std::vector<std::unique_ptr<CDIB>> bitmaps;
    const auto colourOf = [](int i) {
        return 0xFF000000u | std::uint32_t(40 + i * 3) << 16 | std::uint32_t(255 - i * 3) << 8 |
               std::uint32_t(i % 2 ? 0xFF : 0x20);
    };
    for (int i = 0; i < kCount; ++i) {
        bitmaps.push_back(std::make_unique<CDIB>(500, 120, false));
        bitmaps.back()->fill(colourOf(i));
    }
    const auto at = [](int i) { return CPoint(float(i % 35) * 5.0f, float(i / 35) * 10.0f); };
    for (int i = 0; i < kCount; ++i) {
        const CPoint p = at(i);
        context_->drawBitmap(*bitmaps[std::size_t(i)], CRect(p.x, p.y, p.x + 4.0f, p.y + 4.0f));
    }
    const CDIB& picture = this->picture();
    for (int i = 0; i < kCount; ++i) {
        const CPoint p = at(i);
        EXPECT_EQ(rgb(picture.getPixel(int(p.x) + 2, int(p.y) + 2)), rgb(colourOf(i))) << i;
    }
    if (context_->atlasPageCount() == 4u) {
        EXPECT_EQ(context_->atlasResets(), 1u);
    }
}

}  // namespace
