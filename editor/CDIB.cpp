#include "editor/CDIB.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

// round(k x d / n), halves rounded up, for 0 <= k, d <= n < 2^32 (an int coordinate's
// difference): the product fits 64 unsigned bits, and the rounding is done on the remainder, so
// no wider type is needed (32-bit targets have none).
long long roundedStep(long long k, long long d, long long n) {
    const unsigned long long product = (unsigned long long)k * (unsigned long long)d;
    const unsigned long long quotient = product / (unsigned long long)n;
    const unsigned long long remainder = product % (unsigned long long)n;
    return (long long)(quotient + (2 * remainder >= (unsigned long long)n ? 1 : 0));
}

static_assert(CDIB::kMaxSide <= (1 << 16),
              "applyRoundMask's squared distances must stay exact in 53 bits");

int clampChannel(int v) {
    return std::clamp(v, 0, 255);
}

// Fractions (coverage, opacity) outside [0, 1], or NaN, would push the 16.16 weights out of
// range; they are held at the nearest end.
float clampUnit(float v) {
    return v >= 0.0f ? std::min(v, 1.0f) : 0.0f;
}

// floor(v) limited to [lo, hi]; v must be finite.
int floorClamped(double v, int lo, int hi) {
    return static_cast<int>(std::clamp(std::floor(v), double(lo), double(hi)));
}
int ceilClamped(double v, int lo, int hi) {
    return static_cast<int>(std::clamp(std::ceil(v), double(lo), double(hi)));
}

// Length of the overlap of [a0, a1] with [b0, b1]; 0 when they do not meet.
float overlap(float a0, float a1, float b0, float b1) {
    return std::max(0.0f, std::min(a1, b1) - std::max(a0, b0));
}

// A block of w x h pixels moved from (srcX, srcY) of one image to (dstX, dstY) of another.
struct Transfer {
    int dstX = 0, dstY = 0, srcX = 0, srcY = 0, w = 0, h = 0;
};

// Shrinks a block to the part that lies inside both images; false when nothing is left.
// Coordinates are taken wide so that hostile values cannot overflow on the way.
bool clipTransfer(long long dstX, long long dstY, long long srcX, long long srcY, long long w,
                  long long h, const CDIB& dst, const CDIB& src, Transfer& out) {
    auto clipAxis = [](long long& d, long long& s, long long& n, long long dLimit,
                       long long sLimit) {
        const long long shift = std::max({0LL, -d, -s});
        d += shift;
        s += shift;
        n -= shift;
        n = std::min({n, dLimit - d, sLimit - s});
        return n > 0;
    };
    if (!dst.hasPixels() || !src.hasPixels()) return false;
    if (!clipAxis(dstX, srcX, w, dst.getWidth(), src.getWidth())) return false;
    if (!clipAxis(dstY, srcY, h, dst.getHeight(), src.getHeight())) return false;
    out = {int(dstX), int(dstY), int(srcX), int(srcY), int(w), int(h)};
    return true;
}

// The blend of the antialiased bars: weight w in 16.16 moves the colour channels towards the
// colour and makes the pixel opaque.
void blendBarPixel(std::uint8_t* p, int w, const int rgb[3]) {
    if (w >= 65536) {
        p[CDIB::kRed] = std::uint8_t(rgb[0]);
        p[CDIB::kGreen] = std::uint8_t(rgb[1]);
        p[CDIB::kBlue] = std::uint8_t(rgb[2]);
    } else {
        const int offsets[3] = {CDIB::kRed, CDIB::kGreen, CDIB::kBlue};
        for (int c = 0; c < 3; ++c) {
            const int v = p[offsets[c]];
            p[offsets[c]] = std::uint8_t(v + ((w * (rgb[c] - v)) >> 16));
        }
    }
    p[CDIB::kAlpha] = 255;
}

// Lower envelope of the parabolas (x - q)^2 x unit + f[q] (Felzenszwalb and Huttenlocher):
// out[x] = min over q of that. Scratch vectors are reused between rows.
void lowerEnvelope(const std::vector<double>& f, double unit, std::vector<double>& out,
                   std::vector<int>& v, std::vector<double>& z) {
    const int n = int(f.size());
    v.assign(n, 0);
    z.assign(n + 1, 0.0);
    const double inf = std::numeric_limits<double>::infinity();
    int k = 0;
    z[0] = -inf;
    z[1] = inf;
    // Where parabola q starts to lie below the envelope's parabola p.
    auto crossing = [&](int q, int p) {
        return ((f[q] + unit * double(q) * q) - (f[p] + unit * double(p) * p)) /
               (2.0 * unit * (q - p));
    };
    for (int q = 1; q < n; ++q) {
        double s = crossing(q, v[k]);
        while (s <= z[k]) s = crossing(q, v[--k]);  // z[0] is -inf: k stays >= 0
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = inf;
    }
    out.resize(n);
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q) ++k;
        const double d = double(q - v[k]);
        out[q] = unit * d * d + f[v[k]];
    }
}

}  // namespace

