// The rack editor's construction and closing, and the rack's page profile.

#include "pages/PlugEd.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "device/MIDIMap.h"
#include "device/Plug.h"
#include "device/RackParamIds.h"
#include "editor/FileSelectors.h"
#include "kit/gui/CFrame.h"
#include "platform/Resources.h"
#include "tables/TableProduct.h"
#include "widgets/CJSONMenu.h"

namespace tobrace {

namespace {

PageProfile rackPageProfile() {
    // Value-initialised, so a field not assigned below holds zero, null or the default given in
    // its declaration.
    PageProfile profile{};
    profile.productName = "Tobrace";
    profile.version = "1.02";
    profile.tables = &tobrace::tableProduct();
    profile.midiMapOf = [] { return &tobrace::midiMap(); };
    profile.names = nullptr;  // the framework's default table is the rack's
    profile.numParams = kNumParams;
    // Layer l, counted from 0, has its column c at first + 112 * l + c, so the third layer's
    // column 5 is first + 229.
    profile.layers = {kLayer1UseLayer, 112, PlugEd::kLayers};
    profile.drumKeys = {kDrumKey1Bank, 6, PlugEd::kDrumKeys};
    profile.layerWaveform1 = kLayer1Waveform;
    // gestureStartValues holds the parts' entries first, then one per layer, then the drum keys',
    // so the two bases must move together if a count changes.
    profile.layerGestureBase = PlugEd::kParts;
    profile.drumKeyGestureBase = PlugEd::kParts + PlugEd::kLayers;
    profile.userBanks = PlugEd::kUserBanks;
    // ---- dump and .syx file commands ----
    profile.objectFiles = PlugEd::objectFileTable();
    // The profile keeps a span, not a copy, so the table behind it has to live as long as the
    // static profile.
    profile.dumpTransferTags = PlugEd::dumpTransferTable();
    profile.loadSystemTag = kGUILoadSystem;
    profile.saveSystemTag = kGUISaveSystem;
    profile.kitRequestButtonTag = kGUIKitRequestMenu;
    profile.kitRequestMenuTag = kKitRequestMenu;
    profile.kitRequestSubMenuTag = kKitRequestSubMenu;
    profile.kitRequestFixedEntries = 2;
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
    profile.waveformMenuTag = kWaveformMenu;
    profile.soundDrumKeyMenuTag = kSoundDrumKeyMenu;
    profile.drumKeyNameTag1 = kDrumKey1PatchName;
    // ---- end ----
    return profile;
}

}  // namespace

// Built once, on the first call; the reference stays valid for every editor created later.
const PageProfile& pageProfile() {
    static const PageProfile profile = rackPageProfile();
    return profile;
}

PlugEd::PlugEd(Plug* plug, platform::MidiIn* in, platform::MidiOut* out)
    : PageEditor(plug, pageProfile(), in, out), rackPlug(plug) {}

// Closing here, while this class is still whole, lets virtual calls made by close() reach its
// overrides; from the base destructor they no longer would.
PlugEd::~PlugEd() {
    close();
}

// Drops pointers without deleting anything, and resets the two flags so that neither outlasts the
// views it describes.
void PlugEd::forgetViews() {
    partTable = partEditTable = nullptr;
    bankTable = nullptr;
    perfTable = soundTable = nullptr;
    layerCountDisplay = nullptr;
    midiEnableTables.fill(nullptr);
    for (auto& graphs : partEnvGraphs) graphs.fill(nullptr);
    for (COptionMenu** menu :
         {&focusPartParamMenu, &partParamMenu, &partSectionParamMenu, &partEditPageMenu})
        *menu = nullptr;
    soundMenu = nullptr;
    saveDefaultPerfButton = nullptr;
    lastSoundSubMenu.fill(nullptr);
    defaultPerfSaved = false;
    soundSubMenusRestored = false;
    PageEditor::forgetViews();
}

// With following on, page 1 shown and part 3 selected this passes 3; on another page, or with
// following off, -1. The result is pushed, so call it again after any of the three changes.
void PlugEd::updateKeyboardChannelPart() {
    setKeyboardChannelPart(kbdChanFollowsPart.load() && perfPage.load() == 1 ? selectedPart.load()
                                                                             : -1);
}

// The caller owns the editor, which keeps a pointer to plug, so plug must outlive it.
std::unique_ptr<DeviceEditor> createPlugEditor(Plug& plug, platform::MidiIn* in,
                                               platform::MidiOut* out) {
    return std::make_unique<PlugEd>(&plug, in, out);
}

}  // namespace tobrace
