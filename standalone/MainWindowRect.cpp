/*
 * Resizes a window by the difference between editor and client area, so the borders around the
 * client area keep their thickness.
 */
#include "standalone/MainWindowRect.h"

namespace standalone {

platform::WindowRect windowRectForEditor(const platform::WindowRect& window, int clientWidth,
                                         int clientHeight, int editorWidth, int editorHeight) {
    // Negative when the editor is smaller than the client area, which shrinks the window.
    const int dx = editorWidth - clientWidth;
    const int dy = editorHeight - clientHeight;
    platform::WindowRect r;
    r.x = window.x - dx / 2;
    r.y = window.y - dy / 2;
    r.width = window.width + dx;
    r.height = window.height + dy;
    if (r.x < 0) r.x = 0;
    if (r.y < 0) r.y = 0;
    return r;
}

}  // namespace standalone
