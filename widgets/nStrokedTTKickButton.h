#pragma once
// A text kick button on a filled and outlined box. It can report its value at the press instead
// of the release, and a right click can act under a second tag (the tag goes back to the
// button's own after the release). A resize waits for the next draw.

#include <cstdint>
#include <memory>

#include "widgets/nKickButton.h"

class nStrokedTTKickButton : public nTTKickButton {
public:
    // textColour 0xAARRGGBB (alpha 0 is opaque); strokeColour and fillColour kit colour words
    // 0xAABBGGRR (opaque); textOffset is added to the text rectangle's bottom; rightClickTag -1
    // for none. Off colour 0x26282B, text centred.
    nStrokedTTKickButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                         const TrueTypeFont* font, const char* text, std::uint32_t textColour,
                         std::uint32_t strokeColour, std::uint32_t fillColour,
                         std::int32_t textOffset, std::int32_t rightClickTag, float fontSize,
                         bool sendValueOnClick);
    ~nStrokedTTKickButton() override;

    // Applies a pending size first. A view of height 1 or less has no face (its height would be
    // the view's minus 1) and draws its text alone.
    void draw(CDrawContext* context) override;
    // True while a size waits for the draw.
    bool checkUpdate(const CRect& update) const override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    // Stores the size for the next draw.
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    // The pending size (the view's size once drawn).
    const CRect& getViewSize() const { return pendingRect; }
    CRect& getViewSize(CRect& rect) const { return rect = pendingRect; }

    std::uint32_t getStrokeColour() const { return strokeColour; }
    std::uint32_t getFillColour() const { return fillColour; }
    std::int32_t getTextOffset() const { return textOffset; }
    std::int32_t getRightClickTag() const { return rightClickTag; }
    std::int32_t getNormalTag() const { return normalTag; }
    bool getSendValueOnClick() const { return sendValueOnClick; }
    std::int32_t getCornerFlags() const { return cornerFlags; }
    bool isSizePending() const { return sizePending; }

private:
    // The right button counts as the left one while a right-click tag is set.
    std::int32_t asLeft(std::int32_t buttons) const;

    std::unique_ptr<CDIB> faceBitmap;
    std::int32_t cornerFlags = 3;
    std::uint32_t strokeColour;
    std::uint32_t fillColour;
    std::int32_t textOffset;
    bool sizePending = false;
    bool sendValueOnClick;
    CRect pendingRect;
    std::int32_t rightClickTag;
    std::int32_t normalTag;
};
