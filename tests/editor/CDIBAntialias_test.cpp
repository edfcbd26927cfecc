// Antialiased bars, points and polygons, the distance mask and the text shadow.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "PixelProbe.h"
#include "editor/CDIB.h"

using namespace pixelprobe;

namespace {

// A NaN makes every ordered comparison false, so a range test written as "reject if x < 0 or x >
// limit" lets it through. That is why it is tested in its own right, beside the infinities and the
// huge finite values.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// --- Bars ---------------------------------------------------------------------------------------

// Draws a bar along one axis so that one table serves both directions: vertical bars at
// (across = x), horizontal ones at (across = y), and the probe swaps the axes back.
struct Bar {
    bool vertical;
    // The two functions take their arguments in different orders: the vertical one wants the
    // centre first, the horizontal one the extent first. Swapping them here would still compile,
    // since all of them are floats. The default colour is the one the coverage table is worked out
    // for.
    void draw(CDIB* image, float centre, float from, float to, float thickness, float opacity,
              int r = 200, int g = 100, int b = 50) const {
        if (vertical)
            cdibDrawVLineAA(image, centre, from, to, thickness, r, g, b, opacity);
        else
            cdibDrawHLineAA(image, from, to, centre, thickness, r, g, b, opacity);
    }
    // Must stay the mirror of `draw`: for a horizontal bar `across` is the y coordinate, so it
    // goes second in the spot.
    Spot at(int across, int along) const {
        return vertical ? Spot{across, along} : Spot{along, across};
    }
};

TEST(CDIBBars, CoverageDecidesTheBlendOfEachPixel) {
    struct Case {
        const char* what;
        float centre, from, to, thickness, opacity;
        // Each value is the colour times the covered share, rounded down, with alpha 255. For
        // "partial first and last rows" the bar runs from 2.25 to 4.5: row 2 is covered 0.75 and
        // gives 150, 75, 37 (0x964B25), row 3 fully, row 4 by half. The thick bar spans 3.5 to
        // 6.5, so columns 3 and 6 get half. An empty list means that no pixel may change.
        std::vector<std::pair<Spot, std::uint32_t>> expected;  // (across, along) -> pixel
    };
    // Colour (200, 100, 50) over transparent black.
    const Case cases[] = {
        {"thickness 1 at 10.5 covers column 10 fully",
         10.5f,
         2,
         4,
         1,
         1,
         {{{10, 2}, 0xFFC86432u}, {{10, 3}, 0xFFC86432u}}},
        {"thickness 1 at 10.0 covers columns 9 and 10 half",
         10.0f,
         2,
         3,
         1,
         1,
         {{{9, 2}, 0xFF643219u}, {{10, 2}, 0xFF643219u}}},
        {"partial first and last rows",
         10.5f,
         2.25f,
         4.5f,
         1,
         1,
         {{{10, 2}, 0xFF964B25u}, {{10, 3}, 0xFFC86432u}, {{10, 4}, 0xFF643219u}}},
        {"half opacity", 10.5f, 2, 3, 1, 0.5f, {{{10, 2}, 0xFF643219u}}},
        {"thick bar",
         5.0f,
         1,
         2,
         3,
         1,
         {{{3, 1}, 0xFF643219u},
          {{4, 1}, 0xFFC86432u},
          {{5, 1}, 0xFFC86432u},
          {{6, 1}, 0xFF643219u}}},
        // A zero weight leaves the colour but still makes the pixel opaque.
        {"opacity 0", 10.5f, 2, 3, 1, 0, {{{10, 2}, 0xFF000000u}}},
        {"opacity above 1 counts as 1", 10.5f, 2, 3, 1, 7, {{{10, 2}, 0xFFC86432u}}},
        {"negative thickness", 10.5f, 2, 3, -1, 1, {}},
        {"upside down", 10.5f, 3, 2, 1, 1, {}},
    };
    for (const Bar bar : {Bar{true}, Bar{false}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(bar.vertical ? "vertical: " : "horizontal: ") + c.what);
            CDIB image(16, 16, true);
            bar.draw(&image, c.centre, c.from, c.to, c.thickness, c.opacity);
            // Collected in image coordinates, after the axis swap, because `changed` reports its
            // spots that way.
            std::set<Spot> expectedSpots;
            for (const auto& [spot, pixel] : c.expected) {
                const Spot s = bar.at(spot.first, spot.second);
                expectedSpots.insert(s);
                EXPECT_EQ(image.getPixel(s.first, s.second), pixel)
                    << std::hex << image.getPixel(s.first, s.second);
            }
            // Catches pixels drawn outside the table, which the loop above never looks at. 256 is
            // 16 x 16 zero pixels, the state of the new image. The "opacity 0" pixel counts as
            // changed too, as its alpha goes from 0 to 255.
            EXPECT_EQ(changed(image, Pixels(256, 0)), expectedSpots);
        }
    }
}

