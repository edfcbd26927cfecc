#pragma once
// Helpers for pixel tests of CDIB images: snapshots, differences and bitmaps filled with a
// pattern, so a test can state exactly which pixels an operation may change.

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "editor/CDIB.h"

namespace pixelprobe {

using Pixels = std::vector<std::uint32_t>;
using Spot = std::pair<int, int>;  // (x, y)

inline Pixels snapshot(const CDIB& image) {
    Pixels out;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) out.push_back(image.getPixel(x, y));
    return out;
}

// Positions whose pixel differs between two snapshots of the same image.
inline std::set<Spot> changed(const CDIB& image, const Pixels& before) {
    std::set<Spot> out;
    const Pixels after = snapshot(image);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            const std::size_t i = std::size_t(y) * image.getWidth() + x;
            if (after[i] != before[i]) out.insert({x, y});
        }
    return out;
}

// A bitmap whose every pixel differs from its neighbours, so a stray write shows.
inline std::unique_ptr<CDIB> patterned(int width, int height) {
    auto image = std::make_unique<CDIB>(width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->setPixel(x, y, 0x80000000u | std::uint32_t(y * 37 + x * 11) * 0x010305u);
    return image;
}

inline std::unique_ptr<CDIB> filled(int width, int height, std::uint32_t pixel) {
    auto image = std::make_unique<CDIB>(width, height, true);
    image->fill(pixel);
    return image;
}

// The channels of a pixel word 0xAARRGGBB.
inline int red(std::uint32_t p) {
    return int((p >> 16) & 0xFF);
}
inline int green(std::uint32_t p) {
    return int((p >> 8) & 0xFF);
}
inline int blue(std::uint32_t p) {
    return int(p & 0xFF);
}
inline int alpha(std::uint32_t p) {
    return int(p >> 24);
}

// Draws with draw(image, dx, dy) once into a small image and once into a larger one whose
// origin is moved by (margin, margin); the small image must equal the matching window of the
// large one, i.e. clipping changes nothing of what lies inside.
template <typename Draw>
bool clipsLikeCrop(int width, int height, int margin, Draw draw) {
    auto small = std::make_unique<CDIB>(width, height, true);
    auto large = std::make_unique<CDIB>(width + 2 * margin, height + 2 * margin, true);
    draw(*small, 0, 0);
    draw(*large, margin, margin);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (small->getPixel(x, y) != large->getPixel(x + margin, y + margin)) return false;
    return true;
}

}  // namespace pixelprobe
