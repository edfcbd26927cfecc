/*
 * Draws a header band and a column of entries, and turns a left press into a selection. The
 * control's value is the selected index: onMouseDown writes it and tells the listener, setSelected
 * writes it without telling anyone, and draw reads it back to leave out that entry's face. Drawing
 * and hit testing both count in steps of kEntryHeight with the header as step 0, so they must
 * change together.
 */
#include "framework/SetupWindow.h"

#include <cmath>
#include <cstring>

#include "kit/gui/CDrawContext.h"
#include "widgets/DrawingServices.h"

namespace {
const CColor kHeaderGrey(128, 128, 128, 128);
const CColor kEntryFace(134, 166, 190, 128);
constexpr std::uint32_t kTextColour = 0xFFFFFF;  // white (an alpha byte of 0 draws opaque)
}  // namespace

SetupWindow::SetupWindow(const CRect& size, std::int32_t tag, CControlListener* listener,
                         TrueTypeFont* font)
    : CControl(size, listener, tag, nullptr), font(font) {}

void SetupWindow::draw(CDrawContext* context) {
    if (!context) return;
    // Rectangles in the view's coordinates, placed at its top-left corner.
    const auto at = [this](float left, float top, float right, float bottom) {
        return CRect(size.left + left, size.top + top, size.left + right, size.top + bottom);
    };
    const std::int32_t selected = static_cast<std::int32_t>(value);
    context->setFillColor(kHeaderGrey);
    context->drawRect(at(0, 0, kWidth, kEntryHeight), kDrawFilled);
    context->setFillColor(kEntryFace);
    for (std::int32_t k = 0; k < kEntryCount; ++k) {
        if (k == selected) continue;
        context->drawRect(
            at(0, kEntryHeight * float(k + 1) + 1, kWidth, kEntryHeight * float(k + 2) - 1),
            kDrawFilled);
    }
    // The header and the four entries end at 125; the filler band starts at 126, so it appears
    // only in a control higher than 129.
    const float restTop = kEntryHeight * kEntryCount + 26;
    const float restBottom = size.getHeight() - 3;
    if (restBottom > restTop) {
        context->setFillColor(kHeaderGrey);
        context->drawRect(at(0, restTop, kWidth, restBottom), kDrawFilled);
    }
    for (std::int32_t k = 0; k < kEntryCount; ++k)
        drawText(context,
                 at(10, kEntryHeight * float(k + 1), size.getWidth(), kEntryHeight * float(k + 2)),
                 font, entries[std::size_t(k)].c_str(), kTextSize, 0, true, kTextColour, nullptr);
    setDirty(false);
}

CMouseEventResult SetupWindow::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (!(buttons & kLButton) || !size.pointInside(where)) return kMouseEventNotHandled;
    // One is taken off for the header: 30 below the top gives floor(1.2) - 1 = 0, the first entry,
    // and 10 gives -1, which is turned away.
    const std::int32_t k =
        static_cast<std::int32_t>(std::floor((where.y - size.top) / kEntryHeight)) - 1;
    if (k < 0 || k >= kEntryCount) return kMouseEventNotHandled;
    value = float(k);
    // The value is set first, so the listener reads the new selection.
    if (listener) listener->valueChanged(this);
    setDirty(true);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void SetupWindow::setSelected(std::int32_t index) {
    value = float(index == -1 ? kEntryCount - 1 : index);
    setDirty(true);
}

bool SetupWindow::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "SetupWindow") == 0) || CControl::isTypeOf(name);
}

CView* SetupWindow::newCopy() const {
    auto* copy = new SetupWindow(size, tag, listener, font);
    copy->entries = entries;
    copyControlStateTo(*copy);
    return copy;
}
