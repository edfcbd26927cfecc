#pragma once
// One big centred text that fits itself to the view: drawn at the largest size from 30 down to
// 20 points at which it fits the width, else at 20 shortened with an ellipsis. While the value
// is not 0 an alternative text (when set) is shown instead. A click either reports a fixed tag
// to the listener or, when editable, a double-click opens an entry field for the text.

#include <cstdint>
#include <string>

#include "widgets/CTTText.h"

class CBigLabel : public CTTText {
public:
    static constexpr std::int32_t kLargestSize = 30;
    static constexpr std::int32_t kSmallestSize = 20;
    static constexpr std::uint32_t kColour = 0xFF848484u;
    // The most bytes a text keeps (cut before a character that would not fit whole).
    static constexpr std::size_t kMaxTextBytes = 255;

    CBigLabel(const CRect& size, CControlListener* listener, std::int32_t tag, VGEditor* editor,
              TrueTypeFont* font, bool editable = false, std::int32_t clickTag = 0);
    // Gives both cache slots back.
    ~CBigLabel() override;

    // The big text: the size that fits, and the shortened text when none does; redraws.
    void setText(const char* text) override;
    using CTTText::setText;
    // Shown while the value is not 0 (when not empty).
    void setAlternativeText(const char* text);
    // Stores the value only: the label's text is its own, not the editor's display text.
    void setValue(float value) override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    using CTTText::onWheel;
    // Takes the wheel and does nothing with it.
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    // Opens the entry field on the big text.
    void takeFocus() override;
    // Closes it; a committed entry becomes the big text.
    void looseFocus() override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    const std::string& getBigText() const { return bigText; }
    const std::string& getAlternativeText() const { return alternativeText; }
    // Empty when the big text fits at some size.
    const std::string& getShortenedText() const { return shortenedText; }
    // The size the big text is drawn at.
    std::int32_t getFittedSize() const { return textSize; }
    bool isEditable() const { return editable; }
    std::int32_t getClickTag() const { return clickTag; }
    CDIB* getSlot(bool valueNotZero) const { return valueNotZero ? slotOn : slotOff; }

private:
    const TrueTypeFont* labelFont;
    std::string bigText;
    std::string alternativeText;
    std::string shortenedText;
    CDIB* slotOff = nullptr;  // value 0
    CDIB* slotOn = nullptr;   // value not 0
    bool editable;
    std::int32_t clickTag;
};
