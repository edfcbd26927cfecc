// The meter readouts: gain-reduction bars and strips with held minima, release dots dark and
// lit, loudness labels by unit and with a placeholder, and the pixel-font readout (drawn only
// by the OpenGL frame, and only with a font strip).

#include "Gallery.h"
#include "editor/EditorCaches.h"
#include "editor/TrueTypeFont.h"
#include "widgets/CMeterText.h"
#include "widgets/GainReductionMeter.h"
#include "widgets/ReleaseLED.h"
#include "widgets/loudnessMeterView.h"

namespace {

const bool registered = gallery::addSection(
    "Meter readouts", 210, [](qoredtest::TestEditor& editor, CFrame& frame, const CRect& band) {
        const TrueTypeFont* f = getTrueTypeFont("Montserrat-Bold");
        const float x = band.left, y = band.top;
        // Vertical bars: no reduction, -6 dB held over -2 dB, a held gain of 0, larger scales.
        const float gains[][2] = {{1.0f, 1.0f}, {0.5f, 0.8f}, {0.0f, 0.3f}};
        for (int i = 0; i < 3; ++i) {
            auto* m = new GainReductionMeter(CRect(x + i * 50, y, x + i * 50 + 44, y + 200),
                                             &editor, 0, f);
            m->setGain(gains[i][0]);
            m->setGain(gains[i][1]);
            frame.addView(m);
        }
        auto* big =
            new GainReductionMeter(CRect(x + 150, y, x + 230, y + 200), &editor, 0, f, 2.0f, 1.5f);
        big->setGain(0.25f);
        big->setGain(0.6f);
        frame.addView(big);
        // Strips.
        for (int i = 0; i < 3; ++i) {
            auto* s = new GainReductionStrip(CRect(x + 250, y + i * 26, x + 450, y + i * 26 + 20),
                                             &editor, 0, f);
            s->setGain(gains[i][0]);
            s->setGain(gains[i][1]);
            frame.addView(s);
        }
        // Release dots, dark and lit.
        for (int i = 0; i < 2; ++i) {
            auto* led = new ReleaseLED(CRect(x + 250 + i * 30, y + 90, x + 274 + i * 30, y + 114),
                                       &editor, 0, f);
            led->setValue(float(i));
            frame.addView(led);
        }
        // Loudness labels along the scale, another unit, a bare number and a placeholder.
        const char* texts[] = {"0.0 LUFS",   "-14.0 LUFS", "-23.0 LUFS", "-40.0 LKFS",
                               "-70.0 LUFS", "-23.0 dB",   "-23.0"};
        for (int i = 0; i < 7; ++i)
            frame.addView(
                new loudnessMeterView(CRect(x + 480 + (i / 4) * 170, y + (i % 4) * 26,
                                            x + 640 + (i / 4) * 170, y + (i % 4) * 26 + 24),
                                      &editor, 0, texts[i], f));
        frame.addView(new loudnessMeterView(CRect(x + 650, y + 78, x + 810, y + 102), &editor, 0,
                                            "-23.0", f, false, "---"));
        frame.addView(new loudnessMeterView(CRect(x + 480, y + 120, x + 810, y + 150), &editor, 0,
                                            "-23.0 LUFS", f, true, nullptr, 1.5f));
        auto* readout =
            new CMeterText(CRect(x + 480, y + 160, x + 560, y + 176), 0, getCachedBitmap(101));
        readout->setText("-12.5");
        frame.addView(readout);
    });

}  // namespace