TEST(CDIBBars, BlendMovesExistingChannelsTowardsTheColour) {
    CDIB image(4, 4, true);
    image.fill(0x10C8C8C8u);                                 // 200 in each colour channel, alpha 16
    // With centre 2.0 and thickness 1 the bar spans 1.5 to 2.5, half of each column. The three
    // channels go down by 200, down by 100 and up by 55, so both signs of the difference are
    // rounded: 200 + (32768 x 55 >> 16) = 227.
    cdibDrawVLineAA(&image, 2.0f, 0, 1, 1, 0, 100, 255, 1);  // half coverage in columns 1, 2
    // 200 + (32768 x (0 - 200) >> 16) = 100; 200 + (32768 x -100 >> 16) = 150; 227.
    EXPECT_EQ(image.getPixel(1, 0), 0xFF6496E3u);
    EXPECT_EQ(image.getPixel(2, 0), 0xFF6496E3u);
    // Column 0 lies outside the bar and keeps its alpha of 16, while the touched pixels above
    // became opaque.
    EXPECT_EQ(image.getPixel(0, 0), 0x10C8C8C8u);
}

TEST(CDIBBars, ClipAtEveryEdgeAndIgnoreHostileValues) {
    for (const Bar bar : {Bar{true}, Bar{false}}) {
        SCOPED_TRACE(bar.vertical ? "vertical" : "horizontal");
        // Bars leaving the image on every side give the pixels of a larger canvas.
        const float bars[][4] = {{-0.25f, -3.5f, 2.75f, 1.5f},  {5.75f, 1.25f, 9.5f, 2.0f},
                                 {2.5f, -8.0f, 20.0f, 0.75f},   {-4.0f, -4.0f, 4.0f, 30.0f},
                                 {3.125f, 4.875f, 4.0f, 12.5f}, {0.0f, 0.0f, 6.0f, 1.0f}};
        // The values are all multiples of 1/8, which a float holds exactly, so adding a
        // whole-pixel shift changes no coverage. With rounded coordinates the comparison could
        // fail although the clipping is right.
        for (const auto& b : bars) {
            EXPECT_TRUE(clipsLikeCrop(6, 5, 16, [&](CDIB& image, int dx, int) {
                // dx == dy: the same shift on both axes.
                bar.draw(&image, b[0] + dx, b[1] + dx, b[2] + dx, b[3], 0.875f);
            }));
        }
        struct Hostile {
            float centre, from, to, thickness, opacity;
        };
        // Each row spoils one argument or moves the bar far off the image. An extent from minus to
        // plus infinity draws nothing, although it crosses the image; the finite -1e30 to 1e30
        // further down fills it. Infinite and enormous values are therefore different cases.
        const Hostile hostile[] = {
            {kNaN, 0, 4, 1, 1},      {1, kNaN, 4, 1, 1},        {1, 0, kNaN, 1, 1},
            {1, 0, 4, kNaN, 1},      {1, 0, 4, 1, kNaN},        {kInf, 0, 4, 1, 1},
            {1, -kInf, kInf, 1, 1},  {1e30f, 0, 4, 1, 1},       {-1e30f, 0, 4, 1, 1},
            {1, 1e30f, 2e30f, 1, 1}, {1, -2e30f, -1e30f, 1, 1}, {1, 0, 4, -kInf, 1},
        };
        for (const Hostile& h : hostile) {
            // The background is drawn before the snapshot, so the check compares with real content
            // and not with a blank image.
            auto image = patterned(4, 4);
            const Pixels before = snapshot(*image);
            bar.draw(image.get(), h.centre, h.from, h.to, h.thickness, h.opacity);
            EXPECT_EQ(changed(*image, before).size(), 0u);
        }
        // Enormous but finite extents cover the whole image and nothing beyond.
        for (auto [w, h] : {Spot{1, 1}, Spot{2, 1}, Spot{1, 2}, Spot{3, 3}}) {
            CDIB image(w, h, true);
            // 1e30 is far beyond the range of int, and C++ leaves such a float-to-int conversion
            // undefined, so the extents have to be limited to the image before they become pixel
            // indices. Sizes with a side of 1 make the first and last column or row the same one.
            bar.draw(&image, 0.0f, -1e30f, 1e30f, 1e30f, 1, 255, 255, 255);
            for (std::uint32_t p : snapshot(image)) EXPECT_EQ(p, 0xFFFFFFFFu);
        }
    }
}

