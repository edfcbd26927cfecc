#include "editor/TrueTypeTextRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "editor/TrueTypeFont.h"
#include "kit/gui/CBitmap.h"
#include "kit/gui/PixelBlend.h"

namespace {

// Coordinates beyond this many pixels lie outside every bitmap; refusing them keeps the
// conversions to int defined.
constexpr double kFar = double(1 << 28);

// The largest size drawn or measured directly: a line this high is taller than any bitmap, and
// the font code's pixel metrics (ints) stay in range below it.
constexpr float kLargestSize = float(CBitmap::kMaxSide);

bool usableSize(float size) {
    return std::isfinite(size) && size > 0.0f;
}

// The font of that name, else the kit's default font; null when neither has a resource.
const TrueTypeFont* fontNamed(std::string_view name) {
    if (!name.empty()) {
        // The cache wants a terminated name; a name with a zero byte in it names no resource.
        if (name.find('\0') == std::string_view::npos)
            if (const TrueTypeFont* font = getTrueTypeFont(std::string(name).c_str())) return font;
    }
    return getTrueTypeFont(kDefaultFontName);
}

}  // namespace

float TrueTypeTextRenderer::stringWidth(std::string_view utf8, std::string_view fontName,
                                        float size) {
    if (!usableSize(size) || utf8.empty()) return 0.0f;
    const TrueTypeFont* font = fontNamed(fontName);
    if (!font) return boxes_.stringWidth(utf8, fontName, size);
    const std::string text(utf8);
    // Advances scale with the size exactly (no hinting): a huge size is measured at the largest
    // one and scaled up, so the metrics code never sees it.
    const float measured = std::min(size, kLargestSize);
    float width = 0.0f;
    measureText(font, measured, text.c_str(), &width, nullptr);
    if (measured == size) return width;
    const double scaled = double(width) * (double(size) / double(measured));
    return float(std::min(scaled, double(std::numeric_limits<float>::max())));
}

void TrueTypeTextRenderer::drawString(CBitmap& target, const TextClip& clip, float x, float centreY,
                                      std::string_view utf8, std::string_view fontName, float size,
                                      CColor colour) {
    if (!target.hasPixels() || utf8.empty() || !usableSize(size) || !std::isfinite(x) ||
        !std::isfinite(centreY))
        return;
    const TrueTypeFont* font = fontNamed(fontName);
    if (!font) {
        boxes_.drawString(target, clip, x, centreY, utf8, fontName, size, colour);
        return;
    }
    if (size > kLargestSize || std::fabs(double(x)) > kFar || std::fabs(double(centreY)) > kFar)
        return;
    const int clipLeft = std::max(clip.left, 0);
    const int clipTop = std::max(clip.top, 0);
    const int clipRight = std::min(clip.right, target.getWidth());
    const int clipBottom = std::min(clip.bottom, target.getHeight());
    if (clipLeft >= clipRight || clipTop >= clipBottom) return;

    // The image has its baseline at row ascentPx + 1; the baseline goes to the row nearest to
    // where the centred line box puts it, so horizontal strokes stay sharp.
    const int ascentPx = fontAscentPx(*font, size);
    const int baseline =
        int(std::floor(double(centreY) - double(size) / 2.0 + double(ascentPx) + 0.5));
    const int top = baseline - (ascentPx + 1);
    const double leftEdge = std::floor(double(x));
    const int left = int(leftEdge);
    if (top >= clipBottom || left >= clipRight) return;

    const std::string text(utf8);
    int width = 0, height = 0;
    unsigned char* coverage = renderTextBitmap(
        font, size, text.c_str(), float(double(x) - leftEdge), 0.0f, &width, &height, 0.0f);
    if (!coverage) return;
    const int rowFrom = std::max(top, clipTop);
    const int rowTo = std::min(top + height, clipBottom);
    const int columnFrom = std::max(left, clipLeft);
    const int columnTo = std::min(left + width, clipRight);
    if (rowFrom < rowTo && columnFrom < columnTo) {
        const kitgui::PremultipliedPixel ink = kitgui::premultiply(colour);
        std::uint8_t* pixels = target.getPixels();
        const std::size_t stride = std::size_t(target.getWidth()) * 4;
        for (int y = rowFrom; y < rowTo; ++y) {
            const unsigned char* cover = coverage + std::size_t(y - top) * std::size_t(width) +
                                         std::size_t(columnFrom - left);
            std::uint8_t* p = pixels + std::size_t(y) * stride + std::size_t(columnFrom) * 4;
            for (int c = columnFrom; c < columnTo; ++c, ++cover, p += 4) {
                const unsigned k = *cover;
                if (k == 0) continue;
                std::uint8_t source[4];
                for (int b = 0; b < 4; ++b) source[b] = kitgui::div255(ink.bytes[b] * k);
                kitgui::blendOver(p, source);
            }
        }
        target.setDirty(true);
    }
    std::free(coverage);
}
