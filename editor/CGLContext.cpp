#include "editor/CGLContext.h"

#include "editor/BakedFont.h"

// Filled in with the OpenGL drawing context.

CGLContext::CGLContext(CFrame* frame, const TrueTypeFont* defaultFont)
    : CDrawContext(nullptr), frame_(frame), defaultFont_(defaultFont) {}

CGLContext::~CGLContext() {
    releaseTextures();
    releaseFonts();
}

void CGLContext::moveTo(const CPoint& point) {
    CDrawContext::moveTo(point);
}
void CGLContext::lineTo(const CPoint&) {}
void CGLContext::drawLines(const CPoint*, int) {}
void CGLContext::drawPolygon(const CPoint*, int, CDrawStyle) {}
void CGLContext::drawRect(const CRect&, CDrawStyle) {}
void CGLContext::setClipRect(const CRect& rect) {
    CDrawContext::setClipRect(rect);
}
float CGLContext::getStringWidth(const char*) {
    return 0.0f;
}
void CGLContext::drawString(const char*, const CPoint&) {}
void CGLContext::drawBitmap(CBitmap& bitmap, const CRect& dest, const CPoint& source) {
    drawBitmapTexture(&bitmap, dest, source, 1.0f, 255, 1.0f);
}
void CGLContext::drawFontString(const char*, const CPoint&, const TrueTypeFont*, std::uint32_t,
                                float, int) {}
void CGLContext::drawPixelString(const char*, float, float, std::uint32_t) {}
void CGLContext::drawBitmapTexture(CBitmap*, const CRect&, const CPoint&, float, int, float) {}
void CGLContext::releaseTexture(CBitmap* bitmap) {
    textureCache_.erase(bitmap);
}
void CGLContext::releaseTextures() {
    textureCache_.clear();
}
void CGLContext::releaseFonts() {
    for (BakedFont* font : bakedFonts_) delete font;
    bakedFonts_.clear();
    delete pixelFont_;
    pixelFont_ = nullptr;
}
void CGLContext::setDrawScale(float value) {
    if (value != drawScale_) releaseFonts();
    drawScale_ = value;
}
void CGLContext::setPixelScale(float value) {
    if (value != pixelScale_) releaseFonts();
    pixelScale_ = value;
}
void CGLContext::setContentScale(float value) {
    if (value != contentScale_) releaseFonts();
    contentScale_ = value;
}
unsigned int CGLContext::cachedTexture(CBitmap* bitmap) const {
    auto it = textureCache_.find(bitmap);
    return it == textureCache_.end() ? 0u : it->second;
}

void fillRectBlended(CDrawContext*, const CRect&) {}
void oglDrawRect(CDrawContext*, const CRect&, int, const CColor&, const CColor&) {}
void oglDrawLine(CDrawContext*, float, float, float, float, float, float, float, float, float) {}