CDIB::CDIB(int width, int height, bool alpha) : CBitmap(width, height) {
    setNoAlpha(!alpha);
}

CDIB::~CDIB() = default;

std::uint32_t CDIB::getPixel(int x, int y) const {
    if (!contains(x, y)) return 0;
    const std::uint8_t* p = at(x, y);
    return std::uint32_t(p[kBlue]) | std::uint32_t(p[kGreen]) << 8 | std::uint32_t(p[kRed]) << 16 |
           std::uint32_t(p[kAlpha]) << 24;
}

void CDIB::setPixel(int x, int y, std::uint32_t pixel) {
    if (!contains(x, y)) return;
    std::uint8_t* p = at(x, y);
    p[kBlue] = std::uint8_t(pixel);
    p[kGreen] = std::uint8_t(pixel >> 8);
    p[kRed] = std::uint8_t(pixel >> 16);
    p[kAlpha] = std::uint8_t(pixel >> 24);
    setDirty(true);
}

void CDIB::fill(std::uint32_t pixel) {
    if (!hasPixels()) return;
    // The pixel's four bytes once, then written as whole words.
    std::uint8_t bytes[4] = {std::uint8_t(pixel), std::uint8_t(pixel >> 8),
                             std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 24)};
    std::uint32_t word;
    std::memcpy(&word, bytes, 4);
    const std::size_t count = std::size_t(getWidth()) * getHeight();
    std::uint8_t* p = getPixels();
    for (std::size_t i = 0; i < count; ++i) std::memcpy(p + i * 4, &word, 4);
    setDirty(true);
}

void CDIB::roundCorners(int flags) {
    if (!hasPixels()) return;
    struct Entry {
        int dx, dy, factor;
    };
    static constexpr Entry kPattern[] = {
        {0, 0, 5}, {0, 1, 138}, {1, 0, 138}, {2, 0, 229}, {0, 2, 229}};
    for (int corner = 0; corner < 4; ++corner) {
        if (!(flags & (1 << corner))) continue;
        const bool right = corner & 1;
        const bool bottom = corner & 2;
        for (const Entry& e : kPattern) {
            const int x = right ? getWidth() - 1 - e.dx : e.dx;
            const int y = bottom ? getHeight() - 1 - e.dy : e.dy;
            if (!contains(x, y)) continue;
            std::uint8_t* p = at(x, y);
            for (int c = 0; c < 4; ++c) p[c] = std::uint8_t((p[c] * e.factor) >> 8);
        }
    }
    setDirty(true);
}

void CDIB::shadeCorners() {
    if (!hasPixels()) return;
    const int w = getWidth();
    const int h = getHeight();
    const PixelPoint corners[4] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
    for (int i = 0; i < 4; ++i) {
        bool seen = false;
        for (int j = 0; j < i; ++j)
            seen = seen || (corners[j].x == corners[i].x && corners[j].y == corners[i].y);
        if (seen) continue;
        std::uint8_t* p = at(corners[i].x, corners[i].y);
        for (int c = 0; c < 4; ++c) p[c] = std::uint8_t((p[c] * 189) >> 8);
    }
    setDirty(true);
}

