#include "device/ParamTableSupport.h"

#include <algorithm>

float tableNormalizedDefault(const ParamInfo& row) {
    const double d = static_cast<double>(row.max) - row.min;
    const double p = std::clamp(static_cast<double>(row.value), static_cast<double>(row.min),
                                static_cast<double>(row.max));
    double n = 0.0;
    switch (row.kind) {
        case kCurveLinear:
        case kCurveTwoState:
            n = d > 0.0 ? (p - row.min) / d : 0.0;
            break;
        case kCurveInteger:
            n = (p - row.min) / (d + 1.0);
            break;
        default:
            break;
    }
    return static_cast<float>(std::clamp(n, 0.0, 1.0));
}

std::string drumKeyNoteName(std::int32_t key) {
    static constexpr const char* kNoteNames[] = {"C",  "C#", "D",  "Eb", "E",  "F",
                                                 "F#", "G",  "Ab", "A",  "Bb", "B"};
    if (key < 1 || key > kDrumKeyCount) return {};
    const std::int32_t semitone = 11 + (key - 1);  // key 1 is B of octave 1
    return std::string(kNoteNames[semitone % 12]) + std::to_string(1 + semitone / 12);
}
