#pragma once
// What the rack editor tests read of the editor's own members (views, menus, flags).

#include "rack/pages/PlugEd.h"

namespace tobrace {

struct PlugEdTestAccess {
    using E = PlugEd;
    // Views of the layout.
    static TobraceTable* partTable(E& e) { return e.partTable; }
    static TobraceTable* partEditTable(E& e) { return e.partEditTable; }
    static TobraceTable* layerTable(E& e) { return e.layerTable; }
    static DrumKitTable* drumKitTable(E& e) { return e.drumKitTable; }
    static BankTable* bankTable(E& e) { return e.bankTable; }
    static PatchTable* perfTable(E& e) { return e.perfTable; }
    static PatchTable* soundTable(E& e) { return e.soundTable; }
    static nToolTips* layerCountDisplay(E& e) { return e.layerCountDisplay; }
    static Keyboard* keyboard(E& e) { return e.keyboard; }
    // Popup menus made after the build.
    static COptionMenu* focusPartParamMenu(E& e) { return e.focusPartParamMenu; }
    static COptionMenu* focusLayerParamMenu(E& e) { return e.focusLayerParamMenu; }
    static COptionMenu* partParamMenu(E& e) { return e.partParamMenu; }
    static COptionMenu* partSectionParamMenu(E& e) { return e.partSectionParamMenu; }
    static COptionMenu* partEditPageMenu(E& e) { return e.partEditPageMenu; }
    static COptionMenu* layerParamMenu(E& e) { return e.layerParamMenu; }
    static COptionMenu* layerSectionParamMenu(E& e) { return e.layerSectionParamMenu; }
    static COptionMenu* layerMenu(E& e) { return e.layerMenu; }
    static COptionMenu* fxModDestMenu(E& e) { return e.fxModDestMenu; }
    static COptionMenu* sfxModDestMenu(E& e) { return e.sfxModDestMenu; }
    static COptionMenu* selectedLayerMenu(E& e) { return e.selectedLayerMenu; }
    static COptionMenu* kitRequestMenu(E& e) { return e.kitRequestMenu; }
    static CJSONMenu* waveformMenu(E& e) { return e.waveformMenu; }
    static CJSONMenu* soundMenu(E& e) { return e.soundMenu; }
    static CJSONMenu* soundDrumKeyMenu(E& e) { return e.soundDrumKeyMenu; }
    static CControl* saveDefaultPerfButton(E& e) { return e.saveDefaultPerfButton; }
    static CControl* saveDefaultSoundButton(E& e) { return e.saveDefaultSoundButton; }
    static MidiPortSelectMenu* sysexInMenu(E& e) { return e.sysexInMenu; }
    static MidiPortSelectMenu* sysexOutMenu(E& e) { return e.sysexOutMenu; }
    // Remembered and user-bank submenus.
    static std::array<COptionMenu*, E::kLayers>& lastWaveSubMenu(E& e) { return e.lastWaveSubMenu; }
    static std::array<COptionMenu*, E::kParts>& lastSoundSubMenu(E& e) {
        return e.lastSoundSubMenu;
    }
    static std::array<COptionMenu*, E::kDrumKeys>& lastSoundDrumKeySubMenu(E& e) {
        return e.lastSoundDrumKeySubMenu;
    }
    static std::vector<CJSONMenu*>& userBankSoundMenus(E& e) { return e.userBankSoundMenus; }
    static std::vector<CJSONMenu*>& userBankDrumKeyMenus(E& e) { return e.userBankDrumKeyMenus; }
    // Once-per-layout flags.
    static bool& defaultPerfSaved(E& e) { return e.defaultFirstSaved; }
    static bool& defaultSoundSaved(E& e) { return e.defaultSoundSaved; }
    static bool& waveSubMenusRestored(E& e) { return e.waveSubMenusRestored; }
    static bool& soundSubMenusRestored(E& e) { return e.soundSubMenusRestored; }
    static bool& drumKeySubMenusRestored(E& e) { return e.drumKeySubMenusRestored; }
    // The framework's relayout request (the full refresh runs at the next idle).
    static bool layoutDirty(E& e) { return e.layoutDirty.load(); }
    static void requestRelayout(E& e) { e.layoutDirty.store(true); }
    // Each helper's further accessors below, in its own block.
    // ---- idle and gestures ----
    // The view references as the element builder sets them (tests put views of their own).
    static TobraceTable*& partTableRef(E& e) { return e.partTable; }
    static TobraceTable*& partEditTableRef(E& e) { return e.partEditTable; }
    static TobraceTable*& layerTableRef(E& e) { return e.layerTable; }
    static DrumKitTable*& drumKitTableRef(E& e) { return e.drumKitTable; }
    static BankTable*& bankTableRef(E& e) { return e.bankTable; }
    static PatchTable*& perfTableRef(E& e) { return e.perfTable; }
    static PatchTable*& soundTableRef(E& e) { return e.soundTable; }
    static nToolTips*& layerCountDisplayRef(E& e) { return e.layerCountDisplay; }
    static CJSONMenu*& soundMenuRef(E& e) { return e.soundMenu; }
    static CJSONMenu*& soundDrumKeyMenuRef(E& e) { return e.soundDrumKeyMenu; }
    static std::int32_t& learnArmedTag(E& e) { return e.learnArmedTag; }
    static std::size_t openGestures(E& e) { return e.gestures.size(); }
    // ---- end idle and gestures ----
    // ---- UI state ----
    static CJSONMenu*& waveformMenuSlot(E& e) { return e.waveformMenu; }
    static CJSONMenu*& soundMenuSlot(E& e) { return e.soundMenu; }
    static CJSONMenu*& soundDrumKeyMenuSlot(E& e) { return e.soundDrumKeyMenu; }
    // ---- end UI state ----
    // ---- full refresh, page push, learn marks ----
    static std::int32_t uiMode(E& e) { return e.uiMode.load(); }
    static void setUiMode(E& e, std::int32_t page) { e.uiMode.store(page); }
    static std::int32_t appliedUiMode(E& e) { return e.appliedUiMode.load(); }
    static bool setupShown(E& e) { return e.setupShown; }
    static std::vector<nCanMIDILearn*>& learnControls(E& e) { return e.learnControls; }
    static const ERect& windowRect(E& e) { return e.rect; }
    // ---- end full refresh, page push, learn marks ----
    // ---- elements and menus ----
    // Drops the view references without touching the views (a test's own frame goes first).
    static void forgetViews(E& e) { e.forgetViews(); }
    // ---- end elements and menus ----
    // ---- control sections ----
    static std::array<MIDIEnableTable*, E::kParts>& midiEnableTables(E& e) {
        return e.midiEnableTables;
    }
    // [0] amplifier, [1] filter envelopes of each part.
    static std::array<std::array<EnvelopeGraph*, E::kParts>, 2>& partEnvGraphs(E& e) {
        return e.partEnvGraphs;
    }
    static std::array<std::vector<EnvelopeGraph*>, E::kLayers>& layerEnvGraphs(E& e) {
        return e.layerEnvGraphs;
    }
    // ---- end control sections ----
    // ---- context menus, copy and link ----
    static std::int32_t& contextParam(E& e) { return e.contextParam; }
    static std::int32_t& partSection(E& e) { return e.partSection; }
    static std::int32_t& layerSection(E& e) { return e.layerSection; }
    static std::int32_t menuTag(E& e) { return e.menuTag; }
    // ---- end context menus, copy and link ----
    // ---- page commands and focus menus ----
    // What the context menu of the MIDI learn was opened on and which of its forms was built.
    static std::int32_t& learnMenuTag(E& e) { return e.menuTag; }
    static std::int32_t& learnMenuMode(E& e) { return e.learnMenuMode; }
    static float userZoom(E& e) { return e.userZoom.load(); }
    static bool sizeDirty(E& e) { return e.sizeDirty.load(); }
    static bool helpBarShown(E& e) { return e.helpBarShown; }
    // The help bar (the product's layout has none; tests give it one).
    static nToolTips*& toolTipsView(E& e) { return e.toolTipsView; }
    // ---- end page commands and focus menus ----
};

}  // namespace tobrace
