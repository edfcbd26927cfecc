#include "kit/gui/CDrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kit/gui/CBitmap.h"
#include "kit/gui/PixelBlend.h"
#include "kit/gui/TextRenderer.h"

// Rounding: a coordinate c of the current space is the device pixel floor(c + offset) (its
// column or row). Points (line ends, polygon corners), rectangle edges, bitmap destinations and
// the clip all go through this one rule, so a filled polygon with a rectangle's corners paints
// exactly that rectangle's pixels. Device values are held within +-2^28 so that arithmetic on
// them cannot overflow; anything that far out lies outside every bitmap.

namespace {

constexpr int kFar = 1 << 28;
// Line widths are whole pixels from 1 to this many.
constexpr int kMaxLineWidth = 1 << 12;

int toDevice(double v) {
    const double d = std::floor(v);
    if (!(d >= -double(kFar))) return -kFar;  // also NaN
    if (d > double(kFar)) return kFar;
    return int(d);
}

struct DeviceRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
};

DeviceRect intersect(const DeviceRect& a, const DeviceRect& b) {
    DeviceRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    if (r.empty()) return {};
    return r;
}

// The clip in device pixels, held to the target's size as it is now.
DeviceRect deviceClip(const CRect& clip, const CBitmap* target) {
    const DeviceRect whole{0, 0, target ? target->getWidth() : 0, target ? target->getHeight() : 0};
    return intersect(
        {toDevice(clip.left), toDevice(clip.top), toDevice(clip.right), toDevice(clip.bottom)},
        whole);
}

}  // namespace

CDrawContext::CDrawContext(CBitmap* target) : target_(target), fontName_(kDefaultFontName) {
    resetClipRect();
}

CDrawContext::~CDrawContext() = default;

void CDrawContext::setClipRect(const CRect& clip) {
    CRect r = clip;
    r.normalize();
    const DeviceRect wanted{
        toDevice(double(r.left) + offset_.x), toDevice(double(r.top) + offset_.y),
        toDevice(double(r.right) + offset_.x), toDevice(double(r.bottom) + offset_.y)};
    const DeviceRect whole{0, 0, target_ ? target_->getWidth() : 0,
                           target_ ? target_->getHeight() : 0};
    const DeviceRect d = intersect(wanted, whole);
    clip_ = CRect(float(d.left), float(d.top), float(d.right), float(d.bottom));
}

CRect CDrawContext::getClipRect() const {
    CRect r = clip_;
    return r.offset(-offset_.x, -offset_.y);
}

void CDrawContext::resetClipRect() {
    clip_ = CRect(0.0f, 0.0f, target_ ? float(target_->getWidth()) : 0.0f,
                  target_ ? float(target_->getHeight()) : 0.0f);
}

void CDrawContext::setFont(const std::string& name, float size) {
    fontName_ = name.empty() ? std::string(kDefaultFontName) : name;
    if (size > 0.0f) fontSize_ = size;
}

int CDrawContext::deviceX(float x) const {
    return toDevice(double(x) + double(offset_.x));
}

int CDrawContext::deviceY(float y) const {
    return toDevice(double(y) + double(offset_.y));
}

void CDrawContext::blendPixel(int x, int y, const CColor& colour) {
    if (x < kFar && y < kFar) fillDeviceRect(x, y, x + 1, y + 1, colour);
}

void CDrawContext::fillDeviceRect(int left, int top, int right, int bottom, const CColor& colour) {
    if (!target_ || !target_->hasPixels()) return;
    const DeviceRect d = intersect({left, top, right, bottom}, deviceClip(clip_, target_));
    if (d.empty()) return;
    kitgui::blendSpan(target_->getPixels(), target_->getWidth(), d.left, d.top, d.right, d.bottom,
                      kitgui::premultiply(colour));
}

