#include "widgets/nKickButton.h"

#include "editor/StaticTextLabelCache.h"
#include "kit/gui/CBitmap.h"
#include "widgets/DrawingServices.h"

nKickButton::nKickButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                         float heightOfOneImage, CBitmap* background)
    : CKickButton(size, listener, tag, heightOfOneImage, background) {}

void nKickButton::draw(CDrawContext* context) {
    if (context && background && background->hasPixels()) {
        const int frame = !active ? 2 : (value != 0.0f ? 1 : 0);
        const CPoint source(0.0f, float(frame) * heightOfOneImage);
        CRect dest = size;
        const float bitmapWidth = float(background->getWidth());
        const float bitmapHeight = float(background->getHeight());
        if (dest.width() + source.x > bitmapWidth) dest.right = bitmapWidth + dest.left - source.x;
        if (dest.height() + source.y > bitmapHeight)
            dest.bottom = bitmapHeight + dest.top - source.y;
        if (dest.width() > 0.0f && dest.height() > 0.0f) background->draw(context, dest, source);
    }
    setDirty(false);
}

void nKickButton::setActive(bool on) {
    active = on;
    setDirty(true);
}

nTTKickButton::nTTKickButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                             const TrueTypeFont* font, const char* text, float fontSize,
                             std::uint32_t colour, std::uint32_t offColour, std::int32_t alignment)
    : nKickButton(size, listener, tag, 0.0f, nullptr),
      text(text ? text : ""),
      font(font),
      fontSize(fontSize),
      colour(colour),
      offColour(offColour),
      alignment(alignment) {}

nTTKickButton::~nTTKickButton() {
    StaticTextLabelCache::instance().releaseLocked(labelBitmap);
}

void nTTKickButton::draw(CDrawContext* context) {
    if (context) {
        CRect r = size;
        if (active && value != 0.0f) r.offset(0.0f, 1.0f);
        drawText(context, r, font, text.c_str(), fontSize, alignment, true,
                 active ? colour : offColour, &labelBitmap);
    }
    setDirty(false);
}

nTTLabelledKickButton::nTTLabelledKickButton(const CRect& size, CControlListener* listener,
                                             std::int32_t tag, const TrueTypeFont* font,
                                             const char* text, float fontSize, const char* label,
                                             float labelFontSize)
    : nTTKickButton(size, listener, tag, font, text, fontSize, 0xFF8BAFC6u, 0xFF808080u,
                    kTextCentre),
      label(label ? label : ""),
      labelFontSize(labelFontSize) {}

nTTLabelledKickButton::~nTTLabelledKickButton() {
    StaticTextLabelCache::instance().releaseLocked(labelBitmap2);
}

void nTTLabelledKickButton::draw(CDrawContext* context) {
    if (context) {
        CRect r = size;
        if (active && value != 0.0f) r.offset(0.0f, 1.0f);
        if (!text.empty())
            drawText(context, r, font, text.c_str(), fontSize, kTextLeft, true, colour,
                     &labelBitmap);
        if (active)
            drawText(context, r, font, label.c_str(), labelFontSize, kTextRight, true, labelColour,
                     &labelBitmap2);
    }
    setDirty(false);
}

CMouseEventResult nTTLabelledKickButton::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (!active) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return nTTKickButton::onMouseDown(where, buttons);
}
