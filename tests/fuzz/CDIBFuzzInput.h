#pragma once
// The byte code the CDIB fuzz target reads: image sizes, then drawing operations with their
// arguments. The reader is the target's; the writer makes inputs the reader reads back exactly,
// for the seed corpus.
//
// Input: two images (width % 7, height % 7, alpha & 1, pixel seed), the font strip (width % 80,
// height % 13), then up to 64 steps of (image a & 1, image b & 1, operation % kOpCount,
// arguments).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace cdib_fuzz {

enum Op : std::uint8_t {
    kFill,
    kRoundCorners,
    kShadeCorners,
    kApplyRoundMask,
    kCopyRect,
    kBlendTinted,
    kDrawLine,
    kBlendPointAA,
    kVLineAA,
    kHLineAA,
    kFillPolygonAA,
    kDrawString,
    kTextShadow,
    kOpCount
};

// A lead byte below this reads as a small number; from it on, four more bytes are the number.
constexpr std::uint8_t kWideNumber = 200;

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    int integer() {
        // Mostly small values around the images, sometimes anything at all.
        const std::uint8_t kind = byte();
        if (kind < kWideNumber) return int(kind % 24) - 8;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | byte();
        return int(v);
    }
    float real() {
        const std::uint8_t kind = byte();
        if (kind < kWideNumber) return float(int(kind % 96) - 32) / 4.0f;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | byte();
        float f;
        std::memcpy(&f, &v, 4);
        return f;  // any bit pattern: NaN, infinities, huge values
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Writes what Input reads: small numbers in one byte, any other in five.
class InputWriter {
public:
    void byte(std::uint8_t b) { bytes_.push_back(b); }
    void integer(int v) {
        if (v >= -8 && v < 16) return byte(static_cast<std::uint8_t>(v + 8));
        wide(static_cast<std::uint32_t>(v));
    }
    void real(float f) {
        const float quarters = f * 4.0f;
        if (quarters >= -32.0f && quarters < 64.0f && quarters == float(int(quarters)))
            return byte(static_cast<std::uint8_t>(int(quarters) + 32));
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        wide(v);
    }
    void image(int width, int height, bool alpha, std::uint8_t seed) {
        byte(static_cast<std::uint8_t>(width));
        byte(static_cast<std::uint8_t>(height));
        byte(alpha ? 1 : 0);
        byte(seed);
    }
    void step(int a, int b, Op op) {
        byte(static_cast<std::uint8_t>(a));
        byte(static_cast<std::uint8_t>(b));
        byte(op);
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    void wide(std::uint32_t v) {
        byte(kWideNumber);
        for (int shift = 24; shift >= 0; shift -= 8) byte(static_cast<std::uint8_t>(v >> shift));
    }
    std::vector<std::uint8_t> bytes_;
};

}  // namespace cdib_fuzz
