// The keyboard's settings as the model reads them, and its user folders.

#include "keyboard/ParlunePlug.h"

namespace parlune {

void Plug::readPreferences() {
    applySenderSettings();
}

void Plug::setupPresetFolders() {}

}  // namespace parlune
