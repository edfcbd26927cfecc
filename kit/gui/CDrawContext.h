#pragma once
// Drawing into a bitmap. Coordinates are floats in the current space: the context's offset is
// added to every coordinate (a container sets it to its own position before its children draw),
// and everything is clipped to the clip rectangle. A coordinate c becomes the device pixel
// floor(c + offset); points, rectangle edges, polygon corners, bitmap destinations and the clip
// all follow that one rule. Pixel rules, pinned by tests:
// - a filled rectangle paints [left, right) x [top, bottom);
// - a stroked rectangle of line width 1 paints its edges at left, right, top and bottom inclusive
//   (wider lines grow inwards and outwards from those edges as width / 2 rounded down outwards);
// - lineTo paints both ends; a line of width w (rounded to whole pixels) is w pixels across its
//   major axis, w / 2 (rounded down) of them above or left of the one-pixel line;
// - a filled polygon paints the pixels whose centres lie inside it (even-odd rule), so one with
//   a rectangle's corners paints what the filled rectangle paints; a stroked one is the closed
//   outline of lines from corner to corner;
// - blending is premultiplied (source over: d = s + d x (255 - sa) / 255); colours are straight
//   alpha and premultiplied first. Bitmaps are premultiplied already; a noAlpha bitmap is copied
//   opaque (alpha 255).
// Every drawing operation marks the target dirty.
// The OpenGL context derives from this one and overrides the virtual operations.

#include <memory>
#include <string>
#include <vector>

#include "kit/gui/GuiTypes.h"

class CBitmap;

enum CDrawStyle : std::int32_t {
    kDrawStroked = 0,
    kDrawFilled = 1,
    kDrawFilledAndStroked = 2,
};

enum CHoriTxtAlign : std::int32_t {
    kLeftText = 0,
    kCenterText = 1,
    kRightText = 2,
};

class CDrawContext {
public:
    // Draws into target (not owned; may be null: then nothing is drawn). The clip starts as the
    // whole target, the offset as (0, 0).
    explicit CDrawContext(CBitmap* target);
    virtual ~CDrawContext();
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    CBitmap* getTarget() const { return target_; }

    void setOffset(const CPoint& offset) { offset_ = offset; }
    const CPoint& getOffset() const { return offset_; }

    // In the current space (the offset applied), limited to the target.
    virtual void setClipRect(const CRect& clip);
    CRect getClipRect() const;  // in the current space
    // The whole drawing area.
    virtual void resetClipRect();

    void setFrameColor(const CColor& colour) { frameColour_ = colour; }
    const CColor& getFrameColor() const { return frameColour_; }
    void setFillColor(const CColor& colour) { fillColour_ = colour; }
    const CColor& getFillColor() const { return fillColour_; }
    void setFontColor(const CColor& colour) { fontColour_ = colour; }
    const CColor& getFontColor() const { return fontColour_; }
    void setLineWidth(float width) { lineWidth_ = width < 1.0f ? 1.0f : width; }
    float getLineWidth() const { return lineWidth_; }
    void setFont(const std::string& name, float size = 0.0f);
    void setFontSize(float size) { fontSize_ = size; }
    const std::string& getFontName() const { return fontName_; }
    float getFontSize() const { return fontSize_; }

    const CPoint& getPenPosition() const { return pen_; }
    virtual void moveTo(const CPoint& point);
    // A line from the pen to point in the frame colour, both ends painted; the pen moves there.
    virtual void lineTo(const CPoint& point);
    // count lines, each from points[2i] to points[2i + 1].
    virtual void drawLines(const CPoint* points, int count);
    // A closed polygon of count corners.
    virtual void drawPolygon(const CPoint* points, int count, CDrawStyle style = kDrawStroked);
    virtual void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
    // drawRect filled.
    void fillRect(const CRect& rect) { drawRect(rect, kDrawFilled); }

    virtual float getStringWidth(const char* utf8);
    // The text from point.x, its vertical centre half a font size above point.y.
    virtual void drawString(const char* utf8, const CPoint& point);
    // The text aligned in rect, vertically centred, clipped to rect as well.
    virtual void drawString(const char* utf8, const CRect& rect, CHoriTxtAlign align = kCenterText);

    // The bitmap's pixels from source into dest (clipped): blended, or copied for noAlpha.
    virtual void drawBitmap(CBitmap& bitmap, const CRect& dest, const CPoint& source = CPoint());

protected:
    // Where text aligned in rect (normalised) starts: its left edge, or the free width moved right
    // by all (right) or half (centre) of it.
    float alignedTextLeft(const char* utf8, const CRect& rect, CHoriTxtAlign align);
    // Device pixel helpers for the software implementation.
    void blendPixel(int x, int y, const CColor& colour);
    void fillDeviceRect(int left, int top, int right, int bottom, const CColor& colour);
    struct DevicePoint {
        int x = 0;
        int y = 0;
    };
    // The device pixel of a coordinate of the current space (held within +-2^28).
    int deviceX(float x) const;
    int deviceY(float y) const;
    // The line width in whole pixels (at least 1).
    int linePixels() const;
    // A line in the frame colour and line width between device pixels, both ends painted.
    void strokeDeviceLine(int x0, int y0, int x1, int y1);
    // The even-odd fill of a polygon of device corners in the fill colour.
    void fillDevicePolygon(const std::vector<DevicePoint>& corners);

    CBitmap* target_;
    CPoint offset_;
    CRect clip_;  // device pixels
    CColor frameColour_ = kBlackCColor;
    CColor fillColour_ = kWhiteCColor;
    CColor fontColour_ = kBlackCColor;
    float lineWidth_ = 1.0f;
    std::string fontName_;
    float fontSize_ = 12.0f;
    CPoint pen_;
};

// A context over a bitmap of its own (width x height, transparent) or over a caller's.
class COffscreenContext : public CDrawContext {
public:
    COffscreenContext(int width, int height);
    explicit COffscreenContext(CBitmap* bitmap);
    ~COffscreenContext() override;

    CBitmap* getBitmap() const { return target_; }
    int getWidth() const;
    int getHeight() const;
    // Draws this context's bitmap into dest of another context, from source.
    void copyFrom(CDrawContext* destination, const CRect& dest, const CPoint& source = CPoint());

private:
    std::unique_ptr<CBitmap> own_;
};
