#include "standalone/program/WindowSizing.h"

#include "kit/gui/CFrame.h"

namespace standalone {

platform::WindowRect windowRectForEditor(const platform::WindowRect& window, int clientWidth,
                                         int clientHeight, int editorWidth, int editorHeight) {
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
    if (target.width < 1 || target.height < 1) return {};
    parts.editorWindow->setRect({0, parts.menuBarHeight, editorWidth, editorHeight});
    parts.frame->setPosition(float(target.x), float(target.y));
    parts.frame->setSize(float(target.width), float(target.height));
    return target;
}

}  // namespace standalone
