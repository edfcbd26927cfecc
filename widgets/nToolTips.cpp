/*
 * Stores a text or a layer count as a string and marks the bar dirty; the picture is made later,
 * in draw. Draw builds the round icon bitmap once, while the glyph and the text go through
 * drawText, each with a label cache slot of its own. The destructor has to hand both slots back.
 */
#include "widgets/nToolTips.h"

#include <string>

#include "editor/CDIB.h"
#include "editor/EditorGlobals.h"
#include "editor/StaticTextLabelCache.h"
#include "kit/gui/CDrawContext.h"
#include "widgets/DrawingServices.h"
#include "widgets/TextFit.h"

namespace {

// The help icon's glyph (U+F129) in the icon font.
constexpr const char* kInfoGlyph = "\xEF\x84\xA9";

}  // namespace

nToolTips::nToolTips(const CRect& size, std::int32_t tag, const TrueTypeFont* font)
    : CStaticTextLabel(size, "Tooltips", font, 0, static_cast<std::int32_t>(largeTextSize.load()),
                       kCountColour) {
    setTag(tag);
}

nToolTips::~nToolTips() {
    delete iconBitmap;
    iconBitmap = nullptr;
    auto& cache = StaticTextLabelCache::instance();
    // One lock covers both releases, so no other user of the cache gets in between them.
    std::lock_guard<StaticTextLabelCache> hold(cache);
    cache.release(textSlot);
    cache.release(iconSlot);
    textSlot = iconSlot = nullptr;
}

void nToolTips::setText(const char* text) {
    textBuffer = cutOnCharacter(text, kMaxTextBytes);
    setDirty(true);
}

void nToolTips::showLayerCount(int count) {
    // 361 gives "361/361" still in kCountColour; 362 is the first count shown in kFullCountColour.
    textBuffer = std::to_string(count) + "/361";
    setColour(count < kLayerLimit ? kCountColour : kFullCountColour);
    setDirty(true);
}

void nToolTips::draw(CDrawContext* context) {
    // Made here since it needs a context, and kept for later draws; radius 9.5 is half of 19,
    // which makes the box a circle.
    if (!iconBitmap)
        iconBitmap = createRoundedBoxBitmap(context, 19.0f, 19.0f, 9.5f,
                                            static_cast<std::uint32_t>(iconColour), 0u, 0, 0.0f);
    CRect r(size.left + 4.0f, size.top, size.right - 4.0f, size.bottom - 4.0f);
    r.normalize();
    if (boxed) {
        context->setFillColor(CColor(3, 3, 3, 255));
        context->setFrameColor(CColor(21, 26, 30, 255));
        context->drawRect(r, kDrawFilledAndStroked);
    }
    CRect textRect = r;
    std::int32_t align = textAlignment;
    if (showIcon) {
        const CRect icon(r.left + 3.0f, r.top + 3.0f, r.left + 22.0f, r.top + 22.0f);
        if (iconBitmap) context->drawBitmap(*iconBitmap, icon);
        drawText(context, CRect(icon.left + 1.0f, icon.top - 1.0f, icon.right, icon.bottom), font,
                 kInfoGlyph, 12.0f, kTextCentre, true, 0x151A1Eu, &iconSlot);
        // The icon spans 7 to 26 from the bar's left edge, so the text starts at 34.
        textRect = CRect(icon.right + 8.0f, icon.top - 1.0f, size.right - 5.0f, icon.bottom - 2.0f);
        align = kTextLeft;
    }
    drawText(context, textRect, font, textBuffer.c_str(), static_cast<float>(fontSize), align, true,
             colour, &textSlot);
    setDirty(false);
}

CView* nToolTips::newCopy() const {
    // The copy's bitmap and cache slots stay null until it draws for itself; sharing the pointers
    // would release them twice.
    auto* copy = new nToolTips(size, getTag(), font);
    copy->copyLabelFields(*this);
    copy->textBuffer = textBuffer;
    copy->iconColour = iconColour;
    copy->textAlignment = textAlignment;
    copy->boxed = boxed;
    copy->showIcon = showIcon;
    return copy;
}

void nToolTips::setShowIcon(bool on) {
    showIcon = on;
    setDirty(true);
}

void nToolTips::setTextAlignment(std::int32_t value) {
    textAlignment = value;
    setDirty(true);
}

void nToolTips::setBoxed(bool on) {
    boxed = on;
    setDirty(true);
}
