#include "faces/nControlMouse.h"

#include <algorithm>

#include "kit/gui/CFrame.h"
#include "kit/gui/CView.h"

nControlMouse::~nControlMouse() {
    if (!cursorHidden || !hiddenOn) return;
    const auto open = CFrame::openFrames();
    if (std::find(open.begin(), open.end(), hiddenOn) != open.end()) hiddenOn->showCursor(true);
}

void nControlMouse::setHideMouse(bool hide) {
    hideMouse = hide;
}

void nControlMouse::setMouseVisible(bool visible, bool keepPosition) {
    // With hideMouse off nothing hides; but a pointer hidden before the setting was switched
    // off mid-drag still comes back when the drag ends, or it would stay hidden for good.
    if (!hideMouse && !(visible && cursorHidden)) return;
    // The cursor's state changes only when visible == cursorHidden (showing a hidden one, or
    // hiding a shown one); the position is saved before hiding and restored before showing.
    if (visible != cursorHidden) return;
    if (keepPosition) {
        if (visible)
            restoreMousePosition();
        else
            saveMousePosition();
    }
    showCursor(visible);
    cursorHidden = !visible;
}

void nControlMouse::saveMousePosition() {
    CFrame* frame = mouseFrame();
    int x = 0;
    int y = 0;
    if (frame && frame->getScreenMouseLocation(x, y)) {
        savedPosition.x = x;
        savedPosition.y = y;
    }
}

void nControlMouse::restoreMousePosition() {
    if (CFrame* frame = mouseFrame())
        frame->setScreenMouseLocation(savedPosition.x, savedPosition.y);
}

void nControlMouse::showCursor(bool show) {
    CFrame* frame = mouseFrame();
    if (!frame) return;
    if (show) {
        frame->showCursor(true);
        hiddenOn = nullptr;
        return;
    }
    hiddenOn = frame;
    // The count may stand above 0 when something else showed the pointer more often than it
    // hid it; hiding means going below 0 whatever it was.
    while (frame->showCursor(false) >= 0) {
    }
}

void nControlMouse::offsetSavedMousePosition(float dx, float dy) {
    savedPosition.x = std::int32_t(float(savedPosition.x) + dx);
    savedPosition.y = std::int32_t(float(savedPosition.y) + dy);
}

CFrame* nControlMouse::mouseFrame() const {
    const auto* view = dynamic_cast<const CView*>(this);
    return view ? view->getFrame() : nullptr;
}
