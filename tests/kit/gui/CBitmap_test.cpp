// Kit bitmaps: reference counting, and pictures loaded from embedded PNG resources.

#include "kit/gui/CBitmap.h"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editor/CDIB.h"
#include "editor/PngWriter.h"
#include "platform/Resources.h"

namespace {

// Reports its own destruction through a reference to the test's flag, so the test can see the
// delete without touching the freed object. The flag has to outlive the bitmap.
class WatchedBitmap : public CBitmap {
public:
    WatchedBitmap(bool& deleted) : CBitmap(2, 2), deleted_(deleted) {}
    ~WatchedBitmap() override { deleted_ = true; }

private:
    bool& deleted_;
};

TEST(CBitmap, TheLastForgetDeletes) {
    bool deleted = false;
    auto* bitmap = new WatchedBitmap(deleted);
    EXPECT_EQ(bitmap->getNbReference(), 1);  // the creator's
    bitmap->remember();
    bitmap->remember();
    EXPECT_EQ(bitmap->getNbReference(), 3);
    bitmap->forget();
    bitmap->forget();
    EXPECT_FALSE(deleted);
    EXPECT_EQ(bitmap->getNbReference(), 1);
    // This takes the count from 1 to 0, so `bitmap` dangles from here on and the check below reads
    // the local flag instead.
    bitmap->forget();
    EXPECT_TRUE(deleted);
}

TEST(CBitmap, ASoftwareBitmapIsCountedOrOwnedByOneUniquePointer) {
    // Counted: the last forget deletes it through the kit's base (ASan reports a wrong delete).
    CDIB* counted = new CDIB(3, 3, true);
    // Both pointers name one object with one count, which goes 1, 2, 1, 0. Neither may be used
    // after the second forget.
    CBitmap* asKit = counted;
    asKit->remember();
    counted->forget();
    asKit->forget();
    // Owned: nobody calls forget.
    auto owned = std::make_unique<CDIB>(3, 3, false);
    // The constructor's third argument says whether there is alpha, so false gives getNoAlpha()
    // true. The count stays at the creator's 1 while the unique_ptr owns the bitmap; a forget here
    // would delete it a second time.
    EXPECT_TRUE(owned->getNoAlpha());
    EXPECT_EQ(owned->getNbReference(), 1);
}

// One resource table installed for the test's lifetime.
class ModuleResources {
public:
    // The entries carry raw pointers into the caller's byte vectors, so those vectors must be
    // declared before this object and outlive it.
    explicit ModuleResources(std::vector<platform::ResourceEntry> entries)
        : entries_(std::move(entries)), table_{entries_.data(), entries_.size()} {
        platform::setModuleResources(&table_);
    }
    // The body runs before the members are destroyed, so the global pointer is cleared while the
    // table still exists.
    ~ModuleResources() { platform::setModuleResources(nullptr); }

private:
    // Must stay declared before `table_`: members are initialised in declaration order, and the
    // table takes its pointer and size from this vector.
    std::vector<platform::ResourceEntry> entries_;
    platform::ResourceTable table_;
};

// 3 x 2 straight-alpha pixels (0xAARRGGBB) as a PNG file.
std::vector<std::uint8_t> straightPng(bool alpha) {
    CDIB image(3, 2, alpha);
    // Stored row by row: word i goes to column i % 3 and row i / 3, so word 4 lands at (1, 1).
    const std::uint32_t words[6] = {0x80FF0000u, 0xFF0000FFu, 0x000A141Eu,
                                    0x33C86432u, 0xFFFFFFFFu, 0x01FFFFFFu};
    for (int i = 0; i < 6; ++i) image.setPixel(i % 3, i / 3, words[i]);
    return encodePng(image);
}

// Puts the word together from single bytes, blue lowest and alpha highest, so the result doesn't
// depend on the machine's byte order. Rows are packed at width x 4 bytes: (1, 1) in a 3-wide
// bitmap starts at byte 16. Coordinates aren't checked.
std::uint32_t pixelWord(const CBitmap& bitmap, int x, int y) {
    const std::uint8_t* p = bitmap.getPixels() + (std::size_t(y) * bitmap.getWidth() + x) * 4;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // `0u - (crc & 1u)` is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The PNG with its header's width and height replaced (and the header's checksum mended).
std::vector<std::uint8_t> withSize(std::vector<std::uint8_t> png, std::uint32_t w,
                                   std::uint32_t h) {
    // Signature (8), IHDR length (4) and type (4), then width and height, big-endian.
    const std::uint8_t size[8] = {
        std::uint8_t(w >> 24), std::uint8_t(w >> 16), std::uint8_t(w >> 8), std::uint8_t(w),
        std::uint8_t(h >> 24), std::uint8_t(h >> 16), std::uint8_t(h >> 8), std::uint8_t(h)};
    std::memcpy(&png[16], size, 8);
    // The checksum starts at byte 12, after the signature and the length, and covers 17 bytes,
    // which is why it is stored at 29. Without a matching checksum a decoder could reject the
    // header for that reason and never reach the size rules under test.
    const std::uint32_t crc = crc32(&png[12], 4 + 13);  // type and data
    const std::uint8_t crcBytes[4] = {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16),
                                      std::uint8_t(crc >> 8), std::uint8_t(crc)};
    std::memcpy(&png[29], crcBytes, 4);
    return png;
}

TEST(CBitmapPng, LoadsTheResourceNamedByTheNumberPremultiplied) {
    const std::vector<std::uint8_t> rgba = straightPng(true);
    const std::vector<std::uint8_t> rgb = straightPng(false);
    ASSERT_FALSE(rgba.empty());
    ASSERT_FALSE(rgb.empty());
    // The type matches in either case, "png" or "PNG". Entry 103 holds valid PNG bytes under
    // another type, so its refusal comes from the type and not the data.
    ModuleResources resources({{"101", "png", rgba.data(), rgba.size()},
                               {"102", "PNG", rgb.data(), rgb.size()},
                               {"103", "bmp", rgba.data(), rgba.size()}});
    CBitmap loaded(101);
    ASSERT_TRUE(loaded.isLoaded());
    EXPECT_EQ(loaded.getResourceId(), 101);
    EXPECT_EQ(loaded.getWidth(), 3);
    EXPECT_EQ(loaded.getHeight(), 2);
    EXPECT_FALSE(loaded.getNoAlpha());
    EXPECT_EQ(pixelWord(loaded, 0, 0), 0x80800000u);  // red 255 at alpha 128
    EXPECT_EQ(pixelWord(loaded, 1, 0), 0xFF0000FFu);  // opaque: as it was
    EXPECT_EQ(pixelWord(loaded, 2, 0), 0x00000000u);  // transparent: no colour left
    EXPECT_EQ(pixelWord(loaded, 0, 1), 0x3328140Au);  // 200, 100, 50 at alpha 51
    EXPECT_EQ(pixelWord(loaded, 1, 1), 0xFFFFFFFFu);
    // At alpha 1 each full channel becomes 255 x 1 / 255 = 1.
    EXPECT_EQ(pixelWord(loaded, 2, 1), 0x01010101u);

    CBitmap opaque(102);
    ASSERT_TRUE(opaque.isLoaded());
    // Without alpha the word's top byte is dropped: 0x80FF0000 loads as opaque red, and the pixel
    // whose top byte was 0 keeps its colour.
    EXPECT_EQ(pixelWord(opaque, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixelWord(opaque, 2, 0), 0xFF0A141Eu);

    CBitmap wrongType(103);
    EXPECT_FALSE(wrongType.isLoaded());
}

TEST(CBitmapPng, MissingOrBadDataGivesAnEmptyBitmap) {
    const std::vector<std::uint8_t> good = straightPng(true);
    // Keeps the fixed offsets below in range: withSize writes up to byte 32, and the flipped byte
    // lies 20 from the end.
    ASSERT_GT(good.size(), 60u);
    const std::vector<std::uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    std::vector<std::uint8_t> flipped = good;
    flipped[good.size() - 20] ^= 0xFF;                                    // inside the image data
    const std::vector<std::uint8_t> huge = withSize(good, 60000, 60000);  // over 2 GiB
    const std::vector<std::uint8_t> zeroWide = withSize(good, 0, 2);
    // One over the limit in width and a single row high, so the side rule is what it breaks.
    const std::vector<std::uint8_t> tooWide = withSize(good, CBitmap::kMaxSide + 1, 1);
    // The header promises 200 rows while the data still holds 2.
    const std::vector<std::uint8_t> shortOfData = withSize(good, 3, 200);
    const std::string text = "not a picture";
    const std::vector<std::uint8_t> header(good.begin(), good.begin() + 8);
    ModuleResources resources({
        {"1", "PNG", truncated.data(), truncated.size()},
        {"2", "PNG", flipped.data(), flipped.size()},
        {"3", "PNG", huge.data(), huge.size()},
        {"4", "PNG", zeroWide.data(), zeroWide.size()},
        {"5", "PNG", tooWide.data(), tooWide.size()},
        {"6", "PNG", shortOfData.data(), shortOfData.size()},
        {"7", "PNG", reinterpret_cast<const unsigned char*>(text.data()), text.size()},
        {"8", "PNG", header.data(), header.size()},
        {"9", "PNG", good.data(), 0},
        {"10", "PNG", nullptr, 0},
    });
    // 11 and -1 have no entry in the table. Entry 9 has a good pointer but size 0, and entry 10 is
    // null.
    for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -1}) {
        SCOPED_TRACE(id);
        CBitmap bitmap(id);
        EXPECT_FALSE(bitmap.isLoaded());
        EXPECT_EQ(bitmap.getWidth(), 0);
        EXPECT_EQ(bitmap.getHeight(), 0);
        // The id is kept even when loading fails.
        EXPECT_EQ(bitmap.getResourceId(), id);
    }
}

