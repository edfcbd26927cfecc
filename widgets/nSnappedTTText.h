#pragma once
// A value text with two ways of dragging and turning the wheel:
// - free (no fine modifier, no right button): the value moves continuously by the coarse scale
//   and is reported under the second tag;
// - snapped (fine modifier or right button): the value moves in whole steps (continuously by the
//   fine scale without steps) and is reported under the control's own tag.
// The free value is the unclamped drag position kept between reports; it starts with the first
// value set and follows every change the control makes. Neither way sets the text: it follows
// when the value comes back through setValue. Edit gestures are always under the own tag.

#include "widgets/CTTText.h"

class nSnappedTTText : public CTTText {
public:
    // Centred, the standard text size, one colour (two-part off).
    nSnappedTTText(const CRect& size, CControlListener* listener, std::int32_t tag,
                   std::int32_t secondTag, VGEditor* editor, TrueTypeFont* font,
                   bool toggleWithLast, float stepSize, std::int32_t stepCount);

    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    using CTTText::onWheel;
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    // The parameter text's; the first value also becomes the free value.
    void setValue(float value) override;
    // Its own class name, "CControl" and "CView".
    bool isTypeOf(const char* name) const override;

    // The free value := the value.
    virtual void syncFreeValue() { freeValue = value; }

    float getFreeValue() const { return freeValue; }
    std::int32_t getSecondTag() const { return secondTag; }

private:
    // valueChanged to the listener while the control's tag is `reportTag`.
    void report(std::int32_t reportTag);
    float clamped(float v) const;

    float freeValue = -1.0f;  // -1: not set yet
    std::int32_t secondTag;
};
