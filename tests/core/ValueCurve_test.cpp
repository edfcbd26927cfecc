/*
 * Checks the two directions of a value curve, normalised 0..1 to a plain value and back, plus the
 * step count and step multiple reported for each kind. Two tables of hand-computed cases pin exact
 * points of each direction. The later tests then sweep ranges for properties that must hold in
 * general: clamping, round trips, and finite answers for NaN or empty ranges. The tests share only
 * constant tables and call free functions, so they can run in any order.
 */
#include "core/ValueCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// One point on a curve, used in both directions: kToNormalized feeds in plain and expects
// normalized. The kind is a bare integer so that a table can also hold values outside the known
// kinds, such as 12 and -1.
struct MapCase {
    std::int32_t kind;
    float min, max;
    float normalized;  // input of the plain direction
    float plain;       // its expected plain value
};

// Expected values worked out by hand from each curve's formula.
const MapCase kToPlain[] = {
    {kCurveLinear, -50, 50, 0.25f, -25},
    {kCurveExponential, 20, 20000, 0.5f, 632.455532f},  // 20 * sqrt(1000)
    {kCurveExponential, 20, 20000, 1.0f, 20000},
    {kCurveSquare, 0, 100, 0.5f, 25},
    {kCurveCube, 0, 1000, 0.5f, 125},
    {kCurveInteger, -50, 49, 0.0f, -50},
    {kCurveInteger, -50, 49, 0.5f, 0},          // floor(100 * 0.5 - 50 + 0.00001)
    {kCurveInteger, -50, 49, 1.0f, 49},         // 50 is clamped to the maximum
    {kCurveIntegerSteps6, 0, 127, 0.5f, 60},    // t = 64, 64 - 64 % 6
    {kCurveIntegerSteps6, 0, 127, 1.0f, 126},   // t = 128 -> 126
    {kCurveIntegerSteps6, -24, 24, 0.1f, -18},  // t = floor(-18.6) = -19; -19 % 6 = -1
    {kCurveTwoState, 0, 1, 0.0f, 0},
    {kCurveTwoState, 0, 1, 0.9999999f, 0},  // only exactly 1 reaches "On"
    {kCurveTwoState, 0, 1, 1.0f, 1},
    {kCurveIntegerSteps12, -24, 24, 0.3f, 0},    // t = floor(-9.3) = -10; -10 % 12 = -10
    {kCurveIntegerSteps12, -24, 24, 0.2f, -12},  // t = -15; -15 % 12 = -3
    {kCurveBipolarCube, -1, 1, 0.75f, 0.125f},
    {kCurveBipolarCube, -1, 1, 0.25f, -0.125f},
    {kCurvePowerOfTwoSteps, 1, 1024, 0.0f, 1},
    {kCurvePowerOfTwoSteps, 1, 1024, 0.35f, 8},  // 2^floor(3.5)
    {kCurvePowerOfTwoSteps, 1, 1024, 1.0f, 1024},
    {kCurveIntegerRounded, 0, 127, 0.5f, 63},  // floor(63.5 + 0.000002)
    {kCurveFourthPower, 0, 100, 0.5f, 6.25f},
    {12, 10, 20, 0.5f, 10},  // unknown kinds answer 0, clamped into the range
    {-1, -5, 5, 0.5f, 0},
};

// This needs its own table because stepped curves merge many inputs into one plain value. With
// kCurveIntegerSteps6 over 0..127, 0.5 gives 60, but 60 goes back to 60 / 128 = 0.46875. The
// integer and multiple-of-6 or 12 kinds divide by the span plus one, while kCurveIntegerRounded
// divides by the span itself: 25 / 100.
const MapCase kToNormalized[] = {
    {kCurveLinear, -50, 50, 0.25f, -25},
    {kCurveExponential, 20, 20000, 0.5f, 632.455532f},
    {kCurveSquare, 0, 100, 0.5f, 25},
    {kCurveCube, 0, 1000, 0.5f, 125},
    {kCurveInteger, -50, 49, 0.5f, 0},  // 50 / 100
    {kCurveIntegerSteps6, 0, 127, 0.46875f, 60},
    {kCurveTwoState, 0, 1, 1.0f, 1},
    {kCurveIntegerSteps12, -24, 24, 0.24489796f, -12},  // 12 / 49
    {kCurveBipolarCube, -1, 1, 0.75f, 0.125f},
    {kCurveBipolarCube, -1, 1, 0.25f, -0.125f},
    {kCurveBipolarCube, -1, 1, 0.5f, 0.0f},
    {kCurvePowerOfTwoSteps, 1, 1024, 0.0f, 1},
    {kCurvePowerOfTwoSteps, 1, 1024, 1.0f, 1024},
    {kCurveIntegerRounded, 0, 100, 0.25f, 25},
    {kCurveFourthPower, 0, 100, 0.5f, 6.25f},
    {12, 10, 20, 0.0f, 15},
};

