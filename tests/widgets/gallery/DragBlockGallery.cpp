// The drag button, the control blocks of every setup and kind, the filter blocks, and band
// groups off and on.

#include "Gallery.h"
#include "editor/EditorGlobals.h"
#include "editor/TrueTypeFont.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/CTextValueButton.h"
#include "widgets/ControlBlock.h"
#include "widgets/bandGroup.h"
#include "widgets/nDragButton.h"
#include "widgets/nOptionMenu.h"

namespace {

TrueTypeFont* montserrat() {
    return const_cast<TrueTypeFont*>(getTrueTypeFont("Montserrat-Bold"));
}

const bool registered = gallery::addSection(
    "Drag button, control blocks, band groups", 250,
    [](qoredtest::TestEditor& editor, CFrame& frame, const CRect& band) {
        const float x = band.left, y = band.top;
        // Drag buttons: released and held.
        for (int i = 0; i < 2; ++i) {
            const float left = x + float(i) * 110;
            auto* b = new nDragButton(CRect(left, y, left + 100, y + 24), &editor, 9200,
                                      montserrat(), "DRAG ME", 0xFF5A4A3Cu, 0xFF2A1E14u, 0,
                                      largeTextSize.load(), nullptr);
            if (i == 1) b->setValue(1);
            frame.addView(b);
        }
        // Control blocks: setup 0 and 1 (value text with fader), on/off buttons, menus, and the
        // empty tall row of setup 2, each over the Level parameter (tag 4).
        struct Block {
            std::int32_t flags;
            const char* caption;
            const char* text;
        } blocks[] = {{0, nullptr, "0.5"}, {4, nullptr, ""},         {2, "Gate", ""},
                      {6, "Gate", ""},     {3, "Mode", "A\\nB\\nC"}, {8, nullptr, ""}};
        for (int i = 0; i < 6; ++i) {
            const float left = x + float(i) * 140, top = y + 40;
            auto* b = new ControlBlock(CRect(left, top, left + 120, top + 40), &editor, 4, &frame,
                                       &editor, montserrat(), blocks[i].caption, blocks[i].flags,
                                       blocks[i].text, 3.0f, 0, 0, 0.0f, 0);
            if (i == 1) b->setMarkers("0.25,0.75");
            // Values as the editor would set them.
            if (i == 4) static_cast<CControl*>(b->getValueControl())->setValue(0.5f);
            if (i == 3) static_cast<CControl*>(b->getValueControl())->setValue(1.0f);
            frame.addView(b);
        }
        // Filter blocks over tags 1, 2, 3: off with the slope text, on with the slope menu.
        frame.addView(new FilterControlBlock(CRect(x, y + 100, x + 200, y + 170), &editor, 1,
                                             &frame, &editor, montserrat(), 0.0f));
        auto* second = new FilterControlBlock2(CRect(x + 220, y + 100, x + 420, y + 170), &editor,
                                               1, &frame, &editor, montserrat(), 0.0f);
        second->getOnButton()->setValue(1.0f);
        second->getSlopeMenu()->setValue(0.4f);
        frame.addView(second);
        // Band groups: off (the label hidden) and on.
        for (int i = 0; i < 2; ++i) {
            const float left = x + 450 + float(i) * 180, top = y + 90;
            auto* g = new bandGroup(CRect(left, top, left + 160, top + 150), &frame, 9201, &editor,
                                    0xFF78330Du);
            g->addView(new CStaticTextLabel(CRect(10, 40, 150, 60), "BAND CONTENT", montserrat(), 0,
                                            12, 0x8BAFC6));
            if (i == 1) g->setValue(1);
            frame.addView(g);
        }
    });

}  // namespace
