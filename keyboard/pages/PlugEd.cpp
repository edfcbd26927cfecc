// The keyboard editor's construction and closing, and the keyboard's page profile.

#include "keyboard/pages/PlugEd.h"

#include "keyboard/ParluneEditorFactory.h"
#include "keyboard/ParluneParamIds.h"
#include "keyboard/ParluneParams.h"
#include "keyboard/ParlunePlug.h"
#include "keyboard/pages/KeyboardTableProduct.h"

namespace parlune {

namespace {

PageProfile keyboardPageProfile() {
    PageProfile profile{};
    profile.productName = "Parlune";
    profile.version = "1.02";
    profile.tables = &tableProduct();
    profile.midiMapOf = [] { return &parlune::midiMap(); };
    profile.names = &parluneParamNames;
    profile.numParams = kNumParams;
    profile.layers = {kLayer1UseLayer, kLayerParamCount, kNumLayers};
    profile.drumKeys = {kDrumKey1Bank, kDrumKeyParamCount, kNumDrumKeys};
    profile.layerWaveform1 = kLayer1Waveform;
    profile.layerGestureBase = 0;
    profile.drumKeyGestureBase = kNumLayers;
    profile.userBanks = PlugEd::kUserBanks;
    // ---- PageEditorPages.cpp, PageEditorCopyLink.cpp ----
    profile.numLayersParam = kSoundNumLayers;
    profile.layerName1 = kLayer1Name;
    profile.firstPageTag = kGUIDrumKit;
    profile.layerLFONoisePageTag = kLayerLFONoisePage;
    profile.layerEnvPageTag = kLayerEnvPage;
    profile.layerModPageTag = kLayerModPage;
    profile.buildFirstModDestMenuTag = kBuildKitInsertFXModDestMenu;
    profile.buildSoundModDestMenuTag = kBuildSoundInsertFXModDestMenu;
    profile.selectedLayerTag = kGUISelectedLayer;
    profile.layerSelectMenuTag = kGUILayerSelectMenu;
    profile.focusLayerParamTag = kFocusLayerParam;
    profile.focusLayerParamMenuButtonTag = kGUIFocusLayerParamMenu;
    profile.focusLayerParamMenuTag = kFocusLayerParamMenu;
    profile.showKeyboardTag = kGUIShowKeyboard;
    profile.layerParamCopyMenuTag = kLayerParamCopyMenu;
    profile.layerParamCopySingleMenuTag = kLayerParamCopySingleMenu;
    profile.layerParamLinkMenuTag = kLayerParamLinkMenu;
    profile.layerSectionMenuFirstTag = kGUILayerParamWaveformSectionMenu;
    profile.layerSectionLinkMenuTag = kLayerSectionParamLinkMenu;
    profile.layerSectionUnlinkMenuTag = kLayerSectionParamUnlinkMenu;
    profile.layerMenuButtonTag = kGUILayerMenu;
    profile.layerMenuTag = kLayerMenu;
    profile.layerCopyMenuTag = kLayerCopyMenu;
    profile.layerCopySingleMenuTag = kLayerCopySingleMenu;
    profile.layerLinkMenuTag = kLayerLinkMenu;
    profile.layerUnlinkMenuTag = kLayerUnlinkMenu;
    profile.drumKeyMenuTag = kDrumKitTableRightClickMenu;
    profile.soundDumpBankParam = kSoundDumpBank;
    profile.soundDumpProgParam = kSoundDumpProg;
    profile.parts = 0;
    fillLayerPageLists(profile);
    // ---- end PageEditorPages.cpp, PageEditorCopyLink.cpp ----
    return profile;
}

}  // namespace

const PageProfile& pageProfile() {
    static const PageProfile profile = keyboardPageProfile();
    return profile;
}

PlugEd::PlugEd(Plug* plug, platform::MidiIn* in, platform::MidiOut* out)
    : PageEditor(plug, pageProfile(), in, out), keyboardPlug(plug) {}

PlugEd::~PlugEd() {
    close();
}

void PlugEd::forgetViews() {
    flsSoundTable = ramSoundTable = nullptr;
    flsLayerCountDisplay = ramLayerCountDisplay = nullptr;
    saveDefaultKitButton = nullptr;
    defaultKitSaved = false;
    PageEditor::forgetViews();
}

std::unique_ptr<DeviceEditor> createPlugEditor(Plug& plug, platform::MidiIn* in,
                                               platform::MidiOut* out) {
    return std::make_unique<PlugEd>(&plug, in, out);
}

}  // namespace parlune
