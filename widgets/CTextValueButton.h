#pragma once
// On/off buttons that show a text: a click or any wheel step toggles the value between 0 and 1,
// and the text, its colour or a second text shows the state.
//
// - CTextValueButton: an off text and an optional on text in state colours, with an optional
//   mode in which a click switches off and the next click brings the old value back.
// - nBypassButton: a glyph on a background whose colour differs between on and off.
// - nLinkIconButton: the link glyph in a linked or an unlinked colour.
// - CTextValueKickButton: on only while pressed with the pointer inside.
// - CDashSeparatedTextValueButton: "prefix first : second" with the chosen side highlighted.
//
// Text colours are 0xAARRGGBB (an alpha byte of 0 is opaque); background colours are the kit's
// 0xAABBGGRR words. Every text comes from the label cache, one slot per drawn text and state,
// given back when the button is destroyed. A view without width or height draws nothing.
//
// Threads: everything, drawing included, runs under the frame's view-tree lock.

#include <cstdint>
#include <optional>
#include <string>

#include "faces/CHighlightControl.h"
#include "faces/nCanDisable.h"
#include "faces/nCanLink.h"
#include "faces/nCanMIDILearn.h"
#include "kit/gui/CControl.h"

class CDIB;
struct TrueTypeFont;

class CTextValueButton : public CControl,
                         public CHighlightControl,
                         public nCanDisable,
                         public nCanMIDILearn,
                         public nCanLink {
public:
    // Texts are copied; null means none. alignment 0 left, 1 centred, 2 right. The off colour is
    // onColour unless dualColour is set; then 0x848484 when bright, else otherColour.
    CTextValueButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                     const char* text, const char* onText, const TrueTypeFont* font, bool bright,
                     std::int32_t xOffset, std::int32_t alignment, std::uint32_t onColour,
                     bool dualColour, bool toggleOff, std::uint32_t otherColour);
    // Gives both label slots back to the cache (under its lock).
    ~CTextValueButton() override;
    CTextValueButton(const CTextValueButton&) = delete;
    CTextValueButton& operator=(const CTextValueButton&) = delete;

    // The on text while the value is not 0 (when there is one), else the off text, in the
    // view rectangle moved right by xOffset, vertically centred, at the standard text size.
    // Colour: disabled 0x8B3A0F, MIDI learn 0x489660 on / 0x2F613E off, linked 0x858132, else
    // the on or off colour.
    void draw(CDrawContext* context) override;
    // Left button: toggles (or, in toggle-off mode, switches to the target, 1 with Alt and 0
    // without, and from the target back to the remembered value) inside one edit gesture with
    // one report. 3 while disabled, 2 without the left button, else 3.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // Any step, either way and of any size, toggles once inside the wheel gesture. False while
    // disabled.
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    using CControl::onWheel;
    bool isTypeOf(const char* name) const override;
    // The same settings and state, its own copies of the texts, empty label slots.
    CView* newCopy() const override;

    // Store the flag and redraw.
    void setDisabled(bool on) override;
    void setMIDILearn(bool on) override;
    void setLinked(bool on) override;

    // Null when the button has no such text.
    const char* getText() const { return text ? text->c_str() : nullptr; }
    const char* getOnText() const { return onText ? onText->c_str() : nullptr; }
    const TrueTypeFont* getFont() const { return font; }
    std::int32_t getAlignment() const { return alignment; }
    std::uint32_t getOnColour() const { return onColour; }
    std::uint32_t getOffColour() const { return offColour; }
    // Store only; the caller redraws.
    void setOnColour(std::uint32_t value) { onColour = value; }
    void setOffColour(std::uint32_t value) { offColour = value; }
    std::int32_t getXOffset() const { return xOffset; }
    bool getToggleOff() const { return toggleOff; }
    float getRememberedValue() const { return rememberedValue; }
    // The label slots of the off and on state (null until drawn through the cache).
    CDIB* getOffLabelSlot() const { return offLabelBitmap; }
    CDIB* getOnLabelSlot() const { return onLabelBitmap; }

