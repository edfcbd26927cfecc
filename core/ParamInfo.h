#pragma once
// One row of a product's parameter description table, and the value curves that map a
// parameter between its normalised value (0..1) and its plain value.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The kind of a parameter: selects the normalised <-> plain mapping and the step count.
enum ValueCurve : std::int32_t {
    kCurveLinear = 0,
    kCurveExponential = 1,
    kCurveSquare = 2,
    kCurveCube = 3,
    kCurveInteger = 4,
    kCurveIntegerSteps6 = 5,
    kCurveTwoState = 6,
    kCurveIntegerSteps12 = 7,
    kCurveBipolarCube = 8,
    kCurvePowerOfTwoSteps = 9,
    kCurveIntegerRounded = 10,
    kCurveFourthPower = 11,
};

// The text of a fixed-size field (a table row's name or unit, a program name), which may lack
// its terminating zero.
template <std::size_t N>
std::string fieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

struct ParamInfo {
    char name[32];       // shown to hosts
    char unit[32];       // unit text; two-state parameters keep their state words ("Off/On")
    float value;         // product table: default plain value; instance copy: current plain value
    float min;           // lowest plain value
    float max;           // highest plain value
    std::int32_t kind;   // ValueCurve
    float normalized;    // product table: normalised default; instance copy: current value
    std::int32_t group;  // group number for the host layer (0 = none)
};
