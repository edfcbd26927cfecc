// Dump requests and sends, the .syx file commands and the kit request menu, over the product's
// profile.
//
// Requests and sends only raise the sender's flags. A send first copies the edited object into
// the matching slot of the editor's bank list when "Sync Editor Dumps" is on. The file commands
// run their dialogs on the GUI thread, read at most the dump file cap and hand the bytes to the
// model's reader; every save goes through a temporary file renamed over the target, so a failed
// write leaves the old file whole.


#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/Alerts.h"
#include "core/FileUtils.h"
#include "device/DefaultDumpFile.h"
#include "device/DevicePlug.h"
#include "device/InsertFX.h"
#include "device/SysexFileCuts.h"
#include "editor/FileSelectors.h"
#include "kit/gui/CControl.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "pages/MenuTitles.h"
#include "pages/PageEditor.h"
#include "platform/Files.h"
#include "platform/KnownFolders.h"
#include "tables/BankStoreLock.h"

namespace {

constexpr const char* kLoadTitle = "Select file to import";
constexpr const char* kSaveTitle = "Choose destination filename";

bool isFolderWritable(const std::string& path) {
    const std::string folder = sysexfile::folderOfPath(path);
    return platform::folderWritable(folder);
}

bool isExistingNonFile(const std::string& path) {
    const platform::FileKind kind = platform::fileInfo(path).kind;
    return kind != platform::FileKind::Missing && kind != platform::FileKind::Regular;
}

}  // namespace

void PageEditor::alert(const char* text) {
    Alerts::instance().add(profile.productName, text);
}

bool PageEditor::dumpFileCommand(CControl* control, std::int32_t tag, float value) {
    const PageProfile::DumpTransferTag* transfer = nullptr;
    for (const PageProfile::DumpTransferTag& entry : profile.dumpTransferTags)
        if (entry.tag == tag) transfer = &entry;
    const PageProfile::ObjectFile* file = nullptr;
    for (const PageProfile::ObjectFile& entry : profile.objectFiles)
        if (entry.loadTag == tag || entry.saveTag == tag) file = &entry;
    const bool known = transfer || file || tag == profile.loadSystemTag ||
                       tag == profile.saveSystemTag || tag == profile.kitRequestButtonTag ||
                       tag == profile.kitRequestMenuTag || tag == profile.kitRequestSubMenuTag;
    if (!known || tag < 0) return false;
    if (!devicePlug) return true;

    // The menus report the chosen entry's index, which may be 0.
    if (tag == profile.kitRequestMenuTag) {
        kitRequestMenuChosen(value);
        return true;
    }
    if (tag == profile.kitRequestSubMenuTag) {
        kitRequestSubMenuChosen(control);
        return true;
    }
    // The buttons act on their press, not on their release.
    if (value == 0.0f) return true;

    if (transfer) {
        if (transfer->send) syncSentDumpIntoBank(transfer->object);
        transferDump(transfer->object, transfer->send);
    } else if (tag == profile.loadSystemTag) {
        loadSystemFile();
    } else if (tag == profile.saveSystemTag) {
        saveSystemFile();
    } else if (tag == profile.kitRequestButtonTag) {
        popUpKitRequestMenu();
    } else if (file) {
        if (tag == file->loadTag)
            loadObjectFile(*file);
        else
            saveObjectFile(*file);
    }
    return true;
}

std::string PageEditor::chooseDumpFile(bool load, const char* title, std::string& folder,
                                       const std::string& initialPath, int types) {
    // The dialog answer's buffer (path limit and its terminating zero).
    std::vector<char> answer(platform::kMaxPathBytes + 1, '\0');
    const int picked = load ? openFileDialog(getEffect(), getFrame(), title, initialPath.c_str(),
                                             answer.data(), answer.size(), editorFileTypes, types)
                            : saveFileDialog(getEffect(), getFrame(), title, initialPath.c_str(),
                                             answer.data(), answer.size());
    if (!picked || answer[0] == '\0') return {};
    std::string chosen(answer.data());
    folder = sysexfile::folderOfPath(nativePath(chosen.c_str()));
    return chosen;
}

