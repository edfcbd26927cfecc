#pragma once
// Glyph atlases of the OpenGL path: the characters 32 to 127 of one TrueType font at one pixel
// size baked into one texture (BakedFont), or cut from a bitmap strip of fixed cells
// (BakedPixelFont). A baked font and its texture belong to the GL context current when it was
// made; it is made, drawn and deleted only with that context current.
//
// In the atlas the characters '$', '~' and 127 are U+2022 (bullet), U+2190 and U+2192 (arrows).

#include <array>
#include <cstdint>
#include <vector>

#include "kit/gui/GuiTypes.h"

struct TrueTypeFont;
class CBitmap;

struct BakedGlyph {
    std::int32_t glyph = 0;                        // glyph index in the font (0 for a pixel font)
    std::uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // atlas box in texels
    float xOffset = 0.0f;  // box's top-left corner relative to the pen on the baseline
    float yOffset = 0.0f;
    float xAdvance = 0.0f;
};

class BakedFont {
public:
    static constexpr int kFirstChar = 32;
    static constexpr int kCharCount = 96;  // 32 to 127

    // Bakes the font at pixelSize x oversampling into a new texture (needs a current GL
    // context). A null font gives an empty font: no glyphs, no texture.
    BakedFont(const TrueTypeFont* font, float pixelSize, float oversampling);
    // Deletes the texture (with the owning context current).
    virtual ~BakedFont();
    BakedFont(const BakedFont&) = delete;
    BakedFont& operator=(const BakedFont&) = delete;

    // Draws the text's bytes 32 to 127 (others skipped without advancing) with the current GL
    // colour, (x, y) the top-left of the line in device pixels, clipped to clip (device pixels)
    // unless noClip. z, zScale: the depth along the line; scaleX, scaleY stretch the glyphs.
    void drawString(float x, float y, const char* text, const CRect& clip, bool noClip, float z,
                    float scaleX, float scaleY, float zScale) const;
    // The quads drawString draws, appended: three coordinates a corner (x, y, z), two texture
    // coordinates a corner, each quad's corners from its top-left clockwise. Nothing without a
    // texture.
    void stringQuads(float x, float y, const char* text, const CRect& clip, bool noClip, float z,
                     float scaleX, float scaleY, float zScale, std::vector<float>& vertices,
                     std::vector<float>& texCoords) const;
    // Width (and height) of the text in device pixels; either output may be null.
    virtual std::int32_t getStringWidth(const char* text, std::int32_t* width,
                                        std::int32_t* height) const;

    const BakedGlyph& glyphFor(int ch) const { return glyphs[std::size_t(ch - kFirstChar)]; }

    unsigned int texture = 0;
    const TrueTypeFont* font = nullptr;
    float pixelSize = 0.0f;
    float scale = 0.0f;
    std::int32_t atlasWidth = 0;
    std::int32_t atlasHeight = 0;
    std::int32_t ascentPx = 0;
    float oversampling = 1.0f;
    bool kerning = true;
    std::array<BakedGlyph, kCharCount> glyphs{};

protected:
    BakedFont() = default;  // for the pixel font
};

// A pixel font cut from a strip whose glyphs stand in fixed cells in the order
// "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.%-,+#:/". A strip 11 pixels high
// has cells 9 wide and spacing 2; any other height cells 7 wide and spacing 1.
class BakedPixelFont : public BakedFont {
public:
    BakedPixelFont(const CBitmap* strip, float oversampling);

    std::int32_t getStringWidth(const char* text, std::int32_t* width,
                                std::int32_t* height) const override;

    std::int32_t glyphRows = 9;
    std::int32_t cellWidth = 7;
    std::int32_t spacing = 1;
};
