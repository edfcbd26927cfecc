#pragma once
// The kit's text renderer over the editor's TrueType fonts (editor/TrueTypeFont.h): the kit's
// texts are measured and drawn with the embedded font of the name the view gives.
//
// Fonts: an empty name, or a name without a font resource, means kDefaultFontName
// ("OpenSans-Regular"). When even that font is missing (a program linked without fonts) the
// text is measured and drawn by the box renderer, so that it still shows.
//
// Placement: the line box, from the font's ascent to its descent at that size and so `size`
// pixels high, is centred on centreY; the baseline lies on the pixel row nearest to
// (centreY - size / 2) + ascentPx(size). Horizontally the pen starts at x exactly: the glyphs
// keep their sub-pixel position.
//
// Fonts are looked up in the editors' font cache on every call, so the renderer keeps working
// after the last editor has emptied the cache (it refills on demand).

#include <string_view>

#include "kit/gui/TextRenderer.h"

class TrueTypeTextRenderer final : public TextRenderer {
public:
    float stringWidth(std::string_view utf8, std::string_view font, float size) override;
    void drawString(CBitmap& target, const TextClip& clip, float x, float centreY,
                    std::string_view utf8, std::string_view font, float size,
                    CColor colour) override;

private:
    BoxTextRenderer boxes_;
};
