// The rack editor's construction and closing, and the rack's page profile.

#include "rack/pages/PlugEd.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

#include "device/MIDIMap.h"
#include "editor/FileSelectors.h"
#include "kit/gui/CFrame.h"
#include "pages/LayerColumns.h"
#include "platform/Resources.h"
#include "rack/Plug.h"
#include "rack/RackParamIds.h"
#include "rack/RackParams.h"
#include "rack/pages/RackFocusParams.h"
#include "tables/TableProduct.h"
#include "widgets/CJSONMenu.h"

namespace tobrace {

namespace {

// ---- PageEditorEdits.cpp: the central handler's id lists ----
// System parameters whose controls carry plain values (menus and switches).
constexpr std::int32_t kPlainSystemParams[] = {
    kSysPBDownRange,  kSysPBUpRange,  kSysPitchTable,   kSysClockSource,
    kSysAuditionMode, kSysWakeUpMode, kSysWriteProtect, kSysStakChan,
};
// Effect, sound and dump-target ids set as the control delivers them.
constexpr PageIdRun kDirectParams[] = {
    {kFXModSourceMin, 1, 2},
    {kFXInsertOut, 1, kFXReverbReturn - kFXInsertOut + 1},
    {kFXChorusLFORate, 1, kFXReverbDef - kFXChorusLFORate + 1},
    {kSoundReStrikeLim, 1, 1},
    {kSFXModSourceMin, 1, 2},
    {kSFXChorusMix, 1, 3},  // chorus mix, reverb amount, insert input mix
    {kPerfDumpBank, 1, 2},
    {kDrumKitDumpBank, 1, 2},
    {kSoundDumpBank, 1, 2},
};
// Goes into the profile's algorithmMenus with a single entry, the sound's insert algorithm; the
// performance's menu, kFXInsertFXAlgo, is not in this list.
constexpr std::int32_t kAlgorithmMenus[] = {kSFXInsertFXAlgo};
// ---- end PageEditorEdits.cpp ----

// ---- PageEditorShowValue.cpp: what the value display sets as it comes ----
constexpr PageIdRun kShownAsTheyCome[] = {
    {kFXModSourceMin, 1, 2},
    {kFXInsertOut, 1, kFXReverbReturn - kFXInsertOut + 1},
    {kFXChorusLFORate, 1, kFXReverbDef - kFXChorusLFORate + 1},
};
// Each run gives the first id, the step and the count, so the + 1 in the kSysCtrl1 run takes in
// kSysCtrl4 itself. The sound and SFX runs repeat entries of kDirectParams; its other runs are
// divided between the list above and the one below. A run added to kDirectParams therefore needs a
// decision on which display list, if any, should hold it.
constexpr PageIdRun kShownWithUndo[] = {
    {kSysFineTune, 1, 1},
    {kSysTempo, 1, 1},
    {kSysCtrl1, 1, kSysCtrl4 - kSysCtrl1 + 1},
    {kSoundReStrikeLim, 1, 1},
    {kSFXModSourceMin, 1, 2},
    {kSFXChorusMix, 1, 3},
};
// The same three dump-target pairs that end kDirectParams; keep the two in step when a dump target
// gains or loses an id.
constexpr PageIdRun kShownDeviceParams[] = {
    {kPerfDumpBank, 1, 2},
    {kDrumKitDumpBank, 1, 2},
    {kSoundDumpBank, 1, 2},
};
// ---- end PageEditorShowValue.cpp ----

// ---- PageEditorElements.cpp: the rack's elements and menus ----
// The user banks the sound menus offer besides the factory banks: the RAM bank 1 and the card
// banks 96 to 127, in that order (slot 0 RAM001, slot n - 95 for card bank n).
constexpr std::int32_t kFirstCardBank = 96;
// One RAM bank plus the 32 card banks 96 to 127 makes 33. Changing the first card bank or
// kUserBanks alone stops the build here, before menus and slot numbers can disagree.
static_assert(1 + 127 - kFirstCardBank + 1 == PlugEd::kUserBanks);

// Turns a menu slot into the bank name shown for it, reached through the profile's userBankName.
// Slot 1 gives 1 + 96 - 1 = 96, so "CRD096", and slot 32 gives "CRD127". The slot is not
// range-checked; callers are expected to stay within 0 to kUserBanks - 1.
std::string rackUserBankName(std::int32_t slot) {
    char name[16];
    // The precision .3 pads with zeros to three digits, which keeps the names equally long: bank 1
    // becomes "001" and bank 96 becomes "096".
    if (slot == 0)
        std::snprintf(name, sizeof name, "%s%.3d", "RAM", 1);
    else
        std::snprintf(name, sizeof name, "%s%.3d", "CRD", slot + kFirstCardBank - 1);
    // The return builds a std::string from the local buffer, so the caller gets its own copy and
    // nothing refers to the array after it goes out of scope.
    return name;
}

// The shared layer section names the layer parameters by column.
QV_LAYER_COLUMNS(QV_LAYER_COLUMN_CHECK)

constexpr const char* kRackKitRequestEntries[] = {"PerfEditKit", "Use Bank/Prog"};
// ---- end PageEditorElements.cpp ----

PageProfile rackPageProfile() {
    PageProfile profile{};
    profile.productName = "Tobrace";
    profile.version = "1.02";
    profile.tables = &tobrace::tableProduct();
    // The lambda defers the call: midiMap() runs when the editor asks for the map, not while the
    // profile is being built. The table product in the line above is fetched at once.
    profile.midiMapOf = [] { return &tobrace::midiMap(); };
    profile.names = nullptr;  // the framework's default table is the rack's
    profile.numParams = kNumParams;
    // First id, distance between neighbouring layers and number of layers. The same field of the
    // third layer therefore lies 2 * 112 = 224 ids after that of the first. The drum keys below
    // follow the same scheme with 6 ids each, so both numbers must match the layout in the
    // parameter ids.
    profile.layers = {kLayer1UseLayer, 112, PlugEd::kLayers};
    profile.drumKeys = {kDrumKey1Bank, 6, PlugEd::kDrumKeys};
    profile.layerWaveform1 = kLayer1Waveform;
    // Gesture indices are handed out in consecutive ranges: the first 16 are left to the parts,
    // the layers start at 16, and the drum keys start after the last layer. Changing kParts or
    // kLayers moves the later bases along, so the ranges do not overlap.
    profile.layerGestureBase = PlugEd::kParts;
    profile.drumKeyGestureBase = PlugEd::kParts + PlugEd::kLayers;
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
    profile.kitDumpModeBankProg = 1.0f;
    profile.soundDumpBankId = kSoundDumpBank;
    profile.perfDumpBankId = kPerfDumpBank;
    profile.perfDumpModeId = kPerfDumpUseBankProg;
    // ---- bank commands ----
    profile.keyboardChanId = kKeyboardChan;
    profile.programChangeByBankNumber = false;
    // ---- waveform and drum-key menus ----
    profile.drumKeyNameTag1 = kDrumKey1PatchName;
    // ---- value display ----
    profile.layerLinkGroup1 = kLayer1LinkGrp;
    profile.modDestParams = {kFXModDest, kSFXModDest};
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
    // Two equally shaped blocks, the performance's and then the sound's. The distance is computed
    // from their first ids, so it stays right if ids are inserted ahead of both.
    profile.insertFXBlocks = {kIFXAlgo1Param1, kSIFXAlgo1Param1 - kIFXAlgo1Param1, 2};
    profile.algorithmMenus = kAlgorithmMenus;
    profile.commandOnlyTags = {};
    // ---- end PageEditorEdits.cpp ----

    // ---- PageEditorPages.cpp, PageEditorCopyLink.cpp ----
    profile.layerName1 = kLayer1Name;
    profile.firstPageTag = kGUIPerformance;
    profile.layerLFONoisePageTag = kLayerLFONoisePage;
    profile.buildFirstModDestMenuTag = kBuildInsertFXModDestMenu;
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
    profile.parts = PlugEd::kParts;
    fillLayerPageLists(profile);
    // ---- end PageEditorPages.cpp, PageEditorCopyLink.cpp ----

    // ---- PageEditorElements.cpp ----
    profile.drumKitTableElement = "PerfEditKitTable";
    profile.selectedLayerTag = kGUISelectedLayer;
    profile.focusLayerParams = kFocusLayerParams;
    profile.focusLayerParamCount = std::size(kFocusLayerParams);
    profile.focusLayerParamMenuTag = kFocusLayerParamMenu;
    profile.layerParamMenuTag = kLayerParamMenu;
    profile.layerSectionParamMenuTag = kLayerSectionParamMenu;
    profile.layerMenuTag = kLayerMenu;
    profile.fxModDestMenuTag = kFXModDest;
    profile.sfxModDestMenuTag = kSFXModDest;
    profile.waveformMenuTag = kWaveformMenu;
    profile.soundMenuTag = kSoundMenu;
    profile.soundDrumKeyMenuTag = kSoundDrumKeyMenu;
    profile.kitRequestMenuTag = kKitRequestMenu;
    profile.kitRequestSubMenuTag = kKitRequestSubMenu;
    // A pointer to the array with its length beside it. The array has static storage, so the
    // pointer stays valid for the profile's whole life, and std::size keeps the count right when
    // an entry is added.
    profile.kitRequestEntries = kRackKitRequestEntries;
    profile.kitRequestEntryCount = std::size(kRackKitRequestEntries);
    profile.layerEnvParamPageTag = kLayerEnvParamPage;
    profile.userBankName = &rackUserBankName;
    // ---- end PageEditorElements.cpp ----
    // ---- PageEditorUiState.cpp ----
    profile.aboutQuote = "\"The Name is Rack. Vexa-Rack!\"";
    profile.saveDefaultFirstTag = kGUISaveDefaultPerf;
    profile.saveDefaultFirstCaption = "Save Default Perf";
    profile.saveDefaultSoundTag = kGUISaveDefaultSound;
    // ---- end PageEditorUiState.cpp ----
    // PlugEdRefresh.cpp: full refresh and page push
    profile.objectNames = {kPerformanceName, kSoundName, kDrumKitName};
    // PlugEdValueText.cpp: value texts, typed entry, the Save buttons
    profile.keepCaseTags = PlugEd::keepCaseTags();
    profile.baseChannelParam = kSysStakChan;
    profile.baseChannelWord = "stak";
    profile.drumKitNameTag = kDrumKitName;
    profile.saveDefaultFirstObject = PageProfile::DumpObject::Performance;
    profile.saveDefaultFirstFailure = "Couldn't write default performance file";
    profile.linkInsertFXTag = kGUILinkIFX;
    profile.modRangeTags = {kFXModDestMin, kFXModDestMax, kSFXModDestMin, kSFXModDestMax};
    profile.entryTitleMenus = {kSFXModSource, kSoundGMAlias};
    profile.mainPageButtons = {kGUIPerformance, kGUISound, kGUISystem};
    profile.saveDefaultButtons = {kGUISaveDefaultPerf, kGUISaveDefaultSound};
    profile.layerPageTags = {kLayerLFONoisePage, kLayerEnvPage, kLayerModPage};
    profile.learnMarksBeforeTables = false;
    profile.tableLayouts = PlugEd::productTableLayouts();
    // end PlugEdRefresh.cpp

    // ---- PageEditorIdle.cpp ----
    profile.layerTableContainerTag = kGUILayerTableContainer;
    // A column is an offset from the layer's first id, kLayer1UseLayer, so this one value serves
    // every layer once the layer's own base is added.
    profile.layerEnableColumn = kLayer1Enable - kLayer1UseLayer;
    profile.numLayersParam = kSoundNumLayers;
    profile.layerModPageTag = kLayerModPage;
    profile.layerEnvPageTag = kLayerEnvPage;
    // Index 0 is the performance's insert effect and index 1 the sound's. insertFXLearn below uses
    // the same order, so the two must be changed together.
    profile.insertAlgoTags[0] = kFXInsertFXAlgo;
    profile.insertAlgoTags[1] = kSFXInsertFXAlgo;
    profile.pitchBendTag = kPitchBend;
    profile.drumKeyNameFirstTag = kDrumKey1PatchName;
    // The profile's signature passes the plug-in object, but the rack's rule depends on the id
    // alone. The qualified name picks the namespace's free function.
    profile.linksRelatively = [](const DevicePlug&, std::int32_t id) {
        return tobrace::linksRelatively(id);
    };
    // ---- end PageEditorIdle.cpp ----

    // ---- PageEditorLearn.cpp ----
    profile.insertFXLearn[0] = {kIFXAlgo1Param1, kFXInsertFXParam1};
    profile.insertFXLearn[1] = {kSIFXAlgo1Param1, kSFXInsertFXParam1};
    profile.layerEnablesAlwaysMarked = false;
    // ---- end PageEditorLearn.cpp ----
    return profile;
}

}  // namespace

const PageProfile& pageProfile() {
    // Built on the first call and kept until the program ends; the language makes this
    // initialisation happen once even if several threads arrive together. Later callers get a
    // reference to the same object.
    static const PageProfile profile = rackPageProfile();
    return profile;
}

// The same pointer goes to the framework base and into rackPlug, which keeps the rack's own type
// so that rack code needs no cast. It may be null, so users of rackPlug have to check it.
PlugEd::PlugEd(Plug* plug, platform::MidiIn* in, platform::MidiOut* out)
    : PageEditor(plug, pageProfile(), in, out), rackPlug(plug) {}

PlugEd::~PlugEd() {
    // Closing here, while the PlugEd part still exists, lets virtual calls made during the close
    // reach the overrides of this class. Once the base destructor runs, they would resolve to
    // PageEditor's versions.
    close();
}

// Clears pointers without deleting anything, since the views are not owned here. A view reference
// added to the class must be cleared here too, or it would dangle after the window closes.
void PlugEd::forgetViews() {
    partTable = partEditTable = nullptr;
    bankTable = nullptr;
    perfTable = soundTable = nullptr;
    layerCountDisplay = nullptr;
    midiEnableTables.fill(nullptr);
    for (auto& graphs : partEnvGraphs) graphs.fill(nullptr);
    // Goes through the addresses of the members, so the members themselves become null and not
    // copies of them. soundMenu has another type and is cleared separately; productSubMenusExist()
    // then answers false.
    for (COptionMenu** menu :
         {&focusPartParamMenu, &partParamMenu, &partSectionParamMenu, &partEditPageMenu})
        *menu = nullptr;
    soundMenu = nullptr;
    saveDefaultPerfButton = nullptr;
    lastSoundSubMenu.fill(nullptr);
    // Lets the next layout restore its remembered submenus again; left true, the once-per-layout
    // restore would count as already done.
    soundSubMenusRestored = false;
    PageEditor::forgetViews();
}

// Recomputes the followed part from the current values and passes it on. With the option on, page
// 1 showing and part index 4 selected it sets 4; moving to page 0 makes it -1. Nothing here
// watches those values, so code that changes one must call this again.
void PlugEd::updateKeyboardChannelPart() {
    // Tests perfPage, the page requested, and not perfPageShown, which can still hold the previous
    // page.
    setKeyboardChannelPart(kbdChanFollowsPart.load() && perfPage.load() == 1 ? selectedPart.load()
                                                                             : -1);
}

// The caller owns the returned editor, which keeps the address of `plug`; the plug-in object must
// therefore outlive it.
std::unique_ptr<DeviceEditor> createPlugEditor(Plug& plug, platform::MidiIn* in,
                                               platform::MidiOut* out) {
    return std::make_unique<PlugEd>(&plug, in, out);
}

}  // namespace tobrace
