/*
 * Converts between hue, saturation, brightness and packed colours, and builds a colour picker on
 * those conversions. The packed colour is the picker's only record of the choice: render and
 * onMouseMoved both split it into the three parts again, and a pick replaces some of them and
 * packs the result. draw reuses the cached picture until the picked colour differs from the one
 * last rendered or the marker -1 asks for a new one. A press is tested against the swatch first
 * and otherwise handled as a move.
 */
#include "widgets/nColourPicker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/CDIB.h"
#include "editor/EditorGlobals.h"
#include "kit/gui/CDrawContext.h"

namespace {

constexpr std::uint32_t kBackground = 0xFF414141u;  // (65, 65, 65)

// 0..1 levels to a packed colour, each channel the integer part of level x 255.
std::int32_t pack(float r, float g, float b) {
    // The fraction is cut, not rounded: 0.5 gives 127. The clamp keeps a level outside 0..1 from
    // spilling into the next channel.
    auto channel = [](float level) {
        return std::uint32_t(std::clamp(int(level * 255.0f), 0, 255));
    };
    return std::int32_t(channel(r) | (channel(g) << 8) | (channel(b) << 16));
}

std::uint32_t pixelOf(std::int32_t packed) {
    return 0xFF000000u | (swapRedBlue(std::uint32_t(packed)) & 0xFFFFFFu);
}

// Splits the hue circle into six sectors of 60 degrees; in each, one channel is v, one is p and
// the third moves between them. Hue 90 at full saturation and brightness is sector 1 with f = 0.5,
// so red is 0.5, green 1 and blue 0. The hue must lie below 360: 360 itself is sector 6, which
// falls to the default case with f = 0 and gives magenta, not red.
template <typename T>
void hsvLevels(T h, T s, T v, T& r, T& g, T& b) {
    if (s == T(0)) {
        r = g = b = v;
        return;
    }
    const T sector = std::floor(h / T(60));
    const int i = int(sector);
    const T f = h / T(60) - sector;
    const T p = (T(1) - s) * v;
    const T q = (T(1) - f * s) * v;
    const T t = (T(1) - (T(1) - f) * s) * v;
    switch (i) {
        case 0:
            r = v, g = t, b = p;
            break;
        case 1:
            r = q, g = v, b = p;
            break;
        case 2:
            r = p, g = v, b = t;
            break;
        case 3:
            r = p, g = q, b = v;
            break;
        case 4:
            r = t, g = p, b = v;
            break;
        default:
            r = v, g = p, b = q;
            break;
    }
}

}  // namespace

std::int32_t hsvToRgb(float hue, float saturation, float brightness) {
    float r = 0, g = 0, b = 0;
    hsvLevels(hue, saturation, brightness, r, g, b);
    return pack(r, g, b);
}

void hsvToRgbFloats(double hue, double saturation, double brightness, float& red, float& green,
                    float& blue) {
    double r = 0, g = 0, b = 0;
    hsvLevels(hue, saturation, brightness, r, g, b);
    red = float(r);
    green = float(g);
    blue = float(b);
}

void rgbFloatsToHsv(float r, float g, float b, float& hue, float& saturation, float& brightness) {
    const float mx = std::max({r, g, b});
    const float mn = std::min({r, g, b});
    brightness = mx;
    // Black would divide 0 by 0 here, so its saturation is 0. Greys return below for the same
    // reason, with hue 0.
    saturation = mx != 0.0f ? 1.0f - mn / mx : 0.0f;
    if (mx == mn) {
        hue = 0.0f;
        return;
    }
    const float d = 60.0f / (mx - mn);
    if (r == mx)
        hue = (g - b) * d;
    else if (g == mx)
        hue = (b - r) * d + 120.0f;
    else
        hue = (r - g) * d + 240.0f;
    // Reds leaning to blue come out negative: (1, 0, 0.5) gives -30, which becomes 330.
    if (hue < 0.0f) hue += 360.0f;
}

void rgbToHsv(std::int32_t colour, float& hue, float& saturation, float& brightness) {
    const auto c = std::uint32_t(colour);
    rgbFloatsToHsv(float(c & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f,
                   float((c >> 16) & 0xFF) / 255.0f, hue, saturation, brightness);
}

void scaleColour4(float& a, float& b, float& c, float& d, float factor) {
    a *= factor;
    b *= factor;
    c *= factor;
    d *= factor;
}

nColourPicker::nColourPicker(const CRect& size, CControlListener* listener, std::int32_t tag,
                             std::int32_t pickedColour)
    : CControl(size, listener, tag, nullptr), pickedColour(pickedColour) {}

nColourPicker::~nColourPicker() = default;

void nColourPicker::setColour(std::int32_t colour) {
    pickedColour = colour;
    drawnColour = -1;
    markChanged();
}

void nColourPicker::markChanged() {
    // Picks leave the value at 0 each time, so the old value is forced to differ from it: -1
    // normally, or 0 when the value is itself -1. Comparing the two then shows a change even on
    // repeated picks.
    setOldValue(value == -1.0f ? 0.0f : -1.0f);
    setDirty(true);
}

void nColourPicker::fillBackground(const CRect& rect) {
    if (!picture) return;
    const int left = std::max(0, int(rect.left));
    const int right = std::min(picture->getWidth() - 1, int(rect.right));
    const int top = std::max(0, int(rect.top));
    const int bottom = std::min(picture->getHeight(), int(rect.bottom));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x <= right; ++x) picture->setPixel(x, y, kBackground);
}

