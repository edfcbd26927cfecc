/*
 * Draws a section title on a filled background and lets it act as one choice of a shared tag. A
 * click stores labelValue in value and notifies the listener; draw compares the two to pick the
 * text colour.
 */
#include "widgets/nSectionLabel.h"

#include "editor/EditorGlobals.h"
#include "kit/gui/CDrawContext.h"
#include "widgets/DrawingServices.h"

nSectionLabel::nSectionLabel(const CRect& size, CControlListener* listener, std::int32_t tag,
                             std::int32_t labelValue, const char* text, const TrueTypeFont* font,
                             std::uint32_t background)
    : CStaticTextLabel(size, text, font, 1, 12, 0x848484u),
      background(static_cast<std::uint8_t>(background >> 16),
                 static_cast<std::uint8_t>(background >> 8), static_cast<std::uint8_t>(background),
                 255),
      labelValue(labelValue) {
    // The base constructor takes neither listener nor tag, so both are set afterwards.
    setListener(listener);
    setTag(tag);
}

void nSectionLabel::draw(CDrawContext* context) {
    context->setFillColor(background);
    context->drawRect(size, kDrawFilled);
    CRect rect = size;
    // A label at the very left edge indents its text by 8 points; one starting at 40 draws from
    // 40.
    rect.offset(size.left == 0.0f ? 8.0f : 0.0f, -1.0f);
    // The exact comparison works because onMouseDown stores the same int-to-float conversion.
    const bool active = tag > 0 && value == static_cast<float>(labelValue);
    drawText(context, rect, font, text.c_str(), largeTextSize.load(), kTextLeft, true,
             static_cast<std::uint32_t>(active ? activeColour : inactiveColour), &cacheSlot);
    setDirty(false);
}

CMouseEventResult nSectionLabel::onMouseDown(CPoint&, const std::int32_t& buttons) {
    if (tag < 1 || !(buttons & kLButton)) return kMouseEventNotHandled;
    beginEdit();
    value = static_cast<float>(labelValue);
    if (listener) listener->valueChanged(this);
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CView* nSectionLabel::newCopy() const {
    // Packs the colour back into the form the constructor unpacks: 31, 46, 61 gives 0x1F2E3D.
    auto* copy =
        new nSectionLabel(size, listener, tag, labelValue, text.c_str(), font,
                          static_cast<std::uint32_t>(background.red) << 16 |
                              static_cast<std::uint32_t>(background.green) << 8 | background.blue);
    copy->setValue(value);
    return copy;
}
