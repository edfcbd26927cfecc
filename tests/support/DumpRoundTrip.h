#pragma once
// What the round trips of every value through a product's dumps share: the other value each
// parameter is set to, the insert effect's ids a dump carries, and the list of values that did
// not come back. Setting values is each product's own (its test model's setters).

#include <cstdint>
#include <string>
#include <vector>

#include "core/PlugBase.h"
#include "device/DumpInsertFX.h"
#include "device/InsertFX.h"

namespace roundtrip {

// A plain value of `id` other than its default, picked from the id and `seed`.
inline float otherPlain(PlugBase& plug, std::int32_t id, std::uint32_t seed) {
    const float min = plug.getParameterMin(id), max = plug.getParameterMax(id);
    const auto span = static_cast<std::uint32_t>(max - min) + 1;
    const float original = plug.normalizedToPlain(id, plug.getParameterDefault(id));
    const std::uint32_t pick = ((static_cast<std::uint32_t>(id) + seed) * 2654435761u) >> 9;
    float plain = min + static_cast<float>(pick % span);
    if (plain == original) plain = min + static_cast<float>((pick + 1) % span);
    return plain;
}

inline std::vector<std::int32_t> idRange(std::int32_t first, std::int32_t last) {
    std::vector<std::int32_t> ids;
    for (std::int32_t id = first; id <= last; ++id) ids.push_back(id);
    return ids;
}

// The effect's ids a dump carries with `algorithm`: all but the generic parameters past its
// count; with no algorithm only the algorithm.
inline void addEffectIds(std::vector<std::int32_t>& ids, const InsertFXIds& fx, int algorithm) {
    ids.push_back(fx.algorithm);
    if (algorithm < 0) return;
    for (std::int32_t id :
         {fx.modSource, fx.modDest, fx.modSourceMin, fx.modSourceMax, fx.modDestMin, fx.modDestMax,
          fx.chorusMix, fx.reverbAmount, fx.inputMix})
        ids.push_back(id);
    for (std::int32_t j = 0; j < getInsertFXParamCount(algorithm); ++j) {
        // "Guitar Amp" keeps parameters 0 and 10 in the same slot (and none in slot 4): the
        // slot holds parameter 10, and the reader gives it to parameter 0.
        if (algorithm == 35 && (j == 0 || j == 10)) continue;
        ids.push_back(fx.firstParameter + j);
    }
}

// Every id of `ids` whose value differs between the two models, with both plain values.
inline std::string differences(PlugBase& expected, PlugBase& actual,
                               const std::vector<std::int32_t>& ids) {
    std::string out;
    for (const std::int32_t id : ids) {
        if (expected.getParameter(id) == actual.getParameter(id)) continue;
        char name[64] = {};
        expected.getParameterName(id, name, sizeof name);
        out += std::to_string(id) + " " + name + ": " +
               std::to_string(expected.getParameterPlain(id)) + " (" +
               std::to_string(expected.getParameter(id)) + ") -> " +
               std::to_string(actual.getParameterPlain(id)) + " (" +
               std::to_string(actual.getParameter(id)) + ")\n";
    }
    return out;
}

}  // namespace roundtrip
