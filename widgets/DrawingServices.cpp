/*
 * Turns text, rounded shapes and slanted lines into pixels at the scale of the context that will
 * show them. drawText hands the string to the OpenGL context or renders it into a bitmap that it
 * then aligns, clips and places. The two bitmap makers build outlines as polygons through
 * drawRoundedShape, while drawThickLine works out pixel coverage itself by clipping. Sizes in
 * points are multiplied by the factors from scalesOf before rendering, and drawText divides bitmap
 * sizes back into points for layout. A bitmap kept in a slot goes through the label cache, whose
 * lock is held during the lookup.
 */
#include "widgets/DrawingServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <numbers>

#include "editor/CDIB.h"
#include "editor/CGLContext.h"
#include "editor/OGLFrame.h"
#include "editor/StaticTextLabelCache.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CDrawContext.h"

namespace {

// A null gl marks a context that is not OpenGL; drawText picks its path by it.
struct Scales {
    CGLContext* gl = nullptr;
    float pixel = 1.0f;  // s
    float zoom = 1.0f;   // z
};

Scales scalesOf(CDrawContext* context) {
    Scales out;
    out.gl = dynamic_cast<CGLContext*>(context);
    if (!out.gl) return out;
    out.pixel = out.gl->getPixelScale();
    // A null frame, or one of another type, casts to null and leaves the zoom at 1.
    if (const auto* frame = dynamic_cast<const OGLFrame*>(out.gl->getFrame()))
        out.zoom = frame->getZoom();
    // Written as a negated comparison because NaN fails every comparison and so falls back to 1 as
    // well. drawText divides by both factors, so zero must not get through.
    if (!(out.pixel > 0.0f) || !std::isfinite(out.pixel)) out.pixel = 1.0f;
    if (!(out.zoom > 0.0f) || !std::isfinite(out.zoom)) out.zoom = 1.0f;
    return out;
}

// ascent / (ascent - descent) of the font's horizontal header: the share of a line's size above
// the baseline.
float ascentShare(const TrueTypeFont* font) {
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&font->info, &ascent, &descent, &lineGap);
    // Without this the division below would be by zero; the whole size then counts as ascent.
    if (ascent - descent == 0) return 1.0f;
    // The descent is normally negative, so subtracting it adds the part below the baseline: 800
    // and -200 give 800 / 1000 = 0.8.
    return float(ascent) / float(ascent - descent);
}

// Room 100 and width 40 give 30 centred and 60 right aligned; a width of 120 gives -10 and -20. An
// align value outside the enum counts as left.
float alignedOffset(int align, float room, float width) {
    if (align == kTextCentre) return (room - width) * 0.5f;
    if (align == kTextRight) return room - width;
    return 0.0f;
}

// Rectangles that do not meet give zero width or height, not a negative one: left 50 and right 30
// become 50 and 50, which drawText then sees as empty.
CRect intersect(const CRect& a, const CRect& b) {
    CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom));
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// The part of a polygon on one side of an axis-aligned line (Sutherland-Hodgman).
// axis 0 clips x, 1 clips y; keepBelow keeps coordinates <= limit, else >= limit.
void clipPolygon(const std::vector<PolygonPoint>& in, std::vector<PolygonPoint>& out, int axis,
                 float limit, bool keepBelow) {
    // The output is emptied before the input is read, so in and out must be different vectors.
    out.clear();
    const std::size_t n = in.size();
    if (n == 0) return;
    auto coord = [axis](const PolygonPoint& p) { return axis == 0 ? p.x : p.y; };
    auto inside = [&](const PolygonPoint& p) {
        return keepBelow ? coord(p) <= limit : coord(p) >= limit;
    };
    // Walks the edges, the last one wrapping round to the first point. A start point inside is
    // kept, and an edge that crosses the limit adds the crossing point, so the order round the
    // polygon is preserved.
    for (std::size_t i = 0; i < n; ++i) {
        const PolygonPoint& a = in[i];
        const PolygonPoint& b = in[(i + 1) % n];
        const bool ain = inside(a), bin = inside(b);
        if (ain) out.push_back(a);
        if (ain != bin) {
            // One end is inside and the other is not, so the two coordinates differ and the
            // divisor is not zero. With limit 3, an edge from x 2 to x 6 gives t = 0.25.
            const float t = (limit - coord(a)) / (coord(b) - coord(a));
            PolygonPoint p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            // Interpolation can round to just beside the limit; storing the limit itself keeps
            // neighbouring cells meeting on the same line.
            if (axis == 0)
                p.x = limit;
            else
                p.y = limit;
            out.push_back(p);
        }
    }
}

