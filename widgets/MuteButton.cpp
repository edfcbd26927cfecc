/*
 * Flips value on a click and tells the listener, while entering and leaving change only hover.
 * Each handler then asks for a redraw, where draw picks the text and colour from those two states.
 */
#include "widgets/MuteButton.h"

#include "widgets/DrawingServices.h"

MuteButton::MuteButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                       const char* text, const TrueTypeFont* font)
    : CStaticTextLabel(size, text, font, kTextCentre, 10, 0x848484u) {
    setListener(listener);
    setTag(tag);
}

void MuteButton::draw(CDrawContext* context) {
    if (context) {
        const bool on = value != 0.0f;
        const char* shown = (!on && hover) ? "MUTE" : text.c_str();
        const std::uint32_t colour = (on || hover) ? 0x404040u : 0x848484u;
        drawText(context, size, font, shown, float(fontSize), alignment, true, colour, &cacheSlot);
    }
    setDirty(false);
}

CMouseEventResult MuteButton::onMouseDown(CPoint&, const std::int32_t&) {
    // This swaps 0 and 1 exactly; the new value is stored before the listener is called, so the
    // listener reads the new state.
    value = 1.0f - value;
    if (listener) listener->valueChanged(this);
    invalid();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult MuteButton::onMouseEntered(CPoint&, const std::int32_t&) {
    hover = true;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult MuteButton::onMouseExited(CPoint&, const std::int32_t&) {
    hover = false;
    setDirty(true);
    return kMouseEventHandled;
}
