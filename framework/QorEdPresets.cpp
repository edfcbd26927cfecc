// Presets and whole-state undo snapshots. A preset file holds exactly the bytes of the plug-in
// object's state chunk (bank form); loading one is undoable: the state it replaces is kept as a
// snapshot behind an editor entry (-1003) of the plug-in object's undo stack.
//
// Folder texts are in the system's spelling and end in its separator ("\\" on Windows, where a
// "/" of a value an earlier version stored is taken as well). Files are written through a
// temporary file and a rename, so a preset or default file is never left half written.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/Alerts.h"
#include "core/FileUtils.h"
#include "core/GlobalPreferences.h"
#include "core/PlugBase.h"
#include "core/PlugBaseJSON.h"
#include "core/ValueCurve.h"
#include "editor/FileSelectors.h"
#include "framework/QorEd.h"
#include "kit/gui/COptionMenu.h"
#include "platform/Files.h"
#include "platform/KnownFolders.h"
#include "widgets/CPresetSubMenu.h"

namespace {

// Shared by every editor of the process: where the last preset dialog chose a file.
std::string& browseFolder() {
    static std::string folder;
    return folder;
}

// Subfolders below the preset folder the menu descends into; deeper ones are left out.
constexpr int kMaxPresetDepth = 8;
// Longest path the dialogs hand back (bytes, with the terminating zero).
constexpr std::size_t kPathBytes = 4096;
// Entry titles and program names, in bytes.
constexpr std::size_t kMaxTitleBytes = 255;
constexpr std::size_t kMaxProgramNameBytes = 63;

// At most max bytes of text, never ending inside a UTF-8 sequence.
std::string cutUtf8(const std::string& text, std::size_t max) {
    if (text.size() <= max) return text;
    std::size_t end = max;
    // Step back over continuation bytes to the start of the sequence the cut falls into.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// A program name usable as a file name: separators and control characters become '_'; "." and
// ".." (and an empty name) become "Untitled".
std::string fileNameSafe(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (isSeparator(c) || u < 0x20 || u == 0x7F) c = '_';
    }
    if (out.empty() || out == "." || out == "..") out = "Untitled";
    return out;
}

// The leading decimal digits of a name without leading zeros ("" for none, which counts as 0).
// Compared by length, then digit by digit: no integer overflow for any length.
std::string leadingNumber(const std::string& name) {
    std::size_t end = 0;
    while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end]))) ++end;
    std::size_t start = 0;
    while (start < end && name[start] == '0') ++start;
    return name.substr(start, end - start);
}

struct ScanItem {
    bool folder = false;
    std::string name;
    std::string number;
    CPresetSubMenu* submenu = nullptr;
};

bool scanOrder(const ScanItem& a, const ScanItem& b) {
    if (a.folder != b.folder) return !a.folder;  // files first
    if (a.number.size() != b.number.size()) return a.number.size() < b.number.size();
    if (a.number != b.number) return a.number < b.number;
    return a.name < b.name;
}