// Identifies the failing row, since all rows of a table go through the same assertion.
std::string describe(const MapCase& c) {
    return "kind " + std::to_string(c.kind) + " [" + std::to_string(c.min) + ", " +
           std::to_string(c.max) + "]";
}

TEST(ValueCurve, PlainFromNormalisedForEveryKind) {
    // The tolerance is relative, about 0.04 at 20000, because float spacing grows with the value.
    // Where the expected value is 0 the tolerance is 0 too, so those rows must match exactly.
    for (const MapCase& c : kToPlain)
        EXPECT_NEAR(valueCurveToPlain(c.kind, c.min, c.max, c.normalized), c.plain,
                    std::fabs(c.plain) * 2e-6f)
            << describe(c) << " n=" << c.normalized;
}

TEST(ValueCurve, NormalisedFromPlainForEveryKind) {
    // A fixed tolerance is enough here because results lie within 0..1.
    for (const MapCase& c : kToNormalized)
        EXPECT_NEAR(valueCurveToNormalized(c.kind, c.min, c.max, c.plain), c.normalized, 2e-6f)
            << describe(c) << " p=" << c.plain;
}

// Ends with 12, which is not a known kind, so the sweeps also cover the fallback answer.
const std::int32_t kAllKinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

TEST(ValueCurve, InputsAreClampedAndResultsStayInRange) {
    for (const std::int32_t kind : kAllKinds) {
        // These two kinds work on a logarithmic scale and need a minimum above 0. The others get a
        // range that crosses 0.
        const float min =
            kind == kCurveExponential || kind == kCurvePowerOfTwoSteps ? 2.0f : -30.0f;
        const float max = 200.0f;
        SCOPED_TRACE("kind " + std::to_string(kind));
        EXPECT_EQ(valueCurveToPlain(kind, min, max, -0.5f),
                  valueCurveToPlain(kind, min, max, 0.0f));
        EXPECT_EQ(valueCurveToPlain(kind, min, max, 7.0f), valueCurveToPlain(kind, min, max, 1.0f));
        EXPECT_EQ(valueCurveToNormalized(kind, min, max, min - 1000.0f),
                  valueCurveToNormalized(kind, min, max, min));
        EXPECT_EQ(valueCurveToNormalized(kind, min, max, max + 1000.0f),
                  valueCurveToNormalized(kind, min, max, max));
        // 0.0625 is a power of two, so the sum stays exact and the loop does reach 1.0, after 17
        // values.
        for (float n = 0.0f; n <= 1.0f; n += 0.0625f) {
            const float plain = valueCurveToPlain(kind, min, max, n);
            EXPECT_GE(plain, min);
            EXPECT_LE(plain, max);
            // Only the range is checked, not equality with n, because a stepped kind cannot
            // recover the input it rounded away.
            const float back = valueCurveToNormalized(kind, min, max, plain);
            EXPECT_GE(back, 0.0f);
            EXPECT_LE(back, 1.0f);
        }
    }
}

// Every integer of a stepped range survives plain -> normalised -> plain. This is what the
// small offsets inside the floors are for: without them float rounding lands one step low.
TEST(ValueCurve, SteppedKindsGiveEveryStepBack) {
    struct Range {
        std::int32_t kind;
        float min, max;
        // Distance between neighbouring plain values the kind can return. For strides 6 and 12 the
        // minimum must itself be a multiple, or the loop would ask for values the curve never
        // gives.
        int stride;
    };
    for (const Range r :
         {Range{kCurveInteger, -50, 49, 1}, Range{kCurveInteger, 0, 127, 1},
          Range{kCurveInteger, 0, 16383, 1}, Range{kCurveInteger, 0, 9999, 1},
          Range{kCurveInteger, 0, 500, 1}, Range{kCurveIntegerRounded, 0, 127, 1},
          Range{kCurveIntegerRounded, -64, 63, 1}, Range{kCurveIntegerSteps6, -24, 24, 6},
          Range{kCurveIntegerSteps12, -48, 48, 12}}) {
        for (int p = static_cast<int>(r.min); p <= static_cast<int>(r.max); p += r.stride) {
            const float n = valueCurveToNormalized(r.kind, r.min, r.max, static_cast<float>(p));
            // Exact comparison is fair since integers of this size fit a float without loss. For
            // plain 1 in -50..49, n is 51 / 100 = 0.51 and floor(100 * 0.51 - 50 + 0.00001) gives
            // 1 again.
            ASSERT_EQ(valueCurveToPlain(r.kind, r.min, r.max, n), static_cast<float>(p))
                << "kind " << r.kind << " plain " << p;
        }
    }
    // 1 to 1024 holds eleven powers of two, 2^0 to 2^10.
    for (int k = 0; k <= 10; ++k) {
        const float p = static_cast<float>(1 << k);
        const float n = valueCurveToNormalized(kCurvePowerOfTwoSteps, 1, 1024, p);
        ASSERT_EQ(valueCurveToPlain(kCurvePowerOfTwoSteps, 1, 1024, n), p) << "2^" << k;
    }
    // Between two steps the lower one is meant.
    const float n = valueCurveToNormalized(kCurvePowerOfTwoSteps, 1, 1024, 100.0f);
    // 100 lies between 64 and 128.
    EXPECT_EQ(valueCurveToPlain(kCurvePowerOfTwoSteps, 1, 1024, n), 64.0f);
}

