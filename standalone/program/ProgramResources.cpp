/*
 * Supplies the menu table, the About key test and the two dialog templates that the program builds
 * its windows from. The menu is fixed and shared, while each dialog template is built anew from
 * the product's texts. The command and item ids placed in this data are what the program later
 * compares against, so both sides must use the same constants.
 */
#include "standalone/program/ProgramResources.h"

#include "platform/Window.h"

namespace standalone {

const std::vector<MenuResource>& mainMenuResource() {
    // Built at the first call and kept until the process ends, so callers may hold on to the
    // reference.
    static const std::vector<MenuResource> menu = {
        {"&File", {{"E&xit", kCommandExit}}},
        {"&Options", {{"&MIDI Setup ...", kCommandMidiSetup}}},
        {"&Help", {{"&About ...", kCommandAbout}}},
    };
    return menu;
}

bool isAboutAccelerator(const platform::WindowEvent& event) {
    if (event.type != platform::WindowEventType::KeyDown) return false;
    if ((event.buttons & platform::kWindowAlt) == 0) return false;
    // Control or Super with it make another key.
    if ((event.buttons & (platform::kWindowControl | platform::kWindowSuper)) != 0) return false;
    // Shift is not tested: either character counts, however the keyboard produces it.
    return event.virtualKey == 0 && (event.character == '?' || event.character == '/');
}

// Each item gives kind, id, text, left, top, width and height. OK ends at 113 + 50 = 163 of 170
// and 41 + 14 = 55 of 62, a margin of 7 units on both sides.
DialogResource aboutDialogResource(const ProductDescription& product) {
    using K = DialogItemResource::Kind;
    DialogResource d;
    d.title = std::string(product.aboutTitle);
    d.width = 170;
    d.height = 62;
    d.items = {
        {K::Label, -1, std::string(product.aboutVersion), 42, 14, 114, 8},
        {K::Label, -1, std::string(product.aboutRights), 42, 26, 114, 8},
        {K::DefaultButton, kIdOk, "OK", 113, 41, 50, 14},
    };
    return d;
}

// Items take a width and a height, so the lists' edges are subtracted: 290 - 10 = 280 wide, 112 -
// 20 = 92 and 232 - 132 = 100 high.
DialogResource midiSetupDialogResource(const ProductDescription& product) {
    using K = DialogItemResource::Kind;
    DialogResource d;
    d.title = std::string(product.midiSetupTitle);
    d.width = 300;
    d.height = 263;
    // The lists' rectangles are (left, top, right, bottom) 10, 20, 290, 112 and
    // 10, 132, 290, 232.
    d.items = {
        {K::Label, -1, "MIDI Inputs:", 10, 10, 114, 8},
        {K::PortList, kIdInputList, "MIDI Inputs", 10, 20, 280, 92},
        {K::Label, -1, "MIDI Outputs:", 10, 122, 114, 8},
        {K::PortList, kIdOutputList, "MIDI Outputs", 10, 132, 280, 100},
        {K::DefaultButton, kIdOk, "OK", 243, 242, 50, 14},
    };
    return d;
}

}  // namespace standalone
