// The line faders as the products place them (vertical strips, plain and bipolar, in each state
// colour), a horizontal one with markers, and handle faders with a synthetic handle.

#include "Gallery.h"
#include "editor/CDIB.h"
#include "editor/TrueTypeFont.h"
#include "widgets/CaliperSlider.h"
#include "widgets/LineFader.h"
#include "widgets/nFader.h"

namespace {

const bool registered = gallery::addSection(
    "Faders: line faders, states, bipolar, markers, handle faders", 110,
    [](qoredtest::TestEditor& editor, CFrame& frame, const CRect& band) {
        const float x = band.left, y = band.top;
        std::int32_t tag = 9101;
        auto vertical = [&](float left, float height, float value, bool bipolar) {
            auto* f =
                new SLineFader(CRect(x + left, y, x + left + 16, y + height), &editor, tag++,
                               nullptr, 0xFF090B0Du, kBottom | kVertical, bipolar, 0xFF50A1DDu);
            f->setDefaultValue(0.5f);
            f->setValue(value);
            frame.addView(f);
            return f;
        };
        // Plain at 0, 0.25, 0.5, 1; bipolar below, at and above its default.
        const float values[] = {0.0f, 0.25f, 0.5f, 1.0f};
        for (int i = 0; i < 4; ++i) vertical(float(i) * 24, 80, values[i], false);
        const float bipolar[] = {0.2f, 0.5f, 0.85f};
        for (int i = 0; i < 3; ++i) vertical(110 + float(i) * 24, 80, bipolar[i], true);
        // Disabled, MIDI learn and linked (16 x 64, the controller strips' size).
        vertical(196, 64, 0.7f, false)->setDisabled(true);
        vertical(220, 64, 0.7f, false)->setMIDILearn(true);
        vertical(244, 64, 0.7f, false)->setLinked(true);

        // A horizontal fader with markers at the quarters, and a bipolar one.
        auto* h = new SLineFader(CRect(x + 290, y, x + 490, y + 16), &editor, tag++, nullptr,
                                 0xFF090B0Du, kLeft | kHorizontal, false, 0xFF50A1DDu);
        h->setMarkers("0.25,0.5,0.75");
        h->setValue(0.6f);
        frame.addView(h);
        auto* hb = new SLineFader(CRect(x + 290, y + 26, x + 490, y + 42), &editor, tag++, nullptr,
                                  0xFF090B0Du, kLeft | kHorizontal, true, 0xFF50A1DDu);
        hb->setDefaultValue(0.5f);
        hb->setValue(0.3f);
        frame.addView(hb);

        // Handle faders: a vertical one at 0.3 and a horizontal one (detent) at 0.5.
        CDIB* handle = new CDIB(16, 8, false);
        handle->fill(0xFFB0B8C0u);
        auto* nf = new nFader(CRect(x + 520, y, x + 536, y + 80), &editor, tag++, nullptr, handle,
                              kBottom | kVertical, false);
        nf->setValue(0.3f);
        frame.addView(nf);
        CDIB* handleH = new CDIB(8, 16, false);
        handleH->fill(0xFFB0B8C0u);
        auto* nh = new nFaderH(CRect(x + 560, y, x + 720, y + 16), &editor, tag++, handleH);
        nh->setValue(0.5f);
        frame.addView(nh);
        handle->forget();  // the faders keep them
        handleH->forget();

        // Caliper faders: plain (with its value text), mirrored and linked, and a tinted one.
        auto* font = const_cast<TrueTypeFont*>(getTrueTypeFont("Montserrat-Bold"));
        auto caliper = [&](CaliperSlider* c, float value) {
            c->setValue(value);
            frame.addView(c);
            return c;
        };
        caliper(new CaliperSlider(CRect(x + 740, y - 10, x + 830, y + 100), &editor,
                                  qoredtest::kLevel, &editor, font, -60, 6, false, "Gain", 0),
                0.8f);
        caliper(new CaliperSlider(CRect(x + 820, y - 10, x + 910, y + 100), &editor, tag++, &editor,
                                  font, -60, 6, true, "Mix", 0),
                0.4f)
            ->setLinked(true);
        auto* tinted = new TintableCaliperSlider(CRect(x + 920, y - 10, x + 1010, y + 100), &editor,
                                                 tag++, &editor, font, -60, 6, false, "Send", 0);
        tinted->setTinted(true);
        caliper(tinted, 0.6f);
    });

}  // namespace