void scanFolder(COptionMenu* menu, const std::string& folder, std::int32_t tag,
                CControlListener* listener, const std::vector<std::string>& extensions, int depth) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(platform::fsPath(nativePath(folder.c_str())), error);
    if (error) return;  // unreadable or missing: nothing added
    std::vector<ScanItem> items;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        const std::string name = platform::utf8Path(it->path().filename());
        if (name.empty() || name[0] == '.') continue;
        std::error_code statError;
        const fs::file_status link = it->symlink_status(statError);
        if (statError) continue;
        const fs::file_status target = it->status(statError);
        if (statError) continue;
        if (fs::is_directory(target)) {
            // A linked folder could lead back up the tree: never followed.
            if (fs::is_symlink(link) || depth >= kMaxPresetDepth) continue;
            auto* sub = new CPresetSubMenu(CRect(0, 0, 0, 0), listener, tag, nullptr, 8);
            sub->setFolderPath(folder + name + platform::pathSeparator());
            scanFolder(sub, sub->getFolderPath(), tag, listener, extensions, depth + 1);
            items.push_back({true, name, leadingNumber(name), sub});
            continue;
        }
        if (!fs::is_regular_file(target)) continue;
        const std::size_t dot = name.rfind('.');
        if (dot == std::string::npos) continue;
        // Windows names a file whatever the case of its extension ("x.parlunepreset" is the
        // product's file there); Linux tells the spellings apart.
        const std::string_view extension = std::string_view(name).substr(dot + 1);
        if (std::none_of(extensions.begin(), extensions.end(), [extension](const std::string& e) {
                return platform::sameFileExtension(extension, e);
            }))
            continue;
        const std::string title = cutUtf8(name.substr(0, dot), kMaxTitleBytes);
        items.push_back({false, title, leadingNumber(title), nullptr});
    }
    std::stable_sort(items.begin(), items.end(), scanOrder);
    for (ScanItem& item : items) {
        if (item.folder) {
            menu->addEntry(item.submenu, item.name);
            item.submenu->forget();  // the entry holds it now
        } else {
            menu->addEntry(item.name);  // "-" is a separator
        }
    }
}

}  // namespace

std::string QorEd::productName() const {
    char name[256] = {};
    if (plug) plug->getProductString(name, sizeof name);
    return name;
}

void QorEd::setPresetBrowseFolder(const std::string& folder) {
    browseFolder() = folder;
}

const char* QorEd::getPresetFolder() {
    if (presetFolder_.empty()) {
        char stored[1024] = {};
        const GlobalPreferences* prefs = preferences();
        if (prefs && prefs->readRegistryString("PresetFolder", stored, sizeof stored) &&
            stored[0] != 0) {
            presetFolder_ = stored;
        } else {
            presetFolder_ = platform::defaultInstallFolder("Qorvane") + productName();
        }
        if (!isSeparator(presetFolder_.back())) presetFolder_ += platform::pathSeparator();
    }
    return presetFolder_.c_str();
}

const char* QorEd::getPresetBrowseFolder() {
    std::string& folder = browseFolder();
    if (folder.empty()) appendPresetFolderPath(folder, getPresetSubfolder());
    return folder.c_str();
}

const char* QorEd::getPresetExtension() {
    if (presetExtension_.empty()) {
        for (char c : productName())
            if (!std::isspace(static_cast<unsigned char>(c))) presetExtension_ += c;
        presetExtension_ += "Preset";
    }
    return presetExtension_.c_str();
}

const char* QorEd::getPresetTypeName() {
    presetTypeName_ = productName() + " preset";
    return presetTypeName_.c_str();
}

void QorEd::appendPresetFolderPath(std::string& text, const char* subfolder) {
    if (text.empty()) {
        char stored[2048] = {};
        const GlobalPreferences* prefs = preferences();
        if (prefs && prefs->readRegistryString("PresetFolder", stored, sizeof stored) &&
            stored[0] != 0) {
            text = stored;
            if (!isSeparator(text.back())) text += platform::pathSeparator();
        } else {
            text = getPresetFolder();
        }
    }
    if (subfolder) {
        text += subfolder;
        text += platform::pathSeparator();
    }
}

void QorEd::truncateToFolder(std::string& text, const char* path) {
    if (!path) return;
    const std::string whole = path;
    const std::size_t last = whole.find_last_of("/\\");
    text = last == std::string::npos ? whole : whole.substr(0, last + 1);
}

void QorEd::setProgramNameFromPath(PlugBase* plug, const char* path, const char* extension) {
    if (!plug || !path || !extension) return;
    const std::string whole = path;
    const std::size_t dot = whole.rfind('.');
    // The extension as the preset menu takes it: in any case on Windows.
    if (dot == std::string::npos ||
        !platform::sameFileExtension(std::string_view(whole).substr(dot + 1), extension))
        return;
    const std::size_t slash = whole.find_last_of("/\\", dot);
    if (slash == std::string::npos) return;
    const std::string name =
        cutUtf8(whole.substr(slash + 1, dot - slash - 1), kMaxProgramNameBytes);
    plug->setProgramName(name.c_str());
}

