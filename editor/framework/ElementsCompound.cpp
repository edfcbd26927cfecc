// Parameter compounds of the framework's element set.

#include "editor/framework/Elements.h"

// Gives a null view for every parameter compound requested here, from single texts and faders to
// whole control blocks. No method builds child views or hands part of the work to another, so a
// block does not go through the text, button or menu methods beside it, and changing one method
// leaves the results of the others as they are. Null is the only result, so it tells a caller
// nothing about whether the arguments were valid.
CView* ElementFactory::makeControlBlock(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeControlText(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeControlNameText(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeMultiLineControlNameText(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeControlButton(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeControlMenu(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeDynamicControlMenu(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeDualControlText(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeLinkedControlText(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeSnappedLinkedControlText(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeControlFader(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeFilterControlBlock(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeFilterControlBlock2(const ElementArgs&) {
    return nullptr;
}
