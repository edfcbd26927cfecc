/*
 * Checks PNG output by reading it back through libpng and comparing it with the source image. A
 * small patterned image goes through encodePng or writePng, and both readPng overloads hand the
 * result to one decoder that converts it to four bytes a pixel. The order blue, green, red, alpha
 * matches how a 0xAARRGGBB word lies in little-endian memory, so images with alpha can be compared
 * bytewise. Tests that write files use a temporary directory of their own, so leftovers can be
 * found by listing it.
 */
#include "editor/PngWriter.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>

#include "PixelProbe.h"
#include "editor/CDIB.h"
#include "support/TestEnvironment.h"

using namespace pixelprobe;

namespace {

// The ok flag stays false until the last decoding step succeeds, so tests check it before relying
// on the pixels.
struct Decoded {
    bool ok = false;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::vector<std::uint8_t> bgra;  // as libpng reads it back, 4 bytes a pixel
};

Decoded decode(png_image& png, bool fromFile, const std::string& path,
               const std::vector<std::uint8_t>& bytes) {
    Decoded out;
    // libpng expects the structure zeroed and its version set before a read begins.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    const int begun = fromFile ? png_image_begin_read_from_file(&png, path.c_str())
                               : png_image_begin_read_from_memory(&png, bytes.data(), bytes.size());
    if (!begun) return out;
    // Must be read before the next line: until then format describes the file, afterwards the
    // requested layout, which has alpha in any case.
    out.hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = PNG_FORMAT_BGRA;
    out.width = int(png.width);
    out.height = int(png.height);
    // The size follows from the format just set: 5 x 3 pixels of 4 bytes need 60. A row stride of
    // 0 in the next call means tightly packed rows.
    out.bgra.resize(PNG_IMAGE_SIZE(png));
    out.ok = png_image_finish_read(&png, nullptr, out.bgra.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return out;
}

Decoded readPng(const std::string& path) {
    png_image png;
    return decode(png, true, path, {});
}

Decoded readPng(const std::vector<std::uint8_t>& bytes) {
    png_image png;
    return decode(png, false, "", bytes);
}

// An image whose alpha and colour bytes all differ.
std::unique_ptr<CDIB> sample(bool alpha) {
    // Alpha runs from 16 at (0, 0) to 16 + 160 + 2 = 178 at (4, 2), so it fits its byte and no
    // pixel is fully clear or fully opaque.
    auto image = std::make_unique<CDIB>(5, 3, alpha);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image->setPixel(x, y,
                            (std::uint32_t(0x10 + x * 40 + y) << 24) |
                                ((0x123456u * (x + 1) + std::uint32_t(y) * 0x0A0B0Cu) & 0xFFFFFF));
    return image;
}

TEST(PngWriter, RoundTripKeepsEveryChannelOfAnImageWithAlpha) {
    testsupport::TempDir dir;
    auto image = sample(true);
    const std::string path = dir.file("shot.png");
    ASSERT_TRUE(writePng(*image, path));
    const Decoded back = readPng(path);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 3);
    EXPECT_TRUE(back.hasAlpha);
    // Guards the memcmp below, which reads as many bytes from the image as were decoded.
    ASSERT_EQ(back.bgra.size(), 5u * 3 * 4);
    EXPECT_EQ(std::memcmp(back.bgra.data(), image->getPixels(), back.bgra.size()), 0);
    // Red comes back as red: the pixel word's bits 16-23.
    EXPECT_EQ(back.bgra[2], std::uint8_t(image->getPixel(0, 0) >> 16));
}

// Compares channel by channel, because the file carries no alpha and libpng fills in 255 for it. A
// bytewise comparison would also test the source's alpha byte.
TEST(PngWriter, AnOpaqueImageIsWrittenWithoutAlpha) {
    auto image = sample(false);
    const std::vector<std::uint8_t> bytes = encodePng(*image);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8), 0);
    const Decoded back = readPng(bytes);
    ASSERT_TRUE(back.ok);
    EXPECT_FALSE(back.hasAlpha);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const std::uint8_t* p = &back.bgra[(y * 5 + x) * 4];
            const std::uint32_t word = image->getPixel(x, y);
            EXPECT_EQ(p[0], std::uint8_t(word));
            EXPECT_EQ(p[1], std::uint8_t(word >> 8));
            EXPECT_EQ(p[2], std::uint8_t(word >> 16));
            EXPECT_EQ(p[3], 255);
        }
}

// Covers an image without pixels, a folder that does not exist and an empty path. The final
// listing shows that none of these attempts left a file behind in the directory.
TEST(PngWriter, RefusesWhatItCannotWriteAndLeavesNoTemporaryFiles) {
    testsupport::TempDir dir;
    CDIB empty(0, 0, true);
    EXPECT_TRUE(encodePng(empty).empty());
    EXPECT_FALSE(writePng(empty, dir.file("empty.png")));
    auto image = sample(true);
    EXPECT_FALSE(writePng(*image, dir.file("missing/folder/shot.png")));
    EXPECT_FALSE(writePng(*image, ""));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(PngWriter, ReplacesAnExistingFileWhole) {
    testsupport::TempDir dir;
    const std::string path = dir.file("shot.png");
    // The old file is far longer than the new one, so a write that failed to shorten it would
    // leave a tail of x bytes.
    testsupport::writeFile(path, std::string(100000, 'x'));
    auto image = sample(true);
    ASSERT_TRUE(writePng(*image, path));
    const Decoded back = readPng(path);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(std::memcmp(back.bgra.data(), image->getPixels(), back.bgra.size()), 0);
    // Decoding alone would miss such a tail, as a reader can stop at the end of the image data.
    // The size must equal that of a fresh encoding.
    EXPECT_EQ(std::filesystem::file_size(path), encodePng(*image).size());
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    // One entry means that no helper file remains beside the finished picture.
    EXPECT_EQ(files, 1);
}

}  // namespace
