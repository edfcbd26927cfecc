/*
 * Reads the child's and the main window's screen rectangles, derives the new outer rectangle from
 * them, and only then moves anything.
 */
#include "standalone/program/WindowSizing.h"

#include "kit/gui/CFrame.h"

namespace standalone {

platform::WindowRect fitMainWindowToEditor(MainWindowParts& parts, int editorWidth,
                                           int editorHeight) {
    if (!parts.frame || !parts.frame->getWindow() || !parts.editorWindow || editorWidth < 1 ||
        editorHeight < 1)
        return {};
    platform::Window& main = *parts.frame->getWindow();
    const platform::WindowRect client = parts.editorWindow->screenRect();
    const platform::WindowRect window = main.screenRect();
    const platform::WindowRect target =
        windowRectForEditor(window, client.width, client.height, editorWidth, editorHeight);
    // Checked before the first setRect, so an unusable target leaves child and frame untouched.
    if (target.width < 1 || target.height < 1) return {};
    // Relative to the frame: with a 20-pixel bar, a 300-pixel-high editor covers rows 20 to 319.
    parts.editorWindow->setRect({0, parts.menuBarHeight, editorWidth, editorHeight});
    parts.frame->setPosition(float(target.x), float(target.y));
    parts.frame->setSize(float(target.width), float(target.height));
    return target;
}

}  // namespace standalone
