#pragma once
// A clickable section title: a click sets the tag to the label's own value. The title is drawn
// in the active colour while the tag holds that value, else in the inactive colour.

#include <cstdint>

#include "widgets/CStaticTextLabel.h"

class nSectionLabel : public CStaticTextLabel {
public:
    static constexpr std::uint32_t kActiveColour = 0xFF808080u;
    static constexpr std::uint32_t kInactiveColour = 0xFF8BAFC6u;

    // background 0xRRGGBB, drawn opaque.
    nSectionLabel(const CRect& size, CControlListener* listener, std::int32_t tag,
                  std::int32_t labelValue, const char* text, const TrueTypeFont* font,
                  std::uint32_t background);

    void draw(CDrawContext* context) override;
    // Left button on a positive tag: one edit gesture setting the value to the label's value.
    // Anything else is not handled.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CView* newCopy() const override;

    std::int32_t getLabelValue() const { return labelValue; }
    const CColor& getBackgroundColour() const { return background; }

private:
    CColor background;
    std::int32_t labelValue;
    std::int32_t activeColour = static_cast<std::int32_t>(kActiveColour);
    std::int32_t inactiveColour = static_cast<std::int32_t>(kInactiveColour);
};
