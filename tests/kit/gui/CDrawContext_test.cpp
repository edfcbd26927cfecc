// The software draw context's pixel rules, probed pixel by pixel in a CDIB.

#include "kit/gui/CDrawContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "editor/CDIB.h"
#include "kit/gui/CBitmap.h"
#include "kit/gui/TextRenderer.h"

namespace {

// Pixel words 0xAARRGGBB of the colours below, premultiplied where the colour is translucent.
constexpr CColor kRed{255, 0, 0};
constexpr CColor kGreen{0, 255, 0};
constexpr CColor kHalfBlue{0, 0, 255, 128};
constexpr std::uint32_t kRedWord = 0xFFFF0000u;
constexpr std::uint32_t kGreenWord = 0xFF00FF00u;
constexpr std::uint32_t kWhiteWord = 0xFFFFFFFFu;
constexpr std::uint32_t kNone = 0;  // the zeroed target: transparent black
// Half-transparent blue over transparent black, and over opaque white.
constexpr std::uint32_t kHalfBlueWord = 0x80000080u;
// The blue leaves 255 - 128 = 127 (0x7F) of the white in red and green; in the blue channel 128 +
// 127 gives 255.
constexpr std::uint32_t kHalfBlueOnWhite = 0xFF7F7FFFu;

// One expected pixel, in device coordinates of the target whatever offset the case sets.
struct Probe {
    int x;
    int y;
    std::uint32_t expected;
};

// One row of the parameterised test. `draw` gets a context whose frame colour is green and fill
// colour red, so the probes tell strokes from fills. `name` becomes part of the test's name, so it
// must be unique and made of letters, digits or underscores.
struct DrawCase {
    std::string name;
    std::uint32_t background;
    std::function<void(CDrawContext&)> draw;
    std::vector<Probe> probes;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DrawCase. Failures then show the name instead of a dump of the object's bytes.
void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << c.name;
}

// A 4 x 4 premultiplied picture: every pixel half-transparent blue but (1, 1), opaque green.
std::unique_ptr<CDIB> blendedPicture() {
    auto picture = std::make_unique<CDIB>(4, 4, true);
    // setPixel and fill take the word as it is, so the colours given here are already
    // premultiplied.
    picture->fill(kHalfBlueWord);
    picture->setPixel(1, 1, kGreenWord);
    return picture;
}

// A 4 x 4 opaque picture whose fourth bytes are 0: pixel (x, y) is 0x00yyxx10.
std::unique_ptr<CDIB> opaquePicture() {
    // Built without alpha, so the zero top bytes are not transparency. The colour encodes the
    // position, letting a probe tell which source pixel was copied: (2, 1) is 0x00010210.
    auto picture = std::make_unique<CDIB>(4, 4, false);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            picture->setPixel(x, y, std::uint32_t(y) << 16 | std::uint32_t(x) << 8 | 0x10);
    return picture;
}

std::vector<DrawCase> drawCases() {
    // The slanted edge is x + y = 12. Pixel (8, 2) has its centre at (8.5, 2.5), sum 11, and is
    // filled; (9, 2) has sum 12, exactly on that edge, and is not.
    const CPoint triangle[3] = {{2, 2}, {10, 2}, {2, 10}};
    // The corners of CRect(2, 3, 6, 5), so filling this polygon must agree with the first case's
    // fillRect.
    const CPoint rectCorners[4] = {{2, 3}, {6, 3}, {6, 5}, {2, 5}};
    // Returns a closure that holds copies of both points, because it runs after this function has
    // returned. The cases below capture the arrays by value for the same reason. In the diagonal
    // case the ideal line is at y = 0.5 for x = 1, and the expected pixel is the one in row 1.
    auto line = [](CPoint from, CPoint to) {
        return [=](CDrawContext& c) {
            c.moveTo(from);
            c.lineTo(to);
        };
    };
    return {
        {"FilledRectPaintsLeftTopInclusiveRightBottomExclusive",
         kNone,
         [](CDrawContext& c) { c.fillRect(CRect(2, 3, 6, 5)); },
         {{2, 3, kRedWord},
          {5, 4, kRedWord},
          {6, 4, kNone},
          {5, 5, kNone},
          {1, 3, kNone},
          {2, 2, kNone}}},
        {"StrokedRectWidthOnePaintsAllFourEdgesInclusive",
         kNone,
         [](CDrawContext& c) { c.drawRect(CRect(2, 3, 6, 5), kDrawStroked); },
         {{2, 3, kGreenWord},
          {6, 3, kGreenWord},
          {6, 5, kGreenWord},
          {2, 5, kGreenWord},
          {4, 3, kGreenWord},
          {4, 5, kGreenWord},
          {2, 4, kGreenWord},
          {6, 4, kGreenWord},
          {3, 4, kNone},
          {5, 4, kNone},
          {7, 4, kNone},
          {1, 4, kNone},
          {4, 2, kNone},
          {4, 6, kNone}}},
        {"StrokedRectWidthTwoGrowsOnePixelOutwards",
         kNone,
         [](CDrawContext& c) {
             // The edges lie on columns and rows 3 and 8. The second pixel goes outwards, so the
             // stroke covers 2 to 3 and 8 to 9 and leaves 4 to 7 untouched.
             c.setLineWidth(2);
             c.drawRect(CRect(3, 3, 8, 8), kDrawStroked);
         },
         {{2, 2, kGreenWord},
          {3, 3, kGreenWord},
          {9, 9, kGreenWord},
          {8, 8, kGreenWord},
          {5, 2, kGreenWord},
          {5, 9, kGreenWord},
          {2, 5, kGreenWord},
          {9, 5, kGreenWord},
          {4, 4, kNone},
          {7, 7, kNone},
          {10, 5, kNone},
          {1, 5, kNone},
          {5, 10, kNone}}},
        {"FilledAndStrokedRectStrokesOverTheFill",
         kNone,
         [](CDrawContext& c) { c.drawRect(CRect(2, 3, 6, 6), kDrawFilledAndStroked); },
         {{2, 3, kGreenWord},
          {6, 6, kGreenWord},
          {3, 4, kRedWord},
          {5, 5, kRedWord},
          {7, 4, kNone}}},
        {"TranslucentStrokedRectBlendsEachPixelOnce",
         kWhiteWord,
         [](CDrawContext& c) {
             // The stroke covers 1 to 5 in both directions except the single pixel (3, 3). Corner
             // pixels belong to two edges; drawing each edge on its own would blend them twice and
             // take red and green from 0x7F to about 0x3F.
             c.setFrameColor(kHalfBlue);
             c.setLineWidth(2);
             c.drawRect(CRect(2, 2, 4, 4), kDrawStroked);
         },
         {{1, 1, kHalfBlueOnWhite},
          {2, 2, kHalfBlueOnWhite},
          {5, 5, kHalfBlueOnWhite},
          {3, 3, kWhiteWord},
          {2, 5, kHalfBlueOnWhite},
          {6, 3, kWhiteWord}}},
        {"HorizontalLinePaintsBothEnds",
         kNone,
         line({1, 1}, {5, 1}),
         {{1, 1, kGreenWord},
          {3, 1, kGreenWord},
          {5, 1, kGreenWord},
          {0, 1, kNone},
          {6, 1, kNone},
          {3, 0, kNone},
          {3, 2, kNone}}},
        {"UpwardVerticalLinePaintsBothEnds",
         kNone,
         line({5, 5}, {5, 1}),
         {{5, 5, kGreenWord}, {5, 1, kGreenWord}, {5, 0, kNone}, {5, 6, kNone}}},
        {"DiagonalLineFollowsBresenham",
         kNone,
         line({0, 0}, {4, 2}),
         {{0, 0, kGreenWord},
          {1, 1, kGreenWord},
          {2, 1, kGreenWord},
          {3, 2, kGreenWord},
          {4, 2, kGreenWord},
          {1, 0, kNone},
          {3, 1, kNone},
          {5, 2, kNone}}},
        {"WideLineSpansAcrossItsMajorAxis",
         kNone,
         [](CDrawContext& c) {
             // The extra pixel of an even width goes to the lower coordinate: the line at y = 4
             // covers rows 3 and 4, the one at x = 9 columns 8 and 9. The width doesn't lengthen
             // the line, so (7, 4) and (9, 6) stay empty.
             c.setLineWidth(2);
             c.moveTo({2, 4});
             c.lineTo({6, 4});
             c.moveTo({9, 1});
             c.lineTo({9, 5});
         },
         {{2, 3, kGreenWord},
          {6, 4, kGreenWord},
          {6, 3, kGreenWord},
          {2, 5, kNone},
          {2, 2, kNone},
          {7, 4, kNone},
          {8, 1, kGreenWord},
          {9, 5, kGreenWord},
          {10, 3, kNone},
          {9, 6, kNone}}},
        {"DrawLinesTakesPointsInPairs",
         kNone,
         [](CDrawContext& c) {
             const CPoint points[4] = {{1, 1}, {3, 1}, {1, 6}, {1, 8}};
             // The count is of lines, not points: 2 lines read 4 points, and nothing joins the end
             // of the first to the start of the second.
             c.drawLines(points, 2);
         },
         {{1, 1, kGreenWord},
          {3, 1, kGreenWord},
          {1, 6, kGreenWord},
          {1, 8, kGreenWord},
          {1, 3, kNone},
          {2, 6, kNone}}},
        {"FilledPolygonPaintsPixelsWhoseCentresAreInside",
         kNone,
         [=](CDrawContext& c) { c.drawPolygon(triangle, 3, kDrawFilled); },
         {{2, 2, kRedWord},
          {8, 2, kRedWord},
          {9, 2, kNone},
          {2, 8, kRedWord},
          {3, 8, kNone},
          {2, 9, kNone},
          {1, 5, kNone},
          {5, 5, kRedWord},
          {6, 6, kNone}}},
        {"FilledPolygonWithARectanglesCornersPaintsTheFilledRectangle",
         kNone,
         [=](CDrawContext& c) { c.drawPolygon(rectCorners, 4, kDrawFilled); },
         {{2, 3, kRedWord},
          {5, 4, kRedWord},
          {6, 4, kNone},
          {5, 5, kNone},
          {1, 3, kNone},
          {2, 2, kNone}}},
        {"StrokedPolygonIsTheClosedOutline",
         kNone,
         [=](CDrawContext& c) { c.drawPolygon(triangle, 3, kDrawStroked); },
         {{2, 2, kGreenWord},
          {10, 2, kGreenWord},
          {2, 10, kGreenWord},
          {2, 6, kGreenWord},
          {6, 6, kGreenWord},
          {4, 4, kNone},
          {11, 2, kNone}}},
        {"FilledAndStrokedPolygon",
         kNone,
         [=](CDrawContext& c) { c.drawPolygon(triangle, 3, kDrawFilledAndStroked); },
         {{2, 2, kGreenWord}, {4, 4, kRedWord}, {3, 5, kRedWord}, {2, 5, kGreenWord}}},
        {"ClipLimitsEveryPixel",
         kNone,
         [](CDrawContext& c) {
             c.setClipRect(CRect(3, 3, 6, 6));
             c.fillRect(CRect(0, 0, 10, 10));
             // The full line runs (0, 7), (1, 6), (2, 5), (3, 4), (4, 3). It starts outside the
             // clip, and the part inside must fall on the same pixels as if nothing were clipped.
             c.moveTo({0, 7});
             c.lineTo({4, 3});
         },
         {{3, 3, kRedWord},
          {5, 5, kRedWord},
          {6, 5, kNone},
          {2, 3, kNone},
          {3, 6, kNone},
          {4, 3, kGreenWord},
          {2, 5, kNone},
          {1, 6, kNone}}},
        {"OffsetMovesTheSpaceClipIncluded",
         kNone,
         [](CDrawContext& c) {
             // The fill lands on device columns 4 to 5 and rows 2 to 3. It comes before the clip
             // is set, so the clip doesn't cut it.
             c.setOffset({4, 2});
             c.fillRect(CRect(0, 0, 2, 2));
             c.setClipRect(CRect(0, 3, 1, 10));  // device column 4, rows 5..
             // Row 4 plus the offset's 2 is device row 6. The line spans device columns -6 to 14,
             // and the clip leaves column 4 of it.
             c.moveTo({-10, 4});
             c.lineTo({10, 4});
         },
         {{4, 2, kRedWord},
          {5, 3, kRedWord},
          {3, 2, kNone},
          {6, 2, kNone},
          {4, 6, kGreenWord},
          {3, 6, kNone},
          {5, 6, kNone}}},
        {"FractionalCoordinatesRoundDownAfterTheOffset",
         kNone,
         [](CDrawContext& c) {
             // 1.5 and 3.5 round down to 1 and 3, and the right and bottom edges are exclusive, so
             // pixels 1 and 2 are painted.
             c.fillRect(CRect(1.5f, 1.5f, 3.5f, 3.5f));
             c.setOffset({0.5f, 0.5f});
             // With the offset the edges are 6.0 and 7.1, which round down to 6 and 7: exactly
             // pixel (6, 6). Rounding before adding the offset would start the rectangle at 5.
             c.fillRect(CRect(5.5f, 5.5f, 6.6f, 6.6f));
         },
         {{1, 1, kRedWord},
          {2, 2, kRedWord},
          {3, 3, kNone},
          {6, 6, kRedWord},
          {5, 5, kNone},
          {7, 6, kNone}}},
        {"TranslucentColourBlendsPremultiplied",
         kNone,
         [](CDrawContext& c) {
             c.setFillColor(kHalfBlue);
             c.fillRect(CRect(0, 0, 2, 2));
             c.fillRect(CRect(4, 0, 6, 2));
             // Covers (4, 0) a second time: 128 + 128 x 127 / 255 is about 192, hence 0xC0 in both
             // alpha and blue.
             c.fillRect(CRect(4, 0, 5, 1));
         },
         {{0, 0, kHalfBlueWord}, {4, 1, kHalfBlueWord}, {4, 0, 0xC00000C0u}, {2, 0, kNone}}},
        {"TranslucentColourOverOpaqueWhite",
         kWhiteWord,
         [](CDrawContext& c) {
             c.setFillColor(kHalfBlue);
             c.fillRect(CRect(0, 0, 2, 2));
         },
         {{1, 1, kHalfBlueOnWhite}, {2, 1, kWhiteWord}}},
        {"BitmapBlendsFromTheSourceOffset",
         kWhiteWord,
         [](CDrawContext& c) {
             auto picture = blendedPicture();
             // The point is the source pixel that lands on the rectangle's left top corner, so the
             // green pixel (1, 1) appears at (2, 2).
             c.drawBitmap(*picture, CRect(2, 2, 5, 5), CPoint(1, 1));
         },
         {{2, 2, kGreenWord},
          {3, 2, kHalfBlueOnWhite},
          {4, 4, kHalfBlueOnWhite},
          {5, 4, kWhiteWord},
          {1, 2, kWhiteWord},
          {4, 5, kWhiteWord}}},
        {"BitmapStopsAtItsOwnEdge",
         kNone,
         [](CDrawContext& c) {
             auto picture = blendedPicture();
             // From (2, 2) the picture has 2 x 2 pixels left. The rest of the rectangle is left as
             // it was, neither repeated nor stretched.
             c.drawBitmap(*picture, CRect(0, 0, 10, 10), CPoint(2, 2));
         },
         {{0, 0, kHalfBlueWord}, {1, 1, kHalfBlueWord}, {2, 0, kNone}, {0, 2, kNone}}},
        {"BitmapAtANegativeSourceOffsetStartsInside",
         kNone,
         [](CDrawContext& c) {
             auto picture = blendedPicture();
             // Source (0, 0) lands at (2, 1), the green pixel at (3, 2) and the last one, (3, 3),
             // at (5, 4). Destination pixels that would need a negative source column or row stay
             // empty.
             c.drawBitmap(*picture, CRect(0, 0, 10, 10), CPoint(-2, -1));
         },
         {{1, 0, kNone},
          {2, 1, kHalfBlueWord},
          {3, 2, kGreenWord},
          {5, 4, kHalfBlueWord},
          {6, 4, kNone},
          {5, 5, kNone}}},
        {"NoAlphaBitmapIsCopiedOpaque",
         kWhiteWord,
         [](CDrawContext& c) {
             auto picture = opaquePicture();
             // Target (1, 1) takes source (2, 1), 0x00010210, and gets alpha 0xFF. Blending by the
             // stored zero alpha would let the white background show.
             c.drawBitmap(*picture, CRect(1, 1, 3, 3), CPoint(2, 1));
         },
         {{1, 1, 0xFF010210u},
          {2, 1, 0xFF010310u},
          {2, 2, 0xFF020310u},
          {3, 1, kWhiteWord},
          {1, 3, kWhiteWord}}},
        {"BitmapHonoursOffsetAndClip",
         kNone,
         [](CDrawContext& c) {
             auto picture = opaquePicture();
             c.setOffset({3, 3});
             c.setClipRect(CRect(1, 1, 10, 10));  // device from (4, 4)
             // The picture covers device 3 to 6, and the clip removes its first row and column.
             // Device (4, 4) must then show source (1, 1): clipping the target has to move the
             // source start by the same amount.
             c.drawBitmap(*picture, CRect(0, 0, 4, 4));
         },
         {{3, 3, kNone}, {4, 3, kNone}, {4, 4, 0xFF010110u}, {6, 6, 0xFF030310u}, {7, 6, kNone}}},
    };
}

class DrawingRules : public testing::TestWithParam<DrawCase> {};

TEST_P(DrawingRules, ProbedPixelsMatchAndTheTargetIsDirty) {
    const DrawCase& c = GetParam();
    CDIB target(12, 12, true);
    target.fill(c.background);
    // Cleared after the fill, so the flag checked below can come from nothing but the context's
    // setup and drawing.
    target.setDirty(false);
    CDrawContext context(&target);
    // Set before the case runs; a case may replace either colour.
    context.setFrameColor(kGreen);
    context.setFillColor(kRed);
    c.draw(context);
    EXPECT_TRUE(target.isDirty());
    for (const Probe& p : c.probes)
        EXPECT_EQ(target.getPixel(p.x, p.y), p.expected) << "at (" << p.x << ", " << p.y << ")";
}

INSTANTIATE_TEST_SUITE_P(CDrawContext, DrawingRules, testing::ValuesIn(drawCases()),
                         [](const testing::TestParamInfo<DrawCase>& info) {
                             // googletest builds the full test name from this, so a duplicate or a
                             // name with spaces would fail at registration.
                             return info.param.name;
                         });

TEST(CDrawContext, ClipIsKeptInDevicePixelsAndReadInTheCurrentSpace) {
    CDIB target(10, 8, true);
    CDrawContext context(&target);
    EXPECT_EQ(context.getClipRect(), CRect(0, 0, 10, 8));
    context.setOffset({2, 1});
    // The device clip is still the whole target. Reading subtracts the offset: 0 - 2, 0 - 1, 10 -
    // 2, 8 - 1.
    EXPECT_EQ(context.getClipRect(), CRect(-2, -1, 8, 7));
    // In device pixels this is (-3, 2, 5, 101), which the target cuts to (0, 2, 5, 8). Less the
    // offset it reads back as (-2, 1, 3, 7).
    context.setClipRect(CRect(-5, 1, 3, 100));  // limited to the target
    EXPECT_EQ(context.getClipRect(), CRect(-2, 1, 3, 7));
    context.resetClipRect();
    EXPECT_EQ(context.getClipRect(), CRect(-2, -1, 8, 7));
}

TEST(CDrawContext, HostileCoordinatesAndSizesStayInsideTheTarget) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Close to the largest finite float, so adding two such values overflows to infinity.
    // Converting a value outside int's range, or a NaN, to int is undefined in C++, so coordinates
    // have to be limited before they become pixel indices.
    const float big = 3e38f;
    CDIB target(6, 5, true);
    CDrawContext context(&target);
    // Holds for the first round; the end of the loop body sets the width to NaN for the later
    // ones.
    context.setLineWidth(big);
    // The loop checks no pixels. Its calls have to return without touching memory outside the
    // bitmaps.
    for (float v : {nan, inf, -inf, big, -big}) {
        context.setOffset({0, 0});
        context.drawRect(CRect(v, 0, 3, 3), kDrawFilledAndStroked);
        context.drawRect(CRect(-big, -big, v, big), kDrawStroked);
        context.moveTo({v, v});
        context.lineTo({2, -v});
        const CPoint poly[3] = {{v, 0}, {3, v}, {-v, 4}};
        context.drawPolygon(poly, 3, kDrawFilledAndStroked);
        auto picture = blendedPicture();
        context.drawBitmap(*picture, CRect(-v, v, v, 4), CPoint(v, -v));
        context.setOffset({v, v});
        context.setClipRect(CRect(v, -v, v, v));
        context.fillRect(CRect(0, 0, 4, 4));
        context.drawString("text", CPoint(v, v));
        context.drawString("text", CRect(v, 0, -v, v), kRightText);
        // The offset is still extreme here, so this also shows that resetting works in that state;
        // the next round starts with the full target as its clip.
        context.resetClipRect();
        context.setLineWidth(nan);
    }
    // A huge filled rectangle covers exactly the whole target.
    context.setOffset({0, 0});
    // The offset is put back to zero first, since the loop leaves -big in it. No fill colour is
    // set in this test, so the white expected below is the context's initial one.
    context.fillRect(CRect(-big, -big, big, big));
    EXPECT_EQ(target.getPixel(0, 0), kWhiteWord);
    EXPECT_EQ(target.getPixel(5, 4), kWhiteWord);
}

