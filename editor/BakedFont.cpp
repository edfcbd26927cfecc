/*
 * Draws text from a texture atlas baked once, either rasterised from a TrueType font or taken from
 * a bitmap strip of pixel characters. Each constructor fills the glyph table and atlas size in
 * oversampled units and creates the texture, so a GL context must be current there and in the
 * destructor. stringQuads turns a string into quads from that table without calling GL, and
 * drawString hands them to GL. A font that could not be baked has no texture, and its strings give
 * no quads.
 */
#include "editor/BakedFont.h"

#include <GL/gl.h>
// GL 1.2 names (BGRA pixels, edge clamping) that a GL 1.1 header lacks.
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "editor/CGLContext.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CBitmap.h"

namespace {

// The atlas boxes are 16-bit; an atlas (or a glyph box) that would not fit leaves the font empty.
constexpr int kMaxAtlasSide = std::numeric_limits<std::uint16_t>::max();

// The code point baked for a character of the atlas.
int bakedCodePoint(int ch) {
    switch (ch) {
        case '$':
            return 0x2022;  // bullet
        case '~':
            return 0x2190;  // leftwards arrow
        case 127:
            return 0x2192;  // rightwards arrow
        default:
            return ch;
    }
}

// A texture of width x height texels from 32-bit BGRA words, nearest sampling, clamped edges.
unsigned int createAtlasTexture(const std::uint32_t* texels, int width, int height) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Unpack settings are context state that other uploads may have changed; the texels here are
    // tightly packed rows of 4-byte words.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

// A texel position of the pixel font: trunc(v), held to what a box coordinate can hold.
std::uint16_t texelOf(float v) {
    if (!(v > 0.0f)) return 0;  // also NaN
    // The limit is applied before the cast, since a larger value would not fit 16 bits. For
    // example 63 * 1.5 = 94.5 becomes 94.
    return std::uint16_t(std::min(v, float(kMaxAtlasSide)));
}

bool isAtlasChar(unsigned char ch) {
    return ch >= BakedFont::kFirstChar && ch < BakedFont::kFirstChar + BakedFont::kCharCount;
}

}  // namespace

BakedFont::BakedFont(const TrueTypeFont* f, float size, float o)
    : font(f), pixelSize(size), oversampling(o) {
    if (!font || !std::isfinite(size) || !std::isfinite(o) || size <= 0.0f || o <= 0.0f) {
        font = nullptr;
        return;
    }
    const stbtt_fontinfo* info = &font->info;
    // Glyphs are baked at size * o pixels, so scale, ascent, boxes and advances are all in
    // oversampled units until stringQuads divides by o.
    scale = fontScale(*font, size * o);
    ascentPx = fontAscentPx(*font, size * o);

    // One row of glyphs: a 1-texel margin all round and 2-texel gaps between the boxes.
    std::array<BakedGlyph, kCharCount> laid{};
    int penX = 1;
    int tallest = 0;
    for (int i = 0; i < kCharCount; ++i) {
        const int glyph = stbtt_FindGlyphIndex(info, bakedCodePoint(kFirstChar + i));
        int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        int bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
        // A glyph without an outline, such as a space, can answer 0 here; its box stays 0 x 0
        // while its advance still counts.
        if (stbtt_GetGlyphBox(info, glyph, &xMin, &yMin, &xMax, &yMax)) {
            // Font y points up, so by0 is the top edge and by1 the bottom. Rounding goes outward
            // to keep partly covered edge pixels: yMax 7.3 and yMin -2.1 after scaling give 8 and
            // -3, hence 11 rows and a yOffset of -8.
            bx0 = int(std::floor(float(xMin) * scale));
            by0 = int(std::ceil(float(yMax) * scale));
            bx1 = int(std::ceil(float(xMax) * scale));
            by1 = int(std::floor(float(yMin) * scale));
        }
        const int w = std::max(0, bx1 - bx0);
        const int h = std::max(0, by0 - by1);
        // Checked before the casts to 16 bits below, which would otherwise wrap. The h + 2 is the
        // atlas height this glyph would need.
        if (penX + w > kMaxAtlasSide || h + 2 > kMaxAtlasSide) {
            font = nullptr;  // too large to bake: an empty font
            return;
        }
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(info, glyph, &advance, &bearing);
        BakedGlyph& g = laid[std::size_t(i)];
        g.glyph = glyph;
        g.x0 = std::uint16_t(penX);
        g.y0 = 1;
        g.x1 = std::uint16_t(penX + w);
        g.y1 = std::uint16_t(h + 1);
        g.xOffset = float(bx0);
        g.yOffset = float(-by0);
        g.xAdvance = float(advance) * scale;
        tallest = std::max(tallest, h);
        penX = penX + w + 2;
    }
    // The loop tests only the right edge of a box, so the gap added after the last one can still
    // push the width over the limit.
    if (penX > kMaxAtlasSide) {
        font = nullptr;
        return;
    }
    // The members are set only after the last early return, so a failed bake leaves no half-filled
    // table.
    glyphs = laid;
    atlasWidth = penX;
    atlasHeight = tallest + 2;

    const std::size_t count = std::size_t(atlasWidth) * std::size_t(atlasHeight);
    std::vector<unsigned char> coverage(count, 0);
    for (const BakedGlyph& g : glyphs) {
        const int w = g.x1 - g.x0;
        const int h = g.y1 - g.y0;
        if (w <= 0 || h <= 0) continue;
        // The row stride is the atlas width, so each glyph is rasterised straight into its own box
        // of the shared buffer.
        stbtt_MakeGlyphBitmap(info, coverage.data() + std::size_t(g.y0) * atlasWidth + g.x0, w, h,
                              atlasWidth, scale, scale, g.glyph);
    }
    // Premultiplied white: every byte of the texel is the coverage.
    std::vector<std::uint32_t> texels(count);
    for (std::size_t i = 0; i < count; ++i) texels[i] = coverage[i] * 0x01010101u;
    texture = createAtlasTexture(texels.data(), atlasWidth, atlasHeight);
}

