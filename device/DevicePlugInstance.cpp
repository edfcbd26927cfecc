// The steps both products' constructors and destructors take in their own order, the sender
// thread's controls and the settings every product reads.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "core/Alerts.h"
#include "core/FileUtils.h"
#include "core/PlugInstanceList.h"
#include "core/QorGlobalPreferences.h"
#include "device/DefaultDumpFile.h"
#include "device/DeviceEditor.h"
#include "device/DevicePlug.h"
#include "device/MIDIMap.h"
#include "device/SysexSender.h"
#include "platform/Resources.h"

// ---- Construction and destruction --------------------------------------------------------------

void DevicePlug::beginInstance(const char* vendorName, const char* productName,
                               SysexSender& sender) {
    // Set before the port hooks exist, because outputOpened starts and wakes the sender through
    // this pointer. With a null target the wake and the start, stop and close calls do nothing.
    setWakeTarget(&sender);
    productName_ = productName;
    // A scratch instance is left without a port object, so pollDevicePorts returns at once for it.
    if (!scratch) {
        DeviceMidiPortHooks hooks;
        hooks.alertCaption = productName;
        // plugEd is read when the hook runs, not when it is made, so the hooks follow an editor
        // that is opened, replaced or closed later. Without an editor no menu entry is selected
        // and the answer is false.
        hooks.selectPortMenu = [this](bool input, const char* name) {
            return plugEd && plugEd->selectMidiPortMenu(input, name);
        };
        // An empty optional says that there is no editor to ask, which differs from an editor
        // answering with an empty name.
        hooks.storedPortName = [this](bool input) -> std::optional<std::string> {
            if (!plugEd) return std::nullopt;
            return plugEd->midiPortName(input);
        };
        hooks.outputOpened = [this] {
            if (!isSysexSenderRunning()) startSysexSender();
            wakeSender();  // work left while the host was the output goes to the port now
        };
        // The hooks hold this pointer, so the port object must not outlive the instance;
        // endInstance resets it explicitly.
        devicePorts = std::make_unique<DeviceMidiPorts>(std::move(hooks));
    }
    setVendorNameText(vendorName);
    setNumInputs(0);
    isSynth();
}

// Must run before loadJsonResources, loadDefaultDumpFile and the two preference readers if they
// are to use settings: each tests prefs and skips that work while it is null, as it stays here for
// a scratch instance.
void DevicePlug::openPreferences(const char* keyPath, const ProductFolderLayout& layout) {
    if (scratch) return;
    prefs = &QorGlobalPreferences::instance(keyPath);
    setupDataFolders(layout);
}

void DevicePlug::setupDataFolders(const ProductFolderLayout& layout) {
    if (!prefs) return;
    folders = setupProductFolders(*prefs, layout, productionFolderRoots(layout.vendor));
}

void DevicePlug::openEditor(const std::function<std::unique_ptr<DeviceEditor>()>& factory) {
    if (scratch) return;
    std::unique_ptr<DeviceEditor> editor = factory();
    // Taken before release() empties the unique_ptr. A factory that returns null leads to
    // setEditor(nullptr), which is the state without an editor.
    AEffEditor* effect = editor ? editor->effectEditor() : nullptr;
    plugEd = editor.release();
    setEditor(effect);
}

// Null casts to null, so the same call also detaches the editor, as endInstance does. An editor of
// another type leaves plugEd null while the base still receives it.
void DevicePlug::setEditor(AEffEditor* newEditor) {
    // Before the old editor goes. An editor registering itself from its base's constructor is
    // not yet a DeviceEditor: openEditor hands it over again once it is whole.
    plugEd = dynamic_cast<DeviceEditor*>(newEditor);
    PlugBaseJSON::setEditor(newEditor);
}

void DevicePlug::loadJsonResources(const char* wavesName, const char* factoryBanksName) {
    const auto parseResource = [](const char* name) -> JsonPtr {
        // A resource that is not found gives a null tree, so readers of waves and factoryBanks
        // have to allow for null.
        const platform::ResourceView r = platform::findModuleResource(name, "json");
        if (!r.found) return nullptr;
        return parseJson(std::string_view(reinterpret_cast<const char*>(r.data), r.size));
    };
    waves = parseResource(wavesName);
    factoryBanks = parseResource(factoryBanksName);
    if (prefs) {
        const platform::ResourceView defaults = platform::findModuleResource("defaults", "json");
        if (defaults.found)
            prefs->initValues(
                std::string_view(reinterpret_cast<const char*>(defaults.data), defaults.size));
    }
}

