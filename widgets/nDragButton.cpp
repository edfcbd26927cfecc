/*
 * Tells a click from a drag by how far the pointer travels from the press, and reports either
 * through the control's value. onMouseDown records the press point, onMouseMoved measures against
 * it and may run a whole drag before it returns, and onMouseUp handles what is left as a click.
 * The base's pressed flag links them: whichever handler finishes the press clears it and closes
 * the edit.
 */
#include "widgets/nDragButton.h"

#include <cmath>
#include <memory>

#include "editor/CDIB.h"
#include "editor/CGLContext.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CDropSource.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CViewContainer.h"

namespace {
constexpr std::uint32_t kDragTextColour = 0xFF8BAFC6u;
// A pointer that has gone no further than this from the press, on both axes, has not moved.
constexpr float kDragSlop = 3.0f;
}  // namespace

nDragButton::nDragButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                         const TrueTypeFont* font, const char* text, std::uint32_t strokeColour,
                         std::uint32_t fillColour, std::int32_t textOffset, float fontSize,
                         DragDataProvider* provider)
    : nStrokedTTKickButton(size, listener, tag, font, text, kDragTextColour, strokeColour,
                           fillColour, textOffset, -1, fontSize, false),
      provider(provider) {}

void nDragButton::draw(CDrawContext* context) {
    auto* gl = dynamic_cast<CGLContext*>(context);
    // Kept for getDragImage, which has no context of its own; until the first draw the scale is 1.
    dragScale = gl ? gl->getDrawScale() : 1.0f;
    nStrokedTTKickButton::draw(context);
}

CMouseEventResult nDragButton::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    pressPoint = where;
    return nStrokedTTKickButton::onMouseDown(where, buttons);
}

CMouseEventResult nDragButton::onMouseUp(CPoint& where, const std::int32_t& buttons) {
    pressPoint = CPoint();
    // A finished drag has already cleared pressed and called endEdit, so stopping here keeps the
    // edit from being closed twice.
    if (!pressed) return kMouseEventHandled;
    pressed = false;
    const float before = value;
    value = 0.0f;
    // The value is already 0 at this point, and the report comes before endEdit so that it falls
    // inside the edit.
    if ((buttons & kLButton) && listener && size.pointInside(where)) listener->valueChanged(this);
    if (value != before) invalid();
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult nDragButton::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    nStrokedTTKickButton::onMouseMoved(where, buttons);
    if (!pressed || value == 0.0f || !provider) return kMouseEventHandled;
    // Both axes must stay within the slop to count as still: from a press at (10, 10), a move to
    // (13, 7) does nothing, while (14, 10) starts a drag.
    if (std::fabs(where.x - pressPoint.x) <= kDragSlop &&
        std::fabs(where.y - pressPoint.y) <= kDragSlop)
        return kMouseEventHandled;

    CBitmap* image = getDragImage();
    CPoint offset;
    if (dynamic_cast<CViewContainer*>(getParentView())) {
        // The parent's origin: (0, 0) in the coordinates this view's size is in.
        CPoint origin;
        localToFrame(origin);
        offset = CPoint(-origin.x, -origin.y);
    }
    // Lifts the image by its own height. If the origin came out as (40, 20) and the image is 16
    // high, the offset is (-40, -36).
    if (image) offset.y -= image->getHeight();

    CFrame* frame = getFrame();
    if (frame) frame->setDragView(this);
    auto source = std::make_unique<CDropSource>();
    provider->provideDropData(source.get());
    if (frame && source->getCount() > 0) {
        frame->doDrag(source.get(), offset, image);
        // Set after doDrag returns, so the listener reads -1 and can tell a drag from a click's 0.
        value = -1.0f;
        if (listener) listener->valueChanged(this);
    } else {
        source.reset();
        if (frame) frame->setDragView(nullptr);
    }
    // getDragImage handed over a reference of our own, which is given up whether or not the drag
    // ran.
    if (image) image->forget();

    // The drag took the release: the press ends here.
    pressed = false;
    pressPoint = CPoint();
    const float before = value;
    value = 0.0f;
    if (value != before) invalid();
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CBitmap* nDragButton::getDragImage() {
    return createTextBitmap(font, text.c_str(), dragScale * fontSize, kDragTextColour, 0, 0.0f,
                            0.0f);
}
