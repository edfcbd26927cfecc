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

    // ---- PlugEdElements.cpp ----
    // (kitRequestMenu, flsSoundTable, ramSoundTable, waveformMenu, soundDrumKeyMenu: above;
    // drumKitTable: below)
    static TobraceTable* layerTable(E& e) { return e.layerTable; }
    static nToolTips* flsLayerCountDisplay(E& e) { return e.flsLayerCountDisplay; }
    static nToolTips* ramLayerCountDisplay(E& e) { return e.ramLayerCountDisplay; }
    static Keyboard* keyboard(E& e) { return e.keyboard; }
    static COptionMenu* focusLayerParamMenu(E& e) { return e.focusLayerParamMenu; }
    static COptionMenu* layerParamMenu(E& e) { return e.layerParamMenu; }
    static COptionMenu* layerSectionParamMenu(E& e) { return e.layerSectionParamMenu; }
    static COptionMenu* layerMenu(E& e) { return e.layerMenu; }
    static COptionMenu* fxModDestMenu(E& e) { return e.fxModDestMenu; }
    static COptionMenu* sfxModDestMenu(E& e) { return e.sfxModDestMenu; }
    static COptionMenu* selectedLayerMenu(E& e) { return e.selectedLayerMenu; }
    static std::vector<CJSONMenu*>& userBankSoundMenus(E& e) { return e.userBankSoundMenus; }
    static std::vector<CJSONMenu*>& userBankDrumKeyMenus(E& e) { return e.userBankDrumKeyMenus; }
    static void forgetViews(E& e) { e.forgetViews(); }
    // ---- end PlugEdElements.cpp ----

    // ---- PlugEdEdits.cpp --------------------------------------------------------------------
    static DrumKitTable*& drumKitTableRef(E& e) { return e.drumKitTable; }
    // A gesture as the editor's beginEdit leaves it: the ids it recorded start values of.
    static void recordGesture(E& e, std::int32_t tag, std::vector<std::int32_t> ids) {
        e.gestures[tag].ids = std::move(ids);
    }
    static void forgetGestures(E& e) { e.gestures.clear(); }
    // ---- end PlugEdEdits.cpp ----------------------------------------------------------------

    // ---- PlugEdPages.cpp / PlugEdCopyLink.cpp ----
    static bool& setupShown(E& e) { return e.setupShown; }
    static std::int32_t uiMode(E& e) { return e.uiMode.load(); }
    // The value the editor queued for its controls of `tag` (the next idle shows it), if any.
    static bool queuedValue(E& e, std::int32_t tag, float& value) {
        const auto word = static_cast<std::size_t>(tag / 32);
        if ((e.valueDirty[word].load() & (1u << (tag % 32))) == 0) return false;
        value = e.valueCache[static_cast<std::size_t>(tag)].load();
        return true;
    }
    static void dropQueuedValue(E& e, std::int32_t tag) {
        e.valueDirty[static_cast<std::size_t>(tag / 32)].fetch_and(~(1u << (tag % 32)));
    }
    static std::int32_t& learnArmedTag(E& e) { return e.learnArmedTag; }
    static std::int32_t& learnMenuTag(E& e) { return e.menuTag; }
    static std::int32_t& learnMenuMode(E& e) { return e.learnMenuMode; }
    static std::int32_t& contextParam(E& e) { return e.contextParam; }
    static std::int32_t& layerSection(E& e) { return e.layerSection; }
    static DrumKitTable*& drumKitTable(E& e) { return e.drumKitTable; }
    // ---- end PlugEdPages.cpp / PlugEdCopyLink.cpp ----

    // ---- PlugEdUiState.cpp ----
    static CControl* saveDefaultKitButton(E& e) { return e.saveDefaultKitButton; }
    static CControl* saveDefaultSoundButton(E& e) { return e.saveDefaultSoundButton; }
    static MidiPortSelectMenu* sysexInMenu(E& e) { return e.sysexInMenu; }
    static MidiPortSelectMenu* sysexOutMenu(E& e) { return e.sysexOutMenu; }
    // ---- end PlugEdUiState.cpp ----
    // ---- PlugEdIdle.cpp, PlugEdLearn.cpp ----
    // The view references as the element builder sets them (tests put views of their own).
    static TobraceTable*& layerTableRef(E& e) { return e.layerTable; }
    static PatchTable*& flsSoundTableRef(E& e) { return e.flsSoundTable; }
    static PatchTable*& ramSoundTableRef(E& e) { return e.ramSoundTable; }
    // (drumKitTableRef: the edits section's)
    static nToolTips*& flsLayerCountDisplayRef(E& e) { return e.flsLayerCountDisplay; }
    static nToolTips*& ramLayerCountDisplayRef(E& e) { return e.ramLayerCountDisplay; }
    static CJSONMenu*& soundDrumKeyMenuRef(E& e) { return e.soundDrumKeyMenu; }
    static bool& drumKeySubMenusRestored(E& e) { return e.drumKeySubMenusRestored; }
    static std::vector<nCanMIDILearn*>& learnControls(E& e) { return e.learnControls; }
    static std::size_t openGestures(E& e) { return e.gestures.size(); }
    // ---- end PlugEdIdle.cpp, PlugEdLearn.cpp ----
    // ---- control sections ----
    static std::array<std::vector<EnvelopeGraph*>, E::kLayers>& layerEnvGraphs(E& e) {
        return e.layerEnvGraphs;
    }
    // ---- end control sections ----
    // ---- PlugEdRefresh.cpp ----
    // The editor's four product tables replaced by the test's.
    static void useTables(E& e, DrumKitTable* kit, TobraceTable* layers, PatchTable* flash,
                          PatchTable* ram) {
        e.drumKitTable = kit;
        e.layerTable = layers;
        e.flsSoundTable = flash;
        e.ramSoundTable = ram;
    }
    static bool& defaultKitSaved(E& e) { return e.defaultFirstSaved; }
    static bool& defaultSoundSaved(E& e) { return e.defaultSoundSaved; }
    static void setUiMode(E& e, std::int32_t mode) { e.uiMode = mode; }
    static std::int32_t appliedUiMode(E& e) { return e.appliedUiMode.load(); }
    static bool isValueDirty(E& e, std::int32_t tag) { return e.isValueDirty(tag); }
    static float cachedValue(E& e, std::int32_t tag) { return e.valueCache[tag].load(); }
    // ---- end PlugEdRefresh.cpp ----
};

}  // namespace parlune
