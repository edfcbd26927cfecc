/*
 * Holds a control's text and look and paints them. The look setters return early on an equal value
 * and otherwise mark the control dirty; drawing clears that mark. draw turns the value into text
 * through valueToString and passes it to drawText, which paints the whole face and can equally be
 * given another text by a subclass. setText cuts its input with utf8PrefixLength before it fills
 * the fixed buffer.
 */
#include "kit/gui/CParamDisplay.h"

#include <charconv>
#include <cstring>

#include "kit/gui/CBitmap.h"
#include "kit/gui/TextRenderer.h"

std::size_t utf8PrefixLength(const char* utf8, std::size_t length, std::size_t maxBytes) {
    if (!utf8) return 0;
    if (length <= maxBytes) return length;
    std::size_t n = maxBytes;
    // Step back over at most three continuation bytes to the start of the cut character; more
    // than that is no UTF-8, and then the cut stays where the room ends.
    for (int i = 0; i < 4 && n > 0; ++i) {
        // Bytes whose top two bits are 10 continue a character. For 61 C3 A9 with room for 2, byte
        // 2 is A9, so n falls to 1, where C3 starts the cut character, and only 61 is kept.
        if ((static_cast<unsigned char>(utf8[n]) & 0xC0) != 0x80) return n;
        --n;
    }
    return (static_cast<unsigned char>(utf8[n]) & 0xC0) != 0x80 ? n : maxBytes;
}

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, std::int32_t style)
    : CControl(size, nullptr, 0, background), fontName(kDefaultFontName), style(style) {}

void CParamDisplay::setText(const char* utf8) {
    const std::size_t length =
        utf8 ? utf8PrefixLength(utf8, std::strlen(utf8), kTextBufferBytes - 1) : 0;
    if (std::strlen(text) == length && (length == 0 || std::memcmp(text, utf8, length) == 0))
        return;
    // memmove, because utf8 may point into text itself, as with getText() + 1; the zero is written
    // only after the bytes have been moved.
    if (length) std::memmove(text, utf8, length);
    text[length] = '\0';
    setDirty(true);
}

void CParamDisplay::setValueToString(ValueToString hook) {
    valueToString_ = std::move(hook);
    setDirty(true);
}

std::string CParamDisplay::valueToString(float value) const {
    if (valueToString_) return valueToString_(value);
    // Room enough: the largest float has 39 digits before the point, 43 characters with sign and
    // decimals. to_chars writes no terminating zero, so the string is built from the end pointer.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

void CParamDisplay::setFont(const std::string& name) {
    if (fontName == name) return;
    fontName = name;
    setDirty(true);
}

void CParamDisplay::setFontSize(float size) {
    if (fontSize == size) return;
    fontSize = size;
    setDirty(true);
}

void CParamDisplay::setHoriAlign(CHoriTxtAlign align) {
    if (horiAlign == align) return;
    horiAlign = align;
    setDirty(true);
}

void CParamDisplay::setFontColor(const CColor& colour) {
    if (fontColor == colour) return;
    fontColor = colour;
    setDirty(true);
}

void CParamDisplay::setBackColor(const CColor& colour) {
    if (backColor == colour) return;
    backColor = colour;
    setDirty(true);
}

void CParamDisplay::setFrameColor(const CColor& colour) {
    if (frameColor == colour) return;
    frameColor = colour;
    setDirty(true);
}

void CParamDisplay::setStyle(std::int32_t value) {
    if (style == value) return;
    style = value;
    setDirty(true);
}

void CParamDisplay::draw(CDrawContext* context) {
    const std::string shown = valueToString(value);
    drawText(context, shown.c_str());
}

void CParamDisplay::drawText(CDrawContext* context, const char* utf8) {
    // Without a context or with kNoDrawStyle nothing is painted, yet the dirty mark is still
    // cleared below.
    if (context && !(style & kNoDrawStyle)) {
        if (background) {
            // Named explicitly: a virtual draw call would come back here through
            // CParamDisplay::draw and never end.
            CView::draw(context);
        } else if (!transparent) {
            context->setFillColor(backColor);
            context->fillRect(size);
        }
        if (!(style & kNoFrame)) {
            // A stroked rectangle paints its far edges inclusive: pull them in by one so the frame
            // stays on the view.
            context->setFrameColor(frameColor);
            context->setLineWidth(1.0f);
            context->drawRect(CRect(size.left, size.top, size.right - 1, size.bottom - 1));
        }
        if (utf8 && *utf8) {
            context->setFont(fontName, fontSize);
            context->setFontColor(fontColor);
            context->drawString(utf8, size, horiAlign);
        }
    }
    setDirty(false);
}

bool CParamDisplay::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CParamDisplay") == 0) || CControl::isTypeOf(name);
}