// Shoelace formula: the cross products of successive points add up to twice the area, with a sign
// that depends on the winding, hence fabs. A unit square sums to 2 and gives 1; no points give 0.
float polygonArea(const std::vector<PolygonPoint>& p) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const PolygonPoint& a = p[i];
        const PolygonPoint& b = p[(i + 1) % p.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return std::fabs(sum) * 0.5f;
}

// The corner points of one rounded outline, clockwise from the top-left.
void roundedOutline(std::vector<PolygonPoint>& points, float width, float height, float radius,
                    int flags) {
    // Eight offsets along a quarter circle, from (0, radius) at k = 0 to (radius, 0) at k = 7.
    float cx[8], cy[8];
    for (int k = 0; k < 8; ++k) {
        const double a = k * (std::numbers::pi / 2.0) / 7.0;
        cx[k] = float((1.0 - std::cos(a)) * radius);
        cy[k] = float((1.0 - std::sin(a)) * radius);
    }
    if (flags & 1) {
        for (int k = 0; k < 8; ++k) points.push_back({cx[k], cy[k]});
        // Swapping the two offsets turns the arc by a quarter, so this corner runs from (width -
        // radius, 0) to (width, radius) and the points carry on clockwise. The bottom corners use
        // the same trick.
        for (int k = 0; k < 8; ++k) points.push_back({width - cy[k], cx[k]});
    } else {
        // A square corner adds one point where a round one adds eight, so an outline has 4, 18 or
        // 32 points.
        points.push_back({0.0f, 0.0f});
        points.push_back({width, 0.0f});
    }
    if (flags & 2) {
        for (int k = 0; k < 8; ++k) points.push_back({width - cx[k], height - cy[k]});
        for (int k = 0; k < 8; ++k) points.push_back({cy[k], height - cx[k]});
    } else {
        points.push_back({width, height});
        points.push_back({0.0f, height});
    }
}

}  // namespace