TEST(CDrawContext, TargetlessAndEmptyTargetsDrawNothing) {
    CBitmap empty(0, 0);
    // The cast gives both list elements the type CBitmap*, which the braced list needs to deduce
    // one element type.
    for (CBitmap* target : {static_cast<CBitmap*>(nullptr), &empty}) {
        CDrawContext context(target);
        EXPECT_TRUE(context.getClipRect().isEmpty());
        context.fillRect(CRect(0, 0, 4, 4));
        context.lineTo({4, 4});
        context.drawString("x", CPoint(1, 1));
        auto picture = blendedPicture();
        context.drawBitmap(*picture, CRect(0, 0, 4, 4));
        const CPoint poly[3] = {{0, 0}, {3, 0}, {0, 3}};
        context.drawPolygon(poly, 3, kDrawFilled);
    }
    // Drawing must not have given the 0 x 0 bitmap any pixels.
    EXPECT_FALSE(empty.hasPixels());
}

TEST(CDrawContext, BitmapDrawnIntoItselfReadsTheOldPixels) {
    CDIB target(4, 1, true);
    // The pixels hold 1, 2, 3, 4 in blue, so each result shows which source it came from.
    for (int x = 0; x < 4; ++x) target.setPixel(x, 0, 0xFF000000u | std::uint32_t(x + 1));
    CDrawContext context(&target);
    // Pixel x takes old pixel x - 1. A plain copy from left to right would read pixels it had just
    // overwritten and spread the 1 over the whole row. The old value 4 has no place left and is
    // lost.
    context.drawBitmap(target, CRect(1, 0, 4, 1));  // shifted right by one
    EXPECT_EQ(target.getPixel(0, 0), 0xFF000001u);
    EXPECT_EQ(target.getPixel(1, 0), 0xFF000001u);
    EXPECT_EQ(target.getPixel(2, 0), 0xFF000002u);
    EXPECT_EQ(target.getPixel(3, 0), 0xFF000003u);
}

