// Runs drawing operations with arbitrary sizes, coordinates and colours on small bitmaps; the
// sanitizers report any access outside a pixel buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "editor/CDIB.h"
#include "editor/StripFont.h"

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    int integer() {
        // Mostly small values around the images, sometimes anything at all.
        const std::uint8_t kind = byte();
        if (kind < 200) return int(kind % 24) - 8;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | byte();
        return int(v);
    }
    float real() {
        const std::uint8_t kind = byte();
        if (kind < 200) return float(int(kind % 96) - 32) / 4.0f;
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

std::unique_ptr<CDIB> makeImage(Input& in) {
    auto image = std::make_unique<CDIB>(in.byte() % 7, in.byte() % 7, in.byte() & 1);
    std::uint32_t seed = in.byte();
    for (int y = 0; y < image->getHeight(); ++y)
        for (int x = 0; x < image->getWidth(); ++x) image->setPixel(x, y, seed *= 2654435761u);
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    std::unique_ptr<CDIB> images[2] = {makeImage(in), makeImage(in)};
    auto stripImage = std::make_unique<CDIB>(in.byte() % 80, in.byte() % 13, true);
    for (int x = 0; x < stripImage->getWidth(); ++x) stripImage->setPixel(x, x % 11, 0xFFFFFFFFu);
    StripFont font(stripImage.get());
    for (int steps = 0; steps < 64 && !in.empty(); ++steps) {
        CDIB* a = images[in.byte() & 1].get();
        CDIB* b = images[in.byte() & 1].get();
        switch (in.byte() % 13) {
            case 0:
                a->fill(std::uint32_t(in.integer()));
                break;
            case 1:
                a->roundCorners(in.integer());
                break;
            case 2:
                a->shadeCorners();
                break;
            case 3:
                a->applyRoundMask(b, in.integer() % 64, in.byte() & 1);
                break;
            case 4:
                a->copyRectTo(b, {in.integer(), in.integer(), in.integer(), in.integer()},
                              {in.integer(), in.integer()});
                break;
            case 5:
                a->blendTintedTo(b, {in.integer(), in.integer(), in.integer(), in.integer()},
                                 {in.integer(), in.integer()}, std::uint32_t(in.integer()));
                break;
            case 6:
                a->drawLine(in.integer(), in.integer(), in.integer(), in.integer(),
                            std::uint32_t(in.integer()));
                break;
            case 7:
                cdibBlendPointAA(a, in.real(), in.real(), in.integer(), in.integer(), in.integer(),
                                 in.real(), in.real(), in.real());
                break;
            case 8:
                cdibDrawVLineAA(a, in.real(), in.real(), in.real(), in.real(), in.integer(),
                                in.integer(), in.integer(), in.real());
                break;
            case 9:
                cdibDrawHLineAA(a, in.real(), in.real(), in.real(), in.real(), in.integer(),
                                in.integer(), in.integer(), in.real());
                break;
            case 10: {
                std::vector<PolygonPoint> points(in.byte() % 9);
                for (PolygonPoint& p : points) p = {in.real(), in.real()};
                cdibFillPolygonAA(a, points.data(), int(points.size()), in.integer(), in.integer(),
                                  in.integer(), in.real());
                break;
            }
            case 11: {
                char text[8] = {};
                for (int i = 0; i < 7; ++i) text[i] = char(in.byte());
                font.drawString(a, in.integer(), in.integer(), text, std::uint32_t(in.integer()),
                                in.real());
                (void)font.getStringWidth(text);
                break;
            }
            case 12: {
                const int index = in.byte() & 1;
                const int w = images[index]->getWidth();
                const int h = images[index]->getHeight();
                images[index] = addTextShadow(std::move(images[index]), w, h, in.byte() % 5);
                break;
            }
        }
    }
    return 0;
}
