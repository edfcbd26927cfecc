#include "rack/Plug.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "core/FileUtils.h"
#include "core/ParamNameRegistry.h"
#include "core/PlugInstanceList.h"
#include "core/QorGlobalPreferences.h"
#include "core/ValueCurve.h"
#include "device/DefaultDumpFile.h"
#include "device/DeviceEditor.h"
#include "device/MIDIMap.h"
#include "platform/Resources.h"
#include "rack/PlugEditorFactory.h"
#include "rack/RackBanks.h"

namespace tobrace {
namespace {

constexpr const char* kRackSubFolders[] = {"Banks",        "Data",   "Data/Devices", "FX Presets",
                                           "Performances", "Sounds", "System"};

// The rack's table with its computed columns filled once per process, before any instance
// copies it (instances may be built on several threads at once).
ParamInfo* preparedRackParamTable() {
    static std::once_flag once;
    std::call_once(once, [] { fillRackParamComputedColumns(rackParamTable()); });
    return rackParamTable();
}

// The tags with a name buffer.
constexpr DeviceTagRun kRackNameTags[] = {
    {kPerformanceName, 1}, {kSoundName, 1}, {kDrumKitName, 1}, {kLayer1Name, kNumLayers}};
// The pump sends the insert-effect algorithms ahead of the rotating scan.
constexpr std::int32_t kScanSkippedIds[] = {kFXInsertFXAlgo, kSFXInsertFXAlgo};

static_assert(kModWheel == kPitchBend + 1 && kCtrl1 == kPitchBend + 2 && kCtrl4 == kCtrl1 + 3,
              "the keyboard controller tags lie in a row");
static_assert(kSysCtrl4 == kSysCtrl1 + 3, "the controller numbers lie in a row");
static_assert(kLayer16Name == kLayer1Name + kNumLayers - 1);
static_assert(kLayer16Waveform == kLayer1Waveform + kNumLayers - 1);

}  // namespace

const DeviceModelProduct& Plug::rackModelProduct() {
    static const DeviceModelProduct product{.numParams = kNumParams,
                                            .numSystemParams = kSysAuxToMain + 1,
                                            .layerParams = kLayerParams,
                                            .numLayersParam = kSoundNumLayers,
                                            .layerWaveformTag = kLayer1Waveform,
                                            .sysexIdParam = kSysSysexID,
                                            .pitchBendTag = kPitchBend,
                                            .sysCtrl1Param = kSysCtrl1,
                                            .keyboardChanParam = kKeyboardChan,
                                            .baseChanParam = kSysStakChan,
                                            .scanSkippedIds = kScanSkippedIds,
                                            .nameTags = kRackNameTags,
                                            .insertFX = &rackInsertFX,
                                            .midiMap = &midiMap,
                                            .banks = &kBankProduct,
                                            .guiKey0Tag = kGUIKey0,
                                            .linkIFXTag = kGUILinkIFX};
    return product;
}

const ProductFolderLayout& Plug::folderLayout() {
    static const ProductFolderLayout layout{kVendorName, kProductName, kVendorVersion,
                                            kRackSubFolders};
    return layout;
}

// ---- Construction and destruction --------------------------------------------------------------

Plug::Plug(audioMasterCallback hostCallback) : Plug(hostCallback, false) {}

Plug::Plug(audioMasterCallback hostCallback, ScratchModel) : Plug(hostCallback, true) {}

Plug::Plug(audioMasterCallback hostCallback, bool scratchModel)
    : DevicePlug(hostCallback, rackModelProduct(), kUniqueId, preparedRackParamTable(),
                 kNumProgramValues, scratchModel) {
    // The base built the table copy, the programs and the default-values program ("-", the
    // normalised defaults, zeros for the two insert-effect blocks). The field initialisers hold
    // the model's start: no links and no dirty bits, 16 grand-piano layers, echo to the device
    // on, link propagation left to the editor until the settings say otherwise, SysEx device
    // id 0, no default-state path.
    beginInstance(kVendorName, kProductName, sender);

    registerRackParamNames();

    openPreferences(QorGlobalPreferences::kTobraceKeyPath, folderLayout());

    unitNames = rackUnitNames();  // the unit numbers came with the prepared table
    clearAllLinks();

    initInsertFXBlocks();

    for (std::int32_t layer = 0; layer < kNumLayers; ++layer) {
        const std::string name = "Layer " + std::to_string(layer + 1);
        setName(kLayer1Name + layer, name.c_str());
    }
    setName(kSoundName, "New Sound");
    setName(kPerformanceName, "New Performance");
    setName(kDrumKitName, "New Drum Kit");
    preservedBytes = PreservedDumpBytes{};

    openEditor([this] { return createPlugEditor(*this, getMidiIn(), getMidiOut()); });

    loadJsonResources("vexarackwaves", "vexarackfactorybanks");

    if (!scratch) {
        readPreferences();
        loadDefaultDumpFiles();
        joinDevice();
    }
    startInstance();
}

Plug::~Plug() {
    // The sender reads the model and the editor: it ends before anything is released, and a
    // bank transfer in progress ends with it (its hold on the bank store given back, the other
    // instances of the id told), while this instance is still whole and registered.
    sender.close();
    endInstance();
}

void Plug::setupPresetFolders() {
    setupDataFolders(folderLayout());
}

void Plug::loadDefaultDumpFiles() {
    const auto receive = [this](const std::uint8_t* bytes, std::size_t size, int kind) {
        receiveSysex(bytes, size, kind);
    };
    defaultPerformancePath = loadDefaultDumpFile(
        folderLayout(), kDefaultPerformanceFile, kObjectPerformance, receive,
        [this](SysexBytes& out) { buildPerformanceDump(out); },
        [this](SysexBytes& out) { buildPerformanceLinksMessage(out); });
    defaultSoundPath = loadDefaultDumpFile(
        folderLayout(), kDefaultSoundFile, kObjectSound, receive,
        [this](SysexBytes& out) { buildSoundDump(out); },
        [this](SysexBytes& out) { buildSoundLinksMessage(out); });
}

// ---- Host-facing answers
// -------------------------------------------------------------------------

bool Plug::getVendorString(char* text, std::size_t size) {
    vstCopyText(text, size, kVendorName);
    return true;
}

bool Plug::getProductString(char* text, std::size_t size) {
    vstCopyText(text, size, kProductName);
    return true;
}

VstInt32 Plug::getVendorVersion() {
    return kVendorVersion;
}

void Plug::resume() {
    readPreferences();
    PlugBaseJSON::resume();
}

// ---- Settings
// ------------------------------------------------------------------------------------

// Setting                stored as                                              schema default
// "Sysex Throttle"       throttle interval in ms                                100
// "VST Gestures"         host edit notifications muted unless missing or "On"   "On"
// "Sync Editor Dumps"    true for "On"                                          "On"
// "Param Linking"        linkingUiOnly: true when missing or "UI Only"          "UI Only"
// "Use Handshake"        true for "On"                                          "Off"
// "Vexa MIDI Mapping"    true for "On"                                          "Off"
// "Part Param CC Chan"   1 "Part Num", 2 "Part Chan", 0 otherwise               "Ignore"
// "Layer Param CC Chan"  true for "Layer Num"                                   "Ignore"
// "Chan Data"            keepChannel: true for "Keep Chan"                      "Use Kbd Chan"
// Texts are compared without regard to case.
void Plug::readPreferences() {
    if (!prefs) return;
    const GlobalPreferences& store = *prefs;
    readCommonPreferences();
    linkingUiOnly = !store.isText("Param Linking", "UI+Automate");
    vexaMidiMapping = store.isText("Vexa MIDI Mapping", "On");

    const std::int32_t newPartMode = store.isText("Part Param CC Chan", "Part Num")    ? 1
                                     : store.isText("Part Param CC Chan", "Part Chan") ? 2
                                                                                       : 0;
    const std::int32_t oldPartMode = partParamCCChannel.exchange(newPartMode);
    if (newPartMode != oldPartMode && newPartMode != 0)
        unlearnDuplicateColumnControllers(kPartParams);

    readChannelPreferences();
}

// ---- Model tick and state changes
// ----------------------------------------------------------------

void Plug::onTimerTick() {
    onModelTick();
}

void Plug::onModelTick() {
    resetInitialDelay();
    serviceRegistryTick();
}

void Plug::resetInitialDelay() {
    if (cEffect.initialDelay == 0) return;
    setInitialDelay(0);
    ioChanged();
}

const char* Plug::getDefaultStatePath() {
    return defaultStatePath.c_str();
}

const char* Plug::getDefaultPerformancePath() {
    return defaultPerformancePath.c_str();
}

const char* Plug::getDefaultSoundPath() {
    return defaultSoundPath.c_str();
}

// ---- Names and display texts
// ---------------------------------------------------------------------

const char* Plug::getLayerName(std::int32_t layer) const {
    if (layer < 0 || layer >= kNumLayers) return "";
    return nameOf(kLayer1Name + layer);
}

void Plug::getParameterName(VstInt32 index, char* text, std::size_t size) {
    rackParamName(*this, index, text, size);
}

void Plug::getParameterDisplayText(VstInt32 index, char* text, std::size_t size, VstInt32 arg,
                                   VstInt32) {
    if (validParam(index)) {
        formatParameterValue(index, getParameter(index), text, size, arg, -1);
        return;
    }
    formatRackTagText(*this, index, text, size);
}

void Plug::formatParameterValue(VstInt32 index, float normalized, char* text, std::size_t size,
                                VstInt32 arg, VstInt32 precision) {
    if (!validParam(index)) return;
    if (formatRackParamValue(*this, index, normalized, arg != 0, text, size)) return;
    PlugBaseJSON::formatParameterValue(index, normalized, text, size, arg, precision);
}

std::string Plug::layerName(std::int32_t layer) const {
    return getLayerName(layer);
}

std::int32_t Plug::selectedLayer() const {
    return plugEd ? plugEd->selectedLayer() : -1;
}

std::int32_t Plug::liveControllerValue(std::int32_t tag) const {
    return lastControllerValue(tag);
}

std::string Plug::getProgramName(std::int32_t bank, std::int32_t program) const {
    if (isUserSoundBank(bank)) return userBankProgramName(bank, program);
    return factoryProgramName(factoryBanks.get(), bank, program);
}

}  // namespace tobrace
