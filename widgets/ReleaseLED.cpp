/*
 * Shows a zero or non-zero value as one "." glyph in one of two colours.
 */
#include "widgets/ReleaseLED.h"

#include <cstring>

#include "editor/StaticTextLabelCache.h"
#include "widgets/DrawingServices.h"

namespace {
constexpr std::uint32_t kLit = 0x8B3A0F;  // drawText colours: 0xRRGGBB, alpha 0 is opaque
constexpr std::uint32_t kDark = 0x848484;
}  // namespace

ReleaseLED::ReleaseLED(const CRect& size, CControlListener* listener, std::int32_t tag,
                       const TrueTypeFont* font)
    : CControl(size, listener, tag, nullptr), font(font) {}

ReleaseLED::~ReleaseLED() {
    // The slot was filled through drawText and belongs to the shared cache, so it is handed back
    // there, not deleted.
    StaticTextLabelCache::instance().releaseLocked(labelBitmap);
    labelBitmap = nullptr;
}

void ReleaseLED::draw(CDrawContext* context) {
    CRect rect = size;
    // Only the top of a local copy moves: the box grows by 22 pixels, its middle rises by 11, and
    // the control's own size stays as it was.
    rect.top -= 22.0f;
    drawText(context, rect, font, ".", 32.0f, kTextCentre, true, value != 0.0f ? kLit : kDark,
             &labelBitmap);
    setOldValue(value);
    setDirty(false);
}

bool ReleaseLED::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "ReleaseLED") == 0) || CControl::isTypeOf(name);
}

CView* ReleaseLED::newCopy() const {
    auto* copy = new ReleaseLED(size, listener, tag, font);
    copyControlStateTo(*copy);
    return copy;
}
