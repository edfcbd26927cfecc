/*
 * Fits a text bubble to its wrapped lines and draws it over a cached background. draw runs layout
 * only when refreshRequest has been raised; layout drops the old bitmap, wraps the text and
 * resizes the view. The bitmap is made after that, because it takes its dimensions from the new
 * size.
 */
#include "widgets/MouseoverTooltip.h"

#include <cstring>

#include "editor/CDIB.h"
#include "editor/EditorGlobals.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CFrame.h"
#include "widgets/DrawingServices.h"

MouseoverTooltip::MouseoverTooltip(const CRect& size, CControlListener* listener, VGEditor* editor,
                                   TrueTypeFont* font)
    : CMultiLineNameTTText(size, listener, -1, editor, font, nullptr,
                           std::int32_t(standardTextSize.load()), 2) {
    setDisabled(true);
    setTextColour(0xFFFFFFFFu);
    setDirty();
    setVisible(false);
}

MouseoverTooltip::~MouseoverTooltip() {
    delete backgroundImage;
}

void MouseoverTooltip::layout() {
    delete backgroundImage;
    backgroundImage = nullptr;
    CFrame* frame = getFrame();
    const CRect f = frame ? frame->getViewSize() : size;

    wrap(f.width() - 2.0f * margin);
    if (lines.empty()) return;
    CRect box(f.left, size.top, f.right, size.bottom);
    if (lines.size() == 1) {
        float lineWidth = 0.0f;
        measureText(font, float(textSize), lines.front().c_str(), &lineWidth, nullptr);
        box.right = f.left + lineWidth + 2.0f * margin;
    }
    // The bottom stays at the mouse's y.
    box.top = box.bottom - (2.0f * margin + float(textSize) * float(lines.size()));
    if (frame) {
        CPoint mouse;
        frame->getCurrentMouseLocation(mouse);
        box.offset(mouse.x, 0.0f);
        // With the frame ending at 800, a box 100 wide at mouse x 750 would end at 850, so it
        // moves left by 50.
        if (box.right > f.right) box.offset(f.right - box.right, 0.0f);
        if (box.top < f.top) box.offset(0.0f, f.top - box.top);
    }
    // The box lies inside the band the idle gave, which is being drawn already.
    setViewSize(box, false);
}

void MouseoverTooltip::draw(CDrawContext* context) {
    // Returning before testAndClear leaves the request raised, so the layout still happens once
    // the view has an area.
    if (size.width() <= 0 || size.height() <= 0) return;
    if (refreshRequest.testAndClear()) layout();
    if (lines.empty()) return;
    if (!backgroundImage)
        backgroundImage = createRoundedFrameBitmap(context, float(size.width()),
                                                   float(size.height()), 0.0f, 0u, 0xFFFFFFFFu, 3);
    if (backgroundImage) backgroundImage->draw(context, size);
    const float fontSize = float(textSize);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const CRect band(size.left + margin, size.top + fontSize * float(i), size.right,
                         size.top + margin + fontSize * float(i + 1));
        drawLine(context, i, band, alignment, numberColour);
    }
    setDirty(false);
}

bool MouseoverTooltip::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "MouseoverTooltip") == 0) || CControl::isTypeOf(name);
}
