#pragma once
// The link selector on a tiled face: a left click steps its value 0 -> 1 -> 2 -> 1 -> 2 ...
// and reports each step under the link tag; with the link on, a right click opens its menu. It
// shows one of three state texts (for the values 0, 1 and 2) in the menu colours.

#include <array>
#include <cstdint>
#include <string>

#include "kit/gui/COptionMenu.h"
#include "widgets/nTiledButton.h"

class nLinkButton : public COptionMenu, public nTiledButton {
public:
    // The state texts are copied (null gives an empty text).
    nLinkButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                std::int32_t linkTag, const CDIB* strip, const TrueTypeFont* font,
                const char* offText, const char* text1, const char* text2);
    ~nLinkButton() override;

    // The closed face, then the state text of the value (below 0 the first, 3 and above the
    // second) centred in (left + 2, top, right, bottom - 2).
    void draw(CDrawContext* context) override;
    // Right button or Apple with the value not 0: the menu opens. Otherwise 2 without the left
    // button; a left press steps the value, reports it under linkTag (the own tag is restored)
    // and answers 3.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // Stores the value and marks the view for a redraw (the menu's entry is left alone).
    void setValue(float value) override;

    std::int32_t getLinkTag() const { return linkTag; }
    const std::string& getStateText(int index) const { return stateTexts.at(std::size_t(index)); }

private:
    std::int32_t linkTag;
    std::array<std::string, 3> stateTexts;
};
