#include "editor/BakedFont.h"

// Filled in with the OpenGL drawing context.

BakedFont::BakedFont(const TrueTypeFont* f, float size, float o)
    : font(f), pixelSize(size), oversampling(o) {}

BakedFont::~BakedFont() = default;

void BakedFont::drawString(float, float, const char*, const CRect&, bool, float, float, float,
                           float) const {}

std::int32_t BakedFont::getStringWidth(const char*, std::int32_t* width,
                                       std::int32_t* height) const {
    if (width) *width = 0;
    if (height) *height = 0;
    return 0;
}

BakedPixelFont::BakedPixelFont(const CBitmap*, float o) {
    oversampling = o;
    kerning = false;
}

std::int32_t BakedPixelFont::getStringWidth(const char*, std::int32_t* width,
                                            std::int32_t* height) const {
    if (width) *width = 0;
    if (height) *height = glyphRows;
    return 0;
}
