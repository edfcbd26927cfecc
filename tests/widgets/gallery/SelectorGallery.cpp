// The button strips in the rack's three looks, the accidental selector and the stepping
// selector, in their states.

#include "Gallery.h"
#include "editor/EditorGlobals.h"
#include "editor/TrueTypeFont.h"
#include "widgets/AccidentalSelector.h"
#include "widgets/DrawingServices.h"
#include "widgets/QorSelectorButtonStrip.h"
#include "widgets/nSelector.h"

namespace {

const TrueTypeFont* montserrat() {
    return getTrueTypeFont("Montserrat-Bold");
}

// Two lines of button strips, then the accidental selectors at y + 66 and the stepping selectors
// at y + 100. Every strip and accidental selector has its own tag, 9001 to 9006, so the editor can
// tell them apart.
const bool registered = gallery::addSection(
    "Selectors, button strips", 150,
    [](qoredtest::TestEditor& editor, CFrame& frame, const CRect& band) {
        const float x = band.left, y = band.top;
        // Both sizes are read once and cut to whole numbers, so strips that share a size agree
        // even if the setting changes meanwhile.
        const int standard = int(standardTextSize.load()), small = int(smallTextSize.load());
        // The page tabs (highlightTop), the effect pages and a settings strip.
        auto* perf = new QorSelectorButtonStrip(CRect(x, y, x + 360, y + 24), &editor, 9001, 3,
                                                "PART MIXER\\nPART EDIT\\nPERF EDIT KIT",
                                                montserrat(), 0xFFCCCCCCu, 0xFF8BAFC6u, 0xFF0B1720u,
                                                1, standard, 0.0f, 0xFF0B1720u);
        perf->setValue(0);
        // The count after the tag must agree with the captions: 3 here for INSERT, CHORUS and
        // REVERB, separated by a backslash and an n.
        auto* fx = new QorSelectorButtonStrip(
            CRect(x + 380, y, x + 680, y + 24), &editor, 9002, 3, "INSERT\\nCHORUS\\nREVERB",
            montserrat(), 0xFFCCCCCCu, 0xFF8BAFC6u, 0xFF0B1720u, 0, standard, 0.0f, 0xFF0B1720u);
        // Values count from zero, so 2 selects the last of the three, REVERB.
        fx->setValue(2);
        auto* setting = new QorSelectorButtonStrip(
            CRect(x, y + 34, x + 300, y + 56), &editor, 9003, 4, "OFF\\nLOW\\nMID\\nHIGH",
            montserrat(), 0xFF4CA0DFu, 0xFF698193u, 0xFF141414u, -1, standard, 0.0f, 0xFF162E40u);
        // Selects LOW, the second of four, so there are unselected buttons on both sides.
        setting->setValue(1);
        auto* section = new QorSelectorButtonStrip(
            CRect(x + 320, y + 34, x + 560, y + 56), &editor, 9004, 2, "MONO\\nPOLY", montserrat(),
            0xFFCCCCCCu, 0xFF8BAFC6u, 0xFF0B1720u, 0, small, -1.0f, 0xFF0B1720u);
        section->setValue(1);
        for (CView* v : {static_cast<CView*>(perf), static_cast<CView*>(fx),
                         static_cast<CView*>(setting), static_cast<CView*>(section)})
            frame.addView(v);

        // All sharps, and flats on D# and A#.
        auto* sharps =
            new AccidentalSelector(CRect(x, y + 66, x + 250, y + 90), &editor, 9005, montserrat());
        auto* mixed = new AccidentalSelector(CRect(x + 270, y + 66, x + 520, y + 90), &editor, 9006,
                                             montserrat());
        // One bit for each black key, from C# upwards: C# 1, D# 2, F# 4, G# 8, A# 16. A set bit
        // means flat, so 18 turns just the second and fifth. The other selector keeps its starting
        // value, with no bit set.
        mixed->setValue(2 + 16);
        frame.addView(sharps);
        frame.addView(mixed);

        // Stepping selectors: left, centred and right aligned, and one disabled (invisible).
        const int aligns[] = {kTextLeft, kTextCentre, kTextRight};
        // Columns start every 130, at 0, 130 and 260, and differ in alignment alone. All three use
        // the same switch parameter, so they show the same text.
        for (int i = 0; i < 3; ++i) {
            frame.addView(new nSelector(
                CRect(x + float(i) * 130, y + 100, x + float(i) * 130 + 120, y + 120), &editor,
                qoredtest::kSwitch, &editor, nullptr, montserrat(), 0, aligns[i], 0xFFE0E0E0u));
        }
        // Takes the fourth column, 3 * 130 = 390. It is built outside the loop because it needs
        // setDisabled.
        auto* off =
            new nSelector(CRect(x + 390, y + 100, x + 510, y + 120), &editor, qoredtest::kSwitch,
                          &editor, nullptr, montserrat(), 0, kTextLeft, 0xFFE0E0E0u);
        // An empty space in this column is the expected picture; a visible text here means the
        // disabled state is not respected.
        off->setDisabled(true);
        frame.addView(off);
    });

}  // namespace
