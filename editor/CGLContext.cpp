#include "editor/CGLContext.h"

#include <GL/gl.h>
// GL 1.2 names (BGRA pixels, edge clamping) that a GL 1.1 header lacks.
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/BakedFont.h"
#include "editor/CDIB.h"
#include "editor/EditorCaches.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CFrame.h"

namespace {

// The calling thread's draw calls so far, and the context whose quads wait to be drawn there.
thread_local std::uint64_t tDrawCalls = 0;
thread_local CGLContext* tPendingQuads = nullptr;

// The pixel-font strip's bitmap resource.
constexpr std::int32_t kPixelFontStrip = 101;

// The atlases: square textures of this side (less where GL allows less), at most this many a
// context; a bitmap goes into one when its box (its border included) is no wider than half the
// side and no taller than an eighth of it (labels, keys, frame pieces; not whole backgrounds).
constexpr int kAtlasSide = 1024;
constexpr std::size_t kMaxAtlasPages = 4;
// A shelf takes a box no more than this many texels shorter than the shelf.
constexpr int kShelfSlack = 8;

CColor premultiplied(const CColor& c) {
    return CColor(std::uint8_t(unsigned(c.red) * c.alpha / 255),
                  std::uint8_t(unsigned(c.green) * c.alpha / 255),
                  std::uint8_t(unsigned(c.blue) * c.alpha / 255), c.alpha);
}

// Colour bytes for the premultiplied blending the frame sets: each channel x alpha / 255,
// truncated; alpha kept.
void setPremultipliedColour(const CColor& c) {
    const CColor p = premultiplied(c);
    glColor4ub(p.red, p.green, p.blue, p.alpha);
}

bool finite(float a, float b) {
    return std::isfinite(a) && std::isfinite(b);
}

// Draws count two-component vertices (already in device pixels) as mode, untextured.
void drawVertices(GLenum mode, const float* xy, int count) {
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, xy);
    countedGlDrawArrays(mode, 0, count);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// Textured quads: count corners, each quad's from (left, top) clockwise, texture coordinates
// likewise.
void drawTexturedQuads(const float* xy, const float* st, int count) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, xy);
    glTexCoordPointer(2, GL_FLOAT, 0, st);
    countedGlDrawArrays(GL_QUADS, 0, count);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void drawTexturedQuad(float left, float top, float right, float bottom, float s0, float t0,
                      float s1, float t1) {
    const float xy[8] = {left, top, right, top, right, bottom, left, bottom};
    const float st[8] = {s0, t0, s1, t0, s1, t1, s0, t1};
    drawTexturedQuads(xy, st, 4);
}

void setTextureParameters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void uploadPixels(const CBitmap& bitmap, GLint internalFormat) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, bitmap.getWidth(), bitmap.getHeight(), 0,
                 GL_BGRA, GL_UNSIGNED_BYTE, bitmap.getPixels());
}

// Cohen-Sutherland outcodes: 1 left of, 2 right of, 4 above, 8 below the clip.
int outcode(float x, float y, const CRect& clip) {
    int code = 0;
    if (x < clip.left)
        code |= 1;
    else if (x > clip.right)
        code |= 2;
    if (y < clip.top)
        code |= 4;
    else if (y > clip.bottom)
        code |= 8;
    return code;
}

// Clips the segment to the clip rectangle; false when nothing of it remains.
bool clipSegment(float& x0, float& y0, float& x1, float& y1, const CRect& clip) {
    int c0 = outcode(x0, y0, clip);
    int c1 = outcode(x1, y1, clip);
    // Each pass moves one end onto an edge and clears at least one bit for good, so four passes
    // per end suffice.
    for (int pass = 0; pass < 8; ++pass) {
        if (!(c0 | c1)) return true;
        if (c0 & c1) return false;
        const int out = c0 ? c0 : c1;
        float x = 0.0f, y = 0.0f;
        if (out & 4) {
            x = x0 + (x1 - x0) * (clip.top - y0) / (y1 - y0);
            y = clip.top;
        } else if (out & 8) {
            x = x0 + (x1 - x0) * (clip.bottom - y0) / (y1 - y0);
            y = clip.bottom;
        } else if (out & 1) {
            y = y0 + (y1 - y0) * (clip.left - x0) / (x1 - x0);
            x = clip.left;
        } else {
            y = y0 + (y1 - y0) * (clip.right - x0) / (x1 - x0);
            x = clip.right;
        }
        if (out == c0) {
            x0 = x;
            y0 = y;
            c0 = outcode(x0, y0, clip);
        } else {
            x1 = x;
            y1 = y;
            c1 = outcode(x1, y1, clip);
        }
    }
    return !(c0 | c1);
}

bool isAscii(const char* text) {
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p >= 128) return false;
    return true;
}

}  // namespace

CGLContext::CGLContext(CFrame* frame, const TrueTypeFont* defaultFont)
    : CDrawContext(nullptr), frame_(frame), defaultFont_(defaultFont) {
    CGLContext::resetClipRect();
}

