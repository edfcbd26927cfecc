#include "core/ValueCurve.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Clamps into [lo, hi]; NaN (a mapping that could not be computed) becomes lo.
float clampTo(float x, float lo, float hi) {
    if (!(x >= lo)) return lo;
    if (x > hi) return hi;
    return x;
}

}  // namespace

// Kept one inside the int32 range, so that a step count (range + 1) still fits.
std::int32_t truncToInt32(double value) {
    constexpr double kLimit = std::numeric_limits<std::int32_t>::max() - 1;
    if (std::isnan(value)) return 0;
    if (value <= -kLimit) return static_cast<std::int32_t>(-kLimit);
    if (value >= kLimit) return static_cast<std::int32_t>(kLimit);
    return static_cast<std::int32_t>(value);
}

std::string fixedDecimalText(double value, int precision) {
    precision = std::clamp(precision, 0, 64);
    char buffer[400];  // a double's integer digits (309) plus the precision fit
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0");
}

float valueCurveToPlain(std::int32_t kind, float min, float max, float normalized) {
    const float n = clampTo(normalized, 0.0f, 1.0f);
    const float d = max - min;
    float plain = 0.0f;
    switch (kind) {
        case kCurveLinear:
            plain = d * n + min;
            break;
        case kCurveExponential:
            plain = min * std::exp(n * std::log(max / min));
            break;
        case kCurveSquare:
            plain = n * n * d + min;
            break;
        case kCurveCube:
            plain = std::pow(n, 3.0f) * d + min;
            break;
        case kCurveInteger: {
            // A plain value's normalised value is a float, so (d + 1) n lands up to (d + 1)
            // float steps of n below the integer; over a wide range (a delay of 0..9999) that
            // is more than the fixed offset, and plain 6550 would come back as 6549.
            const double offset = std::max(0.00001, static_cast<double>(d + 1.0f) * 0x1p-23);
            plain =
                static_cast<float>(std::floor(static_cast<double>((d + 1.0f) * n + min) + offset));
            break;
        }
        case kCurveIntegerSteps6: {
            const double t = std::floor(static_cast<double>((d + 1.0f) * n + min) + 0.5);
            plain = static_cast<float>(t - std::fmod(t, 6.0));  // fmod keeps the dividend's sign
            break;
        }
        case kCurveTwoState:
            plain = std::floor(d * n + min);
            break;
        case kCurveIntegerSteps12: {
            // The small offset keeps a value that float rounding put just below a step (plain
            // 12 of -48..48 comes back as 11.999996) on that step, as for the integer kind.
            const float t = std::floor((d + 1.0f) * n + min + 0.00001f);
            plain = t - std::fmod(t, 12.0f);
            break;
        }
        case kCurveBipolarCube: {
            const double g = 2.0 * n - 1.0;
            plain = static_cast<float>((std::pow(g, 3.0) * 0.5 + 0.5) * d + min);
            break;
        }
        case kCurvePowerOfTwoSteps: {
            const double doublings =
                std::floor(static_cast<double>(n * std::log(max / min)) / std::log(2.0));
            plain = static_cast<float>(std::floor(std::pow(2.0, doublings) * min));
            break;
        }
        case kCurveIntegerRounded:
            plain = static_cast<float>(std::floor(static_cast<double>(d * n + min) + 0.000002));
            break;
        case kCurveFourthPower:
            plain = std::pow(n, 4.0f) * d + min;
            break;
        default:
            break;
    }
    return clampTo(plain, min, max);
}

float valueCurveToNormalized(std::int32_t kind, float min, float max, float plain) {
    const float p = clampTo(plain, min, max);
    const float d = max - min;
    if (!(d != 0.0f)) return 0.0f;  // a range of zero width has only one value
    float normalized = 0.0f;
    switch (kind) {
        case kCurveLinear:
        case kCurveTwoState:
        case kCurveIntegerRounded:
            normalized = (p - min) / d;
            break;
        case kCurveExponential:
            normalized = std::log(p / min) / std::log(max / min);
            break;
        case kCurveSquare:
            normalized = static_cast<float>(std::pow(static_cast<double>((p - min) / d), 0.5));
            break;
        case kCurveCube:
            normalized =
                static_cast<float>(std::pow(static_cast<double>((p - min) / d), 1.0 / 3.0));
            break;
        case kCurveInteger:
        case kCurveIntegerSteps6:
        case kCurveIntegerSteps12:
            normalized = (p - min) / (d + 1.0f);
            break;
        case kCurveBipolarCube: {
            const double g = 2.0 * (p - min) / d - 1.0;
            const double root = std::pow(std::fabs(g), 1.0 / 3.0);
            normalized = static_cast<float>((g < 0.0 ? -root : root) * 0.5 + 0.5);
            break;
        }
        case kCurvePowerOfTwoSteps: {
            // Step k (plain = min * 2^k) maps to the middle of its band of normalised values, so
            // that the plain mapping gives the same step back despite float rounding; the
            // lowest step maps to 0 and the highest plain value to 1.
            const double doublings = static_cast<double>(std::log(max / min)) / std::log(2.0);
            const double step = std::floor(std::log2(static_cast<double>(p) / min));
            if (!(doublings > 0.0) || !(step > 0.0))
                normalized = 0.0f;
            else if (p >= max)
                normalized = 1.0f;
            else
                normalized = static_cast<float>((step + 0.5) / doublings);
            break;
        }
        case kCurveFourthPower:
            normalized = static_cast<float>(std::pow(static_cast<double>((p - min) / d), 0.25));
            break;
        default:
            break;
    }
    return clampTo(normalized, 0.0f, 1.0f);
}

std::int32_t valueCurveNumSteps(std::int32_t kind, float min, float max) {
    const std::int32_t range = truncToInt32(static_cast<double>(max - min));
    switch (kind) {
        case kCurveInteger:
        case kCurvePowerOfTwoSteps:
        case kCurveIntegerRounded:
            return range + 1;
        case kCurveIntegerSteps6:
            return range / 6 + 1;
        case kCurveTwoState:
            return 1;
        case kCurveIntegerSteps12:
            return range / 12 + 1;
        default:
            return 0;
    }
}

std::int32_t valueCurveStepMultiple(std::int32_t kind) {
    switch (kind) {
        case kCurveIntegerSteps6:
            return 6;
        case kCurveIntegerSteps12:
            return 12;
        default:
            return 1;
    }
}
