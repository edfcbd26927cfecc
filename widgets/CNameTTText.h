#pragma once
// Name texts: a parameter text that shows a name rather than a number.
// - CNameTTText: one line; a name wider than the view is cut with an ellipsis, and the control
//   then offers the mouseover tooltip with the full name. Dragging, the wheel, the default click
//   and typed entry are the parameter text's.
// - CMultiLineNameTTText: the name wrapped over a fixed number of lines (broken words get a
//   hyphen, the last line an ellipsis when the name does not fit); it takes the default click
//   and the double-click entry, but a plain press starts no drag.
//
// Both fit the text at the first draw after each new value (a one-shot refresh request), not when
// the text is set: a text set through the kit's setText keeps the old fit until the next value.
// The fitted one-line text replaces the text buffer. Colours are 0xAARRGGBB.

#include <cstdint>
#include <string>
#include <vector>

#include "core/AtomicFlag.h"
#include "faces/nCanMouseoverTooltip.h"
#include "widgets/CTTText.h"

class CNameTTText : public CTTText, public nCanMouseoverTooltip {
public:
    // The parameter text's arguments; the text is never split into number and unit.
    CNameTTText(const CRect& size, CControlListener* listener, std::int32_t tag, VGEditor* editor,
                TrueTypeFont* font, std::int32_t alignment, std::int32_t fontSize,
                std::uint32_t numberColour, bool toggleWithLast, double coarseScale,
                double fineScale, std::uint32_t unitColour, float stepSize, std::int32_t stepCount,
                bool twoPart);

    // Fits the text when a refresh is due, then draws it in the number colour (MIDI-learn over
    // linked; a disabled name keeps its colour).
    void draw(CDrawContext* context) override;
    // The parameter text's press: a plain press starts its full drag (gesture, hidden pointer,
    // drag origin), so the release that ends it is always paired.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    void looseFocus() override;
    void setValue(float value) override;
    // Its own class name, "CControl" and "CView".
    bool isTypeOf(const char* name) const override;

    // Offered while the last fit had to cut the name.
    bool hasMouseoverTooltip() override { return shortened; }
    std::int32_t getTooltipTag() override { return getTag(); }

    bool isShortened() const { return shortened; }

protected:
    // Fits the text buffer to the view's width when the refresh request is taken.
    void fitWhenRequested();

    AtomicFlag refreshRequest;
    bool shortened = false;
};

class CMultiLineNameTTText : public CTTText, public nCanMouseoverTooltip {
public:
    static constexpr std::uint32_t kTextColour = 0xFF8BAFC6u;

    // Left aligned, in kTextColour; `unused` is taken and ignored. lineCount is at least 1.
    CMultiLineNameTTText(const CRect& size, CControlListener* listener, std::int32_t tag,
                         VGEditor* editor, TrueTypeFont* font, void* unused, std::int32_t fontSize,
                         std::int32_t lineCount);
    // Gives every line's label back to the cache.
    ~CMultiLineNameTTText() override;

    // Wraps when a refresh is due, then draws line i centred in band i of lineCount equal bands,
    // in the number colour (no state colours).
    void draw(CDrawContext* context) override;
    // Default click, display-mode toggle and double-click entry as the parameter text; any other
    // press is not handled (2): the name does not drag.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    void setValue(float value) override;
    // Its own class name, "CControl" and "CView".
    bool isTypeOf(const char* name) const override;

    bool hasMouseoverTooltip() override { return shortened; }
    std::int32_t getTooltipTag() override { return getTag(); }

    std::int32_t getLineCount() const { return lineCount; }
    // The lines of the last wrap.
    const std::vector<std::string>& getLines() const { return lines; }
    bool isShortened() const { return shortened; }

protected:
    // Wraps the text into at most lineCount lines `width` pixels wide.
    void wrap(float width);
    // The label of line i in the given rectangle.
    void drawLine(CDrawContext* context, std::size_t i, const CRect& rect, std::int32_t align,
                  std::uint32_t colour);

    std::int32_t lineCount;
    std::vector<std::string> lines;
    std::vector<CDIB*> lineSlots;
    AtomicFlag refreshRequest;
    bool shortened = false;
};

// The layout element "TextParam": a one-line name in the control font at the standard text size.
CNameTTText* makeTextParamElement(const CRect& size, CControlListener* listener, std::int32_t tag,
                                  VGEditor* editor, std::int32_t align);
