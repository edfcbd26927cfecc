// The rack editor's construction, opening and closing, and the small shared pieces: the
// remembered dialog folders, the dialogs' file types, the wait for the SysEx parser.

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

VstFileType editorFileTypes[2] = {};

namespace {

// The preset folder the dialog folders start from (ends in "/"); set by every editor made with
// a model, read by the folder accessors on the GUI thread.
std::mutex folderBaseLock;
std::string folderBase;

std::string& rememberedFolder(std::string& folder, const char* subFolder) {
    if (folder.empty()) {
        std::lock_guard hold(folderBaseLock);
        folder = folderBase + subFolder + "/";
    }
    return folder;
}

void copyField(char* field, std::size_t size, const char* text) {
    std::snprintf(field, size, "%s", text);
}

void fillEditorFileTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        const char* names[2] = {"MIDI SysEx", "Vexa Sound Bank"};
        const char* extensions[2] = {"syx", "sbk"};
        for (int i = 0; i < 2; ++i) {
            VstFileType& type = editorFileTypes[i];
            copyField(type.name, sizeof type.name, names[i]);
            copyField(type.macType, sizeof type.macType, extensions[i]);
            copyField(type.dosType, sizeof type.dosType, extensions[i]);
            copyField(type.unixType, sizeof type.unixType, "");
            copyField(type.mimeType1, sizeof type.mimeType1, extensions[i]);
            copyField(type.mimeType2, sizeof type.mimeType2, extensions[i]);
            // The editor's dialogs (openFileDialog, saveFileDialog) offer the shared table.
            sharedFileTypeTable()[i] = type;
        }
    });
}

QorEdProduct rackEditorProduct() {
    QorEdProduct product;
    product.numParams = kNumParams;
    product.midiMap = [] { return &tobrace::midiMap(); };
    return product;
}

}  // namespace

std::string& lastSystemFolder() {
    static std::string folder;
    return rememberedFolder(folder, "System");
}
std::string& lastSoundFolder() {
    static std::string folder;
    return rememberedFolder(folder, "Sounds");
}
std::string& lastPerformanceFolder() {
    static std::string folder;
    return rememberedFolder(folder, "Performances");
}
std::string& lastFxPresetFolder() {
    static std::string folder;
    return rememberedFolder(folder, "FX Presets");
}
std::string& lastBankFolder() {
    static std::string folder;
    return rememberedFolder(folder, "Banks");
}

PlugEd::PlugEd(Plug* plug, platform::MidiIn* in, platform::MidiOut* out)
    : QorEd(plug, rackEditorProduct()), DeviceEditor(in, out), rackPlug(plug) {
    const platform::ResourceView settings = platform::findModuleResource("uisettings", "json");
    if (settings.found) {
        const std::string text(reinterpret_cast<const char*>(settings.data), settings.size);
        const char* end = nullptr;
        uiSettings.reset(cJSON_ParseWithOpts(text.c_str(), &end, false));
        if (!uiSettings && end) std::fprintf(stderr, "uiprefs error ptr:\n\n%s\n", end);
    }
    setSelectedLayer(0);
    fillEditorFileTypes();
    if (plug) {
        std::lock_guard hold(folderBaseLock);
        folderBase = getPresetFolder();
    }
}

PlugEd::~PlugEd() {
    close();
    std::lock_guard hold(*this);
    editorBankList.reset();
}

void PlugEd::setParameter(VstInt32 tag, float value) {
    QorEd::setParameter(tag, value);
}

bool PlugEd::open(void* parent) {
    close();
    QorEd::open(parent);
    auto lock = lockViews(frame);
    if (frame) frame->setDropActive(true);
    return true;
}

void PlugEd::close() {
    saveSubMenuState();
    {
        auto lock = lockViews(frame);
        for (auto* menus : {&userBankSoundMenus, &userBankDrumKeyMenus}) {
            for (CJSONMenu*& menu : *menus) {
                if (menu) menu->forget();
                menu = nullptr;
            }
        }
    }
    QorEd::close();
    forgetViews();
}

void PlugEd::forgetViews() {
    partTable = partEditTable = layerTable = nullptr;
    perfEditKitTable = nullptr;
    bankTable = nullptr;
    perfTable = soundTable = nullptr;
    layerCountDisplay = nullptr;
    keyboard = nullptr;
    midiEnableTables.fill(nullptr);
    for (auto& graphs : partEnvGraphs) graphs.fill(nullptr);
    for (auto& graphs : layerEnvGraphs) graphs.clear();
    // The insert-effect sections fill these again when the layout is built.
    insertFXTags.clear();
    insertFXRowKinds.clear();
    for (COptionMenu** menu :
         {&focusPartParamMenu, &focusLayerParamMenu, &partParamMenu, &partSectionParamMenu,
          &partEditPageMenu, &layerParamMenu, &layerSectionParamMenu, &layerMenu, &fxModDestMenu,
          &sfxModDestMenu, &selectedLayerMenu, &kitRequestMenu})
        *menu = nullptr;
    waveformMenu = soundMenu = soundDrumKeyMenu = nullptr;
    saveDefaultPerfButton = saveDefaultSoundButton = nullptr;
    lastWaveSubMenu.fill(nullptr);
    lastSoundSubMenu.fill(nullptr);
    lastSoundDrumKeySubMenu.fill(nullptr);
    defaultPerfSaved = defaultSoundSaved = false;
    waveSubMenusRestored = soundSubMenusRestored = drumKeySubMenusRestored = false;
    // A gesture the closing window cut short ends here: its other ids' edits and its undo group
    // would otherwise stay open for the rest of the session.
    for (const auto& [tag, record] : gestures) finishGesture(record);
    gestures.clear();
}

const TableProduct& PlugEd::tableProduct() const {
    return tobrace::tableProduct();
}

BankListPtr PlugEd::bankListSnapshot() const {
    std::lock_guard hold(*this);
    return editorBankList;
}

Banks* PlugEd::bankStore() const {
    return rackPlug ? &rackPlug->bankStore() : nullptr;
}

void PlugEd::waitForSysexParserIdle() {
    if (!rackPlug) return;
    // The model signals after each message; the flag is read again every few milliseconds as
    // well, so a signal given between the check and the wait cannot strand this thread.
    std::unique_lock hold(parserIdleLock);
    while (rackPlug->isInsideParser()) parserIdle.wait_for(hold, std::chrono::milliseconds(5));
}

void PlugEd::openDevicePort(std::int32_t index, const char* name, bool input) {
    if (rackPlug) rackPlug->openMidiPort(index, name, input, false);
}

void PlugEd::updateKeyboardChannelPart() {
    setKeyboardChannelPart(kbdChanFollowsPart.load() && perfPage.load() == 1 ? selectedPart.load()
                                                                              : -1);
}

std::unique_ptr<DeviceEditor> createPlugEditor(Plug& plug, platform::MidiIn* in,
                                               platform::MidiOut* out) {
    return std::make_unique<PlugEd>(&plug, in, out);
}

}  // namespace tobrace
