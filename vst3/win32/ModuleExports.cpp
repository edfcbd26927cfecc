#include <windows.h>

#include <atomic>

#include "vst3/Module.h"

namespace {
// Noted by DllMain when the process attaches the DLL; InitDll hands it on.
std::atomic<HINSTANCE> dllInstance{nullptr};
}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) dllInstance.store(instance);
    return TRUE;
}

bool InitDll() {
    Steinberg::Vst::enterModule(dllInstance.load());
    return true;
}

bool ExitDll() { return Steinberg::Vst::leaveModule(); }
}
