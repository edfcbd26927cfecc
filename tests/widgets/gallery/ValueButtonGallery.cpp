// The on/off text buttons: plain and two-text buttons in their states, the page buttons off and
// on, bypass and link cells, the momentary text button, the dash-separated choice in both
// layouts, and the toggle caption.

#include "Gallery.h"
#include "editor/EditorGlobals.h"
#include "editor/TrueTypeFont.h"
#include "widgets/CTextValueButton.h"
#include "widgets/DrawingServices.h"
#include "widgets/ToggleLabel.h"
#include "widgets/nStrokedTextValueButton.h"

namespace {

const TrueTypeFont* montserrat() {
    return getTrueTypeFont("Montserrat-Bold");
}

const bool registered = gallery::addSection(
    "Text value buttons", 150, [](qoredtest::TestEditor& editor, CFrame& frame, const CRect& band) {
        const float x = band.left, y = band.top;
        const std::int32_t large = std::int32_t(largeTextSize.load());
        // Two-text buttons: off, on, in MIDI learn (off, on), linked, disabled.
        for (int i = 0; i < 6; ++i) {
            const float left = x + float(i) * 70;
            auto* b = new CTextValueButton(CRect(left, y, left + 64, y + 20), &editor, 9200, "OFF",
                                           "ON", montserrat(), false, 0, kTextCentre, 0xFF8BAFC6u,
                                           true, false, 0xFF808080u);
            if (i == 1 || i == 3 || i == 4 || i == 5) b->setValue(1);
            if (i == 2 || i == 3) b->setMIDILearn(true);
            if (i == 4) b->setLinked(true);
            if (i == 5) b->setDisabled(true);
            frame.addView(b);
        }
        // Page buttons: off, on (no bar off the OpenGL path), off, off.
        const char* pages[] = {"PERFORMANCE", "SOUND", "SYSTEM", "SETUP"};
        for (int i = 0; i < 4; ++i) {
            const float left = x + 440 + float(i) * 130;
            auto* b = new nStrokedTextValueButton(CRect(left, y, left + 124, y + 28), &editor, 9201,
                                                  pages[i], nullptr, montserrat(), 0, kTextCentre,
                                                  0xFF8BAFC6u, true, false, 3, 0, 0xFF20170Bu,
                                                  0xFF20170Bu, 0xFFCCCCCCu, 1, large);
            if (i == 1) b->setValue(1);
            frame.addView(b);
        }
        // Bypass cells: off, on, linked; link icons: unlinked, linked.
        for (int i = 0; i < 3; ++i) {
            const float left = x + float(i) * 34;
            auto* b =
                new nBypassButton(CRect(left, y + 40, left + 30, y + 64), &editor, 9202,
                                  montserrat(), 18, 0xC7C7C7u, 0xC7C7C7u, 0xFF134816u, 0xFF131348u);
            if (i >= 1) b->setValue(1);
            if (i == 2) b->setLinked(true);
            frame.addView(b);
        }
        for (int i = 0; i < 2; ++i) {
            const float left = x + 110 + float(i) * 34;
            auto* b = new nLinkIconButton(CRect(left, y + 40, left + 30, y + 64), &editor, 9203,
                                          montserrat(), 0xFF8BAFC6u, 0xFF808080u);
            b->setValue(float(i));
            frame.addView(b);
        }
        // Momentary text buttons: released, held.
        for (int i = 0; i < 2; ++i) {
            const float left = x + 190 + float(i) * 90;
            auto* b =
                new CTextValueKickButton(CRect(left, y + 40, left + 84, y + 64), &editor, 9204,
                                         "REQUEST", "REQUEST", montserrat(), kTextCentre);
            b->setValue(float(i));
            frame.addView(b);
        }
        // Dash-separated choices: left layout on each side, right layout, disabled.
        for (int i = 0; i < 4; ++i) {
            const float left = x + 380 + float(i % 2) * 300;
            const float top = y + 40 + float(i / 2) * 28;
            auto* b = new CDashSeparatedTextValueButton(
                CRect(left, top, left + 280, top + 24), &editor, 9205, montserrat(), "VOICE  ",
                "POLY", "MONO", standardTextSize.load(), i == 2 ? 2 : 0);
            b->setValue(i == 1 || i == 3 ? 1.0f : 0.0f);
            if (i == 3) b->setDisabled(true);
            frame.addView(b);
        }
        // Toggle captions: off, on, in MIDI learn.
        for (int i = 0; i < 3; ++i) {
            const float left = x + float(i) * 110;
            auto* b = new ToggleLabel(CRect(left, y + 100, left + 100, y + 122), &editor, 9206,
                                      "LFO SYNC", montserrat(), 0xFF201814u);
            if (i >= 1) b->setValue(1);
            if (i == 2) b->setMIDILearn(true);
            frame.addView(b);
        }
    });

}  // namespace
