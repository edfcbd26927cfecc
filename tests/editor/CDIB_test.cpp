/*
 * Pins down the exact pixel results of CDIB: byte order, construction limits, fill, corner
 * darkening, rectangle copy, tinted blend and line drawing. Most checks draw into a small bitmap
 * made by the PixelProbe.h helpers or by the constructor, then compare whole 32-bit words or the
 * set of changed positions with expected values. Expected numbers are exact, so a change in
 * rounding or in the order of integer operations makes a test fail even when the picture looks the
 * same. Extreme int coordinates and one-pixel bitmaps run through the same operations, to cover
 * clipping and arithmetic range.
 */
#include "editor/CDIB.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "PixelProbe.h"

using namespace pixelprobe;

namespace {

// --- Pixel layout and colour order ------------------------------------------------------------

TEST(CDIBColourOrder, PixelWordIsAARRGGBBStoredBlueGreenRedAlpha) {
    CDIB image(2, 1, true);
    image.fill(0xFF78330Du);  // the orange-brown face of a mute button
    const std::uint8_t* p = image.getPixels();
    EXPECT_EQ(p[0], 0x0D);  // blue
    EXPECT_EQ(p[1], 0x33);  // green
    EXPECT_EQ(p[2], 0x78);  // red
    EXPECT_EQ(p[3], 0xFF);  // alpha
    // The named offsets must agree with the literal ones above: kBlue selects the byte holding
    // 0x0D and kRed the byte holding 0x78.
    EXPECT_EQ(p[CDIB::kBlue], 0x0D);
    EXPECT_EQ(p[CDIB::kRed], 0x78);
    // The second pixel starts at byte 4, so this shows both that the fill went past the first
    // pixel and that getPixel puts the four bytes back together in the order fill took them apart.
    EXPECT_EQ(image.getPixel(1, 0), 0xFF78330Du);
    // Orange-brown: red over green over blue.
    EXPECT_GT(red(image.getPixel(0, 0)), green(image.getPixel(0, 0)));
    EXPECT_GT(green(image.getPixel(0, 0)), blue(image.getPixel(0, 0)));
    // The solo button's "on" face is dark green.
    image.fill(0xFF16542Bu);
    EXPECT_GT(green(image.getPixel(0, 0)), red(image.getPixel(0, 0)));
    EXPECT_GT(green(image.getPixel(0, 0)), blue(image.getPixel(0, 0)));
}

// Kit colours hold blue in bits 16 to 23 and red in bits 0 to 7, the reverse of a pixel word.
// swapRedBlue exchanges those two bytes and leaves green and the top byte alone, so applying it
// twice gives the input back.
TEST(CDIBColourOrder, KitColourArgumentsCarryRedInTheLowByte) {
    EXPECT_EQ(swapRedBlue(0x0D3378u), 0x78330Du);
    EXPECT_EQ(swapRedBlue(0xAA0D3378u), 0xAA78330Du);
    EXPECT_EQ(swapRedBlue(swapRedBlue(0x12345678u)), 0x12345678u);
    // A line in kit colour red 0x78, green 0x33, blue 0x0D writes the same channels as the
    // pixel word 0x78330D, and keeps the pixel's alpha.
    CDIB image(3, 1, true);
    // An alpha that is neither 0 nor 255 makes a line that overwrites alpha visible in the result.
    image.fill(0x40000000u);
    image.drawLine(0, 0, 2, 0, 0x0D3378u);
    EXPECT_EQ(image.getPixel(1, 0), 0x4078330Du);
}

// --- Construction -----------------------------------------------------------------------------

TEST(CDIB, ConstructionAllocatesZeroedPixelsOrNoneForRefusedSizes) {
    struct Case {
        int w, h;
        bool pixels;
    };
    // A side of kMaxSide is accepted next to a side of 1, but kMaxSide by kMaxSide is refused, so
    // the total size is limited as well as each side. INT_MAX by INT_MAX would overflow an int
    // product, so the size check must not depend on one.
    for (const Case c :
         {Case{1, 1, true}, Case{3, 2, true}, Case{CDIB::kMaxSide, 1, true}, Case{0, 0, false},
          Case{0, 5, false}, Case{5, 0, false}, Case{-1, 5, false}, Case{INT_MIN, INT_MIN, false},
          Case{CDIB::kMaxSide + 1, 1, false}, Case{INT_MAX, INT_MAX, false},
          Case{CDIB::kMaxSide, CDIB::kMaxSide, false}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        CDIB image(c.w, c.h, false);
        EXPECT_EQ(image.hasPixels(), c.pixels);
        // A refused size reports 0 for both sides, even when one of them was valid, as in 0 x 5.
        // Loops bounded by the reported size then never run.
        EXPECT_EQ(image.getWidth(), c.pixels ? c.w : 0);
        EXPECT_EQ(image.getHeight(), c.pixels ? c.h : 0);
        EXPECT_EQ(image.getStride(), image.getWidth() * 4);
        EXPECT_TRUE(image.isDirty());
        // The constructor's third argument is the inverse of getNoAlpha: false here gives true,
        // and the check after the loop covers the other value.
        EXPECT_TRUE(image.getNoAlpha());
        EXPECT_EQ(image.getScale(), 1.0f);
        EXPECT_EQ(image.getSnapToPixels(), 0);
        EXPECT_EQ(image.getSnapOutward(), 0);
        // Only the 3 x 2 case matches, so the byte-by-byte zero check reads 24 bytes and skips the
        // kMaxSide row.
        if (c.pixels && c.h == 2) {
            for (int i = 0; i < c.w * c.h * 4; ++i) EXPECT_EQ(image.getPixels()[i], 0);
        }
    }
    EXPECT_FALSE(CDIB(2, 2, true).getNoAlpha());
}

TEST(CDIB, EveryOperationOnABitmapWithoutPixelsDoesNothing) {
    CDIB empty(0, 0, true);
    auto full = filled(4, 4, 0xFF102030u);
    const Pixels before = snapshot(*full);
    // Construction leaves the dirty flag set, so it has to be cleared first; otherwise the final
    // isDirty check could not tell whether one of the calls had set it.
    empty.setDirty(false);
    empty.fill(0xFFFFFFFFu);
    empty.roundCorners(15);
    empty.shadeCorners();
    empty.drawLine(0, 0, 3, 3, 0xFFFFFF);
    empty.setPixel(0, 0, 1);
    empty.applyRoundMask(full.get(), 2, false);
    empty.copyRectTo(full.get(), {0, 0, 4, 4}, {0, 0});
    empty.blendTintedTo(full.get(), {0, 0, 4, 4}, {0, 0}, 0xFFFFFF);
    // From here the roles are swapped: the bitmap that has pixels makes the call, and the argument
    // is first the one without pixels, then null.
    full->applyRoundMask(&empty, 2, true);
    full->copyRectTo(&empty, {0, 0, 4, 4}, {0, 0});
    full->blendTintedTo(&empty, {0, 0, 4, 4}, {0, 0}, 0xFFFFFF);
    full->copyRectTo(nullptr, {0, 0, 4, 4}, {0, 0});
    full->blendTintedTo(nullptr, {0, 0, 4, 4}, {0, 0}, 0xFFFFFF);
    full->applyRoundMask(nullptr, 1, false);
    cdibBlendPointAA(&empty, 0.5f, 0.5f, 255, 255, 255, 255, 255, 255);
    cdibDrawVLineAA(&empty, 1, 0, 4, 2, 255, 255, 255, 1);
    cdibDrawHLineAA(&empty, 0, 4, 1, 2, 255, 255, 255, 1);
    const PolygonPoint square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    cdibFillPolygonAA(&empty, square, 4, 255, 255, 255, 1);
    cdibBlendPointAA(nullptr, 0.5f, 0.5f, 255, 255, 255, 255, 255, 255);
    cdibDrawVLineAA(nullptr, 1, 0, 4, 2, 255, 255, 255, 1);
    cdibDrawHLineAA(nullptr, 0, 4, 1, 2, 255, 255, 255, 1);
    cdibFillPolygonAA(nullptr, square, 4, 255, 255, 255, 1);
    EXPECT_FALSE(empty.isDirty());
    EXPECT_EQ(empty.getPixel(0, 0), 0u);
    // The full bitmap was the target of some calls and the caller of others, and must come out
    // unchanged from both.
    EXPECT_EQ(snapshot(*full), before);
}

// In a 3 x 3 image, (3, 0) gives the linear index 3, which is the valid pixel (0, 1). Each
// coordinate therefore needs its own range check; testing the final index would let a write land
// on the next row, which the snapshot comparison would show.
TEST(CDIB, PixelAccessOutsideTheImageIsIgnored) {
    auto image = patterned(3, 3);
    const Pixels before = snapshot(*image);
    for (auto [x, y] : {Spot{-1, 0}, Spot{0, -1}, Spot{3, 0}, Spot{0, 3}, Spot{INT_MIN, INT_MAX},
                        Spot{INT_MAX, INT_MIN}}) {
        image->setPixel(x, y, 0xFFFFFFFFu);
        EXPECT_EQ(image->getPixel(x, y), 0u);
    }
    EXPECT_EQ(snapshot(*image), before);
}

// --- Fill and corners -------------------------------------------------------------------------

TEST(CDIB, FillWritesTheWordToEveryPixelAndMarksDirty) {
    CDIB image(5, 3, true);
    image.setDirty(false);
    image.fill(0x01020304u);
    EXPECT_TRUE(image.isDirty());
    for (std::uint32_t p : snapshot(image)) EXPECT_EQ(p, 0x01020304u);
}

// Each flag bit selects one corner: 1 top left, 2 top right, 4 bottom left, 8 bottom right. The
// image is 10 x 8, not square, so mixing up width and height would move the expected pixels.
TEST(CDIB, RoundCornersDarkensFivePixelsOfEachSelectedCorner) {
    struct Case {
        int flags;
        int cx, cy;  // the corner pixel
        int sx, sy;  // direction inwards
    };
    for (const Case c :
         {Case{1, 0, 0, 1, 1}, Case{2, 9, 0, -1, 1}, Case{4, 0, 7, 1, -1}, Case{8, 9, 7, -1, -1}}) {
        SCOPED_TRACE(c.flags);
        auto image = filled(10, 8, 0xC8C8C8C8u);  // 200 in every channel
        image->setDirty(false);
        const Pixels before = snapshot(*image);
        image->roundCorners(c.flags);
        EXPECT_TRUE(image->isDirty());
        const std::set<Spot> expected = {{c.cx, c.cy},
                                         {c.cx, c.cy + c.sy},
                                         {c.cx + c.sx, c.cy},
                                         {c.cx + 2 * c.sx, c.cy},
                                         {c.cx, c.cy + 2 * c.sy}};
        EXPECT_EQ(changed(*image, before), expected);
        // 200 x factor / 256 in all four channels.
        EXPECT_EQ(image->getPixel(c.cx, c.cy), 0x03030303u);             // 5
        // 200 x 138 / 256 is 107.8 and is cut to 107, which is 0x6B. In the same way 5 gives 3 and
        // 229 gives 178, or 0xB2. Alpha is scaled together with the colours.
        EXPECT_EQ(image->getPixel(c.cx, c.cy + c.sy), 0x6B6B6B6Bu);      // 138
        EXPECT_EQ(image->getPixel(c.cx + c.sx, c.cy), 0x6B6B6B6Bu);      // 138
        EXPECT_EQ(image->getPixel(c.cx + 2 * c.sx, c.cy), 0xB2B2B2B2u);  // 229
        EXPECT_EQ(image->getPixel(c.cx, c.cy + 2 * c.sy), 0xB2B2B2B2u);  // 229
    }
    auto image = filled(10, 8, 0xC8C8C8C8u);
    const Pixels before = snapshot(*image);
    image->roundCorners(15);
    // Four corners of five pixels each; at 10 x 8 none of them overlap. The snapshot stays valid
    // for the flags 0 check below because the image is refilled with the same word.
    EXPECT_EQ(changed(*image, before).size(), 20u);
    image = filled(10, 8, 0xC8C8C8C8u);
    image->roundCorners(0);
    EXPECT_EQ(changed(*image, before).size(), 0u);
}

TEST(CDIB, CornerOperationsStayInsideTinyBitmaps) {
    for (auto [w, h] : {Spot{1, 1}, Spot{1, 2}, Spot{2, 1}, Spot{2, 2}, Spot{3, 1}, Spot{1, 3}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        auto image = filled(w, h, 0xFFFFFFFFu);
        // The darkening reaches two pixels in from a corner, which is beyond the far edge when a
        // side is 1 or 2. On such sizes corners also share pixels, which may be darkened more than
        // once; the factor 5 alone already takes 255 down to 4, so the bound below holds either
        // way.
        image->roundCorners(15);
        image->shadeCorners();
        // The corner pixel itself is always darkened; nothing else exists to check beyond what
        // AddressSanitizer watches.
        EXPECT_LT(image->getPixel(0, 0), 0x10101010u);
    }
}

TEST(CDIB, ShadeCornersScalesEachCornerPixelOnceBy189Over256) {
    auto image = filled(4, 3, 0xFFFFFFFFu);
    const Pixels before = snapshot(*image);
    image->shadeCorners();
    EXPECT_EQ(changed(*image, before), (std::set<Spot>{{0, 0}, {3, 0}, {0, 2}, {3, 2}}));
    EXPECT_EQ(image->getPixel(3, 2), 0xBCBCBCBCu);  // 255 x 189 >> 8 = 188
    // All four corners of a 1 x 1 image are the same pixel, yet it must be scaled just once. A
    // second pass would give 188 x 189 >> 8 = 138.
    auto single = filled(1, 1, 0xFFFFFFFFu);
    single->shadeCorners();
    EXPECT_EQ(single->getPixel(0, 0), 0xBCBCBCBCu);
}

// --- Copy ---------------------------------------------------------------------------------------

TEST(CDIB, CopyRectToCopiesTheRectangleFromTheSourcePoint) {
    auto source = patterned(6, 5);
    CDIB target(7, 7, true);
    // Right and bottom are exclusive, so this rectangle covers 3 x 2 = 6 pixels. Its top left, (2,
    // 3), takes source pixel (1, 2), and the rest follow at the same offset.
    source->copyRectTo(&target, {2, 3, 5, 5}, {1, 2});
    std::set<Spot> written;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            if (target.getPixel(x, y) != 0) written.insert({x, y});
    EXPECT_EQ(written.size(), 6u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(target.getPixel(2 + x, 3 + y), source->getPixel(1 + x, 2 + y));
}

TEST(CDIB, CopyRectToClipsToBothImagesForAnyRectangle) {
    struct Case {
        PixelRect rect;
        PixelPoint from;
    };
    // Cutting off the left or top of the rectangle must move the source point by the same amount:
    // with -2, -2 and source 0, 0, target (0, 0) takes source (2, 2). A negative source point
    // moves the start in the target instead: from -3, -1, source (0, 0) lands on (3, 1).
    // Rectangles with swapped edges are empty.
    const Case cases[] = {
        {{-2, -2, 3, 3}, {0, 0}},
        {{4, 4, 9, 9}, {0, 0}},
        {{0, 0, 5, 5}, {-3, -1}},
        {{0, 0, 5, 5}, {3, 4}},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0}},
        {{0, 0, INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}},
        {{INT_MAX, INT_MAX, INT_MIN, INT_MIN}, {0, 0}},
        {{1, 1, 3, 3}, {INT_MAX, INT_MAX}},
        {{-100, 2, 100, 3}, {-50, 0}},
    };
    auto source = patterned(5, 5);  // no pixel is 0
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rect.left) + "," + std::to_string(c.rect.top) + " from " +
                     std::to_string(c.from.x) + "," + std::to_string(c.from.y));
        CDIB target(5, 5, true);
        source->copyRectTo(&target, c.rect, c.from);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                // Written exactly where the rectangle and the matching source pixel both exist.
                const long long sx = (long long)x - c.rect.left + c.from.x;
                // The sums are done in long long because x - INT_MIN does not fit in an int.
                const long long sy = (long long)y - c.rect.top + c.from.y;
                const bool inRect =
                    x >= c.rect.left && x < c.rect.right && y >= c.rect.top && y < c.rect.bottom;
                const bool inSource = sx >= 0 && sy >= 0 && sx < 5 && sy < 5;
                EXPECT_EQ(target.getPixel(x, y),
                          inRect && inSource ? source->getPixel(int(sx), int(sy)) : 0u)
                    << x << "," << y;
            }
    }
    for (auto [w, h] : {Spot{1, 1}, Spot{2, 1}, Spot{1, 2}}) {
        auto tiny = patterned(w, h);
        CDIB target(w, h, true);
        // The rectangle and the source point both start at -1, so the offsets cancel and the
        // target must equal the source.
        tiny->copyRectTo(&target, {-1, -1, 3, 3}, {-1, -1});
        EXPECT_EQ(snapshot(target), snapshot(*tiny));
    }
}

