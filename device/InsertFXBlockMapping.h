#pragma once
// A product's answer to the dump and message code's questions about an insert effect: its
// algorithm table (counts, slot orders, names) and, for the value conversions, the range and
// curve of each block parameter of one side's insert-effect block.

#include <cstdint>
#include <span>
#include <string_view>

#include "device/DumpInsertFX.h"
#include "device/InsertFXBlocks.h"

class InsertFXBlockMapping final : public InsertFXParameterMapping {
public:
    // `block` is the side's block; only its rows' ranges and curves are read, never its values,
    // so the mapping may be used from any thread.
    explicit InsertFXBlockMapping(const InsertFXBlock& block) : block_(block) {}

    int parameterCount(int algorithm) const override;
    std::span<const std::int8_t> parameterOrder(int algorithm) const override;
    std::string_view algorithmName(int algorithm) const override;
    // The block parameter's plain value for `normalized`, truncated toward zero.
    std::int32_t deviceValue(int algorithm, int parameter, double normalized) const override;
    // The 16-bit field sign-extended when the parameter's minimum is negative, then mapped into
    // the block parameter's normalised range.
    double normalizedValue(int algorithm, int parameter, std::uint32_t raw) const override;
    // As normalizedValue, with the parameter's maximum (and anything above) at 1.
    double normalizedRangeValue(int algorithm, int parameter, std::uint32_t raw) const override;
    // What the device holds of `normalized`, as the model keeps it: the normalised value of its
    // device value, as a parameter (`range` false) or as an end of the destination range reads
    // it back. Read back from a dump or a parameter message it comes back unchanged.
    double heldValue(int algorithm, int parameter, double normalized, bool range) const;

private:
    const ParamInfo& rowOf(int algorithm, int parameter) const;

    const InsertFXBlock& block_;
};
