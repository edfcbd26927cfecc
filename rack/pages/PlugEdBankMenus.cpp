// The rack's sound menu: its user banks are filled just before it opens, every filled slot of
// each (the kit request menu and the drum-key sound menu are the shared editor's,
// PageEditorBankMenus.cpp).

#include "rack/pages/PlugEd.h"
#include "widgets/CJSONMenu.h"

namespace tobrace {

void PlugEd::fillSoundMenuUserBanks() {
    fillUserBankSubMenus(soundMenu, false);
}

}  // namespace tobrace