CPresetSubMenu* QorEd::findSubmenuByFolder(COptionMenu* menu, const std::string& folder) {
    if (!menu) return nullptr;
    for (std::int32_t i = 0; i < menu->getNbEntries(); ++i) {
        CMenuItem* item = menu->getEntry(i);
        COptionMenu* sub = item ? item->getSubmenu() : nullptr;
        if (!sub) continue;
        auto* preset = dynamic_cast<CPresetSubMenu*>(sub);
        if (preset && preset->getFolderPath() == folder) return preset;
        if (CPresetSubMenu* found = findSubmenuByFolder(sub, folder)) return found;
    }
    return nullptr;
}

void QorEd::fillPresetMenu(COptionMenu* menu, std::int32_t tag, const char* extensions,
                           const char* subfolder) {
    auto* preset = dynamic_cast<CPresetSubMenu*>(menu);
    if (!preset) return;
    std::string folder = getPresetFolder();
    if (subfolder) folder = folder + subfolder + platform::pathSeparator();
    preset->setFolderPath(folder);
    // extensions: one or more, separated by zero bytes and ended by an empty one.
    std::vector<std::string> list;
    for (const char* e = extensions; e && *e; e += std::strlen(e) + 1) list.emplace_back(e);
    scanFolder(menu, folder, tag, this, list, 0);
}

void QorEd::buildPresetMenu(COptionMenu* menu) {
    auto* preset = dynamic_cast<CPresetSubMenu*>(menu);
    if (!preset) return;
    const std::string extensions = std::string(getPresetExtension()) + '\0';
    currentPresetMenu = preset;
    preset->removeAllEntry();
    fillPresetMenu(preset, kGUIPresetMenu, extensions.c_str(), getPresetSubfolder());
    if (!currentPresetFolder.empty()) currentPresetMenu = presetMenuForFolder(currentPresetFolder);
    preset->setValue(-1.0f);
    preset->addEntry("-");
    preset->addEntry("Load Preset...");
    preset->addEntry("Save Preset...");
    preset->addEntry("Save as Default");
    preset->addEntry("Reset to Default");
    fixedPresetEntries = 4;
    onPresetChanged();
}

StateSnapshot QorEd::takeSnapshot(bool isPreset) {
    StateSnapshot snapshot;
    void* data = nullptr;
    const VstInt32 size = plug ? plug->getChunk(&data, isPreset) : 0;
    snapshot.isPreset = isPreset;
    if (data && size > 0) {
        snapshot.size = size;
        snapshot.data = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(size));
        std::memcpy(snapshot.data.get(), data, static_cast<std::size_t>(size));
    }
    return snapshot;
}

bool QorEd::applyPresetBytes(std::vector<std::uint8_t>& bytes, bool snapshotIsPreset,
                             const char* namePath, const std::string& programName, bool notify) {
    if (!plug) return false;
    const auto size = static_cast<VstInt32>(bytes.size());
    // Bytes the plug-in object would not apply would still leave a snapshot and an undo entry.
    if (bytes.empty() || !plug->acceptsChunk(bytes.data(), size, false)) {
        const std::string caption = productName();
        Alerts::instance().add(caption.c_str(), "Error: the file is not a preset file.");
        return false;
    }
    syncSnapshotStacks();
    undoSnapshots.push_back(takeSnapshot(snapshotIsPreset));
    plug->setChunk(bytes.data(), size, false);
    if (namePath)
        setProgramNameFromPath(plug, namePath, getPresetExtension());
    else
        plug->setProgramName(cutUtf8(programName, kMaxProgramNameBytes).c_str());
    if (notify) onPresetChanged();
    plug->beginEdit(UndoEntry::kEditorBankState);
    plug->endEdit(UndoEntry::kEditorBankState);
    redoSnapshots.clear();
    return true;
}

CPresetSubMenu* QorEd::presetMenuForFolder(const std::string& folder) const {
    if (!presetMenu || folder.empty()) return nullptr;
    // The top folder is the preset menu itself, which no submenu search finds.
    if (presetMenu->getFolderPath() == folder) return presetMenu;
    return findSubmenuByFolder(presetMenu, folder);
}

