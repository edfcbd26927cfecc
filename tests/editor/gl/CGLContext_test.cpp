// The OpenGL drawing context on a real GL: clipping, the texture cache, text paths and scales.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "GlFixture.h"
#include "editor/BakedFont.h"
#include "kit/gui/CFrame.h"

namespace {

using gltest::GlFixture;
using gltest::inkIn;
using gltest::rgb;

using GlContext = GlFixture;

TEST_F(GlContext, FramelessContextClipsToItsDefaultArea) {
    const CRect clip = context_->getClipRect();
    EXPECT_EQ(clip.left, 0.0f);
    EXPECT_EQ(clip.top, 0.0f);
    EXPECT_EQ(clip.right, 1000.0f);
    EXPECT_EQ(clip.bottom, 1000.0f);
    // Not limited by any target: a clip beyond the default area is kept as asked.
    context_->setOffset(CPoint(5.0f, 3.0f));
    context_->setClipRect(CRect(-20.0f, -10.0f, 2000.0f, 1500.5f));
    const CRect wide = context_->getClipRect();
    EXPECT_EQ(wide.left, -20.0f);
    EXPECT_EQ(wide.bottom, 1500.5f);

    // Over a frame: the frame's area, also after a reset.
    CFrame frame(CRect(0.0f, 0.0f, 300.0f, 200.0f), nullptr, nullptr);
    CGLContext framed(&frame, font_);
    framed.setClipRect(CRect(5.0f, 5.0f, 10.0f, 10.0f));
    framed.resetClipRect();
    const CRect whole = framed.getClipRect();
    EXPECT_EQ(whole.right, 300.0f);
    EXPECT_EQ(whole.bottom, 200.0f);
}

TEST_F(GlContext, HalfClippedRectFillsOnlyTheInside) {
    context_->setOffset(CPoint(5.0f, 3.0f));
    context_->setClipRect(CRect(10.0f, 10.0f, 50.0f, 50.0f));  // device (15, 13)-(55, 53)
    context_->setFillColor(CColor(255, 0, 0));
    context_->drawRect(CRect(30.0f, 30.0f, 70.0f, 70.0f), kDrawFilled);  // device (35, 33)-(75, 73)
    const CDIB& p = picture();
    EXPECT_EQ(inkIn(p, 35, 33, 55, 53), 20 * 20);
    EXPECT_EQ(inkIn(p, 0, 0, kWidth, kHeight), 20 * 20);
    EXPECT_EQ(rgb(p.getPixel(35, 33)), 0xFF0000u);
    EXPECT_EQ(rgb(p.getPixel(54, 52)), 0xFF0000u);
}

TEST_F(GlContext, TranslucentFillsArePremultiplied) {
    gl_->beginFrame(0xFFFFFFFFu);
    context_->setFillColor(CColor(0, 0, 255, 128));
    context_->drawRect(CRect(10.0f, 10.0f, 20.0f, 20.0f), kDrawFilled);
    const CPoint triangle[] = {{40.0f, 10.0f}, {80.0f, 10.0f}, {40.0f, 50.0f}};
    context_->drawPolygon(triangle, 3, kDrawFilled);
    const CDIB& p = picture();
    // Half of white and half of blue: (127, 127, 255) within a step of rounding.
    for (const auto& [x, y] : {std::pair{15, 15}, std::pair{45, 15}}) {
        const std::uint32_t c = p.getPixel(x, y);
        EXPECT_NEAR(int((c >> 16) & 0xFF), 127, 1) << x;
        EXPECT_NEAR(int((c >> 8) & 0xFF), 127, 1) << x;
        EXPECT_EQ(int(c & 0xFF), 255) << x;
    }

    // Baked text in a half-transparent white over black: at most half bright.
    gl_->beginFrame(0xFF000000u);
    context_->drawFontString("MW", CPoint(10.0f, 10.0f), font_, 0x80FFFFFFu, 30.0f, 0);
    const CDIB& text = picture();
    int brightest = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            brightest = std::max(brightest, int(text.getPixel(x, y) & 0xFF));
    EXPECT_NEAR(brightest, 128, 1);
}

TEST_F(GlContext, PolygonWithACornerOutsideTheClipDrawsNothing) {
    context_->setOffset(CPoint(10.0f, 0.0f));
    context_->setClipRect(CRect(0.0f, 0.0f, 100.0f, 100.0f));
    context_->setFillColor(CColor(0, 255, 0));
    struct Case {
        const char* name;
        CPoint apex;
        bool drawn;
    };
    const Case cases[] = {
        {"apex below the clip", {50.0f, 100.5f}, false},
        {"apex on the clip's edge (inside)", {50.0f, 100.0f}, true},
        {"apex left of the clip", {-0.5f, 60.0f}, false},
    };
    for (const Case& c : cases) {
        gl_->beginFrame(0xFF000000u);
        const CPoint triangle[] = {{10.0f, 10.0f}, {90.0f, 10.0f}, c.apex};
        context_->drawPolygon(triangle, 3, kDrawFilledAndStroked);
        EXPECT_EQ(inkIn(picture(), 0, 0, kWidth, kHeight) > 0, c.drawn) << c.name;
    }
}

TEST_F(GlContext, PolylineContinuesFromTheEndOfASegmentWhollyOutside) {
    context_->setClipRect(CRect(20.0f, 20.0f, 80.0f, 80.0f));
    context_->setFrameColor(CColor(255, 255, 255));
    context_->moveTo(CPoint(30.5f, 30.5f));
    context_->lineTo(CPoint(95.5f, 30.5f));  // clipped at x = 80
    context_->lineTo(CPoint(95.5f, 70.5f));  // wholly outside: nothing
    context_->lineTo(CPoint(40.5f, 70.5f));  // from (95.5, 70.5), clipped at x = 80
    const CDIB& p = picture();
    EXPECT_EQ(context_->getPenPosition(), CPoint(40.5f, 70.5f));
    EXPECT_GE(inkIn(p, 31, 30, 80, 31), 48);         // the first segment's row
    EXPECT_GE(inkIn(p, 41, 70, 80, 71), 38);         // the last segment's row
    EXPECT_EQ(inkIn(p, 81, 0, kWidth, kHeight), 0);  // nothing outside the clip
    // Nothing between the rows: the last segment did not start from the first one's end.
    EXPECT_EQ(inkIn(p, 0, 32, kWidth, 69), 0);
}

TEST_F(GlContext, BitmapIsUploadedOncePerChangeUnderOneTextureName) {
    CDIB bitmap(8, 8, true);
    bitmap.fill(0xFF00FF00u);
    context_->drawBitmap(bitmap, CRect(10.0f, 10.0f, 18.0f, 18.0f));
    const unsigned int name = context_->cachedTexture(&bitmap);
    EXPECT_NE(name, 0u);
    EXPECT_FALSE(bitmap.isDirty());
    context_->drawBitmap(bitmap, CRect(30.0f, 10.0f, 38.0f, 18.0f));
    EXPECT_EQ(context_->uploadCount(), 1u);

    bitmap.fill(0xFF0000FFu);  // a drawing into the bitmap marks it dirty
    context_->drawBitmap(bitmap, CRect(50.0f, 10.0f, 58.0f, 18.0f));
    EXPECT_EQ(context_->uploadCount(), 2u);
    EXPECT_EQ(context_->cachedTexture(&bitmap), name);
    EXPECT_EQ(context_->cachedTextureCount(), 1u);
    const CDIB& p = picture();
    EXPECT_EQ(rgb(p.getPixel(14, 14)), 0x00FF00u);
    EXPECT_EQ(rgb(p.getPixel(54, 14)), 0x0000FFu);

    context_->releaseTexture(&bitmap);
    EXPECT_EQ(context_->cachedTextureCount(), 0u);
    context_->drawBitmap(bitmap, CRect(70.0f, 10.0f, 78.0f, 18.0f));
    EXPECT_EQ(context_->uploadCount(), 3u);  // a new texture is a new upload
}

TEST_F(GlContext, BitmapAlphaHandling) {
    struct Case {
        const char* name;
        bool alpha;
        std::uint32_t pixel;     // stored, premultiplied
        std::uint32_t expected;  // over white
    };
    const Case cases[] = {
        {"noAlpha is opaque although its alpha bytes are 0", false, 0x00336699u, 0x336699u},
        {"a transparent pixel leaves the background", true, 0x00000000u, 0xFFFFFFu},
        {"half alpha blends", true, 0x80400000u, 0xBF7F7Fu},
    };
    for (const Case& c : cases) {
        gl_->beginFrame(0xFFFFFFFFu);
        CDIB bitmap(4, 4, c.alpha);
        bitmap.fill(c.pixel);
        context_->drawBitmap(bitmap, CRect(10.0f, 10.0f, 14.0f, 14.0f));
        const std::uint32_t got = rgb(picture().getPixel(12, 12));
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((got >> shift) & 0xFF), int((c.expected >> shift) & 0xFF), 1) << c.name;
        context_->releaseTexture(&bitmap);
    }
}

