#pragma once
// The keyboard's plug-in object with its real editor, on the fixture every editor test uses
// (tests/pages/support/ProductEditorFixture.h).

#include "ProductEditorFixture.h"
#include "keyboard/ParluneParamIds.h"
#include "keyboard/ParlunePlug.h"
#include "keyboard/pages/PlugEd.h"

const platform::ResourceTable& parluneResources();

namespace pagestest {

inline constexpr plugtest::ProductTestTraits kKeyboardEditorProduct{
    "Parlune", QorGlobalPreferences::kParluneKeyPath, &parluneResources, &parlune::midiMap};

using KeyboardEditorTest =
    ProductEditorTest<kKeyboardEditorProduct, parlune::Plug, parlune::PlugEd>;

// The id of a keyboard layer-1 parameter in layer `index` (0-15) and in layer number `n` (1-16).
constexpr std::int32_t keyboardLayerId(std::int32_t index, std::int32_t layer1Id) {
    return layer1Id + 112 * index;
}
constexpr std::int32_t keyboardLayer(std::int32_t n, std::int32_t layer1Id) {
    return keyboardLayerId(n - 1, layer1Id);
}

}  // namespace pagestest
