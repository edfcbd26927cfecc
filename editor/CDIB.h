#pragma once
// Software bitmap: a 32-bit top-down pixel buffer that the editor draws into itself (offscreen
// faces of controls, text labels, meters), and the antialiased primitives that draw into it.
//
// Pixel layout and colour order
// -----------------------------
// Every pixel is four bytes in memory: blue, green, red, alpha (byte offsets 0, 1, 2, 3); rows
// run top-down, stride = width x 4 bytes. Read as one little-endian 32-bit word a pixel is
// therefore 0xAARRGGBB, and that is the form every operation taking or giving a whole pixel word
// uses: fill(), getPixel(), setPixel(). A face filled with 0xFF78330D is orange-brown (red 0x78,
// green 0x33, blue 0x0D). The OpenGL path uploads these bytes as GL_BGRA and the X11 visual
// shows them as they stand.
//
// Colour arguments given in the GUI kit's order (red in bits 0-7, green 8-15, blue 16-23, the
// order of its colour type) are named "kit colour" below: drawLine(), the tint of
// blendTintedTo() and StripFont::drawString(). They are not stored as words; their channels go to
// the pixel's red, green and blue bytes. swapRedBlue() turns a kit colour into a pixel word and
// back. Separate red, green and blue arguments are integers 0-255.
//
// Clipping: no operation writes or reads outside the pixel buffers, whatever the coordinates,
// rectangles or sizes it is given; the parts outside an image are skipped. A bitmap without
// pixels (zero or refused size) ignores every drawing call.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "kit/gui/CBitmap.h"

// A rectangle of whole pixels; right and bottom are exclusive.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct PixelPoint {
    int x = 0;
    int y = 0;
};

// A polygon corner in pixel coordinates; (0, 0) is the top-left corner of the top-left pixel.
struct PolygonPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// Exchanges bits 0-7 and 16-23: a kit colour (red low) becomes a pixel word (blue low) and back.
constexpr std::uint32_t swapRedBlue(std::uint32_t colour) {
    return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}

// The pixels, size, noAlpha and dirty flags are the kit bitmap's (CBitmap): a CDIB can be drawn by
// the kit and handed to views (remember/forget), or owned by one std::unique_ptr.
class CDIB : public CBitmap {
public:
    // Byte offsets of the channels within a pixel.
    static constexpr int kBlue = 0;
    static constexpr int kGreen = 1;
    static constexpr int kRed = 2;
    static constexpr int kAlpha = 3;
    // kMaxSide (CBitmap): largest width or height accepted; larger or non-positive sizes give a
    // bitmap without pixels (width and height 0), as does a buffer that cannot be allocated.

    // A zeroed width x height buffer. alpha false marks the image opaque (noAlpha): whoever shows
    // it copies it instead of blending it. Starts dirty, scale 1.0, both snap flags off.
    CDIB(int width, int height, bool alpha);
    ~CDIB() override;
    CDIB(const CDIB&) = delete;
    CDIB& operator=(const CDIB&) = delete;

    // getWidth(), getHeight(), getStride() (bytes per row), hasPixels(), getPixels(),
    // getNoAlpha()/setNoAlpha() and isDirty()/setDirty() (set by every drawing operation; whoever
    // caches the image, a texture, clears it on upload) come from CBitmap.

    // One pixel as the word 0xAARRGGBB; 0 outside the image.
    std::uint32_t getPixel(int x, int y) const;
    // Sets one pixel to the word 0xAARRGGBB; ignored outside the image.
    void setPixel(int x, int y, std::uint32_t pixel);

    // Device pixels per point of the picture held.
    float getScale() const { return scale_; }
    void setScale(float scale) { scale_ = scale; }
    // Texture-drawing hints: place the image on whole device pixels (outward when both are set).
    std::uint8_t getSnapToPixels() const { return snapToPixels_; }
    void setSnapToPixels(std::uint8_t on) { snapToPixels_ = on; }
    std::uint8_t getSnapOutward() const { return snapOutward_; }
    void setSnapOutward(std::uint8_t on) { snapOutward_ = on; }

    // Every pixel becomes the word 0xAARRGGBB.
    void fill(std::uint32_t pixel);

    // Darkens the pixels of the selected corners by a fixed pattern (all four channels scaled
    // by 5/256 at the corner pixel, 138/256 beside it, 229/256 two pixels in).
    // Flags: 1 top-left, 2 top-right, 4 bottom-left, 8 bottom-right.
    void roundCorners(int flags);

