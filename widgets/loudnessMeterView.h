#pragma once
// A label that shows a level as "<number> <unit>": a loudness ("LUFS" or "LKFS") number is
// coloured by its value along a hue scale from 0 to -80; another unit's number is grey and
// smaller; a bare number is dark blue, or a placeholder text while the value is 0.

#include <cstdint>
#include <string>

#include "widgets/CStaticTextLabel.h"

class loudnessMeterView : public CStaticTextLabel {
public:
    // The text is split at its first space into number and unit at each draw. The placeholder
    // (null: none) is copied. sizeScale multiplies the drawn font size. Value 0.
    loudnessMeterView(const CRect& size, CControlListener* listener, std::int32_t tag,
                      const char* text, const TrueTypeFont* font, bool rightAligned = false,
                      const char* placeholderText = nullptr, float sizeScale = 1.0f);
    // Gives the unit's cache slot back; the label's destructor gives back the number's.
    ~loudnessMeterView() override;

    // Nothing without a text. The number left-aligned (the block of number, 4 pixels and unit at
    // the right edge when right-aligned), vertically centred, then the unit.
    void draw(CDrawContext* context) override;
    // Any button: the listener (if any) is told. Result 1.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // Marks the view dirty when the value changes, then stores it.
    void setValue(float newValue) override;
    CView* newCopy() const override;

    bool getRightAligned() const { return rightAligned; }
    // Empty when there is none.
    const std::string& getPlaceholderText() const { return placeholderText; }
    bool hasPlaceholder() const { return hasPlaceholderText; }
    float getSizeScale() const { return sizeScale; }
    CDIB* getUnitSlot() const { return unitBitmap; }

    // The drawText colour (0xAARRGGBB, opaque) of a loudness number: the hue colour of
    // h = clamp(level / -80, 0, 1), hue 360 x fmod(1.7 - 0.8h, 1), saturation 1 - 0.5h,
    // brightness 0.7 - 0.2h.
    static std::uint32_t loudnessColour(double level);

private:
    CDIB* unitBitmap = nullptr;
    bool rightAligned;
    std::string placeholderText;
    bool hasPlaceholderText;
    float sizeScale;
};
