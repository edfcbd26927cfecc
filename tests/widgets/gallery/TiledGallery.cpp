// The tiled buttons and menus on a synthetic strip (no strip ships): released and pressed
// faces, captions in their states, the link menu's three states and a tiled background.

#include <memory>

#include "Gallery.h"
#include "editor/CDIB.h"
#include "editor/TrueTypeFont.h"
#include "widgets/nLinkButton.h"
#include "widgets/nTiled.h"
#include "widgets/nTiledButton.h"
#include "widgets/tiledMenu.h"
#include "widgets/tiledVariants.h"

namespace {

const TrueTypeFont* montserrat() {
    return getTrueTypeFont("Montserrat-Bold");
}

// Two faces one above the other (released, then pressed): a vertical shade inside a one-pixel
// rim whose corners are cut, so the caps and the repeated middle show.
std::unique_ptr<CDIB> strip(int faceHeight) {
    const int width = 40;
    auto s = std::make_unique<CDIB>(width, faceHeight * 2, false);
    for (int face = 0; face < 2; ++face)
        for (int y = 0; y < faceHeight; ++y)
            for (int x = 0; x < width; ++x) {
                const bool rim = x == 0 || y == 0 || x == width - 1 || y == faceHeight - 1;
                const bool corner = (x == 0 || x == width - 1) && (y == 0 || y == faceHeight - 1);
                const int shade = 60 - y * 30 / faceHeight + face * 30;
                std::uint32_t pixel = 0xFF000000u | std::uint32_t(shade / 2) << 16 |
                                      std::uint32_t(shade * 3 / 4) << 8 | std::uint32_t(shade);
                if (rim) pixel = face ? 0xFF6C8CA4u : 0xFF3C4C5Cu;
                if (corner) pixel = 0xFF000000u;
                s->setPixel(x, face * faceHeight + y, pixel);
            }
    return s;
}

const bool registered = gallery::addSection(
    "Tiled buttons and menus", 110,
    [](qoredtest::TestEditor& editor, CFrame& frame, const CRect& band) {
        const float x = band.left, y = band.top;
        auto faces = strip(18);
        auto row = [&](int i) {
            return CRect(x + float(i) * 90, y, x + float(i) * 90 + 80, y + 18);
        };
        // tiledButton: off, on, on with its own on text, inverted, disabled, MIDI learn.
        for (int i = 0; i < 6; ++i) {
            auto* b = new tiledButton(row(i), &editor, 9400, faces.get(), "BYPASS", montserrat(),
                                      i == 3, i == 2 ? "ACTIVE" : nullptr);
            if (i == 1 || i == 2) b->setValue(1);
            if (i == 4) b->setDisabled(true);
            if (i == 5) b->setMIDILearn(true);
            frame.addView(b);
        }
        // The stereo switch, a kick button held, and the menus.
        const float y2 = y + 28;
        auto at = [&](float left, float width) {
            return CRect(x + left, y2, x + left + width, y2 + 18);
        };
        auto* ms = new tiledMSButton(at(0, 40), &editor, 9401, faces.get(), montserrat());
        frame.addView(ms);
        auto* ms2 = new tiledMSButton(at(50, 40), &editor, 9401, faces.get(), montserrat());
        ms2->setValue(1);
        frame.addView(ms2);
        auto* kick =
            new tiledKickButton(at(100, 60), &editor, 9402, faces.get(), "RESET", montserrat());
        kick->setValue(1);
        frame.addView(kick);
        auto* menu = new tiledMenu(at(170, 90), &editor, 9403, faces.get(), montserrat(),
                                   "Low cut\\n-\\nHigh cut", false);
        menu->setCurrent(2);
        frame.addView(menu);
        auto* sc = new tiledSCMenu(at(270, 50), &editor, 9404, faces.get(), montserrat(), true);
        sc->setCurrent(2);
        frame.addView(sc);
        auto* sopt =
            new tiledSOptionMenu(at(330, 30), &editor, 9405, faces.get(), montserrat(), -1);
        sopt->addEntry("A");
        sopt->addEntry("B");
        sopt->setValue(1);
        frame.addView(sopt);
        frame.addView(new tiledCopyToMenu(at(370, 70), &editor, 9406, faces.get(), montserrat()));
        auto* route = new tiledRouteMenu(at(450, 110), &editor, 9407, faces.get(), montserrat());
        route->setCurrent(1);
        frame.addView(route);
        auto* mask = new tiledMaskMenu(at(570, 30), &editor, 9408, faces.get(), montserrat());
        mask->setValue(1);
        frame.addView(mask);
        // The link menu at 0, 1 and 2.
        for (int i = 0; i < 3; ++i) {
            auto* link = new nLinkButton(at(610 + float(i) * 60, 50), &editor, 9409, 9410,
                                         faces.get(), montserrat(), "LINK", "A>B", "B>A");
            link->setValue(float(i));
            frame.addView(link);
        }
        // A tiled background.
        auto* tile = new CDIB(16, 24, false);
        for (int ty = 0; ty < 24; ++ty)
            for (int tx = 0; tx < 16; ++tx)
                tile->setPixel(tx, ty, (tx + ty) % 8 < 4 ? 0xFF2A3440u : 0xFF1A2028u);
        frame.addView(new nTiled(CRect(x, y + 60, x + 300, y + 84), 9411, tile, true));
        tile->forget();
    });

}  // namespace
