#define STB_TRUETYPE_IMPLEMENTATION
#include "editor/TrueTypeFont.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "editor/CDIB.h"
#include "editor/EditorCaches.h"
#include "platform/Resources.h"

namespace {

// The largest text image made (16 M pixels): no label comes near it, and a size of thousands of
// pixels must not allocate gigabytes.
constexpr std::size_t kMaxTextPixels = std::size_t(1) << 24;

// Parallel lists, searched in order; records live on the heap so they never move.
struct FontCache {
    std::vector<std::string> names;
    std::vector<std::unique_ptr<TrueTypeFont>> fonts;
};

FontCache& fontCache() {
    static FontCache cache;
    return cache;
}

// Appends the code points of the text (see the header for the rules).
void decodeUtf8(const char* text, std::vector<std::uint32_t>& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const unsigned lead = *p++;
        int n = 0;
        while (n < 8 && (lead & (0x80u >> n))) ++n;
        if (n == 1 || n > 4) continue;  // no glyph, no advance
        std::uint32_t cp = lead & (0x7Fu >> n);
        for (int i = 1; i < n; ++i) {
            if (!*p) return;  // cut by the end of the text
            cp = (cp << 6) | (*p++ & 0x3Fu);
        }
        out.push_back(cp);
    }
}

std::uint32_t readBigEndian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

// Whether the file's table directory lies inside it and every table it lists too: the parser
// trusts both, so a damaged resource must not reach it.
bool tableDirectoryFits(const unsigned char* data, std::size_t size) {
    if (size < 12) return false;
    const std::size_t tables = readBigEndian(data + 4, 2);
    if (12 + tables * 16 > size) return false;
    for (std::size_t i = 0; i < tables; ++i) {
        const unsigned char* record = data + 12 + i * 16;
        const std::uint64_t offset = readBigEndian(record + 8, 4);
        const std::uint64_t length = readBigEndian(record + 12, 4);
        if (offset + length > size) return false;
    }
    return true;
}

// Sizes above 2^24 pixels are refused like NaN: their pixel metrics would not fit an int.
constexpr float kLargestSize = float(1 << 24);

bool usableSize(float size) {
    return std::isfinite(size) && size > 0.0f && size <= kLargestSize;
}

// The glyph indices of the text; empty for no text.
std::vector<int> glyphsOf(const TrueTypeFont& font, const char* text) {
    std::vector<std::uint32_t> codePoints;
    if (text) decodeUtf8(text, codePoints);
    std::vector<int> glyphs;
    glyphs.reserve(codePoints.size());
    for (std::uint32_t cp : codePoints) glyphs.push_back(stbtt_FindGlyphIndex(&font.info, int(cp)));
    return glyphs;
}

int glyphYMin(const TrueTypeFont& font, int glyph) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!stbtt_GetGlyphBox(&font.info, glyph, &x0, &y0, &x1, &y1)) return 0;
    return y0;
}

// Kerning with the successor and the advance of glyph i, in font units.
float advanceUnits(const TrueTypeFont& font, const std::vector<int>& glyphs, std::size_t i) {
    const int next = i + 1 < glyphs.size() ? glyphs[i + 1] : 0;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&font.info, glyphs[i], &advance, &bearing);
    return float(stbtt_GetGlyphKernAdvance(&font.info, glyphs[i], next) + advance);
}

// How far the glyph reaches below the baseline, in whole pixels (negative when it stays above).
int descentPx(const TrueTypeFont& font, int glyph, float sc) {
    return -int(std::floor(float(glyphYMin(font, glyph)) * sc));
}

// Rasterises the glyph into scratch memory and adds it into the image, saturating, with the
// glyph's origin at (originX, baselineY) and clipped to the image.
void addGlyph(const TrueTypeFont& font, int glyph, float sc, float shiftX, float shiftY,
              int originX, int baselineY, unsigned char* image, int width, int height,
              std::vector<unsigned char>& scratch) {
    int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&font.info, glyph, sc, sc, shiftX, shiftY, &ix0, &iy0, &ix1,
                                    &iy1);
    const int gw = ix1 - ix0;
    const int gh = iy1 - iy0;
    if (gw <= 0 || gh <= 0) return;
    scratch.assign(std::size_t(gw) * std::size_t(gh), 0);
    // Flattening tolerance 0.35 pixel, the one this call uses.
    stbtt_MakeGlyphBitmapSubpixel(&font.info, scratch.data(), gw, gh, gw, sc, sc, shiftX, shiftY,
                                  glyph);
    const int left = originX + ix0;
    const int top = baselineY + iy0;
    for (int gy = std::max(0, -top); gy < gh && top + gy < height; ++gy) {
        unsigned char* row = image + std::size_t(top + gy) * std::size_t(width);
        const unsigned char* src = scratch.data() + std::size_t(gy) * std::size_t(gw);
        for (int gx = std::max(0, -left); gx < gw && left + gx < width; ++gx) {
            const int sum = row[left + gx] + src[gx];
            row[left + gx] = static_cast<unsigned char>(std::min(sum, 255));
        }
    }
}

}  // namespace

