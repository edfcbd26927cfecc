#pragma once
// A fixed bitmap font cut from a strip image: glyphs side by side in cells of cellWidth pixels,
// in the order of kGlyphSet, drawn straight into a CDIB by blending each colour channel with the
// glyph pixel's same channel as coverage.
//
// A strip 11 pixels high holds 9-pixel cells (11 rows drawn, spacing 2); any other height 7-pixel
// cells (9 rows drawn, spacing 1). Each glyph is as wide as its rightmost column with red ink.

#include <array>
#include <cstdint>

class CDIB;

class StripFont {
public:
    static constexpr const char* kGlyphSet =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.%-,+#:/";
    static constexpr int kGlyphSetSize = 70;
    static constexpr std::uint8_t kNoGlyph = 255;

    // The font refers to the strip without owning it; the strip must outlive the font. A null
    // strip or one without pixels gives a font that draws nothing.
    explicit StripFont(const CDIB* strip);

    // Draws one character with its top-left at (x, y) and returns how far x advances: the
    // glyph's width (the cell's in fixed-width mode) plus spacing, spaceWidth plus spacing for a
    // space, 0 for a character without a glyph or an x right of the image. colour is 0xRRGGBB
    // (blue in bits 0-7, the pixel word's order); opacity 0-1. Each colour channel v of a
    // target pixel becomes int(glyph channel x opacity / 255 x (colour channel - v) + v); alpha
    // is left alone. Parts outside the target are skipped.
    int drawChar(CDIB* target, int x, int y, unsigned char character, std::uint32_t colour,
                 float opacity) const;

    // Draws a zero-terminated text left to right from (x, y), the top row of the glyphs.
    // colour is a kit colour (red in bits 0-7).
    void drawString(CDIB* target, int x, int y, const char* text, std::uint32_t colour,
                    float opacity) const;

    // Width of a text in pixels: spaceWidth + spacing per space, glyph width (cell width in
    // fixed-width mode) + spacing per character with a glyph, 0 for any other character.
    int getStringWidth(const char* text) const;

    int getCellWidth() const { return cellWidth_; }
    int getGlyphRows() const { return glyphRows_; }
    int getSpacing() const { return spacing_; }
    int getSpaceWidth() const { return spaceWidth_; }
    void setSpaceWidth(int width) { spaceWidth_ = width; }
    bool getFixedWidth() const { return fixedWidth_; }
    void setFixedWidth(bool fixed) { fixedWidth_ = fixed; }
    int getGlyphCount() const { return glyphCount_; }
    // Glyph index of a character, kNoGlyph when it has none.
    std::uint8_t glyphIndex(unsigned char character) const { return map_[character]; }
    // Width of a glyph by index; 0 for an index without a glyph.
    int glyphWidth(int index) const;

private:
    const CDIB* strip_ = nullptr;
    int cellWidth_ = 7;
    int glyphRows_ = 9;
    int spacing_ = 1;
    int spaceWidth_ = 3;
    bool fixedWidth_ = false;
    int glyphCount_ = 0;
    std::array<std::uint8_t, 256> map_{};
    std::array<std::uint8_t, kGlyphSetSize> widths_{};
};
