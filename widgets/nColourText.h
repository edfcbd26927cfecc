#pragma once
// A text control showing a colour as '#' and six hexadecimal digits (red, green, blue) and taking
// a typed hexadecimal colour. Its value is a packed colour (red in bits 0-7, green 8-15, blue
// 16-23) stored as a float; a single click opens the entry field.

#include "widgets/CTTText.h"

class nColourText : public CTTText {
public:
    using CTTText::CTTText;

    // Stores the value and writes "#RRGGBB" of the packed colour int(value).
    void setValue(float value) override;
    void looseFocus() override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;

    // Tells the kit listener (if any) of the value; 3. Nothing calls it.
    virtual std::int32_t notifyListener();
    // True. Nothing calls it.
    virtual bool accepts() const { return true; }

    // The packed colour of a typed text: hexadecimal after any leading '#', red and blue
    // exchanged (the text reads red, green, blue).
    static std::int32_t parseColourText(const char* text);
};
