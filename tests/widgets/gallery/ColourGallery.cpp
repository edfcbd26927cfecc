// The colour picker and colour text, the listen selector's three states and the selector tabs.

#include "Gallery.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CDrawContext.h"
#include "widgets/nColourPicker.h"
#include "widgets/nColourText.h"
#include "widgets/nSCListenSelector.h"

namespace {

// A mid-grey panel under the tabs, so the open, unfilled off face shows.
class Panel : public CView {
public:
    explicit Panel(const CRect& r) : CView(r) {}
    void draw(CDrawContext* context) override {
        context->setFillColor(CColor(0x2A, 0x2A, 0x2A, 255));
        // CView's size is the rectangle passed to the constructor, so the fill covers the whole
        // panel.
        context->drawRect(size, kDrawFilled);
    }
};

// Initialising this constant only stores the builder; the views are created when gallery::build
// calls it with the section's band.
const bool registered = gallery::addSection(
    "Colours, listen, tabs", 170,
    [](qoredtest::TestEditor& editor, CFrame& frame, const CRect& band) {
        const float x = band.left;
        const float y = band.top;
        frame.addView(new nColourPicker(CRect(x, y, x + 200, y + 150), &editor, 0, 0x0080FF));
        frame.addView(new nColourPicker(CRect(x + 210, y, x + 350, y + 100), &editor, 0, 0x804020));
        frame.addView(new nColourPicker(CRect(x + 360, y, x + 410, y + 40), &editor, 0,
                                        0x0080FF));  // too small: background only
        TrueTypeFont* bold = getTrueTypeFont("Montserrat-Bold");
        auto* text =
            new nColourText(CRect(x + 210, y + 110, x + 300, y + 130), &editor, 0, nullptr, bold, 1,
                            12, 0x808080u, false, 1.0, 0.1, 0x808080u, 0.0f, 0, false);
        // The colour travels as a float. 0x563412 is 5649426, below 2^24, so the conversion is
        // exact, as it is for any 24-bit colour.
        text->setValue(float(0x563412));
        frame.addView(text);

        for (int i = 0; i < 4; ++i) {
            auto* listen = new nSCListenSelector(
                CRect(x + 430 + 30 * i, y, x + 455 + 30 * i, y + 20), &editor, 0, bold);
            // The first three selectors get the values 0, 1 and 2; the fourth gets -1, a value
            // outside those three states.
            listen->setValue(float(i < 3 ? i : -1));
            frame.addView(listen);
        }
        // Added before the tabs so that it lies beneath them. It spans x + 420 to x + 900, and the
        // last tab ends at x + 885, so moving or adding tabs means resizing it too.
        frame.addView(new Panel(CRect(x + 420, y + 30, x + 900, y + 70)));
        const float values[4] = {0, 0, 1, 0.3f};
        const char* captions[4] = {"Off left", "Off right", "On", "On at 0.3"};
        for (int i = 0; i < 4; ++i) {
            // The i % 2 argument alternates 0 and 1, so both the off pair and the on pair show
            // each form once.
            auto* tab = new selectorTab(CRect(x + 430 + 115 * i, y + 40, x + 540 + 115 * i, y + 62),
                                        &editor, 0, captions[i], bold, i % 2);
            tab->setValue(values[i]);
            frame.addView(tab);
        }
    });

}  // namespace
