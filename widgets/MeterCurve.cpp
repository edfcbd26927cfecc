#include "widgets/MeterCurve.h"

#include <cmath>

namespace {

constexpr double kTopGain = 8.0;
constexpr double kZoomCentreGain = 0.9;
constexpr double kZoomSteepness = 100.0;

// x limited to [lo, hi]; NaN gives nanValue.
double clampOr(double x, double lo, double hi, double nanValue) {
    if (std::isnan(x)) {
        return nanValue;
    }
    return x < lo ? lo : (x > hi ? hi : x);
}

}  // namespace

double zoomCurveTerm(double x, double centre, double top) {
    return (x - centre) / ((top - x) * x);
}

double zoomCurveRoot(double u, double v, double w) {
    const double b = u * w - 1.0;
    const double root = std::sqrt(b * b + 4.0 * u * v);
    // With b >= 0 the textbook form adds two non-negative terms. With b < 0 it would subtract
    // nearly equal numbers for small u (near the zoom centre); the conjugate form below is the
    // same value without that loss, and gives the limit v at u = 0.
    if (b >= 0.0) {
        return (root + b) / (2.0 * u);
    }
    return 2.0 * v / (root - b);
}

double zoomCurveFromGain(double gain, double steepness) {
    const double g = clampOr(gain, 0.0, kTopGain, 0.0);
    if (g <= 0.0) {
        return 0.0;
    }
    if (g >= kTopGain) {
        return 1.0;
    }
    // q * f^2 - (q - 1) * f - 0.5 = 0 with q = s * (g - 0.9) / ((8 - g) * g).
    const double q = steepness * zoomCurveTerm(g, kZoomCentreGain, kTopGain);
    return zoomCurveRoot(q, 0.5, 1.0);
}

double zoomCurveToGain(double y, double steepness) {
    const double f = clampOr(y, 0.0, 1.0, 0.0);
    if (f <= 0.0) {
        return 0.0;
    }
    if (f >= 1.0) {
        return kTopGain;
    }
    // d * g^2 - (8d - 1) * g - 0.9 = 0 with d = (f - 0.5) / ((1 - f) * f) / s.
    const double d = zoomCurveTerm(f, 0.5, 1.0) / steepness;
    return zoomCurveRoot(d, kZoomCentreGain, kTopGain);
}

double meterGainToPosition(double gain, double range, double exponent, bool zoomed) {
    const double g = clampOr(gain, 0.0, kTopGain, 0.0);
    if (!zoomed) {
        return range * (1.0 - std::pow(g * 0.125, 1.0 / exponent));
    }
    return range * (1.0 - std::sqrt(zoomCurveFromGain(g, kZoomSteepness)));
}

double meterPositionToGain(double position, double range, double exponent, bool zoomed) {
    // NaN (also from a zero range) counts as the bottom of the scale.
    if (!zoomed) {
        const double x = clampOr(position / range, 0.0, 1.0, 1.0);
        return kTopGain * std::pow(1.0 - x, exponent);
    }
    const double h = clampOr(1.0 - position / range, 0.0, 1.0, 0.0);
    return zoomCurveToGain(h * h, kZoomSteepness);
}
