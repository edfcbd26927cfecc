#include "device/InsertFXBlockMapping.h"

#include <cmath>

#include "core/ValueCurve.h"
#include "device/DumpRecord.h"
#include "device/InsertFX.h"

namespace {

// The normalised value the model keeps for a plain value the device stores: the one the row's
// curve gives (the lower edge of the plain value's band, which the device value of that edge
// gives back). For a destination range the top of the range is 1 instead: the whole top band
// is stored as the range's maximum, and 1 (the range's default upper end) has to come back
// from the device as itself.
double normalizedOfDeviceValue(const ParamInfo& row, std::int32_t plain, bool range) {
    if (range && row.max > row.min && static_cast<float>(plain) >= row.max) return 1.0;
    return valueCurveToNormalized(row.kind, row.min, row.max, static_cast<float>(plain));
}

std::int32_t fieldPlain(const ParamInfo& row, std::uint32_t raw) {
    return signExtendDumpValue(static_cast<std::int32_t>(raw), 2, row.min < 0.0f);
}

}  // namespace

int InsertFXBlockMapping::parameterCount(int algorithm) const {
    return getInsertFXParamCount(algorithm);
}

std::span<const std::int8_t> InsertFXBlockMapping::parameterOrder(int algorithm) const {
    if (!isInsertFXAlgorithm(algorithm)) return {};
    return insertFXAlgorithms()[static_cast<std::size_t>(algorithm)].order;
}

std::string_view InsertFXBlockMapping::algorithmName(int algorithm) const {
    return getInsertFXAlgorithmName(algorithm);
}

const ParamInfo& InsertFXBlockMapping::rowOf(int algorithm, int parameter) const {
    // A parameter outside the algorithm reads the block's zeroed row (range 0..0).
    if (parameter < 0 || parameter >= getInsertFXParamCount(algorithm)) return block_.row(-1);
    return block_.row(getInsertFXAlgorithmStart(algorithm) + parameter);
}

std::int32_t InsertFXBlockMapping::deviceValue(int algorithm, int parameter,
                                               double normalized) const {
    const ParamInfo& row = rowOf(algorithm, parameter);
    // The model keeps normalised values as floats, and a plain value's normalised value is the
    // lower edge of its band: read back, it may land a float step below that edge, and a stepped
    // curve would floor it to the value below (a value received from the device, or set in the
    // editor, would go out one lower). A nudge far smaller than any band keeps it inside.
    float n = static_cast<float>(normalized);
    if (n > 0.0f && n < 1.0f) n = std::nextafter(std::nextafter(n, 2.0f), 2.0f);
    return truncatePlain(valueCurveToPlain(row.kind, row.min, row.max, n));
}

double InsertFXBlockMapping::normalizedValue(int algorithm, int parameter,
                                             std::uint32_t raw) const {
    const ParamInfo& row = rowOf(algorithm, parameter);
    return normalizedOfDeviceValue(row, fieldPlain(row, raw), false);
}

double InsertFXBlockMapping::normalizedRangeValue(int algorithm, int parameter,
                                                  std::uint32_t raw) const {
    const ParamInfo& row = rowOf(algorithm, parameter);
    return normalizedOfDeviceValue(row, fieldPlain(row, raw), true);
}

double InsertFXBlockMapping::heldValue(int algorithm, int parameter, double normalized,
                                       bool range) const {
    return normalizedOfDeviceValue(rowOf(algorithm, parameter),
                                   deviceValue(algorithm, parameter, normalized), range);
}
