#include "kit/gui/TextRenderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <new>

#include "kit/gui/CBitmap.h"
#include "kit/gui/PixelBlend.h"
#include "platform/Utf8.h"

namespace {

// Coordinates beyond this many pixels lie outside every bitmap; holding them here keeps the
// conversions to int defined.
constexpr double kFar = double(1 << 28);

int devicePixel(double v) {
    return int(std::clamp(std::floor(v), -kFar, kFar));
}

// Calls each(cp) for every character of the text: a valid UTF-8 sequence is one code point; a
// byte that does not start one counts as a character of its own (U+FFFD).
template <typename Each>
void forEachCharacter(std::string_view utf8, Each each) {
    while (!utf8.empty()) {
        std::uint32_t cp = 0;
        std::size_t used = platform::decodeUtf8(utf8, cp);
        if (used == 0) {
            cp = 0xFFFD;
            used = 1;
        }
        each(cp);
        utf8.remove_prefix(used);
    }
}

bool usableSize(float size) {
    return std::isfinite(size) && size > 0.0f;
}

constexpr double kBoxWidth = 0.5;   // of the font size
constexpr double kAdvance = 0.6;    // box and the gap after it
constexpr double kBoxHeight = 0.6;  // centred on the text's centre line

std::atomic<TextRenderer*> gRenderer{nullptr};

}  // namespace

float BoxTextRenderer::stringWidth(std::string_view utf8, std::string_view, float size) {
    if (!usableSize(size)) return 0.0f;
    std::size_t count = 0;
    forEachCharacter(utf8, [&](std::uint32_t) { ++count; });
    return float(double(count) * kAdvance * size);
}

void BoxTextRenderer::drawString(CBitmap& target, const TextClip& clip, float x, float centreY,
                                 std::string_view utf8, std::string_view, float size,
                                 CColor colour) {
    if (!target.hasPixels() || !usableSize(size) || !std::isfinite(x) || !std::isfinite(centreY))
        return;
    const int clipLeft = std::max(clip.left, 0);
    const int clipTop = std::max(clip.top, 0);
    const int clipRight = std::min(clip.right, target.getWidth());
    const int clipBottom = std::min(clip.bottom, target.getHeight());
    // Rows: [floor(top), floor(bottom)), the rule of a filled rectangle.
    const int top = std::max(devicePixel(centreY - kBoxHeight / 2 * size), clipTop);
    const int bottom = std::min(devicePixel(centreY + kBoxHeight / 2 * size), clipBottom);
    if (clipLeft >= clipRight || top >= bottom) return;
    const kitgui::PremultipliedPixel pixel = kitgui::premultiply(colour);
    std::size_t index = 0;
    forEachCharacter(utf8, [&](std::uint32_t cp) {
        const double left = double(x) + double(index++) * kAdvance * size;
        if (cp == ' ') return;
        const int l = std::max(devicePixel(left), clipLeft);
        const int r = std::min(devicePixel(left + kBoxWidth * size), clipRight);
        if (l < r)
            kitgui::blendSpan(target.getPixels(), target.getWidth(), l, top, r, bottom, pixel);
    });
    target.setDirty(true);
}

TextRenderer& textRenderer() {
    // Never destroyed, so that text drawn during static destruction still finds a renderer; it
    // holds nothing, and lives in static storage, so a module that is unloaded leaks nothing.
    alignas(BoxTextRenderer) static unsigned char storage[sizeof(BoxTextRenderer)];
    static TextRenderer* const box = new (storage) BoxTextRenderer;
    TextRenderer* installed = gRenderer.load(std::memory_order_acquire);
    return installed ? *installed : *box;
}

void setTextRenderer(TextRenderer* renderer) {
    gRenderer.store(renderer, std::memory_order_release);
}
