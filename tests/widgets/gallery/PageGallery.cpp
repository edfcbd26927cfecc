// Pages and containers, and the generic page's controls, in their states.

#include <cstdint>
#include <memory>

#include "Gallery.h"
#include "editor/CDIB.h"
#include "kit/gui/CTextLabel.h"
#include "widgets/CLineDial.h"
#include "widgets/CParamName.h"
#include "widgets/CText.h"
#include "widgets/nPage.h"
#include "widgets/nPageSelect.h"
#include "widgets/nSection.h"
#include "widgets/roundEdgedFrame.h"

namespace {

// Bitmaps the gallery hands to views: they live as long as the program.
CDIB* keep(CDIB* bitmap) {
    // Each slot owns one bitmap until the program ends. blockStrip and tiledBackground call this
    // once each, so they use two of the eight.
    static std::unique_ptr<CDIB> kept[8];
    for (auto& slot : kept)
        if (!slot) {
            slot.reset(bitmap);
            // The views forget what they remembered; this reference stays.
            return bitmap;
        }
    // Reached when no slot is free: the pointer is still usable, but nothing here owns it. Enlarge
    // the array before keeping more than eight bitmaps.
    return bitmap;
}

// No image resources ship: a strip whose glyphs are blocks as wide as a letter stands in for
// the pixel font, so the fitted texts show where they fall.
CDIB* blockStrip() {
    // The lambda runs at the first call alone; later calls return the same pointer, so the strip
    // takes a single slot however many texts use it.
    static CDIB* strip = [] {
        auto* s = keep(new CDIB(7 * 70, 9, true));
        // Each cell is 7 wide and 9 high. Columns 0 to 3 and rows 1 to 7 are painted, which leaves
        // a gap of three columns between letters. Cell 2 starts at 14 and fills 14 to 17.
        for (int i = 0; i < 70; ++i)
            for (int x = 0; x < 4; ++x)
                for (int y = 1; y < 8; ++y) s->setPixel(i * 7 + x, y, 0xFFFFFFFFu);
        return s;
    }();
    return strip;
}

// A background of 160 rows: a light top, a striped middle that repeats, a dark bottom.
CDIB* tiledBackground() {
    static CDIB* bitmap = [] {
        auto* b = keep(new CDIB(120, 160, false));
        for (int y = 0; y < 160; ++y) {
            // Stripes six rows high, so the pattern repeats every twelve. The middle, rows 50 to
            // 109, is 60 rows or five whole periods: row 110 would have the same phase as row 50
            // (both leave 2 when divided by 12), and repeated copies join without a break. Keep
            // the middle a multiple of twelve when changing the limits below.
            std::uint32_t pixel = (y / 6) % 2 ? 0xFF30404Au : 0xFF28323Au;
            if (y < 50) pixel = 0xFF5A6E7Eu;
            if (y >= 110) pixel = 0xFF1A2026u;
            for (int x = 0; x < 120; ++x) b->setPixel(x, y, pixel);
        }
        return b;
    }();
    return bitmap;
}

// The back colour has alpha 0, so the frame shows through. The label is 14 high and the sections
// start their views 16 below the band's top, which leaves 2 pixels between them.
void caption(CFrame& frame, float left, float top, const char* text) {
    auto* label = new CTextLabel(CRect(left, top, left + 120, top + 14), text);
    label->setFontColor(CColor(160, 160, 160, 255));
    label->setBackColor(CColor(0, 0, 0, 0));
    label->setHoriAlign(kLeftText);
    frame.addView(label);
}

// Views are laid out from left to right, with left moved on by a little more than each view's
// width. The tallest, the tiled page, ends at 16 + 130 = 146, inside the 150.
const bool pages =
    gallery::addSection("Pages", 150, [](qoredtest::TestEditor&, CFrame& frame, const CRect& band) {
        const float top = band.top + 16;
        float left = band.left;
        caption(frame, left, band.top, "nPage 0x30506A");
        frame.addView(new nPage(CRect(left, top, left + 90, top + 60), &frame, -1, 0, nullptr,
                                opaqueKitColour(0x30506A)));
        left += 100;

        // The rack's panel colours, with each corner choice.
        const char* names[] = {"frame flags 0", "flags 1 (top)", "flags 2 (bottom)", "flags 3 r 8"};
        // The flags also index the captions, so both must cover 0 to 3. Bit 1 stands for the top
        // corners and bit 2 for the bottom ones; 3 sets both and is drawn with 8 instead of 5 as
        // its last argument.
        for (int flags = 0; flags < 4; ++flags) {
            caption(frame, left, band.top, names[flags]);
            auto* panel = new roundEdgedFrame(CRect(left, top, left + 100, top + 60), &frame, -1,
                                              opaqueKitColour(0x162E40), opaqueKitColour(0x090B0D),
                                              flags, flags == 3 ? 8 : 5);
            frame.addView(panel);
            left += 110;
        }

        // Two sections with the same content, so darkening is the one difference to look for.
        for (bool dark : {false, true}) {
            caption(frame, left, band.top, dark ? "Section darkened" : "Section");
            auto* section =
                new nSection(CRect(left, top, left + 120, top + 110), &frame, 0x23303A, -1);
            // Coordinates here count from the section's own corner, because the panel is added to
            // the section and not to the frame. From 8 to 112 leaves a margin of 8 on both sides
            // of its 120.
            auto* inner =
                new roundEdgedFrame(CRect(8, 30, 112, 100), &frame, -1, opaqueKitColour(0x4CA0DF),
                                    opaqueKitColour(0x0B1720), 3, 4);
            section->addView(inner);
            auto* title = new CTextLabel(CRect(6, 4, 114, 20), "HEADER");
            title->setFontColor(CColor(200, 200, 200, 255));
            title->setBackColor(CColor(0, 0, 0, 0));
            section->addView(title);
            section->setDarkened(dark);
            frame.addView(section);
            left += 130;
        }

        caption(frame, left, band.top, "draggable, tiled");
        // As wide as the bitmap, 120, but 130 high against its 160 rows. The light top and dark
        // bottom take 50 rows each, which leaves 30 for stripes.
        frame.addView(new nDraggablePageTiled(CRect(left, top, left + 120, top + 130), &frame, -1,
                                              0, tiledBackground()));
        left += 130;

        caption(frame, left, band.top, "nPageSelect (none)");
        frame.addView(new nPageSelect(CRect(left, top, left + 60, top + 30), nullptr, -1, 1));
    });

const bool generic = gallery::addSection(
    "Generic controls", 110, [](qoredtest::TestEditor& editor, CFrame& frame, const CRect& band) {
        const float top = band.top + 16;
        float left = band.left;
        const float values[] = {0.0f, 0.25f, 0.5f, 1.0f};
        for (float value : values) {
            // The exact comparison is sound because value is copied from the literal 0.0f. It puts
            // one caption over the first dial for the whole group, as a caption is wider than the
            // step of 50.
            if (value == 0.0f) caption(frame, left, band.top, "CLineDial 0 .25 .5 1");
            auto* dial = new CLineDial(CRect(left, top, left + 40, top + 40), nullptr, 4);
            dial->setValue(value);
            frame.addView(dial);
            left += 50;
        }
        caption(frame, left, band.top, "highlight, strong");
        auto* lit = new CLineDial(CRect(left, top, left + 40, top + 40), nullptr, 4);
        lit->setValue(0.7f);
        lit->setHighlight(true, CColor(255, 0, 0, 255));
        frame.addView(lit);
        left += 50;
        auto* strong = new CLineDial(CRect(left, top, left + 40, top + 40), nullptr, 4);
        strong->setValue(0.3f);
        strong->setHighlight(true, CColor(255, 0, 0, 255));
        // Both highlights are on, in red and cyan, so the picture shows which colour the dial uses
        // where.
        strong->setStrongHighlight(true, CColor(0, 255, 255, 255));
        frame.addView(strong);
        left += 70;

        // Name, dial and value as the generic page lays them out (block glyphs).
        caption(frame, left, band.top, "name / dial / text");
        // One index ties a column together: name, dial and text all get i. From the top, the name
        // takes rows 0 to 10, the dial 10 to 50 and the text 60 to 70.
        for (int i = 0; i < 3; ++i) {
            const float x = left + 50 * i;
            frame.addView(new CParamName(CRect(x, top, x + 40, top + 10), nullptr, i, blockStrip(),
                                         0, &editor));
            auto* dial = new CLineDial(CRect(x, top + 10, x + 40, top + 50), nullptr, i);
            // This dial has no listener and is not given the editor, so its value is fetched by
            // hand. The name and the text receive the editor itself.
            dial->setValue(editor.getParameter(i));
            frame.addView(dial);
            auto* text =
                new CText(CRect(x, top + 60, x + 40, top + 70), i, blockStrip(), 0, &editor);
            if (i == 2) text->setHighlight(true, CColor(0, 0, 255, 255));
            frame.addView(text);
        }
    });

}  // namespace
