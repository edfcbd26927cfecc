// The Parlune standalone program on Windows: WinMain hands over to the Windows program shell.

#include <windows.h>

#include "standalone/ProductDescription.h"
#include "standalone/windows/WindowsProgram.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    return standalone::runWindowsProgram(standalone::parluneProduct(), instance, showCommand);
}