namespace {
// Reads a preset file for loading: the file alert when it cannot be read, the "Error:" alert
// when it is larger than any state.
bool readPresetFile(const std::string& caption, const char* path, std::vector<std::uint8_t>& out) {
    const std::string native = nativePath(path);
    const platform::FileInfo info =
        native.empty() ? platform::FileInfo{} : platform::fileInfo(native);
    if (info.kind == platform::FileKind::Regular && info.size > PlugBaseJSON::kMaxStateBytes) {
        Alerts::instance().add(caption.c_str(), "Error: the file is too large for a preset.");
        return false;
    }
    if (readWholeFile(path, out, PlugBaseJSON::kMaxStateBytes) != WholeFileRead::Read) {
        queueFileAccessAlert(path, false);
        return false;
    }
    return true;
}
}  // namespace

void QorEd::savePreset(const char* extension, const char* typeName, bool isPreset) {
    if (!plug || !extension) return;
    char name[256] = {};
    plug->getProgramName(name, sizeof name);
    const std::string suggested =
        std::string(getPresetBrowseFolder()) + fileNameSafe(name) + "." + extension;
    std::vector<char> path(kPathBytes, 0);
    if (!fileSelectorForType(frame, false, "Choose destination filename", suggested.c_str(),
                             path.data(), path.size(), extension, typeName))
        return;
    truncateToFolder(browseFolder(), path.data());
    currentPresetFolder = currentPresetMenu ? currentPresetMenu->getFolderPath() : std::string();
    setProgramNameFromPath(plug, path.data(), extension);
    void* data = nullptr;
    const VstInt32 size = plug->getChunk(&data, isPreset);
    if (!data || size <= 0 ||
        !writeFileReplacing(path.data(), data, static_cast<std::size_t>(size)))
        queueFileAccessAlert(path.data(), true);
    presetMenuDirty = true;
}

void QorEd::loadPreset(const char* extension, const char* typeName, bool isPreset) {
    if (!plug || !extension) return;
    std::vector<char> path(kPathBytes, 0);
    if (!fileSelectorForType(frame, true, "Select preset file", getPresetBrowseFolder(),
                             path.data(), path.size(), extension, typeName))
        return;
    truncateToFolder(browseFolder(), path.data());
    applyingState.store(true);
    std::vector<std::uint8_t> bytes;
    if (readPresetFile(productName(), path.data(), bytes))
        applyPresetBytes(bytes, isPreset, path.data(), std::string(), false);
    applyingState.store(false);
}

void QorEd::loadPresetFromMenu() {
    if (!currentPresetMenu) {
        currentPresetMenu = presetMenu;
        currentPresetIndex = 0;
    }
    if (!currentPresetMenu) return;
    if (currentPresetIndex < 0) {
        currentPresetIndex = 0;
        return;
    }
    const std::int32_t entries = currentPresetMenu->getNbEntries();
    if (currentPresetMenu == presetMenu && currentPresetIndex >= entries - fixedPresetEntries - 1) {
        currentPresetIndex = std::max(entries - fixedPresetEntries - 1, 0);
        return;
    }
    if (currentPresetIndex >= entries) {
        currentPresetIndex = std::max(entries - 1, 0);
        return;
    }
    CMenuItem* item = currentPresetMenu->getEntry(currentPresetIndex);
    if (!item || item->getSubmenu() || item->isSeparator()) return;
    const std::string title = cutUtf8(item->getTitle(), kMaxTitleBytes);
    const std::string path =
        currentPresetMenu->getFolderPath() + title + "." + getPresetExtension();
    applyingState.store(true);
    std::vector<std::uint8_t> bytes;
    if (readPresetFile(productName(), path.c_str(), bytes))
        applyPresetBytes(bytes, false, nullptr, title, true);
    applyingState.store(false);
}

