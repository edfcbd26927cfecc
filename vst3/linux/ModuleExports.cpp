/*
 * Exports the Linux module entry points, forwarding to enterModule and leaveModule.
 */
#include "vst3/Module.h"

extern "C" {

bool ModuleEntry(void* sharedLibraryHandle) {
    Steinberg::Vst::enterModule(sharedLibraryHandle);
    return true;
}

bool ModuleExit() { return Steinberg::Vst::leaveModule(); }
}
