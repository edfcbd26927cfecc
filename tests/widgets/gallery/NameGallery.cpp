// Name texts (fitting, cut, learn, linked, disabled), a wrapped name, the dynamic menus and the
// two tooltip boxes, as a gallery section.

#include <string>

#include "Gallery.h"
#include "editor/EditorGlobals.h"
#include "editor/TrueTypeFont.h"
#include "widgets/CNameTTText.h"
#include "widgets/DynamicMenu.h"
#include "widgets/MouseoverTooltip.h"
#include "widgets/SliderTooltip.h"

namespace {

// Returns the pointer it was given with its own type kept, so a new control can be filled and
// passed to addView in one expression. It works for any type with setText and setValue.
template <typename Control>
Control* named(Control* control, const char* text) {
    control->setText(text);
    control->setValue(0.0f);  // fit at the first draw
    return control;
}

// Builds a name text 20 high without a listener. The text size is read at each call, so a name
// takes the size in force when the section is built. The caller must add the result to a frame.
CNameTTText* name(float left, float top, float width, const char* text) {
    auto* n = new CNameTTText(CRect(left, top, left + width, top + 20), nullptr, 0, nullptr,
                              getTrueTypeFont("Montserrat-Bold"), 0,
                              std::int32_t(standardTextSize.load()), 0xFF8BAFC6u, false, 1.0, 0.1,
                              0x2E6288u, 0.0f, 0, true);
    return named(n, text);
}

// Three bands share the section: single-line names at y, the wrapped name and the menus from y +
// 28, and the tooltips ending at y + 102. The last leaves 8 of the 110.
const bool registered = gallery::addSection(
    "Name texts, menus, tooltips", 110,
    [](qoredtest::TestEditor& editor, CFrame& frame, const CRect& band) {
        const float x = band.left;
        const float y = band.top;
        frame.addView(name(x, y, 180, "Oscillator Waveform"));
        // Same text as the name before it in half the width, 90 against 180, so the two can be
        // compared directly.
        frame.addView(name(x + 190, y, 90, "Oscillator Waveform"));  // cut
        // Kept in a variable because the state is set through CNameTTText itself before the frame
        // gets the view.
        CNameTTText* learn = name(x + 290, y, 140, "MIDI learn");
        learn->setMIDILearn(true);
        frame.addView(learn);
        CNameTTText* linked = name(x + 440, y, 140, "Linked");
        linked->setLinked(true);
        frame.addView(linked);
        CNameTTText* disabled = name(x + 590, y, 140, "Disabled");
        disabled->setDisabled(true);
        frame.addView(disabled);

        TrueTypeFont* bold = getTrueTypeFont("Montserrat-Bold");
        // The rectangle is 40 high, twice a single-line name, to give this long text room to wrap
        // within a width of 120.
        frame.addView(
            named(new CMultiLineNameTTText(CRect(x, y + 28, x + 120, y + 68), nullptr, 0, nullptr,
                                           bold, nullptr, std::int32_t(standardTextSize.load()), 2),
                  "Filter Cutoff Frequency Envelope Depth"));
        frame.addView(named(makeDynamicMenuElement(CRect(x + 190, y + 38, x + 330, y + 58), &editor,
                                                   0, 0, nullptr, 0, true),
                            "Layer 1"));
        frame.addView(named(makeDynamicHeaderMenuElement(CRect(x + 340, y + 38, x + 520, y + 58),
                                                         &editor, 0, 0, nullptr, 0, true),
                            "Performance"));
        // Apart from place and text, this differs from the "Layer 1" menu just in the last
        // argument, false here, which leaves the triangle out.
        frame.addView(named(makeDynamicMenuElement(CRect(x + 530, y + 38, x + 640, y + 58), &editor,
                                                   0, 0, nullptr, 0, false),
                            "No triangle"));

        TrueTypeFont* regular = getTrueTypeFont("OpenSans-Regular");
        // Built at its place: a rectangle given later shows from the draw after it is applied.
        auto* slider =
            new SliderTooltip(CRect(x + 190, y + 80, x + 350, y + 102), nullptr, nullptr, regular);
        // Text and visibility are set before the view is added, so the first draw already has
        // both.
        slider->setText("-12.5 dB");
        slider->setVisible(true);
        frame.addView(slider);
        // The box places itself at the frame's mouse position, its bottom where it is given.
        auto* tip = new MouseoverTooltip(CRect(0, 0, 0, 0), nullptr, nullptr, regular);
        // Spans the frame from its left edge to its right, since the box picks its own horizontal
        // place. The bottom, y + 102, is the same as the slider tooltip's, which lines the two up.
        tip->setViewSize(CRect(0, y + 60, frame.getViewSize().right, y + 102));
        tip->setVisible(true);
        frame.addView(named(tip, "Oscillator Waveform"));
    });

}  // namespace
