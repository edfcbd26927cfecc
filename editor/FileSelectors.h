#pragma once
// The editor's file dialogs over the kit's file selector, with the process-wide table of file
// types, and the filling of a menu from one text.
//
// Every dialog takes the size of the caller's returnPath buffer: a chosen path that does not fit
// it (with its terminating zero) is refused like a cancel, and the buffer is left as it was.

#include <cstddef>

#include "kit/vst2/AEffect.h"

class AudioEffect;
class CFrame;
class COptionMenu;

// The two file types every dialog offers from (the product editor fills them; zeroed until then).
constexpr int kSharedFileTypeCount = 2;
VstFileType* sharedFileTypeTable();
// Zeroes the table again (the process's end).
void clearSharedFileTypeTable();

// Runs the kit's file selector owned by the frame's window: load or save, the title (at most 1023
// bytes are used), the initial folder or file, `count` types from fileTypes. Non-zero when a file
// was chosen; its path is then in returnPath.
int runFileSelector(CFrame* frame, bool load, const char* title, const char* initialPath,
                    char* returnPath, std::size_t returnPathSize, VstFileType* fileTypes,
                    int count);

// A load dialog offering the first `count` (1 or 2) shared types. effect and fileTypes are not
// used: the shared table is.
int openFileDialog(AudioEffect* effect, CFrame* frame, const char* title, const char* initialPath,
                   char* returnPath, std::size_t returnPathSize, VstFileType* fileTypes, int count);

// A save dialog offering the first shared type.
int saveFileDialog(AudioEffect* effect, CFrame* frame, const char* title, const char* initialPath,
                   char* returnPath, std::size_t returnPathSize);

// A dialog for one ad-hoc type: named typeName, every type field the whole extension. 0 without
// a dialog for an extension of VstFileType::kExtensionSize bytes or more.
int fileSelectorForType(CFrame* frame, bool load, const char* title, const char* initialPath,
                        char* returnPath, std::size_t returnPathSize, const char* extension,
                        const char* typeName);

// Adds the pieces of text between the two-character escapes backslash-n (as written in layout
// attributes; a real line feed does not split) to the menu, left to right, the last included; a
// piece "-" becomes a separator. An empty (or null) text adds one empty entry.
void addEntriesFromText(COptionMenu* menu, const char* text);
