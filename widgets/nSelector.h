#pragma once
// A value text that steps to the next value on a left click and to the previous one on a right
// click (or a click with kApple), wrapping at both ends. The value is an index 0 .. count - 1.

#include <cstdint>

#include "faces/nCanDisable.h"
#include "kit/gui/CControl.h"

class CDIB;
class VGEditor;
struct TrueTypeFont;

class nSelector : public CControl, public nCanDisable {
public:
    // editor: source of the display text (may be null). alignment: kTextLeft, kTextCentre or
    // kTextRight; colour 0xAARRGGBB.
    nSelector(const CRect& size, CControlListener* listener, std::int32_t tag, VGEditor* editor,
              void* unused, const TrueTypeFont* font, std::int32_t unusedArgument,
              std::int32_t alignment, std::uint32_t colour);
    ~nSelector() override;
    nSelector(const nSelector&) = delete;
    nSelector& operator=(const nSelector&) = delete;

    // Nothing while disabled.
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    // Stores the value and refreshes the text from the editor.
    void setValue(float value) override;

    std::int32_t getCount() const { return count; }
    const char* getText() const { return text; }
    std::int32_t getFontSize() const { return fontSize; }
    std::uint32_t getColour() const { return colour; }
    std::int32_t getAlignment() const { return alignment; }
    VGEditor* getEditor() const { return editor; }
    const TrueTypeFont* getFont() const { return font; }

private:
    void refreshText();

    std::int32_t count = 2;
    char text[256] = {};
    const TrueTypeFont* font;
    CDIB* textBitmap = nullptr;
    VGEditor* editor;
    std::int32_t fontSize;
    std::uint32_t colour;
    std::int32_t alignment;
};
