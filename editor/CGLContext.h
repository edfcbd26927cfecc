#pragma once
// The kit's drawing context over OpenGL: what the views draw into on the OpenGL frame's render
// thread. Coordinates handed in are layout units; the context adds its offset, clips where said
// and multiplies by drawScale to reach device pixels (the render thread's projection). Every
// colour that reaches the screen is premultiplied: the frame sets blending to GL_ONE /
// GL_ONE_MINUS_SRC_ALPHA, 2-D texturing on, texture environment GL_MODULATE, at each frame start.
//
// Bitmaps become textures uploaded once per context and again after a drawing into them (their
// dirty flag); ASCII text is drawn from baked glyph atlases, other text from a text bitmap made
// for the occasion. The context owns its textures and fonts and frees them with the GL context
// current (its destructor runs inside the view's releaseGL).
//
// Drawing goes to GL in batches: consecutive primitives of one kind (textured quads of one
// texture, untextured fills, lines of one width) wait, each vertex with its own colour, and go to
// GL as one draw call when something of another kind is drawn, a texture under them changes or
// goes, or flushGlDrawing() is called (the frame does at its end; whoever reads pixels back or
// draws with GL directly must too). Clipping is done on the coordinates, so a clip change needs
// no flush. Small bitmaps share atlas textures (each with a one-texel border repeating its edge,
// so that sampling at its edge answers what the clamped texture of its own would), so that the
// labels, keys and frame pieces of a frame are one texture and batch together; a bitmap drawn
// from outside its own area, or too large for an atlas, keeps a texture of its own. (Where a
// pixel's centre falls exactly on an edge between two texels, the atlas, a power of two wide,
// takes the texel the coordinates name; a lone texture's coordinates, divided by its size, may
// round to its neighbour.)

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "kit/gui/CDrawContext.h"

class CFrame;
class BakedFont;
class BakedPixelFont;
struct TrueTypeFont;

class CGLContext : public CDrawContext {
public:
    // Over the frame (may be null; then the clip starts as (0, 0, 1000, 1000)), with the font the
    // kit's text operations use.
    CGLContext(CFrame* frame, const TrueTypeFont* defaultFont);
    ~CGLContext() override;

    CFrame* getFrame() const { return frame_; }

    // -- the kit's operations -------------------------------------------------------------------
    void moveTo(const CPoint& point) override;
    // Cohen-Sutherland clipped; the pen moves to point whether or not anything was drawn.
    void lineTo(const CPoint& point) override;
    // Unclipped, no offset: count segments points[2i] -> points[2i + 1].
    void drawLines(const CPoint* points, int count) override;
    // Nothing at all when any corner lies outside the clip.
    void drawPolygon(const CPoint* points, int count, CDrawStyle style = kDrawStroked) override;
    // Clipped; fill and frame colours premultiplied.
    void drawRect(const CRect& rect, CDrawStyle style = kDrawFilled) override;
    // clip := rect + offset (not limited to any target; no GL scissoring).
    void setClipRect(const CRect& rect) override;
    // The frame's area, or (0, 0, 1000, 1000) without a frame.
    void resetClipRect() override;
    float getStringWidth(const char* utf8) override;
    void drawString(const char* utf8, const CPoint& point) override;
    // The text aligned in rect, vertically centred, clipped to rect as well (as the kit's).
    void drawString(const char* utf8, const CRect& rect,
                    CHoriTxtAlign align = kCenterText) override;
    // Through drawBitmapTexture at scale 1 and alpha 255.
    void drawBitmap(CBitmap& bitmap, const CRect& dest, const CPoint& source = CPoint()) override;

    // -- text -------------------------------------------------------------------------------------
    // point: the top-left of the text line (layout units). colour 0xAARRGGBB (its alpha is the
    // opacity of ASCII text; text with other characters goes through an opaque text bitmap);
    // shadow radius in pixels (text bitmaps only).
    void drawFontString(const char* utf8, const CPoint& point, const TrueTypeFont* font,
                        std::uint32_t colour, float size, int shadow);
    // The pixel font (built from bitmap 101 at first use); colour red in the lowest byte.
    void drawPixelString(const char* text, float x, float y, std::uint32_t colour);

