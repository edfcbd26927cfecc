// The keyboard's plug-in object: its description for the shared mechanics, construction in its
// fixed order, destruction in reverse, the host-facing answers and the tick.

#include "keyboard/ParlunePlug.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/FileUtils.h"
#include "core/PlugInstanceList.h"
#include "core/QorGlobalPreferences.h"
#include "device/DefaultDumpFile.h"
#include "device/DeviceEditor.h"
#include "device/DeviceTexts.h"
#include "device/MIDIMap.h"
#include "keyboard/ParluneBanks.h"
#include "keyboard/ParluneEditorFactory.h"
#include "platform/Resources.h"

namespace parlune {
namespace {

constexpr const char* kKeyboardSubFolders[] = {"Banks",      "Data",   "Data/Devices",
                                               "FX Presets", "Sounds", "System"};

// The tags with a name buffer.
constexpr DeviceTagRun kKeyboardNameTags[] = {
    {kSoundName, 1}, {kDrumKitName, 1}, {kLayer1Name, kNumLayers}};
// The pump takes the insert-effect algorithms ahead of the rotating scan.
constexpr std::int32_t kScanSkippedIds[] = {kKFXInsertFXAlgo, kSFXInsertFXAlgo};

static_assert(kModWheel == kPitchBend + 1 && kCtrl1 == kPitchBend + 2 && kCtrl4 == kCtrl1 + 3,
              "the keyboard controller tags lie in a row");
static_assert(kSysCtrl4 == kSysCtrl1 + 3, "the controller numbers lie in a row");
static_assert(kLayer16Name == kLayer1Name + kNumLayers - 1);
static_assert(kLayer16Waveform == kLayer1Waveform + kNumLayers - 1);

}  // namespace

MIDIMap& midiMap() {
    return MIDIMap::instance(QorGlobalPreferences::kParluneKeyPath, kNumParams);
}

const DeviceModelProduct& Plug::keyboardModelProduct() {
    static const DeviceModelProduct product{.numParams = kNumParams,
                                            .numSystemParams = kSysRewindSound + 1,
                                            .layerParams = kLayerParams,
                                            .numLayersParam = kSoundNumLayers,
                                            .layerWaveformTag = kLayer1Waveform,
                                            .sysexIdParam = kSysSysexID,
                                            .pitchBendTag = kPitchBend,
                                            .sysCtrl1Param = kSysCtrl1,
                                            .keyboardChanParam = kKeyboardChan,
                                            .baseChanParam = kSysBaseChan,
                                            .scanSkippedIds = kScanSkippedIds,
                                            .nameTags = kKeyboardNameTags,
                                            .insertFX = &keyboardInsertFX,
                                            .midiMap = &midiMap,
                                            .banks = &kBankProduct,
                                            .guiKey0Tag = kGUIKey0};
    return product;
}

const ProductFolderLayout& Plug::folderLayout() {
    static const ProductFolderLayout layout{kVendorName, kProductName, kVendorVersion,
                                            kKeyboardSubFolders};
    return layout;
}

// ---- Construction and destruction --------------------------------------------------------------

Plug::Plug(audioMasterCallback hostCallback) : Plug(hostCallback, false) {}

Plug::Plug(audioMasterCallback hostCallback, ScratchModel) : Plug(hostCallback, true) {}

Plug::Plug(audioMasterCallback hostCallback, bool scratchModel)
    : DevicePlug(hostCallback, keyboardModelProduct(), kUniqueId, parluneParamTable(),
                 kNumProgramValues, scratchModel),
      linkableFlags(static_cast<std::size_t>(kNumParams), 0) {
    {
        char product[64] = "";
        waveLabHost = getHostProductString(product, sizeof product) &&
                      std::strncmp(product, "WaveLab", 7) == 0;
    }
    // The base built the table copy (its computed columns filled when the table was made), the
    // programs and the default-values program. The field initialisers hold the model's start: no
    // links and no dirty bits, 16 grand-piano layers, echo to the device on, link propagation
    // left to the editor until the settings say otherwise, SysEx device id 0.
    beginInstance(kVendorName, kProductName, sender);

    registerParluneParamNames();

    openPreferences(QorGlobalPreferences::kParluneKeyPath, folderLayout());

    unitNames = parluneGroupNames();  // the groups came with the table
    clearAllLinks();
    for (std::int32_t id = 0; id < kNumParams; ++id)
        linkableFlags[static_cast<std::size_t>(id)] = isParamLinkable(id, false) ? 1 : 0;

    initInsertFXBlocks();

    for (std::int32_t layer = 0; layer < kNumLayers; ++layer) {
        const std::string name = "Layer " + std::to_string(layer + 1);
        setName(kLayer1Name + layer, name.c_str());
    }
    setName(kSoundName, "New Sound");
    setName(kDrumKitName, "New Drum Kit");

    openEditor([this] { return createPlugEditor(*this, getMidiIn(), getMidiOut()); });

    loadJsonResources("vexawaves", "vexafactorybanks");

    if (!scratch) {
        readPreferences();
        loadDefaultDumpFiles();
        joinDevice();
        readPreferences();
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

void Plug::loadDefaultDumpFiles() {
    // A file that exists is read into the model (dumps of its kind only); a missing one is
    // written from the model's own dumps.
    const auto receive = [this](const std::uint8_t* bytes, std::size_t size, int kind) {
        receiveSysex(bytes, size, kind);
    };
    defaultDrumKitPath = loadDefaultDumpFile(
        folderLayout(), kDefaultDrumKitFile, kObjectDrumKit, receive,
        [this](SysexBytes& out) { buildDrumKitDump(out); }, nullptr);
    defaultSoundPath = loadDefaultDumpFile(
        folderLayout(), kDefaultSoundFile, kObjectSound, receive,
        [this](SysexBytes& out) { buildSoundDump(out); },
        [this](SysexBytes& out) { buildSoundLinksMessage(out); });
}

// ---- Host-facing answers -----------------------------------------------------------------------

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

const char* Plug::getDefaultStatePath() {
    return defaultStatePath.c_str();
}

const ParamNameRegistry& Plug::paramNames() const {
    return parluneParamNames();
}

// ---- Tick --------------------------------------------------------------------------------------

void Plug::onTimerTick() {
    serviceRegistryTick();
}

// ---- Names -------------------------------------------------------------------------------------

const char* Plug::getLayerName(std::int32_t layer) const {
    if (layer < 0 || layer >= kNumLayers) return "";
    return nameOf(kLayer1Name + layer);
}

// ---- The scratch model and the factory ---------------------------------------------------------

DummyPlug::DummyPlug() : Plug(nullptr, ScratchModel{}) {}

DummyPlug::~DummyPlug() = default;

AudioEffect* createEffectInstance(audioMasterCallback hostCallback) {
    return new Plug(hostCallback);
}

}  // namespace parlune
