#pragma once
// The standalone program's shell on Windows: the main window with the native menu, accelerators,
// About and MIDI Setup dialogs of the program's resource script, the editor opened into the main
// window's client area, and the message loop. The host (StandaloneMIDI: plug, ports, clock, state)
// is the one the Linux program uses.

#include "standalone/ProductDescription.h"

namespace standalone {

// Resource and command ids of the program's resource script (products/StandaloneProgram.rc.in).
namespace resources {
constexpr int kTitleString = 103;
constexpr int kClassString = 109;
constexpr int kSettingsKeyString = 202;
constexpr int kMenu = 109;
constexpr int kAccelerators = 109;
constexpr int kAboutDialog = 103;
constexpr int kMidiSetupDialog = 201;
constexpr int kIcon = 107;
constexpr int kSmallIcon = 108;
constexpr int kAboutCommand = 104;
constexpr int kExitCommand = 105;
constexpr int kMidiSetupCommand = 200;
constexpr int kInputList = 11;
constexpr int kOutputList = 12;
}  // namespace resources

// WinMain's work: answers the exit code of the message loop, or 0 when the window or the host
// could not be started (the host has shown why).
int runWindowsProgram(const ProductDescription& product, void* instance, int showCommand);

}  // namespace standalone