    // -- bitmaps
    // ----------------------------------------------------------------------------------- The
    // bitmap's pixels from offset into dest, through the texture cache. alpha 0-255 is the opacity;
    // scale the source texels per destination unit; vScale an extra vertical source scale.
    void drawBitmapTexture(CBitmap* bitmap, const CRect& dest, const CPoint& offset, float scale,
                           int alpha, float vScale);
    // Draws what waits in this context's batch (see flushGlDrawing).
    void flushQuads();
    // Adds count vertices (device pixels) of mode GL_QUADS or GL_LINES, untextured, in one
    // premultiplied colour to the batch; lineWidth is the lines' width in pixels.
    void batchUntextured(unsigned int mode, const float* xy, int count, const CColor& premultiplied,
                         float lineWidth = 1.0f);
    // Forgets the bitmap's texture (an owner deleting a bitmap it may have drawn calls this).
    void releaseTexture(CBitmap* bitmap);
    // Every bitmap's texture, and every place in the atlases (whose textures stay, emptied).
    void releaseTextures();
    void releaseFonts();

    // -- scales --------------------------------------------------------------------------------
    // A changed value discards the baked fonts (they are baked for it); the same value does
    // nothing. setBaseScale only stores.
    void setDrawScale(float value);
    void setPixelScale(float value);
    void setContentScale(float value);
    void setBaseScale(float value) { baseScale_ = value; }
    float getDrawScale() const { return drawScale_; }
    float getPixelScale() const { return pixelScale_; }
    float getContentScale() const { return contentScale_; }
    float getBaseScale() const { return baseScale_; }
    const TrueTypeFont* getDefaultFont() const { return defaultFont_; }

    // -- for tests -----------------------------------------------------------------------------
    // Bitmaps holding a texture of their own or a place in an atlas, and the texture holding a
    // bitmap's pixels (0: none).
    std::size_t cachedTextureCount() const;
    unsigned int cachedTexture(CBitmap* bitmap) const;
    // Atlas textures made so far, and the times the atlases were found full and emptied.
    std::size_t atlasPageCount() const { return atlasPages_.size(); }
    std::uint64_t atlasResets() const { return atlasResets_; }
    // Off: every bitmap is drawn from a texture of its own (what the atlases are compared with).
    void setUseAtlases(bool use) { useAtlases_ = use; }
    std::size_t bakedFontCount() const { return bakedFonts_.size(); }
    // Texture uploads since the context was made (bitmap textures and text bitmaps).
    std::uint64_t uploadCount() const { return uploads_; }
    // Baked fonts made since the context was made.
    std::uint64_t bakeCount() const { return bakes_; }

private:
    // Binds a new or cached texture for the bitmap and uploads its pixels when dirty; false when
    // the bitmap cannot be a texture (no pixels, or larger than the GL allows).
    bool bindBitmapTexture(CBitmap* bitmap);
    int maxTextureSize();
    // Places the bitmap in an atlas (uploading it when new there or dirty) and answers the
    // atlas texture and the texel position of the bitmap's top-left there; false when it has no
    // place (too large, no pixels).
    bool bindAtlasPlace(CBitmap* bitmap, unsigned int& texture, int& x, int& y);
    // Room for a w x h box in an atlas (a new one when none has room; all emptied when the
    // atlases are as many as allowed); false when none can be had.
    bool allocateAtlasBox(int w, int h, int& page, int& x, int& y);
    void resetAtlases();
    // Deletes the bitmap's texture of its own, if any (its atlas place stays).
    void releaseOwnTexture(CBitmap* bitmap);
    void deleteAtlases();
    // Starts a batch of the kind unless one of it is waiting here (what waits of another kind
    // is drawn first).
    void beginBatch(unsigned int texture, unsigned int mode, float lineWidth);
    // Adds a quad (device pixels, texture coordinates) of the texture to the batch at opacity
    // alpha.
    void addQuad(unsigned int texture, std::uint8_t alpha, float left, float top, float right,
                 float bottom, float s0, float t0, float s1, float t1);
    // Adds the quads in glyphXYZ_ / glyphST_ (a baked string's) of the font texture in the
    // colour.
    void addGlyphQuads(unsigned int texture, const CColor& premultipliedColour);
    // The colour (premultiplied) of the next vertices of the batch.
    void appendVertexColours(const CColor& colour, std::size_t vertices);

