#include "widgets/nLinkButton.h"

#include <cmath>

#include "widgets/DrawingServices.h"

nLinkButton::nLinkButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                         std::int32_t linkTag, const CDIB* strip, const TrueTypeFont* font,
                         const char* offText, const char* text1, const char* text2)
    : COptionMenu(size, listener, tag, nullptr, nullptr, 0),
      nTiledButton(strip, font),
      linkTag(linkTag),
      stateTexts{offText ? offText : "", text1 ? text1 : "", text2 ? text2 : ""} {}

nLinkButton::~nLinkButton() = default;

void nLinkButton::draw(CDrawContext* context) {
    if (context) {
        drawTiled(context, size, offFace);
        std::size_t index = 0;
        if (value >= 3.0f)
            index = 1;
        else if (value >= 0.0f)  // NaN shows the first text
            index = std::size_t(value);
        const std::string& text = stateTexts[index];
        if (!text.empty()) {
            const CRect r(size.left + 2.0f, size.top, size.right, size.bottom - 2.0f);
            const bool symbol = static_cast<unsigned char>(text[0]) >= 0x80;
            ::drawText(context, r, font, text.c_str(), symbol ? 16.0f : 9.0f, kTextCentre, true,
                       labelColour(false), &labelBitmap);
        }
    }
    setDirty(false);
}

CMouseEventResult nLinkButton::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if ((buttons & (kRButton | kApple)) && value != 0.0f)
        return COptionMenu::onMouseDown(where, buttons);
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    setValue(value != 0.0f ? 3.0f - value : 1.0f);
    const std::int32_t own = tag;
    tag = linkTag;
    if (listener) listener->valueChanged(this);
    tag = own;
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void nLinkButton::setValue(float v) {
    value = v;
    setDirty(true);
}
