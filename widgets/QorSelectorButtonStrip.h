#pragma once
// A row of equal text buttons; the value is the index of the lit button (0 .. count - 1), not a
// normalised value. A new size is only stored until the next draw, which applies it and
// rebuilds both button faces.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/gui/CControl.h"

class CDIB;
struct TrueTypeFont;

class QorSelectorButtonStrip : public CControl {
public:
    // labels: the button labels separated by backslash-n (null for none); missing labels are
    // empty, labels beyond buttonCount are dropped. Colours 0xAARRGGBB. highlightMode: -1 no bar,
    // 1 a bar along the top of the lit button, any other value along its bottom.
    // labelOffset: points the labels move down.
    QorSelectorButtonStrip(const CRect& size, CControlListener* listener, std::int32_t tag,
                           std::int32_t buttonCount, const char* labels, const TrueTypeFont* font,
                           std::uint32_t onTextColour, std::uint32_t offTextColour,
                           std::uint32_t offFaceColour, std::int32_t highlightMode,
                           std::int32_t fontSize, float labelOffset, std::uint32_t onFaceColour);
    ~QorSelectorButtonStrip() override;
    QorSelectorButtonStrip(const QorSelectorButtonStrip&) = delete;
    QorSelectorButtonStrip& operator=(const QorSelectorButtonStrip&) = delete;

    void draw(CDrawContext* context) override;
    // True while a size is pending, else when the update meets the view (edges included).
    bool checkUpdate(const CRect& update) const override;
    // A left press lights the button under the pointer (2 for other buttons, or for a strip
    // without width or buttons).
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // Stores the size for the next draw.
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    // The size given last, applied or not.
    const CRect& getViewSize() const { return pendingSize; }
    CRect& getViewSize(CRect& rect) const { return rect = pendingSize; }
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    std::int32_t getButtonCount() const { return buttonCount; }
    const std::vector<std::string>& getLabels() const { return labels; }
    std::int32_t getFontSize() const { return fontSize; }
    std::uint32_t getOnTextColour() const { return onTextColour; }
    std::uint32_t getOffTextColour() const { return offTextColour; }
    std::uint32_t getOffFaceColour() const { return offFaceColour; }
    std::uint32_t getOnFaceColour() const { return onFaceColour; }
    std::int32_t getHighlightMode() const { return highlightMode; }
    float getLabelOffset() const { return labelOffset; }
    const TrueTypeFont* getFont() const { return font; }
    bool isSizePending() const { return sizePending; }
    CDIB* getOffFace() const { return offFace.get(); }
    CDIB* getOnFace() const { return onFace.get(); }

    // A face colour 0xAARRGGBB as the opaque kit-order (red in the low byte) word the rounded
    // face bitmaps read.
    static std::uint32_t faceFill(std::uint32_t colour);

private:
    std::unique_ptr<CDIB> offFace;
    std::unique_ptr<CDIB> onFace;
    std::vector<CDIB*> labelBitmaps;
    std::int32_t buttonCount;
    std::int32_t fontSize;
    std::uint32_t onTextColour;
    std::uint32_t offTextColour;
    std::uint32_t offFaceColour;
    std::uint32_t onFaceColour;
    std::int32_t highlightMode;
    bool sizePending = false;
    CRect pendingSize;
    std::vector<std::string> labels;
    const TrueTypeFont* font;
    float labelOffset;
};
