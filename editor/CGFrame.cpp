/*
 * Lets an optional owner see presses before the kit's frame does and picks one view per wheel
 * turn, both holding the view lock until they return, so the owner's press callbacks run under it.
 */
#include "editor/CGFrame.h"

#include <cmath>
#include <cstring>
#include <mutex>

CGFrame::CGFrame(const CRect& size, void* parent, VSTGUIEditorInterface* editor,
                 bool platformFlag, iVSTFrameCallbackInterface* frameEventOwner)
    : CFrame(size, parent, editor, platformFlag), frameEventOwner(frameEventOwner) {}

CMessageResult CGFrame::notify(CView* sender, const char* message) {
    if (message && std::strcmp(message, kMsgLooseFocus) == 0) {
        // The kit handles the loss before the owner hears of it; its answer is dropped.
        CFrame::notify(sender, message);
        if (frameEventOwner) frameEventOwner->onFrameEvent(3, 0);
        return kMessageUnknown;
    }
    if (message && std::strcmp(message, kMsgCheckIfViewContainer) == 0) return kMessageNotified;
    return kMessageUnknown;
}

CMouseEventResult CGFrame::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    std::lock_guard guard(getViewLock());
    if (frameEventOwner) {
        int tag = -1;
        // Floor sends x = -0.5 to -1, where a plain cast would give pixel 0.
        frameEventOwner->findParameter(int(std::floor(where.x)), int(std::floor(where.y)), tag);
        if (tag != -1 && frameEventOwner->onFrameEvent(0, tag) != 0)
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // A press the owner took has already returned, leaving the focus view as it was.
    setFocusView(nullptr);
    return CFrame::onMouseDown(where, buttons);
}

bool CGFrame::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                      const std::int32_t& buttons) {
    std::lock_guard guard(getViewLock());
    if (CView* modal = getModalView()) {
        // The modal view gets local coordinates, the child below the unconverted point.
        CPoint local = where;
        modal->frameToLocal(local);
        return modal->onWheel(local, axis, distance, buttons);
    }
    CView* child = getViewAt(where, false);
    if (!child) return false;
    return child->onWheel(where, axis, distance, buttons);
}
