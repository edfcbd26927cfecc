/*
 * Encodes an image to PNG wholly in memory with libpng's simplified API, then hands the finished
 * bytes to the file writer, so a failed encoding never reaches the disk.
 */
#include "editor/PngWriter.h"

#include <png.h>

#include <cstring>

#include "editor/CDIB.h"
#include "platform/ReplaceFile.h"

std::vector<std::uint8_t> encodePng(const CDIB& image) {
    if (!image.hasPixels()) return {};
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.getWidth());
    png.height = png_uint_32(image.getHeight());
    const std::uint8_t* pixels = image.getPixels();
    // Declared outside the branch because pixels may point into it until the last libpng call.
    std::vector<std::uint8_t> opaque;
    if (image.getNoAlpha()) {
        // libpng has no format with an ignored fourth byte: drop alpha first.
        png.format = PNG_FORMAT_BGR;
        const std::size_t count = std::size_t(image.getWidth()) * image.getHeight();
        opaque.resize(count * 3);
        // Pixel 1, for example, moves from source bytes 4-6 to packed bytes 3-5.
        for (std::size_t i = 0; i < count; ++i) std::memcpy(&opaque[i * 3], pixels + i * 4, 3);
        pixels = opaque.data();
    } else {
        png.format = PNG_FORMAT_BGRA;
    }
    // With a null buffer libpng only reports the size needed; the second call fills a buffer of
    // that size. Row stride 0 means rows without padding.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels, 0, nullptr)) return {};
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels, 0, nullptr)) return {};
    out.resize(size);
    return out;
}

bool writePng(const CDIB& image, const std::string& path) {
    const std::vector<std::uint8_t> bytes = encodePng(image);
    if (bytes.empty()) return false;
    // A picture is an ordinary file, readable by others.
    return platform::writeFileReplacing(path, bytes.data(), bytes.size(), 0644);
}
