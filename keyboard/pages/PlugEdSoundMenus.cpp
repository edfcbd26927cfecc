// The keyboard's waveform and drum-key menus: the shared ones (pages/common/
// PageEditorSoundMenus.cpp). There is no part sound menu; kSoundMenu reaches the generic path.

#include "keyboard/pages/PlugEd.h"

namespace parlune {

bool PlugEd::soundMenuCommand(CControl* control, std::int32_t tag, float value) {
    return waveformOrDrumKeyMenuCommand(control, tag, value);
}

}  // namespace parlune
