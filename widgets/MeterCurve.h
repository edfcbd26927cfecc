#pragma once
// The meter curve: where a linear gain sits on a level scale, measured as a distance from the
// top of the scale, and back. Gains run from 0 to 8 (8 is +18 dB at the top of the scale);
// `range` is the scale's length (pixels for a meter, 1.0 for a slider working on 0..1).
//
// Two forms. The plain one is a power curve: position = range * (1 - (gain / 8)^(1/exponent)).
// The zoomed one spreads the region around a gain of 0.9 over the middle of the scale: the
// squared height fraction f = (1 - position / range)^2 solves
//     s * (g - 0.9) / ((8 - g) * g) = (f - 0.5) / ((1 - f) * f),   s = 100 (the steepness),
// so gain 0.9 sits at f = 0.5 and the two directions are exact inverses.
//
// Every argument is made safe: gains outside [0, 8] (NaN and -inf count as 0, +inf as 8) and
// positions outside the scale (NaN counts as the bottom) are clamped, so no NaN leaves these
// functions for finite ranges and exponents. At the curve's 0/0 points (gain exactly 0.9, or a
// squared fraction of exactly 0.5) the functions return the curve's limits there.

// Distance from the top of a scale of length `range` at which `gain` sits.
double meterGainToPosition(double gain, double range, double exponent, bool zoomed);

// The gain at distance `position` from the top of a scale of length `range`.
double meterPositionToGain(double position, double range, double exponent, bool zoomed);

// The zoomed curve's building blocks, with a free steepness `steepness` in place of 100.

// The gain for a squared height fraction y (clamped to [0, 1]; 0 -> 0, 1 -> 8).
double zoomCurveToGain(double y, double steepness);

// The squared height fraction for a gain (clamped to [0, 8]; 0 -> 0, 8 -> 1).
double zoomCurveFromGain(double gain, double steepness);

// The root (sqrt((u*w - 1)^2 + 4*u*v) + (u*w - 1)) / (2*u) of u*x^2 - (u*w - 1)*x - v = 0,
// computed without cancellation; u = 0 gives its limit v.
double zoomCurveRoot(double u, double v, double w);

// (x - centre) / ((top - x) * x).
double zoomCurveTerm(double x, double centre, double top);