    // Scales all four channels of each corner pixel by 189/256 (once per pixel, also when the
    // image is so small that corners coincide).
    void shadeCorners();

    // Multiplies the target's pixels by a factor from the Euclidean distance to this image's
    // shape: with invert false the shape is the opaque part (alpha as sub-pixel distance), and
    // the target keeps a band of width radius around it with a one-pixel antialiased outer edge,
    // while the shape itself and everything further out become 0. With invert true the shape is
    // the transparent part together with everything outside the image. Applies to the area the
    // two images share; target may be this image.
    void applyRoundMask(CDIB* target, int radius, bool invert) const;

    // Copies rect's size of pixels from this image at source into target at rect's top-left,
    // clipped to both images.
    void copyRectTo(CDIB* target, const PixelRect& rect, PixelPoint source) const;

    // Composites this image, its colour channels multiplied by the kit colour tint, into target
    // over min(this width, rect width) x min(this height, rect height) pixels: source pixels from
    // source, target pixels from rect's top-left, clipped to both images. With source alpha sa
    // and target alpha da, each colour channel v of the target becomes
    // v + ((source channel x tint channel - da x v) x sa) / 65536 (at most 255) and the alpha
    // sa + ((255 - sa) x da) / 256. A tint of 0xFFFFFF composites the image unchanged.
    void blendTintedTo(CDIB* target, const PixelRect& rect, PixelPoint source,
                       std::uint32_t tint) const;

    // A one-pixel Bresenham line in the kit colour, both ends included, alpha untouched; pixels
    // outside the image are skipped.
    void drawLine(int x0, int y0, int x1, int y1, std::uint32_t colour);

private:
    std::uint8_t* at(int x, int y) { return getPixels() + (std::size_t(y) * getWidth() + x) * 4; }
    const std::uint8_t* at(int x, int y) const {
        return getPixels() + (std::size_t(y) * getWidth() + x) * 4;
    }
    bool contains(long long x, long long y) const {
        return x >= 0 && y >= 0 && x < getWidth() && y < getHeight();
    }

    float scale_ = 1.0f;
    std::uint8_t snapToPixels_ = 0;
    std::uint8_t snapOutward_ = 0;
};

// One antialiased point at (x, y), spread over the four pixels around it with bilinear weights
// w: each colour channel v becomes min(255, (1 - w x reduction / 255) x v + w x channel), where
// reduction (0-255) is that channel's own argument (0: purely additive). Alpha is untouched.
// Ignored unless 0 <= x < width - 1 and 0 <= y < height; a y from height - 2 on is drawn as if
// it were height - 2, so that a point in the bottom row still shows.
void cdibBlendPointAA(CDIB* bitmap, float x, float y, int red, int green, int blue,
                      float redReduction, float greenReduction, float blueReduction);

// An antialiased vertical bar centred on x, from yTop to yBottom, thickness wide. Each pixel's
// coverage c (area inside the bar) gives w = int(c x opacity x 65536); w = 65536 writes the
// colour, otherwise each channel v becomes v + (w x (channel - v) >> 16). Alpha becomes 255.
void cdibDrawVLineAA(CDIB* bitmap, float x, float yTop, float yBottom, float thickness, int red,
                     int green, int blue, float opacity);
// The same bar horizontal, centred on y.
void cdibDrawHLineAA(CDIB* bitmap, float xLeft, float xRight, float y, float thickness, int red,
                     int green, int blue, float opacity);

// A filled polygon (closed from the last point back to the first) with exact area coverage per
// pixel. w = int(coverage x opacity x 65536); pixels with w of 256 or less are untouched,
// w = 65536 writes the colour with alpha 255, otherwise each channel v becomes
// (channel x w >> 16) + (v x (65536 - w) >> 16) and alpha (alpha x (65536 - w) >> 16) +
// ((w - 1) >> 8). Nothing for fewer than 3 points or a non-finite coordinate. Where the outline
// winds more than once the coverage is capped at 1.
void cdibFillPolygonAA(CDIB* bitmap, const PolygonPoint* points, int count, int red, int green,
                       int blue, float opacity);

// A new image of (width + 2 radius) x (height + 2 radius) holding image at (radius, radius) over
// a dark grey (0x202020) halo of width radius around its opaque parts. Consumes image; a radius
// of 0 or less returns it unchanged, as does a size the new image cannot have.
std::unique_ptr<CDIB> addTextShadow(std::unique_ptr<CDIB> image, int width, int height, int radius);
