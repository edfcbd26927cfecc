// Buttons of the framework's element set.

#include "editor/framework/Elements.h"

// Answers requests for button elements, and a few value and selector elements, with a null view:
// each factory method here leaves its arguments unread, allocates nothing and returns nullptr. The
// result therefore depends neither on the arguments nor on earlier calls, and the methods share no
// state, do not call one another and may run in any order. A caller receives no object to own or
// release and has to test the pointer before using it as a view. The parameter is left unnamed
// because no body reads it; a body that starts to use the arguments must name it first.
CView* ElementFactory::makeCTextValueButton(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeCTextValueButton2(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeCTextValueButtonD(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeCTextValueKickButton(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeDashSeparatedValues(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeNStrokedTextValueButton(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeNStrokedTextValueButtonFS1(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeNStrokedTextValueButtonFS2(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeQorSelectorButtonStripFS1(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeQorSelectorButtonStripFS2(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeNBypassButton(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeNLinkButton(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeDragButton(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeNKickButton2(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeNTTKickButton(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeNTTLabelledKickButton(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeNStrokedTTKickButton(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeTiledButton(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeTiledKickButton(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeTiledMSButton(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeCMovieButton3(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeMuteButton(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeNSCListenSelector(const ElementArgs&) {
    return nullptr;
}