void nColourPicker::render() {
    const int w = pixelWidth();
    const int h = pixelHeight();
    fillBackground(CRect(0, 0, float(w), float(h)));
    if (hasRoom()) {
        float ch = 0, cs = 0, cv = 0;
        rgbToHsv(pickedColour, ch, cs, cv);
        // The divisor makes the ends exact: at height 100, row 1 has saturation 1 and row 98 has
        // 0. The hue stops one step short of 360, at 137 x 360 / 138 for width 200.
        for (int j = 1; j <= h - 2; ++j) {
            const float saturation = 1.0f - float(j - 1) / float(h - 3);
            for (int k = 0; k <= w - 63; ++k)
                picture->setPixel(
                    k + 1, j, pixelOf(hsvToRgb(float(k) * 360.0f / float(w - 62), saturation, cv)));
        }
        for (int j = 1; j <= h - 44; ++j) {
            const std::uint32_t p = pixelOf(hsvToRgb(ch, cs, 1.0f - float(j - 1) / float(h - 45)));
            for (int x = w - 60; x <= w - 2; ++x) picture->setPixel(x, j, p);
        }
        const std::uint32_t swatch = pixelOf(pickedColour);
        for (int j = h - 21; j <= h - 2; ++j)
            for (int x = w - 60; x <= w - 2; ++x) picture->setPixel(x, j, swatch);
    }
    drawnColour = pickedColour;
}

void nColourPicker::draw(CDrawContext* context) {
    const int w = pixelWidth();
    const int h = pixelHeight();
    if (picture && (picture->getWidth() != w || picture->getHeight() != h)) picture.reset();
    if (!picture) {
        if (w <= 0 || h <= 0) {
            setDirty(false);
            return;
        }
        picture = std::make_unique<CDIB>(w, h, false);
        drawnColour = -1;
    }
    // -1 marks a picture that must be rendered. It is tested on its own because a picked colour of
    // -1 would otherwise look already drawn.
    if (drawnColour != pickedColour || drawnColour == -1) render();
    picture->setDirty(true);
    // A hook, when set, gets the picture first; the plain draw runs without one or when it returns
    // false.
    const BitmapDrawHook hook = bitmapDrawHook.load();
    if (!hook || !hook(picture.get(), context, size, CPoint(0, 0)))
        picture->draw(context, size, CPoint(0, 0));
    setDirty(false);
}

CMouseEventResult nColourPicker::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    if (!(buttons & kLButton) || !hasRoom()) return kMouseEventHandled;
    const float L = size.left, T = size.top, R = size.right, B = size.bottom;
    const float W = float(pixelWidth()), H = float(pixelHeight());
    float ch = 0, cs = 0, cv = 0;
    rgbToHsv(pickedColour, ch, cs, cv);
    // A field pick keeps the brightness, a strip pick the hue and saturation. With L = 0 and W =
    // 200, x = 70 gives 69 x 360 / 138 = 180 degrees. The right limit is the last column render
    // paints, which keeps the hue below 360.
    if (where.x >= L + 1 && where.x <= L + W - 62 && where.y >= T + 1 && where.y <= B - 2) {
        ch = (where.x - L - 1) * 360.0f / (W - 62);
        cs = 1.0f - (where.y - T - 1) / (B - T - 3);
    } else if (where.x >= L + W - 60 && where.x <= R - 2 && where.y >= T + 1 &&
               where.y <= T + H - 44) {
        cv = 1.0f - (where.y - T - 1) / (H - 45);
    }
    pickedColour = hsvToRgb(ch, cs, cv);
    // Colour and value are both set before the call, since the listener reads the colour and tells
    // a pick from a confirmation by the value.
    value = 0.0f;
    if (listener) listener->valueChanged(this);
    markChanged();
    return kMouseEventHandled;
}

CMouseEventResult nColourPicker::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (!(buttons & kLButton) || !hasRoom()) return kMouseEventHandled;
    const float L = size.left, T = size.top;
    const float W = float(pixelWidth()), H = float(pixelHeight());
    if (where.x >= L + W - 60 && where.x <= L + W - 2 && where.y >= T + H - 21 &&
        where.y <= T + H - 1) {
        value = -1.0f;
        if (listener) listener->valueChanged(this);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return onMouseMoved(where, buttons);
}

bool nColourPicker::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "nColourPicker") == 0) || CControl::isTypeOf(name);
}

CView* nColourPicker::newCopy() const {
    return new nColourPicker(size, listener, tag, pickedColour);
}
