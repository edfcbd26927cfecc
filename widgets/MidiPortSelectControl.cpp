/*
 * Places a caption and a port menu side by side in one row. The constructor builds the caption and
 * passes a given menu to setMenu, which sizes it with menuRect and adds it. removed takes the menu
 * out but keeps the pointer, so attached can add it again if the row returns.
 */
#include "widgets/MidiPortSelectControl.h"

#include <cstring>
#include <string>

#include "editor/EditorGlobals.h"
#include "editor/VGEditor.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/MidiPortSelectMenu.h"

MidiPortSelectControl::MidiPortSelectControl(const CRect& size, CControlListener* listener,
                                             std::int32_t tag, CViewContainer* parentContainer,
                                             VGEditor* editor, const TrueTypeFont* font,
                                             const char* captionText, float colonX,
                                             MidiPortSelectMenu* menu)
    : CGViewContainer(size, parentContainer ? parentContainer->getFrame() : nullptr),
      colonX(colonX),
      listener(listener) {
    this->tag = tag;
    this->value = 0.0f;
    viewRect = size;
    // The row shows the page behind it.
    setTransparency(true);

    const float width = size.getWidth();
    // The split falls at colonX, or at half the width when that is 0: a width of 200 and colonX 0
    // give a caption from 0 to 100 and, through menuRect, a menu from 106 to 200.
    const float x0 = colonX != 0.0f ? colonX : width * 0.5f;
    // A negative x0 becomes the left edge, so left never exceeds right.
    const CRect captionRect = x0 > 0.0f ? CRect(0, 0, x0, kRowHeight) : CRect(x0, 0, 0, kRowHeight);
    std::string text;
    if (captionText) {
        text = captionText;
    } else if (editor) {
        char name[256] = {};
        editor->getParameterName(tag, name, sizeof name);
        text = name;
        // Only a to z change; a caption passed in by the caller keeps its case.
        for (char& c : text)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    text += "  :";
    caption =
        new CStaticTextLabel(captionRect, text.c_str(), font, 2,
                             std::int32_t(standardTextSize.load()), kCaptionColour, 0.0f, 0.0f);
    addView(caption);
    if (menu) setMenu(menu);
}

MidiPortSelectControl::~MidiPortSelectControl() {
    if (menu) {
        removeView(menu, false);
        menu->setViewSize(CRect(), false);
        menu->setMouseableArea(CRect());
    }
}

CRect MidiPortSelectControl::menuRect() const {
    const float width = size.getWidth();
    if (width == 0.0f) return CRect(0, 0, width, kRowHeight);
    const float x0 = colonX != 0.0f ? colonX : width * 0.5f;
    return CRect(x0 + 6, 0, width, kRowHeight);
}

void MidiPortSelectControl::setMenu(MidiPortSelectMenu* newMenu) {
    // A second menu is ignored, not swapped in, so the first one stays.
    if (menu || !newMenu) return;
    menu = newMenu;
    const CRect rect = menuRect();
    menu->setViewSize(rect, false);
    menu->setMouseableArea(rect);
    addView(menu);
}

bool MidiPortSelectControl::attached(CView* parent) {
    CGViewContainer::attached(parent);
    // The constructor has already added the caption, so isChild keeps it from being added twice.
    if (!isChild(caption)) addView(caption);
    if (menu && !isChild(menu)) addView(menu);
    return true;
}

bool MidiPortSelectControl::removed(CView* parent) {
    if (menu) removeView(menu, false);
    return CGViewContainer::removed(parent);
}

bool MidiPortSelectControl::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "MidiPortSelectControl") == 0) ||
           CGViewContainer::isTypeOf(name);
}
