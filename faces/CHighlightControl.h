#pragma once
// A mix-in for controls that can show a coloured frame around themselves: a 1-pixel highlight
// (a tag's group colour) and a 2-pixel strong highlight drawn over it. The control calls
// drawHighlight with its own size at the end of its draw.

#include "kit/gui/GuiTypes.h"

class CDrawContext;

class CHighlightControl {
public:
    virtual ~CHighlightControl() = default;
    // Both only store; the editor sets the control dirty afterwards.
    virtual void setHighlight(bool on, CColor colour);
    virtual void setStrongHighlight(bool on, CColor colour);
    virtual void drawHighlight(CDrawContext* context, const CRect& rect);

    bool isHighlightOn() const { return highlightOn; }
    bool isStrongOn() const { return strongOn; }
    const CColor& getHighlightColour() const { return highlightColour; }
    const CColor& getStrongColour() const { return strongColour; }

protected:
    bool highlightOn = false;
    CColor highlightColour{0, 0, 0, 255};
    bool strongOn = false;
    CColor strongColour{0, 0, 0, 255};
};