float drawText(CDrawContext* context, const CRect& rect, const TrueTypeFont* font, const char* text,
               float size, int align, bool centreVertically, std::uint32_t colour, CDIB** slot,
               int shadow, float spacing) {
    if (!context || !font || !text || !*text) return 0.0f;
    const Scales sc = scalesOf(context);
    const float s = sc.pixel, z = sc.zoom;
    const float share = ascentShare(font);
    const CRect clip = context->getClipRect();  // already in the context's current space

    if (sc.gl && !slot) {
        float w = 0.0f;
        // Measured at the unscaled size, so alignment and the returned width are in points.
        measureText(font, size, text, &w, nullptr);
        float dy = 0.0f;
        // The ascent is cut to whole device pixels before going back to points. Size 12, s 2 and
        // share 0.8 give 19 pixels or 9.5 points; in a rect 20 high without shadow, dy is 5.25,
        // floored to 5.
        if (centreVertically)
            dy = std::floor(
                (rect.height() - (float(int(size * s * share)) / s + 2.0f * float(shadow))) * 0.5f);
        const float x = rect.left + alignedOffset(align, rect.width(), w);
        sc.gl->drawFontString(text, CPoint(x, rect.top + dy), font, colour, size, shadow);
        return w;
    }

    // Text of 12 points at zoom 1.5 and pixel scale 2 is rendered at 36 device pixels. The value
    // of extra is 0 at a pixel scale of 1 and 5 at 2.
    const float deviceSize = size * z * s;
    const int deviceShadow = int(float(shadow) * s);
    const float extra = (s - 1.0f) * 5.0f;
    // The drawing hints are set once, before the bitmap is shared: other threads may be drawing
    // it from then on.
    auto make = [&] {
        CDIB* made =
            createTextBitmap(font, text, deviceSize, colour, deviceShadow, extra, spacing * z);
        if (made) {
            made->setSnapToPixels(1);
            made->setSnapOutward(1);
        }
        return made;
    };

    CDIB* bitmap = nullptr;
    std::unique_ptr<CDIB> temporary;
    if (slot) {
        // The size and shadow in the key are already scaled, so a change of zoom or pixel scale
        // gives a different key and the slot does not keep a bitmap rendered for the old scale.
        StaticTextLabelCache::Entry key;
        key.fontName = font->name;
        key.text = text;
        key.size = deviceSize;
        key.colour = colour;
        key.shadow = float(shadow) * s;
        StaticTextLabelCache& cache = StaticTextLabelCache::instance();
        // The cache object is itself the lock. The guard ends with this block, so the drawing
        // below runs unlocked on the bitmap the slot still holds.
        std::lock_guard guard(cache);
        bitmap = cache.share(*slot, key, make, [&](CDIB* old) {
            if (sc.gl) sc.gl->releaseTexture(old);
        });
    } else {
        // Reached only without OpenGL, since that context without a slot has returned above; there
        // is no texture to release. The unique_ptr frees the bitmap after it has been drawn.
        temporary.reset(make());
        bitmap = temporary.get();
    }
    if (!bitmap) return 0.0f;

    // Back from device pixels to points: a bitmap 72 wide at s 2 and z 1.5 is 24 points wide.
    const float w = float(bitmap->getWidth()) / s / z;
    const float h = float(bitmap->getHeight()) / s / z;
    // Centring goes by the ascent, not by the bitmap's height. A rect 20 high, size 12, share 0.8
    // and no shadow give (20 - 10.6) / 2 = 4.7.
    const float dy = centreVertically
                         ? (rect.height() - (size * share + 2.0f * float(shadow) + 1.0f)) * 0.5f
                         : 0.0f;
    const float dx = alignedOffset(align, rect.width(), w);

    const CRect dest(rect.left + dx, rect.top + dy, rect.left + dx + w, rect.top + dy + h);
    const CRect shown = intersect(dest, clip);
    if (!shown.isEmpty()) {
        // Where the visible part begins inside the bitmap, in points. Text placed at 10 under a
        // clip that starts at 15 is read from 5 on, so clipping hides its beginning and does not
        // shift it.
        const CPoint source(shown.left - dest.left, shown.top - dest.top);
        if (sc.gl) {
            const int alpha = (colour >> 24) ? int(colour >> 24) : 255;
            // The bitmap holds s x z texels per point.
            sc.gl->drawBitmapTexture(bitmap, shown, source, s * z, alpha, 1.0f);
        } else {
            bitmap->draw(context, shown, source);
        }
    }
    // The full width, even when the clip rectangle hid part or all of the text.
    return w;
}

CDIB* createRoundedFrameBitmap(CDrawContext* context, float width, float height, float radius,
                               std::uint32_t fill, std::uint32_t stroke, int cornerFlags) {
    // The negated test turns away NaN as well as zero and negative sizes.
    if (!(width > 0.0f) || !(height > 0.0f)) return nullptr;
    const float s = scalesOf(context).pixel;
    // Truncated to whole device pixels: 10.6 points at scale 2 make 21. The bitmap is one pixel
    // larger each way than the outline, here 22, and belongs to the caller.
    const int w = int(width * s), h = int(height * s), r = int(radius * s);
    auto* bitmap = new CDIB(w + 1, h + 1, true);
    bitmap->setScale(s);
    bitmap->fill(0);
    const std::uint32_t fillAlpha = fill >> 24;
    const float opacity = fillAlpha == 0 ? 1.0f : float(fillAlpha) / 255.0f;
    drawRoundedShape(bitmap, float(w), float(h), float(r), 0.0f, int(fill & 0xFF),
                     int((fill >> 8) & 0xFF), int((fill >> 16) & 0xFF), opacity, cornerFlags, 0);
    // The ring goes on after the fill because it has to cover the fill's rim; the other way round
    // the fill would be blended over the stroke.
    drawRoundedShape(bitmap, float(w), float(h), float(r), 0.0f, int(stroke & 0xFF),
                     int((stroke >> 8) & 0xFF), int((stroke >> 16) & 0xFF), 1.0f, cornerFlags,
                     int(s));
    return bitmap;
}

