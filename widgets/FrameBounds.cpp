/*
 * Converts a view point to frame coordinates and compares it with the frame's rectangle, first
 * scaled back by an OGLFrame's zoom.
 */
#include "widgets/FrameBounds.h"

#include "editor/OGLFrame.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CView.h"

bool isOutsideFrame(const CView& view, const CPoint& where) {
    CFrame* frame = view.getFrame();
    if (!frame) return false;
    CPoint inFrame = where;
    view.localToFrame(inFrame);
    CRect bounds = frame->getViewSize();
    if (const auto* gl = dynamic_cast<const OGLFrame*>(frame)) {
        const float zoom = gl->getZoom();
        // At zoom 2 a right edge of 800 becomes 400.
        if (zoom > 0.0f) {
            bounds.left /= zoom;
            bounds.top /= zoom;
            bounds.right /= zoom;
            bounds.bottom /= zoom;
        }
    }
    // Negating the inside test makes a NaN coordinate count as outside.
    return !(inFrame.x >= bounds.left && inFrame.x <= bounds.right && inFrame.y >= bounds.top &&
             inFrame.y <= bounds.bottom);
}
