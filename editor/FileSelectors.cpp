/*
 * Builds the selection record for the kit's file selector and runs it. The open, save and one-type
 * dialogs all end in runFileSelector and differ in the direction and the types they pass: the
 * shared table, or a single type built on the stack. The record and its initial path live only for
 * the call. Filling a menu from text stands apart from the dialogs.
 */
#include "editor/FileSelectors.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "kit/gui/CFileSelector.h"
#include "kit/gui/COptionMenu.h"

namespace {
VstFileType sharedTypes[kSharedFileTypeCount] = {};
}  // namespace

VstFileType* sharedFileTypeTable() {
    return sharedTypes;
}

void clearSharedFileTypeTable() {
    std::memset(sharedTypes, 0, sizeof sharedTypes);
}

int runFileSelector(CFrame* frame, bool load, const char* title, const char* initialPath,
                    char* returnPath, std::size_t returnPathSize, VstFileType* fileTypes,
                    int count) {
    if (!returnPath || returnPathSize == 0) return 0;
    VstFileSelect record;
    std::memset(&record, 0, sizeof record);
    record.command = load ? kVstFileLoad : kVstFileSave;
    record.type = kVstFileType;
    // Without a table the count is forced to 0, and a negative count becomes 0 too.
    record.nbFileTypes = fileTypes ? std::max(count, 0) : 0;
    record.fileTypes = fileTypes;
    vstCopyText(record.title, sizeof record.title, title);
    // The record does not own the initial path; the selector only reads it.
    std::string initial = initialPath ? initialPath : "";
    record.initialPath = initial.data();
    record.returnPath = returnPath;
    // The field is a signed 32-bit value: a larger size could turn negative, so it stops at the
    // greatest positive one.
    record.sizeReturnPath = VstInt32(std::min<std::size_t>(returnPathSize, 0x7FFFFFFF));
    record.future[0] = 1;
    CFileSelector selector(frame);
    return selector.run(&record) != 0 ? 1 : 0;
}

int openFileDialog(AudioEffect*, CFrame* frame, const char* title, const char* initialPath,
                   char* returnPath, std::size_t returnPathSize, VstFileType*, int count) {
    // The clamp keeps the selector inside the two-entry table: 5 becomes 2, -1 becomes 0.
    return runFileSelector(frame, true, title, initialPath, returnPath, returnPathSize,
                           sharedFileTypeTable(), std::clamp(count, 0, kSharedFileTypeCount));
}

int saveFileDialog(AudioEffect*, CFrame* frame, const char* title, const char* initialPath,
                   char* returnPath, std::size_t returnPathSize) {
    return runFileSelector(frame, false, title, initialPath, returnPath, returnPathSize,
                           sharedFileTypeTable(), 1);
}

int fileSelectorForType(CFrame* frame, bool load, const char* title, const char* initialPath,
                        char* returnPath, std::size_t returnPathSize, const char* extension,
                        const char* typeName) {
    // An extension the type's fields cannot hold whole is refused: cut, it would offer (and
    // suggest) files of another kind.
    if (extension && std::strlen(extension) >= VstFileType::kExtensionSize) return 0;
    VstFileType type;
    std::memset(&type, 0, sizeof type);
    vstCopyText(type.name, sizeof type.name, typeName);
    vstCopyText(type.macType, sizeof type.macType, extension);
    vstCopyText(type.dosType, sizeof type.dosType, extension);
    vstCopyText(type.unixType, sizeof type.unixType, extension);
    vstCopyText(type.mimeType1, sizeof type.mimeType1, extension);
    vstCopyText(type.mimeType2, sizeof type.mimeType2, extension);
    return runFileSelector(frame, load, title, initialPath, returnPath, returnPathSize, &type, 1);
}

void addEntriesFromText(COptionMenu* menu, const char* text) {
    if (!menu) return;
    const std::string all = text ? text : "";
    std::size_t start = 0;
    for (;;) {
        const std::size_t escape = all.find("\\n", start);
        if (escape == std::string::npos) {
            // No escape is left, so the rest is the last entry. A text ending in the escape leaves
            // start at its length, where substr still answers an empty string, and an empty entry
            // closes the menu.
            menu->addEntry(all.substr(start), -1, 0);
            return;
        }
        menu->addEntry(all.substr(start, escape - start), -1, 0);
        // Skips both characters of the escape: with one letter on either side, it is found at 1
        // and the next piece starts at 3.
        start = escape + 2;
    }
}
