#pragma once
// A name text that opens a menu: a press asks the listener to build and pop up the menu by
// handing it a CTagUpdate of the menu tag with value 0 (the control itself never drags or takes
// typed entry). When its owner turns the wheel on, a wheel step hands the listener a CTagUpdate
// of the control's own tag with -1 (up) or -2 (down), inside a wheel-edit gesture, so the owner
// can step through the menu. A triangle glyph may follow the name.
//
// Disabled it takes no keyboard focus but still asks for its menu and steps on the wheel (the
// compound row builds it disabled). Without a listener it draws and takes presses but tells
// nobody.

#include "widgets/CNameTTText.h"

class DynamicMenu : public CNameTTText {
public:
    static constexpr std::uint32_t kDefaultTriangleColour = 0xFFBE8F57u;
    // The menu glyph (U+010A of the control font).
    static constexpr const char* kGlyph = "\xC4\x8A";
    // Values of the wheel's CTagUpdate.
    static constexpr float kWheelUp = -1.0f;
    static constexpr float kWheelDown = -2.0f;

    DynamicMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                std::int32_t menuTag, VGEditor* editor, TrueTypeFont* font, std::int32_t alignment,
                std::int32_t fontSize, std::uint32_t colour);
    // Gives the glyph's label back to the cache.
    ~DynamicMenu() override;

    // The name, then (with the triangle on) the glyph 5 pixels after the name's width.
    void draw(CDrawContext* context) override;
    // Asks for the menu; always 3 (no moves, no release).
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    using CNameTTText::onWheel;
    // Off: false. On: a non-zero step tells the listener; true.
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    // Its own class name, "CControl" and "CView".
    bool isTypeOf(const char* name) const override;

    void setShowTriangle(bool on);
    bool getShowTriangle() const { return showTriangle; }
    void setTriangleColour(std::uint32_t colour);
    std::uint32_t getTriangleColour() const { return triangleColour; }
    // Off at construction; the owner that steps the menu turns it on.
    void setWheelOff(bool off) { wheelOff = off; }
    bool getWheelOff() const { return wheelOff; }
    std::int32_t getMenuTag() const { return menuTag; }
    float getGlyphWidth() const { return glyphWidth; }

private:
    std::int32_t menuTag;
    std::uint32_t triangleColour = kDefaultTriangleColour;
    bool wheelOff = true;
    bool showTriangle = false;
    CDIB* glyphSlot = nullptr;
    float glyphWidth = 0.0f;
    std::int32_t ownTag;  // the tag the wheel reports under
};

// The layout elements "DynamicMenu" (standard text size, 0xFF8BAFC6, triangle 0xFFBE8F57) and
// "DynamicHeaderMenu" (large text size, 0xFFBE8F57, triangle 0xFF8BAFC6); align is the element's
// attribute, menuTag the identifier its buildMenuTag names.
DynamicMenu* makeDynamicMenuElement(const CRect& size, CControlListener* listener, std::int32_t tag,
                                    std::int32_t menuTag, VGEditor* editor, std::int32_t align,
                                    bool showTriangle);
DynamicMenu* makeDynamicHeaderMenuElement(const CRect& size, CControlListener* listener,
                                          std::int32_t tag, std::int32_t menuTag, VGEditor* editor,
                                          std::int32_t align, bool showTriangle);