bool PageEditor::readDumpFile(const std::string& path, Bytes& bytes, const char* failureText) {
    if (readWholeFile(path.c_str(), bytes, sysexfile::kMaxDumpFileBytes) == WholeFileRead::Read)
        return true;
    const std::string native = nativePath(path.c_str());
    const platform::FileInfo info = native.empty() ? platform::FileInfo{} : platform::fileInfo(native);
    const bool tooLarge = info.kind == platform::FileKind::Regular &&
                          info.size > sysexfile::kMaxDumpFileBytes;
    alert(tooLarge ? "File too large" : failureText);
    return false;
}

void PageEditor::writeDumpFile(const std::string& path, const Bytes& bytes) {
    if (writeFileReplacing(path.c_str(), bytes.data(), bytes.size())) return;
    const std::string native = nativePath(path.c_str());
    const bool couldNotCreate =
        native.empty() || !isFolderWritable(native) || isExistingNonFile(native);
    alert(couldNotCreate ? "Couldn't open output file" : "Error writing file");
}

bool PageEditor::savesLinks() {
    GlobalPreferences* prefs = devicePlug->getGlobalPreferences();
    return !prefs || defaultFilesCarryLinks(*prefs);
}

void PageEditor::syncSentDumpIntoBank(DumpObject object) {
    if (!devicePlug->isSyncEditorDumps()) return;
    std::int32_t bankId = profile.soundDumpBankId;
    std::int32_t modeId = -1;
    if (object == DumpObject::Performance) {
        bankId = profile.perfDumpBankId;
        modeId = profile.perfDumpModeId;
    } else if (object == DumpObject::DrumKit) {
        bankId = profile.kitDumpBankId;
        modeId = profile.kitDumpModeId;
    } else if (object != DumpObject::Sound) {
        return;
    }
    if (bankId < 0) return;
    // A kit or performance goes to a slot only when it is sent to its bank and program.
    const float modeBankProg = object == DumpObject::DrumKit ? profile.kitDumpModeBankProg : 1.0f;
    if (modeId >= 0 &&
        std::lround(devicePlug->getParameterPlain(modeId)) != std::lround(modeBankProg))
        return;

    const BankListPtr list = bankListCopy();
    if (!list) return;
    const int number = static_cast<int>(devicePlug->getParameterPlain(bankId));
    const auto hasNumber = [number](const Bank& bank) { return bank.number == number; };
    if (std::none_of(list->begin(), list->end(), hasNumber)) return;

    Bytes dump;
    buildDump(object, dump);
    if (dump.empty()) return;
    {
        // A bank transfer holds the store for a long time: the copy is skipped rather than
        // freezing the editor (the dump is sent all the same).
        BankStoreLock busy(&devicePlug->bankStore());
        if (!busy) return;
        // Looked up again under the busy mark: the bank commands change the list under it.
        const auto bank = std::find_if(list->begin(), list->end(), hasNumber);
        if (bank == list->end()) return;
        receiveDump(dump.data(), dump.size(), -1, &*bank, -1);
    }
    bankContentsChanged(false);
}

void PageEditor::popUpKitRequestMenu() {
    if (!kitRequestMenu || !frame) return;
    rebuildKitRequestMenu();
    CPoint where;
    frame->getCurrentMouseLocation(where);
    // An empty rectangle at the pointer: the pop-up opens there.
    kitRequestMenu->setViewSize(CRect(where.x, where.y, where.x, where.y));
    kitRequestMenu->popup();
}

