#pragma once
// The framework's option menu: a kit option menu that draws the chosen entry's title (or the
// editor's value text of its tag) in a TrueType font, in the disabled, MIDI-learn and linked
// colours, optionally followed by the menu glyph, shortened with an ellipsis when it does not fit
// (the mouseover tooltip is offered then), and that steps through its entries with the wheel.
//
// Colours are 0xAARRGGBB (an alpha byte of 0 is opaque). Drawing and events run under the
// frame's view lock; the refresh request is atomic because values may be set while the OpenGL
// render thread draws.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "faces/CHighlightControl.h"
#include "faces/nCanDisable.h"
#include "faces/nCanLink.h"
#include "faces/nCanMIDILearn.h"
#include "faces/nCanMouseoverTooltip.h"
#include "kit/gui/COptionMenu.h"

class CDIB;
class VGEditor;
struct TrueTypeFont;

// The text as it fits in width pixels at the font and size: the text itself when it fits (or
// width is not positive), else the longest shortening copyTextWithEllipsis gives for the counts
// n - 1, n - 2, ... (n characters) that fits, down to the bare ellipsis. shortened tells which.
std::string fitTextToWidth(const TrueTypeFont* font, float size, const char* text, float width,
                           bool& shortened);

class nOptionMenu : public COptionMenu,
                    public CHighlightControl,
                    public nCanDisable,
                    public nCanMIDILearn,
                    public nCanLink,
                    public nCanMouseoverTooltip {
public:
    static constexpr std::uint32_t kMIDILearnColour = 0x489660;
    static constexpr std::uint32_t kLinkedColour = 0x858132;
    static constexpr std::size_t kDisplayTextBytes = 256;

    // fontSize is truncated to whole pixels. alignment: 0 left, 1 centre, 2 right.
    nOptionMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                const TrueTypeFont* font, std::int32_t alignment, std::uint32_t colour,
                float fontSize, std::int32_t style, VGEditor* editor, std::uint32_t disabledColour,
                std::uint32_t glyphColour, bool showGlyph);
    ~nOptionMenu() override;

    void draw(CDrawContext* context) override;
    // Disabled: handled, nothing opens (3); otherwise the kit's pop-up.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // One entry per step, over separators, stopping at the first and last entry; inside a
    // wheel-edit gesture when there is a listener. Disabled: false; no entries: nothing.
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    // The kit's, then a refresh of the fitted text at the next draw.
    void setValue(float value) override;

    void setDisabled(bool on) override;
    void setMIDILearn(bool on) override;
    void setLinked(bool on) override;
    bool hasMouseoverTooltip() override { return shortened != 0; }
    int getTooltipTag() override { return getTag(); }
    bool isTypeOf(const char* name) const override;

    // The owner turns fitting on: the chosen entry's title, shortened to the width when drawn.
    void showCurrentEntryTitle() { turnFittingOn(false); }
    // The owner turns fitting on with the editor's value text of the tag (its compact form)
    // instead of the title; without an editor the title is shown.
    void showEditorText() { turnFittingOn(true); }

    // What the menu shows once drawn with fitting on (empty before that or with fitting off).
    const char* getDisplayText() const { return displayText ? displayText.get() : ""; }
    bool isFitting() const { return fitText != 0; }
    const TrueTypeFont* getTrueTypeFont() const { return font; }
    std::int32_t getAlignment() const { return alignment; }
    std::uint32_t getColour() const { return colour; }
    std::uint32_t getDisabledColour() const { return disabledColour; }
    std::uint32_t getGlyphColour() const { return glyphColour; }
    std::int32_t getTextSize() const { return fontSize; }
    bool getShowGlyph() const { return showGlyph != 0; }
    VGEditor* getEditor() const { return editor; }

protected:
    void turnFittingOn(bool fromEditor);
    // The colour of the text in the current state.
    std::uint32_t textColour() const;
    // The chosen entry's title, or "" when none is chosen.
    const char* currentTitle() const;

    const TrueTypeFont* font;
    CDIB* textSlot = nullptr;
    CDIB* glyphSlot = nullptr;
    std::uint32_t colour;
    std::uint32_t disabledColour;
    std::uint32_t glyphColour;
    std::int32_t alignment;
    std::int32_t fontSize;
    std::atomic<bool> refreshRequest{false};
    std::unique_ptr<char[]> displayText;
    std::uint8_t fitText = 0;
    std::uint8_t shortened = 0;
    std::uint8_t textFromEditor = 0;
    std::uint8_t showGlyph;
    VGEditor* editor;
};

// Fixed filter-slope entries "6 dB/Oct" to "48 dB/Oct", drawn as the number and the unit in two
// colours.
class nOptionMenuFilterSlope : public nOptionMenu {
public:
    static constexpr std::uint32_t kNumberColour = 0x5785A6;
    static constexpr std::uint32_t kUnitColour = 0x2E6288;
    static constexpr std::uint32_t kDisabledColour = 0x8B3A0F;

    // The two ignored arguments keep the factory's call shape.
    nOptionMenuFilterSlope(const CRect& size, CControlListener* listener, std::int32_t tag,
                           const TrueTypeFont* font, std::int32_t ignored1, std::int32_t ignored2,
                           float fontSize);
    ~nOptionMenuFilterSlope() override;

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;

private:
    CDIB* unitSlot = nullptr;
};