    CFrame* frame_;
    const TrueTypeFont* defaultFont_;
    float drawScale_ = 1.0f;
    float pixelScale_ = 1.0f;
    float contentScale_ = 1.0f;
    float baseScale_ = 1.0f;
    std::map<CBitmap*, unsigned int> textureCache_;
    std::vector<BakedFont*> bakedFonts_;
    BakedPixelFont* pixelFont_ = nullptr;
    std::uint64_t uploads_ = 0;
    std::uint64_t bakes_ = 0;
    int maxTextureSize_ = 0;         // queried at the first upload
    unsigned int boundTexture_ = 0;  // the texture bindBitmapTexture answered for

    // The atlases: square textures filled shelf by shelf (rows of boxes no taller than the
    // shelf), and where each bitmap placed there is (its box's top-left texel, the border
    // included, and its size when placed).
    struct AtlasShelf {
        int top = 0, height = 0, used = 0;
    };
    struct AtlasPage {
        unsigned int texture = 0;
        int bottom = 0;  // below the last shelf
        std::vector<AtlasShelf> shelves;
    };
    struct AtlasPlace {
        int page = 0, x = 0, y = 0, width = 0, height = 0;
    };
    std::vector<AtlasPage> atlasPages_;
    std::map<CBitmap*, AtlasPlace> atlasPlaces_;
    int atlasSide_ = 0;  // chosen at the first atlas
    std::uint64_t atlasResets_ = 0;
    bool useAtlases_ = true;
    std::vector<std::uint32_t> atlasStaging_;

    // The batch: its texture (0: untextured), GL primitive and line width, and its vertices'
    // positions, texture coordinates (textured batches only) and colours.
    unsigned int batchTexture_ = 0;
    unsigned int batchMode_ = 0;
    float batchLineWidth_ = 1.0f;
    std::vector<float> batchXY_;
    std::vector<float> batchST_;
    std::vector<std::uint8_t> batchRGBA_;
    std::vector<float> glyphXYZ_;  // a baked string's quads before they join the batch
    std::vector<float> glyphST_;
};

// Draws what a context has batched on the calling thread (none: nothing).
void flushGlDrawing();
// The draw calls issued on the calling thread so far by the contexts and their fonts.
std::uint64_t glDrawCallCount();
// glDrawArrays, counted in glDrawCallCount.
void countedGlDrawArrays(unsigned int mode, int first, int count);

// Fills rect with the context's fill colour, its alpha included: on a CGLContext its filled
// drawRect; on any other context through a temporary premultiplied bitmap.
void fillRectBlended(CDrawContext* context, const CRect& rect);
// A rect in the frame's coordinates (device units / drawScale), no offset: style 1 filled with
// fill, 0 a frame of line width pixelScale in frame; both premultiplied. On any other context the
// kit draws the same pixels (the frame's bitmap is in those coordinates), inside the context's
// clip. Nothing for a null context or an empty rect.
void oglDrawRect(CDrawContext* context, const CRect& rect, int style, const CColor& fill,
                 const CColor& frame);
// A line in the frame's coordinates in (red, green, blue) at alpha x opacity (all 0-1),
// premultiplied; no offset, no clip; pixelScale pixels wide on a CGLContext. On any other context
// the kit draws the pixels OpenGL's line rasterisation lights, one pixel wide, inside the
// context's clip.
void oglDrawLine(CDrawContext* context, float x0, float y0, float x1, float y1, float red,
                 float green, float blue, float alpha, float opacity);