CGLContext::~CGLContext() {
    if (tPendingQuads == this) flushQuads();
    releaseTextures();
    deleteAtlases();
    releaseFonts();
}

void CGLContext::resetClipRect() {
    if (frame_) {
        const CRect& size = frame_->getViewSize();
        clip_ = CRect(0.0f, 0.0f, size.getWidth(), size.getHeight());
    } else {
        clip_ = CRect(0.0f, 0.0f, 1000.0f, 1000.0f);
    }
}

void CGLContext::setClipRect(const CRect& rect) {
    CRect r = rect;
    r.normalize();
    clip_ = r.offset(offset_);
}

void CGLContext::moveTo(const CPoint& point) {
    pen_ = point + offset_;
}

void CGLContext::lineTo(const CPoint& point) {
    const CPoint target = point + offset_;
    float x0 = pen_.x, y0 = pen_.y, x1 = target.x, y1 = target.y;
    pen_ = target;
    if (!finite(x0, y0) || !finite(x1, y1)) return;
    if (!clipSegment(x0, y0, x1, y1, clip_)) return;
    const float xy[4] = {x0 * drawScale_, y0 * drawScale_, x1 * drawScale_, y1 * drawScale_};
    batchUntextured(GL_LINES, xy, 2, premultiplied(frameColour_), pixelScale_ * lineWidth_);
}

void CGLContext::drawLines(const CPoint* points, int count) {
    if (!points || count <= 0) return;
    std::vector<float> xy(std::size_t(count) * 4);
    for (std::size_t i = 0; i < std::size_t(count) * 2; ++i) {
        xy[i * 2] = points[i].x * drawScale_;
        xy[i * 2 + 1] = points[i].y * drawScale_;
    }
    batchUntextured(GL_LINES, xy.data(), count * 2, premultiplied(frameColour_), pixelScale_);
}

void CGLContext::drawPolygon(const CPoint* points, int count, CDrawStyle style) {
    if (!points || count <= 0) return;
    // Visible only as a whole: one corner outside the clip and nothing is drawn.
    const CRect inside = CRect(clip_).offset(-offset_.x, -offset_.y);
    for (int i = 0; i < count; ++i) {
        const CPoint& p = points[i];
        if (!(p.x >= inside.left && p.x <= inside.right && p.y >= inside.top &&
              p.y <= inside.bottom))
            return;
    }
    std::vector<float> xy(std::size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
        xy[std::size_t(i) * 2] = (points[i].x + offset_.x) * drawScale_;
        xy[std::size_t(i) * 2 + 1] = (points[i].y + offset_.y) * drawScale_;
    }
    if (style == kDrawFilled && count == 4) {
        batchUntextured(GL_QUADS, xy.data(), count, premultiplied(fillColour_));
        return;
    }
    flushGlDrawing();
    if (style == kDrawFilled || style == kDrawFilledAndStroked) {
        setPremultipliedColour(fillColour_);
        drawVertices(GL_POLYGON, xy.data(), count);
    }
    if (style == kDrawStroked || style == kDrawFilledAndStroked) {
        glLineWidth(pixelScale_);
        setPremultipliedColour(frameColour_);
        drawVertices(GL_LINE_LOOP, xy.data(), count);
    }
}

void CGLContext::drawRect(const CRect& rect, CDrawStyle style) {
    CRect r = rect;
    r.normalize();
    r.offset(offset_);
    const float left = std::max(r.left, clip_.left);
    const float top = std::max(r.top, clip_.top);
    const float right = std::max(left, std::min(r.right, clip_.right));
    const float bottom = std::max(top, std::min(r.bottom, clip_.bottom));
    if (!(right > left) || !(bottom > top)) return;
    const float xy[8] = {left * drawScale_, top * drawScale_,   right * drawScale_,
                         top * drawScale_,  right * drawScale_, bottom * drawScale_,
                         left * drawScale_, bottom * drawScale_};
    if (style == kDrawFilled || style == kDrawFilledAndStroked)
        batchUntextured(GL_QUADS, xy, 4, premultiplied(fillColour_));
    if (style == kDrawStroked || style == kDrawFilledAndStroked) {
        flushGlDrawing();
        glLineWidth(pixelScale_);
        setPremultipliedColour(frameColour_);
        drawVertices(GL_LINE_LOOP, xy, 4);
    }
}

float CGLContext::getStringWidth(const char* utf8) {
    float width = 0.0f;
    measureText(defaultFont_, std::trunc(fontSize_), utf8, &width, nullptr);
    return width;
}

void CGLContext::drawString(const char* utf8, const CPoint& point) {
    if (!utf8) return;
    const float size = std::trunc(fontSize_);
    const std::uint32_t colour = 0xFF000000u | std::uint32_t(fontColour_.red) << 16 |
                                 std::uint32_t(fontColour_.green) << 8 | fontColour_.blue;
    drawFontString(utf8, CPoint(point.x, point.y + 3.0f - size), defaultFont_, colour, size, 0);
}

