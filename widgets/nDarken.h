#pragma once
// Veils over part of the editor that follow their tag: hidden while the value is 0, shown while
// it is not. nDarken is a plain translucent veil a click may close; nBypassOverlay adds a large
// centred text and either swallows every click while shown or lets all of them through.

#include <cstdint>
#include <string>

#include "kit/gui/CControl.h"

class CDIB;
struct TrueTypeFont;

class nDarken : public CControl {
public:
    // veilAlpha 0-255, grey 0-255 (each of red, green and blue). Not clickable: the mouseable
    // area is empty. Transparent; starts hidden.
    nDarken(const CRect& size, std::int32_t tag, CControlListener* listener, std::int32_t veilAlpha,
            std::int32_t grey, bool clickable);

    // Shown exactly while v is not 0.
    void setValue(float v) override;
    void draw(CDrawContext* context) override;
    // Only while clickable and shown: the point inside the view, edges included.
    bool hitTest(const CPoint& where, const std::int32_t& buttons = -1) override;
    // Closes the veil: value 0, told to the listener.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    std::int32_t getVeilAlpha() const { return veilAlpha; }
    std::int32_t getGrey() const { return grey; }
    bool isClickable() const { return clickable != 0; }

protected:
    std::int32_t veilAlpha;
    std::int32_t grey;
    std::int32_t clickable;
};

class nBypassOverlay : public nDarken {
public:
    // textColour 0xAARRGGBB. Without click-through the overlay takes every click in its area
    // while shown (and does nothing with it); with click-through it never takes one.
    nBypassOverlay(const CRect& size, std::int32_t tag, const TrueTypeFont* font,
                   std::uint32_t textColour, const char* text, bool clickThrough);
    // Gives the text's cache slot back.
    ~nBypassOverlay() override;

    void draw(CDrawContext* context) override;
    bool hitTest(const CPoint& where, const std::int32_t& buttons = -1) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CView* newCopy() const override;

    const std::string& getText() const { return text; }
    std::uint32_t getTextColour() const { return textColour; }
    bool isClickThrough() const { return clickThrough != 0; }

private:
    CDIB* textSlot = nullptr;
    const TrueTypeFont* font;
    std::uint32_t textColour;
    std::string text;
    std::int32_t clickThrough;
};