namespace {

// Calls span(a, b0, b1) for the pixels of a line of the given width: at every step a along the
// major axis the pixels [b0, b1) across it, from width / 2 (rounded down) before the one-pixel
// line's pixel. The one-pixel line is Bresenham's in closed form: at step k (0..n) along the
// major axis the minor coordinate is m0 + round(k x |dMinor| / n), halves rounded up; both ends
// are painted. Only the steps with a in [majorLo, majorHi) are visited, so far-away ends cost no
// more than the clip.
template <typename Span>
void rasterLine(long long a0, long long b0, long long a1, long long b1, int width,
                long long majorLo, long long majorHi, Span span) {
    const long long da = a1 - a0;
    const long long db = b1 - b0;
    const long long n = std::llabs(da);
    const long long adb = std::llabs(db);
    const long long sa = da < 0 ? -1 : 1;
    const long long sb = db < 0 ? -1 : 1;
    long long kLo, kHi;
    if (sa > 0) {
        kLo = std::max(0LL, majorLo - a0);
        kHi = std::min(n, majorHi - 1 - a0);
    } else {
        kLo = std::max(0LL, a0 - (majorHi - 1));
        kHi = std::min(n, a0 - majorLo);
    }
    const int before = width / 2;
    for (long long k = kLo; k <= kHi; ++k) {
        // Coordinates are within +-2^28, so 2 x k x adb stays below 2^60.
        const long long step = n == 0 ? 0 : (2 * k * adb + n) / (2 * n);
        const long long b = b0 + sb * step - before;
        span(a0 + sa * k, b, b + width);
    }
}

}  // namespace

int CDrawContext::linePixels() const {
    // NaN and anything below 1 draw one pixel wide.
    if (!(lineWidth_ >= 1.0f)) return 1;
    return int(std::lround(std::min(lineWidth_, float(kMaxLineWidth))));
}

void CDrawContext::strokeDeviceLine(int x0, int y0, int x1, int y1) {
    if (!target_ || !target_->hasPixels()) return;
    const int width = linePixels();
    const DeviceRect clip = deviceClip(clip_, target_);
    const bool xMajor = std::llabs((long long)x1 - x0) >= std::llabs((long long)y1 - y0);
    if (xMajor) {
        rasterLine(x0, y0, x1, y1, width, clip.left, clip.right,
                   [&](long long x, long long top, long long bottom) {
                       fillDeviceRect(int(x), int(top), int(x + 1), int(bottom), frameColour_);
                   });
    } else {
        rasterLine(y0, x0, y1, x1, width, clip.top, clip.bottom,
                   [&](long long y, long long left, long long right) {
                       fillDeviceRect(int(left), int(y), int(right), int(y + 1), frameColour_);
                   });
    }
    target_->setDirty(true);
}

void CDrawContext::moveTo(const CPoint& point) {
    pen_ = point;
}

void CDrawContext::lineTo(const CPoint& point) {
    strokeDeviceLine(deviceX(pen_.x), deviceY(pen_.y), deviceX(point.x), deviceY(point.y));
    pen_ = point;
}

void CDrawContext::drawLines(const CPoint* points, int count) {
    if (!points) return;
    for (std::size_t i = 0; i < std::size_t(std::max(count, 0)); ++i) {
        const CPoint& a = points[2 * i];
        const CPoint& b = points[2 * i + 1];
        strokeDeviceLine(deviceX(a.x), deviceY(a.y), deviceX(b.x), deviceY(b.y));
        pen_ = b;
    }
}

void CDrawContext::drawPolygon(const CPoint* points, int count, CDrawStyle style) {
    if (!points || count <= 0 || !target_ || !target_->hasPixels()) return;
    std::vector<DevicePoint> corners(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        corners[std::size_t(i)] = {deviceX(points[i].x), deviceY(points[i].y)};
    if (style == kDrawFilled || style == kDrawFilledAndStroked) fillDevicePolygon(corners);
    if (style != kDrawFilled) {
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const DevicePoint& a = corners[i];
            const DevicePoint& b = corners[(i + 1) % corners.size()];
            strokeDeviceLine(a.x, a.y, b.x, b.y);
        }
    }
    target_->setDirty(true);
}

