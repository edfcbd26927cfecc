/*
 * Adds a type name and a do-nothing setText to the option menu, plus a variant that paints
 * nothing.
 */
#include "widgets/CPresetSubMenu.h"

#include <cstring>

CPresetSubMenu::CPresetSubMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                               CBitmap* background, std::int32_t style)
    : COptionMenu(size, listener, tag, background, nullptr, style) {}

CPresetSubMenu::~CPresetSubMenu() = default;

// The text is dropped here; menus with a name text override this.
void CPresetSubMenu::setText(const char*) {}

bool CPresetSubMenu::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CPresetSubMenu") == 0) || COptionMenu::isTypeOf(name);
}

nQorPresetSubMenu::nQorPresetSubMenu(const CRect& size, CControlListener* listener,
                                     std::int32_t tag)
    : CPresetSubMenu(size, listener, tag) {}

void nQorPresetSubMenu::draw(CDrawContext*) {
    // Still clears the dirty flag, or the view would go on asking for a redraw.
    setDirty(false);
}
