/*
 * Keeps a menu tied to its JSON node and marks one choice across a tree of such menus.
 * checkEntryForNode compares node addresses, not contents, so the target must come from the same
 * parsed document as the menus.
 */
#include "widgets/CJSONMenu.h"

#include <cstring>
#include <utility>

CJSONMenu::CJSONMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                     const cJSON* node, std::shared_ptr<const cJSON> document)
    : COptionMenu(size, listener, tag, nullptr, nullptr, 0),
      node(node),
      document(std::move(document)) {}

CJSONMenu::~CJSONMenu() = default;

void CJSONMenu::setJSONNode(const cJSON* newNode, std::shared_ptr<const cJSON> newDocument) {
    node = newNode;
    if (newDocument) document = std::move(newDocument);
}

void CJSONMenu::checkEntryForNode(const cJSON* target, std::int32_t index) {
    const std::int32_t here = target == node ? index : -1;
    // An index past this menu's entries ticks none rather than leaving old ticks behind.
    if (!checkEntryAlone(here)) checkEntryAlone(-1);
    if (!setCurrent(here)) setCurrent(-1);
    setDirty();
    for (std::int32_t i = 0; i < getNbEntries(); ++i) {
        // The cast skips entries without a submenu and submenus of another kind, along with
        // anything below them. Recursion continues after a match, which clears old ticks
        // elsewhere.
        if (auto* submenu = dynamic_cast<CJSONMenu*>(getEntry(i)->getSubmenu()))
            submenu->checkEntryForNode(target, index);
    }
}

bool CJSONMenu::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CJSONMenu") == 0) || COptionMenu::isTypeOf(name);
}
