// The meter curve: known figures, the two directions as inverses (also next to the zoom centre,
// where the textbook formulas lose their digits), the exact 0/0 points and the clamped ends.

#include "widgets/MeterCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Checks the conversion between gain and a position on a meter of a given range, in both
// directions, with the plain and the zoomed curve. Gain runs from 0 to 8 and position runs the
// other way: gain 8 sits at position 0 and gain 0 at the full range. Most tests call the two outer
// functions, meterGainToPosition and meterPositionToGain, while the zoomCurve functions are also
// tried directly with a steepness of their own. Both directions must be given the same range,
// exponent and zoom flag, or a round trip has no meaning.
constexpr double kRange = 256.0;
constexpr double kExponent = 5.6;
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(MeterCurve, KnownFigures) {
    // Plain: 256 * (1 - 0.125^(1/5.6)).
    EXPECT_NEAR(meterGainToPosition(1.0, kRange, kExponent, false), 79.4, 0.05);
    // Pins the formula itself, where the check above only pins the figure: 0.125 is gain 1 divided
    // by the top gain 8.
    EXPECT_DOUBLE_EQ(meterGainToPosition(1.0, kRange, kExponent, false),
                     kRange * (1.0 - std::pow(0.125, 1.0 / kExponent)));
    // Zoomed: 0.9 sits at half the squared height fraction.
    EXPECT_NEAR(meterGainToPosition(1.0, kRange, kExponent, true), 32.8, 0.05);
    // The height fraction is sqrt(0.5) = 0.7071, so the position is 256 * 0.2929, about 74.98.
    EXPECT_NEAR(meterGainToPosition(0.9, kRange, kExponent, true), kRange * (1.0 - std::sqrt(0.5)),
                1e-9);
    EXPECT_NEAR(meterGainToPosition(0.9, kRange, kExponent, true), 75.0, 0.05);
    // A slider works on 0..1.
    EXPECT_NEAR(meterGainToPosition(1.0, 1.0, kExponent, false), 79.4 / 256.0, 0.001);
}

TEST(MeterCurve, BothDirectionsAreInversesOverTheOpenGainRange) {
    // Gains 0 and 8 are left out because they are the clamped ends, which have their own test
    // below.
    std::vector<double> gains = {1e-9, 1e-4, 0.01, 0.5, 1.0, 2.0, 4.0, 7.5, 7.999, 8.0 - 1e-9};
    // Right next to the zoom centre: the formulas there are 0/0 in the limit.
    for (double off : {1e-3, 1e-6, 1e-9, 1e-12, 1e-15}) {
        // Even the smallest offset, 1e-15, is several times the spacing of doubles near 0.9, so
        // these values stay distinct from the centre itself.
        gains.push_back(0.9 - off);
        gains.push_back(0.9 + off);
    }
    for (bool zoomed : {false, true}) {
        for (double g : gains) {
            SCOPED_TRACE(testing::Message() << "gain " << g << (zoomed ? " zoomed" : " plain"));
            const double p = meterGainToPosition(g, kRange, kExponent, zoomed);
            ASSERT_TRUE(std::isfinite(p));
            EXPECT_GE(p, 0.0);
            EXPECT_LE(p, kRange);
            // The relative part scales with the gain. The absolute part takes over for tiny gains:
            // at 1e-9 the relative share is only 1e-18.
            EXPECT_NEAR(meterPositionToGain(p, kRange, kExponent, zoomed), g, 1e-9 * g + 1e-12);
        }
        // Starting from a position checks the opposite order of the two calls, with the tolerance
        // now in position units.
        for (double p : {0.5, 10.0, 75.0, 128.0, 200.0, 255.5}) {
            SCOPED_TRACE(testing::Message() << "position " << p << (zoomed ? " zoomed" : " plain"));
            const double g = meterPositionToGain(p, kRange, kExponent, zoomed);
            EXPECT_NEAR(meterGainToPosition(g, kRange, kExponent, zoomed), p, 1e-7);
        }
    }
}

TEST(MeterCurve, HigherGainSitsHigherOnTheScale) {
    for (bool zoomed : {false, true}) {
        // Starts above the largest possible position, so that gain 0, which lands on 256, passes
        // the first strict comparison.
        double last = kRange + 1.0;
        // The step is a power of two, so the sum stays exact and the loop really reaches 8.0.
        for (double g = 0.0; g <= 8.0; g += 0.0625) {
            const double p = meterGainToPosition(g, kRange, kExponent, zoomed);
            EXPECT_LT(p, last) << "gain " << g << (zoomed ? " zoomed" : " plain");
            last = p;
        }
    }
}