TEST_F(GlContext, BitmapWithoutPixelsDrawsNothing) {
    // The cache's bitmaps of missing resources are empty: drawn untextured they would be white.
    CDIB empty(0, 0, true);
    context_->drawBitmap(empty, CRect(10.0f, 10.0f, 40.0f, 40.0f));
    context_->drawBitmapTexture(&empty, CRect(10.0f, 10.0f, 40.0f, 40.0f), CPoint(), 2.0f, 255,
                                1.0f);
    // Wider than GL takes a texture: also nothing (not a white box).
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    if (maxSide > 0 && maxSide < CBitmap::kMaxSide) {
        CDIB wide(int(maxSide) + 1, 1, false);
        wide.fill(0xFFFFFFFFu);
        context_->drawBitmap(wide, CRect(10.0f, 50.0f, 100.0f, 51.0f));
    }
    EXPECT_EQ(inkIn(picture(), 0, 0, kWidth, kHeight), 0);
    EXPECT_EQ(context_->cachedTextureCount(), 0u);
}

TEST_F(GlContext, BitmapSourceOffsetAndClip) {
    // Left half red, right half blue; drawn from source x 4 into a clip that cuts its bottom.
    CDIB bitmap(8, 8, false);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) bitmap.setPixel(x, y, x < 4 ? 0xFFFF0000u : 0xFF0000FFu);
    context_->setOffset(CPoint(20.0f, 20.0f));
    context_->setClipRect(CRect(0.0f, 0.0f, 100.0f, 2.0f));
    context_->drawBitmap(bitmap, CRect(0.0f, 0.0f, 4.0f, 4.0f), CPoint(4.0f, 0.0f));
    const CDIB& p = picture();
    EXPECT_EQ(inkIn(p, 0, 0, kWidth, kHeight), 4 * 2);
    EXPECT_EQ(rgb(p.getPixel(20, 20)), 0x0000FFu);
    EXPECT_EQ(rgb(p.getPixel(23, 21)), 0x0000FFu);
}

