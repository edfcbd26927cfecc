// The base control with its own images, as the gallery's first section.

#include "Gallery.h"
#include "editor/CDIB.h"
#include "widgets/nControl.h"

namespace {

// Registers a section of three 40 by 20 pixel colour samples, each a plain nControl whose own
// backgroundImage the constructor fills with one colour. The builder runs later, when
// gallery::build calls it, and starts a sample every 48 pixels.
class Swatch : public nControl {
public:
    Swatch(const CRect& size, std::uint32_t pixel) : nControl(size, nullptr, 0) {
        backgroundImage->fill(pixel);
    }
};

const bool registered = gallery::addSection(
    "nControl", 24, [](qoredtest::TestEditor&, CFrame& frame, const CRect& band) {
        const std::uint32_t colours[] = {0xFFBE8F57u, 0xFF808080u, 0xFF2E6288u};
        float left = band.left;
        for (std::uint32_t colour : colours) {
            frame.addView(new Swatch(CRect(left, band.top, left + 40, band.top + 20), colour));
            left += 48;
        }
    });

}  // namespace
