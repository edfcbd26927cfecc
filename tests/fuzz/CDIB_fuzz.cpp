// Runs drawing operations with arbitrary sizes, coordinates and colours on small bitmaps; the
// sanitizers report any access outside a pixel buffer. A call reads at most one of its arguments
// itself, the others come from braced lists: those are read left to right, call arguments in no
// fixed order, and the seed writer must know which byte is which.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "CDIBFuzzInput.h"
#include "editor/CDIB.h"
#include "editor/StripFont.h"

namespace {

using namespace cdib_fuzz;

// Takes four bytes from the input: width and height of 0 to 6, an alpha flag and a pixel seed.
// Exhausted input supplies zeros, which ask for a 0 by 0 image.
std::unique_ptr<CDIB> makeImage(Input& in) {
    const int size[3] = {in.byte() % 7, in.byte() % 7, in.byte() & 1};
    auto image = std::make_unique<CDIB>(size[0], size[1], size[2] != 0);
    std::uint32_t seed = in.byte();
    // Multiplying by an odd constant modulo 2^32 never turns a nonzero seed into zero, so seed 0
    // gives all-zero pixels and any other seed only nonzero ones; seed 1 starts with 0x9E3779B1.
    for (int y = 0; y < image->getHeight(); ++y)
        for (int x = 0; x < image->getWidth(); ++x) image->setPixel(x, y, seed *= 2654435761u);
    return image;
}

}  // namespace

// The order of reads here is the input format, so a read added, removed or moved changes the
// meaning of existing corpus files.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    std::unique_ptr<CDIB> images[2] = {makeImage(in), makeImage(in)};
    const int stripSize[2] = {in.byte() % 80, in.byte() % 13};
    auto stripImage = std::make_unique<CDIB>(stripSize[0], stripSize[1], true);
    for (int x = 0; x < stripImage->getWidth(); ++x) stripImage->setPixel(x, x % 11, 0xFFFFFFFFu);
    // The font gets a raw pointer; stripImage is declared first and is therefore destroyed after
    // it.
    StripFont font(stripImage.get());
    // Input is tested only between steps. A step cut short still runs, its missing integers
    // reading as -8 and its missing reals as -8.0.
    for (int steps = 0; steps < 64 && !in.empty(); ++steps) {
        // Both may pick the same image, so two-image operations also run with source and
        // destination alike.
        CDIB* a = images[in.byte() & 1].get();
        CDIB* b = images[in.byte() & 1].get();
        switch (in.byte() % kOpCount) {
            case kFill:
                // Small numbers wrap when used as colours: -8 becomes 0xFFFFFFF8.
                a->fill(std::uint32_t(in.integer()));
                break;
            case kRoundCorners:
                a->roundCorners(in.integer());
                break;
            case kShadeCorners:
                a->shadeCorners();
                break;
            case kApplyRoundMask: {
                // The remainder keeps its sign, so the radius runs from -63 to 63.
                const int radius = in.integer() % 64;
                a->applyRoundMask(b, radius, in.byte() & 1);
                break;
            }
            case kCopyRect: {
                const PixelRect rect{in.integer(), in.integer(), in.integer(), in.integer()};
                a->copyRectTo(b, rect, {in.integer(), in.integer()});
                break;
            }
            case kBlendTinted: {
                const PixelRect rect{in.integer(), in.integer(), in.integer(), in.integer()};
                const PixelPoint source{in.integer(), in.integer()};
                a->blendTintedTo(b, rect, source, std::uint32_t(in.integer()));
                break;
            }
            case kDrawLine: {
                const int v[5] = {in.integer(), in.integer(), in.integer(), in.integer(),
                                  in.integer()};
                a->drawLine(v[0], v[1], v[2], v[3], std::uint32_t(v[4]));
                break;
            }
            case kBlendPointAA: {
                const float at[2] = {in.real(), in.real()};
                const int rgb[3] = {in.integer(), in.integer(), in.integer()};
                const float cut[3] = {in.real(), in.real(), in.real()};
                cdibBlendPointAA(a, at[0], at[1], rgb[0], rgb[1], rgb[2], cut[0], cut[1], cut[2]);
                break;
            }
            case kVLineAA: {
                const float bar[4] = {in.real(), in.real(), in.real(), in.real()};
                const int rgb[3] = {in.integer(), in.integer(), in.integer()};
                cdibDrawVLineAA(a, bar[0], bar[1], bar[2], bar[3], rgb[0], rgb[1], rgb[2],
                                in.real());
                break;
            }
            case kHLineAA: {
                const float bar[4] = {in.real(), in.real(), in.real(), in.real()};
                const int rgb[3] = {in.integer(), in.integer(), in.integer()};
                cdibDrawHLineAA(a, bar[0], bar[1], bar[2], bar[3], rgb[0], rgb[1], rgb[2],
                                in.real());
                break;
            }
            case kFillPolygonAA: {
                // Zero to eight points; with none, data() may be null and the count is 0.
                std::vector<PolygonPoint> points(in.byte() % 9);
                for (PolygonPoint& p : points) p = {in.real(), in.real()};
                const int rgb[3] = {in.integer(), in.integer(), in.integer()};
                cdibFillPolygonAA(a, points.data(), int(points.size()), rgb[0], rgb[1], rgb[2],
                                  in.real());
                break;
            }
            case kDrawString: {
                // The eighth char stays zero and ends the string; a zero byte among the seven read
                // ends it sooner.
                char text[8] = {};
                for (int i = 0; i < 7; ++i) text[i] = char(in.byte());
                const int v[3] = {in.integer(), in.integer(), in.integer()};
                font.drawString(a, v[0], v[1], text, std::uint32_t(v[2]), in.real());
                (void)font.getStringWidth(text);
                break;
            }
            case kTextShadow: {
                // An index is needed because the slot itself is replaced, which may leave a and b
                // dangling until the next step fetches them again.
                const int index = in.byte() & 1;
                // The size is taken before the call, since std::move may empty the slot before the
                // other arguments are evaluated.
                const int w = images[index]->getWidth();
                const int h = images[index]->getHeight();
                images[index] = addTextShadow(std::move(images[index]), w, h, in.byte() % 5);
                break;
            }
        }
    }
    return 0;
}