TEST(COffscreenContext, OwnBitmapOrACallersAndCopiesIntoAnotherContext) {
    COffscreenContext own(5, 4);
    ASSERT_NE(own.getBitmap(), nullptr);
    EXPECT_EQ(own.getWidth(), 5);
    EXPECT_EQ(own.getHeight(), 4);
    EXPECT_EQ(own.getClipRect(), CRect(0, 0, 5, 4));
    own.setFillColor(kRed);
    own.fillRect(CRect(1, 1, 3, 3));

    CDIB screen(8, 8, true);
    {
        // The inner scope destroys this context before the checks, to show that the caller's
        // bitmap survives it.
        COffscreenContext over(&screen);
        EXPECT_EQ(over.getBitmap(), &screen);
        EXPECT_EQ(over.getWidth(), 8);
        over.setOffset({2, 2});
        // The rectangle is in the destination's space, so its offset applies: source (1, 1) lands
        // at screen (2, 2). The red 2 x 2 square covers 2 to 3, and (4, 4) takes source (3, 3),
        // which was never painted.
        own.copyFrom(&over, CRect(0, 0, 5, 4), CPoint(1, 1));
    }
    EXPECT_TRUE(screen.hasPixels());  // not the offscreen context's to delete
    EXPECT_EQ(screen.getPixel(2, 2), kRedWord);
    EXPECT_EQ(screen.getPixel(3, 3), kRedWord);
    EXPECT_EQ(screen.getPixel(4, 4), kNone);
    EXPECT_EQ(screen.getPixel(1, 1), kNone);
}