void CGLContext::drawString(const char* utf8, const CRect& rect, CHoriTxtAlign align) {
    if (!utf8) return;
    CRect r = rect;
    r.normalize();
    const float x = alignedTextLeft(utf8, r, align);
    // Narrowed to rect for this one call, then restored as it was.
    const CRect saved = clip_;
    clip_.bound(CRect(r).offset(offset_));
    drawString(utf8, CPoint(x, (r.top + r.bottom) / 2.0f + fontSize_ / 2.0f));
    clip_ = saved;
}

void CGLContext::drawBitmap(CBitmap& bitmap, const CRect& dest, const CPoint& source) {
    drawBitmapTexture(&bitmap, dest, source, 1.0f, 255, 1.0f);
}

void CGLContext::drawFontString(const char* utf8, const CPoint& point, const TrueTypeFont* font,
                                std::uint32_t colour, float size, int shadow) {
    if (!utf8 || !*utf8 || !font) return;
    if (!isAscii(utf8)) {
        flushGlDrawing();
        // Rasterised for the occasion at device resolution into a temporary texture.
        std::unique_ptr<CDIB> bitmap(createTextBitmap(font, utf8, size * drawScale_ * pixelScale_,
                                                      colour, shadow, 0.0f, 0.0f));
        if (!bitmap || !bitmap->hasPixels() || bitmap->getWidth() > maxTextureSize() ||
            bitmap->getHeight() > maxTextureSize())
            return;
        const float bw = std::trunc(float(bitmap->getWidth()) / pixelScale_);
        const float bh = std::trunc(float(bitmap->getHeight()) / pixelScale_);
        if (!(bw > 0.0f) || !(bh > 0.0f)) return;
        // Placed and clipped in device pixels, where the bitmap's texels are pixels.
        const float x = (point.x + offset_.x) * drawScale_;
        const float y = (point.y + offset_.y) * drawScale_;
        const float left = std::max(clip_.left * drawScale_, x);
        const float top = std::max(clip_.top * drawScale_, y);
        const float right = std::max(left, std::min(clip_.right * drawScale_, x + bw));
        const float bottom = std::max(top, std::min(clip_.bottom * drawScale_, y + bh));
        if (!(right > left) || !(bottom > top)) return;
        const float s0 = std::trunc(left - x) / bw;
        const float s1 = std::trunc(right - left + std::trunc(left - x)) / bw;
        const float t0 = std::trunc(top - y) / bh;
        const float t1 = std::trunc(bottom - top + std::trunc(top - y)) / bh;
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        setTextureParameters();
        uploadPixels(*bitmap, GL_RGBA8);
        ++uploads_;
        glColor4ub(255, 255, 255, 255);
        drawTexturedQuad(left, top, right, bottom, s0, t0, s1, t1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &name);
        return;
    }
    const float pixelSize = size * drawScale_;
    BakedFont* baked = nullptr;
    for (BakedFont* candidate : bakedFonts_)
        if (candidate->font == font && candidate->pixelSize == pixelSize) baked = candidate;
    if (!baked) {
        baked = new BakedFont(font, pixelSize, pixelScale_);
        bakedFonts_.push_back(baked);
        ++bakes_;
    }
    // The atlas is premultiplied white: the colour is premultiplied too.
    const CColor c = premultiplied(CColor(std::uint8_t(colour >> 16), std::uint8_t(colour >> 8),
                                          std::uint8_t(colour), std::uint8_t(colour >> 24)));
    const CRect clip(clip_.left * drawScale_, clip_.top * drawScale_, clip_.right * drawScale_,
                     clip_.bottom * drawScale_);
    glyphXYZ_.clear();
    glyphST_.clear();
    baked->stringQuads((point.x + offset_.x) * drawScale_, (point.y + offset_.y) * drawScale_, utf8,
                       clip, false, 0.0f, 1.0f, 1.0f, 0.0f, glyphXYZ_, glyphST_);
    addGlyphQuads(baked->texture, c);
}

void CGLContext::drawPixelString(const char* text, float x, float y, std::uint32_t colour) {
    if (!text || !*text) return;
    if (!pixelFont_) pixelFont_ = new BakedPixelFont(getCachedBitmap(kPixelFontStrip), pixelScale_);
    glyphXYZ_.clear();
    glyphST_.clear();
    pixelFont_->stringQuads((x + offset_.x) * drawScale_, (y + offset_.y) * drawScale_, text,
                            CRect(), true, 0.0f, drawScale_, drawScale_, 0.0f, glyphXYZ_, glyphST_);
    addGlyphQuads(pixelFont_->texture, CColor(std::uint8_t(colour), std::uint8_t(colour >> 8),
                                              std::uint8_t(colour >> 16), 255));
}