std::string DevicePlug::loadDefaultDumpFile(const ProductFolderLayout& layout, const char* fileName,
                                            int kind, const DumpReceiver& receive,
                                            DumpBuilder buildDump, DumpBuilder buildLinks) {
    if (!prefs) return {};
    // Worked out before buildLinks is moved into the hooks below; a moved-from std::function can
    // no longer be tested reliably. Links need both a builder and the preference.
    const bool links = buildLinks && defaultFilesCarryLinks(*prefs);
    DefaultDumpFileHooks hooks;
    // receive is captured by reference, which holds because the hooks are local and used during
    // this call; kind is copied in, so the loader need not know it.
    hooks.receive = [&receive, kind](const std::uint8_t* bytes, std::size_t size) {
        receive(bytes, size, kind);
    };
    hooks.buildDump = std::move(buildDump);
    hooks.buildLinks = std::move(buildLinks);
    return loadOrWriteDefaultDumpFile(*prefs, layout.vendor, layout.product, fileName, links,
                                      hooks);
}

void DevicePlug::joinDevice() {
    productMidiMap().setActive(false);
    joinDeviceRegistry();
}

void DevicePlug::startInstance() {
    if (!scratch) {
        PlugBaseJSON::resume();
        registerInstance(this);  // one 10 ms timer serves every instance
    }
    // Cleared last, and for a scratch instance too, so the resume and the timer registration above
    // still run with the flag set.
    constructing = false;
}

void DevicePlug::endInstance() {
    // No tick runs the port watch once the instance is off the timer's list.
    if (!scratch) unregisterInstance(this);
    // The port hooks reach into the editor, so the ports go while the editor still exists.
    devicePorts.reset();
    if (!scratch) leaveDeviceRegistry();
    // The editor goes first: its menus are built over the two trees, and closing it reads them
    // (the remembered submenus are saved by name).
    setEditor(nullptr);
    factoryBanks.reset();
    waves.reset();
}

// ---- The sender thread -------------------------------------------------------------------------

void DevicePlug::startSysexSender() {
    if (wakeTarget) wakeTarget->start();
}

void DevicePlug::stopSysexSender() {
    if (wakeTarget) wakeTarget->stop();
}

void DevicePlug::close() {
    if (wakeTarget) wakeTarget->close();  // also cuts a bank transfer in progress
}

// No target counts as not running. The outputOpened hook relies on this answer to avoid starting
// the thread a second time.
bool DevicePlug::isSysexSenderRunning() const {
    return wakeTarget && wakeTarget->running();
}

int DevicePlug::pumpSysexOutput() {
    return wakeTarget ? wakeTarget->pumpPass() : 0;
}

// Copies the stored settings to the sender. readChannelPreferences ends with this call, so
// readCommonPreferences has to run before it for a newly read throttle or handshake to arrive.
void DevicePlug::applySenderSettings() {
    if (!wakeTarget) return;
    wakeTarget->setThrottleMs(throttleMs.load());
    wakeTarget->setHandshake(useHandshake.load());
}

void DevicePlug::senderAlert(const char* text) {
    Alerts::instance().add(productName_, text);
}

BankTransferStart DevicePlug::senderBeginBankTransfer(int id, BankListPtr& list,
                                                      BankTransferHold& hold) {
    return bankStore().beginBankTransfer(id, list, hold);
}

bool DevicePlug::senderBroadcastDumpInProgress(int id, float value) {
    // The other instances of the id; this one sets its own parameter itself.
    return bankStore().broadcastParameter(this, id, value);
}

bool DevicePlug::senderSendBankData(const std::vector<std::uint8_t>& data) {
    return sendSysex(data, 1);
}

void DevicePlug::senderBankListsChanged() {
    DevicePlug::requestEditorBankRefresh();  // no virtual call from the sender thread
    markBanksChanged();
}

// Nothing is rebuilt here: the call just sets a flag in the editor, so several changes before the
// flag is taken amount to one refresh.
void DevicePlug::requestEditorBankRefresh() {
    if (plugEd) plugEd->bankListsChanged.testAndSet();
}

