#pragma once
// What the keyboard editor tests read and set of the editor's own members (views, menus).

#include "keyboard/pages/PlugEd.h"

namespace parlune {

struct PlugEdTestAccess {
    using E = PlugEd;
    // Each helper's accessors below, in its own section.
    // ---- PlugEdFiles.cpp, PlugEdBanks.cpp, PlugEdSoundMenus.cpp ----
    static COptionMenu*& kitRequestMenu(E& e) { return e.kitRequestMenu; }
    static PatchTable*& flsSoundTable(E& e) { return e.flsSoundTable; }
    static PatchTable*& ramSoundTable(E& e) { return e.ramSoundTable; }
    static CJSONMenu*& waveformMenu(E& e) { return e.waveformMenu; }
    static CJSONMenu*& soundDrumKeyMenu(E& e) { return e.soundDrumKeyMenu; }
    static std::array<COptionMenu*, E::kLayers>& lastWaveSubMenu(E& e) { return e.lastWaveSubMenu; }
    static std::array<COptionMenu*, E::kDrumKeys>& lastSoundDrumKeySubMenu(E& e) {
        return e.lastSoundDrumKeySubMenu;
    }
    static std::int32_t selectedDrumKey(E& e) { return e.selectedDrumKey; }
    // ---- end PlugEdFiles.cpp, PlugEdBanks.cpp, PlugEdSoundMenus.cpp ----
};

}  // namespace parlune
