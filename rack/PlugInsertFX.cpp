// The rack model's two insert effects: the 801-row blocks that remember every algorithm's
// parameters, how the blocks and the 32 generic parameters of each side follow each other,
// algorithm changes, the linked performance and sound effects, and the algorithm parameters'
// names and value texts.

#include <cstring>

#include "core/ValueCurve.h"
#include "device/InsertFX.h"
#include "rack/Plug.h"
#include "rack/RackInsertFX.h"

namespace tobrace {

void Plug::setInsertFXLinked(bool linked, bool fromSound) {
    ifxLinked = linked;
    if (!linked) return;
    const InsertFXSide source = fromSound ? InsertFXSide::kSound : InsertFXSide::kPerformance;
    const InsertFXSide target = otherInsertFXSide(source);
    const std::int32_t algorithm = selectedInsertFXAlgorithm(source);
    if (!isInsertFXAlgorithm(algorithm)) return;

    beginUndoGroup();
    const bool algorithmChanged = selectedInsertFXAlgorithm(target) != algorithm;
    if (algorithmChanged)
        setParameterPlain(insertFX().sideIds(target).algorithm, static_cast<float>(algorithm),
                          false);
    const auto settings =
        insertFX().linkSettings(source, algorithm, algorithmChanged, performanceIFX, soundIFX,
                                [this](std::int32_t id) { return getParameter(id); });
    for (const ParamSetting& setting : settings)
        setParameterWithEdit(setting.id, setting.normalized, false);
    endUndoGroup();
}

// ---- Names and value texts ---------------------------------------------------------------------

namespace {

// Row of parameter `index` of `algorithm` in the parameter table, or null when there is none.
const ParamInfo* algorithmParamRow(std::int32_t algorithm, std::int32_t index) {
    if (index < 0 || index >= getInsertFXParamCount(algorithm)) return nullptr;
    return &insertFXParamInfo()[static_cast<std::size_t>(getInsertFXAlgorithmStart(algorithm) +
                                                         index)];
}

}  // namespace

std::string Plug::insertFXParamName(std::int32_t algorithm, std::int32_t index) const {
    const ParamInfo* row = algorithmParamRow(algorithm, index);
    return row ? fieldText(row->name) : std::string();
}

float Plug::insertFXParamToPlain(std::int32_t algorithm, std::int32_t index,
                                 float normalized) const {
    const ParamInfo* row = algorithmParamRow(algorithm, index);
    return row ? valueCurveToPlain(row->kind, row->min, row->max, normalized) : 0.0f;
}

void Plug::formatInsertFXParamValue(std::int32_t algorithm, std::int32_t index, float plain,
                                    char* text, std::size_t size) const {
    ::formatInsertFXParamValue(algorithm, index, plain, text, size);
}

float Plug::plainValueOf(std::int32_t id) const {
    if (const auto blockRow = insertFX().blockRowOf(id))
        return insertFXBlock(blockRow->side).plain(blockRow->row);
    return storedPlain(id);
}

}  // namespace tobrace
