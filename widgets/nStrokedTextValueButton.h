#pragma once
// A text value button on a filled and outlined box: the page buttons of both products. Its text
// colours are the reverse of the base's (the off colour while on, the on colour while off) and
// ignore the disabled, learn and link states. While on it can mark itself with a 2-pixel green
// bar along its bottom or top edge, on every drawing path. A resize or new colours rebuild the
// face at the next draw. Threads: drawing included, under the view-tree lock.

#include <cstdint>
#include <memory>

#include "widgets/CTextValueButton.h"

class nStrokedTextValueButton : public CTextValueButton {
public:
    // strokeColour and fillColour are opaque kit colour words 0xFFBBGGRR; cornerFlags as the
    // rounded frames take them (bit 0 the top corners, bit 1 the bottom ones); textOffset is
    // added to the text rectangle's bottom; highlightBar 0 none, 1 bottom, 2 top.
    nStrokedTextValueButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                            const char* text, const char* onText, const TrueTypeFont* font,
                            std::int32_t xOffset, std::int32_t alignment, std::uint32_t onColour,
                            bool dualColour, bool toggleOff, std::int32_t cornerFlags,
                            std::int32_t textOffset, std::uint32_t strokeColour,
                            std::uint32_t fillColour, std::uint32_t otherColour,
                            std::int32_t highlightBar, std::int32_t fontSize);
    ~nStrokedTextValueButton() override;

    // Applies a pending size first; nothing while the width or height is not positive.
    void draw(CDrawContext* context) override;
    // True while a size waits for the draw.
    bool checkUpdate(const CRect& update) const override;
    // Stores the size for the next draw.
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    // The pending size (the view's size once drawn).
    const CRect& getViewSize() const { return pendingRect; }
    CRect& getViewSize(CRect& rect) const { return rect = pendingRect; }
    CView* newCopy() const override;

    // Two 0xRRGGBB colours, kept as opaque kit colour words; the face follows at the next draw.
    void setColours(std::uint32_t stroke, std::uint32_t fill);

    std::uint32_t getStrokeColour() const { return strokeColour; }
    std::uint32_t getFillColour() const { return fillColour; }
    std::int32_t getCornerFlags() const { return cornerFlags; }
    std::int32_t getTextOffset() const { return textOffset; }
    std::int32_t getFontSize() const { return fontSize; }
    std::int32_t getHighlightBar() const { return highlightBar; }
    bool isSizePending() const { return sizePending; }
    const CDIB* getFace() const { return faceBitmap.get(); }

private:
    std::unique_ptr<CDIB> faceBitmap;
    std::int32_t cornerFlags;
    std::uint32_t strokeColour;
    std::uint32_t fillColour;
    std::int32_t textOffset;
    bool sizePending = false;
    CRect pendingRect;
    std::int32_t fontSize;
    std::int32_t highlightBar;
};