// Records what the context hands the text renderer.
class RecordingRenderer : public TextRenderer {
public:
    // The width is two units a byte whatever the font, so expected values follow from the text's
    // length. The views are copied into strings because the caller's text may be gone by the time
    // a test looks.
    float stringWidth(std::string_view utf8, std::string_view font, float size) override {
        lastFont = font;
        lastSize = size;
        return float(utf8.size()) * 2.0f;
    }
    void drawString(CBitmap& target, const TextClip& clip, float x, float centreY,
                    std::string_view utf8, std::string_view font, float size,
                    CColor colour) override {
        drawnInto = &target;
        lastClip = clip;
        lastX = x;
        lastCentreY = centreY;
        lastText = utf8;
        lastFont = font;
        lastSize = size;
        lastColour = colour;
    }
    CBitmap* drawnInto = nullptr;
    TextClip lastClip;
    float lastX = 0, lastCentreY = 0, lastSize = 0;
    std::string lastText, lastFont;
    CColor lastColour;
};

// Keeps the global renderer set for one scope. It must be declared after the renderer it installs,
// so that it is destroyed first and no pointer to a dead renderer stays behind.
struct InstalledRenderer {
    explicit InstalledRenderer(TextRenderer* r) { setTextRenderer(r); }
    ~InstalledRenderer() { setTextRenderer(nullptr); }
};

