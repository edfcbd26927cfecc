// Menus of the framework's element set.

#include "editor/framework/Elements.h"

// Returns a null view for each kind of menu requested here, without reading the arguments,
// creating a menu or filling in entries. Nothing is kept between calls, so asking twice for the
// same menu gives null both times and leaves nothing to free. Code that adds the result to a
// parent view or sets properties on it must check for null first.
CView* ElementFactory::makeNOptionMenu(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeDynamicMenu(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeDynamicHeaderMenu(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeTiledMenu(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeTiledSCMenu(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeTiledSCMenuNM(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeSOptionMenu(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeCopyToMenu(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeMidiPortSelect(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeCPresetMenu(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeCPresetSubMenu(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeCTTPresetMenu(const ElementArgs&) {
    return nullptr;
}