BakedFont::~BakedFont() {
    if (texture) {
        GLuint name = texture;
        glDeleteTextures(1, &name);
    }
}

void BakedFont::stringQuads(float x, float y, const char* text, const CRect& clip, bool noClip,
                            float z, float scaleX, float scaleY, float zScale,
                            std::vector<float>& vertices, std::vector<float>& texCoords) const {
    if (!text || !*text || !texture || atlasWidth <= 0 || atlasHeight <= 0) return;
    const float o = oversampling;
    if (!(o > 0.0f) || !std::isfinite(o)) return;
    float penX = x * o;
    // Only y is multiplied by o, since ascentPx was baked oversampled. With ascentPx 24, y 10, o 2
    // and scaleY 1 the top is 44; a yOffset of -16 puts the glyph at 28, which is 14 after the
    // division by o.
    const float top = float(ascentPx) * scaleY + y * o;
    float penZ = z * o;
    const CRect box(clip.left * o, clip.top * o, clip.right * o, clip.bottom * o);

    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const std::size_t length = std::strlen(text);
    vertices.reserve(vertices.size() + length * 12);
    texCoords.reserve(texCoords.size() + length * 8);
    const float invW = 1.0f / float(atlasWidth);
    const float invH = 1.0f / float(atlasHeight);
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char ch = bytes[i];
        if (!isAtlasChar(ch)) continue;
        const BakedGlyph& g = glyphFor(ch);
        const float boxW = float(g.x1 - g.x0);
        const float boxH = float(g.y1 - g.y0);
        float left = penX + g.xOffset * scaleX;
        float right = left + boxW * scaleX;
        float gTop = top + g.yOffset * scaleY;
        float gBottom = gTop + boxH * scaleY;
        float zLeft = 0.0f, zRight = 0.0f;
        float ax0 = g.x0, ay0 = g.y0, ax1 = g.x1, ay1 = g.y1;
        // Depth follows the text only when unclipped, using the same offsets as x but with zScale.
        // Clipped quads lie at z 0.
        if (noClip) {
            zLeft = penZ + g.xOffset * zScale;
            zRight = zLeft + boxW * zScale;
        } else {
            // Clamping the right edge to at least cl keeps a glyph outside the clip from turning
            // inside out: with a box of 10 to 50, a glyph at 60 to 68 collapses to 50 and 50.
            const float cl = std::min(std::max(left, box.left), box.right);
            const float cr = std::max(std::min(right, box.right), cl);
            const float ct = std::min(std::max(gTop, box.top), box.bottom);
            const float cb = std::max(std::min(gBottom, box.bottom), ct);
            // The atlas box moves inward by the clipped amounts, in whole texels.
            ax0 += std::trunc(cl - left);
            // A right edge cut from 54.5 to 50 gives -4.5, so the atlas box loses 4 texels on that
            // side.
            ax1 += std::trunc(cr - right);
            ay0 += std::trunc(ct - gTop);
            ay1 += std::trunc(cb - gBottom);
            left = cl;
            right = cr;
            gTop = ct;
            gBottom = cb;
        }
        // Corners run top left, top right, bottom right, bottom left, back in the caller's units;
        // the texture coordinates below must keep the same order.
        const float quad[12] = {left / o,   gTop / o,   zLeft / o,   right / o,
                                gTop / o,   zRight / o, right / o,   gBottom / o,
                                zRight / o, left / o,   gBottom / o, zLeft / o};
        vertices.insert(vertices.end(), quad, quad + 12);
        const float st[8] = {ax0 * invW, ay0 * invH, ax1 * invW, ay0 * invH,
                             ax1 * invW, ay1 * invH, ax0 * invW, ay1 * invH};
        texCoords.insert(texCoords.end(), st, st + 8);

        float adv = g.xAdvance;
        if (kerning && font) {
            // For the last character this reads the terminating zero, so it stays inside the
            // string. A next character outside the atlas is kerned as glyph 0.
            const unsigned char next = bytes[i + 1];
            const int nextGlyph = isAtlasChar(next) ? glyphFor(next).glyph : 0;
            adv += float(stbtt_GetGlyphKernAdvance(&font->info, g.glyph, nextGlyph)) * scale;
        }
        // The pen keeps its fraction and moves by the full advance even when the glyph was clipped
        // away.
        penX += adv * scaleX;
        penZ += adv * zScale;
    }
}

