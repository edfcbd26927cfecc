/*
 * Lets one float decide whether a rectangle over the editor is painted and whether it takes
 * clicks. setValue stores the number and matches visibility to it, and draw and hitTest test the
 * same number again, so an unset veil neither paints nor catches a click. A press that closes the
 * veil goes back through setValue before the listener hears of it. The overlay reuses this state
 * but replaces the drawing and the click rules.
 */
#include "widgets/nDarken.h"

#include <cstring>

#include "editor/CGLContext.h"
#include "editor/StaticTextLabelCache.h"
#include "kit/gui/CDrawContext.h"
#include "widgets/DrawingServices.h"

namespace {

// Clamps before narrowing, since a bare cast would wrap: 300 would become 44, but here it gives
// 255, and -5 gives 0.
std::uint8_t byteOf(std::int32_t v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

// -- nDarken -------------------------------------------------------------------------------------

nDarken::nDarken(const CRect& size, std::int32_t tag, CControlListener* listener,
                 std::int32_t veilAlpha, std::int32_t grey, bool clickable)
    : CControl(size, listener, tag, nullptr),
      veilAlpha(veilAlpha),
      grey(grey),
      clickable(clickable ? 1 : 0) {
    if (!clickable) setMouseableArea(CRect());
    setTransparency(true);
    setVisible(false);
}

void nDarken::setValue(float v) {
    value = v;
    setVisible(v != 0.0f);
}

void nDarken::draw(CDrawContext* context) {
    if (value != 0.0f) {
        context->setFillColor(CColor(byteOf(grey), byteOf(grey), byteOf(grey), byteOf(veilAlpha)));
        fillRectBlended(context, size);
    }
    setDirty(false);
}

bool nDarken::hitTest(const CPoint& where, const std::int32_t&) {
    if (!clickable || value == 0.0f) return false;
    return size.pointInsideInclusive(where);
}

CMouseEventResult nDarken::onMouseDown(CPoint&, const std::int32_t&) {
    // The value is cleared first so that the listener reads 0 when it is called.
    setValue(0.0f);
    if (listener) listener->valueChanged(this);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool nDarken::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "nDarken") == 0) || CControl::isTypeOf(name);
}

CView* nDarken::newCopy() const {
    auto* copy = new nDarken(size, tag, listener, veilAlpha, grey, clickable != 0);
    // The constructor leaves a view hidden, so the value goes through setValue to bring the
    // visibility along with it.
    copy->setValue(value);
    return copy;
}

// -- nBypassOverlay ------------------------------------------------------------------------------

nBypassOverlay::nBypassOverlay(const CRect& size, std::int32_t tag, const TrueTypeFont* font,
                               std::uint32_t textColour, const char* text, bool clickThrough)
    : nDarken(size, tag, nullptr, 128, 128, false),
      font(font),
      textColour(textColour),
      text(text ? text : ""),
      clickThrough(clickThrough ? 1 : 0) {
    // The base was built as not clickable and emptied the mouseable area, so an overlay that must
    // swallow clicks puts the full area back.
    if (!clickThrough) setMouseableArea(size);
}

nBypassOverlay::~nBypassOverlay() {
    // The slot was filled through the pointer handed to drawText. A copy starts with its own null
    // slot, so no two overlays release the same one.
    StaticTextLabelCache::instance().releaseLocked(textSlot);
    textSlot = nullptr;
}

void nBypassOverlay::draw(CDrawContext* context) {
    if (value != 0.0f) {
        context->setFillColor(CColor(128, 128, 128, 128));
        fillRectBlended(context, size);
        drawText(context, size, font, text.c_str(), 48.0f, kTextCentre, true, textColour,
                 &textSlot);
    }
    setDirty(false);
}

bool nBypassOverlay::hitTest(const CPoint& where, const std::int32_t&) {
    if (clickThrough || value == 0.0f) return false;
    return size.pointInsideInclusive(where);
}

CMouseEventResult nBypassOverlay::onMouseDown(CPoint&, const std::int32_t&) {
    if (value != 0.0f && !clickThrough) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    setValue(0.0f);
    if (listener) listener->valueChanged(this);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CView* nBypassOverlay::newCopy() const {
    auto* copy = new nBypassOverlay(size, tag, font, textColour, text.c_str(), clickThrough != 0);
    // The constructor passes a null listener to the base, so the copy has to be given this one's
    // separately.
    copy->setListener(listener);
    copy->setValue(value);
    return copy;
}
