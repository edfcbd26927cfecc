#pragma once
// A one-line text bar: an optional round help icon, then a text the editor writes into it (help
// texts, or the running layer count). The label base's size and colour are the text's.

#include <cstdint>

#include "widgets/CStaticTextLabel.h"

class nToolTips : public CStaticTextLabel {
public:
    // The most bytes of text the bar keeps (its zero byte not counted).
    static constexpr std::size_t kMaxTextBytes = 511;
    // The layer count reaches its limit at this count and is then shown in kFullCountColour.
    static constexpr int kLayerLimit = 362;
    static constexpr std::uint32_t kCountColour = 0xFF808080u;
    static constexpr std::uint32_t kFullCountColour = 0xFF78330Du;

    nToolTips(const CRect& size, std::int32_t tag, const TrueTypeFont* font);
    // Deletes the icon and gives both cache slots back.
    ~nToolTips() override;

    // Keeps at most kMaxTextBytes bytes of text, cut before a UTF-8 character that would not fit
    // whole; marks the bar dirty.
    void setText(const char* text);
    const char* getShownText() const { return textBuffer.c_str(); }

    // "<count>/361", in kCountColour below kLayerLimit and kFullCountColour from it on.
    void showLayerCount(int count);

    void draw(CDrawContext* context) override;
    CView* newCopy() const override;

    void setShowIcon(bool on);
    bool getShowIcon() const { return showIcon; }
    // Alignment of the text when no icon is shown: 0 left, 1 centre, 2 right.
    void setTextAlignment(std::int32_t value);
    std::int32_t getTextAlignment() const { return textAlignment; }
    void setBoxed(bool on);
    bool getBoxed() const { return boxed; }
    // 0xAABBGGRR (the kit's order).
    std::int32_t getIconColour() const { return iconColour; }

private:
    std::string textBuffer;
    CDIB* iconBitmap = nullptr;  // owned, made at the first draw
    CDIB* textSlot = nullptr;
    CDIB* iconSlot = nullptr;
    std::int32_t iconColour = static_cast<std::int32_t>(0xFF808080u);
    std::int32_t textAlignment = 0;
    bool boxed = false;
    bool showIcon = true;
};