void CDIB::applyRoundMask(CDIB* target, int radius, bool invert) const {
    if (!hasPixels() || !target || !target->hasPixels()) return;
    const int w = getWidth();
    const int h = getHeight();
    // Vertical pass, per column: distance to the nearest shape pixel above or below, in 1/256
    // pixel. A feature value below 255 is a shape pixel at that sub-pixel distance.
    const double initial = invert ? 256.0 : double(w + h) * 256.0;
    std::vector<double> vertical(std::size_t(w) * h);
    for (int x = 0; x < w; ++x) {
        const bool capped = invert && (x == 0 || x == w - 1);
        double d = initial;
        for (int y = 0; y < h; ++y) {
            const int alpha = at(x, y)[kAlpha];
            const int feature = invert ? alpha : 255 - alpha;
            if (feature != 255) d = feature;
            double& cell = vertical[std::size_t(y) * w + x];
            cell = capped ? std::min(d, 256.0) : d;
            d += 256.0;
        }
        double below = initial;
        for (int y = h - 1; y >= 0; --y) {
            double& cell = vertical[std::size_t(y) * w + x];
            cell = std::min(cell, below);
            below = cell + 256.0;
        }
    }
    // Horizontal pass, per row: exact squared distance in 1/65536 pixel squared.
    const int cw = std::min(w, target->getWidth());
    const int ch = std::min(h, target->getHeight());
    const double r = radius;
    const double inner = r * r * 65536.0;
    const double outer = (r + 1.0) * (r + 1.0) * 65536.0;
    std::vector<double> squared(w), row(w), z;
    std::vector<int> v;
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < w; ++x) {
            const double g = vertical[std::size_t(y) * w + x];
            squared[x] = g * g;
        }
        lowerEnvelope(squared, 65536.0, row, v, z);
        for (int x = 0; x < cw; ++x) {
            const double o = row[x];
            int t;
            if (o == 0.0)
                t = 0;
            else if (o < inner)
                t = 255;
            else if (o < outer)
                t = 255 - int((std::sqrt(o / 65536.0) - r) * 255.0 + 0.5);
            else
                t = 0;
            t = clampChannel(t);
            std::uint8_t* p = target->at(x, y);
            for (int c = 0; c < 4; ++c) p[c] = std::uint8_t((p[c] * t) >> 8);
        }
    }
    target->setDirty(true);
}

void CDIB::copyRectTo(CDIB* target, const PixelRect& rect, PixelPoint source) const {
    if (!target) return;
    Transfer t;
    if (!clipTransfer(rect.left, rect.top, source.x, source.y, (long long)rect.right - rect.left,
                      (long long)rect.bottom - rect.top, *target, *this, t))
        return;
    const std::size_t rowBytes = std::size_t(t.w) * 4;
    // Copying within one image: walk the rows so that none is overwritten before it is read.
    const bool upwards = target == this && t.dstY > t.srcY;
    for (int i = 0; i < t.h; ++i) {
        const int row = upwards ? t.h - 1 - i : i;
        std::memmove(target->at(t.dstX, t.dstY + row), at(t.srcX, t.srcY + row), rowBytes);
    }
    target->setDirty(true);
}

void CDIB::blendTintedTo(CDIB* target, const PixelRect& rect, PixelPoint source,
                         std::uint32_t tint) const {
    if (!target) return;
    const long long w = std::min((long long)getWidth(), (long long)rect.right - rect.left);
    const long long h = std::min((long long)getHeight(), (long long)rect.bottom - rect.top);
    Transfer t;
    if (!clipTransfer(rect.left, rect.top, source.x, source.y, w, h, *target, *this, t)) return;
    // Tint channels by pixel byte offset.
    int tintAt[3];
    tintAt[kRed] = int(tint & 0xFF);
    tintAt[kGreen] = int((tint >> 8) & 0xFF);
    tintAt[kBlue] = int((tint >> 16) & 0xFF);
    for (int y = 0; y < t.h; ++y) {
        const std::uint8_t* s = at(t.srcX, t.srcY + y);
        std::uint8_t* d = target->at(t.dstX, t.dstY + y);
        for (int x = 0; x < t.w; ++x, s += 4, d += 4) {
            const int sa = s[kAlpha];
            const int da = d[kAlpha];
            for (int c = 0; c < 3; ++c) {
                const int v = d[c];
                // A target that is less opaque than its colour (not premultiplied) could
                // carry the sum past 255; it saturates instead of wrapping round to dark.
                d[c] = std::uint8_t(std::min(255, v + ((s[c] * tintAt[c] - da * v) * sa) / 65536));
            }
            d[kAlpha] = std::uint8_t(sa + ((255 - sa) * da) / 256);
        }
    }
    target->setDirty(true);
}