TEST_F(GlContext, SnappedBitmapsLandOnWholePixels) {
    struct Case {
        const char* name;
        bool snap;
        int firstPixel;  // the first column and row painted
    };
    // dest (10.6, 10.6)-(14.6, 14.6): unsnapped the pixels whose centres it covers, 11 to 14;
    // snapped outward (10, 10)-(15, 15), cut back to the bitmap's 4 texels: 10 to 13.
    const Case cases[] = {{"unsnapped", false, 11}, {"snapped outward", true, 10}};
    for (const Case& c : cases) {
        gl_->beginFrame(0xFF000000u);
        CDIB bitmap(4, 4, false);
        bitmap.fill(0xFFFFFFFFu);
        bitmap.setSnapToPixels(c.snap);
        bitmap.setSnapOutward(c.snap);
        context_->drawBitmap(bitmap, CRect(10.6f, 10.6f, 14.6f, 14.6f));
        const CDIB& p = picture();
        EXPECT_EQ(inkIn(p, 0, 0, kWidth, kHeight), 16) << c.name;
        EXPECT_EQ(rgb(p.getPixel(c.firstPixel, c.firstPixel)), 0xFFFFFFu) << c.name;
        EXPECT_EQ(rgb(p.getPixel(c.firstPixel + 3, c.firstPixel + 3)), 0xFFFFFFu) << c.name;
        context_->releaseTexture(&bitmap);
    }
}