void CGLContext::addGlyphQuads(unsigned int texture, const CColor& premultipliedColour) {
    if (glyphXYZ_.empty() || texture == 0) return;
    beginBatch(texture, GL_QUADS, 1.0f);
    // The glyphs lie at depth 0 (no z was asked for): x and y of each corner.
    const std::size_t corners = glyphXYZ_.size() / 3;
    for (std::size_t i = 0; i < corners; ++i) {
        batchXY_.push_back(glyphXYZ_[i * 3]);
        batchXY_.push_back(glyphXYZ_[i * 3 + 1]);
    }
    appendVertexColours(premultipliedColour, corners);
    batchST_.insert(batchST_.end(), glyphST_.begin(), glyphST_.end());
}

int CGLContext::maxTextureSize() {
    if (maxTextureSize_ <= 0) {
        GLint size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        // GL guarantees 64; a context that answers nothing gets that.
        maxTextureSize_ = std::max<GLint>(size, 64);
    }
    return maxTextureSize_;
}

bool CGLContext::bindBitmapTexture(CBitmap* bitmap) {
    // A bitmap without pixels would leave the texture incomplete, and GL then draws the quad
    // untextured (a white box): it draws nothing instead.
    if (!bitmap->hasPixels() || bitmap->getWidth() > maxTextureSize() ||
        bitmap->getHeight() > maxTextureSize())
        return false;
    unsigned int& name = textureCache_[bitmap];
    if (name == 0) {
        GLuint created = 0;
        glGenTextures(1, &created);
        name = created;
        glBindTexture(GL_TEXTURE_2D, name);
        setTextureParameters();
        bitmap->setDirty(true);
    } else if (bitmap->isDirty()) {
        // Quads waiting on this texture show its pixels as they were.
        if (tPendingQuads == this && batchTexture_ == name) flushQuads();
        glBindTexture(GL_TEXTURE_2D, name);
    }
    if (bitmap->isDirty()) {
        bitmap->setDirty(false);
        uploadPixels(*bitmap, bitmap->getNoAlpha() ? GL_RGB8 : GL_RGBA8);
        ++uploads_;
        glBindTexture(GL_TEXTURE_2D, 0);
        // Its place in an atlas has the old pixels: placed anew when next drawn from there.
        atlasPlaces_.erase(bitmap);
    }
    boundTexture_ = name;
    return true;
}

bool CGLContext::allocateAtlasBox(int w, int h, int& page, int& x, int& y) {
    if (atlasSide_ <= 0) atlasSide_ = std::min(kAtlasSide, maxTextureSize());
    if (w > atlasSide_ / 2 || h > atlasSide_ / 8) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (std::size_t i = 0; i < atlasPages_.size(); ++i) {
            AtlasPage& p = atlasPages_[i];
            for (AtlasShelf& shelf : p.shelves) {
                if (shelf.height < h || shelf.height > h + kShelfSlack ||
                    shelf.used + w > atlasSide_)
                    continue;
                page = int(i);
                x = shelf.used;
                y = shelf.top;
                shelf.used += w;
                return true;
            }
            if (p.bottom + h <= atlasSide_) {
                p.shelves.push_back(AtlasShelf{p.bottom, h, w});
                page = int(i);
                x = 0;
                y = p.bottom;
                p.bottom += h;
                return true;
            }
        }
        if (atlasPages_.size() < kMaxAtlasPages) {
            GLuint name = 0;
            glGenTextures(1, &name);
            if (name == 0) return false;
            glBindTexture(GL_TEXTURE_2D, name);
            setTextureParameters();
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlasSide_, atlasSide_, 0, GL_BGRA,
                         GL_UNSIGNED_BYTE, nullptr);
            glBindTexture(GL_TEXTURE_2D, 0);
            AtlasPage p;
            p.texture = name;
            p.shelves.push_back(AtlasShelf{0, h, w});
            p.bottom = h;
            atlasPages_.push_back(std::move(p));
            page = int(atlasPages_.size() - 1);
            x = 0;
            y = 0;
            return true;
        }
        // All full (of bitmaps of earlier frames, mostly): start again, the bitmaps drawn from
        // now on placed anew.
        resetAtlases();
        ++atlasResets_;
    }
    return false;
}

void CGLContext::resetAtlases() {
    // What waits is drawn from the atlases' present contents.
    if (tPendingQuads == this) flushQuads();
    for (AtlasPage& p : atlasPages_) {
        p.shelves.clear();
        p.bottom = 0;
    }
    atlasPlaces_.clear();
}

void CGLContext::deleteAtlases() {
    if (tPendingQuads == this) flushQuads();
    for (const AtlasPage& p : atlasPages_) {
        GLuint name = p.texture;
        glDeleteTextures(1, &name);
    }
    atlasPages_.clear();
    atlasPlaces_.clear();
}

