/*
 * Makes a static caption clickable: a press flips the value and reports it, and draw derives the
 * text colour from the value and three flags. The flag setters only store and mark the view dirty,
 * so a change shows at the next draw.
 */
#include "widgets/ToggleLabel.h"

#include "editor/CGLContext.h"
#include "kit/gui/CDrawContext.h"
#include "widgets/DrawingServices.h"

namespace {

constexpr float kTextSize = 12.0f;
// Room left of the text when the label sits on its parent's left edge.
constexpr float kLeftEdgeInset = 8.0f;

}  // namespace

ToggleLabel::ToggleLabel(const CRect& size, CControlListener* listener, std::int32_t tag,
                         const char* text, const TrueTypeFont* font, std::uint32_t background)
    : CStaticTextLabel(size, text, font, kTextLeft, std::int32_t(kTextSize), 0x2E6288u),
      background(background) {
    setListener(listener);
    setTag(tag);
}

CMouseEventResult ToggleLabel::onMouseDown(CPoint&, const std::int32_t& buttons) {
    if (disabled) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    // Flipped before the listener is called, which therefore reads the new value from the control.
    // The flip relies on a value of 0 or 1.
    setValue(1.0f - value);
    setDirty(true);
    invalid();
    if (listener) {
        beginEdit();
        listener->valueChanged(this);
        endEdit();
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void ToggleLabel::draw(CDrawContext* context) {
    if (context) {
        // The top byte is alpha, so 0x00FFFFFF fills nothing.
        if ((background >> 24) != 0) {
            context->setFillColor(CColor::fromUint32(background));
            fillRectBlended(context, size);
        }
        CRect r = size;
        // The whole rectangle shifts, not just its left edge: a label spanning 0 to 100 gets its
        // text laid out from 8 to 108.
        r.offset(size.left == 0.0f ? kLeftEdgeInset : 0.0f, -1.0f);
        // The flags override the value in the order disabled, MIDI learn, linked, so a disabled
        // and linked label shows 0x8B3A0F whether on or off. These words are 0xRRGGBB, unlike
        // background with red in its low byte.
        std::uint32_t textColour = value != 0.0f ? 0x87A7BFu : 0x2E6288u;
        if (disabled)
            textColour = 0x8B3A0Fu;
        else if (midiLearn)
            textColour = 0x489660u;
        else if (linked)
            textColour = 0x858132u;
        drawText(context, r, font, text.c_str(), kTextSize, kTextLeft, true, textColour,
                 &cacheSlot);
    }
    setDirty(false);
}

CView* ToggleLabel::newCopy() const {
    auto* copy = new ToggleLabel(size, listener, tag, text.c_str(), font, background);
    copy->copyLabelFields(*this);
    copy->setValue(value);
    copy->disabled = disabled;
    copy->midiLearn = midiLearn;
    copy->linked = linked;
    return copy;
}

void ToggleLabel::setDisabled(bool on) {
    disabled = on;
    setDirty(true);
}

void ToggleLabel::setMIDILearn(bool on) {
    midiLearn = on;
    setDirty(true);
}

void ToggleLabel::setLinked(bool on) {
    linked = on;
    setDirty(true);
}
