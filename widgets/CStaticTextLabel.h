#pragma once
// The static texts of the editor: a one-colour caption, a title with one part in a highlight
// colour, and a caption whose text any thread may replace (taken over at the next draw). None of
// them takes the mouse. Each keeps its rendered text in the label cache (one slot per drawn part)
// and gives the slots back when destroyed.
//
// Colours are 0xAARRGGBB (alpha 0 is opaque); sizes are points.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/gui/CControl.h"

class CDIB;
class CDrawContext;
struct TrueTypeFont;

class CStaticTextLabel : public CControl {
public:
    // alignment: 0 left, 1 centre, 2 right. The text is copied. Tag -1, no listener, no
    // background. verticalOffset moves the drawing rectangle down.
    CStaticTextLabel(const CRect& size, const char* text, const TrueTypeFont* font,
                     std::int32_t alignment, std::int32_t fontSize, std::uint32_t colour,
                     float letterSpacing = 0.0f, float verticalOffset = 0.0f);
    // Gives the cache slot back (under the cache lock).
    ~CStaticTextLabel() override;

    // Nothing for a zero width or height; else the text in the view rectangle moved down by the
    // vertical offset, vertically centred.
    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    // Same fields, its own copy of the text, an empty cache slot.
    CView* newCopy() const override;

    const std::string& getText() const { return text; }
    // Replaces the text (GUI thread) and marks the label dirty.
    void setLabelText(const char* value);
    const TrueTypeFont* getFont() const { return font; }
    std::int32_t getAlignment() const { return alignment; }
    void setAlignment(std::int32_t value) { alignment = value; }
    std::int32_t getFontSize() const { return fontSize; }
    void setFontSize(std::int32_t value) { fontSize = value; }
    std::uint32_t getColour() const { return colour; }
    void setColour(std::uint32_t value) { colour = value; }
    float getLetterSpacing() const { return letterSpacing; }
    float getVerticalOffset() const { return verticalOffset; }
    // The label cache slot the text's bitmap is held in (null until drawn through the cache).
    CDIB* getCacheSlot() const { return cacheSlot; }

protected:
    // The base's text drawing without the zero-size test.
    void drawLabel(CDrawContext* context);
    // Copies every field but the cache slot, which starts empty.
    void copyLabelFields(const CStaticTextLabel& from);

    std::string text;
    const TrueTypeFont* font;
    CDIB* cacheSlot = nullptr;
    std::int32_t alignment;
    std::int32_t fontSize;
    std::uint32_t colour;
    float letterSpacing;
    float verticalOffset;
};

// A title drawn left-aligned in three parts: the text before the first occurrence of the
// highlight text, the highlight text in the highlight colour, and the rest. Without an
// occurrence the whole text is drawn in the colour.
class CTitleLabel : public CStaticTextLabel {
public:
    CTitleLabel(const CRect& size, const char* text, const char* highlightText,
                const TrueTypeFont* font, std::int32_t fontSize, std::uint32_t colour,
                std::uint32_t highlightColour);
    // Gives its three slots back.
    ~CTitleLabel() override;

    void draw(CDrawContext* context) override;
    CView* newCopy() const override;

    const std::string& getHighlightText() const { return highlightText; }
    std::int32_t getTitleFontSize() const { return titleFontSize; }
    std::uint32_t getTitleColour() const { return titleColour; }
    std::uint32_t getHighlightColour() const { return highlightColour; }
    // The slots of the part before the highlight, the highlight and the part after it.
    CDIB* getPartSlot(int index) const { return partSlots[index]; }

private:
    CDIB* partSlots[3] = {nullptr, nullptr, nullptr};
    std::string highlightText;
    std::int32_t titleFontSize;
    std::uint32_t titleColour;
    std::uint32_t highlightColour;
};

// A caption whose text may be set from any thread: setText hands a copy over atomically and the
// next draw takes it.
class QorTextLabel : public CStaticTextLabel {
public:
    QorTextLabel(const CRect& size, const char* text, const TrueTypeFont* font,
                 std::int32_t alignment, std::int32_t fontSize, std::uint32_t colour,
                 float letterSpacing = 0.0f, float verticalOffset = 0.0f);
    // Frees a text still pending.
    ~QorTextLabel() override;

    // Any thread: a copy of text replaces the pending one (which is freed). The label counts as
    // dirty while a text is pending, so no other thread writes the view's own dirty flag.
    void setText(const char* text);
    bool isDirty() const override;
    // GUI thread: clearing the flag takes a pending text over too. A frame that found the label
    // dirty has then asked for its area, and a label that is not drawn there (scrolled out of
    // its table, say) does not stay dirty and have the frame look for it at every idle.
    void setDirty(bool value = true) override;
    // Takes a pending text over, then draws as the base (also at zero size).
    void draw(CDrawContext* context) override;
    CView* newCopy() const override;

private:
    void takePendingText();

    std::atomic<std::string*> pending{nullptr};
    // While the label draws: a text handed over meanwhile stays pending for the next draw.
    bool drawing_ = false;
};

// Lines cut at each backslash (not drawn), 25 points apart from the top, drawn without the label
// cache. Takes no mouse.
class nTextDisplay : public CControl {
public:
    // The two ignored arguments are kept for the element factory's call.
    nTextDisplay(const CRect& size, std::int32_t tag, const char* text, const TrueTypeFont* font,
                 float fontSize, std::int32_t ignored1, std::int32_t ignored2,
                 std::uint32_t colour);
    ~nTextDisplay() override;

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    const std::string& getText() const { return text; }
    void setText(const char* value);
    const TrueTypeFont* getFont() const { return font; }
    void setFont(const TrueTypeFont* value);
    float getFontSize() const { return fontSize; }
    void setFontSize(float value);
    bool getCentred() const { return centred; }
    void setCentred(bool value);
    bool getVerticallyCentred() const { return verticallyCentred; }
    void setVerticallyCentred(bool value);
    std::uint32_t getColour() const { return colour; }
    void setColour(std::uint32_t value);

    // The lines the text is drawn as: cut at every backslash; a trailing backslash adds no line.
    static std::vector<std::string> splitLines(const std::string& text);

private:
    std::string text;
    const TrueTypeFont* font;
    float fontSize;
    bool centred = false;
    bool verticallyCentred = false;
    std::uint32_t colour;
    CDIB* cacheSlot = nullptr;
};

// The text of the about panel: "<product> <version>\<text>".
std::string aboutText(const char* productName, const char* version, const char* text);