TrueTypeFont* getTrueTypeFont(const char* name) {
    if (!name) return nullptr;
    std::lock_guard guard(editorCachesLock());
    FontCache& cache = fontCache();
    for (std::size_t i = 0; i < cache.names.size(); ++i)
        if (cache.names[i] == name) return cache.fonts[i].get();
    const platform::ResourceView resource = platform::findModuleResource(name, "TTF");
    if (!resource.found || !tableDirectoryFits(resource.data, resource.size)) return nullptr;
    auto font = std::make_unique<TrueTypeFont>();
    font->data.reset(new (std::nothrow) unsigned char[resource.size + 1]);
    if (!font->data) return nullptr;
    std::memcpy(font->data.get(), resource.data, resource.size);
    font->data[resource.size] = 0;
    font->size = resource.size;
    font->name = name;
    // A resource that does not parse as a font is refused and not cached.
    if (!stbtt_InitFont(&font->info, font->data.get(), 0)) return nullptr;
    cache.names.emplace_back(name);
    cache.fonts.push_back(std::move(font));
    return cache.fonts.back().get();
}

void clearTrueTypeFontCache() {
    std::lock_guard guard(editorCachesLock());
    FontCache& cache = fontCache();
    cache.fonts.clear();
    cache.names.clear();
}

float fontScale(const TrueTypeFont& font, float size) {
    return stbtt_ScaleForPixelHeight(&font.info, size);
}

int fontAscentPx(const TrueTypeFont& font, float size) {
    if (!usableSize(size)) return 0;
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&font.info, &ascent, &descent, &lineGap);
    return int(float(ascent) * fontScale(font, size));
}

void measureText(const TrueTypeFont* font, float size, const char* text, float* width,
                 float* height) {
    float w = 0.0f;
    float h = 0.0f;
    if (font && usableSize(size)) {
        const std::vector<int> glyphs = glyphsOf(*font, text);
        if (!glyphs.empty()) {
            const float sc = fontScale(*font, size);
            int maxDescent = 0;
            for (std::size_t i = 0; i < glyphs.size(); ++i) {
                maxDescent = std::max(maxDescent, descentPx(*font, glyphs[i], sc));
                w += advanceUnits(*font, glyphs, i) * sc;
            }
            h = float(maxDescent + fontAscentPx(*font, size) + 1);
        }
    }
    if (width) *width = w;
    if (height) *height = h;
}

unsigned char* renderTextBitmap(const TrueTypeFont* font, float size, const char* text,
                                float startX, float shiftY, int* width, int* height,
                                float spacing) {
    if (width) *width = 0;
    if (height) *height = 0;
    if (!font || !usableSize(size) || !std::isfinite(startX) || !std::isfinite(shiftY) ||
        !std::isfinite(spacing))
        return nullptr;
    const std::vector<int> glyphs = glyphsOf(*font, text);
    if (glyphs.empty()) return nullptr;
    const float sc = fontScale(*font, size);
    const int ascentPx = fontAscentPx(*font, size);

    struct Placement {
        float fracX;
        int intX;
    };
    std::vector<Placement> placements(glyphs.size());
    float x = startX;
    int maxDescent = 0;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        // Pens far outside any image are clamped; what they would draw is cut off anyway.
        const float pen = std::clamp(x, -float(CBitmap::kMaxSide), float(CBitmap::kMaxSide));
        placements[i] = {pen - std::floor(pen), int(pen)};
        maxDescent = std::max(maxDescent, descentPx(*font, glyphs[i], sc));
        x += advanceUnits(*font, glyphs, i) * sc + spacing;
    }
    const double fullWidth = std::ceil(double(x));
    const int w = fullWidth > 0.0 ? int(std::min(fullWidth, double(CBitmap::kMaxSide) + 1.0)) : 0;
    const int h = std::max(0, ascentPx + 3 + maxDescent);
    if (width) *width = w;
    if (height) *height = h;
    if (w <= 0 || h <= 0 || w > CBitmap::kMaxSide || h > CBitmap::kMaxSide ||
        std::size_t(w) * std::size_t(h) > kMaxTextPixels)
        return nullptr;

    auto* image = static_cast<unsigned char*>(std::calloc(std::size_t(w) * std::size_t(h), 1));
    if (!image) return nullptr;
    std::vector<unsigned char> scratch;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        if (stbtt_IsGlyphEmpty(&font->info, glyphs[i])) continue;
        addGlyph(*font, glyphs[i], sc, placements[i].fracX, shiftY, placements[i].intX,
                 ascentPx + 1, image, w, h, scratch);
    }
    return image;
}

CDIB* createTextBitmap(const TrueTypeFont* font, const char* text, float size, std::uint32_t colour,
                       int shadow, float shiftY, float spacing) {
    int w = 0, h = 0;
    unsigned char* coverage = renderTextBitmap(font, size, text, 0.0f, shiftY, &w, &h, spacing);
    if (!coverage) return nullptr;
    auto bitmap = std::make_unique<CDIB>(w, h, true);
    if (!bitmap->hasPixels()) {
        std::free(coverage);
        return nullptr;
    }
    const unsigned blue = colour & 0xFFu;
    const unsigned green = (colour >> 8) & 0xFFu;
    const unsigned red = (colour >> 16) & 0xFFu;
    std::uint8_t* pixels = bitmap->getPixels();
    for (std::size_t i = 0, n = std::size_t(w) * std::size_t(h); i < n; ++i) {
        const unsigned k = coverage[i];
        std::uint8_t* px = pixels + i * 4;
        px[CDIB::kBlue] = std::uint8_t(k * blue >> 8);
        px[CDIB::kGreen] = std::uint8_t(k * green >> 8);
        px[CDIB::kRed] = std::uint8_t(k * red >> 8);
        px[CDIB::kAlpha] = std::uint8_t(k);
    }
    std::free(coverage);
    bitmap->setDirty(true);
    return addTextShadow(std::move(bitmap), w, h, shadow).release();
}