TEST_F(GlContext, UmlautTextGoesThroughABitmapAsciiThroughOneReusedBakedFont) {
    const std::uint32_t white = 0xFFFFFFFFu;
    context_->drawFontString("Gr\xC3\xBCn", CPoint(10.0f, 10.0f), font_, white, 16.0f, 0);
    EXPECT_EQ(context_->uploadCount(), 1u);
    EXPECT_EQ(context_->bakedFontCount(), 0u);
    EXPECT_GT(inkIn(picture(), 10, 10, 60, 40), 20);

    context_->drawFontString("Gruen", CPoint(10.0f, 50.0f), font_, white, 16.0f, 0);
    context_->drawFontString("Gruen", CPoint(10.0f, 80.0f), font_, white, 16.0f, 0);
    EXPECT_EQ(context_->bakedFontCount(), 1u);
    EXPECT_EQ(context_->bakeCount(), 1u);
    EXPECT_EQ(context_->uploadCount(), 1u);  // no text bitmap for ASCII
    const CDIB& p = picture();
    const int first = inkIn(p, 10, 50, 80, 75);
    EXPECT_GT(first, 20);
    EXPECT_EQ(inkIn(p, 10, 80, 80, 105), first);  // the same glyphs again

    // Another size is another baked font.
    context_->drawFontString("Gruen", CPoint(100.0f, 50.0f), font_, white, 12.0f, 0);
    EXPECT_EQ(context_->bakedFontCount(), 2u);
}