void CDrawContext::fillDevicePolygon(const std::vector<DevicePoint>& corners) {
    // Even-odd scanline fill sampled at pixel centres: in row y the pixels whose centre
    // (x + 0.5, y + 0.5) lies inside. An edge counts for the rows whose centre lies in
    // [its upper end, its lower end), so a shared corner is crossed once.
    if (corners.size() < 3) return;
    int minY = corners[0].y, maxY = corners[0].y;
    for (const DevicePoint& p : corners) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const DeviceRect clip = deviceClip(clip_, target_);
    const int firstRow = std::max(minY, clip.top);
    const int endRow = std::min(maxY, clip.bottom);
    std::vector<double> crossings;
    for (int y = firstRow; y < endRow; ++y) {
        const double centre = y + 0.5;
        crossings.clear();
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const DevicePoint& a = corners[i];
            const DevicePoint& b = corners[(i + 1) % corners.size()];
            if (a.y == b.y) continue;
            const double top = std::min(a.y, b.y);
            const double bottom = std::max(a.y, b.y);
            if (centre < top || centre >= bottom) continue;
            crossings.push_back(a.x + (centre - a.y) * double(b.x - a.x) / double(b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Pixels x with crossings[i] <= x + 0.5 < crossings[i + 1].
            const int left = toDevice(std::ceil(crossings[i] - 0.5));
            const int right = toDevice(std::ceil(crossings[i + 1] - 0.5));
            fillDeviceRect(left, y, right, y + 1, fillColour_);
        }
    }
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style) {
    if (!target_ || !target_->hasPixels()) return;
    CRect r = rect;
    r.normalize();
    const int left = deviceX(r.left);
    const int top = deviceY(r.top);
    const int right = deviceX(r.right);
    const int bottom = deviceY(r.bottom);
    if (style == kDrawFilled || style == kDrawFilledAndStroked)
        fillDeviceRect(left, top, right, bottom, fillColour_);
    if (style != kDrawFilled) {
        // Each edge is a band of w pixels holding the edge's own row or column, w / 2 (rounded
        // down) of them outside. The frame is the outer rectangle minus the hole inside the
        // bands, painted as four bands that do not overlap, so a translucent colour blends once.
        const int width = linePixels();
        const int out = width / 2;
        const int in = width - 1 - out;
        const DeviceRect outer{left - out, top - out, right + out + 1, bottom + out + 1};
        const DeviceRect hole{left + in + 1, top + in + 1, right - in, bottom - in};
        if (hole.empty()) {
            fillDeviceRect(outer.left, outer.top, outer.right, outer.bottom, frameColour_);
        } else {
            fillDeviceRect(outer.left, outer.top, outer.right, hole.top, frameColour_);
            fillDeviceRect(outer.left, hole.bottom, outer.right, outer.bottom, frameColour_);
            fillDeviceRect(outer.left, hole.top, hole.left, hole.bottom, frameColour_);
            fillDeviceRect(hole.right, hole.top, outer.right, hole.bottom, frameColour_);
        }
    }
    target_->setDirty(true);
}

float CDrawContext::getStringWidth(const char* utf8) {
    if (!utf8) return 0.0f;
    return textRenderer().stringWidth(utf8, fontName_, fontSize_);
}

void CDrawContext::drawString(const char* utf8, const CPoint& point) {
    if (!utf8 || !target_ || !target_->hasPixels()) return;
    const DeviceRect d = deviceClip(clip_, target_);
    const TextClip clip{d.left, d.top, d.right, d.bottom};
    textRenderer().drawString(*target_, clip, point.x + offset_.x,
                              point.y + offset_.y - fontSize_ / 2.0f, utf8, fontName_, fontSize_,
                              fontColour_);
    target_->setDirty(true);
}

float CDrawContext::alignedTextLeft(const char* utf8, const CRect& rect, CHoriTxtAlign align) {
    if (align == kLeftText) return rect.left;
    const float free = rect.width() - getStringWidth(utf8);
    return rect.left + (align == kRightText ? free : free / 2.0f);
}

void CDrawContext::drawString(const char* utf8, const CRect& rect, CHoriTxtAlign align) {
    if (!utf8 || !target_ || !target_->hasPixels()) return;
    CRect r = rect;
    r.normalize();
    const float x = alignedTextLeft(utf8, r, align);
    // The text stays inside rect: the clip is narrowed for this one call and then restored as
    // it was (in device pixels, so no rounding creeps in).
    const CRect saved = clip_;
    const DeviceRect inside{deviceX(r.left), deviceY(r.top), deviceX(r.right), deviceY(r.bottom)};
    const DeviceRect clip = intersect(inside, deviceClip(clip_, target_));
    clip_ = CRect(float(clip.left), float(clip.top), float(clip.right), float(clip.bottom));
    drawString(utf8, CPoint(x, (r.top + r.bottom) / 2.0f + fontSize_ / 2.0f));
    clip_ = saved;
}

void CDrawContext::drawBitmap(CBitmap& bitmap, const CRect& dest, const CPoint& source) {
    if (!target_ || !target_->hasPixels() || !bitmap.hasPixels()) return;
    target_->setDirty(true);
    CRect r = dest;
    r.normalize();
    const long long left = deviceX(r.left);
    const long long top = deviceY(r.top);
    const long long sx = toDevice(source.x);
    const long long sy = toDevice(source.y);
    // Destination pixels that are inside dest, the clip and the picture (source + (x - left)).
    const DeviceRect clip = deviceClip(clip_, target_);
    const long long x0 = std::max({left, (long long)clip.left, left - sx});
    const long long x1 = std::min(
        {(long long)deviceX(r.right), (long long)clip.right, left - sx + bitmap.getWidth()});
    const long long y0 = std::max({top, (long long)clip.top, top - sy});
    const long long y1 = std::min(
        {(long long)deviceY(r.bottom), (long long)clip.bottom, top - sy + bitmap.getHeight()});
    if (x0 >= x1 || y0 >= y1) return;
    const std::size_t rowBytes = std::size_t(x1 - x0) * 4;
    const std::size_t sourceStride = std::size_t(bitmap.getStride());
    const std::uint8_t* from = bitmap.getPixels() + std::size_t(y0 - top + sy) * sourceStride +
                               std::size_t(x0 - left + sx) * 4;
    // A bitmap drawn into itself reads from a copy of the rows it needs.
    std::vector<std::uint8_t> copy;
    if (&bitmap == target_) {
        copy.resize(std::size_t(y1 - y0) * sourceStride);
        for (long long y = 0; y < y1 - y0; ++y)
            std::memcpy(copy.data() + std::size_t(y) * sourceStride,
                        from + std::size_t(y) * sourceStride, rowBytes);
        from = copy.data();
    }
    const std::size_t targetStride = std::size_t(target_->getStride());
    std::uint8_t* to = target_->getPixels() + std::size_t(y0) * targetStride + std::size_t(x0) * 4;
    for (long long y = y0; y < y1; ++y, from += sourceStride, to += targetStride) {
        const std::uint8_t* s = from;
        std::uint8_t* d = to;
        if (bitmap.getNoAlpha()) {
            // Opaque: the colour bytes copied, whatever the fourth byte holds.
            for (long long x = x0; x < x1; ++x, s += 4, d += 4) {
                std::memcpy(d, s, 3);
                d[3] = 255;
            }
        } else {
            for (long long x = x0; x < x1; ++x, s += 4, d += 4) kitgui::blendOver(d, s);
        }
    }
}

COffscreenContext::COffscreenContext(int width, int height)
    : CDrawContext(nullptr), own_(std::make_unique<CBitmap>(width, height)) {
    target_ = own_.get();
    resetClipRect();
}

COffscreenContext::COffscreenContext(CBitmap* bitmap) : CDrawContext(bitmap) {}

COffscreenContext::~COffscreenContext() = default;

int COffscreenContext::getWidth() const {
    return target_ ? target_->getWidth() : 0;
}

int COffscreenContext::getHeight() const {
    return target_ ? target_->getHeight() : 0;
}

void COffscreenContext::copyFrom(CDrawContext* destination, const CRect& dest,
                                 const CPoint& source) {
    if (destination && target_) destination->drawBitmap(*target_, dest, source);
}