void PageEditor::kitRequestMenuChosen(float value) {
    if (!std::isfinite(value)) return;
    const auto index = static_cast<std::int32_t>(std::clamp(value, -1.0f, 1.0e6f));
    // The fixed entries (the layout's first ones) set the kit dump mode to their index.
    if (index < 0 || index >= static_cast<std::int32_t>(profile.kitRequestEntryCount)) return;
    devicePlug->setParameterAutomated(
        profile.kitDumpModeId,
        devicePlug->plainToNormalized(profile.kitDumpModeId, static_cast<float>(index)));
}

void PageEditor::kitRequestSubMenuChosen(CControl* control) {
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
    const std::int32_t program = titleNumber(picked->getTitle());
    const std::int32_t bank = titleNumber(owner->getTitle());
    if (program < 0 || bank < 0 || program > 127 || bank > 127) return;
    const auto setPlain = [this](std::int32_t id, float plain) {
        devicePlug->setParameterAutomated(id, devicePlug->plainToNormalized(id, plain));
    };
    setPlain(profile.kitDumpBankId, static_cast<float>(bank));
    setPlain(profile.kitDumpProgId, static_cast<float>(program));
    setPlain(profile.kitDumpModeId, profile.kitDumpModeBankProg);
}

void PageEditor::loadSystemFile() {
    const std::string path =
        chooseDumpFile(true, kLoadTitle, lastSystemFolder(), lastSystemFolder());
    if (path.empty() || !sysexfile::hasFileExtension(nativePath(path.c_str()), "syx")) return;
    Bytes bytes;
    if (!readDumpFile(path, bytes)) return;
    // Only the first message: whatever follows it is not the System's.
    const Bytes message = sysexfile::firstSysexMessage(bytes);
    if (message.empty()) return;
    receiveDump(message.data(), message.size(), kObjectSystem, nullptr, -1);
}

void PageEditor::saveSystemFile() {
    const std::string proposed = lastSystemFolder() + "Vexa System Params.syx";
    const std::string path = chooseDumpFile(false, kSaveTitle, lastSystemFolder(), proposed);
    if (path.empty()) return;
    Bytes dump;
    buildDump(DumpObject::System, dump);
    if (!dump.empty()) writeDumpFile(path, dump);
}

void PageEditor::loadObjectFile(const PageProfile::ObjectFile& file) {
    std::string& folder = file.folder();
    const std::string path = chooseDumpFile(true, kLoadTitle, folder, folder);
    if (path.empty() || !sysexfile::hasFileExtension(nativePath(path.c_str()), "syx")) return;
    Bytes bytes;
    if (!readDumpFile(path, bytes) || bytes.empty()) return;
    // The whole file: a dump may bring its links container, and the reader takes only what
    // is of the expected kind. An insert effect's many messages are one undo step.
    const bool undoGroup = file.algorithmId >= 0;
    if (undoGroup) devicePlug->beginUndoGroup();
    receiveDump(bytes.data(), bytes.size(), file.kind, nullptr, -1);
    if (undoGroup) devicePlug->endUndoGroup();
    if (file.object == DumpObject::Performance || file.object == DumpObject::Sound)
        raiseLinkDisplayChanged();
}

void PageEditor::saveObjectFile(const PageProfile::ObjectFile& file) {
    std::string name;
    if (file.algorithmId >= 0) {
        // An insert effect exists only while its object has an algorithm.
        const auto algorithm =
            static_cast<std::int32_t>(std::lround(devicePlug->getParameterPlain(file.algorithmId)));
        if (algorithm < 0) return;
        name = getInsertFXAlgorithmName(algorithm);
    } else if (file.nameId >= 0) {
        const char* text = devicePlug->nameOf(file.nameId);
        name = text ? text : "";
    }
    std::string& folder = file.folder();
    const std::string proposed = folder + sysexfile::safeFileName(name) + ".syx";
    const std::string path = chooseDumpFile(false, kSaveTitle, folder, proposed);
    if (path.empty()) return;
    Bytes bytes;
    buildDump(file.object, bytes);
    if (!bytes.empty()) writeDumpFile(path, bytes);
}
