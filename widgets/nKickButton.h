#pragma once
// Momentary buttons on the kit's kick button (1 while held with the pointer inside, 0 after the
// release): one drawn from a three-frame strip, one that draws a text (usually an icon glyph),
// and one with a second, right-aligned label.

#include <cstdint>
#include <string>

#include "faces/nCanMIDILearn.h"
#include "kit/gui/CKickButton.h"

class CDIB;
struct TrueTypeFont;

// Every kick button carries the MIDI-learn flag; the stroked one shows it.
class nKickButton : public CKickButton, public nCanMIDILearn {
public:
    // The strip holds three frames of heightOfOneImage pixels: released, pressed, inactive.
    nKickButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                float heightOfOneImage, CBitmap* background);

    // Nothing without a background; the frame is cut where it would reach past the strip's
    // right or bottom edge.
    void draw(CDrawContext* context) override;

    // An inactive button still takes presses (unless a subclass says otherwise).
    virtual void setActive(bool on);
    virtual bool isActive() const { return active; }

protected:
    bool active = true;
};

class nTTKickButton : public nKickButton {
public:
    // Colours 0xAARRGGBB (alpha 0 is opaque); alignment kTextLeft, kTextCentre or kTextRight.
    // The text is copied.
    nTTKickButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                  const TrueTypeFont* font, const char* text, float fontSize, std::uint32_t colour,
                  std::uint32_t offColour, std::int32_t alignment);
    // Gives the label bitmap back to the cache (under its lock).
    ~nTTKickButton() override;
    nTTKickButton(const nTTKickButton&) = delete;
    nTTKickButton& operator=(const nTTKickButton&) = delete;

    // The text in its colour, one pixel lower while pressed; in the off colour, unmoved, while
    // inactive.
    void draw(CDrawContext* context) override;

    virtual void setColour(std::uint32_t value) { colour = value; }
    virtual void setOffColour(std::uint32_t value) { offColour = value; }

    const std::string& getText() const { return text; }
    const TrueTypeFont* getFont() const { return font; }
    float getFontSize() const { return fontSize; }
    std::uint32_t getColour() const { return colour; }
    std::uint32_t getOffColour() const { return offColour; }
    std::int32_t getAlignment() const { return alignment; }

protected:
    std::string text;
    const TrueTypeFont* font;
    CDIB* labelBitmap = nullptr;
    float fontSize;
    std::uint32_t colour;
    std::uint32_t offColour;
    std::int32_t alignment;
};

class nTTLabelledKickButton : public nTTKickButton {
public:
    // Text colour 0xFF8BAFC6, off colour 0xFF808080, label colour 0xFF4CA0DF. The label is
    // copied.
    nTTLabelledKickButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                          const TrueTypeFont* font, const char* text, float fontSize,
                          const char* label, float labelFontSize);
    ~nTTLabelledKickButton() override;

    // The text left-aligned (same colour when inactive); the label right-aligned only while
    // active; both one pixel lower while pressed and active.
    void draw(CDrawContext* context) override;
    // An inactive button ignores presses (3).
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;

    const std::string& getLabel() const { return label; }
    float getLabelFontSize() const { return labelFontSize; }
    std::uint32_t getLabelColour() const { return labelColour; }

private:
    std::string label;
    CDIB* labelBitmap2 = nullptr;
    float labelFontSize;
    std::uint32_t labelColour = 0xFF4CA0DFu;
};