void CDIB::drawLine(int x0, int y0, int x1, int y1, std::uint32_t colour) {
    if (!hasPixels()) return;
    // Bresenham in closed form: along the major axis step k (0..n) the minor coordinate is
    // m0 + round(k x |dMinor| / n), halves rounded up. Only the steps whose major coordinate
    // lies inside the image are visited, so hostile end points cost no more than the image.
    const long long dx = (long long)x1 - x0;
    const long long dy = (long long)y1 - y0;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const long long a0 = xMajor ? x0 : y0;
    const long long b0 = xMajor ? y0 : x0;
    const long long da = xMajor ? dx : dy;
    const long long db = xMajor ? dy : dx;
    const long long majorSize = xMajor ? getWidth() : getHeight();
    const long long minorSize = xMajor ? getHeight() : getWidth();
    const long long n = std::llabs(da);
    const long long adb = std::llabs(db);
    const int sa = da < 0 ? -1 : 1;
    const int sb = db < 0 ? -1 : 1;
    long long kLo, kHi;
    if (sa > 0) {
        kLo = std::max(0LL, -a0);
        kHi = std::min(n, majorSize - 1 - a0);
    } else {
        kLo = std::max(0LL, a0 - (majorSize - 1));
        kHi = std::min(n, a0);
    }
    const std::uint8_t red = std::uint8_t(colour);
    const std::uint8_t green = std::uint8_t(colour >> 8);
    const std::uint8_t blue = std::uint8_t(colour >> 16);
    for (long long k = kLo; k <= kHi; ++k) {
        const long long step = n == 0 ? 0 : roundedStep(k, adb, n);
        const long long b = b0 + sb * step;
        if (b < 0 || b >= minorSize) continue;
        const long long a = a0 + sa * k;
        std::uint8_t* p = xMajor ? at(int(a), int(b)) : at(int(b), int(a));
        p[kRed] = red;
        p[kGreen] = green;
        p[kBlue] = blue;
    }
    setDirty(true);
}

void cdibBlendPointAA(CDIB* bitmap, float x, float y, int red, int green, int blue,
                      float redReduction, float greenReduction, float blueReduction) {
    if (!bitmap || !bitmap->hasPixels()) return;
    const int width = bitmap->getWidth();
    const int height = bitmap->getHeight();
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    if (y >= float(height)) return;
    y = std::min(y, float(height - 2));
    if (x < 0.0f || y < 0.0f || x >= float(width - 1) || y >= float(height - 1)) return;
    const int ix = int(std::floor(x));
    const int iy = int(std::floor(y));
    const float fx = x - float(ix);
    const float fy = y - float(iy);
    const float weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    const int offsets[3] = {CDIB::kRed, CDIB::kGreen, CDIB::kBlue};
    const int colour[3] = {clampChannel(red), clampChannel(green), clampChannel(blue)};
    const float reduction[3] = {redReduction, greenReduction, blueReduction};
    std::uint8_t* base = bitmap->getPixels();
    const int stride = bitmap->getStride();
    for (int i = 0; i < 4; ++i) {
        const float w = weights[i];
        std::uint8_t* p = base + std::size_t(iy + i / 2) * stride + std::size_t(ix + i % 2) * 4;
        for (int c = 0; c < 3; ++c) {
            const float v = float(p[offsets[c]]);
            const float r = std::isfinite(reduction[c]) ? reduction[c] : 0.0f;
            const float nv = (1.0f - w * r / 255.0f) * v + w * float(colour[c]);
            p[offsets[c]] = std::uint8_t(std::clamp(nv, 0.0f, 255.0f));
        }
    }
    bitmap->setDirty(true);
}

namespace {

// A bar along one axis: "across" is the axis of the thickness, "along" the axis of its length
// (x and y for a vertical bar, y and x for a horizontal one).
void drawBarAA(CDIB* bitmap, bool vertical, float centre, float from, float to, float thickness,
               int red, int green, int blue, float opacity) {
    if (!bitmap || !bitmap->hasPixels()) return;
    if (!std::isfinite(centre) || !std::isfinite(from) || !std::isfinite(to) ||
        !std::isfinite(thickness) || std::isnan(opacity))
        return;
    const int rgb[3] = {clampChannel(red), clampChannel(green), clampChannel(blue)};
    opacity = clampUnit(opacity);
    const int acrossSize = vertical ? bitmap->getWidth() : bitmap->getHeight();
    const int alongSize = vertical ? bitmap->getHeight() : bitmap->getWidth();
    const std::size_t acrossStep = vertical ? 4 : std::size_t(bitmap->getStride());
    const std::size_t alongStep = vertical ? std::size_t(bitmap->getStride()) : 4;
    std::uint8_t* base = bitmap->getPixels();
    const float half = thickness / 2.0f;
    const float lo = centre - half;
    const float hi = centre + half;
    const int firstAcross = floorClamped(lo, 0, acrossSize);
    const int endAcross = ceilClamped(hi, 0, acrossSize);
    const int firstAlong = floorClamped(from, 0, alongSize);
    const int endAlong = ceilClamped(to, 0, alongSize);
    for (int along = firstAlong; along < endAlong; ++along) {
        const float coverAlong = overlap(from, to, float(along), float(along) + 1.0f);
        for (int across = firstAcross; across < endAcross; ++across) {
            const float cover = overlap(lo, hi, float(across), float(across) + 1.0f) * coverAlong;
            const int w = int(clampUnit(cover * opacity) * 65536.0f);
            blendBarPixel(base + across * acrossStep + along * alongStep, w, rgb);
        }
    }
    bitmap->setDirty(true);
}

}  // namespace