// ---- Parameters --------------------------------------------------------------------------------

bool DevicePlug::routeSharedParameter(std::int32_t id, float& value, bool restoring) {
    // The tag stands for a pair of wave numbers kept elsewhere, so the float passed with it
    // carries nothing and is put to 0. Linked layers are not updated during a restore. Control
    // then goes on to the steps below.
    if (isLayerWaveformTag(id)) {
        if (!restoring && propagateWaveformLinks(id - product_.layerWaveformTag)) wakeSender();
        value = 0.0f;
    }
    // True tells the caller that the value has been dealt with: block rows live in the
    // insert-effect blocks, not in the parameter table.
    if (insertFX().blockRowOf(id)) {
        setBlockParameter(id, value);
        return true;
    }
    // A value set while a state is restored is stored as saved: the algorithm it belongs to may
    // not be set yet.
    if (!restoring) value = heldInsertFXValue(id, value);
    // Comes after the value has been held, so the block row and any linked parameter receive the
    // limited value, the same one the caller gets back through the reference.
    followInsertFXParameter(id, value);
    sendKeyboardController(id, value);
    return false;
}

// ---- Settings ----------------------------------------------------------------------------------

void DevicePlug::readCommonPreferences() {
    if (!prefs) return;
    const GlobalPreferences& store = *prefs;
    // A missing, non-numeric, infinite or negative entry leaves the current throttle as it was: -5
    // is ignored, while 0 is accepted.
    if (const JsonPtr throttle = store.findValueItem("Sysex Throttle");
        throttle && cJSON_IsNumber(throttle.get()) && std::isfinite(throttle->valuedouble) &&
        throttle->valuedouble >= 0.0)
        throttleMs = throttle->valuedouble;

    // Gestures go off when a text is stored and it is not "On". With no entry they stay on, unlike
    // the two settings below, which need the text "On".
    gesturesOff = store.getString("VST Gestures") && !store.isText("VST Gestures", "On");
    syncEditorDumps = store.isText("Sync Editor Dumps", "On");
    useHandshake = store.isText("Use Handshake", "On");
}

void DevicePlug::readChannelPreferences() {
    if (!prefs) return;
    const GlobalPreferences& store = *prefs;
    const bool layerNum = store.isText("Layer Param CC Chan", "Layer Num");
    // exchange returns the former mode, so controllers are unlearned on the change from off to on
    // and not at each reading. In this mode applyMappedController uses just the column of the
    // mapped parameter and takes the layer from the channel, so two controllers on one column
    // would be duplicates.
    if (!layerParamCCChannelLayerNum.exchange(layerNum) && layerNum)
        unlearnDuplicateColumnControllers(product_.layerParams);
    keepChannel = store.isText("Chan Data", "Keep Chan");

    applySenderSettings();
    if (plugEd) plugEd->applyUiPreferences();
}

// ---- Host-facing answers -----------------------------------------------------------------------

VstIntPtr DevicePlug::vendorSpecific(VstInt32 code, VstIntPtr selector, void*, float) {
    if (code != kMakerCode) return 0;
    static constexpr VstInt32 kSelectors[] = {
        fourCharCode('a', 'f', 't', 't'), fourCharCode('c', 't', 'r', 'l'),
        fourCharCode('m', 'c', 'h', 'c'), fourCharCode('m', 'c', 'h', 'n'),
        fourCharCode('p', 'i', 't', 'c')};
    // Answers whether the selector is one of the listed codes; no action is carried out, and the
    // pointer and float arguments are ignored.
    return std::find(std::begin(kSelectors), std::end(kSelectors), selector) != std::end(kSelectors)
               ? 1
               : 0;
}

VstInt32 DevicePlug::canDo(const char* text) {
    if (!text) return 0;
    static constexpr const char* kCapabilities[] = {
        "receiveVstEvents",     "sendVstEvents",     "receiveVstMidiEvent", "sendVstMidiEvent",
        "receiveVstMidiEvents", "sendVstMidiEvents", "receiveVstTimeInfo"};
    for (const char* capability : kCapabilities)
        if (std::strcmp(text, capability) == 0) return 1;
    // In VST 2 a 0 means "don't know"; a definite no would be -1.
    return 0;
}