TEST(ValueCurve, ContinuousKindsRoundTrip) {
    for (const std::int32_t kind : {0, 1, 2, 3, 8, 11}) {
        const float min = kind == kCurveExponential ? 20.0f : -10.0f;
        // Adding 20 gives 20.5 to 97.7, which stays inside both ranges, so clamping never hides a
        // round-trip error.
        for (float p : {0.5f, 3.0f, 40.0f, 77.7f}) {
            const float n = valueCurveToNormalized(kind, min, 100.0f, p + 20.0f);
            EXPECT_NEAR(valueCurveToPlain(kind, min, 100.0f, n), p + 20.0f, 1e-3f)
                << "kind " << kind << " plain " << p + 20.0f;
        }
    }
}

TEST(ValueCurve, DegenerateRangesAnswerFiniteValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const std::int32_t kind : kAllKinds) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        // A range of one value: normalised 0, plain the value.
        EXPECT_EQ(valueCurveToNormalized(kind, 5.0f, 5.0f, 5.0f), 0.0f);
        // Even the unknown kind's answer of 0 has to be clamped up to 5 here.
        EXPECT_EQ(valueCurveToPlain(kind, 5.0f, 5.0f, 0.7f), 5.0f);
        // Logarithmic curves over ranges that reach 0 or below, and NaN inputs.
        for (const float min : {0.0f, -10.0f}) {
            // NaN compares false with everything, so a clamp built on comparisons can let it
            // through. The result must still land in the range.
            for (const float n : {0.0f, 0.5f, 1.0f, nan}) {
                const float plain = valueCurveToPlain(kind, min, 10.0f, n);
                EXPECT_TRUE(std::isfinite(plain)) << "min " << min << " n " << n;
                EXPECT_GE(plain, min);
                EXPECT_LE(plain, 10.0f);
            }
            // Passing min itself matters: at 0 or -10 a logarithm has no finite value.
            for (const float p : {min, 1.0f, 10.0f, nan}) {
                const float n = valueCurveToNormalized(kind, min, 10.0f, p);
                EXPECT_TRUE(std::isfinite(n)) << "min " << min << " p " << p;
                EXPECT_GE(n, 0.0f);
                EXPECT_LE(n, 1.0f);
            }
        }
    }
}

TEST(ValueCurve, StepCountsAndMultiples) {
    struct StepCase {
        std::int32_t kind;
        float min, max;
        // steps is 0 for a continuous kind, and multiple is 1 unless plain values are limited to
        // multiples of 6 or 12.
        std::int32_t steps, multiple;
    };
    // 0..127 in sixes has 22 values, 0 to 126, and -24..24 in twelves has 5. Two cases do not
    // count reachable values: kCurveTwoState reports 1 for its two states, and
    // kCurvePowerOfTwoSteps reports 1024, not the eleven powers.
    const StepCase cases[] = {
        {kCurveLinear, 0, 127, 0, 1},
        {kCurveExponential, 20, 20000, 0, 1},
        {kCurveSquare, 0, 1, 0, 1},
        {kCurveCube, 0, 1, 0, 1},
        {kCurveInteger, -50, 49, 100, 1},
        {kCurveInteger, 0, 0.5f, 1, 1},
        {kCurveIntegerSteps6, 0, 127, 22, 6},
        {kCurveTwoState, 0, 1, 1, 1},
        {kCurveIntegerSteps12, -24, 24, 5, 12},
        {kCurveBipolarCube, -1, 1, 0, 1},
        {kCurvePowerOfTwoSteps, 1, 1024, 1024, 1},
        {kCurveIntegerRounded, 0, 127, 128, 1},
        {kCurveFourthPower, 0, 1, 0, 1},
        {12, 0, 10, 0, 1},
    };
    for (const StepCase& c : cases) {
        EXPECT_EQ(valueCurveNumSteps(c.kind, c.min, c.max), c.steps) << "kind " << c.kind;
        EXPECT_EQ(valueCurveStepMultiple(c.kind), c.multiple) << "kind " << c.kind;
    }
    // The span is about 6e30, and converting a float that large to a 32-bit integer is undefined
    // in C++, so the count must stop at the largest value.
    EXPECT_EQ(valueCurveNumSteps(kCurveInteger, -3e30f, 3e30f), 2147483647);  // no overflow
}

}  // namespace
