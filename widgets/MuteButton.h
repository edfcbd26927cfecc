#pragma once
// A text label that toggles between off (0) and on (1) when clicked, and shows "MUTE" while
// the pointer is over it and it is off.

#include <cstdint>

#include "widgets/CStaticTextLabel.h"

class MuteButton : public CStaticTextLabel {
public:
    // Centred, size 10, colour 0x848484; the text is copied.
    MuteButton(const CRect& size, CControlListener* listener, std::int32_t tag, const char* text,
               const TrueTypeFont* font);

    // On: the text in 0x404040. Off and hovered: "MUTE" in 0x404040. Else the text in 0x848484.
    void draw(CDrawContext* context) override;
    // Toggles and reports; answers 3.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseEntered(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const std::int32_t& buttons) override;

    bool isHovered() const { return hover; }

private:
    bool hover = false;
};