TEST(CDIB, CopyRectToWithinOneImageHandlesOverlap) {
    auto image = patterned(6, 6);
    const Pixels before = snapshot(*image);
    // Moving down by two rows, target row 4 needs source row 2, which is itself a target row. A
    // plain copy from the top would already have replaced it with row 0.
    image->copyRectTo(image.get(), {1, 2, 6, 6}, {0, 0});  // down and right by (1, 2)
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(image->getPixel(x + 1, y + 2), before[y * 6 + x]);
    image = patterned(6, 6);
    // The opposite direction: target row 0 needs row 2, which a copy from the bottom up would have
    // overwritten with row 4. Together the two moves rule out any fixed row order.
    image->copyRectTo(image.get(), {0, 0, 5, 4}, {1, 2});  // up and left
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(image->getPixel(x, y), before[(y + 2) * 6 + x + 1]);
}

// --- Tinted blend -------------------------------------------------------------------------------

TEST(CDIB, BlendTintedToFollowsTheCompositingFormula) {
    struct Case {
        std::uint32_t source, target, tint, expected;
    };
    // Each colour becomes d + ((s x t - da x d) x sa) / 65536, where da is the target's alpha, and
    // alpha becomes sa + ((255 - sa) x da) / 256. Red in the first case: 16 + ((128 x 255 - 255 x
    // 16) x 255) / 65536 = 16 + 111 = 127. The division truncates toward zero, so a negative
    // difference must not be shifted right instead: blue would then be 32, not 33.
    const Case cases[] = {
        // Opaque source, white tint: the source replaces an opaque target (to within 1/256).
        //  blue: 48 + ((32 x 255 - 255 x 48) x 255) / 65536 = 48 - 15 (truncated) = 33
        {0xFF804020u, 0xFF102030u, 0xFFFFFF, 0xFF7F3F21u},
        // Transparent source: colour kept, alpha 255 x 255 / 256 = 254.
        {0x00FFFFFFu, 0xFF102030u, 0xFFFFFF, 0xFE102030u},
        // Tint in kit order: red channel x 0x20 / 256, green and blue x 0.
        {0xFFFFFFFFu, 0xFF000000u, 0x000020, 0xFF1F0000u},
        // Half-transparent grey over an opaque target.
        //  red: 128 + ((64 x 255 - 255 x 128) x 128) / 65536 = 128 - 31 = 97
        //  alpha: 128 + (127 x 255) / 256 = 254
        {0x80404040u, 0xFF808080u, 0xFFFFFF, 0xFE616161u},
        // Into a transparent target: alpha = sa, colour = s x t x sa / 65536.
        {0x80FF8000u, 0x00000000u, 0xFFFFFF, 0x807F3F00u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        auto source = filled(1, 1, c.source);
        auto target = filled(1, 1, c.target);
        source->blendTintedTo(target.get(), {0, 0, 1, 1}, {0, 0}, c.tint);
        EXPECT_EQ(target->getPixel(0, 0), c.expected) << std::hex << target->getPixel(0, 0);
    }
}

TEST(CDIBFix, BlendTintedToSaturatesInsteadOfWrappingToDark) {
    // An opaque white source over a half-transparent white target: the formula's sum passes
    // 255 (128 + 189); wrapping would give a dark 61.
    auto source = filled(1, 1, 0xFFFFFFFFu);
    // The target colour is weighted by its own alpha of 128, so less is subtracted than over an
    // opaque target: (255 x 255 - 128 x 128) x 255 / 65536 = 189. The sum of 317 must be clamped
    // to 255, since its low byte is 61.
    auto target = filled(1, 1, 0x80808080u);
    source->blendTintedTo(target.get(), {0, 0, 1, 1}, {0, 0}, 0xFFFFFF);
    EXPECT_EQ(target->getPixel(0, 0), 0xFFFFFFFFu);
}

TEST(CDIB, BlendTintedToCoversTheSmallerOfImageAndRectangleClippedToBoth) {
    auto source = filled(3, 2, 0xFFFFFFFFu);
    // The block is limited to the source's 3 x 2 size before clipping. For -2, -1 it covers
    // columns -2 to 0 and rows -1 to 0, so only target pixel (0, 0) is written, although the
    // rectangle itself extends to column 1 and row 1.
    const PixelRect rects[] = {{1, 1, 10, 10},
                               {1, 1, 2, 2},
                               {-2, -1, 2, 2},
                               {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                               {3, 3, 1, 1}};
    for (const PixelRect& r : rects) {
        SCOPED_TRACE(std::to_string(r.left) + "," + std::to_string(r.top));
        CDIB target(4, 4, true);
        source->blendTintedTo(&target, r, {0, 0}, 0xFFFFFF);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const long long dx = (long long)x - r.left, dy = (long long)y - r.top;
                const bool inside = dx >= 0 && dy >= 0 && dx < 3 && dy < 2 &&
                                    dx < (long long)r.right - r.left &&
                                    dy < (long long)r.bottom - r.top;
                // Opaque white over nothing: 255 x 255 x 255 / 65536 = 253.
                EXPECT_EQ(target.getPixel(x, y), inside ? 0xFFFDFDFDu : 0u) << x << "," << y;
            }
    }
    // A source point inside the source shortens the block; one outside gives nothing.
    CDIB target(4, 4, true);
    // (2, 1) is the last pixel of the 3 x 2 source, which leaves a block of one pixel.
    source->blendTintedTo(&target, {0, 0, 4, 4}, {2, 1}, 0xFFFFFF);
    EXPECT_EQ(target.getPixel(0, 0), 0xFFFDFDFDu);
    EXPECT_EQ(target.getPixel(1, 0), 0u);
    EXPECT_EQ(target.getPixel(0, 1), 0u);
    CDIB untouched(4, 4, true);
    source->blendTintedTo(&untouched, {0, 0, 4, 4}, {INT_MIN, INT_MAX}, 0xFFFFFF);
    EXPECT_EQ(changed(untouched, Pixels(16, 0)).size(), 0u);
}

// --- Lines --------------------------------------------------------------------------------------

std::set<Spot> lineSpots(int x0, int y0, int x1, int y1, int w = 8, int h = 8) {
    CDIB image(w, h, true);
    image.drawLine(x0, y0, x1, y1, 0xFFFFFF);
    // A line leaves alpha at 0, so drawn pixels read 0x00FFFFFF, which still differs from the
    // zeroed background.
    return changed(image, Pixels(std::size_t(w) * h, 0));
}

// The minor coordinate steps in the direction of travel when it is exactly half-way, so swapping
// the ends can change the pixels: 0,0 to 4,1 passes through (2, 1), while 4,1 to 0,0 passes
// through (2, 0). Code that reorders the end points must preserve this.
TEST(CDIB, DrawLineIsBresenhamWithBothEnds) {
    struct Case {
        int x0, y0, x1, y1;
        std::set<Spot> expected;
    };
    const Case cases[] = {
        {2, 2, 2, 2, {{2, 2}}},
        {1, 3, 5, 3, {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {4, 5, 4, 2, {{4, 2}, {4, 3}, {4, 4}, {4, 5}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        // Exactly half-way the minor coordinate rounds up, in either direction.
        {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
        {4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 0}, {1, 0}, {0, 0}}},
        {5, 2, 0, 0, {{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {1, 0, 3, 6, {{1, 0}, {1, 1}, {2, 2}, {2, 3}, {2, 4}, {3, 5}, {3, 6}}},
        {6, 1, 1, 3, {{6, 1}, {5, 1}, {4, 2}, {3, 2}, {2, 3}, {1, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x0) + "," + std::to_string(c.y0) + " - " +
                     std::to_string(c.x1) + "," + std::to_string(c.y1));
        EXPECT_EQ(lineSpots(c.x0, c.y0, c.x1, c.y1), c.expected);
    }
}

TEST(CDIB, DrawLineClipsHostileEndPointsWithoutChangingThePixelsInside) {
    // Only eight of some two billion steps fall inside the image, so the clipping should skip the
    // rest instead of walking them.
    EXPECT_EQ(lineSpots(-1000000000, 3, 1000000000, 3).size(), 8u);
    // The difference between these ends is 2^32 - 1, beyond the range of int, yet the diagonal
    // must still hit exact pixels.
    EXPECT_EQ(lineSpots(INT_MIN, INT_MIN, INT_MAX, INT_MAX),
              (std::set<Spot>{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}));
    EXPECT_TRUE(lineSpots(INT_MIN, INT_MAX, INT_MAX, INT_MAX).empty());
    EXPECT_TRUE(lineSpots(INT_MAX, INT_MIN, INT_MAX, INT_MAX).empty());
    EXPECT_TRUE(lineSpots(-5, -5, -1, -1).empty());
    // Lines leaving the image at every edge give the same pixels as on a larger canvas.
    const int lines[][4] = {{-7, 2, 12, 5},  {3, -9, 5, 14},  {11, -3, -4, 9}, {-2, -2, 9, 9},
                            {2, 11, 4, -20}, {-30, 1, 40, 6}, {1, 1, 1, 40},   {-6, 7, 3, -2}};
    for (const auto& l : lines) {
        SCOPED_TRACE(std::to_string(l[0]) + "," + std::to_string(l[1]) + " - " +
                     std::to_string(l[2]) + "," + std::to_string(l[3]));
        // The callback shifts both ends by dx, dy, so the same line can be drawn at another
        // position and compared. Clipping has to keep the rounding state of the full line;
        // restarting from a rounded entry point would change the slope and move pixels inside the
        // image.
        EXPECT_TRUE(clipsLikeCrop(6, 5, 40, [&](CDIB& image, int dx, int dy) {
            image.drawLine(l[0] + dx, l[1] + dy, l[2] + dx, l[3] + dy, 0xFFFFFF);
        }));
    }
    for (auto [w, h] : {Spot{1, 1}, Spot{2, 1}, Spot{1, 2}}) {
        // The diagonal passes through (0, 0) and (1, 1), and the latter lies outside all three
        // sizes.
        EXPECT_EQ(lineSpots(-3, -3, 3, 3, w, h), (std::set<Spot>{{0, 0}}));
    }
}

}  // namespace
