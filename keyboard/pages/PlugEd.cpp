// The keyboard editor's construction and closing, and the keyboard's page profile.

#include "keyboard/pages/PlugEd.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "keyboard/ParluneEditorFactory.h"
#include "keyboard/ParluneParamIds.h"
#include "keyboard/ParluneParams.h"
#include "keyboard/ParlunePlug.h"
#include "keyboard/pages/KeyboardFocusParams.h"
#include "keyboard/pages/KeyboardTableProduct.h"
#include "pages/LayerColumns.h"

namespace parlune {

namespace {

// ---- PageEditorEdits.cpp: the central handler's id lists ----
// System parameters whose controls carry plain values (menus and switches).
constexpr std::int32_t kPlainSystemParams[] = {
    kSysPBDownRange, kSysPBUpRange,    kSysPitchTable,
    kSysClockSource, kSysWriteProtect, kSysBaseChan,
};
// Effect, sound and dump-target ids set as the control delivers them.
constexpr PageIdRun kDirectParams[] = {
    {kKFXModSourceMin, 1, 2},
    {kKFXChorusMix, 1, 3},  // chorus mix, reverb amount, insert input
                            // mix
    {kSoundReStrikeLim, 1, 1},
    {kSFXModSourceMin, 1, 2},
    {kSFXChorusMix, 1, 3},
    {kDrumKitDumpBank, 1, 2},
    {kSoundDumpBank, 1, 2},
};
// Both algorithm menus show "none" first: the kit's as the sound's.
constexpr std::int32_t kAlgorithmMenus[] = {kKFXInsertFXAlgo, kSFXInsertFXAlgo};
// The Save Default Sound button saves a file; its press is no parameter value.
constexpr std::int32_t kCommandOnlyTags[] = {kGUISaveDefaultSound};
// ---- end PageEditorEdits.cpp ----

// ---- PageEditorShowValue.cpp: what the value display sets as it comes ----
constexpr PageIdRun kShownAsTheyCome[] = {{kKFXModSourceMin, 1, 2}, {kKFXChorusMix, 1, 3}};
constexpr PageIdRun kShownWithUndo[] = {
    {kSysFineTune, 1, 1},      {kSysCtrl1, 1, kSysCtrl4 - kSysCtrl1 + 1},
    {kSoundReStrikeLim, 1, 1}, {kSFXModSourceMin, 1, 2},
    {kSFXChorusMix, 1, 3},
};
constexpr PageIdRun kShownDeviceParams[] = {{kDrumKitDumpBank, 1, 2}, {kSoundDumpBank, 1, 2}};
// ---- end PageEditorShowValue.cpp ----

// ---- PageEditorElements.cpp: the keyboard's elements and menus ----
// The user banks of the sound menus: the flash bank 1 and the RAM bank 2 (FLS001, RAM002).
std::string keyboardUserBankName(std::int32_t slot) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%.3d", slot == 0 ? "FLS" : "RAM", slot == 0 ? 1 : 2);
    return name;
}

// The shared layer section names the layer parameters by column.
QV_LAYER_COLUMNS(QV_LAYER_COLUMN_CHECK)

constexpr const char* kKeyboardKitRequestEntries[] = {"SongEditKit", "RthmEditKit",
                                                      "Use Bank/Prog"};
// ---- end PageEditorElements.cpp ----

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
    profile.drumKeyNameTag1 = kDrumKey1PatchName;
    // ---- value display ----
    profile.layerLinkGroup1 = kLayer1LinkGrp;
    profile.modDestParams = {kKFXModDest, kSFXModDest};
    profile.shownAsTheyCome = kShownAsTheyCome;
    profile.shownWithUndo = kShownWithUndo;
    profile.shownDeviceParams = kShownDeviceParams;
    // ---- end ----
    // ---- PageEditorEdits.cpp ----
    profile.layerMute1 = kLayer1Mute;
    profile.layerSolo1 = kLayer1Solo;
    profile.layerParamLink1 = kLayer1ParamLink;
    profile.lastHandlerSystemParam = kSysCtrl4;
    profile.plainSystemParams = kPlainSystemParams;
    profile.directParams = kDirectParams;
    profile.insertFXBlocks = {kKIFXAlgo1Param1, kSIFXAlgo1Param1 - kKIFXAlgo1Param1, 2};
    profile.algorithmMenus = kAlgorithmMenus;
    profile.commandOnlyTags = kCommandOnlyTags;
    // ---- end PageEditorEdits.cpp ----

    // ---- PageEditorPages.cpp, PageEditorCopyLink.cpp ----
    profile.layerName1 = kLayer1Name;
    profile.firstPageTag = kGUIDrumKit;
    profile.layerLFONoisePageTag = kLayerLFONoisePage;
    profile.buildFirstModDestMenuTag = kBuildKitInsertFXModDestMenu;
    profile.buildSoundModDestMenuTag = kBuildSoundInsertFXModDestMenu;
    profile.layerSelectMenuTag = kGUILayerSelectMenu;
    profile.focusLayerParamTag = kFocusLayerParam;
    profile.focusLayerParamMenuButtonTag = kGUIFocusLayerParamMenu;
    profile.showKeyboardTag = kGUIShowKeyboard;
    profile.layerParamCopyMenuTag = kLayerParamCopyMenu;
    profile.layerParamCopySingleMenuTag = kLayerParamCopySingleMenu;
    profile.layerParamLinkMenuTag = kLayerParamLinkMenu;
    profile.layerSectionMenuFirstTag = kGUILayerParamWaveformSectionMenu;
    profile.layerSectionLinkMenuTag = kLayerSectionParamLinkMenu;
    profile.layerSectionUnlinkMenuTag = kLayerSectionParamUnlinkMenu;
    profile.layerMenuButtonTag = kGUILayerMenu;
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

