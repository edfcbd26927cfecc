#pragma once
// A mix-in for controls that offer a help text while the mouse rests on them: the editor's idle
// asks the view under the mouse whether it has one and under which tag to look it up.

class nCanMouseoverTooltip {
public:
    virtual ~nCanMouseoverTooltip() = default;
    virtual bool hasMouseoverTooltip() = 0;
    // The tag whose help text is shown (usually the control's own).
    virtual int getTooltipTag() = 0;
};
