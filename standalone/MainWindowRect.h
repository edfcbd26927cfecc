#pragma once
// Fitting a program's main window to its editor, the rule both program shells follow.

#include "platform/Window.h"

namespace standalone {

// The main window's new rectangle (screen position and size) when its client area of
// clientWidth x clientHeight must become editorWidth x editorHeight. The window changes by the
// whole difference and its left (top) edge moves by half of it, truncated towards zero, so an
// odd difference of 11 moves the left edge by 5 and widens the window by 11. A rectangle that
// would start left of (above) the screen origin starts at 0 with its size kept.
platform::WindowRect windowRectForEditor(const platform::WindowRect& window, int clientWidth,
                                         int clientHeight, int editorWidth, int editorHeight);

}  // namespace standalone
