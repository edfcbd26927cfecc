// Parameter compounds of the framework's element set: a caption with one value control
// (nQorControlText), a caption with two value texts (nQorDualControlText), and the boxes that add
// a fader (ControlBlock, FilterControlBlock).

#include <cstdint>

#include "framework/Elements.h"
#include "framework/QorEd.h"
#include "widgets/ControlBlock.h"
#include "widgets/nQorControlText.h"
#include "widgets/nQorDualControlText.h"

namespace {

// The "toggleoff" attribute of the compounds is an integer: any value but 0 turns it on.
bool toggleOff(const ElementArgs& element) {
    return element.integer("toggleoff") != 0;
}

// The block flags of a "setup" value: setup x 4 (wrapping, never overflowing, for any value).
std::int32_t setupFlags(const ElementArgs& element) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(element.integer("setup")) * 4u);
}

}  // namespace

CView* ElementFactory::makeControlText(const ElementArgs& e) {
    // The unit attribute is the value control's kind as written: 1 draws the unit in the accent
    // colour, 2 makes an on/off button.
    return makeControlTextElement(e.rect, e.listener, e.tag, e.frame, e.editor, e.text("label"),
                                  e.integer("colonXPos"), e.integer("unit"), toggleOff(e), e.step(),
                                  e.numSteps());
}

CView* ElementFactory::makeControlNameText(const ElementArgs& e) {
    return makeControlNameTextElement(e.rect, e.listener, e.tag, e.frame, e.editor, e.text("label"),
                                      e.integer("colonXPos"), toggleOff(e), e.step(), e.numSteps());
}

CView* ElementFactory::makeMultiLineControlNameText(const ElementArgs& e) {
    return makeMultiLineControlNameTextElement(e.rect, e.listener, e.tag, e.frame, e.editor,
                                               e.text("label"), e.integer("colonXPos"),
                                               e.integer("lines"));
}

CView* ElementFactory::makeControlButton(const ElementArgs& e) {
    return makeControlButtonElement(e.rect, e.listener, e.tag, e.frame, e.editor, e.text("label"),
                                    e.integer("colonXPos"), e.text("text"), e.step(), e.numSteps());
}

CView* ElementFactory::makeControlMenu(const ElementArgs& e) {
    return makeControlMenuElement(e.rect, e.listener, e.tag, e.frame, e.editor, e.text("label"),
                                  e.integer("colonXPos"), e.flag("showTriangle"),
                                  e.integer("style"), e.text("text"), e.integer("fontsize"),
                                  e.step(), e.numSteps());
}

CView* ElementFactory::makeDynamicControlMenu(const ElementArgs& e) {
    return makeDynamicControlMenuElement(
        e.rect, e.listener, e.tag, e.frame, e.editor, e.text("label"), e.integer("colonXPos"),
        e.symbolicTag("buildMenuTag"), e.text("text"), e.step(), e.numSteps());
}

CView* ElementFactory::makeControlFader(const ElementArgs& e) {
    return makeControlFaderElement(e.rect, e.listener, e.tag, e.frame, e.editor, e.text("label"),
                                   e.integer("colonXPos"), e.flag("bipolar"), e.step(),
                                   e.numSteps());
}

CView* ElementFactory::makeDualControlText(const ElementArgs& e) {
    return makeDualControlTextElement(e.rect, e.listener, e.tag, e.frame, e.editor, e.text("label"),
                                      toggleOff(e), e.step(), e.numSteps());
}

CView* ElementFactory::makeLinkedControlText(const ElementArgs& e) {
    return makeLinkedControlTextElement(e.rect, e.listener, e.tag, e.frame, e.editor,
                                        e.text("label"), toggleOff(e), e.step(), e.numSteps(),
                                        e.symbolicTag("linktag"), e.flag("single"));
}

CView* ElementFactory::makeSnappedLinkedControlText(const ElementArgs& e) {
    return makeSnappedLinkedControlTextElement(
        e.rect, e.listener, e.tag, e.frame, e.editor, e.text("label"), toggleOff(e), e.step(),
        e.numSteps(), e.symbolicTag("linktag"), e.symbolicTag("snaptag"));
}

CView* ElementFactory::makeControlBlock(const ElementArgs& e) {
    // setup 0 is the standard look, 1 the setup look (block flag 4); 2 and 3 an empty block.
    constexpr float kFaderTravel = 3.0f;
    auto* block = new ControlBlock(e.rect, e.listener, e.tag, e.frame, e.editor, elementFont(),
                                   e.text("label"), setupFlags(e), e.text("text"), kFaderTravel, 0,
                                   0, e.step(), e.numSteps());
    // Markers go to the fader, when the block has one.
    if (const char* markers = e.text("markers")) block->setMarkers(markers);
    return block;
}

CView* ElementFactory::makeFilterControlBlock(const ElementArgs& e) {
    return new FilterControlBlock(e.rect, e.listener, e.tag, e.frame, e.editor, elementFont(),
                                  0.0f);
}

CView* ElementFactory::makeFilterControlBlock2(const ElementArgs& e) {
    return new FilterControlBlock2(e.rect, e.listener, e.tag, e.frame, e.editor, elementFont(),
                                   0.0f);
}