void cdibDrawVLineAA(CDIB* bitmap, float x, float yTop, float yBottom, float thickness, int red,
                     int green, int blue, float opacity) {
    drawBarAA(bitmap, true, x, yTop, yBottom, thickness, red, green, blue, opacity);
}

void cdibDrawHLineAA(CDIB* bitmap, float xLeft, float xRight, float y, float thickness, int red,
                     int green, int blue, float opacity) {
    drawBarAA(bitmap, false, y, xLeft, xRight, thickness, red, green, blue, opacity);
}

namespace {

// Per pixel row of a polygon: for each column c, area[c] is the signed area that the edge pieces
// inside column c contribute to it, and carry[c] the signed height of the pieces left of column
// c, which covers the whole of every column to their right.
class CoverageRow {
public:
    explicit CoverageRow(int width) : width_(width), area_(width + 1), carry_(width + 2) {}

    void clear() {
        std::fill(area_.begin(), area_.end(), 0.0);
        std::fill(carry_.begin(), carry_.end(), 0.0);
        minColumn_ = width_;
        maxColumn_ = -1;
    }

    // One edge piece with both ends inside the row's band.
    void addSegment(double x0, double y0, double x1, double y1) {
        if (y0 == y1) return;
        // Everything left of the image covers all its columns as an edge at x = 0 would, and
        // everything right of it covers none, as at x = width: clamp after splitting there.
        const double bounds[2] = {0.0, double(width_)};
        double xs[4] = {x0, 0, 0, x1};
        double ys[4] = {y0, 0, 0, y1};
        int count = 1;
        for (double b : bounds) {
            if ((x0 < b && x1 > b) || (x0 > b && x1 < b)) {
                xs[count] = b;
                ys[count] = y0 + (b - x0) * (y1 - y0) / (x1 - x0);
                ++count;
            }
        }
        if (count == 3 && (xs[1] > xs[2]) == (x0 < x1)) {
            std::swap(xs[1], xs[2]);
            std::swap(ys[1], ys[2]);
        }
        xs[count] = x1;
        ys[count] = y1;
        for (int i = 0; i < count; ++i) {
            addClamped(std::clamp(xs[i], 0.0, double(width_)), ys[i],
                       std::clamp(xs[i + 1], 0.0, double(width_)), ys[i + 1]);
        }
    }

    // Coverage of a column, walking left to right from minColumn().
    double take(int column, double& running) const {
        running += carry_[column];
        return std::fabs(area_[column] + running);
    }
    int minColumn() const { return std::max(minColumn_, 0); }
    int maxColumn() const { return std::min(maxColumn_, width_ - 1); }

private:
    // A piece with x inside [0, width]: split at whole columns.
    void addClamped(double x0, double y0, double x1, double y1) {
        if (y0 == y1) return;
        const double dydx = (x1 - x0) != 0.0 ? (y1 - y0) / (x1 - x0) : 0.0;
        const int dir = x1 > x0 ? 1 : -1;
        double xa = x0, ya = y0;
        int column = std::min(int(std::floor(x0)), width_);
        if (dir < 0 && double(column) == x0 && column > 0) --column;
        for (;;) {
            const double edge = dir > 0 ? double(column + 1) : double(column);
            const bool last = dir > 0 ? x1 <= edge : x1 >= edge;
            const double xb = last ? x1 : edge;
            const double yb = last ? y1 : ya + (xb - xa) * dydx;
            addInColumn(column, xa, ya, xb, yb);
            if (last) break;
            xa = xb;
            ya = yb;
            column += dir;
        }
    }

    void addInColumn(int column, double xa, double ya, double xb, double yb) {
        const double dy = yb - ya;
        if (dy == 0.0 || column >= width_) return;
        area_[column] += dy * ((column + 1) - (xa + xb) / 2.0);
        carry_[column + 1] += dy;
        // Right of the rightmost piece the carried heights of a closed outline sum to 0.
        minColumn_ = std::min(minColumn_, column);
        maxColumn_ = std::max(maxColumn_, column);
    }

