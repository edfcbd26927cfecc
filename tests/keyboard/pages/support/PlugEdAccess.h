#pragma once
// What the keyboard editor tests read and set of the editor's own members (views, menus,
// flags). One section per editor source file.

#include "keyboard/pages/PlugEd.h"

namespace parlune {

struct PlugEdTestAccess {
    using E = PlugEd;
    // ---- PlugEdIdle.cpp, PlugEdLearn.cpp ----
    // The view references as the element builder sets them (tests put views of their own).
    static TobraceTable*& layerTableRef(E& e) { return e.layerTable; }
    static DrumKitTable*& drumKitTableRef(E& e) { return e.drumKitTable; }
    static PatchTable*& flsSoundTableRef(E& e) { return e.flsSoundTable; }
    static PatchTable*& ramSoundTableRef(E& e) { return e.ramSoundTable; }
    static nToolTips*& flsLayerCountDisplayRef(E& e) { return e.flsLayerCountDisplay; }
    static nToolTips*& ramLayerCountDisplayRef(E& e) { return e.ramLayerCountDisplay; }
    static CJSONMenu*& soundDrumKeyMenuRef(E& e) { return e.soundDrumKeyMenu; }
    static std::array<COptionMenu*, E::kDrumKeys>& lastSoundDrumKeySubMenu(E& e) {
        return e.lastSoundDrumKeySubMenu;
    }
    static bool& drumKeySubMenusRestored(E& e) { return e.drumKeySubMenusRestored; }
    static std::int32_t& learnArmedTag(E& e) { return e.learnArmedTag; }
    static std::vector<nCanMIDILearn*>& learnControls(E& e) { return e.learnControls; }
    static std::size_t openGestures(E& e) { return e.gestures.size(); }
    // ---- end PlugEdIdle.cpp, PlugEdLearn.cpp ----
};

}  // namespace parlune