TEST(CDrawContextText, GoesThroughTheInstalledRendererCentredHalfASizeAboveThePoint) {
    RecordingRenderer recorder;
    InstalledRenderer installed(&recorder);
    CDIB target(40, 30, true);
    CDrawContext context(&target);
    EXPECT_EQ(context.getFontName(), kDefaultFontName);
    context.setFontColor(kHalfBlue);
    context.setOffset({3, 4});
    context.setClipRect(CRect(0, 0, 20, 20));
    context.drawString("Warm", CPoint(5, 16));
    EXPECT_EQ(recorder.drawnInto, &target);
    EXPECT_EQ(recorder.lastText, "Warm");
    // No font has been set yet, so the name and the size 12 are the context's initial values.
    EXPECT_EQ(recorder.lastFont, "OpenSans-Regular");
    EXPECT_FLOAT_EQ(recorder.lastSize, 12.0f);
    // x is 5 + 3. The clip is passed in device pixels as well: (0, 0, 20, 20) moved by the offset
    // (3, 4).
    EXPECT_FLOAT_EQ(recorder.lastX, 8.0f);
    EXPECT_FLOAT_EQ(recorder.lastCentreY, 14.0f);  // 16 + 4 - 12 / 2
    EXPECT_EQ(recorder.lastClip.left, 3);
    EXPECT_EQ(recorder.lastClip.top, 4);
    EXPECT_EQ(recorder.lastClip.right, 23);
    EXPECT_EQ(recorder.lastClip.bottom, 24);
    EXPECT_EQ(recorder.lastColour, kHalfBlue);

    context.setFont("Mono", 20.0f);
    // Three bytes at two units each. Measuring hands the renderer the font just set, as the next
    // two checks show.
    EXPECT_FLOAT_EQ(context.getStringWidth("abc"), 6.0f);
    EXPECT_EQ(recorder.lastFont, "Mono");
    EXPECT_FLOAT_EQ(recorder.lastSize, 20.0f);
    context.setFont("", 0.0f);  // back to the default name, size kept
    EXPECT_EQ(context.getFontName(), kDefaultFontName);
    EXPECT_FLOAT_EQ(context.getFontSize(), 20.0f);
}