bool CGLContext::bindAtlasPlace(CBitmap* bitmap, unsigned int& texture, int& x, int& y) {
    const int w = bitmap->getWidth(), h = bitmap->getHeight();
    if (!bitmap->hasPixels() || w <= 0 || h <= 0) return false;
    auto it = atlasPlaces_.find(bitmap);
    const bool changed = bitmap->isDirty();
    bool fresh = false;
    if (it != atlasPlaces_.end() && (it->second.width != w || it->second.height != h)) {
        atlasPlaces_.erase(it);  // another bitmap at the same address
        it = atlasPlaces_.end();
    }
    if (it == atlasPlaces_.end()) {
        AtlasPlace place;
        if (!allocateAtlasBox(w + 2, h + 2, place.page, place.x, place.y)) return false;
        place.width = w;
        place.height = h;
        it = atlasPlaces_.emplace(bitmap, place).first;
        fresh = true;
    }
    const AtlasPlace& place = it->second;
    const unsigned int name = atlasPages_[std::size_t(place.page)].texture;
    if (changed || fresh) {
        // Quads waiting on this atlas show the bitmap's pixels as they were (a new place is
        // under none of them).
        if (!fresh && tPendingQuads == this && batchTexture_ == name) flushQuads();
        // The pixels with a border repeating the edge texels; opaque where the bitmap has no
        // alpha (its own texture would be RGB).
        const int bw = w + 2, bh = h + 2;
        atlasStaging_.resize(std::size_t(bw) * std::size_t(bh));
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(bitmap->getPixels());
        const std::uint32_t opaque = bitmap->getNoAlpha() ? 0xFF000000u : 0u;
        for (int row = 0; row < bh; ++row) {
            const std::uint32_t* from = pixels + std::size_t(std::clamp(row - 1, 0, h - 1)) * w;
            std::uint32_t* to = atlasStaging_.data() + std::size_t(row) * bw;
            std::uint32_t texel = 0;
            for (int column = 0; column < w; ++column) {
                std::memcpy(&texel, from + column, sizeof texel);
                to[column + 1] = texel | opaque;
            }
            to[0] = to[1];
            to[bw - 1] = to[bw - 2];
        }
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexSubImage2D(GL_TEXTURE_2D, 0, place.x, place.y, bw, bh, GL_BGRA, GL_UNSIGNED_BYTE,
                        atlasStaging_.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        bitmap->setDirty(false);
        ++uploads_;
        // A texture of its own has the old pixels now: made anew when next needed.
        releaseOwnTexture(bitmap);
    }
    texture = name;
    x = place.x + 1;
    y = place.y + 1;
    return true;
}

void CGLContext::beginBatch(unsigned int texture, unsigned int mode, float lineWidth) {
    if (tPendingQuads == this && batchTexture_ == texture && batchMode_ == mode &&
        (mode != GL_LINES || batchLineWidth_ == lineWidth))
        return;
    flushGlDrawing();
    batchTexture_ = texture;
    batchMode_ = mode;
    batchLineWidth_ = lineWidth;
    tPendingQuads = this;
}

void CGLContext::addQuad(unsigned int texture, std::uint8_t alpha, float left, float top,
                         float right, float bottom, float s0, float t0, float s1, float t1) {
    beginBatch(texture, GL_QUADS, 1.0f);
    const float xy[8] = {left, top, right, top, right, bottom, left, bottom};
    const float st[8] = {s0, t0, s1, t0, s1, t1, s0, t1};
    batchXY_.insert(batchXY_.end(), xy, xy + 8);
    batchST_.insert(batchST_.end(), st, st + 8);
    // The texels premultiplied, so opacity scales all four channels (GL_MODULATE).
    batchRGBA_.insert(batchRGBA_.end(), 16, alpha);
}

void CGLContext::batchUntextured(unsigned int mode, const float* xy, int count,
                                 const CColor& colour, float lineWidth) {
    if (!xy || count <= 0) return;
    beginBatch(0, mode, lineWidth);
    batchXY_.insert(batchXY_.end(), xy, xy + std::size_t(count) * 2);
    appendVertexColours(colour, std::size_t(count));
}

void CGLContext::appendVertexColours(const CColor& colour, std::size_t vertices) {
    const std::uint8_t rgba[4] = {colour.red, colour.green, colour.blue, colour.alpha};
    for (std::size_t i = 0; i < vertices; ++i) batchRGBA_.insert(batchRGBA_.end(), rgba, rgba + 4);
}

void CGLContext::flushQuads() {
    if (tPendingQuads == this) tPendingQuads = nullptr;
    if (batchXY_.empty()) return;
    glBindTexture(GL_TEXTURE_2D, batchTexture_);
    if (batchMode_ == GL_LINES) glLineWidth(batchLineWidth_);
    // Each primitive's vertices share one colour: flat shading takes it as it is, where
    // interpolating it could land a hair below and round a channel one step down.
    glShadeModel(GL_FLAT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, batchXY_.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, batchRGBA_.data());
    const bool textured = batchTexture_ != 0;
    if (textured) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, batchST_.data());
    }
    countedGlDrawArrays(batchMode_, 0, int(batchXY_.size() / 2));
    if (textured) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindTexture(GL_TEXTURE_2D, 0);
    glShadeModel(GL_SMOOTH);
    // The current colour is undefined after drawing from a colour array.
    glColor4ub(255, 255, 255, 255);
    batchXY_.clear();
    batchST_.clear();
    batchRGBA_.clear();
}

