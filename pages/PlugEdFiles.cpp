// Dump requests and sends, and the .syx file commands of the central handler.
//
// Requests and sends only raise the sender's flags. A send first copies the edited object into
// the matching slot of the editor's bank list when "Sync Editor Dumps" is on. The file commands
// run their dialogs on the GUI thread, read at most kMaxDumpFileBytes and hand the bytes to the
// model's reader; every save goes through a temporary file renamed over the target, so a failed
// write leaves the old file whole.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Alerts.h"
#include "core/FileUtils.h"
#include "device/DefaultDumpFile.h"
#include "device/InsertFX.h"
#include "device/Plug.h"
#include "device/RackParamIds.h"
#include "device/RackSysex.h"
#include "device/SysexFileCuts.h"
#include "editor/FileSelectors.h"
#include "kit/gui/CControl.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "pages/PlugEd.h"
#include "platform/KnownFolders.h"
#include "tables/BankStoreLock.h"

namespace tobrace {

namespace {

constexpr const char* kCaption = "Tobrace";
constexpr const char* kLoadTitle = "Select file to import";
constexpr const char* kSaveTitle = "Choose destination filename";

// What a load or save button of an object works on.
struct ObjectFile {
    std::int32_t loadTag;
    std::int32_t saveTag;
    int kind;  // the reader's kind filter for a load
    std::string& (*folder)();
};

constexpr ObjectFile kObjectFiles[] = {
    {kGUILoadPerformance, kGUISavePerformance, kObjectPerformance, &lastPerformanceFolder},
    {kGUILoadDrumKit, kGUISaveDrumKit, kObjectDrumKit, &lastSoundFolder},
    {kGUILoadSound, kGUISaveSound, kObjectSound, &lastSoundFolder},
    {kGUILoadIFX, kGUISaveIFX, kObjectPerformance, &lastFxPresetFolder},
    {kGUILoadSIFX, kGUISaveSIFX, kObjectSound, &lastFxPresetFolder},
};

const ObjectFile* objectFileFor(std::int32_t tag) {
    for (const ObjectFile& file : kObjectFiles)
        if (file.loadTag == tag || file.saveTag == tag) return &file;
    return nullptr;
}

bool isInsertFXFile(const ObjectFile& file) {
    return file.loadTag == kGUILoadIFX || file.loadTag == kGUILoadSIFX;
}

// The number the first run of digits in text stands for; -1 without digits (or past 127).
int firstNumberIn(const std::string& text) {
    const auto digit = std::find_if(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
    int number = -1;
    for (auto at = digit; at != text.end() && std::isdigit(static_cast<unsigned char>(*at)); ++at) {
        number = (number < 0 ? 0 : number) * 10 + (*at - '0');
        if (number > 127) return -1;
    }
    return number;
}

// The dialog answer's buffer (path limit and its terminating zero).
struct PathBuffer {
    char text[platform::kMaxPathBytes + 1] = {};
};

bool isFolderWritable(const std::string& path) {
    const std::string folder = folderOfPath(path);
    return ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}

bool isExistingNonFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// Writes the bytes over path (old file kept whole on failure) with the save alerts.
void writeDumpFile(const std::string& path, const SysexBytes& bytes) {
    if (writeFileReplacing(path.c_str(), bytes.data(), bytes.size())) return;
    const std::string native = nativePath(path.c_str());
    const bool couldNotCreate =
        native.empty() || !isFolderWritable(native) || isExistingNonFile(native);
    Alerts::instance().add(kCaption,
                           couldNotCreate ? "Couldn't open output file" : "Error writing file");
}

// Reads a chosen .syx file whole. False, after its alert, when it cannot be read or is larger
// than a dump file can be.
bool readDumpFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    if (readWholeFile(path.c_str(), bytes, kMaxDumpFileBytes) == WholeFileRead::Read) return true;
    struct stat st {};
    const std::string native = nativePath(path.c_str());
    const bool tooLarge = !native.empty() && ::stat(native.c_str(), &st) == 0 &&
                          S_ISREG(st.st_mode) &&
                          static_cast<std::uintmax_t>(st.st_size) > kMaxDumpFileBytes;
    Alerts::instance().add(kCaption, tooLarge ? "File too large" : "Couldn't open file");
    return false;
}

}  // namespace

bool PlugEd::fileCommand(CControl* control, std::int32_t tag, float value) {
    switch (tag) {
        case kGUIRequestPerformance:
        case kGUISendPerformance:
        case kGUIRequestDrumKit:
        case kGUISendDrumKit:
        case kGUIRequestSound:
        case kGUISendSound:
        case kGUIRequestSystem:
        case kGUISendSystem:
        case kGUILoadSystem:
        case kGUISaveSystem:
        case kGUIKitRequestMenu:
        case kKitRequestMenu:
        case kKitRequestSubMenu:
            break;
        default:
            if (!objectFileFor(tag)) return false;
    }
    if (!rackPlug) return true;

    // The menus report the chosen entry's index, which may be 0.
    if (tag == kKitRequestMenu) {
        const auto index = static_cast<std::int32_t>(value);
        if (index >= 0 && index < 2)
            rackPlug->setParameterAutomated(kDrumKitDumpUseBankProg, static_cast<float>(index));
        return true;
    }
    if (tag == kKitRequestSubMenu) {
        kitRequestSubMenuChosen(control);
        return true;
    }
    // The buttons act on their press, not on their release.
    if (value == 0.0f) return true;

    switch (tag) {
        case kGUIRequestPerformance:
            rackPlug->requestPerformanceDump();
            break;
        case kGUISendPerformance:
            syncSentDumpIntoBank(kObjectPerformance);
            rackPlug->queuePerformanceDumpSend();
            break;
        case kGUIRequestDrumKit:
            rackPlug->requestDrumKitDump();
            break;
        case kGUISendDrumKit:
            syncSentDumpIntoBank(kObjectDrumKit);
            rackPlug->queueDrumKitDumpSend();
            break;
        case kGUIRequestSound:
            rackPlug->requestSoundDump();
            break;
        case kGUISendSound:
            syncSentDumpIntoBank(kObjectSound);
            rackPlug->queueSoundDumpSend();
            break;
        case kGUIRequestSystem:
            rackPlug->requestSystemDump();
            break;
        case kGUISendSystem:
            rackPlug->queueSystemDumpSend();
            break;
        case kGUILoadSystem:
            loadSystemFile();
            break;
        case kGUISaveSystem:
            saveSystemFile();
            break;
        case kGUIKitRequestMenu:
            popUpKitRequestMenu();
            break;
        default:
            if (const ObjectFile* file = objectFileFor(tag)) {
                if (tag == file->loadTag)
                    loadObjectFile(tag);
                else
                    saveObjectFile(tag);
            }
            break;
    }
    return true;
}

bool PlugEd::chooseDumpFile(bool load, std::string& folder, const std::string& initialPath,
                            std::string& chosen) {
    PathBuffer answer;
    const int picked =
        load ? openFileDialog(getEffect(), getFrame(), kLoadTitle, initialPath.c_str(), answer.text,
                              sizeof answer.text, editorFileTypes, 1)
             : saveFileDialog(getEffect(), getFrame(), kSaveTitle, initialPath.c_str(), answer.text,
                              sizeof answer.text);
    if (!picked || answer.text[0] == '\0') return false;
    chosen = answer.text;
    folder = folderOfPath(nativePath(chosen.c_str()));
    return true;
}

bool PlugEd::savesLinks() {
    GlobalPreferences* prefs = rackPlug->getGlobalPreferences();
    return !prefs || defaultFilesCarryLinks(*prefs);
}

void PlugEd::syncSentDumpIntoBank(int kind) {
    if (!rackPlug->isSyncEditorDumps()) return;
    std::int32_t bankId = kSoundDumpBank;
    if (kind == kObjectPerformance) bankId = kPerfDumpBank;
    if (kind == kObjectDrumKit) bankId = kDrumKitDumpBank;
    if (kind == kObjectPerformance && rackPlug->getParameterPlain(kPerfDumpUseBankProg) == 0.0f)
        return;
    if (kind == kObjectDrumKit && rackPlug->getParameterPlain(kDrumKitDumpUseBankProg) == 0.0f)
        return;

    BankListPtr list;
    {
        std::lock_guard hold(*this);
        list = editorBankList;
    }
    if (!list) return;
    const int number = static_cast<int>(rackPlug->getParameterPlain(bankId));
    const auto hasNumber = [number](const Bank& bank) { return bank.number == number; };
    if (std::none_of(list->begin(), list->end(), hasNumber)) return;

    SysexBytes dump;
    if (kind == kObjectPerformance) {
        rackPlug->buildPerformanceDump(dump);
        if (savesLinks()) rackPlug->buildPerformanceLinksMessage(dump);
    } else if (kind == kObjectDrumKit) {
        rackPlug->buildDrumKitDump(dump);
    } else {
        rackPlug->buildSoundDump(dump);
        if (savesLinks()) rackPlug->buildSoundLinksMessage(dump);
    }
    if (dump.empty()) return;

    {
        // A bank transfer holds the store for a long time: the copy is skipped rather than
        // freezing the editor (the dump is sent all the same).
        BankStoreLock busy(&rackPlug->bankStore());
        if (!busy) return;
        // Looked up again under the busy mark: the bank commands change the list under it.
        const auto bank = std::find_if(list->begin(), list->end(), hasNumber);
        if (bank == list->end()) return;
        rackPlug->receiveSysex(dump.data(), dump.size(), -1, &*bank, -1);
    }
    bankListsChanged.testAndSet();
    rackPlug->markBanksChanged();
}

void PlugEd::popUpKitRequestMenu() {
    if (!kitRequestMenu || !frame) return;
    rebuildKitRequestMenu();
    CPoint where;
    frame->getCurrentMouseLocation(where);
    // An empty rectangle at the pointer: the pop-up opens there.
    kitRequestMenu->setViewSize(CRect(where.x, where.y, where.x, where.y));
    kitRequestMenu->popup();
}

void PlugEd::kitRequestSubMenuChosen(CControl* control) {
    auto* menu = dynamic_cast<COptionMenu*>(control);
    if (!menu || !kitRequestMenu) return;
    const CMenuItem* picked = menu->getCurrent();
    if (!picked) return;
    // The entry of the request menu that carries this submenu names the bank.
    const CMenuItem* owner = nullptr;
    for (std::int32_t i = 0; i < kitRequestMenu->getNbEntries() && !owner; ++i) {
        const CMenuItem* entry = kitRequestMenu->getEntry(i);
        if (entry && entry->getSubmenu() == menu) owner = entry;
    }
    if (!owner) return;
    const int program = firstNumberIn(picked->getTitle());
    const int bank = firstNumberIn(owner->getTitle());
    if (program < 0 || bank < 0) return;
    rackPlug->setParameterAutomated(
        kDrumKitDumpBank, rackPlug->plainToNormalized(kDrumKitDumpBank, static_cast<float>(bank)));
    rackPlug->setParameterAutomated(
        kDrumKitDumpProg,
        rackPlug->plainToNormalized(kDrumKitDumpProg, static_cast<float>(program)));
    rackPlug->setParameterAutomated(kDrumKitDumpUseBankProg, 1.0f);
}

void PlugEd::loadSystemFile() {
    std::string path;
    if (!chooseDumpFile(true, lastSystemFolder(), lastSystemFolder(), path)) return;
    if (!hasFileExtension(nativePath(path.c_str()), "syx")) return;
    std::vector<std::uint8_t> bytes;
    if (!readDumpFile(path, bytes)) return;
    // Only the first message: whatever follows it is not the System's.
    const SysexBytes message = firstSysexMessage(bytes);
    if (message.empty()) return;
    rackPlug->receiveSysex(message.data(), message.size(), kObjectSystem, nullptr, -1);
}

void PlugEd::saveSystemFile() {
    const std::string proposed = lastSystemFolder() + "Vexa System Params.syx";
    std::string path;
    if (!chooseDumpFile(false, lastSystemFolder(), proposed, path)) return;
    SysexBytes dump;
    buildSystemDump(dump, rackPlug->sysexHeader(), *rackPlug);
    if (!dump.empty()) writeDumpFile(path, dump);
}

void PlugEd::loadObjectFile(std::int32_t tag) {
    const ObjectFile* file = objectFileFor(tag);
    if (!file) return;
    std::string& folder = file->folder();
    std::string path;
    if (!chooseDumpFile(true, folder, folder, path)) return;
    if (!hasFileExtension(nativePath(path.c_str()), "syx")) return;
    std::vector<std::uint8_t> bytes;
    if (!readDumpFile(path, bytes) || bytes.empty()) return;
    // The whole file: a dump may bring its links container, and the reader takes only what
    // is of the expected kind.
    const bool undoGroup = isInsertFXFile(*file);
    if (undoGroup) rackPlug->beginUndoGroup();
    rackPlug->receiveSysex(bytes.data(), bytes.size(), file->kind, nullptr, -1);
    if (undoGroup) rackPlug->endUndoGroup();
    if (tag == kGUILoadPerformance || tag == kGUILoadSound) raiseLinkDisplayChanged();
}

void PlugEd::saveObjectFile(std::int32_t tag) {
    const ObjectFile* file = objectFileFor(tag);
    if (!file) return;
    // The sound's effect exists only while the sound has an algorithm.
    if (tag == kGUISaveSIFX && rackPlug->getParameterPlain(kSFXInsertFXAlgo) < 0.0f) return;

    std::string name;
    switch (tag) {
        case kGUISavePerformance:
            name = rackPlug->getPerformanceName();
            break;
        case kGUISaveDrumKit:
            name = rackPlug->getDrumKitName();
            break;
        case kGUISaveSound:
            name = rackPlug->getSoundName();
            break;
        case kGUISaveIFX:
            name = getInsertFXAlgorithmName(
                static_cast<std::int32_t>(rackPlug->getParameterPlain(kFXInsertFXAlgo)));
            break;
        default:
            name = getInsertFXAlgorithmName(
                static_cast<std::int32_t>(rackPlug->getParameterPlain(kSFXInsertFXAlgo)));
            break;
    }
    std::string& folder = file->folder();
    const std::string proposed = folder + safeFileName(name) + ".syx";
    std::string path;
    if (!chooseDumpFile(false, folder, proposed, path)) return;

    SysexBytes bytes;
    switch (tag) {
        case kGUISavePerformance:
            rackPlug->buildPerformanceDump(bytes);
            if (savesLinks()) rackPlug->buildPerformanceLinksMessage(bytes);
            break;
        case kGUISaveDrumKit:
            rackPlug->buildDrumKitDump(bytes);
            break;
        case kGUISaveSound:
            rackPlug->buildSoundDump(bytes);
            if (savesLinks()) rackPlug->buildSoundLinksMessage(bytes);
            break;
        case kGUISaveIFX:
            rackPlug->buildPerformanceInsertFXMessages(bytes);
            break;
        default:
            rackPlug->buildSoundInsertFXMessages(bytes);
            break;
    }
    if (!bytes.empty()) writeDumpFile(path, bytes);
}

}  // namespace tobrace