CDIB* createRoundedBoxBitmap(CDrawContext* context, float width, float height, float radius,
                             std::uint32_t inner, std::uint32_t outer, int /*unused*/,
                             float offset) {
    if (!(width > 0.0f) || !(height > 0.0f)) return nullptr;
    const float s = scalesOf(context).pixel;
    // Width and height size just the bitmap; the discs take their size from radius. The extra
    // point is rounded up before scaling: width 7.5 at scale 2 gives 9 points or 18 pixels.
    auto* bitmap =
        new CDIB(int(std::ceil(width + 1.0f) * s), int(std::ceil(height + 1.0f) * s), true);
    bitmap->setScale(s);
    bitmap->fill(0);
    const float v = s * radius, o = s * offset;
    // A box whose side is twice its corner radius, with all four corners rounded, is a circle.
    drawRoundedShape(bitmap, 2.0f * v, 2.0f * v, v, o, int(outer & 0xFF), int((outer >> 8) & 0xFF),
                     int((outer >> 16) & 0xFF), 1.0f, 3, 0);
    // The radius shrinks by s and the offset grows by s, so both discs share the centre o + v.
    // Radius 4 at scale 2 gives discs of 8 and 6 pixels radius.
    drawRoundedShape(bitmap, 2.0f * (v - s), 2.0f * (v - s), v - s, o + s, int(inner & 0xFF),
                     int((inner >> 8) & 0xFF), int((inner >> 16) & 0xFF), 1.0f, 3, 0);
    return bitmap;
}

void drawRoundedShape(CDIB* bitmap, float width, float height, float radius, float offset, int red,
                      int green, int blue, float opacity, int cornerFlags, int ringWidth) {
    if (!bitmap) return;
    std::vector<PolygonPoint> points;
    // Room for the largest case, a ring with round corners: 32 outer points, 32 inner ones and a
    // closing point for each.
    points.reserve(66);
    roundedOutline(points, width, height, radius, cornerFlags);
    if (ringWidth > 0) {
        // The outer outline closed, then the inner one backwards: the winding cancels inside
        // the inner outline, so only the band between them is covered.
        points.push_back(points.front());
        const float l = float(ringWidth);
        std::vector<PolygonPoint> inner;
        // Smaller by the ring's width on each side and moved by l when appended: a width of 20
        // with a ring of 2 leaves an inner outline from 2 to 18.
        roundedOutline(inner, width - 2.0f * l, height - 2.0f * l, radius, cornerFlags);
        inner.push_back(inner.front());
        // The reversed walk ends on the inner outline's first point, so the closing edge retraces
        // the step in from the outer outline and that seam encloses no area.
        for (auto it = inner.rbegin(); it != inner.rend(); ++it)
            points.push_back({it->x + l, it->y + l});
    }
    for (PolygonPoint& p : points) {
        p.x += offset;
        p.y += offset;
    }
    cdibFillPolygonAA(bitmap, points.data(), int(points.size()), red, green, blue, opacity);
}