    int width_;
    std::vector<double> area_;
    std::vector<double> carry_;
    int minColumn_ = 0;
    int maxColumn_ = -1;
};

}  // namespace

void cdibFillPolygonAA(CDIB* bitmap, const PolygonPoint* points, int count, int red, int green,
                       int blue, float opacity) {
    if (!bitmap || !bitmap->hasPixels() || !points || count < 3 || std::isnan(opacity)) return;
    double minY = std::numeric_limits<double>::infinity();
    double maxY = -minY;
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return;
        minY = std::min(minY, double(points[i].y));
        maxY = std::max(maxY, double(points[i].y));
    }
    opacity = clampUnit(opacity);
    const int width = bitmap->getWidth();
    const int height = bitmap->getHeight();
    const int rgb[3] = {clampChannel(red), clampChannel(green), clampChannel(blue)};
    const int offsets[3] = {CDIB::kRed, CDIB::kGreen, CDIB::kBlue};
    const int firstRow = floorClamped(minY, 0, height);
    const int endRow = ceilClamped(maxY, 0, height);
    std::uint8_t* base = bitmap->getPixels();
    const int stride = bitmap->getStride();
    CoverageRow coverage(width);
    for (int row = firstRow; row < endRow; ++row) {
        coverage.clear();
        const double top = row;
        const double bottom = row + 1.0;
        for (int i = 0; i < count; ++i) {
            const PolygonPoint& a = points[i];
            const PolygonPoint& b = points[(i + 1) % count];
            const double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
            if ((y0 <= top && y1 <= top) || (y0 >= bottom && y1 >= bottom)) continue;
            // Clip to the band, keeping the edge's direction.
            auto xAt = [&](double y) { return x0 + (y - y0) * (x1 - x0) / (y1 - y0); };
            const double ca = std::clamp(y0, top, bottom);
            const double cb = std::clamp(y1, top, bottom);
            const double xa = ca == y0 ? x0 : xAt(ca);
            const double xb = cb == y1 ? x1 : xAt(cb);
            coverage.addSegment(xa, ca, xb, cb);
        }
        double running = 0.0;
        for (int column = coverage.minColumn(); column <= coverage.maxColumn(); ++column) {
            const double cover = std::min(coverage.take(column, running), 1.0);
            const int w = int(float(cover) * opacity * 65536.0f);
            if (w <= 256) continue;
            std::uint8_t* p = base + std::size_t(row) * stride + std::size_t(column) * 4;
            if (w >= 65536) {
                for (int c = 0; c < 3; ++c) p[offsets[c]] = std::uint8_t(rgb[c]);
                p[CDIB::kAlpha] = 255;
                continue;
            }
            const int keep = 65536 - w;
            for (int c = 0; c < 3; ++c) {
                const int v = p[offsets[c]];
                p[offsets[c]] = std::uint8_t(((rgb[c] * w) >> 16) + ((v * keep) >> 16));
            }
            p[CDIB::kAlpha] = std::uint8_t(((p[CDIB::kAlpha] * keep) >> 16) + ((w - 1) >> 8));
        }
    }
    bitmap->setDirty(true);
}

std::unique_ptr<CDIB> addTextShadow(std::unique_ptr<CDIB> image, int width, int height,
                                    int radius) {
    if (!image || radius <= 0) return image;
    const long long outW = (long long)width + 2LL * radius;
    const long long outH = (long long)height + 2LL * radius;
    if (width <= 0 || height <= 0 || outW > CDIB::kMaxSide || outH > CDIB::kMaxSide) return image;
    auto shadowed = std::make_unique<CDIB>(int(outW), int(outH), true);
    CDIB halo(int(outW), int(outH), true);
    if (!shadowed->hasPixels() || !halo.hasPixels()) return image;
    const PixelRect all{0, 0, int(outW), int(outH)};
    const PixelRect inner{radius, radius, radius + width, radius + height};
    image->copyRectTo(shadowed.get(), inner, {0, 0});
    halo.fill(0xFFFFFFFFu);
    shadowed->applyRoundMask(&halo, radius, false);
    // applyRoundMask leaves the image it measures untouched, so the copy above still stands.
    halo.blendTintedTo(shadowed.get(), all, {0, 0}, 0x202020);
    image->blendTintedTo(shadowed.get(), inner, {0, 0}, 0xFFFFFF);
    return shadowed;
}
