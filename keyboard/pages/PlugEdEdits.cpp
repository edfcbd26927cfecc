// The keyboard's side of the central handler (the handler itself is PageEditor's,
// PageEditorEdits.cpp, over the keyboard's page profile): the keyboard's commands in their order
// and the model's classification of the layer columns that link relatively. The keyboard has no
// parts, so no rules of its own come before the shared ones.

#include "keyboard/ParlunePlug.h"
#include "keyboard/pages/PlugEd.h"

namespace parlune {

bool PlugEd::runCommand(CControl* control, std::int32_t tag, float value) {
    return pageCommand(control, tag, value) || copyLinkCommand(control, tag, value) ||
           fileCommand(control, tag, value) || bankCommand(control, tag, value) ||
           soundMenuCommand(control, tag, value);
}

bool PlugEd::layerLinksRelatively(std::int32_t id) const {
    return keyboardPlug && keyboardPlug->isParamLinkable(id);
}

}  // namespace parlune
