#pragma once
// What the editor tests of either product read of the shared editor's members.

#include "pages/PageEditor.h"

struct PageEditorTestAccess {
    // The framework's relayout request (the full refresh runs at the next idle).
    static bool layoutDirty(PageEditor& e) { return e.layoutDirty.load(); }
    static void requestRelayout(PageEditor& e) { e.layoutDirty.store(true); }
    // The help bar: whether it is shown, and the view the texts go to.
    static bool helpBarShown(PageEditor& e) { return e.helpBarShown; }
    static nToolTips*& toolTipsView(PageEditor& e) { return e.toolTipsView; }
    // The product's id layout, and the drum-kit table (null: the layout has none).
    static const PageProfile& profile(PageEditor& e) { return e.profile; }
    static DrumKitTable* drumKitTable(PageEditor& e) { return e.drumKitTable; }
};
