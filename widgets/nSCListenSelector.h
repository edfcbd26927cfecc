#pragma once
// Two small selection controls:
// - nSCListenSelector cycles through three states (0, 1, 2) shown as one of three symbols of its
//   font: a left click steps forward, a right or Super click back, with wrap-around.
// - selectorTab is an on/off tab (value 0 off, any other number on) with a caption on the left
//   and a symbol on the right, drawn on a rounded frame whose top edge is left open. Any click
//   toggles it (value = 1 - value).

#include <cstdint>
#include <memory>
#include <string>

#include "kit/gui/CControl.h"

class CDIB;
struct TrueTypeFont;

class nSCListenSelector : public CControl {
public:
    nSCListenSelector(const CRect& size, CControlListener* listener, std::int32_t tag,
                      TrueTypeFont* font);
    ~nSCListenSelector() override;

    // The symbol of the state: value mod 3, a negative value counted back from the top
    // (-1 shows the symbol of 2).
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    // The UTF-8 symbol drawn for a value.
    static const char* symbolFor(float value);
    const TrueTypeFont* getFont() const { return font; }

private:
    TrueTypeFont* font;
    CDIB* labelBitmap = nullptr;
};

class selectorTab : public CControl {
public:
    // side 0: the frame's right edge reaches the open top; 1: its left edge does.
    selectorTab(const CRect& size, CControlListener* listener, std::int32_t tag,
                const char* caption, TrueTypeFont* font, std::int32_t side);
    ~selectorTab() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    // Stores the value only: no clamping, no redraw.
    void setValue(float value) override { this->value = value; }

    bool isOn() const { return value != 0.0f; }
    const std::string& getCaption() const { return caption; }
    std::int32_t getSide() const { return side; }
    const CDIB* getOnImage() const { return onImage.get(); }
    const CDIB* getOffImage() const { return offImage.get(); }

private:
    std::unique_ptr<CDIB> onImage;
    std::unique_ptr<CDIB> offImage;
    CDIB* captionBitmap = nullptr;
    CDIB* symbolBitmap = nullptr;
    std::int32_t side;
    std::string caption;
    TrueTypeFont* font;
};
