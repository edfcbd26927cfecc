#include "widgets/SliderTooltip.h"

#include <cstring>

#include "editor/CDIB.h"
#include "editor/EditorGlobals.h"
#include "widgets/DrawingServices.h"

SliderTooltip::SliderTooltip(const CRect& size, CControlListener* listener, VGEditor* editor,
                             TrueTypeFont* font)
    : CNameTTText(size, listener, -1, editor, font, kTextCentre,
                  std::int32_t(standardTextSize.load()), 0xFF8BAFC6u, false, 1.0, 0.1, 0x2E6288u,
                  0.0f, 0, true),
      pendingRect(size) {
    setDisabled(true);
    setTextColour(0xFFFFFFFFu);
    setDirty();
    setVisible(false);
}

SliderTooltip::~SliderTooltip() {
    delete backgroundImage;
}

void SliderTooltip::setViewSize(const CRect& rect, bool invalidate) {
    pendingRect = rect;
    resizePending = true;
    // The frame redraws only what is invalid: the old place and the new one must be, or a box
    // that starts empty would never get the draw that applies its rectangle.
    if (invalidate) {
        invalid();
        invalidRect(rect);
    }
    setDirty();
}

bool SliderTooltip::checkUpdate(const CRect& update) const {
    return resizePending || update.rectOverlap(size);
}

void SliderTooltip::draw(CDrawContext* context) {
    if (resizePending) {
        resizePending = false;
        delete backgroundImage;
        backgroundImage = nullptr;
        // The old place and the new one both need drawing.
        CNameTTText::setViewSize(pendingRect, true);
    }
    if (size.width() <= 0 || size.height() <= 0) return;
    if (!backgroundImage)
        backgroundImage = createRoundedFrameBitmap(context, float(size.width()),
                                                   float(size.height()), 0.0f, 0u, 0xFFFFFFFFu, 3);
    if (backgroundImage) backgroundImage->draw(context, size);
    const float fontSize = float(textSize);
    const CRect band(size.left + margin, size.top, size.right, size.top + margin + fontSize);
    ::drawText(context, band, font, text, fontSize, kTextCentre, true, numberColour, &numberSlot);
    setDirty(false);
}

bool SliderTooltip::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "SliderTooltip") == 0) || CControl::isTypeOf(name);
}
