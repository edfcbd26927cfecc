#pragma once
// Fitting the main window to its editor: the editor's child window takes the editor's size and
// the main window grows (or shrinks) by the same amount around its centre, kept right of and
// below the screen origin.

#include "platform/Window.h"

class CFrame;

namespace standalone {

// The main window's new rectangle (screen position and size) when its client area of
// clientWidth x clientHeight must become editorWidth x editorHeight. The window changes by the
// whole difference and its left (top) edge moves by half of it, truncated towards zero, so an
// odd difference of 11 moves the left edge by 5 and widens the window by 11. A rectangle that
// would start left of (above) the screen origin starts at 0 with its size kept.
platform::WindowRect windowRectForEditor(const platform::WindowRect& window, int clientWidth,
                                         int clientHeight, int editorWidth, int editorHeight);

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