void drawThickLine(CDIB* bitmap, float x1, float y1, float x2, float y2, float width, int red,
                   int green, int blue, float opacity) {
    if (!bitmap || !bitmap->hasPixels()) return;
    // Orders the ends from top to bottom, so the vertical helper gets its smaller y first. The
    // ends swap as pairs, which leaves the line the same.
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (x1 == x2) {
        cdibDrawVLineAA(bitmap, x1, y1, y2, width, red, green, blue, opacity);
        return;
    }
    if (y1 == y2) {
        cdibDrawHLineAA(bitmap, std::min(x1, x2), std::max(x1, x2), y1, width, red, green, blue,
                        opacity);
        return;
    }
    float length = std::hypot(x2 - x1, y2 - y1);
    if (length == 0.0f) length = 0.001f;
    // Half the width, turned at right angles to the line. From (0, 0) to (3, 4) with width 10 the
    // length is 5, t is 4 and o is 3, so the first two corners are (4, -3) and (-4, 3).
    const float t = (y2 - y1) * width / (2.0f * length);
    const float o = (x2 - x1) * width / (2.0f * length);
    const std::vector<PolygonPoint> quad = {
        {x1 + t, y1 - o}, {x1 - t, y1 + o}, {x2 - t, y2 + o}, {x2 + t, y2 - o}};
    // Must come before the conversions to int below, which are undefined for infinities and NaN.
    for (const PolygonPoint& p : quad)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;

    float minY = quad[0].y, maxY = quad[0].y;
    for (const PolygonPoint& p : quad) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Clamped to the bitmap, so a line wholly above or below it leaves an empty range. The extra
    // row at the end may miss the line; the point count test then skips it.
    const int rowFirst = std::max(0, int(std::floor(minY)));
    const int rowEnd = std::min(bitmap->getHeight(), int(std::ceil(maxY)) + 1);
    std::vector<PolygonPoint> upper, band, left, cell;
    for (int row = rowFirst; row < rowEnd; ++row) {
        // Cuts the quad down to the strip of this row once; the column loop then cuts single
        // pixels out of that smaller polygon.
        clipPolygon(quad, upper, 1, float(row), false);
        clipPolygon(upper, band, 1, float(row + 1), true);
        if (band.size() < 3) continue;
        float minX = band[0].x, maxX = band[0].x;
        for (const PolygonPoint& p : band) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
        }
        const int colFirst = std::max(0, int(std::floor(minX)));
        const int colEnd = std::min(bitmap->getWidth(), int(std::ceil(maxX)) + 1);
        std::uint8_t* rowPixels = bitmap->getPixels() + std::size_t(row) * bitmap->getStride();
        for (int col = colFirst; col < colEnd; ++col) {
            clipPolygon(band, left, 0, float(col), false);
            clipPolygon(left, cell, 0, float(col + 1), true);
            if (cell.size() < 3) continue;
            // The cell lies within one pixel of area 1, so its area is the covered share; min
            // takes off what rounding adds.
            const float area = std::min(1.0f, polygonArea(cell));
            // Coverage times opacity in 1/65536 steps. Half covered at opacity 0.5 is 16384, which
            // takes a channel from 100 towards 200 to 100 + 25 = 125.
            const int n = int(area * opacity * 65536.0f);
            // Nothing to blend, so the pixel's alpha is left alone too.
            if (n <= 0) continue;
            std::uint8_t* px = rowPixels + std::size_t(col) * 4;
            if (n >= 65536) {
                px[0] = std::uint8_t(blue);
                px[1] = std::uint8_t(green);
                px[2] = std::uint8_t(red);
            } else {
                const int channel[3] = {blue, green, red};
                for (int c = 0; c < 3; ++c) {
                    const int v = px[c];
                    px[c] = std::uint8_t(v + ((n * (channel[c] - v)) >> 16));
                }
            }
            px[3] = 255;
        }
    }
    bitmap->setDirty(true);
}

std::vector<std::string> splitTextLines(const char* text, int maxLines) {
    std::vector<std::string> lines;
    if (!text || maxLines <= 0) return lines;
    std::string line;
    const char* p = text;
    while (*p && int(lines.size()) < maxLines) {
        // Looking at p[1] stays within the string: p[0] is not the terminator, so p[1] is at
        // worst. With room for two lines, "a\nb" gives "a" and "b"; with room for one, just "a".
        if (p[0] == '\\' && p[1] == 'n') {
            lines.push_back(std::move(line));
            // A moved-from string holds an unspecified value, so it is emptied before the next
            // line is collected.
            line.clear();
            p += 2;
        } else {
            line.push_back(*p++);
        }
    }
    if (int(lines.size()) < maxLines) lines.push_back(std::move(line));
    return lines;
}

std::string copyTextWithEllipsis(const char* source, int maxCharacters) {
    constexpr std::size_t kMaxBytes = 252;
    std::string out;
    // One of the characters is kept for the ellipsis: a count of 5 copies up to 4, and a count of
    // 1 or 0 copies none and gives the ellipsis alone.
    const int n = std::min(maxCharacters, 253) - 1;
    int copied = 0;
    const char* p = source ? source : "";
    while (copied < n && *p) {
        // Plain char may be signed, and bytes from 0x80 up would then compare as negative.
        const auto lead = static_cast<unsigned char>(*p);
        // The lead byte tells the length of the sequence. A stray continuation byte, 0x80 to 0xBF,
        // counts as a character of its own.
        std::size_t length = 1;
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        // A text that ends inside a character keeps none of it.
        std::size_t available = 0;
        while (available < length && p[available]) ++available;
        if (available < length) break;
        // Stops and does not skip, so the result stays a prefix of the source. 84 characters of
        // three bytes fill the 252 exactly.
        if (out.size() + length > kMaxBytes) break;
        out.append(p, length);
        p += length;
        ++copied;
    }
    // Added even when the whole source was copied, so a text that already fits should not be
    // passed through here.
    out += "\xE2\x80\xA6";
    return out;
}