TEST(MeterCurve, TheExactZeroOverZeroPointsGiveTheCurvesLimits) {
    EXPECT_DOUBLE_EQ(zoomCurveFromGain(0.9, 100.0), 0.5);
    EXPECT_DOUBLE_EQ(zoomCurveToGain(0.5, 100.0), 0.9);
    // With u = 0 the quadratic term vanishes and the equation becomes x - v = 0, so the root is v,
    // here 0.7.
    EXPECT_DOUBLE_EQ(zoomCurveRoot(0.0, 0.7, 8.0), 0.7);
    // The neighbours agree with the limit: no jump at the point.
    EXPECT_NEAR(zoomCurveFromGain(0.9 + 1e-13, 100.0), 0.5, 1e-11);
    EXPECT_NEAR(zoomCurveToGain(0.5 - 1e-13, 100.0), 0.9, 1e-11);
    const double atCentre = meterGainToPosition(0.9, kRange, kExponent, true);
    EXPECT_NEAR(meterPositionToGain(atCentre, kRange, kExponent, true), 0.9, 1e-12);
}

TEST(MeterCurve, OutOfRangeAndNonFiniteArgumentsAreClamped) {
    struct Case {
        double gain;
        double position;  // expected
    };
    // NaN is treated like silence and goes to the bottom of the scale, not to the top.
    const Case gainCases[] = {
        {8.0, 0.0},     {9.5, 0.0},      {kInf, 0.0},    {0.0, kRange},
        {-0.5, kRange}, {-kInf, kRange}, {kNaN, kRange},
    };
    for (bool zoomed : {false, true}) {
        for (const Case& c : gainCases) {
            EXPECT_DOUBLE_EQ(meterGainToPosition(c.gain, kRange, kExponent, zoomed), c.position)
                << "gain " << c.gain << (zoomed ? " zoomed" : " plain");
        }
    }
    struct PCase {
        double position;
        double range;
        double gain;  // expected
    };
    // An empty range gives gain 0 even at position 0, where a real range would give 8, so the
    // range rule wins over the position rule.
    const PCase positionCases[] = {
        {0.0, kRange, 8.0},    {-3.0, kRange, 8.0},  {-kInf, kRange, 8.0},
        {kRange, kRange, 0.0}, {300.0, kRange, 0.0}, {kInf, kRange, 0.0},
        {kNaN, kRange, 0.0},   {0.0, 0.0, 0.0},      {5.0, 0.0, 0.0},
    };
    for (bool zoomed : {false, true}) {
        for (const PCase& c : positionCases) {
            EXPECT_DOUBLE_EQ(meterPositionToGain(c.position, c.range, kExponent, zoomed), c.gain)
                << "position " << c.position << " range " << c.range
                << (zoomed ? " zoomed" : " plain");
        }
    }
    // The inner functions clamp by themselves too: gain to 0..8 and curve value to 0..1, with NaN
    // going to 0.
    EXPECT_EQ(zoomCurveToGain(-1.0, 100.0), 0.0);
    EXPECT_EQ(zoomCurveToGain(2.0, 100.0), 8.0);
    EXPECT_EQ(zoomCurveToGain(kNaN, 100.0), 0.0);
    EXPECT_EQ(zoomCurveFromGain(20.0, 100.0), 1.0);
    EXPECT_EQ(zoomCurveFromGain(kNaN, 100.0), 0.0);
}

TEST(MeterCurve, BuildingBlocksWithAFreeSteepness) {
    // The root solves u*x^2 - (u*w - 1)*x - v = 0 on both branches of u*w - 1.
    for (double u : {-3.0, -0.01, 1e-9, 0.05, 2.0, 40.0}) {
        const double x = zoomCurveRoot(u, 0.9, 8.0);
        EXPECT_NEAR(u * x * x - (u * 8.0 - 1.0) * x - 0.9, 0.0, 1e-9) << "u " << u;
    }
    EXPECT_DOUBLE_EQ(zoomCurveTerm(3.0, 1.0, 5.0), 2.0 / (2.0 * 3.0));
    // A softer steepness still gives inverses and still puts 0.9 at 0.5.
    for (double s : {1.0, 10.0, 1000.0}) {
        for (double g : {0.1, 0.9, 3.0, 7.0}) {
            EXPECT_NEAR(zoomCurveToGain(zoomCurveFromGain(g, s), s), g, 1e-9) << "s " << s;
        }
        // The centre does not move with the steepness.
        EXPECT_DOUBLE_EQ(zoomCurveFromGain(0.9, s), 0.5);
    }
}

}  // namespace
