#pragma once
// A control that shows text: its value as text (CParamDisplay itself, through a value-to-string
// hook), or the text of its buffer (CTextLabel, CTextEdit). It draws, in this order, its
// background (the bitmap, or the back colour unless transparent), its frame in the frame colour
// and the text in the font colour, aligned horizontally and centred vertically.
//
// The text buffer holds at most kTextBufferBytes - 1 bytes of UTF-8; longer text is cut at the
// last character boundary that fits, so the buffer never ends inside a character.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "kit/gui/CControl.h"
#include "kit/gui/CDrawContext.h"

// Style bits of the text controls.
enum CParamDisplayStyle : std::int32_t {
    kNoDrawStyle = 0x100,  // draws nothing at all (a subclass or an overlay draws)
    kNoFrame = 0x200,      // no frame around the text
};

class CParamDisplay : public CControl {
public:
    // Bytes of the text buffer, the terminating zero included.
    static constexpr std::size_t kTextBufferBytes = 256;

    explicit CParamDisplay(const CRect& size, CBitmap* background = nullptr,
                           std::int32_t style = 0);

    void draw(CDrawContext* context) override;

    // The text (UTF-8), cut to fit the buffer; null empties it. Marks the control dirty when the
    // text changed.
    virtual void setText(const char* utf8);
    void setText(const std::string& utf8) { setText(utf8.c_str()); }
    const char* getText() const { return text; }

    // What a plain CParamDisplay shows for its value. Without a hook the value is shown with two
    // decimals ("0.50"), whatever the process's locale says.
    using ValueToString = std::function<std::string(float value)>;
    void setValueToString(ValueToString hook);
    std::string valueToString(float value) const;

    void setFont(const std::string& name);
    const std::string& getFont() const { return fontName; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize; }
    void setHoriAlign(CHoriTxtAlign align);
    CHoriTxtAlign getHoriAlign() const { return horiAlign; }
    void setFontColor(const CColor& colour);
    const CColor& getFontColor() const { return fontColor; }
    // Fills the view where it is not transparent and has no background bitmap.
    void setBackColor(const CColor& colour);
    const CColor& getBackColor() const { return backColor; }
    void setFrameColor(const CColor& colour);
    const CColor& getFrameColor() const { return frameColor; }
    void setStyle(std::int32_t value);
    std::int32_t getStyle() const { return style; }

    bool isTypeOf(const char* name) const override;

protected:
    // The whole face with utf8 as its text: background, frame, text (honours the style bits).
    void drawText(CDrawContext* context, const char* utf8);

    // The text buffer, always zero-terminated valid cut (see the file comment).
    char text[kTextBufferBytes] = {};
    std::string fontName;
    float fontSize = 12.0f;
    CHoriTxtAlign horiAlign = kCenterText;
    CColor fontColor = kBlackCColor;
    CColor backColor = kWhiteCColor;
    CColor frameColor = kBlackCColor;
    std::int32_t style;
    ValueToString valueToString_;
};

// The length of the longest prefix of utf8 (length bytes) that has at most maxBytes bytes and
// does not end inside a UTF-8 character.
std::size_t utf8PrefixLength(const char* utf8, std::size_t length, std::size_t maxBytes);
