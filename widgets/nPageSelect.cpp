/*
 * Turns a left press, drag and release over a rectangle into a page choice reported through the
 * listener. The press saves the current value, moves switch between the page number and that saved
 * value as the pointer crosses the edge, and the release reports whichever is set. The handlers
 * share valueBeforePress, so a move relies on an earlier press having filled it. The logo variant
 * changes only painting and copying.
 */
#include "widgets/nPageSelect.h"

#include <cstring>

#include "editor/CDIB.h"
#include "editor/CGLContext.h"

// ---- nPageSelect ---------------------------------------------------------------------------

nPageSelect::nPageSelect(const CRect& size, CControlListener* listener, std::int32_t tag,
                         std::int32_t pageNumber)
    : CControl(size, listener, tag, nullptr), pageNumber(pageNumber) {}

void nPageSelect::draw(CDrawContext* /*context*/) {
    setOldValue(value);
    setDirty(false);
}

CMouseEventResult nPageSelect::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    valueBeforePress = value;
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    if (size.pointInside(where)) value = float(pageNumber);
    return kMouseEventHandled;
}

CMouseEventResult nPageSelect::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    value = size.pointInside(where) ? float(pageNumber) : valueBeforePress;
    return kMouseEventHandled;
}

CMouseEventResult nPageSelect::onMouseUp(CPoint& /*where*/, const std::int32_t& /*buttons*/) {
    // Also called when the pointer was released outside, so a call alone does not mean this page
    // was chosen.
    if (listener) listener->valueChanged(this);
    return kMouseEventHandled;
}

bool nPageSelect::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "nPageSelect") == 0) || CControl::isTypeOf(name);
}

void nPageSelect::copyInto(nPageSelect& copy) const {
    copyControlStateTo(copy);
    copy.valueBeforePress = valueBeforePress;
}

CView* nPageSelect::newCopy() const {
    // pageNumber goes in through the constructor, which is why copyInto leaves it out.
    auto* copy = new nPageSelect(size, listener, tag, pageNumber);
    copyInto(*copy);
    return copy;
}

// ---- nLogo ---------------------------------------------------------------------------------

nLogo::nLogo(const CRect& size, CControlListener* listener, std::int32_t tag,
             std::int32_t pageNumber, CDIB* normalBitmap, CDIB* hiResBitmap)
    : nPageSelect(size, listener, tag, pageNumber),
      normalBitmap(normalBitmap),
      hiResBitmap(hiResBitmap) {
    // Changes the shared bitmap itself; newCopy runs this again with the same 2.
    if (hiResBitmap) hiResBitmap->setScale(2.0f);
}

void nLogo::draw(CDrawContext* context) {
    if (context) {
        const auto* gl = dynamic_cast<const CGLContext*>(context);
        const bool noNormal = !normalBitmap || !normalBitmap->hasPixels();
        CDIB* bitmap = (gl && gl->getPixelScale() != 1.0f) || noNormal ? hiResBitmap : normalBitmap;
        // The fallback can be null too, when neither bitmap was given.
        if (bitmap) bitmap->draw(context, size, CPoint(0, 0));
    }
    nPageSelect::draw(context);
}

CView* nLogo::newCopy() const {
    auto* copy = new nLogo(size, listener, tag, pageNumber, normalBitmap, hiResBitmap);
    copyInto(*copy);
    return copy;
}
