// The OpenGL context's batching of bitmap quads: consecutive quads of one texture at one opacity
// go to GL as one draw call, anything else in between ends the batch, and the picture is the
// one drawn quad by quad.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "GlFixture.h"

namespace {

using gltest::GlFixture;
using gltest::inkIn;
using gltest::rgb;

using GlBatching = GlFixture;

// A strip of two 10 x 16 key faces (white and black with a grey edge), a label and a frame
// corner, as an editor draws them.
struct Bitmaps {
    Bitmaps() : keys(20, 16, false), label(24, 8, true), corner(4, 4, true) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool edge = x % 10 == 0 || y == 15;
                keys.setPixel(x, y, edge ? 0xFF808080u : (x < 10 ? 0xFFF0F0F0u : 0xFF202020u));
            }
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 24; ++x)
                label.setPixel(x, y, (x + y) % 3 == 0 ? 0xFFFFC040u : 0x40102030u);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) corner.setPixel(x, y, x + y < 3 ? 0u : 0xC0A0A0A0u);
    }
    CDIB keys;
    CDIB label;
    CDIB corner;
};

// The scene: a panel, 14 keys from the strip, a label drawn four times, four frame corners at
// half opacity and a line of text, ended by a rect over part of it. afterEach runs after every
// drawing operation. Answers the number of runs of consecutive same-texture, same-opacity quads
// plus the other drawing operations (what the batched context should need as draw calls).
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
    context.drawFontString("KEYS 1-14", CPoint(40.0f, 80.0f), font, 0xFFFFFFFFu, 14.0f, 0);
    afterEach();
    // Over the keys and a label, clipped: the batches before it are drawn first.
    context.setClipRect(CRect(0.0f, 0.0f, 100.0f, 100.0f));
    context.setFillColor(CColor(200, 0, 0, 128));
    context.drawRect(CRect(30.0f, 20.0f, 130.0f, 40.0f), kDrawFilled);
    afterEach();
    context.resetClipRect();
    // panel, keys, labels, corners, text, rect
    return 6;
}

TEST_F(GlBatching, ConsecutiveQuadsOfOneTextureAreOneDrawCallAndThePictureIsUnchanged) {
    Bitmaps bitmaps;
    // Quad by quad, as before batching.
    const std::uint64_t before = glDrawCallCount();
    drawScene(*context_, bitmaps, font_, [] { flushGlDrawing(); });
    const std::uint64_t unbatched = glDrawCallCount() - before;
    const std::unique_ptr<CDIB> expected = gl_->readPixels();

    gl_->beginFrame(0xFF000000u);
    const std::uint64_t start = glDrawCallCount();
    const int runs = drawScene(*context_, bitmaps, font_, [] {});
    flushGlDrawing();
    const std::uint64_t batched = glDrawCallCount() - start;
    EXPECT_EQ(unbatched, 1u + 14u + 4u + 4u + 1u + 1u);
    EXPECT_EQ(batched, std::uint64_t(runs));

    const CDIB& got = picture();
    int different = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            different += rgb(got.getPixel(x, y)) != rgb(expected->getPixel(x, y));
    EXPECT_EQ(different, 0);
    // The scene is there: keys, labels and the translucent rect over them.
    EXPECT_EQ(rgb(got.getPixel(6, 12)), 0xF0F0F0u);
    EXPECT_EQ(rgb(got.getPixel(17, 12)), 0x202020u);
    EXPECT_GT(inkIn(got, 40, 80, 120, 100), 0);
}

// What ends a batch: another texture, another opacity, other drawing, a re-upload of the
// batch's own texture (the quads before it keep the old pixels), the texture's release, and a
// flush.
TEST_F(GlBatching, EachChangeOfTextureOpacityOrDrawingEndsTheBatch) {
    Bitmaps b;
    auto quad = [&](CDIB& bitmap, float x, int alpha = 255) {
        context_->drawBitmapTexture(&bitmap, CRect(x, 50.0f, x + 4.0f, 54.0f), CPoint(), 1.0f,
                                    alpha, 1.0f);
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
        {"two textures in turn",
         [&] {
             for (int i = 0; i < 6; ++i) quad(i % 2 ? b.label : b.corner, float(i) * 5.0f);
         },
         6},
        {"a change of opacity",
         [&] {
             quad(b.corner, 0.0f);
             quad(b.corner, 5.0f);
             quad(b.corner, 10.0f, 100);
             quad(b.corner, 15.0f, 100);
         },
         2},
        {"a rect and a line between",
         [&] {
             quad(b.corner, 0.0f);
             context_->drawRect(CRect(10.0f, 10.0f, 12.0f, 12.0f), kDrawFilled);
             quad(b.corner, 5.0f);
             context_->moveTo(CPoint(0.0f, 0.0f));
             context_->lineTo(CPoint(5.0f, 5.0f));
             quad(b.corner, 10.0f);
         },
         5},
        {"a clip change keeps the batch",
         [&] {
             quad(b.corner, 0.0f);
             context_->setClipRect(CRect(0.0f, 0.0f, 100.0f, 100.0f));
             quad(b.corner, 5.0f);
             context_->resetClipRect();
         },
         1},
        {"released texture",
         [&] {
             quad(b.corner, 0.0f);
             context_->releaseTexture(&b.corner);
             quad(b.corner, 5.0f);
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t start = glDrawCallCount();
        c.draw();
        flushGlDrawing();
        EXPECT_EQ(glDrawCallCount() - start, c.calls);
        flushGlDrawing();  // nothing waits: no call
        EXPECT_EQ(glDrawCallCount() - start, c.calls);
    }

    // The batch's own bitmap redrawn after its pixels changed: the first quad keeps the old.
    gl_->beginFrame(0xFF000000u);
    CDIB patch(4, 4, false);
    patch.fill(0xFF00FF00u);
    const std::uint64_t start = glDrawCallCount();
    context_->drawBitmap(patch, CRect(10.0f, 10.0f, 14.0f, 14.0f));
    patch.fill(0xFF0000FFu);
    context_->drawBitmap(patch, CRect(20.0f, 10.0f, 24.0f, 14.0f));
    const CDIB& p = picture();
    EXPECT_EQ(glDrawCallCount() - start, 2u);
    EXPECT_EQ(rgb(p.getPixel(12, 12)), 0x00FF00u);
    EXPECT_EQ(rgb(p.getPixel(22, 12)), 0x0000FFu);
}

}  // namespace
