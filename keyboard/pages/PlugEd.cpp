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
    // ---- dump and .syx file commands ----
    profile.objectFiles = PlugEd::objectFileTable();
    profile.dumpTransferTags = PlugEd::dumpTransferTable();
    profile.loadSystemTag = kGUILoadSystem;
    profile.saveSystemTag = kGUISaveSystem;
    profile.kitRequestButtonTag = kGUIKitRequestMenu;
    profile.kitRequestMenuTag = kKitRequestMenu;
    profile.kitRequestSubMenuTag = kKitRequestSubMenu;
    profile.kitRequestFixedEntries = 3;  // "SongEditKit", "RthmEditKit", "Use Bank/Prog"
    profile.kitDumpBankId = kDrumKitDumpBank;
    profile.kitDumpProgId = kDrumKitDumpProg;
    profile.kitDumpModeId = kDrumKitDumpUseBankProg;
    profile.kitDumpModeBankProg = 2.0f;
    profile.soundDumpBankId = kSoundDumpBank;
    profile.perfDumpBankId = -1;
    profile.perfDumpModeId = -1;
    // ---- bank commands ----
    profile.keyboardChanId = kKeyboardChan;
    profile.programChangeByBankNumber = true;
    // ---- waveform and drum-key menus ----
    profile.waveformMenuTag = kWaveformMenu;
    profile.soundDrumKeyMenuTag = kSoundDrumKeyMenu;
    profile.drumKeyNameTag1 = kDrumKey1PatchName;
    // ---- end ----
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
