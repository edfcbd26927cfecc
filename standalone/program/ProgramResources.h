#pragma once
// The program's resources as data: the menu bar, the accelerators and the two dialog templates.
// Texts come from the product's description; positions are dialog units.

#include <cstdint>
#include <string>
#include <vector>

#include "standalone/ProductDescription.h"

namespace platform {
struct WindowEvent;
}

namespace standalone {

// Menu and accelerator commands.
enum ProgramCommand : int {
    kCommandAbout = 104,
    kCommandExit = 105,
    kCommandMidiSetup = 200,
};

// Dialog item ids.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdInputList = 11;
inline constexpr int kIdOutputList = 12;

struct MenuEntryResource {
    std::string title;  // "&" marks the entry's key
    int command = 0;
};
struct MenuResource {
    std::string title;  // "&" marks the key that opens it with Alt
    std::vector<MenuEntryResource> entries;
};
// "&File" (E&xit), "&Options" (&MIDI Setup ...), "&Help" (&About ...).
const std::vector<MenuResource>& mainMenuResource();

// Whether the key press is one of the accelerators of the About command: Alt with "?" or "/".
bool isAboutAccelerator(const platform::WindowEvent& event);

struct DialogItemResource {
    enum class Kind { Label, DefaultButton, PortList };
    Kind kind = Kind::Label;
    int id = -1;
    std::string text;
    int x = 0;  // dialog units
    int y = 0;
    int width = 0;
    int height = 0;
};
struct DialogResource {
    std::string title;
    int width = 0;  // dialog units
    int height = 0;
    std::vector<DialogItemResource> items;
};
// "About <product>", 170 x 62: the version line, the rights notice and OK. The original's icon
// control names an icon that does not exist, so it is left out.
DialogResource aboutDialogResource(const ProductDescription& product);
// "<product> MIDI Setup", 300 x 263: the two labels, the two port lists and OK.
DialogResource midiSetupDialogResource(const ProductDescription& product);

}  // namespace standalone
