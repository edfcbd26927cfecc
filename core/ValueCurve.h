#pragma once
// The mappings between a parameter's normalised value (0..1) and its plain value in
// [min, max], one per ValueCurve kind, and the step counts of the stepped kinds.
//
// Inputs are clamped first (normalised to 0..1, plain to [min, max]) and results are clamped
// last, so every answer lies in range; a result that cannot be computed (a range of zero width,
// a logarithmic curve over a range that touches 0) answers the low end of the range. Which
// operations run in single and which in double precision is fixed per kind, because stored
// programs and host automation depend on the exact values.

#include <cstdint>
#include <string>

#include "core/ParamInfo.h"

float valueCurveToPlain(std::int32_t kind, float min, float max, float normalized);
float valueCurveToNormalized(std::int32_t kind, float min, float max, float plain);
// Number of steps a host offers for the parameter (0 = continuous).
std::int32_t valueCurveNumSteps(std::int32_t kind, float min, float max);
// Plain distance between neighbouring steps (6 and 12 for the coarse integer kinds, else 1).
std::int32_t valueCurveStepMultiple(std::int32_t kind);

// A plain value truncated toward zero to an integer, kept inside int32 (NaN gives 0).
std::int32_t truncToInt32(double value);

// printf's "%.*f" in the C locale, whatever locale the host process set. The precision is
// clamped to 0-64; "0" should the text not fit (it always does for a precision of 64 or less).
std::string fixedDecimalText(double value, int precision);
