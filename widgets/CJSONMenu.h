#pragma once
// An option menu built from a node of a JSON tree (waveform, sound and drum-key sound menus): it
// remembers the node, so the current choice can be ticked in the right menu of a tree of menus.
//
// The node points into a cJSON document; the menu can share ownership of that document so the
// node stays valid for as long as the menu lives, whoever else lets go of it.

#include <cjson/cJSON.h>

#include <cstdint>
#include <memory>

#include "kit/gui/COptionMenu.h"

class CJSONMenu : public COptionMenu {
public:
    // document: the tree node belongs to (may be empty when its owner outlives the menu).
    CJSONMenu(const CRect& size, CControlListener* listener, std::int32_t tag, const cJSON* node,
              std::shared_ptr<const cJSON> document = {});
    ~CJSONMenu() override;

    virtual const cJSON* getJSONNode() const { return node; }
    // Keeps the document the menu shares unless a new one is given.
    virtual void setJSONNode(const cJSON* newNode, std::shared_ptr<const cJSON> document = {});
    // Ticks entry `index` (and makes it current) in the menu of the tree built from `target`;
    // every other menu of the tree, down through the entries' submenus, ticks none and chooses
    // none.
    virtual void checkEntryForNode(const cJSON* target, std::int32_t index);

    bool isTypeOf(const char* name) const override;
    const std::shared_ptr<const cJSON>& getDocument() const { return document; }

private:
    const cJSON* node;
    std::shared_ptr<const cJSON> document;
};
