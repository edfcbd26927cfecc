// The keyboard editor's part of the project state and its Save buttons. The writing and reading
// of the state, the setup page and the about panel are the shared editor's
// (PageEditorUiState.cpp); the keyboard keeps no performance page, part or bank selection.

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

bool PlugEd::saveDefaultButtonPressed(CControl* control) {
    if (!control) return false;
    const std::int32_t tag = control->getTag();
    if (tag != kGUISaveDefaultKit && tag != kGUISaveDefaultSound) return false;
    writeDefaultFile(control, tag == kGUISaveDefaultKit);
    return true;
}

void PlugEd::writeDefaultFile(CControl* /*control*/, bool /*kit*/) {}

}  // namespace parlune
