// The labelled parameter rows of every kind, and the dual rows.

#include "Gallery.h"
#include "editor/EditorGlobals.h"
#include "editor/TrueTypeFont.h"
#include "widgets/CTTText.h"
#include "widgets/nQorControlText.h"
#include "widgets/nQorDualControlText.h"

namespace {

// Registers a section that builds one nQorControlText for each entry of a table, then three
// nQorDualControlText rows in a column of their own. The table supplies the kind, caption,
// parameter tag and texts, and the loop turns the entry's index into a position. After a row is
// added to the frame, its inner value control is fetched and given the entry's value or a fixed
// text, so the picture shows chosen states.
const bool registered = gallery::addSection(
    "Compound rows, dual rows", 224,
    [](qoredtest::TestEditor& editor, CFrame& frame, const CRect& band) {
        TrueTypeFont* font = getTrueTypeFont("Montserrat-Bold");
        const int size = int(standardTextSize.load());
        struct Row {
            std::int32_t kind;
            const char* caption;
            std::int32_t tag;
            const char* text;
            std::int32_t stepCount;
            // A negative value means the row's control is left as its constructor made it; 0 is a
            // real value and is set.
            float value;
        };
        // The doubled backslash puts a backslash and the letter n into the text, not a line break,
        // so the widget receives the choices as one line. Several rows share a tag, since only
        // their looks matter here.
        const Row rows[] = {
            {0, "Rate (unit 0)", qoredtest::kLevel, nullptr, 0, -1},
            {1, "Rate (unit 1)", qoredtest::kLevel, nullptr, 0, -1},
            {2, "Button", qoredtest::kSwitch, "OFF\\nON", 0, 1},
            {3, "Menu", qoredtest::kSwitch, "Off\\nOn", 0, 1},
            {14, "Menu glyph", qoredtest::kSwitch, "Off\\nOn", 0, 0},
            {4, nullptr, qoredtest::kSemitone, nullptr, 0, -1},
            {6, "Dynamic menu", qoredtest::kSemitone, nullptr, 0, -1},
            {7, "Dual text", qoredtest::kSemitone, nullptr, 0, -1},
            {9, "Multi-line", qoredtest::kSemitone, nullptr, 1, -1},
            {10, "Fader", qoredtest::kLevel, nullptr, 0, 0.7f},
            {11, "Bipolar fader", qoredtest::kLevel, nullptr, 0, 0.3f},
            {12, "Strip", qoredtest::kSwitch, "A\\nB\\nC", 3, 1},
            {13, "Accidentals", qoredtest::kSwitch, nullptr, 0, 5},
            {15, "Save Default Perf", qoredtest::kSwitch, "Save\\nSaved", 0, 0},
            {8, "Caption only", qoredtest::kSwitch, nullptr, 0, -1},
        };
        const float columnWidth = 320, rowHeight = 26;
        int i = 0;
        for (const Row& r : rows) {
            // Columns hold eight rows: entry 9 lands in column 1, row 1, at band.left + 340 and
            // band.top + 26. The eighth row ends at 7 * 26 + 20 = 202, inside the section's 224
            // pixels.
            const float x = band.left + float(i / 8) * (columnWidth + 20);
            const float y = band.top + float(i % 8) * rowHeight;
            auto* row = new nQorControlText(CRect(x, y, x + columnWidth, y + 20), &editor, r.tag,
                                            &frame, &editor, font, r.caption, r.kind, r.text, false,
                                            0, r.stepCount, 140, qoredtest::kCoarse, -1, size);
            frame.addView(row);
            // The value control need not be a CControl, so the cast is checked, and a row without
            // one is skipped.
            if (auto* control = dynamic_cast<CControl*>(row->getValueControl()))
                if (r.value >= 0) control->setValue(r.value);
            // This cast is unchecked: it relies on kinds 0 and 1 having a CTTText as their value
            // control. Widen the condition only for kinds where that holds.
            if (r.kind <= 1) static_cast<CTTText*>(row->getValueControl())->setText("2.3 Hz");
            ++i;
        }
        // The third column, at band.left + 680. The table has 15 entries and two columns hold 16,
        // so a seventeenth entry would land on top of the dual rows.
        const float x = band.left + 2 * (columnWidth + 20);
        frame.addView(new nQorDualControlText(CRect(x, band.top, x + 300, band.top + 20), &editor,
                                              qoredtest::kSemitone, -1, &frame, &editor, font,
                                              "Dual", false, 0, 0, -1, false));
        frame.addView(new nQorDualControlText(
            CRect(x, band.top + 26, x + 300, band.top + 46), &editor, qoredtest::kSemitone,
            qoredtest::kSwitch, &frame, &editor, font, "Linked", false, 0, 0, -1, false));
        // Same two tags as the row above; only the last argument differs, so the pair shows its
        // effect.
        frame.addView(new nQorDualControlText(
            CRect(x, band.top + 52, x + 300, band.top + 72), &editor, qoredtest::kSemitone,
            qoredtest::kSwitch, &frame, &editor, font, "Linked single", false, 0, 0, -1, true));
    });

}  // namespace