protected:
    // The text of the current state (null for none).
    const char* stateText() const;
    // Copies the value, range, default, flags and toggle-off memory into a new copy.
    void copyStateTo(CTextValueButton& copy) const;
    // Marks the view for redrawing after a value change from the mouse or the wheel.
    void valueMoved();

    std::optional<std::string> text;
    std::optional<std::string> onText;
    const TrueTypeFont* font;
    std::int32_t alignment;
    std::uint32_t onColour;
    std::uint32_t offColour;
    std::int32_t xOffset;
    CDIB* offLabelBitmap = nullptr;
    CDIB* onLabelBitmap = nullptr;
    bool toggleOff;
    float rememberedValue = 1.0f;
};

// The table rows' on/off cell: the glyph U+0104, centred, on a background filled with
// onBackground while on and offBackground while off (either only when its alpha is not 0), or
// 0xff1d4a4c while linked.
class nBypassButton : public CTextValueButton {
public:
    // Text colours 0xAARRGGBB; backgrounds kit colour words.
    nBypassButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                  const TrueTypeFont* font, std::int32_t fontSize, std::uint32_t onColour,
                  std::uint32_t offColour, std::uint32_t offBackground, std::uint32_t onBackground);

    // The text is 0x489660 while MIDI learn is on, else the on or off colour; the disabled and
    // linked text colours are not used.
    void draw(CDrawContext* context) override;
    CView* newCopy() const override;

    std::uint32_t getOffBackground() const { return offBackground; }
    std::uint32_t getOnBackground() const { return onBackground; }
    std::int32_t getFontSize() const { return fontSize; }

private:
    std::uint32_t offBackground;
    std::uint32_t onBackground;
    std::int32_t fontSize;
};

// The link glyph U+0103, centred, at 16 points: linkedColour while the value is not 0,
// unlinkedColour while it is 0.
class nLinkIconButton : public CTextValueButton {
public:
    nLinkIconButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                    const TrueTypeFont* font, std::uint32_t linkedColour,
                    std::uint32_t unlinkedColour);

    void draw(CDrawContext* context) override;
    CView* newCopy() const override;

    std::uint32_t getUnlinkedColour() const { return unlinkedColour; }

private:
    std::uint32_t unlinkedColour;
};

// A momentary text button: 1 while pressed with the pointer inside, 0 outside; the release
// reports 1 (when still inside) and then 0, and closes the edit gesture the press opened.
// Colours: on 0x5785A6, off 0x848484.
class CTextValueKickButton : public CTextValueButton {
public:
    CTextValueKickButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                         const char* text, const char* onText, const TrueTypeFont* font,
                         std::int32_t alignment);

    // 3 while disabled (no gesture opens), 2 without the left button, else 1.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    CView* newCopy() const override;

private:
    // Sets the value and redraws when it changed.
    void show(float newValue);
};

// A two-choice toggle drawn as the prefix, the first choice, " : " and the second choice; the
// chosen choice and the prefix in the highlight colour (0x8B3A0F while disabled, 0x858132 while
// linked), the rest dimmed. layout 0 runs left to right from the left edge, 2 right to left from
// the right edge; any other layout draws nothing.
class CDashSeparatedTextValueButton : public CTextValueButton {
public:
    // Texts are copied; a null prefix draws none.
    CDashSeparatedTextValueButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                                  const TrueTypeFont* font, const char* prefix,
                                  const char* firstText, const char* secondText, float fontSize,
                                  std::int32_t layout);
    // Also gives the separator and prefix slots back.
    ~CDashSeparatedTextValueButton() override;

    void draw(CDrawContext* context) override;
    CView* newCopy() const override;

    const char* getPrefix() const { return getText(); }
    const char* getFirstText() const { return getOnText(); }
    const char* getSecondText() const { return secondText ? secondText->c_str() : nullptr; }
    float getFontSize() const { return fontSize; }
    std::uint32_t getHighlightColour() const { return highlightColour; }
    std::uint32_t getDimColour() const { return dimColour; }
    std::int32_t getLayout() const { return layout; }

private:
    CDIB* separatorLabelBitmap = nullptr;
    CDIB* prefixLabelBitmap = nullptr;
    std::optional<std::string> secondText;
    float fontSize;
    std::uint32_t highlightColour = 0xff8bafc6u;
    std::uint32_t dimColour = 0xff808080u;
    std::int32_t layout;
};
