// The keyboard editor's UI state in the project.

#include "keyboard/pages/PlugEd.h"

namespace parlune {

void PlugEd::saveSubMenuState() {}

}  // namespace parlune