// A grey width x height PNG: a few kilobytes that decode to width x height x 4 bytes.
std::vector<std::uint8_t> greyPng(int width, int height) {
    // Widened before multiplying, so the product isn't computed in int.
    std::vector<std::uint8_t> grey(std::size_t(width) * height, 0x40);
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(width);
    png.height = png_uint_32(height);
    png.format = PNG_FORMAT_GRAY;
    png_alloc_size_t size = 0;
    // With a null buffer libpng just reports the size needed; the second call writes. Failure
    // gives an empty vector, which the caller must check.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, grey.data(), 0, nullptr)) return {};
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, grey.data(), 0, nullptr)) return {};
    // The second call sets `size` to the bytes really written.
    out.resize(size);
    return out;
}

TEST(CBitmapPng, RefusesMoreThanTwoToTheTwentyFourPixelsBeforeDecoding) {
    // A valid picture, accepted by every other rule (sides, 2 GiB of pixels).
    const std::vector<std::uint8_t> tooMany = greyPng(4097, 4096);
    // 4097 x 4096 is 16781312 pixels, 4096 over the limit of 16777216. An empty vector would be
    // refused too and prove nothing, so it is ruled out first.
    ASSERT_FALSE(tooMany.empty());
    ModuleResources resources({{"1", "PNG", tooMany.data(), tooMany.size()}});
    const CBitmap refused(1);
    EXPECT_FALSE(refused.isLoaded());
    EXPECT_EQ(refused.getWidth(), 0);
}

TEST(CBitmapPng, NoResourceTableGivesEmptyBitmaps) {
    // Set explicitly so the result doesn't depend on which test ran before.
    platform::setModuleResources(nullptr);
    CBitmap bitmap(1);
    EXPECT_FALSE(bitmap.isLoaded());
}

}  // namespace
