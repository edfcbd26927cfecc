#pragma once
// A colour picker: a hue-by-saturation field at the current brightness, a brightness strip and a
// swatch of the picked colour that, clicked, confirms the choice. Also the conversions between
// hue, saturation, brightness and a packed colour.
//
// Packed colour: red in bits 0-7, green in bits 8-15, blue in bits 16-23 (the kit colour order).
// The picture holds pixel words 0xAARRGGBB, so every written pixel is swapRedBlue(packed), opaque.
// Hue in degrees [0, 360), saturation and brightness in [0, 1].
//
// Layout in local pixels, W x H the view's whole-pixel size: background (65, 65, 65); field
// columns 1 .. W - 62, rows 1 .. H - 2; brightness strip columns W - 60 .. W - 2, rows
// 1 .. H - 44; swatch columns W - 60 .. W - 2, rows H - 21 .. H - 2. A picker smaller than
// 63 x 46 has no room for them (its divisors would be zero or negative): it draws only its
// background and ignores picks.
//
// The listener hears valueChanged after every pick (value 0) and after a click on the swatch
// (value -1); it reads getPickedColour().

#include <cstdint>
#include <memory>

#include "kit/gui/CControl.h"

class CDIB;

std::int32_t hsvToRgb(float hue, float saturation, float brightness);
void rgbToHsv(std::int32_t colour, float& hue, float& saturation, float& brightness);
void hsvToRgbFloats(double hue, double saturation, double brightness, float& red, float& green,
                    float& blue);
void rgbFloatsToHsv(float red, float green, float blue, float& hue, float& saturation,
                    float& brightness);
void scaleColour4(float& a, float& b, float& c, float& d, float factor);

class nColourPicker : public CControl {
public:
    static constexpr int kMinimumWidth = 63;
    static constexpr int kMinimumHeight = 46;

    nColourPicker(const CRect& size, CControlListener* listener, std::int32_t tag,
                  std::int32_t pickedColour);
    ~nColourPicker() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    // Sets the colour and forces the next draw to render it.
    void setColour(std::int32_t colour);
    std::int32_t getPickedColour() const { return pickedColour; }
    std::int32_t getDrawnColour() const { return drawnColour; }
    // The rendered picture (null before the first draw).
    const CDIB* getPicture() const { return picture.get(); }

    // Rows top .. bottom - 1 from left to right (inclusive) in the background grey, clipped.
    void fillBackground(const CRect& rect);

private:
    int pixelWidth() const { return int(size.right - size.left); }
    int pixelHeight() const { return int(size.bottom - size.top); }
    bool hasRoom() const {
        return pixelWidth() >= kMinimumWidth && pixelHeight() >= kMinimumHeight;
    }
    void render();
    void markChanged();

    std::unique_ptr<CDIB> picture;
    std::int32_t pickedColour;
    std::int32_t drawnColour = -1;
};
