// The keyboard editor's part of the project state. The writing and reading of the state, the
// setup page, its Save buttons and the about panel are the shared editor's
// (PageEditorUiState.cpp, PageEditorValueText.cpp); the keyboard keeps no performance page, part
// or bank selection.

#include "keyboard/ParluneParamIds.h"
#include "keyboard/pages/PlugEd.h"
#include "kit/gui/CControl.h"

namespace parlune {

std::vector<PageEditor::UiStateNumber> PlugEd::uiStateNumbers() const {
    static const std::vector<UiStateNumber> numbers = {
        layerLFONoisePageNumber(),
        layerEnvPageNumber(),
        layerModPageNumber(),
        selectedLayerNumber(),
    };
    return numbers;
}

}  // namespace parlune
