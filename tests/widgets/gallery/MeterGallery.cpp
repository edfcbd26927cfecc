// The level meters: stereo with holds, mono, highlighted holds, the zoomed scale, the
// gain-reduction meter with its readouts, and the scaled meter. No font strip ships: the text is in
// block glyphs.

#include <memory>

#include "Gallery.h"
#include "editor/CDIB.h"
#include "editor/StripFont.h"
#include "widgets/CVU.h"

namespace {

CDIB* meterStrip() {
    static std::unique_ptr<CDIB> strip = [] {
        auto s = std::make_unique<CDIB>(StripFont::kGlyphSetSize * 7, 9, true);
        for (int g = 0; g < StripFont::kGlyphSetSize; ++g)
            for (int x = 0; x < 4; ++x)
                for (int y = 1; y < 8; ++y) s->setPixel(g * 7 + x, y, 0xFFFFFFFFu);
        return s;
    }();
    return strip.get();
}

const bool registered =
    gallery::addSection("CVU", 230, [](qoredtest::TestEditor&, CFrame& frame, const CRect& band) {
        struct Look {
            int channels;
            float levels[2];
            float holds[2];
            float reductions[2];
            bool zoomed;
            bool gainReduction;
            int highlight;
        };
        const Look looks[] = {
            {2, {1.0f, 0.3f}, {2.0f, 0.6f}, {1, 1}, false, false, 0},
            {1, {0.5f, 0.0f}, {0.8f, 0.0f}, {1, 1}, false, false, 0},
            {2, {0.2f, 0.05f}, {0.9f, 0.1f}, {1, 1}, false, false, 1},
            {2, {0.9f, 1.2f}, {1.0f, 1.5f}, {1, 1}, true, false, 0},
            {2, {0.7f, 0.6f}, {1.1f, 0.9f}, {0.5f, 0.8f}, false, true, 0},
            {2, {0.0f, 0.0f}, {0.0f, 0.0f}, {1, 1}, false, true, 0},
        };
        float left = band.left;
        for (const Look& l : looks) {
            auto* vu = new CVU(CRect(left, band.top, left + 90, band.top + 220), nullptr, 0,
                               meterStrip(), 0, l.gainReduction);
            vu->channelCount = l.channels;
            vu->holdMode = 1;  // the gallery's holds stay as set
            vu->holdHighlight = l.highlight;
            for (int c = 0; c < 2; ++c) {
                vu->level[c] = l.levels[c];
                vu->peakHold[c] = l.holds[c];
                vu->gainReduction[c] = l.reductions[c];
                vu->gainReductionHold[c] = l.reductions[c];
            }
            vu->setZoom(l.zoomed);
            frame.addView(vu);
            left += 100;
        }
        // The scaled meter: TrueType labels and readouts over the same scale.
        auto* scaled = new CVUScaled(CRect(left, band.top, left + 90, band.top + 220), nullptr, 0,
                                     nullptr, 0, true);
        scaled->holdMode = 1;
        scaled->level[0] = 1.0f;
        scaled->level[1] = 0.4f;
        scaled->peakHold[0] = 1.4f;
        scaled->peakHold[1] = 0.6f;
        scaled->gainReduction[0] = scaled->gainReductionHold[0] = 0.6f;
        frame.addView(scaled);
    });

}  // namespace
