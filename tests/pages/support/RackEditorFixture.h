#pragma once
// The rack's plug-in object with its real editor, opened offscreen on the rack's layout ("ui"
// among the rack's resources). Every rack editor test builds on it; tests that need no window
// just leave it closed.

#include <cstdint>

#include "ProductEditorFixture.h"
#include "rack/Plug.h"
#include "rack/pages/PlugEd.h"

const platform::ResourceTable& tobraceResources();

namespace pagestest {

inline constexpr plugtest::ProductTestTraits kRackEditorProduct{
    "Tobrace", QorGlobalPreferences::kTobraceKeyPath, &tobraceResources, &tobrace::midiMap};

// The id of a part-1 or layer-1 parameter in part or layer `index` (0-15) ...
constexpr std::int32_t partId(std::int32_t index, std::int32_t part1Id) {
    return part1Id + 50 * index;
}
constexpr std::int32_t layerId(std::int32_t index, std::int32_t layer1Id) {
    return layer1Id + 112 * index;
}
// ... and in part or layer number `n` (1-16).
constexpr std::int32_t part(std::int32_t n, std::int32_t part1Id) {
    return partId(n - 1, part1Id);
}
constexpr std::int32_t layer(std::int32_t n, std::int32_t layer1Id) {
    return layerId(n - 1, layer1Id);
}

using RackEditorTest = ProductEditorTest<kRackEditorProduct, tobrace::Plug, tobrace::PlugEd>;

}  // namespace pagestest
