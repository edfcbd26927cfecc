#pragma once
// A caption that is also an on/off switch: a click toggles its value between 0 and 1 inside one
// edit gesture, and the text's colour shows the state on a filled background. Nothing in the
// editor's layouts creates it; it is kept for layouts that want a label-sized toggle.

#include <cstdint>

#include "faces/nCanDisable.h"
#include "faces/nCanLink.h"
#include "faces/nCanMIDILearn.h"
#include "widgets/CStaticTextLabel.h"

class ToggleLabel : public CStaticTextLabel,
                    public nCanDisable,
                    public nCanMIDILearn,
                    public nCanLink {
public:
    // The text is copied; background is a kit colour word 0xAABBGGRR (alpha 0 draws none).
    ToggleLabel(const CRect& size, CControlListener* listener, std::int32_t tag, const char* text,
                const TrueTypeFont* font, std::uint32_t background);

    // 3 while disabled, 2 without the left button; else the value toggles and is reported
    // inside one edit gesture (when there is a listener), and 3.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // The background over the view; the text at 12 points, left-aligned, one pixel higher than
    // the view (and 8 pixels in when the view starts at the parent's left edge), in 0x8B3A0F
    // disabled, 0x489660 in MIDI learn, 0x858132 linked, else 0x87A7BF on and 0x2E6288 off.
    void draw(CDrawContext* context) override;
    CView* newCopy() const override;

    // Store the flag and redraw.
    void setDisabled(bool on) override;
    void setMIDILearn(bool on) override;
    void setLinked(bool on) override;

    std::uint32_t getBackground() const { return background; }

private:
    std::uint32_t background;
};
