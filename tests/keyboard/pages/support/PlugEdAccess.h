#pragma once
// The keyboard editor's members the tests reach (parlune::PlugEd names this struct its friend).
// One section per editor source file.

#include <cstdint>
#include <utility>
#include <vector>

#include "keyboard/pages/PlugEd.h"

class DrumKitTable;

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

    // ---- PlugEdEdits.cpp --------------------------------------------------------------------
    static DrumKitTable*& drumKitTableRef(E& e) { return e.drumKitTable; }
    // A gesture as the editor's beginEdit leaves it: the ids it recorded start values of.
    static void recordGesture(E& e, std::int32_t tag, std::vector<std::int32_t> ids) {
        e.gestures[tag].ids = std::move(ids);
    }
    static void forgetGestures(E& e) { e.gestures.clear(); }
    // ---- end PlugEdEdits.cpp ----------------------------------------------------------------
};

}  // namespace parlune
