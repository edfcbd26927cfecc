// The scaled meter drawn by the OpenGL context at pixel scales 1 and 2, read back from Mesa's
// software renderer: strips in device pixels, lit below the level and unlit above it.

#include <gtest/gtest.h>

#include <memory>

#include "editor/gl/GlFixture.h"
#include "widgets/CVU.h"
#include "widgets/MeterCurve.h"

namespace {

using MetersGl = gltest::GlFixture;

int countColour(const CDIB& p, std::uint32_t rgb, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += (p.getPixel(x, y) & 0xFFFFFFu) == rgb;
    return n;
}

TEST_F(MetersGl, BarsComeFromStripsInDevicePixels) {
    constexpr std::uint32_t kLit = 0x5785A6u;
    constexpr std::uint32_t kUnlit = 0x3A3A3Au;
    constexpr std::uint32_t kReduction = 0x8B3A0Fu;
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        context_->setDrawScale(float(scale));
        context_->setPixelScale(float(scale));
        gl_->beginFrame(0xFF000000u);
        CVUScaled vu(CRect(0, 0, 60, 58), nullptr, 1, nullptr, 0, true);  // a scale of 20
        vu.holdMode = 2;
        vu.level[0] = 1.0f;
        vu.gainReduction[0] = 0.25f;
        vu.draw(context_.get());
        ASSERT_NE(vu.getLitStrip(), nullptr);
        EXPECT_EQ(vu.getLitStrip()->getWidth(), 19 * scale);
        EXPECT_EQ(vu.getLitStrip()->getHeight(), 20 * scale);
        const int level = int(meterGainToPosition(1.0, 20, 5.6, false));
        const CDIB& p = picture();
        const int s = scale;
        // Left bar: lit from the level down, unlit above.
        EXPECT_GT(countColour(p, kLit, 2 * s, (18 + level + 1) * s, 17 * s, 37 * s), 0);
        EXPECT_EQ(countColour(p, kLit, 0, 0, 19 * s, (18 + level) * s), 0);
        EXPECT_GT(countColour(p, kUnlit, 2 * s, 18 * s, 17 * s, (18 + level - 1) * s), 0);
        // The gain-reduction bar between 0 dB and 0.25.
        const int bottom = int(meterGainToPosition(0.25, 20, 5.6, false));
        EXPECT_GT(
            countColour(p, kReduction, 24 * s, (18 + level + 1) * s, 30 * s, (18 + bottom - 1) * s),
            0);
    }
}

}  // namespace
