// The on-screen keyboards: the editor's keyboard with a lit white and a lit black key, and the
// one-control keyboard with a chosen and a hovered note.

#include <algorithm>

#include "Gallery.h"
#include "widgets/Keyboard.h"

namespace {

const bool keyboardRegistered = gallery::addSection(
    "Keyboard", 96, [](qoredtest::TestEditor& editor, CFrame& frame, const CRect& band) {
        const float width = std::min(950.0f, band.getWidth());
        auto* keyboard = new Keyboard(CRect(band.left, band.top, band.left + width, band.top + 96),
                                      &frame, 3805, &editor, nullptr, nullptr);
        frame.addView(keyboard);
        for (int note : {36, 40, 49}) keyboard->keyForNote(note)->setLit(true);
    });

const bool noteStripRegistered = gallery::addSection(
    "nKeyboard", 40, [](qoredtest::TestEditor& editor, CFrame& frame, const CRect& band) {
        const float width = std::min(750.0f, band.getWidth());
        auto* strip = new nKeyboard(CRect(band.left, band.top, band.left + width, band.top + 40),
                                    &editor, 3806, 0x7FA0D0, 0xE08020);
        strip->setValue(62);
        CPoint hover(band.left + width * 0.2f, band.top + 30);
        strip->onMouseOver(hover);
        frame.addView(strip);
    });

}  // namespace
