/*
 * Draws two resize grips and turns drags into movement reports. A press stores the pointer
 * position, and each move with a button held puts the distance from the stored position into
 * value, calls the listener and stores the new position. The listener therefore has to read value
 * during valueChanged, because the next report overwrites it. The second grip sends two reports
 * per move, which the listener tells apart by the control's tag.
 */
#include "widgets/nResizeBox.h"

#include <cstring>

#include "core/FrameworkTags.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"

namespace {

// Four diagonal strokes from the left edge's foot to the right edge, 3 points apart.
void drawGrip(CDrawContext* context, const CRect& r) {
    context->setLineWidth(1.0f);
    context->setFrameColor(CColor(127, 127, 127, 255));
    // In a 12 by 12 box at the origin, d = 3 runs from (3, 12) to (12, 3) and d = 9 from (9, 12)
    // to (12, 9). The strokes are parallel only in a square box.
    for (float d : {0.0f, 3.0f, 6.0f, 9.0f}) {
        context->moveTo(CPoint(r.left + d, r.bottom));
        context->lineTo(CPoint(r.right, r.top + d));
    }
}

void setCursorOf(CFrame* frame, CCursorType type) {
    if (frame) frame->setCursor(type);
}

// Separates a drag from plain hovering, which also arrives as a move event.
bool anyButton(std::int32_t buttons) {
    return (buttons & kButtonMask) != 0;
}

}  // namespace

// -- nResizeBox ----------------------------------------------------------------------------------

nResizeBox::nResizeBox(const CRect& size, CControlListener* listener)
    : CControl(size, listener, kGUIResize, nullptr) {}

void nResizeBox::draw(CDrawContext* context) {
    // When disabled nothing is drawn, but the dirty flag is still cleared because the control is
    // up to date.
    if (!disabled) drawGrip(context, size);
    setDirty(false);
}

CMouseEventResult nResizeBox::onMouseEntered(CPoint&, const std::int32_t&) {
    setCursorOf(getFrame(), kCursorHSize);
    return kMouseEventHandled;
}

CMouseEventResult nResizeBox::onMouseExited(CPoint&, const std::int32_t&) {
    setCursorOf(getFrame(), kCursorDefault);
    return kMouseEventHandled;
}

CMouseEventResult nResizeBox::onMouseDown(CPoint& where, const std::int32_t&) {
    // This result declines the moves that would follow the press, so a disabled grip starts no
    // drag and lastX keeps its old value.
    if (disabled) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    lastX = static_cast<std::int32_t>(where.x);
    return kMouseEventHandled;
}

CMouseEventResult nResizeBox::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    if (!anyButton(buttons)) return kMouseEventHandled;
    // Pressed at 100 and moved to 104, this reports 4; a further move to 103 reports -1. The
    // listener has to add up the deltas itself.
    value = where.x - static_cast<float>(lastX);
    // The reference moves on before the listener is called, so anything the call sets off already
    // measures from the new position.
    lastX = static_cast<std::int32_t>(where.x);
    if (listener) listener->valueChanged(this);
    return kMouseEventHandled;
}

bool nResizeBox::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "nResizeBox") == 0) || CControl::isTypeOf(name);
}

CView* nResizeBox::newCopy() const {
    // The value is not copied, since it holds only the last delta.
    auto* copy = new nResizeBox(size, listener);
    copy->lastX = lastX;
    copy->disabled = disabled;
    return copy;
}

void nResizeBox::setDisabled(bool on) {
    // Repaints only on a real change, as the grip appears or vanishes with this flag.
    if (disabled == on) return;
    disabled = on;
    setDirty(true);
}

// -- nResizeBoxXY --------------------------------------------------------------------------------

nResizeBoxXY::nResizeBoxXY(const CRect& size, CControlListener* listener)
    : CControl(size, listener, kGUIResize, nullptr), secondTag(kGUIResizeY) {}

void nResizeBoxXY::draw(CDrawContext* context) {
    drawGrip(context, size);
    setDirty(false);
}

CMouseEventResult nResizeBoxXY::onMouseEntered(CPoint&, const std::int32_t&) {
    setCursorOf(getFrame(), kCursorSizeAll);
    return kMouseEventHandled;
}

CMouseEventResult nResizeBoxXY::onMouseExited(CPoint&, const std::int32_t&) {
    setCursorOf(getFrame(), kCursorDefault);
    return kMouseEventHandled;
}

CMouseEventResult nResizeBoxXY::onMouseDown(CPoint& where, const std::int32_t&) {
    lastX = static_cast<std::int32_t>(where.x);
    lastY = static_cast<std::int32_t>(where.y);
    return kMouseEventHandled;
}

CMouseEventResult nResizeBoxXY::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    if (!anyButton(buttons)) return kMouseEventHandled;
    // A move from (100, 50) to (104, 47) reports 4 under the control's own tag, then -3 under
    // secondTag. Both reports are sent even if one delta is 0. Without the restore below, the next
    // horizontal movement would go out under the vertical tag.
    const std::int32_t ownTag = tag;
    value = where.x - static_cast<float>(lastX);
    if (listener) listener->valueChanged(this);
    tag = secondTag;
    value = where.y - static_cast<float>(lastY);
    if (listener) listener->valueChanged(this);
    tag = ownTag;
    lastX = static_cast<std::int32_t>(where.x);
    lastY = static_cast<std::int32_t>(where.y);
    return kMouseEventHandled;
}

bool nResizeBoxXY::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "nResizeBoxXY") == 0) || CControl::isTypeOf(name);
}

CView* nResizeBoxXY::newCopy() const {
    auto* copy = new nResizeBoxXY(size, listener);
    copy->lastX = lastX;
    copy->lastY = lastY;
    copy->secondTag = secondTag;
    return copy;
}
