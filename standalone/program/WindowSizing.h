#pragma once
// Fitting the main window to its editor: the editor's child window takes the editor's size and
// the main window grows (or shrinks) by the same amount around its centre, kept right of and
// below the screen origin.

#include "platform/Window.h"
#include "standalone/MainWindowRect.h"

class CFrame;

namespace standalone {


// The main window as the program lays it out: a kit frame whose top menuBarHeight pixels are the
// menu bar and whose rest is the editor's child window.
struct MainWindowParts {
    CFrame* frame = nullptr;
    platform::Window* editorWindow = nullptr;
    int menuBarHeight = 0;
};

// Resizes the parts for an editor of editorWidth x editorHeight: the child window gets the
// editor's rectangle below the bar, the frame (its window and picture) the new rectangle. The
// current client size is the child window's. Answers the main window's new rectangle; nothing
// changes (and an empty rectangle is answered) for a size below 1 pixel or without a window.
platform::WindowRect fitMainWindowToEditor(MainWindowParts& parts, int editorWidth,
                                           int editorHeight);

}  // namespace standalone