    // ---- PageEditorElements.cpp ----
    profile.drumKitTableElement = "DrumKitTable";
    profile.selectedLayerTag = kGUISelectedLayer;
    profile.focusLayerParams = kFocusLayerParams;
    profile.focusLayerParamCount = std::size(kFocusLayerParams);
    profile.focusLayerParamMenuTag = kFocusLayerParamMenu;
    profile.layerParamMenuTag = kLayerParamMenu;
    profile.layerSectionParamMenuTag = kLayerSectionParamMenu;
    profile.layerMenuTag = kLayerMenu;
    profile.fxModDestMenuTag = kKFXModDest;
    profile.sfxModDestMenuTag = kSFXModDest;
    profile.waveformMenuTag = kWaveformMenu;
    profile.soundMenuTag = kSoundMenu;
    profile.soundDrumKeyMenuTag = kSoundDrumKeyMenu;
    profile.kitRequestMenuTag = kKitRequestMenu;
    profile.kitRequestSubMenuTag = kKitRequestSubMenu;
    profile.kitRequestEntries = kKeyboardKitRequestEntries;
    profile.kitRequestEntryCount = std::size(kKeyboardKitRequestEntries);
    profile.layerEnvParamPageTag = kLayerEnvParamPage;
    profile.userBankName = &keyboardUserBankName;
    // ---- end PageEditorElements.cpp ----
    // ---- PageEditorUiState.cpp ----
    profile.aboutQuote = nullptr;  // the about panel's single line
    profile.saveDefaultFirstTag = kGUISaveDefaultKit;
    profile.saveDefaultFirstCaption = "Save Default Kit";
    profile.saveDefaultSoundTag = kGUISaveDefaultSound;
    // ---- end PageEditorUiState.cpp ----
    // PlugEdRefresh.cpp: full refresh and page push
    profile.objectNames = {kDrumKitName, kSoundName, -1};
    profile.linkInsertFXTag = -1;  // the kit's and the sound's insert effects are never linked
    profile.modRangeTags = {kKFXModDestMin, kKFXModDestMax, kSFXModDestMin, kSFXModDestMax};
    profile.entryTitleMenus = {kSFXModSource, kSoundGMAlias};
    profile.mainPageButtons = {kGUIDrumKit, kGUISound, kGUISystem};
    profile.saveDefaultButtons = {kGUISaveDefaultKit, kGUISaveDefaultSound};
    // PlugEdValueText.cpp: value texts, typed entry, the Save buttons
    profile.keepCaseTags = PlugEd::keepCaseTags();
    profile.baseChannelParam = kSysBaseChan;
    profile.baseChannelWord = "base";
    profile.drumKitNameTag = kDrumKitName;
    profile.saveDefaultFirstObject = PageProfile::DumpObject::DrumKit;
    profile.saveDefaultFirstFailure = "Couldn't write default drum kit file";
    profile.layerPageTags = {kLayerLFONoisePage, kLayerEnvPage, kLayerModPage};
    profile.learnMarksBeforeTables = true;
    profile.tableLayouts = PlugEd::productTableLayouts();
    // end PlugEdRefresh.cpp

    // ---- PageEditorIdle.cpp ----
    profile.layerTableContainerTag = kGUILayerTableContainer;
    profile.layerEnableColumn = kLayer1Enable - kLayer1UseLayer;
    profile.numLayersParam = kSoundNumLayers;
    profile.layerModPageTag = kLayerModPage;
    profile.layerEnvPageTag = kLayerEnvPage;
    profile.insertAlgoTags[0] = kKFXInsertFXAlgo;
    profile.insertAlgoTags[1] = kSFXInsertFXAlgo;
    profile.pitchBendTag = kPitchBend;
    profile.drumKeyNameFirstTag = kDrumKey1PatchName;
    // Only a keyboard model is ever given to this profile's editor.
    profile.linksRelatively = [](const DevicePlug& model, std::int32_t id) {
        return static_cast<const Plug&>(model).isParamLinkable(id);
    };
    // ---- end PageEditorIdle.cpp ----

    // ---- PageEditorLearn.cpp ----
    profile.insertFXLearn[0] = {kKIFXAlgo1Param1, kKFXInsertFXParam1};
    profile.insertFXLearn[1] = {kSIFXAlgo1Param1, kSFXInsertFXParam1};
    profile.layerEnablesAlwaysMarked = true;
    // ---- end PageEditorLearn.cpp ----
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
    PageEditor::forgetViews();
}

std::unique_ptr<DeviceEditor> createPlugEditor(Plug& plug, platform::MidiIn* in,
                                               platform::MidiOut* out) {
    return std::make_unique<PlugEd>(&plug, in, out);
}

}  // namespace parlune
