// Menus of the framework's element set.

#include "editor/CDIB.h"
#include "editor/FileSelectors.h"
#include "framework/Elements.h"
#include "framework/QorEd.h"
#include "kit/gui/CFrame.h"
#include "widgets/CPresetMenu.h"
#include "widgets/CPresetSubMenu.h"
#include "widgets/DynamicMenu.h"
#include "widgets/MidiPortSelectControl.h"
#include "widgets/nOptionMenu.h"
#include "widgets/tiledMenu.h"

namespace {

// Bitmap attributes of the tiled menus name cached bitmaps, which are the framework's images.
const CDIB* image(const ElementArgs& element, const char* attribute) {
    // A bitmap of any other class gives null, and so does a missing one, since casting a null
    // pointer yields null. The menus that call this must accept a null image.
    return dynamic_cast<const CDIB*>(element.bitmap(attribute));
}

}  // namespace

// The colours and the text size are fixed here, so "align" and "text" are the only attributes that
// shape this menu.
CView* ElementFactory::makeNOptionMenu(const ElementArgs& e) {
    constexpr std::uint32_t kColour = 0xFF8BAFC6u;
    constexpr std::uint32_t kDisabledColour = 0x8B3A0Fu;
    constexpr std::uint32_t kGlyphColour = 0x5785A6u;
    auto* menu =
        new nOptionMenu(e.rect, e.listener, e.tag, elementFont(), e.integer("align"), kColour,
                        standardSize(), 0x8000, nullptr, kDisabledColour, kGlyphColour, false);
    // The menu is built empty and filled afterwards, so the entries have to be added before it is
    // returned.
    addEntriesFromText(menu, e.text("text"));
    return menu;
}

CView* ElementFactory::makeDynamicMenu(const ElementArgs& e) {
    // No entry text is read for this menu. It is given the tag named by "buildMenuTag" together
    // with the editor instead.
    return makeDynamicMenuElement(e.rect, e.listener, e.tag, e.symbolicTag("buildMenuTag"),
                                  e.editor, e.integer("align"), e.flag("showTriangle"));
}

CView* ElementFactory::makeDynamicHeaderMenu(const ElementArgs& e) {
    // Reads the same attributes as makeDynamicMenu and differs only in the helper that builds the
    // view, so a new attribute usually belongs in both.
    return makeDynamicHeaderMenuElement(e.rect, e.listener, e.tag, e.symbolicTag("buildMenuTag"),
                                        e.editor, e.integer("align"), e.flag("showTriangle"));
}

CView* ElementFactory::makeTiledMenu(const ElementArgs& e) {
    // The entry text goes straight to the constructor, unlike in the menus below that call
    // addEntriesFromText.
    return new tiledMenu(e.rect, e.listener, e.tag, image(e, "background"), elementFont(),
                         e.text("text"), e.integer("invert") != 0);
}

CView* ElementFactory::makeTiledSCMenu(const ElementArgs& e) {
    // The final true is the only difference from makeTiledSCMenuNM, which builds the same class
    // with false.
    return new tiledSCMenu(e.rect, e.listener, e.tag, image(e, "background"), elementFont(), true);
}

CView* ElementFactory::makeTiledSCMenuNM(const ElementArgs& e) {
    return new tiledSCMenu(e.rect, e.listener, e.tag, image(e, "background"), elementFont(), false);
}

// These two take their entries from "txt" (not "text").
CView* ElementFactory::makeSOptionMenu(const ElementArgs& e) {
    // "alttag" is resolved to a second tag, which goes to the menu beside the element's own.
    auto* menu = new tiledSOptionMenu(e.rect, e.listener, e.tag, image(e, "background"),
                                      elementFont(), e.symbolicTag("alttag"));
    addEntriesFromText(menu, e.text("txt"));
    return menu;
}

CView* ElementFactory::makeCopyToMenu(const ElementArgs& e) {
    auto* menu =
        new tiledCopyToMenu(e.rect, e.listener, e.tag, image(e, "background"), elementFont());
    // Filled after construction, like the menu above, but with no second tag.
    addEntriesFromText(menu, e.text("txt"));
    return menu;
}

// "colonXPos" is written as an integer and cast because this control takes a float position.
CView* ElementFactory::makeMidiPortSelect(const ElementArgs& e) {
    // The row reports to the element's listener; the product editor attaches its port menu.
    return new MidiPortSelectControl(e.rect, e.listener, e.tag, e.frame, e.editor, elementFont(),
                                     e.text("label"), static_cast<float>(e.integer("colonXPos")),
                                     nullptr);
}

// The two bitmaps are treated differently: "font" must be a CDIB or it becomes null, while
// "background" is passed whatever its class.
CView* ElementFactory::makeCPresetMenu(const ElementArgs& e) {
    // The name text draws with a strip font cut from the "font" bitmap.
    return new CPresetMenu(e.rect, e.listener, e.tag, image(e, "font"), 0, e.bitmap("background"));
}

CView* ElementFactory::makeCPresetSubMenu(const ElementArgs& e) {
    // Builds nQorPresetSubMenu from rectangle, listener and tag alone, so no attribute changes it.
    return new nQorPresetSubMenu(e.rect, e.listener, e.tag);
}

CView* ElementFactory::makeCTTPresetMenu(const ElementArgs& e) {
    // Draws with the element font, so the "font" bitmap that makeCPresetMenu uses is not looked up
    // here.
    return new CTTPresetMenu(e.rect, e.listener, e.tag, 0, elementFont());
}
