#pragma once
// TrueType fonts by name and the text measuring and text-to-bitmap rendering both drawing back
// ends share. Fonts come from the module's resources of type "TTF"; a font file is parsed once
// per process and its record stays put (same address) until clearFontCache() of the last editor.
//
// Text is UTF-8 ending at its zero byte. A lead byte with n leading 1 bits (2 to 4) takes n - 1
// following bytes, which are not checked; a zero byte among them ends the text. A stray
// continuation byte (0x80-0xBF) or a byte 0xF8-0xFF is skipped with no glyph.
//
// Metrics for a font and a pixel size s, in font units ascent, descent from the horizontal
// header: scale(s) = s / (ascent - descent); ascentPx(s) = trunc(ascent x scale(s)). A usable
// size is a finite number above 0 and at most 2^24 pixels; ascentPx of any other is 0.

#include <stb_truetype.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CDIB;

struct TrueTypeFont {
    stbtt_fontinfo info{};
    // The private copy of the font file the info points into, with one extra 0 byte at the end.
    std::unique_ptr<unsigned char[]> data;
    std::size_t size = 0;
    // The name it was asked for: the label cache keys its bitmaps by it, since a record's address
    // can come back for another font once the cache has been emptied.
    std::string name;
};

// The font of that name: the cached record when the name was asked before (compared byte for
// byte, so two spellings give two records), else the resource (name, "TTF") parsed into a new
// record. Null for a null name or one without a resource, and for an empty or unreadable one.
// Safe from any thread: the font and bitmap caches share one lock.
TrueTypeFont* getTrueTypeFont(const char* name);

// Frees every cached font. Pointers handed out before are dead afterwards.
void clearTrueTypeFontCache();

float fontScale(const TrueTypeFont& font, float size);
int fontAscentPx(const TrueTypeFont& font, float size);

// Width (sum of advances and kerning, pixels) and height (deepest descent below the baseline +
// ascentPx + 1) of the text's line. Either output may be null. No text, no font or a size that
// is not usable gives 0 and 0.
void measureText(const TrueTypeFont* font, float size, const char* text, float* width,
                 float* height);

// An 8-bit coverage image of the text (width x height bytes, rows of width bytes, freed by the
// caller with std::free), the pen starting at startX, the baseline at row ascentPx + 1, every
// glyph shifted down by shiftY pixels (sub-pixel), spacing pixels added after each glyph.
// Overlapping glyphs add up, saturating at 255. Null with both sizes 0 for no text or no usable
// font or size; null with the sizes reported when either is 0 or the image would exceed
// CBitmap::kMaxSide a side or 2^24 pixels; null when the buffer cannot be allocated.
unsigned char* renderTextBitmap(const TrueTypeFont* font, float size, const char* text,
                                float startX, float shiftY, int* width, int* height, float spacing);

// The text as a bitmap with alpha in colour 0xAARRGGBB (its alpha byte unused): each pixel is the
// colour scaled by the coverage k (channel x k >> 8) with alpha k, then given a shadow of that
// radius (addTextShadow). The caller owns it. Null when there is nothing to draw.
CDIB* createTextBitmap(const TrueTypeFont* font, const char* text, float size, std::uint32_t colour,
                       int shadow, float shiftY, float spacing);