void QorEd::presetMenuChosen(CControl* control, float value) {
    auto* menu = dynamic_cast<CPresetSubMenu*>(control);
    std::int32_t index = truncToInt32(value);
    // A choice in a submenu is reported by the menu that popped up; the entry is the submenu's.
    if (menu) {
        std::int32_t inMenu = -1;
        if (auto* chosen = dynamic_cast<CPresetSubMenu*>(menu->getLastItemMenu(inMenu));
            chosen && chosen != menu && inMenu >= 0) {
            menu = chosen;
            index = inMenu;
        }
    }
    if (menu && menu == presetMenu) {
        const std::int32_t firstFixed = menu->getNbEntries() - fixedPresetEntries;
        if (index >= firstFixed) {
            switch (index - firstFixed) {
                case 0:
                    loadPreset(getPresetExtension(), getPresetTypeName(), false);
                    return;
                case 1:
                    savePreset(getPresetExtension(), getPresetTypeName(), false);
                    return;
                case 2: {
                    const char* target = plug ? plug->getDefaultStatePath() : nullptr;
                    void* data = nullptr;
                    const VstInt32 size = plug ? plug->getChunk(&data, false) : 0;
                    if (target && data && size > 0)
                        writeFileReplacing(target, data, static_cast<std::size_t>(size));
                    return;
                }
                case 3: {
                    const char* source = plug ? plug->getDefaultStatePath() : nullptr;
                    std::vector<std::uint8_t> bytes;
                    if (!source || readWholeFile(source, bytes, PlugBaseJSON::kMaxStateBytes) !=
                                       WholeFileRead::Read)
                        return;
                    applyingState.store(true);
                    applyPresetBytes(bytes, false, nullptr, "Default", true);
                    applyingState.store(false);
                    return;
                }
                default:
                    return;
            }
        }
    }
    currentPresetMenu = menu;
    currentPresetIndex = index;
    loadPresetFromMenu();
}

void QorEd::syncSnapshotStacks() {
    if (!plug) return;
    const auto editorEntries = [](const std::vector<UndoEntry>& entries) {
        return static_cast<std::size_t>(
            std::count_if(entries.begin(), entries.end(), [](const UndoEntry& e) {
                return e.index == UndoEntry::kEditorBankState ||
                       e.index == UndoEntry::kEditorPresetState;
            }));
    };
    const std::size_t undoCount = editorEntries(plug->undoEntries());
    const std::size_t redoCount = editorEntries(plug->redoEntries());
    // The oldest snapshots are the ones the plug-in object forgot.
    if (undoSnapshots.size() > undoCount)
        undoSnapshots.erase(
            undoSnapshots.begin(),
            undoSnapshots.begin() + static_cast<std::ptrdiff_t>(undoSnapshots.size() - undoCount));
    if (redoSnapshots.size() > redoCount)
        redoSnapshots.erase(
            redoSnapshots.begin(),
            redoSnapshots.begin() + static_cast<std::ptrdiff_t>(redoSnapshots.size() - redoCount));
}

void QorEd::restoreSnapshot(bool isPresetEntry, bool redo) {
    std::vector<StateSnapshot>& source = redo ? redoSnapshots : undoSnapshots;
    std::vector<StateSnapshot>& target = redo ? undoSnapshots : redoSnapshots;
    if (source.empty() || !plug) return;
    StateSnapshot current = takeSnapshot(isPresetEntry);
    current.presetIndex = currentPresetIndex;
    current.presetFolder = currentPresetMenu ? currentPresetMenu->getFolderPath() : std::string();
    target.push_back(std::move(current));
    applyingState.store(true);
    StateSnapshot& e = source.back();
    if (e.data && e.size > 0) plug->setChunk(e.data.get(), e.size, e.isPreset);
    if (presetMenu && !e.presetFolder.empty() && e.presetIndex >= 0) {
        currentPresetMenu = presetMenuForFolder(e.presetFolder);
        currentPresetIndex = e.presetIndex;
        currentPresetFolder =
            currentPresetMenu ? currentPresetMenu->getFolderPath() : std::string();
        onPresetChanged();
    }
    applyingState.store(false);
    source.pop_back();
}
