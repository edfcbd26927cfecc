// One OpenGL frame of an editor-sized scene through the OpenGL drawing context: panels, frames,
// lines, polygons, bitmaps (uploaded once) and labels from baked fonts, on the display's GL.
// Skipped when no display or GLX context can be had.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/CDIB.h"
#include "editor/CGLContext.h"
#include "editor/EditorCaches.h"
#include "editor/TrueTypeFont.h"
#include "platform/Resources.h"
#include "support/GlTestContext.h"

// Measures complete frames drawn by CGLContext into a test GL context, with the fonts, the drawing
// context and the 48 bitmaps all created before timing starts. Each frame clears the scene, draws
// a grid of panels and waits for GL to finish. Setup and teardown are ordered: module resources
// are set before the fonts are looked up, and the drawing context is gone before the caches are
// cleared and the resources withdrawn.
const platform::ResourceTable& tobraceResources();

namespace {

constexpr int kWidth = 1184;
constexpr int kHeight = 828;

void BM_GlFrame(benchmark::State& state) {
    GlTestContext gl(kWidth, kHeight);
    if (!gl.usable()) {
        state.SkipWithError(("no GL: " + gl.skipReason()).c_str());
        return;
    }
    // Has to precede the font lookups, which depend on the product's resources. Both ways out
    // after this point set the pointer back to null, so the next benchmark does not inherit it.
    platform::setModuleResources(&tobraceResources());
    const TrueTypeFont* label = getTrueTypeFont("Montserrat-Bold");
    const TrueTypeFont* entry = getTrueTypeFont("OpenSans-Regular");
    if (!label || !entry) {
        state.SkipWithError("the product's fonts are missing");
        platform::setModuleResources(nullptr);
        return;
    }
    {
        // The enclosing block ends the bitmaps first and then this context, while gl still exists
        // and before the caches are cleared below.
        CGLContext context(nullptr, entry);
        context.setClipRect(CRect(0.0f, 0.0f, float(kWidth), float(kHeight)));
        std::vector<std::unique_ptr<CDIB>> faces;
        for (int i = 0; i < 48; ++i) {
            faces.push_back(std::make_unique<CDIB>(64, 64, true));
            // Only bits 16 to 23 differ between faces: face 47 gives 47 * 5 = 235 = 0xEB, hence
            // 0xC0EB4020.
            faces.back()->fill(0xC0000000u | std::uint32_t(i * 5) << 16 | 0x4020u);
        }
        for (auto _ : state) {
            gl.beginFrame(0xFF202020u);
            // 8 x 6 panels of a face, a frame, a knob outline, a meter line and two labels.
            for (int row = 0; row < 6; ++row)
                for (int column = 0; column < 8; ++column) {
                    // The grid stays inside the clip rectangle: the last column starts at 8 + 7 *
                    // 146 = 1030 and ends at 1170 of 1184, the last row starts at 8 + 5 * 136 =
                    // 688 and ends at 818 of 828.
                    const float x = 8.0f + float(column) * 146.0f;
                    const float y = 8.0f + float(row) * 136.0f;
                    context.setFillColor(CColor(40, 44, 52));
                    context.setFrameColor(CColor(90, 96, 110));
                    context.drawRect(CRect(x, y, x + 140.0f, y + 130.0f), kDrawFilledAndStroked);
                    context.drawBitmap(*faces[std::size_t(row * 8 + column)],
                                       CRect(x + 38.0f, y + 24.0f, x + 102.0f, y + 88.0f));
                    const CPoint knob[] = {{x + 70.0f, y + 30.0f},
                                           {x + 96.0f, y + 56.0f},
                                           {x + 70.0f, y + 82.0f},
                                           {x + 44.0f, y + 56.0f}};
                    context.setFrameColor(CColor(240, 180, 60));
                    context.drawPolygon(knob, 4, kDrawStroked);
                    context.moveTo(CPoint(x + 10.5f, y + 120.5f));
                    context.lineTo(CPoint(x + 130.5f, y + 120.5f));
                    context.drawFontString("PART MIXER", CPoint(x + 8.0f, y + 4.0f), label,
                                           0xFFE0E0E0u, 14.0f, 0);
                    context.drawFontString(("Level " + std::to_string(row * 8 + column)).c_str(),
                                           CPoint(x + 8.0f, y + 92.0f), entry, 0xFFB0C0FFu, 12.0f,
                                           0);
                }
            // Blocks until the frame's GL commands are complete; without it an iteration could end
            // with drawing still queued.
            glFinish();
        }
    }
    clearFontCache();
    clearBitmapCache();
    platform::setModuleResources(nullptr);
}
BENCHMARK(BM_GlFrame)->Unit(benchmark::kMillisecond);

}  // namespace