void CGLContext::drawBitmapTexture(CBitmap* bitmap, const CRect& dest, const CPoint& offset,
                                   float scale, int alpha, float vScale) {
    if (!bitmap) return;
    const auto* dib = dynamic_cast<const CDIB*>(bitmap);
    if (scale == 1.0f && vScale == 1.0f && dib && dib->getScale() != 1.0f) scale = dib->getScale();
    if (!(scale > 0.0f) || !std::isfinite(scale) || !std::isfinite(vScale)) return;

    // The destination clipped, in the current space.
    const float left = std::max(dest.left, clip_.left - offset_.x);
    const float right = std::max(left, std::min(dest.right, clip_.right - offset_.x));
    const float top = std::max(dest.top, clip_.top - offset_.y);
    const float bottom = std::max(top, std::min(dest.bottom, clip_.bottom - offset_.y));
    if (!(right > left) || !(bottom > top)) return;

    // Without pixels the texture would be incomplete and GL would draw a white box: nothing.
    if (!bitmap->hasPixels()) return;
    const float width = float(bitmap->getWidth());
    const float height = float(bitmap->getHeight());

    float sx0 = left + offset.x - dest.left;
    float sy0 = top + offset.y - dest.top;
    float sx1 = sx0 + (right - left);
    float sy1 = sy0 + (bottom - top);
    if (scale != 1.0f) {
        sx0 *= scale;
        sy0 *= scale;
        sx1 *= scale;
        sy1 *= scale;
    }
    float dl = left + offset_.x, dt = top + offset_.y, dr = right + offset_.x,
          db = bottom + offset_.y;
    if (drawScale_ != 1.0f) {
        dl *= drawScale_;
        dt *= drawScale_;
        dr *= drawScale_;
        db *= drawScale_;
    }
    if (dib && dib->getSnapToPixels()) {
        if (dib->getSnapOutward()) {
            dl = std::floor(dl);
            dt = std::floor(dt);
            dr = std::ceil(dr);
            db = std::ceil(db);
        }
        // Texels per device pixel: scale / drawScale.
        const float texelsPerPixel = scale / drawScale_;
        sx0 = std::floor(sx0);
        sy0 = std::floor(sy0);
        sx1 = sx0 + std::ceil((dr - dl) * texelsPerPixel);
        sy1 = sy0 + std::ceil((db - dt) * texelsPerPixel);
        if (vScale != 1.0f) {
            sy0 *= vScale;
            sy1 *= vScale;
        }
        if (sx1 > width) {
            dr -= (sx1 - width) / texelsPerPixel;
            sx1 = width;
        }
        if (sy1 > height) {
            db -= (sy1 - height) / texelsPerPixel;
            sy1 = height;
        }
    } else if (vScale != 1.0f) {
        sy0 *= vScale;
        sy1 *= vScale;
    }
    const auto opacity = std::uint8_t(std::clamp(alpha, 0, 255));
    // From an atlas when the quad samples no further out than the bitmap's border (where the
    // atlas repeats the edge texels as clamping would).
    const bool inside = sx0 >= -1.0f && sx1 <= width + 1.0f && sy0 >= -1.0f &&
                        sy1 <= height + 1.0f && sx1 >= -1.0f && sx0 <= width + 1.0f &&
                        sy1 >= -1.0f && sy0 <= height + 1.0f;
    unsigned int atlas = 0;
    int ax = 0, ay = 0;
    if (inside && useAtlases_ && bindAtlasPlace(bitmap, atlas, ax, ay)) {
        const float side = float(atlasSide_);
        addQuad(atlas, opacity, dl, dt, dr, db, (float(ax) + sx0) / side, (float(ay) + sy0) / side,
                (float(ax) + sx1) / side, (float(ay) + sy1) / side);
        return;
    }
    if (!bindBitmapTexture(bitmap)) return;
    addQuad(boundTexture_, opacity, dl, dt, dr, db, sx0 / width, sy0 / height, sx1 / width,
            sy1 / height);
}

void CGLContext::releaseTexture(CBitmap* bitmap) {
    // Its atlas place stays until the atlases are emptied; its texels are not drawn again.
    atlasPlaces_.erase(bitmap);
    releaseOwnTexture(bitmap);
}

void CGLContext::releaseOwnTexture(CBitmap* bitmap) {
    auto it = textureCache_.find(bitmap);
    if (it == textureCache_.end()) return;
    if (tPendingQuads == this && batchTexture_ == it->second) flushQuads();
    if (it->second != 0) {
        GLuint name = it->second;
        glDeleteTextures(1, &name);
    }
    textureCache_.erase(it);
}

