// The value texts: the parameter text control in its alignments and states, and the strip-font
// value text over a synthetic block strip (no strip image ships, so its glyphs are blocks).

#include <memory>

#include "Gallery.h"
#include "editor/CDIB.h"
#include "editor/StripFont.h"
#include "editor/TrueTypeFont.h"
#include "widgets/CEQText.h"
#include "widgets/CTTText.h"

namespace {

CTTText* valueText(qoredtest::TestEditor& editor, const CRect& r, std::int32_t tag,
                   std::int32_t aligntype) {
    return makeTTTextElement(r, &editor, tag, &editor, aligntype, 0, 0.0f, 0);
}

const bool ttext = gallery::addSection(
    "CTTText", 64, [](qoredtest::TestEditor& editor, CFrame& frame, const CRect& band) {
        const float w = 120;
        const float h = 24;
        float x = band.left;
        auto next = [&](float top) {
            const CRect r(x, band.top + top, x + w, band.top + top + h);
            return r;
        };
        // Row 1: the three alignments, a text without number, hidden unit, the small element.
        frame.addView(valueText(editor, next(0), qoredtest::kLevel, -1));
        x += w + 8;
        frame.addView(valueText(editor, next(0), qoredtest::kSemitone, 0));
        x += w + 8;
        frame.addView(valueText(editor, next(0), qoredtest::kCoarse, 1));
        x += w + 8;
        frame.addView(valueText(editor, next(0), qoredtest::kSwitch, 0));
        x += w + 8;
        CTTText* hidden = valueText(editor, next(0), qoredtest::kLevel, 0);
        hidden->setText("12.5 dB");
        hidden->setHideUnit(true);
        frame.addView(hidden);
        x += w + 8;
        frame.addView(makeTTTextMiniElement(next(0), &editor, qoredtest::kSemitone, &editor));

        // Row 2: a number with a unit in its states: plain, linked, MIDI learn, disabled,
        // disabled over MIDI learn.
        x = band.left;
        for (int state = 0; state < 5; ++state) {
            CTTText* t = makeTTTextElement(next(32), nullptr, 900 + state, nullptr, 0, 0, 0, 0);
            t->setText("-6.0 dB");
            if (state == 1) t->setLinked(true);
            if (state == 2 || state == 4) t->setMIDILearn(true);
            if (state >= 3) t->setDisabled(true);
            frame.addView(t);
            x += w + 8;
        }
    });

// Block glyphs 5 x 7 in 7-pixel cells; kept for the program's life, the texts refer to it.
CDIB* blockStrip() {
    static std::unique_ptr<CDIB> strip = [] {
        auto s = std::make_unique<CDIB>(StripFont::kGlyphSetSize * 7, 9, true);
        for (int g = 0; g < StripFont::kGlyphSetSize; ++g)
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 5; ++x) s->setPixel(g * 7 + x, y, 0xFFFFFFFFu);
        return s;
    }();
    return strip.get();
}

const bool eqtext = gallery::addSection(
    "CEQText", 20, [](qoredtest::TestEditor&, CFrame& frame, const CRect& band) {
        struct Sample {
            const char* text;
            float width;
            bool presetName;
        };
        const Sample samples[] = {
            {"12.5 kHz", 60, false},                                       // number and unit
            {"12.5 kHz", 44, false},                                       // the space dropped
            {"12.5 kHz", 32, false},                                       // unit "k"
            {"12.5 kHz", 28, false},                                       // number alone
            {"12 - Init Patch", 80, true}, {"12 - Init Patch", 40, true},  // cut to fit
        };
        float x = band.left;
        for (const Sample& s : samples) {
            auto* t = new CEQText(CRect(x, band.top, x + s.width, band.top + 15), nullptr,
                                  blockStrip(), 0, 0, 0.0f);
            if (s.presetName) t->setPresetNameStyle();
            t->setText(s.text);
            frame.addView(t);
            x += s.width + 16;
        }
    });

}  // namespace
