// The shared editor's construction, opening and closing, and the small shared pieces: the
// remembered dialog folders, the dialogs' file types, the wait for the SysEx parser.

#include "pages/PageEditor.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "device/DevicePlug.h"
#include "device/MIDIMap.h"
#include "editor/FileSelectors.h"
#include "kit/gui/CFrame.h"
#include "platform/KnownFolders.h"
#include "platform/Resources.h"
#include "tables/TableProduct.h"
#include "widgets/CJSONMenu.h"

VstFileType editorFileTypes[2] = {};

namespace {

// The preset folder the dialog folders start from (ends in a separator); set by every editor
// made with a model, read by the folder accessors on the GUI thread.
std::mutex folderBaseLock;
std::string folderBase;

std::string& rememberedFolder(std::string& folder, const char* subFolder) {
    if (folder.empty()) {
        std::lock_guard hold(folderBaseLock);
        folder = folderBase + subFolder + platform::pathSeparator();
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

QorEdProduct editorProduct(const PageProfile& profile) {
    QorEdProduct product;
    product.numParams = profile.numParams;
    product.names = profile.names ? &profile.names() : nullptr;
    product.midiMap = profile.midiMapOf;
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

PageEditor::PageEditor(DevicePlug* model, const PageProfile& profile, platform::MidiIn* in,
                       platform::MidiOut* out)
    : QorEd(model, editorProduct(profile)),
      DeviceEditor(in, out),
      profile(profile),
      devicePlug(model),
      userBankSoundMenus(static_cast<std::size_t>(profile.userBanks), nullptr),
      userBankDrumKeyMenus(static_cast<std::size_t>(profile.userBanks), nullptr) {
    const platform::ResourceView settings = platform::findModuleResource("uisettings", "json");
    if (settings.found) {
        const std::string text(reinterpret_cast<const char*>(settings.data), settings.size);
        const char* end = nullptr;
        uiSettings.reset(cJSON_ParseWithOpts(text.c_str(), &end, false));
        if (!uiSettings && end) std::fprintf(stderr, "uiprefs error ptr:\n\n%s\n", end);
    }
    setSelectedLayer(0);
    fillEditorFileTypes();
    if (model) {
        std::lock_guard hold(folderBaseLock);
        folderBase = getPresetFolder();
    }
}

PageEditor::~PageEditor() {
    std::lock_guard hold(*this);
    editorBankList.reset();
}

void PageEditor::setParameter(VstInt32 tag, float value) {
    QorEd::setParameter(tag, value);
}

bool PageEditor::open(void* parent) {
    close();
    QorEd::open(parent);
    auto lock = lockViews(frame);
    if (frame) frame->setDropActive(true);
    return true;
}

void PageEditor::close() {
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

void PageEditor::forgetViews() {
    layerTable = nullptr;
    drumKitTable = nullptr;
    keyboard = nullptr;
    for (auto& graphs : layerEnvGraphs) graphs.clear();
    // The insert-effect sections fill these again when the layout is built.
    insertFXTags.clear();
    insertFXRowKinds.clear();
    for (COptionMenu** menu :
         {&focusLayerParamMenu, &layerParamMenu, &layerSectionParamMenu, &layerMenu, &fxModDestMenu,
          &sfxModDestMenu, &selectedLayerMenu, &kitRequestMenu})
        *menu = nullptr;
    waveformMenu = soundDrumKeyMenu = nullptr;
    saveDefaultSoundButton = nullptr;
    lastWaveSubMenu.fill(nullptr);
    lastSoundDrumKeySubMenu.fill(nullptr);
    defaultFirstSaved = defaultSoundSaved = false;
    waveSubMenusRestored = drumKeySubMenusRestored = false;
    // A gesture the closing window cut short ends here: its other ids' edits and its undo group
    // would otherwise stay open for the rest of the session.
    for (const auto& [tag, record] : gestures) finishGesture(record);
    gestures.clear();
}

void PageEditor::finishGesture(const GestureRecord& record) {
    if (!plug) return;
    for (const std::int32_t id : record.ids) plug->endEdit(id);
    if (record.undoGroup) plug->endUndoGroup();
}

const TableProduct& PageEditor::tableProduct() const {
    return *profile.tables;
}

BankListPtr PageEditor::bankListSnapshot() const {
    std::lock_guard hold(*this);
    return editorBankList;
}

Banks* PageEditor::bankStore() const {
    return devicePlug ? &devicePlug->bankStore() : nullptr;
}

void PageEditor::waitForSysexParserIdle() {
    if (!devicePlug) return;
    // The model signals after each message; the flag is read again every few milliseconds as
    // well, so a signal given between the check and the wait cannot strand this thread.
    std::unique_lock hold(parserIdleLock);
    while (devicePlug->isInsideParser()) parserIdle.wait_for(hold, std::chrono::milliseconds(5));
}

void PageEditor::openDevicePort(std::int32_t index, const char* name, bool input) {
    if (devicePlug) devicePlug->openMidiPort(index, name, input, false);
}