void CGLContext::releaseTextures() {
    if (tPendingQuads == this) flushQuads();
    glBindTexture(GL_TEXTURE_2D, 0);
    for (const auto& [bitmap, name] : textureCache_) {
        if (name == 0) continue;
        GLuint n = name;
        glDeleteTextures(1, &n);
    }
    textureCache_.clear();
    // The atlases' textures stay, emptied.
    resetAtlases();
}

void CGLContext::releaseFonts() {
    // Glyphs waiting on a font's texture are drawn before it goes.
    if (tPendingQuads == this) {
        bool fontTexture = pixelFont_ && pixelFont_->texture == batchTexture_;
        for (const BakedFont* font : bakedFonts_) fontTexture |= font->texture == batchTexture_;
        if (fontTexture) flushQuads();
    }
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

std::size_t CGLContext::cachedTextureCount() const {
    std::size_t count = atlasPlaces_.size();
    for (const auto& entry : textureCache_)
        if (!atlasPlaces_.count(entry.first)) ++count;
    return count;
}

unsigned int CGLContext::cachedTexture(CBitmap* bitmap) const {
    auto it = textureCache_.find(bitmap);
    if (it != textureCache_.end()) return it->second;
    auto placed = atlasPlaces_.find(bitmap);
    return placed == atlasPlaces_.end() ? 0u
                                        : atlasPages_[std::size_t(placed->second.page)].texture;
}

void fillRectBlended(CDrawContext* context, const CRect& rect) {
    if (!context) return;
    if (auto* gl = dynamic_cast<CGLContext*>(context)) {
        gl->drawRect(rect, kDrawFilled);
        return;
    }
    const int width = int(rect.getWidth());
    const int height = int(rect.getHeight());
    if (width <= 0 || height <= 0) return;
    CDIB patch(width, height, true);
    if (!patch.hasPixels()) return;
    const CColor& c = context->getFillColor();
    const std::uint32_t pixel =
        std::uint32_t(c.alpha) << 24 | std::uint32_t(unsigned(c.red) * c.alpha / 255) << 16 |
        std::uint32_t(unsigned(c.green) * c.alpha / 255) << 8 | unsigned(c.blue) * c.alpha / 255;
    patch.fill(pixel);
    context->drawBitmap(patch, rect);
}

namespace {

// The kit's own drawing in the frame's coordinates: the frame's bitmap is in those units, so the
// context's offset is set aside for the call; its clip stays, so nothing is painted outside the
// area being redrawn. The colours and the offset are restored afterwards.
class FrameSpaceDrawing {
public:
    explicit FrameSpaceDrawing(CDrawContext* context)
        : context_(context), offset_(context->getOffset()), fill_(context->getFillColor()) {
        context_->setOffset(CPoint());
        const CRect clip = context_->getClipRect();
        left_ = clip.left;
        top_ = clip.top;
        right_ = clip.right;
        bottom_ = clip.bottom;
    }
    ~FrameSpaceDrawing() {
        context_->setOffset(offset_);
        context_->setFillColor(fill_);
    }
    FrameSpaceDrawing(const FrameSpaceDrawing&) = delete;
    FrameSpaceDrawing& operator=(const FrameSpaceDrawing&) = delete;

    // The pixels [left, right) x [top, bottom) in colour, blended once each.
    void fill(float left, float top, float right, float bottom, const CColor& colour) {
        if (!(right > left) || !(bottom > top)) return;
        context_->setFillColor(colour);
        context_->drawRect(CRect(left, top, right, bottom), kDrawFilled);
    }

    // A one-pixel line lighting the pixels OpenGL's line rasterisation lights: along the major
    // axis every pixel whose centre lies in [start, end) of the segment, across it the pixel
    // holding the segment at that centre; a segment exactly on a pixel edge takes the pixel
    // below it (x-major) or left of it (y-major), as Mesa does. Runs of pixels on one row or
    // column are painted as one rectangle, and only the rows or columns inside the clip are
    // visited.
    void line(float x0, float y0, float x1, float y1, const CColor& colour) {
        if (!finite(x0, y0) || !finite(x1, y1)) return;
        const double dx = double(x1) - x0, dy = double(y1) - y0;
        const bool xMajor = std::fabs(dx) >= std::fabs(dy);
        if (xMajor ? dx == 0.0 : dy == 0.0) return;
        // Along the major axis: a = x (x-major) or y; across it: b.
        const double a0 = xMajor ? x0 : y0, b0 = xMajor ? y0 : x0;
        const double slope = xMajor ? dy / dx : dx / dy;
        const double lo = std::min<double>(xMajor ? x0 : y0, xMajor ? x1 : y1);
        const double hi = std::max<double>(xMajor ? x0 : y0, xMajor ? x1 : y1);
        const double clipLo = xMajor ? left_ : top_, clipHi = xMajor ? right_ : bottom_;
        const double first = std::max(std::ceil(lo - 0.5), std::floor(clipLo));
        const double end = std::min(std::ceil(hi - 0.5), std::ceil(clipHi));
        context_->setFillColor(colour);
        const auto across = [&](double a) {
            const double b = b0 + (a + 0.5 - a0) * slope;
            return xMajor ? std::floor(b) : std::ceil(b) - 1.0;
        };
        double runStart = first;
        double runB = first < end ? across(first) : 0.0;
        for (double a = first; a < end; a += 1.0) {
            const double next = a + 1.0 < end ? across(a + 1.0) : runB + 1.0;
            if (next == runB) continue;
            const float s = float(runStart), e = float(a + 1.0), b = float(runB);
            if (xMajor)
                context_->drawRect(CRect(s, b, e, b + 1.0f), kDrawFilled);
            else
                context_->drawRect(CRect(b, s, b + 1.0f, e), kDrawFilled);
            runStart = a + 1.0;
            runB = next;
        }
    }

private:
    CDrawContext* context_;
    CPoint offset_;
    CColor fill_;
    float left_ = 0.0f, top_ = 0.0f, right_ = 0.0f, bottom_ = 0.0f;
};

// The first column whose centre lies at or right of an edge at x, and the first row whose centre
// lies below an edge at y: OpenGL's fill rule, a centre on an edge belonging to the pixel right
// of or above it (Mesa's, with the frame's projection turning y downwards).
float columnEdge(float x) {
    return std::ceil(x - 0.5f);
}
float rowEdge(float y) {
    return std::floor(y + 0.5f);
}

}  // namespace

void oglDrawRect(CDrawContext* context, const CRect& rect, int style, const CColor& fill,
                 const CColor& frame) {
    if (!context || rect.getWidth() == 0.0f || rect.getHeight() == 0.0f) return;
    auto* gl = dynamic_cast<CGLContext*>(context);
    if (!gl) {
        FrameSpaceDrawing software(context);
        if (style == kDrawFilled) {
            CRect r = rect;
            r.normalize();
            software.fill(columnEdge(r.left), rowEdge(r.top), columnEdge(r.right),
                          rowEdge(r.bottom), fill);
        } else if (style == kDrawStroked) {
            // The edges as the line loop draws them, corner to corner.
            software.line(rect.left, rect.top, rect.right, rect.top, frame);
            software.line(rect.right, rect.top, rect.right, rect.bottom, frame);
            software.line(rect.right, rect.bottom, rect.left, rect.bottom, frame);
            software.line(rect.left, rect.bottom, rect.left, rect.top, frame);
        }
        return;
    }
    const float s = gl->getDrawScale();
    const float xy[8] = {rect.left * s,  rect.top * s,    rect.right * s, rect.top * s,
                         rect.right * s, rect.bottom * s, rect.left * s,  rect.bottom * s};
    if (style == kDrawFilled) {
        gl->batchUntextured(GL_QUADS, xy, 4, premultiplied(fill));
    } else if (style == kDrawStroked) {
        flushGlDrawing();
        glLineWidth(gl->getPixelScale());
        setPremultipliedColour(frame);
        drawVertices(GL_LINE_LOOP, xy, 4);
    }
}

void oglDrawLine(CDrawContext* context, float x0, float y0, float x1, float y1, float red,
                 float green, float blue, float alpha, float opacity) {
    if (!context) return;
    const float product = opacity * alpha;
    const float m = product > 0.0f ? std::min(product, 1.0f) : 0.0f;  // NaN gives 0
    auto* gl = dynamic_cast<CGLContext*>(context);
    if (!gl) {
        // The same colour as straight alpha; the kit premultiplies it.
        const auto level = [](float v) {
            return v > 0.0f ? std::uint8_t(std::min(v, 1.0f) * 255.0f) : std::uint8_t(0);
        };
        FrameSpaceDrawing software(context);
        software.line(x0, y0, x1, y1, CColor(level(red), level(green), level(blue), level(m)));
        return;
    }
    const auto byte = [m](float v) {
        const float level = v * m;
        return level > 0.0f ? GLubyte(std::min(level, 1.0f) * 255.0f) : GLubyte(0);
    };
    const float s = gl->getDrawScale();
    const float xy[4] = {x0 * s, y0 * s, x1 * s, y1 * s};
    // One point wide, as the context's other lines (not whatever width the last line left).
    gl->batchUntextured(GL_LINES, xy, 2, CColor(byte(red), byte(green), byte(blue), byte(1.0f)),
                        gl->getPixelScale());
}

void flushGlDrawing() {
    if (CGLContext* pending = tPendingQuads) pending->flushQuads();
}

std::uint64_t glDrawCallCount() {
    return tDrawCalls;
}

void countedGlDrawArrays(unsigned int mode, int first, int count) {
    ++tDrawCalls;
    glDrawArrays(GLenum(mode), GLint(first), GLsizei(count));
}