TEST(CDrawContextText, AlignsInARectAndClipsToIt) {
    // Box renderer at size 10: each character a 5 x 6 box, 6 apart; rows [centre - 3, centre + 3).
    struct Case {
        CHoriTxtAlign align;
        int firstColumn;
    };
    // "ab" measures 2 x 6 = 12 in a rectangle 20 wide, which leaves 8: the text starts at 0, at
    // half of that, or at 8.
    for (Case c : {Case{kLeftText, 0}, Case{kCenterText, 4}, Case{kRightText, 8}}) {
        SCOPED_TRACE(c.align);
        CDIB target(24, 12, true);
        CDrawContext context(&target);
        context.setFont("", 10.0f);
        context.setFontColor(kRed);
        context.drawString("ab", CRect(0, 0, 20, 10), c.align);
        // The rectangle's centre is row 5, so the boxes fill rows 2 to 7. This is the first box's
        // top left pixel, and the next check its bottom right.
        EXPECT_EQ(target.getPixel(c.firstColumn, 2), kRedWord);
        EXPECT_EQ(target.getPixel(c.firstColumn + 4, 7), kRedWord);
        // With left alignment this reads column -1, outside the bitmap, where getPixel is expected
        // to give 0 as well.
        EXPECT_EQ(target.getPixel(c.firstColumn - 1, 4), kNone);
        EXPECT_EQ(target.getPixel(c.firstColumn + 5, 4), kNone);
        EXPECT_EQ(target.getPixel(c.firstColumn, 1), kNone);
        EXPECT_EQ(target.getPixel(c.firstColumn, 8), kNone);
    }
    CDIB target(24, 12, true);
    CDrawContext context(&target);
    context.setFont("", 10.0f);
    context.setFontColor(kRed);
    context.drawString("abc", CRect(0, 0, 8, 10), kLeftText);
    EXPECT_EQ(target.getPixel(7, 4), kRedWord);
    EXPECT_EQ(target.getPixel(8, 4), kNone);  // the second box reaches column 10
    // The text was cut to its rectangle just for that call; the context's own clip is the full
    // target again.
    EXPECT_EQ(context.getClipRect(), CRect(0, 0, 24, 12));
}

}  // namespace
