// The momentary buttons (text, stroked, labelled), the flat mute and solo cells and the mute
// label, in their states.

#include "Gallery.h"
#include "editor/EditorGlobals.h"
#include "editor/TrueTypeFont.h"
#include "widgets/DrawingServices.h"
#include "widgets/FlatButton.h"
#include "widgets/MuteButton.h"
#include "widgets/nKickButton.h"
#include "widgets/nStrokedTTKickButton.h"

namespace {

// Registers one section showing several kinds of button, one row per kind or pair of kinds, with
// the loop index choosing both the column and the state. Nothing is built at registration:
// gallery::build calls the lambda later, and only then are the font and text sizes looked up. Each
// button is put into its state by direct setter or mouse calls and then added to the frame.
const TrueTypeFont* montserrat() {
    return getTrueTypeFont("Montserrat-Bold");
}

const bool registered = gallery::addSection(
    "Kick buttons, flat and mute buttons", 130,
    [](qoredtest::TestEditor& editor, CFrame& frame, const CRect& band) {
        const float x = band.left, y = band.top;
        const float standard = standardTextSize.load(), large = largeTextSize.load();
        // Text kick buttons: released, held, inactive.
        for (int i = 0; i < 3; ++i) {
            // Columns are 60 pixels apart and 50 wide, so the third button ends at x + 170 and
            // leaves 20 pixels before the stroked buttons, which start at x + 190 on the same row.
            auto* b = new nTTKickButton(CRect(x + float(i) * 60, y, x + float(i) * 60 + 50, y + 24),
                                        &editor, 9100, montserrat(), "LOAD", standard, 0xFF8BAFC6u,
                                        0xFF808080u, kTextCentre);
            if (i == 1) b->setValue(1);
            if (i == 2) b->setActive(false);
            frame.addView(b);
        }
        // Stroked buttons: released, held, inactive, in MIDI learn.
        for (int i = 0; i < 4; ++i) {
            const float left = x + 190 + float(i) * 110;
            auto* b = new nStrokedTTKickButton(CRect(left, y, left + 100, y + 26), &editor, 9101,
                                               montserrat(), "REQUEST", 0xFF8BAFC6u, 0xFF5A4A3Cu,
                                               0xFF2A1E14u, 0, -1, large, false);
            if (i == 1) b->setValue(1);
            if (i == 2) b->setActive(false);
            if (i == 3) b->setMIDILearn(true);
            frame.addView(b);
        }
        // Labelled: active and inactive.
        for (int i = 0; i < 2; ++i) {
            const float left = x + float(i) * 210;
            auto* b =
                new nTTLabelledKickButton(CRect(left, y + 36, left + 200, y + 58), &editor, 9102,
                                          montserrat(), "Save", large, "Ctrl+S", standard);
            if (i == 1) b->setActive(false);
            frame.addView(b);
        }
        // Flat solo and mute cells: off, on, linked, in MIDI learn.
        for (int i = 0; i < 8; ++i) {
            const float left = x + float(i) * 24;
            // The parity of i picks the letter, so each state shows an S cell and then an M cell.
            auto* b = new FlatButton(CRect(left, y + 70, left + 20, y + 86), &editor, 9103,
                                     i % 2 ? "M" : "S", montserrat());
            // Two neighbouring cells share a state: i = 5 gives state 2, a linked M cell at x +
            // 120. State 3 also sets the value to 1, so MIDI learn is shown on a cell that is on.
            const int state = i / 2;
            if (state == 1 || state == 3) b->setValue(1);
            if (state == 2) b->setLinked(true);
            if (state == 3) b->setMIDILearn(true);
            frame.addView(b);
        }
        // Mute labels: off, hovered, on.
        for (int i = 0; i < 3; ++i) {
            const float left = x + 220 + float(i) * 70;
            auto* b = new MuteButton(CRect(left, y + 70, left + 60, y + 86), &editor, 9104,
                                     "PART 1", montserrat());
            // This point lies inside the label's own rectangle, 5 pixels in from its left and top
            // edges, so the simulated hover is at a place the mouse could really be.
            CPoint at(left + 5, y + 75);
            if (i == 1) b->onMouseEntered(at, 0);
            if (i == 2) b->setValue(1);
            frame.addView(b);
        }
    });

}  // namespace