void BakedFont::drawString(float x, float y, const char* text, const CRect& clip, bool noClip,
                           float z, float scaleX, float scaleY, float zScale) const {
    std::vector<float> vertices;
    std::vector<float> texCoords;
    stringQuads(x, y, text, clip, noClip, z, scaleX, scaleY, zScale, vertices, texCoords);
    // Returns before any GL state is touched.
    if (vertices.empty()) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // GL reads these client arrays during the draw call, so both vectors must live until it
    // returns. Texturing and blending are used as the caller left them.
    glVertexPointer(3, GL_FLOAT, 0, vertices.data());
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
    countedGlDrawArrays(GL_QUADS, 0, int(vertices.size() / 3));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindTexture(GL_TEXTURE_2D, 0);
}

std::int32_t BakedFont::getStringWidth(const char* text, std::int32_t* width,
                                       std::int32_t* height) const {
    float w = 0.0f, h = 0.0f;
    // Measured from the TrueType font at the plain pixel size, not from the baked advances; the
    // casts below drop the fraction.
    measureText(font, pixelSize, text, &w, &h);
    if (width) *width = std::int32_t(w);
    if (height) *height = std::int32_t(h);
    return std::int32_t(w);
}

namespace {

// The order is that of the strip's cells: character i is drawn in cell i.
constexpr char kPixelFontChars[] =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.%-,+#:/";
constexpr int kPixelFontGlyphs = int(sizeof(kPixelFontChars) - 1);

}  // namespace

BakedPixelFont::BakedPixelFont(const CBitmap* strip, float o) {
    // stringQuads needs the font only for kerning, which is off here, so a null font still draws
    // as long as there is a texture.
    font = nullptr;
    scale = 0.0f;
    ascentPx = 0;
    kerning = false;
    oversampling = o;
    const int w = strip && strip->hasPixels() ? strip->getWidth() : 0;
    const int h = strip && strip->hasPixels() ? strip->getHeight() : 0;
    // The strip's height picks the cell layout; every height other than 11 gets the 7-wide, 9-row
    // one.
    if (h == 11) {
        glyphRows = 11;
        cellWidth = 9;
        spacing = 2;
    } else {
        glyphRows = 9;
        cellWidth = 7;
        spacing = 1;
    }
    // White with alpha = the strip's red byte.
    std::vector<std::uint32_t> texels(std::size_t(w) * std::size_t(h));
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = strip->getPixels()[i * 4 + 2] * 0x01010101u;

    for (BakedGlyph& g : glyphs) g = BakedGlyph{};
    const std::uint16_t rows = texelOf(float(glyphRows) * o);
    for (BakedGlyph& g : glyphs) g.y1 = rows;
    // The space has no cell on the strip, so its advance is set by hand: 4 or 5 strip pixels times
    // o.
    glyphs[' ' - kFirstChar].xAdvance = float(spacing + 3) * o;

    // A strip with fewer rows than the layout expects is scanned only as far as it has pixels.
    const int inkRows = std::min(glyphRows, h);
    for (int i = 0; i < kPixelFontGlyphs && i < w / cellWidth; ++i) {
        const int e = i * cellWidth;
        int n = cellWidth;
        // Trims blank columns from the right to find the character's width. In a 7-wide cell with
        // ink in columns 0 to 4, n stops at 5 and the advance is 5 + 1 = 6 strip pixels. A blank
        // cell ends at 1.
        while (n > 1) {
            std::uint64_t ink = 0;
            for (int row = 0; row < inkRows; ++row)
                ink += texels[std::size_t(row) * std::size_t(w) + std::size_t(e + n - 1)];
            if (ink != 0) break;
            --n;
        }
        BakedGlyph& g = glyphs[std::size_t(kPixelFontChars[i] - kFirstChar)];
        g.x0 = texelOf(float(e) * o);
        g.x1 = texelOf(float(e + n) * o);
        g.xAdvance = float(n + spacing) * o;
    }
    // Box and atlas sizes both carry the factor o, so it largely cancels in the texture
    // coordinates, while the texture itself stays at the strip's real size.
    atlasWidth = texelOf(float(w) * o);
    atlasHeight = texelOf(float(h) * o);
    if (w > 0 && h > 0) texture = createAtlasTexture(texels.data(), w, h);
}

std::int32_t BakedPixelFont::getStringWidth(const char* text, std::int32_t* widthOut,
                                            std::int32_t* height) const {
    float sum = 0.0f;
    if (text)
        for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
            if (isAtlasChar(*p)) sum += glyphFor(*p).xAdvance;
    // The advances include o, so dividing gives the width in the caller's units; the reported
    // height is in plain strip rows.
    const float width = oversampling > 0.0f ? sum / oversampling : 0.0f;
    // Held to what the answer can hold (a tiny oversampling makes huge widths).
    const auto result = std::int32_t(std::min(width, 1.0e9f));
    if (widthOut) *widthOut = result;
    if (height) *height = glyphRows;
    return result;
}
