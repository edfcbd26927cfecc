#include "device/InsertFXBlockMapping.h"

#include "core/ValueCurve.h"
#include "device/DumpRecord.h"
#include "device/InsertFX.h"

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
    return truncatePlain(
        valueCurveToPlain(row.kind, row.min, row.max, static_cast<float>(normalized)));
}

double InsertFXBlockMapping::normalizedValue(int algorithm, int parameter,
                                             std::uint32_t raw) const {
    const ParamInfo& row = rowOf(algorithm, parameter);
    const std::int32_t plain =
        signExtendDumpValue(static_cast<std::int32_t>(raw), 2, row.min < 0.0f);
    return valueCurveToNormalized(row.kind, row.min, row.max, static_cast<float>(plain));
}
