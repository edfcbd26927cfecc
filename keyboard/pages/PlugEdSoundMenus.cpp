// The keyboard's waveform and drum-key menus: the shared ones (pages/common/
// PageEditorSoundMenus.cpp, PageEditorBankMenus.cpp). There is no part sound menu; kSoundMenu
// reaches the generic path.
//
// The keyboard's two user banks always exist, so their drum-key submenus are entries of the
// drum-key sound menu from the start (the flash bank first, then the RAM bank), filled with the
// banks' sounds each time the menu opens; a drum key chooses a flash sound as it chooses a RAM
// one.

#include "keyboard/pages/PlugEd.h"
#include "kit/gui/COptionMenu.h"
#include "widgets/CJSONMenu.h"

namespace parlune {

bool PlugEd::soundMenuCommand(CControl* control, std::int32_t tag, float value) {
    return waveformOrDrumKeyMenuCommand(control, tag, value);
}

void PlugEd::productMenusBuilt() {
    if (!soundDrumKeyMenu || !profile.userBankName) return;
    for (std::size_t slot = 0; slot < userBankDrumKeyMenus.size(); ++slot) {
        CJSONMenu* submenu = userBankDrumKeyMenus[slot];
        if (!submenu) continue;
        const std::string title = profile.userBankName(static_cast<std::int32_t>(slot));
        // The entry takes a reference of its own; the editor keeps its one.
        soundDrumKeyMenu->addEntry(new CMenuItem(title, CMenuItem::kNoFlags, submenu),
                                   static_cast<std::int32_t>(slot));
    }
}

}  // namespace parlune
