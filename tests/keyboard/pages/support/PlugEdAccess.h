#pragma once
// What the keyboard editor tests read and set of the editor's own members (views, menus,
// flags). One section per editor source file.

#include "keyboard/pages/PlugEd.h"

namespace parlune {

struct PlugEdTestAccess {
    using E = PlugEd;
    // ---- PlugEdRefresh.cpp ----
    static TobraceTable*& layerTableRef(E& e) { return e.layerTable; }
    static DrumKitTable*& drumKitTableRef(E& e) { return e.drumKitTable; }
    static PatchTable*& flsSoundTableRef(E& e) { return e.flsSoundTable; }
    static PatchTable*& ramSoundTableRef(E& e) { return e.ramSoundTable; }
    static bool& defaultKitSaved(E& e) { return e.defaultKitSaved; }
    static bool& defaultSoundSaved(E& e) { return e.defaultSoundSaved; }
    static bool setupShown(E& e) { return e.setupShown; }
    static void setUiMode(E& e, std::int32_t mode) { e.uiMode = mode; }
    static std::int32_t appliedUiMode(E& e) { return e.appliedUiMode.load(); }
    static bool isValueDirty(E& e, std::int32_t tag) { return e.isValueDirty(tag); }
    static float cachedValue(E& e, std::int32_t tag) { return e.valueCache[tag].load(); }
    // ---- end PlugEdRefresh.cpp ----
};

}  // namespace parlune
