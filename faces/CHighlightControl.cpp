/*
 * Stores two independent highlight states and draws them as frames inside the control's rectangle,
 * the strong one last so that it covers the plain one.
 */
#include "faces/CHighlightControl.h"

#include "kit/gui/CDrawContext.h"

void CHighlightControl::setHighlight(bool on, CColor colour) {
    highlightOn = on;
    highlightColour = colour;
}

void CHighlightControl::setStrongHighlight(bool on, CColor colour) {
    strongOn = on;
    strongColour = colour;
}

void CHighlightControl::drawHighlight(CDrawContext* context, const CRect& r) {
    if (!context || (!highlightOn && !strongOn)) return;
    // The frames are one pixel wide whatever pen the control's own drawing left behind.
    const float width = context->getLineWidth();
    context->setLineWidth(1.0f);
    if (highlightOn) {
        context->setFrameColor(highlightColour);
        // Right and bottom are pulled in by one to keep the line inside: 0..100 is framed from 0
        // to 99.
        context->drawRect(CRect(r.left, r.top, r.right - 1, r.bottom - 1));
    }
    if (strongOn) {
        context->setFrameColor(strongColour);
        context->drawRect(CRect(r.left, r.top, r.right - 1, r.bottom - 1));
        // The second frame, one pixel further in, makes the strong highlight two pixels thick.
        context->drawRect(CRect(r.left + 1, r.top + 1, r.right - 2, r.bottom - 2));
    }
    context->setLineWidth(width);
}