// --- Points -------------------------------------------------------------------------------------

TEST(CDIBPoints, BilinearWeightsSpreadThePointOverFourPixels) {
    struct Case {
        const char* what;
        float x, y;
        // Says how much of the old value is taken away, with 255 for all of it. A channel v
        // becomes v - weight x v x reduction / 255 + weight x colour. The loop below passes the
        // same value for all three channels.
        float reduction;
        // Its alpha byte comes back unchanged in each expected pixel: unlike a bar, a point blends
        // only the colour channels.
        std::uint32_t background;
        std::vector<std::pair<Spot, std::uint32_t>> expected;
    };
    // The edges are not treated alike. In 8 rows, y 6.5 and y 7.0 both land with full weight on
    // row 6, the last one with a row beneath it, but x 7.0 in the last column draws nothing. The
    // -0.01 cases matter because a conversion to int cuts towards zero and would turn them into
    // the valid index 0.
    const Case cases[] = {
        {"whole pixel replaces", 2, 3, 255, 0x40102030u, {{{2, 3}, 0x40C86432u}}},
        // Weight 1/4 each: 0.75 x v + 0.25 x colour.
        {"centre between four",
         2.5f,
         3.5f,
         255,
         0x40000000u,
         {{{2, 3}, 0x4032190Cu},
          {{3, 3}, 0x4032190Cu},
          {{2, 4}, 0x4032190Cu},
          {{3, 4}, 0x4032190Cu}}},
        // Reduction 0 adds without taking away, capped at 255.
        {"additive", 1, 1, 0, 0x40C8C8C8u, {{{1, 1}, 0x40FFFFFAu}}},
        // Half-way in x only: two pixels at weight 1/2.
        {"between two", 4.5f, 0, 255, 0x00000000u, {{{4, 0}, 0x00643219u}, {{5, 0}, 0x00643219u}}},
        // A point in the last row is drawn as if it were one row up.
        {"last row", 1, 7.0f, 255, 0x00000000u, {{{1, 6}, 0x00C86432u}}},
        {"inside the last row", 1, 6.5f, 255, 0x00000000u, {{{1, 6}, 0x00C86432u}}},
        {"left of the image", -0.01f, 2, 255, 0, {}},
        {"above the image", 2, -0.01f, 255, 0, {}},
        {"in the last column", 7.0f, 2, 255, 0, {}},
        {"below the image", 2, 8.0f, 255, 0, {}},
        {"far below the image", 2, 1e30f, 255, 0, {}},
        {"not a number", kNaN, 2, 255, 0, {}},
        {"infinite", 2, kInf, 255, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = filled(8, 8, c.background);
        const Pixels before = snapshot(*image);
        cdibBlendPointAA(image.get(), c.x, c.y, 200, 100, 50, c.reduction, c.reduction,
                         c.reduction);
        std::set<Spot> spots;
        for (const auto& [spot, pixel] : c.expected) {
            spots.insert(spot);
            EXPECT_EQ(image->getPixel(spot.first, spot.second), pixel)
                << std::hex << image->getPixel(spot.first, spot.second);
        }
        EXPECT_EQ(changed(*image, before), spots);
    }
}

TEST(CDIBPoints, ReductionsActPerChannelAndStayInRange) {
    auto image = filled(3, 3, 0xFF808080u);
    // Red loses all of its 128, green nothing, blue half: 128 - 128 x 127.5 / 255 = 64 (0x40). The
    // colour is 0, so the result shows the reduction alone.
    cdibBlendPointAA(image.get(), 1, 1, 0, 0, 0, 255, 0, 127.5f);
    EXPECT_EQ(image->getPixel(1, 1), 0xFF008040u);
    // Out-of-range arguments never wrap a channel.
    image = filled(3, 3, 0xFF808080u);
    // Red has a hugely negative reduction and ends at 255. Green has NaN and keeps its 128. Blue
    // has a hugely positive one and ends at 0 despite its colour of 300; were the reduction cut to
    // 255 first, the colour would be added to 0 and blue would end at 255.
    cdibBlendPointAA(image.get(), 1, 1, 999, -5, 300, -1e30f, kNaN, 1e30f);
    const std::uint32_t p = image->getPixel(1, 1);
    EXPECT_EQ(red(p), 255);
    EXPECT_EQ(green(p), 128);
    EXPECT_EQ(blue(p), 0);
}

TEST(CDIBPoints, TinyBitmapsTakeOnlyPointsTheyHaveFourPixelsFor) {
    // With only one column or one row there is no neighbour to share the point with, so even (0,
    // 0), which lies inside the image, draws nothing.
    for (auto [w, h] : {Spot{1, 1}, Spot{1, 3}, Spot{3, 1}}) {
        auto image = filled(w, h, 0);
        cdibBlendPointAA(image.get(), 0, 0, 255, 255, 255, 255, 255, 255);
        EXPECT_EQ(changed(*image, Pixels(std::size_t(w) * h, 0)).size(), 0u);
    }
    auto image = filled(2, 2, 0);
    cdibBlendPointAA(image.get(), 0.5f, 1.5f, 255, 255, 255, 255, 255, 255);
    // Drawn as if at y 0: pixels (0, 0) and (1, 0), half each.
    EXPECT_EQ(changed(*image, Pixels(4, 0)), (std::set<Spot>{{0, 0}, {1, 0}}));
}

// --- Polygons -----------------------------------------------------------------------------------

std::uint32_t polygonPixel(std::vector<PolygonPoint> points, int x, int y, float opacity = 1,
                           std::uint32_t background = 0) {
    // A fresh image on each call, so results never build up. The callers rely on this when they
    // draw the same polygon again for the failure text.
    auto image = filled(8, 8, background);
    cdibFillPolygonAA(image.get(), points.data(), int(points.size()), 200, 100, 50, opacity);
    return image->getPixel(x, y);
}

TEST(CDIBPolygon, ExactAreaCoverageBlendsEachPixel) {
    const std::vector<PolygonPoint> unit = {{3, 2}, {4, 2}, {4, 3}, {3, 3}};
    // The background is neither opaque nor black, so the check shows that full coverage replaces
    // both colour and alpha. The square's right and bottom edges lie exactly on pixel borders and
    // must not touch column 4 or row 3.
    auto image = filled(8, 8, 0x20102030u);
    const Pixels before = snapshot(*image);
    cdibFillPolygonAA(image.get(), unit.data(), 4, 200, 100, 50, 1);
    EXPECT_EQ(changed(*image, before), (std::set<Spot>{{3, 2}}));
    EXPECT_EQ(image->getPixel(3, 2), 0xFFC86432u);

    struct Case {
        const char* what;
        std::vector<PolygonPoint> points;
        int x, y;
        float opacity;
        std::uint32_t expected;
    };
    // A 2 x 2 square shifted by half a pixel, which gives three coverages from one shape: 1/4 at
    // pixel (0, 0), 1/2 at (1, 0) and 1 at (1, 1).
    const std::vector<PolygonPoint> offset = {
        {0.5f, 0.5f}, {2.5f, 0.5f}, {2.5f, 2.5f}, {0.5f, 2.5f}};
    // Alpha follows the coverage here, where bars set it to 255: a quarter gives 16383 >> 8 = 63
    // (0x3F). The direction of the outline makes no difference, and an area wound twice stays at
    // full coverage instead of doubling.
    const Case cases[] = {
        // Coverage 1/2: channels c x 32768 >> 16, alpha (32767 >> 8) = 127.
        {"half a pixel", {{0, 0}, {1, 0}, {0, 1}}, 0, 0, 1, 0x7F643219u},
        {"the other half", {{1, 0}, {1, 1}, {0, 1}}, 0, 0, 1, 0x7F643219u},
        {"quarter at a corner", offset, 0, 0, 1, 0x3F32190Cu},
        {"half at an edge", offset, 1, 0, 1, 0x7F643219u},
        {"whole in the middle", offset, 1, 1, 1, 0xFFC86432u},
        {"half opacity", {{3, 2}, {4, 2}, {4, 3}, {3, 3}}, 3, 2, 0.5f, 0x7F643219u},
        {"counter-clockwise", {{3, 2}, {3, 3}, {4, 3}, {4, 2}}, 3, 2, 1, 0xFFC86432u},

        {"wound twice",
         {{3, 2}, {4, 2}, {4, 3}, {3, 3}, {3, 2}, {4, 2}, {4, 3}, {3, 3}},
         3,
         2,
         1,
         0xFFC86432u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(polygonPixel(c.points, c.x, c.y, c.opacity), c.expected)
            << std::hex << polygonPixel(c.points, c.x, c.y, c.opacity);
    }
    // Weights of 256 (1/256 of the pixel) or less leave the pixel alone; 257 does not.
    EXPECT_EQ(polygonPixel({{0, 0}, {0.0039f, 0}, {0.0039f, 1}, {0, 1}}, 0, 0, 1, 0xFF808080u),
              0xFF808080u);
    // The two slivers sit on either side of the limit: 0.0039 x 65536 = 255.6 is skipped, 0.00393
    // x 65536 = 257.6 is drawn.
    EXPECT_NE(polygonPixel({{0, 0}, {0.00393f, 0}, {0.00393f, 1}, {0, 1}}, 0, 0, 1, 0xFF808080u),
              0xFF808080u);
    // Over an opaque background: alpha (255 x 32768 >> 16) + 127 = 254.
    EXPECT_EQ(polygonPixel({{0, 0}, {1, 0}, {0, 1}}, 0, 0, 1, 0xFF000000u), 0xFE643219u);
}

TEST(CDIBPolygon, FewerThanThreePointsOrNonFiniteCoordinatesDrawNothing) {
    // One bad coordinate rejects the whole polygon; the remaining points are not drawn as a
    // smaller shape.
    const std::vector<std::vector<PolygonPoint>> polygons = {
        {},
        {{1, 1}},
        {{1, 1}, {5, 5}},
        {{1, 1}, {5, 1}, {kNaN, 5}},
        {{1, 1}, {kInf, 1}, {5, 5}},
        {{1, -kInf}, {5, 1}, {5, 5}},
    };
    for (const auto& p : polygons) {
        auto image = patterned(8, 8);
        const Pixels before = snapshot(*image);
        cdibFillPolygonAA(image.get(), p.data(), int(p.size()), 255, 255, 255, 1);
        EXPECT_EQ(changed(*image, before).size(), 0u);
    }
    auto image = patterned(8, 8);
    const Pixels before = snapshot(*image);
    // Covers the whole image, so a call that drew anything would change pixels. The three calls
    // below each spoil one argument: the pointer, the count, the opacity.
    const PolygonPoint square[] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
    cdibFillPolygonAA(image.get(), nullptr, 4, 255, 255, 255, 1);
    cdibFillPolygonAA(image.get(), square, -4, 255, 255, 255, 1);
    cdibFillPolygonAA(image.get(), square, 4, 255, 255, 255, kNaN);
    EXPECT_EQ(changed(*image, before).size(), 0u);
}

TEST(CDIBPolygon, TotalCoverageEqualsTheArea) {
    const std::vector<PolygonPoint> shapes[] = {
        {{0.3f, 0.7f}, {7.6f, 1.2f}, {3.1f, 6.9f}},
        {{1.1f, 0.2f}, {6.4f, 0.9f}, {7.3f, 5.5f}, {4.0f, 7.7f}, {0.4f, 4.4f}},
        {{4, 0.5f}, {7.5f, 4}, {4, 7.5f}, {0.5f, 4}},
    };
    for (const auto& shape : shapes) {
        double area = 0;
        for (std::size_t i = 0; i < shape.size(); ++i) {
            const PolygonPoint& a = shape[i];
            const PolygonPoint& b = shape[(i + 1) % shape.size()];
            // The shoelace sum gives twice the area, signed by the direction of the outline, hence
            // the absolute value and the halving below. For the diamond the terms are 12.25,
            // 40.25, 12.25 and -15.75, together 49, so its area is 24.5.
            area += double(a.x) * b.y - double(b.x) * a.y;
        }
        area = std::fabs(area) / 2;
        // White on transparent black makes red / 255 the coverage of a pixel. The shapes lie
        // wholly inside the 8 x 8 image; a part cut off at an edge would be missing from the sum.
        CDIB image(8, 8, true);
        cdibFillPolygonAA(&image, shape.data(), int(shape.size()), 255, 255, 255, 1);
        double covered = 0;
        int touched = 0;
        for (std::uint32_t p : snapshot(image)) {
            covered += red(p) / 255.0;
            touched += p != 0;
        }
        // Each touched pixel loses less than 1/255 to truncation; skipped slivers are tiny.
        EXPECT_NEAR(covered, area, touched / 255.0 + 0.05) << area;
    }
}

TEST(CDIBPolygon, RingWoundBackwardsLeavesItsHole) {
    // One outline holds both squares. The step from (0, 0) to (2, 2) is undone by the closing edge
    // back to (0, 0), so the link leaves no mark. The inner square runs the other way round, and
    // its coverage cancels the outer one's to 0.
    const std::vector<PolygonPoint> ring = {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {0, 0},
                                            {2, 2}, {2, 4}, {4, 4}, {4, 2}, {2, 2}};
    CDIB image(8, 8, true);
    cdibFillPolygonAA(&image, ring.data(), int(ring.size()), 255, 255, 255, 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool band = x < 6 && y < 6 && !(x >= 2 && x < 4 && y >= 2 && y < 4);
            EXPECT_EQ(image.getPixel(x, y), band ? 0xFFFFFFFFu : 0u) << x << "," << y;
        }
}

TEST(CDIBPolygon, ClipsAtEveryEdgeAndCoversTinyBitmaps) {
    // Coordinates in eighths, so that moving them by whole pixels is exact.
    const std::vector<PolygonPoint> shapes[] = {
        {{-3.5f, -2.25f}, {4.125f, 1.5f}, {1.75f, 7.375f}},
        {{2.5f, -9.0f}, {12.25f, 2.5f}, {3.0f, 11.875f}, {-6.625f, 3.0f}},
        {{-20, -20}, {30, -20}, {30, 30}, {-20, 30}},
        {{5.875f, 4.5f}, {9.0f, 4.75f}, {8.5f, 8.125f}},
    };
    for (const auto& shape : shapes) {
        EXPECT_TRUE(clipsLikeCrop(6, 5, 24, [&](CDIB& image, int dx, int dy) {
            // Moves a copy, because `shape` must keep its own coordinates for any further call
            // with another shift.
            std::vector<PolygonPoint> moved = shape;
            for (PolygonPoint& p : moved) {
                p.x += float(dx);
                p.y += float(dy);
            }
            cdibFillPolygonAA(&image, moved.data(), int(moved.size()), 255, 128, 64, 0.75f);
        }));
    }
    // The triangle has no corner near the image but contains all of it, so each pixel must come
    // out fully covered.
    const PolygonPoint huge[] = {{-1e30f, -1e30f}, {1e30f, -1e30f}, {0, 1e30f}};
    for (auto [w, h] : {Spot{1, 1}, Spot{2, 1}, Spot{1, 2}, Spot{5, 4}}) {
        CDIB image(w, h, true);
        cdibFillPolygonAA(&image, huge, 3, 255, 255, 255, 1);
        for (std::uint32_t p : snapshot(image)) EXPECT_EQ(p, 0xFFFFFFFFu);
    }
}

// --- Distance mask ------------------------------------------------------------------------------

TEST(CDIBRoundMask, KeepsABandOfTheRadiusAroundTheOpaqueShape) {
    CDIB shape(9, 9, true);
    shape.setPixel(4, 4, 0xFF000000u);
    CDIB target(9, 9, true);
    // All four channels start at 255, so what is left in the target is the mask itself, and alpha
    // is scaled like the colours.
    target.fill(0xFFFFFFFFu);
    shape.applyRoundMask(&target, 2, false);
    // By squared distance from the shape: the shape itself 0, inside the radius 255 x 255 >> 8,
    // then the antialiased edge 255 - int((d - 2) x 255 + 0.5), nothing from 3 pixels on.
    auto expectedAt = [](int d2) -> std::uint32_t {
        // Each result is 255 x t >> 8. For d2 = 5, d is 2.236, t is 255 - 60 = 195 and the pixel
        // 194 (0xC2). For d2 = 8, d is 2.828, t is 44 and the pixel 43 (0x2B). 3, 6 and 7 need no
        // case, as they are not sums of two squares.
        switch (d2) {
            case 0:
                return 0;
            case 1:
            case 2:
            case 4:
                return 0xFEFEFEFEu;
            case 5:
                return 0xC2C2C2C2u;  // t 195
            case 8:
                return 0x2B2B2B2Bu;  // t 44
            default:
                return 0;
        }
    };
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            const int d2 = (x - 4) * (x - 4) + (y - 4) * (y - 4);
            EXPECT_EQ(target.getPixel(x, y), expectedAt(d2)) << x << "," << y;
        }
}

TEST(CDIBRoundMask, PartialAlphaIsASubPixelDistance) {
    CDIB shape(9, 9, true);
    shape.setPixel(4, 4, 0x7F000000u);  // 128/256 of a pixel away
    CDIB target(9, 9, true);
    target.fill(0xFFFFFFFFu);
    shape.applyRoundMask(&target, 2, false);
    // An opaque shape pixel is cleared, but this one counts as half a pixel away from the shape,
    // so it lies inside the radius and is kept.
    EXPECT_EQ(target.getPixel(4, 4), 0xFEFEFEFEu);
    // sqrt(4 + 0.25) = 2.06: t = 255 - int(0.06 x 255 + 0.5) = 239.
    EXPECT_EQ(target.getPixel(6, 4), 0xEEEEEEEEu);
}

TEST(CDIBRoundMask, InvertedMeasuresFromTransparencyAndTheImageBorder) {
    CDIB shape(7, 7, true);
    shape.fill(0xFF000000u);
    shape.setPixel(5, 5, 0x00000000u);
    CDIB target(7, 7, true);
    target.fill(0xFFFFFFFFu);
    shape.applyRoundMask(&target, 1, true);
    struct Probe {
        int x, y;
        std::uint32_t expected;
    };
    // The roles are swapped: distance 0 is now the transparent pixel (5, 5), which is cleared,
    // while its neighbours (4, 5) and (5, 4) are kept. Pixels on the image border are kept as
    // well, and (2, 2) and (3, 3), too deep inside the shape, are cleared.
    for (const Probe p :
         {Probe{0, 0, 0xFEFEFEFEu}, Probe{3, 0, 0xFEFEFEFEu}, Probe{0, 3, 0xFEFEFEFEu},
          Probe{6, 2, 0xFEFEFEFEu}, Probe{1, 3, 0x94949494u},  // sqrt 2 from the border: t 149
          Probe{3, 3, 0u}, Probe{2, 2, 0u}, Probe{5, 5, 0u},   // the transparent pixel itself
          Probe{4, 5, 0xFEFEFEFEu}, Probe{5, 4, 0xFEFEFEFEu}}) {
        EXPECT_EQ(target.getPixel(p.x, p.y), p.expected) << p.x << "," << p.y;
    }
}

TEST(CDIBRoundMask, AppliesOnlyWhereBothImagesHavePixels) {
    CDIB shape(5, 5, true);
    shape.fill(0xFF000000u);  // all shape: the mask clears everything it reaches
    CDIB small(3, 2, true);
    small.fill(0xFFFFFFFFu);
    shape.applyRoundMask(&small, 1, false);
    for (std::uint32_t p : snapshot(small)) EXPECT_EQ(p, 0u);
    // Larger than the shape on both sides: the 5 x 5 overlap is cleared, and the pixels beyond it
    // must be left as they were, not treated as masked out.
    CDIB large(8, 7, true);
    large.fill(0xFFFFFFFFu);
    shape.applyRoundMask(&large, 1, false);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(large.getPixel(x, y), x < 5 && y < 5 ? 0u : 0xFFFFFFFFu) << x << "," << y;
    // The image may mask itself; tiny images and odd radii stay inside.
    for (auto [w, h] : {Spot{1, 1}, Spot{2, 1}, Spot{1, 2}}) {
        // Nothing is compared here; the calls only have to return. The square of 1 << 30 is 2 to
        // the power of 60, which does not fit in 32 bits.
        for (int radius : {-5, 0, 1, 1 << 30}) {
            for (bool invert : {false, true}) {
                auto image = patterned(w, h);
                image->applyRoundMask(image.get(), radius, invert);
            }
        }
    }
}

// --- Text shadow --------------------------------------------------------------------------------

TEST(CDIBTextShadow, GrowsTheImageByTheRadiusAndAddsADarkHalo) {
    auto text = std::make_unique<CDIB>(10, 10, true);
    text->setPixel(5, 5, 0xFFFFFFFFu);
    auto shadowed = addTextShadow(std::move(text), 10, 10, 2);
    ASSERT_TRUE(shadowed);
    // 10 + 2 x 2: the radius is added on both sides, so the halo of a glyph at the border has
    // room.
    EXPECT_EQ(shadowed->getWidth(), 14);
    EXPECT_EQ(shadowed->getHeight(), 14);
    EXPECT_FALSE(shadowed->getNoAlpha());
    struct Probe {
        int x, y;
        std::uint32_t expected;
    };
    // The glyph pixel moves to (7, 7) and stays white; around it the halo (tint 0x20 x 254/256
    // at full strength, alpha 254 then 253 after the glyph layer), fading at the band's edge.
    for (const Probe p :
         {Probe{7, 7, 0xFFFFFFFFu}, Probe{8, 7, 0xFD1F1F1Fu}, Probe{7, 9, 0xFD1F1F1Fu},
          Probe{9, 8, 0xC1121212u}, Probe{10, 7, 0u}, Probe{0, 0, 0u}, Probe{13, 13, 0u}}) {
        // The halo has the shape of the round mask with radius 2: (8, 7) and (7, 9) are 1 and 2
        // pixels from the glyph, (9, 8) is sqrt 5 away on the fading edge, and (10, 7), 3 away, is
        // already empty.
        EXPECT_EQ(shadowed->getPixel(p.x, p.y), p.expected)
            << p.x << "," << p.y << " " << std::hex << shadowed->getPixel(p.x, p.y);
    }
}

TEST(CDIBTextShadow, RadiusZeroOrAnImpossibleSizeReturnsTheImageItself) {
    for (int radius : {0, -3, CDIB::kMaxSide}) {
        auto text = std::make_unique<CDIB>(4, 3, true);
        // `text` is empty after the move, so the address is kept to show that the very same object
        // comes back and not an equal copy.
        CDIB* raw = text.get();
        auto result = addTextShadow(std::move(text), 4, 3, radius);
        EXPECT_EQ(result.get(), raw) << radius;
    }
    EXPECT_EQ(addTextShadow(nullptr, 4, 3, 2), nullptr);
    // A width and height that disagree with the image only cut or pad the copy.
    auto text = std::make_unique<CDIB>(4, 3, true);
    text->fill(0xFFFFFFFFu);
    // The size passed in decides the result, not the image's own 4 x 3: 9 + 2 x 1 = 11 wide and 1
    // + 2 x 1 = 3 high.
    auto padded = addTextShadow(std::move(text), 9, 1, 1);
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->getWidth(), 11);
    EXPECT_EQ(padded->getHeight(), 3);
    EXPECT_EQ(padded->getPixel(1, 1), 0xFFFFFFFFu);
    // Below the one copied row only the halo lies: alpha 254.
    EXPECT_EQ(padded->getPixel(1, 2), 0xFE1F1F1Fu);
}

}  // namespace