TEST_F(GlContext, ScaleSettersRebakeOnlyOnChange) {
    const std::uint32_t white = 0xFFFFFFFFu;
    context_->drawFontString("Scale", CPoint(5.0f, 5.0f), font_, white, 14.0f, 0);
    EXPECT_EQ(context_->bakeCount(), 1u);
    context_->setDrawScale(1.0f);
    context_->setPixelScale(1.0f);
    context_->setContentScale(1.0f);
    context_->setBaseScale(3.0f);  // stored only
    EXPECT_EQ(context_->bakedFontCount(), 1u);
    context_->drawFontString("Scale", CPoint(5.0f, 5.0f), font_, white, 14.0f, 0);
    EXPECT_EQ(context_->bakeCount(), 1u);

    context_->setDrawScale(2.0f);
    EXPECT_EQ(context_->bakedFontCount(), 0u);
    gl_->beginFrame(0xFF000000u);
    context_->drawFontString("Scale", CPoint(5.0f, 5.0f), font_, white, 14.0f, 0);
    EXPECT_EQ(context_->bakeCount(), 2u);
    // At draw scale 2 the text covers about twice the width and height.
    const CDIB& p = picture();
    int right = 0, bottom = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (rgb(p.getPixel(x, y))) {
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    float width = 0.0f;
    measureText(font_, 14.0f, "Scale", &width, nullptr);
    EXPECT_NEAR(float(right - 10), 2.0f * width, 4.0f);
    EXPECT_GT(bottom, 10 + 2 * 10);

    context_->setPixelScale(2.0f);
    context_->setContentScale(1.5f);
    EXPECT_EQ(context_->bakedFontCount(), 0u);
}

TEST_F(GlContext, TextBitmapAtDrawScaleTwoIsDrawnTexelForPixel) {
    context_->setDrawScale(2.0f);
    const char* text = "Gr\xC3\xBCn";
    context_->drawFontString(text, CPoint(10.0f, 10.0f), font_, 0xFFFFFFFFu, 12.0f, 0);
    // Rendered at the device size (12 x 2) and placed at the device point (20, 20).
    std::unique_ptr<CDIB> expected(
        createTextBitmap(font_, text, 24.0f, 0xFFFFFFFFu, 0, 0.0f, 0.0f));
    ASSERT_NE(expected, nullptr);
    const CDIB& p = picture();
    int differing = 0;
    for (int y = 0; y < expected->getHeight(); ++y)
        for (int x = 0; x < expected->getWidth(); ++x)
            differing += (p.getPixel(20 + x, 20 + y) & 0xFF) != (expected->getPixel(x, y) & 0xFF);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(inkIn(p, 0, 0, kWidth, kHeight),
              inkIn(p, 20, 20, 20 + expected->getWidth(), 20 + expected->getHeight()));
}

TEST_F(GlContext, KitTextOperationsUseTheDefaultFont) {
    context_->setFontSize(15.7f);  // truncated to 15
    float expected = 0.0f;
    measureText(font_, 15.0f, "Label", &expected, nullptr);
    EXPECT_EQ(context_->getStringWidth("Label"), expected);

    // Aligned in a rect and clipped to it: nothing outside the rect.
    context_->setFontColor(CColor(255, 255, 255, 0));  // forced opaque
    const CRect box(20.0f, 20.0f, 120.0f, 50.0f);
    context_->drawString("Label", box, kCenterText);
    const CDIB& p = picture();
    EXPECT_GT(inkIn(p, 20, 20, 120, 50), 30);
    EXPECT_EQ(inkIn(p, 0, 0, kWidth, kHeight), inkIn(p, 20, 20, 120, 50));
    // Centred: about as much free room left as right.
    int left = kWidth, right = 0;
    for (int y = 20; y < 50; ++y)
        for (int x = 20; x < 120; ++x)
            if (rgb(p.getPixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_NEAR(left - 20, 119 - right, 3);
}

TEST_F(GlContext, PixelStringWithoutAStripDrawsNothing) {
    // Bitmap 101 is not supplied: the pixel font has no glyphs.
    context_->drawPixelString("0123 abc", 10.0f, 10.0f, 0xFFFFFFu);
    EXPECT_EQ(inkIn(picture(), 0, 0, kWidth, kHeight), 0);
}

TEST_F(GlContext, FreeDrawingFunctions) {
    gl_->beginFrame(0xFF000000u);
    context_->setOffset(CPoint(50.0f, 50.0f));  // not applied by these
    context_->setDrawScale(2.0f);
    oglDrawRect(context_.get(), CRect(5.0f, 5.0f, 10.0f, 10.0f), kDrawFilled,
                CColor(255, 255, 255, 255), CColor());
    oglDrawRect(context_.get(), CRect(5.0f, 5.0f, 5.0f, 30.0f), kDrawFilled,
                CColor(255, 255, 255, 255), CColor());  // zero width: nothing
    oglDrawRect(nullptr, CRect(0.0f, 0.0f, 10.0f, 10.0f), kDrawFilled, CColor(), CColor());
    oglDrawLine(context_.get(), 30.0f, 10.5f, 60.0f, 10.5f, 1.0f, 0.0f, 0.0f, 1.0f, 0.5f);
    const CDIB& p = picture();
    EXPECT_EQ(inkIn(p, 10, 10, 20, 20), 100);  // device (10, 10)-(20, 20)
    EXPECT_EQ(inkIn(p, 0, 0, 60, 60), 100);
    const std::uint32_t line = rgb(p.getPixel(90, 21));
    EXPECT_NEAR(int(line >> 16), 127, 1);  // red at half opacity, premultiplied
    EXPECT_EQ(line & 0xFFFFu, 0u);
}

TEST_F(GlContext, FreeDrawingFunctionsLightTheSamePixelsOnTheSoftwareContext) {
    // Each case drawn through OpenGL and into a bitmap by the kit, from a context whose offset
    // the functions ignore: the same pixels, edges on whole and half pixels, ties included.
    // (Mesa's rules: a fill takes the pixels whose centres it covers, a line the pixel holding it
    // at each centre along its major axis; a centre on an edge goes right or down.)
    struct Case {
        const char* name;
        std::function<void(CDrawContext*)> draw;
    };
    const CColor white(255, 255, 255);
    const std::vector<Case> cases = {
        {"frame on whole pixels",
         [&](CDrawContext* c) { oglDrawRect(c, CRect(5, 5, 15, 12), kDrawStroked, white, white); }},
        {"frame on pixel centres",
         [&](CDrawContext* c) {
             oglDrawRect(c, CRect(20.5f, 5.5f, 30.5f, 12.5f), kDrawStroked, white, white);
         }},
        {"fill with fractional edges",
         [&](CDrawContext* c) {
             oglDrawRect(c, CRect(50.3f, 5.7f, 55.6f, 12.2f), kDrawFilled, white, white);
         }},
        {"fill with edges on pixel centres",
         [&](CDrawContext* c) {
             oglDrawRect(c, CRect(60.5f, 5.5f, 70.5f, 12.5f), kDrawFilled, white, white);
         }},
        {"horizontal and vertical lines on whole pixels",
         [](CDrawContext* c) {
             oglDrawLine(c, 5, 20, 15, 20, 1, 1, 1, 1, 1);
             oglDrawLine(c, 20, 20, 20, 30, 1, 1, 1, 1, 1);
         }},
        {"x-major, y-major and diagonal lines",
         [](CDrawContext* c) {
             oglDrawLine(c, 25, 20, 35, 24, 1, 1, 1, 1, 1);
             oglDrawLine(c, 40, 20, 44, 30, 1, 1, 1, 1, 1);
             oglDrawLine(c, 55, 30, 45, 20, 1, 1, 1, 1, 1);
             oglDrawLine(c, 60.2f, 23.7f, 70.6f, 27.2f, 1, 1, 1, 1, 1);
         }},
        {"lines through pixel centres",
         [](CDrawContext* c) {
             oglDrawLine(c, 80.5f, 20.5f, 90.5f, 20.5f, 1, 1, 1, 1, 1);
             oglDrawLine(c, 95.5f, 20.5f, 95.5f, 30.5f, 1, 1, 1, 1, 1);
         }},
    };
    for (const Case& c : cases) {
        gl_->beginFrame(0xFF000000u);
        context_->setOffset(CPoint(50.0f, 50.0f));
        c.draw(context_.get());
        const CDIB& p = picture();
        CDIB software(kWidth, kHeight, true);
        software.fill(0xFF000000u);
        CDrawContext kit(&software);
        kit.setOffset(CPoint(50.0f, 50.0f));
        c.draw(&kit);
        EXPECT_EQ(kit.getOffset(), CPoint(50.0f, 50.0f)) << c.name;
        int lit = 0, differing = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 110; ++x) {
                const bool a = rgb(p.getPixel(x, y)) != 0, b = rgb(software.getPixel(x, y)) != 0;
                lit += a;
                differing += a != b;
            }
        EXPECT_GT(lit, 5) << c.name;
        // At most the pixel at a line's far end: OpenGL's diamond-exit rule looks at where in
        // that pixel the line stops, the kit at whether its centre is passed.
        EXPECT_LE(differing, 1) << c.name;
    }

    // The software context keeps to its clip: nothing outside it.
    CDIB target(40, 40, true);
    target.fill(0xFF000000u);
    CDrawContext kit(&target);
    kit.setClipRect(CRect(10, 10, 20, 20));
    oglDrawLine(&kit, 0, 15, 40, 15, 1, 1, 1, 1, 1);
    oglDrawRect(&kit, CRect(0, 0, 40, 40), kDrawFilled, CColor(255, 0, 0), CColor());
    EXPECT_EQ(target.getPixel(5, 15), 0xFF000000u);
    EXPECT_EQ(target.getPixel(25, 5), 0xFF000000u);
    EXPECT_NE(target.getPixel(15, 15), 0xFF000000u);
    // Far or not-a-number ends draw nothing and do not hang.
    oglDrawLine(&kit, -1e30f, 15, 1e30f, 16, 1, 1, 1, 1, 1);
    oglDrawLine(&kit, std::nanf(""), 15, 30, 15, 1, 1, 1, 1, 1);
}

TEST_F(GlContext, FillRectBlendedOnBothKindsOfContext) {
    // On GL: a filled rect with the fill colour's alpha.
    gl_->beginFrame(0xFF000000u);
    context_->setFillColor(CColor(255, 255, 255, 64));
    fillRectBlended(context_.get(), CRect(10.0f, 10.0f, 20.0f, 20.0f));
    EXPECT_NEAR(int(picture().getPixel(15, 15) & 0xFF), 64, 1);

    // On a software context: the same through a temporary bitmap.
    CDIB target(30, 30, true);
    target.fill(0xFF000000u);
    CDrawContext software(&target);
    software.setFillColor(CColor(255, 255, 255, 64));
    fillRectBlended(&software, CRect(10.0f, 10.0f, 20.0f, 20.0f));
    fillRectBlended(&software, CRect(0.0f, 0.0f, 0.5f, 10.0f));  // no whole pixel: nothing
    EXPECT_NEAR(int(target.getPixel(15, 15) & 0xFF), 64, 1);
    EXPECT_EQ(target.getPixel(25, 25), 0xFF000000u);
    EXPECT_EQ(target.getPixel(0, 5), 0xFF000000u);
}

}  // namespace
