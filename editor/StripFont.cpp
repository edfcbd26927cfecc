/*
 * Turns a strip of glyph cells into a proportional or fixed-width bitmap font. The constructor
 * settles the cell size, the character map and the measured glyph widths once; drawing and
 * measuring afterwards only read them. drawString walks a text and moves its pen by what drawChar
 * returns, while getStringWidth adds up the same advances without touching a bitmap.
 */
#include "editor/StripFont.h"

#include <algorithm>

#include "editor/CDIB.h"

StripFont::StripFont(const CDIB* strip) {
    // Filled before the early return, so a font without a strip finds no glyph and drawChar never
    // reaches the null strip_.
    map_.fill(kNoGlyph);
    if (!strip || !strip->hasPixels()) return;
    strip_ = strip;
    if (strip->getHeight() == 11) {
        cellWidth_ = 9;
        spacing_ = 2;
    }
    glyphRows_ = cellWidth_ + 2;
    glyphCount_ = strip->getWidth() / cellWidth_;
    // A 70-pixel strip of 7-pixel cells maps only the ten digits; cells beyond the glyph set are
    // counted but get no character or width.
    const int mapped = std::min(glyphCount_, kGlyphSetSize);
    for (int i = 0; i < mapped; ++i) map_[static_cast<unsigned char>(kGlyphSet[i])] = i;
    // A strip lower than the cell reads only the rows it has.
    const int rows = std::min(glyphRows_, strip->getHeight());
    for (int i = 0; i < mapped; ++i) {
        // Scans from the cell's right edge to the first column with red ink. Column 0 is not
        // tested, so a blank cell ends with width 1.
        int w = cellWidth_;
        for (; w > 1; --w) {
            const int column = i * cellWidth_ + w - 1;
            int ink = 0;
            for (int row = 0; row < rows; ++row) ink += (strip->getPixel(column, row) >> 16) & 0xFF;
            if (ink != 0) break;
        }
        widths_[i] = static_cast<std::uint8_t>(w);
    }
}

int StripFont::glyphWidth(int index) const {
    if (index < 0 || index >= std::min(glyphCount_, kGlyphSetSize)) return 0;
    return widths_[index];
}

int StripFont::drawChar(CDIB* target, int x, int y, unsigned char character, std::uint32_t colour,
                        float opacity) const {
    if (!target || !target->hasPixels() || x >= target->getWidth()) return 0;
    if (character == ' ') return spaceWidth_ + spacing_;
    const int index = map_[character];
    if (index == kNoGlyph) return 0;
    const int glyphW = widths_[index];
    const int cell = fixedWidth_ ? cellWidth_ : glyphW;
    // The advance is the whole cell's also when the left part is cut, so that a text starting
    // left of the image keeps its spacing.
    const int advance = cell + spacing_;
    const int pad = fixedWidth_ ? (cellWidth_ - glyphW) / 2 : 0;
    // Glyph columns [first, end) land on target columns x + pad + column.
    const long long left = (long long)x + pad;
    // With x = -3, no pad and a 7-pixel glyph, first is 3 and end 7: the three columns left of the
    // image are dropped.
    const int first = int(std::clamp(-left, 0LL, (long long)glyphW));
    const int end = int(std::clamp(target->getWidth() - left, 0LL, (long long)glyphW));
    if (first >= end) return advance;
    // NaN counts as 0, like any opacity below the range.
    const float strength = (opacity > 0.0f ? std::min(opacity, 1.0f) : 0.0f) / 255.0f;
    const int colourAt[3] = {int(colour & 0xFF), int((colour >> 8) & 0xFF),
                             int((colour >> 16) & 0xFF)};  // by pixel byte offset
    const int rows = std::min(glyphRows_, strip_->getHeight());
    const std::uint8_t* stripPixels = strip_->getPixels();
    const int stripStride = strip_->getStride();
    std::uint8_t* pixels = target->getPixels();
    const int stride = target->getStride();
    for (int row = 0; row < rows; ++row) {
        const long long ty = (long long)y + row;
        if (ty < 0 || ty >= target->getHeight()) continue;
        const std::uint8_t* g =
            stripPixels + std::size_t(row) * stripStride + std::size_t(index * cellWidth_) * 4;
        std::uint8_t* p = pixels + std::size_t(ty) * stride;
        for (int column = first; column < end; ++column) {
            const std::uint8_t* gp = g + column * 4;
            std::uint8_t* tp = p + std::size_t(left + column) * 4;
            for (int c = 0; c < 3; ++c) {
                const float v = tp[c];
                // Coverage 128 at full opacity moves a channel from 100 towards 200 to 150.2,
                // stored as 150.
                tp[c] = std::uint8_t(int(float(gp[c]) * strength * (float(colourAt[c]) - v) + v));
            }
        }
    }
    target->setDirty(true);
    return advance;
}

void StripFont::drawString(CDIB* target, int x, int y, const char* text, std::uint32_t colour,
                           float opacity) const {
    if (!target || !text) return;
    // drawChar wants blue in the low byte, so red and blue change places here and the top byte is
    // dropped.
    const std::uint32_t rgb = swapRedBlue(colour) & 0xFFFFFF;
    long long at = x;
    for (const char* c = text; *c && at < target->getWidth(); ++c) {
        // Only the argument is clamped, to keep it within int; the true pen position stays in the
        // 64-bit at.
        at += drawChar(target, int(std::max<long long>(at, -(1LL << 30))), y,
                       static_cast<unsigned char>(*c), rgb, opacity);
    }
}

int StripFont::getStringWidth(const char* text) const {
    if (!text) return 0;
    int width = 0;
    for (const char* c = text; *c; ++c) {
        const unsigned char ch = static_cast<unsigned char>(*c);
        // The spacing after the last character counts too: with default spacing, "A A" with a
        // 5-pixel A gives 6 + 4 + 6 = 16.
        if (ch == ' ')
            width += spaceWidth_ + spacing_;
        else if (map_[ch] != kNoGlyph)
            width += (fixedWidth_ ? cellWidth_ : widths_[map_[ch]]) + spacing_;
    }
    return width;
}
