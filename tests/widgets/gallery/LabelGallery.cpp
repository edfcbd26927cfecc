// The captions, the tooltip bar and grips, and the overlays and lines, in their states.

#include "Gallery.h"
#include "editor/TrueTypeFont.h"
#include "widgets/CBigLabel.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/nDarken.h"
#include "widgets/nResizeBox.h"
#include "widgets/nSectionLabel.h"
#include "widgets/nSeparator.h"
#include "widgets/nToolTips.h"

namespace {

// Registers four separate sections: text labels, tooltip bars with resize grips, overlays with
// lines, and the big label at different text lengths. Each builder runs when gallery::build calls
// it and places its widgets at fixed offsets from the band's top left corner. Sections are sorted
// by title, so the order of the constants below has no effect on the picture. States are set
// directly on the widgets, with no events or editor involved.
const TrueTypeFont* montserrat() {
    return getTrueTypeFont("Montserrat-Bold");
}

const bool labels =
    gallery::addSection("Labels", 84, [](qoredtest::TestEditor&, CFrame& frame, const CRect& band) {
        const TrueTypeFont* f = montserrat();
        const float l = band.left, t = band.top;
        const char* names[] = {"LEFT", "CENTRE", "RIGHT"};
        // The index serves as both column and alignment argument: a = 2 puts "RIGHT" at l + 260
        // with alignment 2. Keep the names in the order of the alignment values.
        for (int a = 0; a < 3; ++a)
            frame.addView(new CStaticTextLabel(CRect(l + a * 130, t, l + a * 130 + 120, t + 20),
                                               names[a], f, a, 15, 0xFFBE8F57u));
        frame.addView(new CStaticTextLabel(CRect(l + 390, t, l + 510, t + 20), "SMALL GREY", f, 0,
                                           14, 0xFF808080u));
        frame.addView(new CStaticTextLabel(CRect(l + 520, t, l + 700, t + 30), "BigText3", f, 1, 26,
                                           0xFF484848u, -1.0f));
        // The second string is the part of the title to highlight; here it matches the last word.
        frame.addView(new CTitleLabel(CRect(l, t + 28, l + 260, t + 48), "TOBRACE EDITOR", "EDITOR",
                                      f, 15, 0xFF808080u, 0xFFBE8F57u));
        // "XYZ" does not occur in this title, so this label covers the case where there is nothing
        // to highlight.
        frame.addView(new CTitleLabel(CRect(l + 270, t + 28, l + 520, t + 48), "NO HIGHLIGHT",
                                      "XYZ", f, 15, 0xFF808080u, 0xFFBE8F57u));
        auto* fed = new QorTextLabel(CRect(l + 530, t + 28, l + 760, t + 48), "before", f, 0, 15,
                                     0xFF8BAFC6u);
        // Replaces the constructor's text through setText, which is called here on the building
        // thread, whatever the caption says.
        fed->setText("set from another thread");
        frame.addView(fed);
        frame.addView(new nTextDisplay(CRect(l + 770, t, l + 1020, t + 50), 0,
                                       aboutText("Tobrace", "1.02", "About text line").c_str(), f,
                                       12.0f, 0, 0, 0xFFFFFFu));
    });

const bool tips = gallery::addSection(
    "Tooltips, grips", 40, [](qoredtest::TestEditor&, CFrame& frame, const CRect& band) {
        const TrueTypeFont* f = montserrat();
        const float l = band.left, t = band.top;
        auto* help = new nToolTips(CRect(l, t, l + 260, t + 30), 1, f);
        help->setText("Mouseover help text");
        frame.addView(help);
        auto* boxed = new nToolTips(CRect(l + 270, t, l + 530, t + 30), 2, f);
        boxed->setBoxed(true);
        boxed->setText("Boxed help text");
        frame.addView(boxed);
        auto* count = new nToolTips(CRect(l + 540, t, l + 640, t + 30), 3, f);
        count->setShowIcon(false);
        // The two counters differ only in their count, 120 here and 362 in the next one, so any
        // change of look between them comes from the number.
        count->showLayerCount(120);
        frame.addView(count);
        auto* full = new nToolTips(CRect(l + 650, t, l + 750, t + 30), 4, f);
        full->setShowIcon(false);
        full->showLayerCount(362);
        frame.addView(full);
        frame.addView(new nResizeBox(CRect(l + 770, t + 4, l + 788, t + 22), nullptr));
        auto* off = new nResizeBox(CRect(l + 800, t + 4, l + 818, t + 22), nullptr);
        off->setDisabled(true);  // draws nothing
        frame.addView(off);
        frame.addView(new nResizeBoxXY(CRect(l + 830, t + 4, l + 848, t + 22), nullptr));
    });

const bool overlays = gallery::addSection(
    "Overlays, lines", 110, [](qoredtest::TestEditor&, CFrame& frame, const CRect& band) {
        const TrueTypeFont* f = montserrat();
        // These rectangles are used twice, first for the labels and then for the veils, so each
        // veil covers its label exactly. A new area needs a veil of its own further down.
        const float l = band.left, t = band.top;
        // Something under each veil to show through it.
        const CRect areas[] = {CRect(l, t, l + 560, t + 70), CRect(l + 570, t, l + 870, t + 70),
                               CRect(l + 880, t, l + 1020, t + 70)};
        // The labels must be added before the veils, or they would lie on top of them instead of
        // showing through.
        for (const CRect& area : areas)
            frame.addView(new CStaticTextLabel(area, "UNDERNEATH UNDERNEATH UNDERNEATH", f, 1, 15,
                                               0xFF8BAFC6u));
        // The veils differ in their last argument as well as in colour and text: false here, true
        // for the grey one.
        auto* dump = new nBypassOverlay(areas[0], 1, f, 0xFF4CA0DFu, "DUMP IN PROGRESS...", false);
        dump->setValue(1);
        frame.addView(dump);
        auto* grey = new nBypassOverlay(areas[1], 2, f, 0xFF481313u, "BYPASSED", true);
        grey->setValue(1);
        frame.addView(grey);
        auto* dark = new nDarken(areas[2], 3, nullptr, 204, 0, true);
        dark->setValue(1);
        frame.addView(dark);
        frame.addView(new nSeparator(CRect(l, t + 74, l + 300, t + 78), 0xBE8F57));
        frame.addView(
            new nVerticalMarker(CRect(l + 310, t + 74, l + 312, t + 108), CColor(74, 33, 12, 255)));
        // This label is built with 5 and 1 and given the value 1; the next is built with 5 and 2
        // and keeps its starting value. Changing one of these numbers can make the two look alike.
        auto* active = new nSectionLabel(CRect(l + 330, t + 80, l + 530, t + 104), nullptr, 5, 1,
                                         "ACTIVE SECTION", f, 0x202830);
        active->setValue(1);
        frame.addView(active);
        frame.addView(new nSectionLabel(CRect(l + 540, t + 80, l + 740, t + 104), nullptr, 5, 2,
                                        "OTHER SECTION", f, 0x202830));
    });

const bool big = gallery::addSection(
    "Big label", 44, [](qoredtest::TestEditor&, CFrame& frame, const CRect& band) {
        auto* f = getTrueTypeFont("Montserrat-Bold");
        const float l = band.left, t = band.top;
        // The first three labels cover the three outcomes of fitting text: full size, reduced
        // size, and smallest size with the end cut off. The outcome depends on the text and the
        // box width together, 300 pixels here and 200 for the next two, so changing either can
        // turn one case into another.
        auto* fits = new CBigLabel(CRect(l, t, l + 300, t + 40), nullptr, 0, nullptr, f);
        fits->setText("PATCH NAME");  // at 30
        frame.addView(fits);
        auto* smaller = new CBigLabel(CRect(l + 310, t, l + 510, t + 40), nullptr, 0, nullptr, f);
        smaller->setText("LONGER PATCH NAME");  // below 30
        frame.addView(smaller);
        auto* cut = new CBigLabel(CRect(l + 520, t, l + 720, t + 40), nullptr, 0, nullptr, f);
        cut->setText("A NAME FAR TOO LONG TO FIT AT ANY SIZE");  // at 20 with the ellipsis
        frame.addView(cut);
        auto* alt = new CBigLabel(CRect(l + 730, t, l + 1000, t + 40), nullptr, 0, nullptr, f);
        alt->setText("MAIN TEXT");
        alt->setAlternativeText("ALTERNATIVE");
        // Both texts are in place before the value is set to 1, so the label has its alternative
        // text ready when it changes state.
        alt->setValue(1);
        frame.addView(alt);
    });

}  // namespace
