// The rack's sound menus of the central handler: a part's sound name control opens the sound
// menu (or steps through the submenu the part last chose from); the waveform and drum-key menus
// are the shared ones (PageEditorSoundMenus.cpp).

#include "rack/Plug.h"
#include "rack/RackParamIds.h"
#include "rack/pages/PlugEd.h"
#include "widgets/CJSONMenu.h"

namespace tobrace {

void PlugEd::partSoundMenuChosen(CControl* control, float value) {
    if (patchMenuPart < 0 || patchMenuPart >= kParts) return;
    soundMenuChosen(control, value, kPart1Bank + 50 * patchMenuPart,
                    kPart1Prog + 50 * patchMenuPart,
                    lastSoundSubMenu[static_cast<std::size_t>(patchMenuPart)], false);
}

bool PlugEd::soundMenuCommand(CControl* control, std::int32_t tag, float value) {
    if (tag >= kPart1PatchName && tag < kPart1PatchName + kParts) {
        patchMenuPart = tag - kPart1PatchName;
        if (value < 0.0f) {
            partSoundMenuChosen(control, value);
        } else {
            fillSoundMenuUserBanks();
            popupMenuBelow(soundMenu, control);
        }
        return true;
    }
    if (tag == kSoundMenu) {
        partSoundMenuChosen(control, value);
        return true;
    }
    return waveformOrDrumKeyMenuCommand(control, tag, value);
}

}  // namespace tobrace
