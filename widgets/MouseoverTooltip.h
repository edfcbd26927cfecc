#pragma once
// The bubble that shows a shortened name in full once the mouse has rested on it. The editor's
// idle sets its tag (setTag), gives it the band of the frame above the mouse (setViewSize with
// the frame's left, top and right and the mouse's y as the bottom), shows it and sets its value;
// the box then fits itself to its text at the next draw:
// - the text is wrapped into at most two lines for the frame's width less the margins;
// - one line: the box is as wide as the line plus both margins and starts at the mouse's x;
//   two lines: as wide as the frame;
// - it is 2 margins + lines x text size tall with its bottom at the mouse's y;
// - it never passes the frame's right or top edge.
// It is not a control of any tag: getTag answers -1 (so the editor never drives it as one) and
// it offers no tooltip of its own.

#include "widgets/CNameTTText.h"

class CDIB;

class MouseoverTooltip : public CMultiLineNameTTText {
public:
    static constexpr float kMargin = 4.0f;

    // Tag -1, two lines, the standard text size; then disabled, white, hidden.
    MouseoverTooltip(const CRect& size, CControlListener* listener, VGEditor* editor,
                     TrueTypeFont* font);
    ~MouseoverTooltip() override;

    void draw(CDrawContext* context) override;
    std::int32_t getTag() const override { return -1; }
    // Its own class name, "CControl" and "CView".
    bool isTypeOf(const char* name) const override;
    // The tag whose text it shows (the one the idle set).
    std::int32_t getShownTag() const { return tag; }

    bool hasMouseoverTooltip() override { return false; }
    std::int32_t getTooltipTag() override { return -1; }

private:
    // Wraps the text and places the box (a new text since the last draw).
    void layout();

    CDIB* backgroundImage = nullptr;
    float margin = kMargin;
};
